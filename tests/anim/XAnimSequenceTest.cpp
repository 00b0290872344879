// Animation sequences: the record with its messages, the trait texts, the message timing
// rule, bone motion extents from the model's extended data, the text form of animation names
// and short names selecting sequences of long paths.
#include "AnimTestRig.h"

#include "anim/XAnimControl.h"
#include "anim/XAnimControllerComplex.h"
#include "core/XFileBuffer.h"
#include "support/ExceptionKind.h"
#include "support/MathExpect.h"

#include <string>
#include <vector>

using namespace anim_test;

namespace {

// Adds nothing to the shared fixture and gives these tests a suite name of their own.
class XAnimSequenceTest : public AnimTest {};

// After saving, the buffer's position is the record's length, so the bytes from the start up to it
// are the whole record. They are copied out because the buffer dies with this call.
std::vector<uint8_t> Saved(const XAnimSequence& sequence)
{
    XFileBuffer buffer;
    sequence.Save(buffer);
    return std::vector<uint8_t>(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetPosition());
}

// Loads from the caller's bytes, which must stay alive during the call. The caller owns the
// returned object.
XFileObjectTyped* Read(std::vector<uint8_t>& bytes)
{
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    return XFileObjectTyped::CreateFromStream(stream);
}

// A record is saved, loaded and saved again. The fields are checked one by one, and comparing the
// bytes at the end catches differences that the single checks don't cover.
TEST_F(XAnimSequenceTest, TheRecordKeepsNameTraitsAndMessages)
{
    std::unique_ptr<XAnimSequence> sequence(
        MakeSequence("chars/hero/walk_fast", "WalkFast", ANIM_CLASS_CROUCH, ANIM_SEQ_WALKF, 3, 1.0f, 0x21));
    sequence->SetSpeed(1.5f);
    sequence->AddMessage(0.25f, MESSAGE_SEQUENCE_FOOTFALL);
    sequence->AddMessage(0.75f, MESSAGE_SEQUENCE_PLAY_SOUND, "step_gravel");
    EXPECT_EQ(sequence->GetTypeId(), 145);

    std::vector<uint8_t> bytes = Saved(*sequence);
    std::unique_ptr<XFileObjectTyped> read(Read(bytes));
    // A borrowed view of the loaded object, null if it isn't a sequence; the unique_ptr above
    // still owns it.
    XAnimSequence* copy = XCast<XAnimSequence>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "chars/hero/walk_fast");
    EXPECT_STREQ(copy->GetSequenceName(), "WalkFast");
    EXPECT_EQ(copy->GetClass(), ANIM_CLASS_CROUCH);
    EXPECT_EQ(copy->GetSequence(), ANIM_SEQ_WALKF);
    EXPECT_EQ(copy->GetFlags(), 0x21u);
    EXPECT_EQ(copy->GetLoopCount(), 3u);
    EXPECT_FLOAT_EQ(copy->GetSpeed(), 1.5f);
    // Stops the test if messages are missing, since index 1 is read next.
    ASSERT_EQ(copy->GetMessageCount(), 2);
    EXPECT_FLOAT_EQ(copy->GetMessage(1).GetTriggerTime(), 0.75f);
    EXPECT_EQ(copy->GetMessage(1).GetMessage(), MESSAGE_SEQUENCE_PLAY_SOUND);
    EXPECT_STREQ(copy->GetMessage(1).GetUserData().GetText(), "step_gravel");
    EXPECT_EQ(Saved(*copy), bytes);

    // Copying traits copies the messages.
    XAnimSequence other;
    // This message must be replaced, not added to: the count after copying is 2, not 3.
    other.AddMessage(9.0f, MESSAGE_IMPACT_EFFECT);
    other.CopyTraitsFrom(*copy);
    EXPECT_EQ(other.GetMessageCount(), 2);
    EXPECT_STREQ(other.GetSequenceName(), "WalkFast");
}

