// Every trait kind through its binary form, against bytes spelled out here.
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"

#include "TraitTestSupport.h"
#include "support/ExceptionKind.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 'trait' writes exactly 'bytes'; a fresh trait reads them whole, holds what 'check' expects and
// writes them again.
template <class Trait, class Check>
void ExpectForm(const char* name, const Trait& trait, const std::string& bytes, Check check)
{
    // Every case fails on the same lines of this helper, so the name tells which one it was.
    SCOPED_TRACE(name);
    EXPECT_EQ(Written([&](XFileBuffer& out) { trait.Write(out); }), bytes);
    Trait read;
    // The result is the number of bytes left unread, so 0 means that the trait took in its whole
    // form.
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { read.Read(in); }), 0u);
    check(read);
    // Writing again catches a difference in parts of the value that the check does not look at.
    EXPECT_EQ(Written([&](XFileBuffer& out) { read.Write(out); }), bytes);
}

TEST(TraitBinaryForm, ScalarsAreTheirBytesLittleEndian)
{
    ExpectForm("bool", Holding<XTraitbool>(true), Bytes().U8(1), [](const XTraitbool& t) { EXPECT_TRUE(t.Get()); });
    ExpectForm("false", Holding<XTraitbool>(false), Bytes().U8(0), [](const XTraitbool& t) { EXPECT_FALSE(t.Get()); });
    // -12 is 0xFFFFFFF4, stored low byte first. The length is passed because these byte strings
    // may hold zeros, as the one for 1.0f does, and a string built without it would end at the
    // first zero.
    ExpectForm("int", Holding<XTraitInt>(-12), std::string("\xF4\xFF\xFF\xFF", 4),
               [](const XTraitInt& t) { EXPECT_EQ(t.Get(), -12); });
    ExpectForm("uint", Holding<XTraitUInt>(0x89ABCDEFu), std::string("\xEF\xCD\xAB\x89", 4),
               [](const XTraitUInt& t) { EXPECT_EQ(t.Get(), 0x89ABCDEFu); });
    ExpectForm("float", Holding<XTraitFloat>(1.0f), std::string("\x00\x00\x80\x3F", 4),
               [](const XTraitFloat& t) { EXPECT_EQ(t.Get(), 1.0f); });
    // Angles are stored in radians, whatever their text says.
    ExpectForm("angle", Holding<XTraitAngle>(1.5707964f), Bytes().F32(1.5707964f),
               [](const XTraitAngle& t) { EXPECT_EQ(t.Get(), 1.5707964f); });
    // An enumerator takes 32 bits, and this one has all of them set, so it has to come back as a
    // signed value.
    ExpectForm("enum", Holding<XTraitEnum<BLEND_MODE>>(BLEND_MODE_NONE), std::string("\xFF\xFF\xFF\xFF", 4),
               [](const XTraitEnum<BLEND_MODE>& t) { EXPECT_EQ(t.Get(), BLEND_MODE_NONE); });
    // A 16-bit length and then the characters, with no terminator. The literal is in two pieces
    // because a and b are hexadecimal digits and would otherwise be read as part of the \x00
    // escape.
    ExpectForm("string", Holding<XTraitString>(XString("ab")), std::string("\x02\x00" "ab", 4),
               [](const XTraitString& t) { EXPECT_STREQ(t.Get().GetText(), "ab"); });
    ExpectForm("empty string", XTraitString(), std::string("\x00\x00", 2),
               [](const XTraitString& t) { EXPECT_TRUE(t.Get().IsEmpty()); });
}

TEST(TraitBinaryForm, ReadingIsLenientWhereTheFormSaysSo)
{
    XTraitbool flag;
    // Any byte other than zero reads as true, not only the 1 that writing produces.
    ReadFrom(Bytes().U8(0x7F), [&](XFile& in) { flag.Read(in); });
    EXPECT_TRUE(flag.Get());
    XTraitString text;
    // Blanks and tabs at the end of a stored string are dropped on reading.
    ReadFrom(Bytes().Str("ab  \t"), [&](XFile& in) { text.Read(in); });
    EXPECT_STREQ(text.Get().GetText(), "ab");
}

