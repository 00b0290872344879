// Text forms of every trait kind, through the traits and through their attribute records.
#include "objects/TArrayTraitAttributes.h"
#include "objects/TStructTraitAttributes.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"

#include "TraitTestSupport.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how trait values turn into text and back, first on bare traits and then through attribute
// records that reach a member inside an owner. TextOf and Parsed serve the bare traits, RecordText
// and SetRecordText the records. Many cases start from a value that differs from the expected one,
// which separates "set to zero" from "left as it was". The font name table is shared by all font
// attributes, so the test that installs it must also remove it. The last test repeats conversions
// under a locale with a decimal comma.
std::string TextOf(const ITrait& trait)
{
    char buffer[256];
    const char* text = trait.GetText(buffer, sizeof(buffer));
    return text ? text : "(none)";
}

// The starting trait matters: text may replace all of the value, part of it or nothing, and the
// result shows which.
template <class Trait>
Trait Parsed(const char* text, Trait trait = Trait())
{
    trait.SetText(text);
    return trait;
}

TEST(TraitTextForm, ScalarMembers)
{
    EXPECT_EQ(TextOf(Holding<XTraitInt>(-12)), "-12");
    // Leading blanks are skipped and parsing stops at the first character that is no digit.
    EXPECT_EQ(Parsed<XTraitInt>(" 42abc").Get(), 42);
    // Unsigned values are written as signed ones, so 4294967295 becomes "-1"; the next line shows
    // that this text reads back to the same bits.
    EXPECT_EQ(TextOf(Holding<XTraitUInt>(4294967295u)), "-1");
    EXPECT_EQ(Parsed<XTraitUInt>("-1").Get(), 4294967295u);
    EXPECT_EQ(TextOf(Holding<XTraitFloat>(0.05f)), "0.05");
    // Text without a number gives 0 and does not keep the old 5.
    EXPECT_EQ(Parsed<XTraitFloat>("nonsense", Holding<XTraitFloat>(5)).Get(), 0.0f);
    // Angles are held in radians and written in degrees: 0.7853982 * 180 / pi is 45.
    EXPECT_EQ(TextOf(Holding<XTraitAngle>(0.7853982f)), "45");
    EXPECT_EQ(Parsed<XTraitAngle>("180").Get(), 3.1415927f);
    EXPECT_EQ(TextOf(Holding<XTraitbool>(true)), "true");
    // The word is case sensitive: "True" is not "true", so the value drops to false.
    EXPECT_FALSE(Parsed<XTraitbool>("True", Holding<XTraitbool>(true)).Get());
    EXPECT_EQ(TextOf(Holding<XTraitString>(XString("a b"))), "a b");
    // A null text empties the string.
    EXPECT_STREQ(Parsed<XTraitString>(nullptr, Holding<XTraitString>(XString("x"))).Get().GetText(), "");
    EXPECT_STREQ(Parsed<XTraitString>("abc").Get().GetText(), "abc");
    // An enumeration's own text is its number; names come from its attribute record.
    EXPECT_EQ(TextOf(Holding<XTraitEnum<BLEND_MODE>>(BLEND_MODE_ADDITIVE)), "1");
    EXPECT_EQ(Parsed<XTraitEnum<BLEND_MODE>>("-1").Get(), BLEND_MODE_NONE);
}

TEST(TraitTextForm, VectorsAndColours)
{
    // Numbers carry six significant digits, so 1.5707964 comes out as "1.5708".
    EXPECT_EQ(TextOf(Holding<XTraitVec2>(Vec2(3.1415927f, 1.5707964f))), "3.14159 1.5708");
    EXPECT_EQ(TextOf(Holding<XTraitVec3>(Vec3(1, -2.5f, 0))), "1 -2.5 0");
    // Only the components found in the text are replaced; the third keeps its 9.
    EXPECT_EQ(Parsed<XTraitVec3>("1 2", Holding<XTraitVec3>(Vec3(7, 8, 9))).Get(), Vec3(1, 2, 9));
    EXPECT_EQ(Parsed<XTraitVec3>("", Holding<XTraitVec3>(Vec3(7, 8, 9))).Get(), Vec3(7, 8, 9));
    EXPECT_EQ(TextOf(Holding<XTraitVec3Angle>(Vec3(0, 1.5707964f, 3.1415927f))), "0 90 180");
    EXPECT_EQ(Parsed<XTraitVec3Angle>("90 180").Get(), Vec3(1.5707964f, 3.1415927f, 0));
    // The word holds alpha in its top byte, then red, green and blue, while the text runs red,
    // green, blue, alpha: 0xFF102030 gives 0x10, 0x20, 0x30, 0xFF, or 16 32 48 255.
    EXPECT_EQ(TextOf(Holding<XTraitColorDWord>(XColorDWord(0xFF102030u))), "16 32 48 255");
    EXPECT_EQ(Parsed<XTraitColorDWord>("255 0 0 128").Get().value, 0x80FF0000u);
    EXPECT_EQ(TextOf(Holding<XTraitColorFloat>(XColorFloat(1, 0.5f, 0, 1))), "1 0.5 0 1");
    EXPECT_EQ(Parsed<XTraitColorFloat>("0.25 0.5").Get(), XColorFloat(0.25f, 0.5f, 0, 0));
}

