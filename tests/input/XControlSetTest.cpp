/*
 * Checks a control set, which holds one gamepad control per action, in its binary record, its text
 * form and its copy. The round-trip tests save a set to a memory buffer and rebuild an object from
 * those bytes by type id, so the object types have to be registered before anything is read. Other
 * tests look at the saved bytes directly, or cut them short to see the load fail. The list test
 * writes a count and two records by hand and reads them back in order.
 */
#include "core/XFileBuffer.h"
#include "core/XMessageBox.h"
#include "objects/TBinaryForm.h"
#include "input/XControlSet.h"
#include "objects/XObjectModelTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The message box switch lives outside the fixture and outlasts a test, so TearDown turns it on
// again for whatever runs next in the process.
class ControlSetFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test of the fixture, so both registrations are repeated within
        // one process and have to tolerate that.
        RegisterObjectModelTypes();
        RegisterInputTypes();
        EnableMessageBoxes(false);
    }
    void TearDown() override { EnableMessageBoxes(true); }

    // Saving leaves the buffer's position at the end of the record, so that position serves as the
    // length of the bytes to read. The caller owns the result, which must not lean on the local
    // stream once this returns.
    static std::unique_ptr<XFileObjectTyped> Read(XFileBuffer& written)
    {
        XFileBuffer stream;
        stream.OpenMemory(written.GetBuffer(), written.GetPosition());
        return std::unique_ptr<XFileObjectTyped>(XFileObjectTyped::CreateFromStream(stream, TypeId::XControlSet));
    }
};

} // namespace

TEST_F(ControlSetFile, RoundTripsThroughItsRecord)
{
    XControlSet set;
    set.SetName("Default");
    set.SetDisplayName("Classic");
    // A different value for each action makes a swapped, shifted or skipped slot show up in the
    // comparison below.
    for (int action = 0; action < kActionCount; ++action)
        set.SetControl(action, static_cast<XGAMEPAD_CONTROL>(action + 1));
    XFileBuffer buffer;
    set.Save(buffer);

    auto read = Read(buffer);
    auto* copy = XCast<XControlSet>(read.get());
    // The cast gives null for an object of another type, and the assertion stops the test before
    // the pointer is used.
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Default");
    EXPECT_STREQ(copy->GetDisplayName(), "Classic");
    for (int action = 0; action < kActionCount; ++action)
        EXPECT_EQ(copy->GetControl(action), action + 1);
}

TEST_F(ControlSetFile, UnknownControlsReadAsNone)
{
    XControlSet set;
    // Big Button is 17, the highest control used here, so 18 lies just past it and -5 lies below
    // the range. The values are checked only after the round trip, so the test does not say which
    // step turns them into None.
    set.SetControl(2, static_cast<XGAMEPAD_CONTROL>(18));
    set.SetControl(3, static_cast<XGAMEPAD_CONTROL>(-5));
    set.SetControl(4, XGAMEPAD_CONTROL_BIG_BUTTON);
    XFileBuffer buffer;
    set.Save(buffer);
    auto read = Read(buffer);
    auto* copy = XCast<XControlSet>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetControl(2), XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(copy->GetControl(3), XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(copy->GetControl(4), XGAMEPAD_CONTROL_BIG_BUTTON);
}

TEST_F(ControlSetFile, TruncatedRecordFailsItsLoad)
{
    XControlSet set;
    set.SetName("Pad");
    XFileBuffer buffer;
    set.Save(buffer);
    // A cut at 2 falls inside the 4-byte type id. A cut at 6 keeps the id and the 2-byte name
    // count, which promises three characters that are not there. The last cut loses only the final
    // byte, so a record that is almost whole has to fail too.
    for (size_t cut : {size_t(2), size_t(6), buffer.GetPosition() - 1}) {
        XFileBuffer stream;
        stream.OpenMemory(buffer.GetBuffer(), cut);
        // If the load returned an object instead of throwing, the delete would free it, so a
        // failing expectation does not leak.
        EXPECT_ANY_THROW(delete XFileObjectTyped::CreateFromStream(stream, TypeId::XControlSet)) << cut;
    }
}

TEST_F(ControlSetFile, ListReadsEverySetInOrder)
{
    XControlSetList list;
    XControlSet first;
    first.SetName("A");
    first.SetControl(0, XGAMEPAD_CONTROL_A);
    XControlSet second;
    second.SetName("B");
    second.SetControl(0, XGAMEPAD_CONTROL_B);
    XFileBuffer buffer;
    // A list is a 32-bit count followed by whole set records, each with its own type id because
    // Save writes one.
    TBinaryForm<uint32_t>::Write(buffer, 2u);
    first.Save(buffer);
    second.Save(buffer);

    XFileBuffer stream;
    stream.OpenMemory(buffer.GetBuffer(), buffer.GetPosition());
    list.Read(stream);
    // Head and tail are dereferenced next, so a wrong count has to end the test here.
    ASSERT_EQ(list.Get().GetCount(), 2);
    EXPECT_STREQ(list.Get().GetHead()->value->GetName(), "A");
    EXPECT_EQ(list.Get().GetTail()->value->GetControl(0), XGAMEPAD_CONTROL_B);
}

TEST(ControlSet, CopyTakesNameControlsAndDisplayName)
{
    XControlSet source;
    source.SetName("Southpaw");
    source.SetDisplayName("Left-handed");
    source.SetControl(7, XGAMEPAD_CONTROL_DPAD_UP);
    XControlSet copy;
    copy.CopyFrom(source);
    EXPECT_STREQ(copy.GetName(), "Southpaw");
    EXPECT_STREQ(copy.GetDisplayName(), "Left-handed");
    EXPECT_EQ(copy.GetControl(7), XGAMEPAD_CONTROL_DPAD_UP);
    // Actions run from 0 to 12, so 13 is one past the end and reads as None.
    EXPECT_EQ(copy.GetControl(13), XGAMEPAD_CONTROL_NONE);
}

TEST(ControlSet, RecordLayoutIsByteExact)
{
    XControlSet set;
    set.SetName("Pad");
    set.SetDisplayName("X");
    set.SetControl(0, XGAMEPAD_CONTROL_A);
    set.SetControl(12, XGAMEPAD_CONTROL_BIG_BUTTON);
    XFileBuffer buffer;
    set.Save(buffer);
    // type id, counted name, 13 controls of 4 bytes, counted display name
    ASSERT_EQ(buffer.GetPosition(), 4u + 2 + 3 + 13 * 4 + 2 + 1);
    // The offsets follow from the sizes: name count at 4, name at 6 to 8, controls at 9 to 60,
    // display name count at 61 and its text at 63, which makes 64 bytes. Control 12 starts at 9 +
    // 48 = 57. Numbers are stored low byte first, so a small value shows in its first byte.
    const uint8_t* bytes = buffer.GetBuffer();
    EXPECT_EQ(bytes[0], 226);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[6], 'P');
    EXPECT_EQ(bytes[9], 1);              // control 0: A
    EXPECT_EQ(bytes[9 + 12 * 4], 17);    // control 12: Big Button
    EXPECT_EQ(bytes[61], 1);
    EXPECT_EQ(bytes[63], 'X');
}