TEST(TraitBinaryForm, VectorsColoursAndPlacementsAreTheirComponentsInOrder)
{
    ExpectForm("Vec2", Holding<XTraitVec2>(Vec2(1, -2)), Bytes().Floats(1, -2),
               [](const XTraitVec2& t) { EXPECT_EQ(t.Get(), Vec2(1, -2)); });
    ExpectForm("Vec3", Holding<XTraitVec3>(Vec3(1, 2, 3)), Bytes().Floats(1, 2, 3),
               [](const XTraitVec3& t) { EXPECT_EQ(t.Get(), Vec3(1, 2, 3)); });
    ExpectForm("angles", Holding<XTraitVec3Angle>(Vec3(0, 3.1415927f, 0)), Bytes().Floats(0, 3.1415927f, 0),
               [](const XTraitVec3Angle& t) { EXPECT_EQ(t.Get().y, 3.1415927f); });
    ExpectForm("XColorFloat", Holding<XTraitColorFloat>(XColorFloat(1, 0.5f, 0, 0.25f)),
               Bytes().Floats(1, 0.5f, 0, 0.25f),
               [](const XTraitColorFloat& t) { EXPECT_EQ(t.Get(), XColorFloat(1, 0.5f, 0, 0.25f)); });
    // Blue, green, red, alpha in file order.
    ExpectForm("XColorDWord", Holding<XTraitColorDWord>(XColorDWord(0xFF102030u)), std::string("\x30\x20\x10\xFF", 4),
               [](const XTraitColorDWord& t) { EXPECT_EQ(t.Get().value, 0xFF102030u); });

    XPlacement placement(Vec3(5, 6, 7));
    placement.scale = Vec3(2, 2, 2);
    placement.rotation = Vec3(0.5f, 0, 0);
    // Sixteen floats with the position in the last row, then scale and rotation: 22 floats, 88
    // bytes. The first three rows stay those of an identity although scale and rotation were set,
    // because assigning those fields does not touch the matrix.
    const std::string bytes = Bytes().Floats(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1).Floats(2, 2, 2, 0.5f, 0, 0);
    ASSERT_EQ(bytes.size(), 88u);
    ExpectForm("XPlacement", Holding<XTraitPlacement>(placement), bytes,
               [&](const XTraitPlacement& t) { EXPECT_EQ(t.Get(), placement); });
}

TEST(TraitBinaryForm, RecordsAreTheirListedFieldsInListOrder)
{
    ExpectForm("RumbleValues", Holding<XTraitStruct<RumbleValues>>(RumbleValues{0.25f, 0.75f}),
               Bytes().Floats(0.25f, 0.75f), [](const XTraitStruct<RumbleValues>& t) {
                   EXPECT_EQ(t.Get().lightValue, 0.25f);
                   EXPECT_EQ(t.Get().heavyValue, 0.75f);
               });

    // Only the listed fields of the light are stored: not its diffuse, ambient, position and
    // direction.
    D3DLIGHT8EX light{};
    light.type = D3DLIGHT_SPOT;
    // Set to a value that must not appear in the bytes. After reading, the diffuse colour is back
    // at its empty value.
    light.diffuse = XColorFloat(9, 9, 9, 9);
    light.specular = XColorFloat(0.5f, 0.5f, 0.5f, 1);
    light.range = 250;
    light.theta = 0.25f;
    // The type in 4 bytes, the specular colour in 16, range and the four fields after it in 20,
    // theta and one more in 8: 48 bytes in all.
    const std::string lightBytes = Bytes().I32(2).Floats(0.5, 0.5, 0.5, 1).Floats(250, 0, 0, 0, 0).Floats(0.25f, 0);
    ExpectForm("D3DLIGHT8EX", Holding<XTraitStruct<D3DLIGHT8EX>>(light), lightBytes,
               [](const XTraitStruct<D3DLIGHT8EX>& t) {
                   EXPECT_EQ(t.Get().type, D3DLIGHT_SPOT);
                   EXPECT_EQ(t.Get().diffuse, XColorFloat());
                   EXPECT_EQ(t.Get().theta, 0.25f);
               });
}

TEST(TraitBinaryForm, FixedArraysAreTheirElementsInOrder)
{
    // The middle string is left empty and still takes its two length bytes. No count stands in
    // front, so a reader has to know the length from the type.
    XTraitStringArrayFixed<3> strings;
    strings[0] = "x";
    strings[2] = "yz";
    ExpectForm("strings", strings, Bytes().Str("x").Str("").Str("yz"), [](const XTraitStringArrayFixed<3>& t) {
        EXPECT_STREQ(t[0].GetText(), "x");
        EXPECT_STREQ(t[1].GetText(), "");
        EXPECT_STREQ(t[2].GetText(), "yz");
    });
    XTraitFloatArrayFixed<4> floats;
    for (int i = 0; i < 4; ++i)
        floats[i] = 50.0f + i;
    ExpectForm("floats", floats, Bytes().Floats(50, 51, 52, 53),
               [](const XTraitFloatArrayFixed<4>& t) { EXPECT_EQ(t[3], 53.0f); });

    XTraitStructArrayFixed<PopupScoreInfo, 4> popups;
    // Only the second record is filled. Each of the others is an empty string and a zero, which
    // keeps the filled one in its place.
    popups[1].particle = "spark";
    popups[1].points = 250;
    ExpectForm("records", popups, Bytes().Str("").I32(0).Str("spark").I32(250).Str("").I32(0).Str("").I32(0),
               [](const XTraitStructArrayFixed<PopupScoreInfo, 4>& t) {
                   EXPECT_STREQ(t[1].particle.GetText(), "spark");
                   EXPECT_EQ(t[1].points, 250);
               });
}

