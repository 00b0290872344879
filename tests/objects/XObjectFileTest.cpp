// Object records: files written byte by byte load into the right objects with the right values,
// objects save the same bytes, and damaged files fail cleanly without leaving objects behind.
#include "ObjectModelTestClasses.h"
#include "TraitTestSupport.h"

#include "objects/XContainer.h"
#include "objects/XFileObjectMgr.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XPlacedObjectGroup.h"

#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A placed mesh record: its own members first, then its base's.
Bytes& MeshRecord(Bytes& bytes, const char* name, int32_t lod, float meshSpeed, bool visible, float speed,
                  const char* label)
{
    // The type id and name come before all members. The two bytes after the mesh speed already
    // belong to the base, the first of them being the visible flag.
    return bytes.I32(TypeId::XPlacedObjectMesh).Str(name).I32(lod).F32(meshSpeed).U8(visible).U8(0).F32(speed).Str(label);
}

// A container named "Room" holding a group "G" (empty) and a placed mesh "Crate", with the
// discarded text-file-support string at its end.
std::string RoomFile()
{
    Bytes bytes;
    // The zero byte makes the room invisible; "Dusk" is its light environment name.
    bytes.I32(TypeId::XContainer).Str("Room").U8(0).Str("Dusk");
    // The child count must match the two records that follow, or the reader would take the closing
    // string for a record or leave one unread.
    bytes.U32(2);
    bytes.I32(TypeId::XPlacedObjectGroup).Str("G").U32(0);
    // The two blanks after "Crate" are deliberate: loading has to trim them, and saving must not
    // bring them back.
    MeshRecord(bytes, "Crate  ", 2, 9.0f, true, 1.5f, "wood");
    bytes.Str("C:\\source\\room.ctn");
    return bytes;
}

// The caller owns the result and wraps it in a TAutoPtr. When loading fails, the exception passes
// through and neither the result nor the unread count is set.
XFileObjectTyped* Load(const std::string& bytes, size_t* left = nullptr)
{
    XFileObjectTyped* object = nullptr;
    const size_t unread = ReadFrom(bytes, [&](XFile& in) {
        // Error messages quote this name, and tests below compare those messages word for word.
        in.SetFileName("room.bin");
        object = XFileObjectTyped::CreateFromStream(in);
    });
    if (left)
        *left = unread;
    return object;
}

// The pointers are only borrowed and hold as long as the manager keeps its children.
std::vector<XSceneObject*> Children(const XObjectMgr& manager)
{
    std::vector<XSceneObject*> children;
    for (const TAutoPtr<XSceneObject>& child : manager.GetChildren())
        children.push_back(child.Get());
    return children;
}

using XObjectFile = XObjectModelTest;

TEST_F(XObjectFile, AFileWrittenByteByByteLoadsIntoTheRightObjects)
{
    // Starts at 1 so that the 0 checked below must have been written by the load.
    size_t left = 1;
    TAutoPtr<XFileObjectTyped> object(Load(RoomFile(), &left));
    EXPECT_EQ(left, 0u);
    XContainer* room = XCast<XContainer>(object.Get());
    ASSERT_TRUE(room);
    EXPECT_STREQ(room->GetName(), "Room");
    EXPECT_FALSE(room->IsVisible());
    EXPECT_STREQ(room->GetLightEnvName(), "Dusk");

    const std::vector<XSceneObject*> children = Children(*room);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetTypeId(), TypeId::XPlacedObjectGroup);
    EXPECT_STREQ(children[0]->GetName(), "G");
    // The file says XPlacedObjectMesh, and the object created for that id here is an XTestMesh.
    auto* crate = XCast<XTestMesh>(children[1]);
    ASSERT_TRUE(crate);
    EXPECT_STREQ(crate->GetName(), "Crate");   // trailing blanks trimmed
    EXPECT_EQ(crate->m_lod.Get(), 2);
    EXPECT_EQ(crate->m_meshSpeed.Get(), 9.0f);
    EXPECT_TRUE(crate->IsVisible());
    EXPECT_EQ(crate->m_speed.Get(), 1.5f);
    EXPECT_STREQ(crate->m_label.Get().GetText(), "wood");
    for (XSceneObject* child : children)
        EXPECT_EQ(child->GetParentMgr(), room);
    // Post-loaded: idle, nothing queued.
    EXPECT_EQ(crate->GetCurrentState(), STATE_IDLE);
    EXPECT_EQ(room->GetCurrentState(), STATE_IDLE);
    EXPECT_TRUE(m_sink.Boxes().empty());
}

