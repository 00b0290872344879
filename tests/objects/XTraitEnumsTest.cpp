/*
 * Checks the tables that EnumNameTable<T>() returns for enumerations, where NameOf turns a value
 * into its text and FindValue turns a text back into its value. The cases cover both directions:
 * the size and end points of the tables, single enumerators against their numbers and texts, and
 * lookups that must hit or miss. Enumerations without names come last, since their tables must
 * still be usable and answer nothing.
 */
#include "objects/XTraitEnums.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TraitEnums, TablesHaveTheirCountsAndFirstValues)
{
    struct Case {
        XEnumNameTable table;
        int count;
        int first;
        const char* firstName;
        const char* lastName;
    };
    const Case cases[] = {
        {EnumNameTable<AI_LEVEL>(), 4, 0, "Level 1", "Level 4"},
        {EnumNameTable<ANIM_SEQ>(), 35, 0, "None", "Stun"},
        {EnumNameTable<BLEND_MODE>(), 5, -1, "None", "One"},
        {EnumNameTable<_D3DLIGHTTYPE>(), 3, 1, "Point", "Directional"},
        {EnumNameTable<HUD_EVENT>(), 22, 0, "Screen Load", "Explicit - Text Selection"},
        {EnumNameTable<MATERIAL_TYPE>(), 13, 0, "Normal", "Body"},
        {EnumNameTable<MESSAGE_ENUM>(), 56, 0, "MESSAGE_STATE_NONE", "MESSAGE_POST_HUD_EVENT"},
        {EnumNameTable<PUZZLE_TYPE>(), 2, 0, "None", "Trivia"},
        {EnumNameTable<SCORE_CATEGORY>(), 23, 0, "None", "Orb Brains Complete"},
        {EnumNameTable<TRACKING_GROUP>(), 22, 0, "Generic", "Secrets"},
        {EnumNameTable<EShapeType>(), 8, 0, "No Shape", "Convex Mesh"},
        {EnumNameTable<XGAMEPAD_CONTROL>(), 18, 0, "None", "Big Button"},
        {EnumNameTable<XP_GROUP>(), 5, 0, "Custom", "Level 4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.count, c.count) << c.firstName;
        EXPECT_EQ(c.table.first, c.first) << c.firstName;
        EXPECT_STREQ(c.table.NameOf(c.first), c.firstName);
        // Values run without gaps from first to first + count - 1. BLEND_MODE starts at -1 with 5
        // names, so "One" is at 3, and -2 and 4 must both give null below.
        EXPECT_STREQ(c.table.NameOf(c.first + c.count - 1), c.lastName);
        EXPECT_EQ(c.table.NameOf(c.first - 1), nullptr);
        EXPECT_EQ(c.table.NameOf(c.first + c.count), nullptr);
    }
}

TEST(TraitEnums, EnumeratorsMatchTheirNames)
{
    const XEnumNameTable blend = EnumNameTable<BLEND_MODE>();
    EXPECT_STREQ(blend.NameOf(BLEND_MODE_NONE), "None");
    EXPECT_STREQ(blend.NameOf(BLEND_MODE_MODULATED), "Modulated");
    EXPECT_STREQ(blend.NameOf(BLEND_MODE_ONE), "One");
    // Numbers are pinned as well as names, because an enumerator inserted in the middle shifts
    // those after it: MESSAGE_POST_HUD_EVENT is 55, the last of 56 values counted from 0.
    EXPECT_EQ(BLEND_MODE_NONE, -1);
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, 3);
    EXPECT_EQ(MESSAGE_OBJ_SET_TRAIT, 9);
    EXPECT_EQ(MESSAGE_POST_HUD_EVENT, 55);
    EXPECT_EQ(HUD_EVENT_EXPLICIT_TEXT_SELECTION, 21);
    EXPECT_EQ(ANIM_SEQ_STUN, 34);
    EXPECT_EQ(XGAMEPAD_CONTROL_BIG_BUTTON, 17);
    EXPECT_EQ(SHAPE_TYPE_COMPOUND_SHAPE, 6);
    EXPECT_STREQ(EnumNameTable<EShapeType>().NameOf(SHAPE_TYPE_COMPOUND_SHAPE), "(Compound Shape)");
}

TEST(TraitEnums, NamesAreFoundInAnyCaseAndNumbersAreNotNames)
{
    struct Case {
        XEnumNameTable table;
        const char* text;
        bool found;
        // Compared only where found is true; the 0 in the failing rows is filler.
        int value;
    };
    // The whole text has to match: one letter more, or a trailing space as in "Snap ", is a miss,
    // and a digit string is not converted into a value.
    const Case cases[] = {
        {EnumNameTable<BLEND_MODE>(), "additive", true, 1},
        {EnumNameTable<BLEND_MODE>(), "NONE", true, -1},
        {EnumNameTable<_D3DLIGHTTYPE>(), "Directional", true, 3},
        {EnumNameTable<MESSAGE_ENUM>(), "message_obj_activate", true, 7},
        {EnumNameTable<MESSAGE_ENUM>(), "MESSAGE_OBJ_ACTIVATED", false, 0},
        {EnumNameTable<PUZZLE_TYPE>(), "none", true, 0},
        {EnumNameTable<PUZZLE_TYPE>(), "Standard", false, 0},
        {EnumNameTable<ANIM_SEQ>(), "3", false, 0},
        {EnumNameTable<ANIM_SEQ>(), "snap_up", true, 22},
        {EnumNameTable<ANIM_SEQ>(), "Snap ", false, 0},
        {EnumNameTable<AMMO_FILTER>(), "0", false, 0},
        {EnumNameTable<FONTTYPE>(), "Arial", false, 0},
    };
    for (const Case& c : cases) {
        // 1234 is expected by no row, so a failed lookup that still wrote to its output would
        // show.
        int value = 1234;
        EXPECT_EQ(c.table.FindValue(c.text, value), c.found) << c.text;
        EXPECT_EQ(value, c.found ? c.value : 1234) << c.text;
    }
    int value = 5;
    // A null text counts as a miss and leaves the output alone as well.
    EXPECT_FALSE(EnumNameTable<AI_LEVEL>().FindValue(nullptr, value));
    EXPECT_EQ(value, 5);
}

TEST(TraitEnums, EnumerationsWithoutNamesHaveNoTable)
{
    EXPECT_EQ(EnumNameTable<AMMO_FILTER>().names, nullptr);
    EXPECT_EQ(EnumNameTable<FONTTYPE>().names, nullptr);
    EXPECT_EQ(EnumNameTable<FONTTYPE>().NameOf(0), nullptr);
}

}  // namespace