// A count read from a file can't be trusted to size an array, so it has to be held against the
// bytes that remain.
TEST_F(XAnimSequenceTest, AMessageCountBeyondTheBytesLeftFailsTheLoad)
{
    std::unique_ptr<XAnimSequence> sequence(MakeSequence("a", "A", ANIM_CLASS_NONE, ANIM_SEQ_NONE, 1, 1.0f));
    std::vector<uint8_t> bytes = Saved(*sequence);
    // The count is the last four bytes of a record without messages.
    for (uint32_t count : {0xFFFFFFFFu, 0x10000u, 1u}) {
        // Overwrites the count in place. No bytes follow it, so even a count of 1 promises more
        // than there is.
        std::memcpy(bytes.data() + bytes.size() - 4, &count, 4);
        // The delete frees the object should a load go through after all, which would then fail
        // the comparison.
        EXPECT_EQ(ExceptionKindOf([&] { delete Read(bytes); }), QDV_EXCEPTION_FILE_ERROR) << count;
    }
    // Cuts into the count itself, leaving two of its four bytes.
    bytes.resize(bytes.size() - 2);
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(bytes); }), QDV_EXCEPTION_FILE_ERROR);
}

// Defaults come first, then each trait is set by its key and read back through its getter.
TEST_F(XAnimSequenceTest, TraitTextsAndDefaults)
{
    XAnimSequence sequence;
    EXPECT_EQ(sequence.GetLoopCount(), 1u);
    EXPECT_FLOAT_EQ(sequence.GetSpeed(), 1.0f);
    EXPECT_STREQ(sequence.GetSequenceName(), "");
    // Class and kind words are matched ignoring case. The flags text is decimal: 20 is 16 + 4, so
    // bits 4 and 2 are set, and bit 4 is what makes the id left-handed below.
    const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"Anim.Sequence Name", "Walkm"}, {"Anim.Flags", "20"}, {"Anim.Loop Count", "0"},
        {"Anim.Speed", "0.5"},           {"Anim.Class", "prone"}, {"Anim.Seq", "Recoil_Strong"},
    };
    for (const auto& t : texts)
        EXPECT_TRUE(sequence.SetTraitText(t.key, t.text)) << t.key;
    EXPECT_STREQ(sequence.GetSequenceName(), "Walkm");
    EXPECT_EQ(sequence.GetFlags(), 20u);
    EXPECT_EQ(sequence.GetLoopCount(), 0u);
    EXPECT_EQ(sequence.GetClass(), ANIM_CLASS_PRONE);
    EXPECT_EQ(sequence.GetSequence(), ANIM_SEQ_RECOIL_STRONG);
    XAnimId id;
    sequence.GetAnimId(id);
    EXPECT_TRUE(id.IsLeftHand()) << "flag bit 4";
    EXPECT_STREQ(id.GetName(), "Walkm");
    EXPECT_FALSE(sequence.IsLocomotion());
    // A text that names no value is read as a number.
    EXPECT_TRUE(sequence.SetTraitText("Anim.Seq", "12"));
    EXPECT_EQ(sequence.GetSequence(), ANIM_SEQ_BACKM);
    EXPECT_TRUE(sequence.IsLocomotion());
    // "Sitting" names no class and reads as the number 0, which is ANIM_CLASS_NONE. The call still
    // answers true.
    EXPECT_TRUE(sequence.SetTraitText("Anim.Class", "Sitting"));
    EXPECT_EQ(sequence.GetClass(), ANIM_CLASS_NONE);
    EXPECT_FALSE(sequence.HasRootMotion()) << "no root motion yet";
    // The loop count is still 0 from the texts above, which means looping for ever, so a motion
    // vector is all that's lacking.
    sequence.SetRootMotion({0, -1, 0});
    EXPECT_TRUE(sequence.HasRootMotion());
    // The vector stays set; the finite loop count alone turns the answer to false.
    sequence.SetLoopCount(2);
    EXPECT_FALSE(sequence.HasRootMotion()) << "only sequences that loop for ever";
}