// The saved bytes differ from the input in two places: the name has lost its trailing blanks and
// the closing string is empty. That is why the expected bytes are built again and not taken from
// RoomFile.
TEST_F(XObjectFile, ObjectsSaveTheBytesTheyWereReadFrom)
{
    TAutoPtr<XFileObjectTyped> room(Load(RoomFile()));
    ASSERT_TRUE(room);
    Bytes expected;
    expected.I32(TypeId::XContainer).Str("Room").U8(0).Str("Dusk").U32(2);
    expected.I32(TypeId::XPlacedObjectGroup).Str("G").U32(0);
    MeshRecord(expected, "Crate", 2, 9.0f, true, 1.5f, "wood");
    expected.Str("");   // the text-file-support string is written empty
    EXPECT_EQ(Written([&](XFileBuffer& out) { room->Save(out); }), expected.str());
}

TEST_F(XObjectFile, AFileBackedManagerIsStoredUnderTheManagersIdAndReadBackAsAManager)
{
    XFileObjectMgr screen;
    screen.SetName("Menu");
    const std::string bytes = Written([&](XFileBuffer& out) { screen.Save(out); });
    // The record carries the plain manager's id, so the file alone does not tell that a
    // file-backed manager wrote it.
    EXPECT_EQ(bytes, Bytes().I32(TypeId::XObjectMgr).Str("Menu").U32(0).Str("").str());

    size_t left = 0;
    TAutoPtr<XFileObjectTyped> plain(Load(bytes, &left));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetTypeId(), TypeId::XObjectMgr);
    // Those two bytes are the zero length of the closing empty string.
    EXPECT_EQ(left, 2u);   // a plain manager has no support string to read

    XFileObjectMgr loaded;
    // Loading into an existing XFileObjectMgr picks the reader by the object and not by the stored
    // id, so the closing string is consumed too.
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { XFileObjectTyped::LoadFromStream(loaded, in); }), 0u);
    EXPECT_STREQ(loaded.GetName(), "Menu");
}

TEST_F(XObjectFile, ReadingAManagerInPlaceAppendsItsChildrenAndACountOfZeroChangesNothing)
{
    XObjectMgr manager;
    manager.AddChild(new XTestLight);
    // Zero children in the file must not clear the light added before.
    ReadFrom(Bytes().I32(TypeId::XObjectMgr).Str("M").U32(0), [&](XFile& in) {
        XFileObjectTyped::LoadFromStream(manager, in);
    });
    EXPECT_EQ(manager.GetChildCount(), 1);
    Bytes more;
    more.I32(TypeId::XObjectMgr).Str("M").U32(1);
    MeshRecord(more, "A", 1, 1, true, 1, "");
    ReadFrom(more, [&](XFile& in) { XFileObjectTyped::LoadFromStream(manager, in); });
    const std::vector<XSceneObject*> children = Children(manager);
    // The light is still first and "A" comes after it.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetTypeId(), TypeId::XLight);
    EXPECT_STREQ(children[1]->GetName(), "A");
}

// The bad record sits between two good ones. "A" is already built when the id is read, so it has
// to be destroyed again, and "C" must not be reached by skipping over "B".
TEST_F(XObjectFile, ARecordOfAnInvalidIdInsideAManagerFailsTheWholeFile)
{
    // Abstract ids, ids out of range, a root without class and a class not registered.
    for (int id : {37, 60, 38, 234, -1, 16}) {
        Bytes bytes;
        bytes.I32(TypeId::XObjectMgr).Str("M").U32(3);
        MeshRecord(bytes, "A", 1, 1, true, 1, "");
        bytes.I32(id).Str("B").U32(0);
        MeshRecord(bytes, "C", 1, 1, true, 1, "");
        XFileObjectTyped* object = nullptr;
        EXPECT_EQ(ExceptionKindOf([&] { object = Load(bytes); }), QDV_EXCEPTION_FILE_ERROR) << id;
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(XTestPlaced::s_live, 0) << id;
        ASSERT_FALSE(m_sink.Boxes().empty());
        // The messages pile up over the loop, so the last one belongs to this id.
        EXPECT_EQ(m_sink.Boxes().back().text,
                  "Invalid object type (" + std::to_string(id) + ") in file \"room.bin\"!\nUpgrade to new engine.");
    }
}