TEST(TraitBinaryForm, GrowableArraysAreACountAndTheElements)
{
    XTraitArray<Vec3> points;
    points.Get().Add(Vec3(1, 2, 3));
    points.Get().Add(Vec3(4, 5, 6));
    ExpectForm("Vec3 array", points, Bytes().U32(2).Floats(1, 2, 3, 4, 5, 6),
               [](const XTraitArray<Vec3>& t) { EXPECT_EQ(t.Get().GetCount(), 2); });
    ExpectForm("empty array", XTraitArray<Vec3>(), Bytes().U32(0),
               [](const XTraitArray<Vec3>& t) { EXPECT_TRUE(t.Get().IsEmpty()); });

    XTraitArray<XWaypoint> waypoints;
    // An array inside a record brings its own count, so the form nests: one waypoint, its
    // placement, then two connections of 16 bits each. 0xFFFF checks that a connection is read
    // back unsigned.
    XWaypoint* waypoint = waypoints.Get().AddZeroed();
    waypoint->connections.Add(3);
    waypoint->connections.Add(0xFFFF);
    ExpectForm("waypoints", waypoints, Bytes().U32(1).DefaultPlacement().U32(2).U16(3).U16(0xFFFF),
               [](const XTraitArray<XWaypoint>& t) {
                   ASSERT_EQ(t.Get().GetCount(), 1);
                   EXPECT_EQ(t.Get()[0].connections.GetCount(), 2);
                   EXPECT_EQ(t.Get()[0].connections[1], 0xFFFF);
               });
}

TEST(TraitBinaryForm, ReadingAnArrayLeavesExactlyTheCountRead)
{
    XTraitArray<Vec3> points;
    // Ten old elements against a count of three show that reading neither appends to the array nor
    // leaves a tail of old values behind.
    for (int i = 0; i < 10; ++i)
        points.Get().Add(Vec3(9, 9, 9));
    ReadFrom(Bytes().U32(3).Floats(1, 1, 1, 2, 2, 2, 3, 3, 3), [&](XFile& in) { points.Read(in); });
    ASSERT_EQ(points.Get().GetCount(), 3);
    EXPECT_EQ(points.Get()[2], Vec3(3, 3, 3));
    // A count of zero empties the array.
    ReadFrom(Bytes().U32(0), [&](XFile& in) { points.Read(in); });
    EXPECT_EQ(points.Get().GetCount(), 0);
}

TEST(TraitBinaryForm, ACountLargerThanTheStreamFailsTheReadBeforeAllocating)
{
    // A Vec3 takes 12 bytes, so two need 24 and only 12 follow. The largest count is far beyond
    // any stream here. 0x80000000 is negative as a signed number, and times 12 it wraps to 0 in 32
    // bits, so a check on such a product would let it through.
    const std::string bad[] = {
        Bytes().U32(0xFFFFFFFFu).Floats(1, 2, 3),
        Bytes().U32(2).Floats(1, 2, 3),   // one element short
        Bytes().U32(0x80000000u),
    };
    for (const std::string& bytes : bad) {
        XTraitArray<Vec3> points;
        // An element to lose: the checks after the failed read expect to find it unchanged.
        points.Get().Add(Vec3(7, 7, 7));
        EXPECT_EQ(ExceptionKindOf([&] { ReadFrom(bytes, [&](XFile& in) { points.Read(in); }); }),
                  QDV_EXCEPTION_FILE_ERROR);
        // A failed read leaves the array as it was.
        ASSERT_EQ(points.Get().GetCount(), 1);
        EXPECT_EQ(points.Get()[0], Vec3(7, 7, 7));
    }
}

TEST(TraitBinaryForm, CountsFromADiskFileAreBoundedByItsSizeToo)
{
    TempFolder tree;
    // The read takes the first count, 4, which needs 48 bytes. Only 40 follow it: 24 bytes of
    // floats, the 4 bytes of the next number and 12 more. The bound must therefore come from the
    // size of the file itself.
    tree.WriteFile("points.bin", Bytes().U32(4).Floats(1, 2, 3, 4, 5, 6).U32(1000000).Floats(7, 8, 9));
    XFile file;
    ASSERT_TRUE(file.Open(tree.EnginePath("points.bin").c_str(), true));
    XTraitArray<Vec3> points;
    EXPECT_EQ(ExceptionKindOf([&] { points.Read(file); }), QDV_EXCEPTION_FILE_ERROR);
    // The array was empty before the failed read and stays so.
    EXPECT_EQ(points.Get().GetCount(), 0);
}

}  // namespace