TEST_F(XAnimSequenceTest, WhenAMessageFires)
{
    const struct {
        float t;
        uint32_t loops;
        float clock, previous, start;
        bool fires;
        const char* what;
    } cases[] = {
        {0.5f, 0, 0.6f, 0.3f, 0.0f, true, "passed in this update"},
        {0.5f, 0, 0.5f, 0.3f, 0.0f, true, "reached exactly"},
        {0.5f, 0, 0.7f, 0.5f, 0.0f, false, "passed in an earlier update"},
        {0.5f, 0, 0.2f, 0.9f, 0.0f, false, "wrapped over it"},
        {0.0f, 0, 0.1f, 0.0f, 0.0f, true, "at 0, first update"},
        {0.0f, 0, 0.1f, 0.9f, 0.0f, true, "at 0, wrapped"},
        {0.0f, 0, 0.6f, 0.3f, 0.0f, false, "at 0, in the middle of a loop"},
        {0.2f, 1, 0.4f, 0.0f, 0.3f, false, "before the start of a finite sequence"},
        {0.2f, 0, 0.4f, 0.1f, 0.3f, true, "before the start of a looping one"},
        {0.4f, 1, 0.45f, 0.0f, 0.3f, true, "after the start"},
        {1.0f, 1, 1.0f, 0.9f, 0.0f, true, "at the end of a finite sequence"},
    };
    // A fresh sequence for each row keeps its single message at index 0.
    for (const auto& c : cases) {
        XAnimSequence sequence;
        sequence.SetLoopCount(c.loops);
        sequence.AddMessage(c.t, MESSAGE_SEQUENCE_FOOTFALL);
        EXPECT_EQ(sequence.MessageFires(0, c.clock, c.previous, c.start), c.fires) << c.what;
    }
}

// Both messages at 0.5 lie between the previous clock 0.4 and the current 0.6. The owner ends up
// with the footfall and MESSAGE_SEQUENCE_END, but without the rumble message named in the last
// argument.
TEST_F(XAnimSequenceTest, MessagesGoToTheOwnerOrNowhereWhenBroadcastWithoutAWorld)
{
    EventRecorder owner;
    XAnimSequence sequence;
    sequence.AddMessage(0.5f, MESSAGE_SEQUENCE_FOOTFALL);
    sequence.AddMessage(0.5f, MESSAGE_RUMBLE_RIGHT, "0.8");
    sequence.PostMessages(0.6f, 0.4f, 0.0f, &owner, MESSAGE_SEQUENCE_END, MESSAGE_RUMBLE_RIGHT);
    // Posted messages wait in the owner's queue, so time has to move on and the owner has to
    // update before they are seen.
    Advance(0.1f);
    owner.DoUpdate();
    EXPECT_EQ(owner.Messages(), (std::vector<int>{MESSAGE_SEQUENCE_FOOTFALL, MESSAGE_SEQUENCE_END}));
    // With the broadcast flag the messages no longer go to the owner's queue. The earlier ones
    // were delivered by DoUpdate, so a count of 0 shows that nothing new was added.
    sequence.SetFlags(XAnimSequence::kFlagBroadcast);
    sequence.PostMessages(0.6f, 0.4f, 0.0f, &owner, MESSAGE_SEQUENCE_END, MESSAGE_STATE_NONE);
    EXPECT_EQ(owner.GetDelayedEventCount(), 0);
}