// The id is a known one, 96, but its class is no scene object. The message proves the reason:
// running out of bytes raises the same error without a message box.
TEST_F(XObjectFile, AListOfSceneObjectsRefusesARecordOfAnotherKind)
{
    Bytes bytes;
    bytes.I32(TypeId::XObjectMgr).Str("M").U32(1).I32(TypeId::XDestructibleModifierDamageScale);
    EXPECT_EQ(ExceptionKindOf([&] { Load(bytes); }), QDV_EXCEPTION_FILE_ERROR);
    ASSERT_EQ(m_sink.Boxes().size(), 1u);
    EXPECT_EQ(m_sink.Boxes()[0].text, "Invalid object type (96) in file \"room.bin\"!\nUpgrade to new engine.");
}

TEST_F(XObjectFile, EveryTruncationOfAFileFailsWithAFileErrorAndLeavesNoObject)
{
    const std::string file = RoomFile();
    // Stops one byte short of the full size, since the complete file loads.
    for (size_t length = 0; length < file.size(); ++length) {
        EXPECT_EQ(ExceptionKindOf([&] { Load(file.substr(0, length)); }), QDV_EXCEPTION_FILE_ERROR) << length;
        EXPECT_EQ(XTestPlaced::s_live, 0) << length;
    }
    EXPECT_TRUE(m_sink.Boxes().empty());
}

TEST_F(XObjectFile, EveryCorruptedByteEitherLoadsOrFailsWithAFileError)
{
    const std::string file = RoomFile();
    for (size_t at = 0; at < file.size(); ++at) {
        // Flips the lowest bit, the highest bit or all bits of a byte. Some results are still
        // valid: 'R' with its lowest bit flipped is 'S', which is just another name. Others are
        // not: a child count of 2 becomes 3 and the closing string is read as a record.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::string bytes = file;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            // The TAutoPtr lives inside the lambda, so an object that did load is gone before the
            // live count is checked.
            const int kind = ExceptionKindOf([&] { TAutoPtr<XFileObjectTyped> object(Load(bytes)); });
            // A kind of -1 means that nothing was thrown.
            EXPECT_TRUE(kind == -1 || kind == QDV_EXCEPTION_FILE_ERROR) << at;
            EXPECT_EQ(XTestPlaced::s_live, 0) << at;
        }
    }
}