// The text has three groups: position, rotation in degrees and scale. The matrix is rebuilt from
// rotation and scale only after the third one, so shorter text can leave a rotation that the
// matrix does not yet show.
TEST(TraitTextForm, PlacementsParseGroupByGroupAndRebuildOnlyWhenComplete)
{
    XTraitPlacement placement;
    placement.SetText("(1 2 3) (0 90 0) (1 1 1)");
    EXPECT_EQ(placement.Get().GetPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(placement.Get().rotation, Vec3(0, 1.5707964f, 0));
    EXPECT_EQ(placement.Get().scale, Vec3(1, 1, 1));
    // The expected matrix comes from UpdateMatrix itself, so the test compares two ways of
    // reaching it and holds no matrix numbers of its own.
    XPlacement rebuilt(Vec3(1, 2, 3));
    rebuilt.rotation = Vec3(0, 1.5707964f, 0);
    rebuilt.UpdateMatrix();
    EXPECT_EQ(placement.Get().matrix, rebuilt.matrix);
    EXPECT_EQ(TextOf(placement), "(1 2 3) (0 90 0) (1 1 1)");

    XPlacement scaled;
    scaled.scale = Vec3(2, 2, 2);
    scaled.UpdateMatrix();
    // A scale of 2 makes a rebuild visible: had the matrix been rebuilt or reset by partial text,
    // the comparisons below would fail.
    const XTraitPlacement before = Holding<XTraitPlacement>(scaled);
    EXPECT_EQ(Parsed<XTraitPlacement>("1 2 3", before).Get(), scaled);   // no parenthesis: nothing

    // Stopping after the position: only the translation row changes.
    const XPlacement moved = Parsed<XTraitPlacement>("(4 5 6)", before).Get();
    XPlacement expected = scaled;
    expected.matrix.SetTranslation(Vec3(4, 5, 6));
    EXPECT_EQ(moved, expected);
    // Stopping after the rotation: the rotation is taken, the matrix is not rebuilt.
    const XPlacement turned = Parsed<XTraitPlacement>("(4 5 6) (90 0 0)", before).Get();
    EXPECT_EQ(turned.rotation, Vec3(1.5707964f, 0, 0));
    // Still the matrix that was only moved, although the rotation is now 90 degrees about x.
    EXPECT_EQ(turned.matrix, expected.matrix);
}

// Gives the attribute records real members to point at; a record holds a member pointer and finds
// the value through the owner passed to each call.
struct Owner {
    XTraitEnum<BLEND_MODE> blend;
    XTraitEnum<MESSAGE_ENUM> message;
    XTraitEnum<PUZZLE_TYPE> puzzle;
    XTraitEnum<FONTTYPE> font;
    XTraitEnum<AMMO_FILTER> filter;
    XTraitStruct<RumbleValues> rumble;
    XTraitArray<Vec3> points;
};

std::string RecordText(const TTraitAttributes& record, const Owner& owner)
{
    char buffer[64];
    // The buffer is not cleared first, so the record must write a terminated string even when it
    // has no text to give.
    record.GetText(&owner, buffer, sizeof(buffer));
    return buffer;
}

// Sets the text; answers whether a change was reported.
bool SetRecordText(const TTraitAttributes& record, Owner& owner, const char* text)
{
    // Starts null, because a record signals a change by storing a pointer here.
    void* changed = nullptr;
    record.SetText(&owner, text, nullptr, changed);
    return changed != nullptr;
}

TEST(TraitTextForm, EnumeratedMembersAreWrittenAndReadByName)
{
    Owner owner;
    const XEnumTraitAttribute blend{"Blend", &Owner::blend, BLEND_MODE_NONE};
    blend.SetDefault(&owner);
    EXPECT_EQ(RecordText(blend, owner), "None");
    owner.blend = BLEND_MODE_MODULATED;
    EXPECT_EQ(RecordText(blend, owner), "Modulated");
    // Names match without regard to letter case.
    EXPECT_TRUE(SetRecordText(blend, owner, "additive"));
    EXPECT_EQ(owner.blend.Get(), BLEND_MODE_ADDITIVE);
    EXPECT_FALSE(SetRecordText(blend, owner, "3"));   // a number is not a name
    EXPECT_FALSE(SetRecordText(blend, owner, nullptr));
    EXPECT_EQ(owner.blend.Get(), BLEND_MODE_ADDITIVE);
    // A value no name covers (a damaged file) is written as its number.
    owner.blend = static_cast<BLEND_MODE>(40);
    EXPECT_EQ(RecordText(blend, owner), "40");

    const XEnumTraitAttribute message{"Message", &Owner::message, MESSAGE_STATE_NONE};
    // Here the names are the full enumerator names, again in any letter case.
    EXPECT_TRUE(SetRecordText(message, owner, "message_obj_activate"));
    EXPECT_EQ(owner.message.Get(), MESSAGE_OBJ_ACTIVATE);
    EXPECT_FALSE(SetRecordText(message, owner, "MESSAGE_OBJ_EXPLODE"));
    EXPECT_EQ(owner.message.Get(), MESSAGE_OBJ_ACTIVATE);

    const XEnumTraitAttribute puzzle{"Puzzle", &Owner::puzzle, PUZZLE_TYPE_NONE};
    puzzle.SetDefault(&owner);
    // A matching name counts as a change even when the member was set to its default just before;
    // the report does not compare old and new values.
    EXPECT_TRUE(SetRecordText(puzzle, owner, "NONE"));
    EXPECT_FALSE(SetRecordText(puzzle, owner, "Standard"));
    // Wrapping one side in std::string compares characters; two plain pointers would compare
    // addresses.
    EXPECT_EQ(puzzle.GetEnumNames()[0], std::string("None"));

    // Without names the member travels as its number.
    const XEnumTraitAttribute filter{"Filter", &Owner::filter, AMMO_FILTER_ACCEPT};
    EXPECT_EQ(filter.GetEnumNames(), nullptr);
    EXPECT_TRUE(SetRecordText(filter, owner, "5"));
    EXPECT_EQ(RecordText(filter, owner), "5");
}

TEST(TraitTextForm, EnumeratedRecordFieldsParseByName)
{
    // The field is a plain enum inside the record, not a trait, so the trait type has to be
    // spelled out. ParseText then works directly on a pointer to the value.
    const XEnumTraitAttribute<XTraitEnum<_D3DLIGHTTYPE>> type{"Type", &D3DLIGHT8EX::type, D3DLIGHT_DIRECTIONAL};
    _D3DLIGHTTYPE value = D3DLIGHT_POINT;
    type.ParseText(&value, "Directional");
    EXPECT_EQ(value, D3DLIGHT_DIRECTIONAL);
    type.ParseText(&value, "spot");
    EXPECT_EQ(value, D3DLIGHT_SPOT);
    // An unknown name keeps the previous value, so the light stays a spot.
    type.ParseText(&value, "Sun");
    EXPECT_EQ(value, D3DLIGHT_SPOT);
}

TEST(TraitTextForm, FontSlotsAreNamedByTheScenesFontNames)
{
    Owner owner;
    const XFontNameTraitAttrib font{"Text.Font", &Owner::font, static_cast<FONTTYPE>(0)};
    XString names[XFontNameTraitAttrib::kFontCount];
    // The class keeps a pointer to this array and does not copy it, which is why the changes to
    // names below take effect without a second call.
    XFontNameTraitAttrib::SetFontNames(names);

    // While the first name is empty, slots are numbers.
    EXPECT_EQ(font.GetEnumNames(), nullptr);
    owner.font = static_cast<FONTTYPE>(3);
    EXPECT_EQ(RecordText(font, owner), "3");
    EXPECT_TRUE(SetRecordText(font, owner, "7"));
    EXPECT_EQ(owner.font.Get(), 7);

    for (int i = 0; i < XFontNameTraitAttrib::kFontCount; ++i)
        names[i].Format("Font%d", i);
    ASSERT_NE(font.GetEnumNames(), nullptr);
    // The 7 set as a number a moment ago now shows as its name.
    EXPECT_EQ(RecordText(font, owner), "Font7");
    EXPECT_TRUE(SetRecordText(font, owner, "FONT11"));
    EXPECT_EQ(owner.font.Get(), 11);
    // Once names exist, a number is no longer accepted, as with the other named enumerations.
    EXPECT_FALSE(SetRecordText(font, owner, "2"));
    // The names follow the scene: a renamed slot answers to its new name.
    names[4] = "Title";
    EXPECT_TRUE(SetRecordText(font, owner, "title"));
    EXPECT_EQ(owner.font.Get(), 4);

    // The array is local to this test, so the shared pointer has to be cleared before it goes out
    // of scope.
    XFontNameTraitAttrib::SetFontNames(nullptr);
    EXPECT_EQ(font.GetEnumNames(), nullptr);
}

TEST(TraitTextForm, RecordsArraysAndListsHaveNoTextAndIgnoreIt)
{
    Owner owner;
    const TStructTraitAttributes rumble{"Rumble", &Owner::rumble};
    rumble.SetDefault(&owner);
    EXPECT_EQ(RecordText(rumble, owner), "");
    EXPECT_FALSE(SetRecordText(rumble, owner, "1 2"));
    EXPECT_EQ(owner.rumble.Get().lightValue, 0.0f);
    char buffer[8] = "x";
    // The bare trait returns null for "no text", while its attribute record above gives an empty
    // string.
    EXPECT_EQ(owner.rumble.GetText(buffer, sizeof(buffer)), nullptr);

    const TArrayTraitAttributes points{"Points", &Owner::points, Vec3()};
    owner.points.Get().Add(Vec3(1, 1, 1));
    EXPECT_EQ(RecordText(points, owner), "");
    // Had the text been parsed, the point (1, 1, 1) would have changed or a change would have been
    // reported.
    EXPECT_FALSE(SetRecordText(points, owner, "5 5 5"));
    EXPECT_EQ(owner.points.Get()[0], Vec3(1, 1, 1));
}

TEST(TraitTextForm, MatrixFieldsReadSixteenNumbers)
{
    const XMat4TraitAttribute<XTraitMat4> position{"Position", &AREA_POS_DATA::position};
    AREA_POS_DATA area;
    area.position.MakeScaling(Vec3(2, 2, 2));
    position.SetDefaultRaw(&area);
    EXPECT_EQ(area.position, Mat4());
    // The numbers fill the matrix row by row, so the translation sits in the last row, as numbers
    // 13 to 15. Note that ParseText takes the field's address, whereas SetDefaultRaw takes the
    // whole record.
    position.ParseText(&area.position, "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1");
    EXPECT_EQ(area.position.GetTranslation(), Vec3(5, 6, 7));
}

// C library conversions follow the locale: with a decimal comma, 0.5 would print as "0,5" and
// reading "0.5" would stop after the 0. Member text must use a point everywhere, or it could not
// be exchanged between machines.
TEST(TraitTextForm, ACommaDecimalLocaleChangesNoMemberText)
{
    CommaDecimalLocale locale;
    if (!locale.Available())
        GTEST_SKIP() << "no locale with a comma decimal separator can be made on this machine";
    EXPECT_EQ(TextOf(Holding<XTraitVec3>(Vec3(0.5f, -1.25f, 2))), "0.5 -1.25 2");
    EXPECT_EQ(Parsed<XTraitVec3>("0.5 1.5 2.5").Get(), Vec3(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(TextOf(Holding<XTraitColorFloat>(XColorFloat(1, 0.5f, 0, 1))), "1 0.5 0 1");
    EXPECT_EQ(Parsed<XTraitColorFloat>("0.25 0.5 0.75 1").Get(), XColorFloat(0.25f, 0.5f, 0.75f, 1));
    XTraitPlacement placement;
    placement.SetText("(1.5 2.5 3.5) (0 90 0) (0.5 0.5 0.5)");
    EXPECT_EQ(placement.Get().GetPosition(), Vec3(1.5f, 2.5f, 3.5f));
    EXPECT_EQ(placement.Get().scale, Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(TextOf(placement), "(1.5 2.5 3.5) (0 90 0) (0.5 0.5 0.5)");
    EXPECT_EQ(TextOf(Holding<XTraitAngle>(0.0087266462f)), "0.5");
    AREA_POS_DATA area;
    ParseMat4Text("1.5 0 0 0 0 1 0 0 0 0 1 0 0.5 0.25 0.125 1", area.position);
    EXPECT_EQ(area.position.m[0][0], 1.5f);
    EXPECT_EQ(area.position.GetTranslation(), Vec3(0.5f, 0.25f, 0.125f));
}

}  // namespace