// The text form names an action after the trait's key and a control by its name, both exactly;
// anything else is refused with the reason and changes nothing.
TEST_F(ControlSetFile, TheTextFormTakesOneActionAndControlByTheirNames)
{
    XControlSet set;
    XString error;
    struct Good {
        const char* key;
        const char* control;
        int action;
        int value;
    } const good[] = {
        {"Control Set.Fire Primary", "Right Trigger", 2, XGAMEPAD_CONTROL_RIGHT_TRIGGER},
        {"Control Set.Action Accept", "A", 0, XGAMEPAD_CONTROL_A},
        {"Control Set.Hologram", "Y", 12, XGAMEPAD_CONTROL_Y},
        {"Control Set.Snap Up", "DPad Up", 7, XGAMEPAD_CONTROL_DPAD_UP},
        {"Control Set.Jump", "Big Button", 11, XGAMEPAD_CONTROL_BIG_BUTTON},
        {"Control Set.Jump", "None", 11, XGAMEPAD_CONTROL_NONE},
    };
    // The rows share one set and their order matters: Jump is bound to Big Button and then unbound
    // by None. The bindings left on actions 2 and 12 are what the end of the test compares
    // against.
    for (const Good& c : good) {
        EXPECT_TRUE(set.SetControlText(c.key, c.control, error)) << c.key << " = " << c.control << ": " << error.GetText();
        EXPECT_EQ(set.GetControl(c.action), c.value) << c.key;
    }
    // A null reason is not needed for null input: a null key or control is refused with the same
    // wording as an unknown name. The row with "2" shows that a control's number is no substitute
    // for its name.
    struct Bad {
        const char* key;
        const char* control;
        const char* reason;
    } const bad[] = {
        {"Control Set.Fire", "A", "\"Control Set.Fire\" names no action"},
        {"Control Set.hologram", "A", "names no action"},
        {"Control Set.", "A", "names no action"},
        {"Control Set", "A", "names no action"},
        {"Hologram", "A", "names no action"},
        {"Control Set.Hologram", "Z", "\"Z\" is not a gamepad control"},
        {"Control Set.Hologram", "right trigger", "is not a gamepad control"},
        {"Control Set.Hologram", "", "\"\" is not a gamepad control"},
        {"Control Set.Hologram", "2", "is not a gamepad control"},
        {nullptr, "A", "names no action"},
        {"Control Set.Hologram", nullptr, "is not a gamepad control"},
    };
    for (const Bad& c : bad) {
        // Cleared so that a reason left by the previous row cannot satisfy the search below.
        error.Assign("");
        EXPECT_FALSE(set.SetControlText(c.key, c.control, error)) << (c.key ? c.key : "(null)");
        EXPECT_NE(std::string(error.GetText()).find(c.reason), std::string::npos) << error.GetText();
    }
    // Nothing the refused lines named has changed.
    EXPECT_EQ(set.GetControl(12), XGAMEPAD_CONTROL_Y);
    // "Control Set.Fire" is a prefix of the key for action 2, so an unchanged binding here also
    // shows that a partial key did not match.
    EXPECT_EQ(set.GetControl(2), XGAMEPAD_CONTROL_RIGHT_TRIGGER);
}