// Kind 2 gives Min - Max: -1 - 2 = -3 in x. Kind 0 gives the larger distance from Initial to Min
// or Max, kind 1 whichever of Min and Max is larger. The component picks the axis to compare, and
// -1 compares whole lengths. For kind 0, x compares 1 with 2 and takes the Max side (2, 1, 0.5),
// while y compares 3 with 1 and takes the Min side (1, 3, 1). Kind 3 gives zero.
TEST_F(XAnimSequenceTest, BoneMotionExtentsFromTheExtendedData)
{
    TestMesh mesh(MakeFigureFile());
    XAnimSequence& walk = *mesh.Sequence("Walk");
    const int head = XNamedBones::kHead3P;
    // Head 3P: Initial (0, 0, 5), Min (-1, -3, 4), Max (2, 1, 5.5).
    const struct {
        int kind, component;
        Vec3 expected;
    } cases[] = {
        {2, -1, {-3, -4, -1.5f}},
        {0, -1, {1, 3, 1}},  {0, 0, {2, 1, 0.5f}}, {0, 1, {1, 3, 1}},   {0, 2, {1, 3, 1}},
        {1, -1, {2, 1, 5.5f}}, {1, 0, {2, 1, 5.5f}}, {1, 1, {-1, -3, 4}}, {1, 2, {2, 1, 5.5f}},
        {3, -1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The nines show whether the output was written: a lookup that fails must store zero, not
        // leave the caller's value.
        Vec3 out{9, 9, 9};
        walk.GetBoneMotionExtent(out, &mesh, head, c.kind, c.component);
        EXPECT_TRUE(Vec3Near(out, c.expected, 1e-6f)) << c.kind << " " << c.component;
    }
    Vec3 out{9, 9, 9};
    walk.GetBoneMotionExtent(out, &mesh, XNamedBones::kHeadFP, 2, -1);
    EXPECT_EQ(out, Vec3{}) << "entry without a bone";
    // The assignment refills out with nines and passes it on in one expression, so the previous
    // zero can't pass for a new one.
    walk.GetBoneMotionExtent(out = {9, 9, 9}, &mesh, -5, 2, -1);
    EXPECT_EQ(out, Vec3{}) << "entry outside the table";
    mesh.Sequence("Run")->GetBoneMotionExtent(out = {9, 9, 9}, &mesh, head, 2, -1);
    EXPECT_EQ(out, Vec3{}) << "no extended data";
    walk.GetBoneMotionExtent(out = {9, 9, 9}, nullptr, head, 2, -1);
    EXPECT_EQ(out, Vec3{}) << "no mesh";
    XAnimSequence orphan;
    // A name that matches no animation in the mesh.
    orphan.SetName("anims/none");
    orphan.GetBoneMotionExtent(out = {9, 9, 9}, &mesh, head, 2, -1);
    EXPECT_EQ(out, Vec3{}) << "no animation";
}

// Parse reads at most 255 characters, so neither a longer name nor the groups behind it get
// through.
TEST(XAnimArgsParse, TextsOf256CharactersOrMoreAreCutNeverOverrun)
{
    for (size_t length : {255u, 256u, 300u, 5000u}) {
        const std::string text(length, 'w');
        XAnimArgs args;
        args.Parse(text.c_str());
        EXPECT_EQ(std::strlen(args.m_id.GetName()), std::min<size_t>(length, 255)) << length;
        // Groups past the cut are not read.
        const std::string grouped = std::string(length, 'w') + "(L)(Stand)(Idle)";
        // Even at length 255 the name takes up all the characters that are read, so "(L)" starts
        // just past the cut and the id stays right-handed.
        args.Parse(grouped.c_str());
        EXPECT_FALSE(args.m_id.IsLeftHand()) << length;
    }
    XAnimSequence sequence;
    sequence.SetSequenceName(std::string(400, 's').c_str());
    EXPECT_EQ(std::strlen(sequence.GetId().GetName()), 259u) << "an id holds at most 259 characters";
}

// The sequence has two names: its path finds the animation to play, and its short name answers
// requests. The test checks both links, the second by looking at where the bone ends up.
TEST_F(XAnimSequenceTest, AShortNameSelectsTheSequenceOfALongPathAndPlaysThatAnimation)
{
    AnimFile file = MakeFigureFile();
    const float zero[3] = {0, 0, 0}, far[3] = {0, 0, 8};
    // Moves the root from z 0 to z 8 in one second, which makes its height a measure of the time
    // played.
    AddMove(file, "characters/figure/animations/jump_high_v2", 1.0f, "root", zero, far);
    TestMesh mesh(std::move(file));
    // The returned pointer is kept to compare identity with what the controller picks.
    XAnimSequence* jump = mesh.Add(MakeSequence("characters/figure/animations/jump_high_v2", "Jump",
                                                ANIM_CLASS_STAND, ANIM_SEQ_JUMP, 1, 1.0f));
    TestOwner owner;
    mesh.m_skeleton->AttachOwner(&owner);
    XAnimControllerComplex controller(&mesh, &owner);
    ASSERT_TRUE(controller.PlayByName("Jump"));
    EXPECT_EQ(controller.GetSequence(), jump);
    // Time moves first, then the controller takes it up, then the world pose is rebuilt. Half of
    // the one-second move puts the root at 8 * 0.5 = 4.
    Advance(0.5f);
    controller.Update();
    mesh.m_skeleton->UpdateWorldPose(false, true);
    EXPECT_NEAR(mesh.m_skeleton->GetBonePosition(0).z, 4.0f, 1e-5f);
    EXPECT_FALSE(controller.PlayByName("characters/figure/animations/jump_high_v2")) << "the path is no request name";
}

} // namespace