TEST_F(XObjectFile, CountsAndLengthsBeyondTheBytesLeftFailBeforeAllocating)
{
    // The first count has no bytes behind it. The second, 0x40000000, gives 2^32 when multiplied
    // by 4 bytes and would wrap to 0 in 32 bits. The third is a name of 65535 characters with one
    // byte left.
    const std::string cases[] = {
        Bytes().I32(TypeId::XObjectMgr).Str("M").U32(0xFFFFFFFFu),
        Bytes().I32(TypeId::XObjectMgr).Str("M").U32(0x40000000u).I32(TypeId::XObjectMgr),
        Bytes().I32(TypeId::XObjectMgr).U16(0xFFFF).U8('x'),
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(ExceptionKindOf([&] { Load(bytes); }), QDV_EXCEPTION_FILE_ERROR);
}

// Managers nested 'depth' deep, the innermost empty.
std::string Nested(int depth)
{
    Bytes bytes;
    // Every level but the innermost announces one child, so a depth of 3 gives the counts 1, 1 and
    // 0.
    for (int i = 0; i < depth; ++i)
        bytes.I32(TypeId::XObjectMgr).Str("").U32(i + 1 < depth ? 1 : 0);
    return bytes;
}

TEST_F(XObjectFile, NestingIsBoundedSoThatAFileCannotExhaustTheStack)
{
    // The limit itself is still allowed; one level more is refused.
    TAutoPtr<XFileObjectTyped> deep(Load(Nested(XFileObjectTyped::kMaxRecordNesting)));
    EXPECT_TRUE(deep);
    EXPECT_EQ(ExceptionKindOf([&] { Load(Nested(XFileObjectTyped::kMaxRecordNesting + 1)); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(ExceptionKindOf([&] { Load(Nested(100000)); }), QDV_EXCEPTION_FILE_ERROR);
    // The failure unwound every level: a file that fits loads again.
    TAutoPtr<XFileObjectTyped> again(Load(Nested(XFileObjectTyped::kMaxRecordNesting)));
    EXPECT_TRUE(again);
}

// An object loaded in place belongs to the caller, so a failure cannot discard it as it does a
// newly created one. The caller gets it back partly filled.
TEST_F(XObjectFile, AnObjectLoadedInPlaceKeepsWhatItReadBeforeAFailure)
{
    XObjectMgr manager;
    Bytes bytes;
    bytes.I32(TypeId::XObjectMgr).Str("Kept").U32(2);
    MeshRecord(bytes, "A", 1, 1, true, 1, "");
    // The second child is nothing but an id, so the load fails after the name and "A" have been
    // taken over.
    bytes.I32(TypeId::XSceneObject);
    EXPECT_EQ(ExceptionKindOf([&] {
                  ReadFrom(bytes, [&](XFile& in) { XFileObjectTyped::LoadFromStream(manager, in); });
              }),
              QDV_EXCEPTION_FILE_ERROR);
    EXPECT_STREQ(manager.GetName(), "Kept");
    EXPECT_EQ(manager.GetChildCount(), 1);
}

TEST_F(XObjectFile, RunsOfRecordsReadAndWriteInOrder)
{
    XTestLight light;
    light.SetName("L");
    XTestMesh mesh;
    mesh.SetName("M");
    const XFileObjectTyped* written[] = {&light, &mesh};
    const std::string bytes = Written([&](XFileBuffer& out) { XFileObjectTyped::SaveArray(out, written, 2); });

    // Starts with null pointers, so a slot that was never filled can be recognised after a
    // failure.
    XFileObjectTyped* read[2] = {};
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { XFileObjectTyped::CreateArrayFromStream(in, read, 2); }), 0u);
    // Ownership is taken before any check can leave the test.
    TAutoPtr<XFileObjectTyped> first(read[0]), second(read[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTypeId(), TypeId::XLight);
    EXPECT_STREQ(first->GetName(), "L");
    EXPECT_EQ(second->GetTypeId(), TypeId::XPlacedObjectMesh);

    XFileObjectTyped* partial[2] = {};
    EXPECT_EQ(ExceptionKindOf([&] {
                  // Dropping the last byte breaks the second record and leaves the first complete.
                  ReadFrom(bytes.substr(0, bytes.size() - 1),
                           [&](XFile& in) { XFileObjectTyped::CreateArrayFromStream(in, partial, 2); });
              }),
              QDV_EXCEPTION_FILE_ERROR);
    // The object read before the failure stays in the array, and the caller has to free it.
    TAutoPtr<XFileObjectTyped> kept(partial[0]);
    EXPECT_TRUE(kept);
    EXPECT_EQ(partial[1], nullptr);
}

TEST_F(XObjectFile, VersionedFilesCarryTheVersionWordBeforeTheirRecord)
{
    XObjectMgr region;
    region.SetName("Swamp");
    const std::string file = Written([&](XFileBuffer& out) {
        // The version has to be written first, because Save writes only the record.
        WriteObjectFileHeader(out);
        region.Save(out);
    });
    EXPECT_EQ(file, Bytes().I32(519).I32(TypeId::XObjectMgr).Str("Swamp").U32(0).str());

    XObjectMgr loaded;
    int32_t version = 0;
    ReadFrom(file, [&](XFile& in) {
        ASSERT_TRUE(ReadObjectFileHeader(in, &version));
        XFileObjectTyped::LoadFromStream(loaded, in);
    });
    EXPECT_STREQ(loaded.GetName(), "Swamp");
    // Another version is refused with false and no exception, and the number found is still passed
    // back so that the caller can report it.
    ReadFrom(Bytes().I32(518), [&](XFile& in) { EXPECT_FALSE(ReadObjectFileHeader(in, &version)); });
    EXPECT_EQ(version, 518);
    // Two bytes cannot hold the 4-byte version. That counts as a damaged file and throws, unlike a
    // complete but different version.
    EXPECT_EQ(ExceptionKindOf([&] { ReadFrom(Bytes().U16(519), [](XFile& in) { ReadObjectFileHeader(in); }); }),
              QDV_EXCEPTION_FILE_ERROR);
}

}  // namespace
