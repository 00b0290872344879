// The two rules that match a request's id against a model's sequences, as tables.
#include "anim/XAnimMatch.h"

#include <gtest/gtest.h>

namespace {

// Builds an id through Set, so a table row spells out class, kind, hand and name together and no
// field is left to a constructor's default.
XAnimId Id(ANIM_CLASS c, ANIM_SEQ s, bool left, const char* name)
{
    XAnimId id;
    id.Set(c, s, left, name);
    return id;
}

// Each row carries an answer for both rules because they can disagree: "walk" against "Walk" is
// refused by rule 1 but accepted by rule 2.
struct Case {
    const char* what;
    XAnimId request;
    XAnimId sequence;
    bool selects;   // rule 1
    bool matches;   // rule 2
};

// Rule 1 accepts an equal, non-empty name with its case respected, or an equal class, kind and
// hand when class and kind are both set. Rule 2 is looser: one of class or kind may be zero, and
// names compare ignoring case. With class and kind zero on both sides, names alone decide and the
// hand is ignored, so "Open" matches "OPEN" across hands.
TEST(XAnimMatch, SelectionAndIdentity)
{
    // Serves as both sides of one row: two empty names are equal strings, yet must count as no
    // match under either rule.
    const XAnimId none = Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "");
    const Case cases[] = {
        {"the same name", Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Walk"),
         Id(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM, false, "Walk"), true, true},
        {"a name in another case", Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "walk"),
         Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Walk"), false, true},
        {"another name", Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Run"),
         Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Walk"), false, false},
        {"the same kind and hand", Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, ""),
         Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget A"), true, true},
        {"the same kind, the other hand", Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, ""),
         Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget A"), false, false},
        {"the same kind, left hands", Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, ""),
         Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, "Fidget L"), true, true},
        {"another class", Id(ANIM_CLASS_CROUCH, ANIM_SEQ_FIDGET, false, ""),
         Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget A"), false, false},
        {"a class without a kind selects nothing", Id(ANIM_CLASS_STAND, ANIM_SEQ_NONE, false, ""),
         Id(ANIM_CLASS_STAND, ANIM_SEQ_NONE, false, "Stand"), false, true},
        {"a kind without a class", Id(ANIM_CLASS_NONE, ANIM_SEQ_IDLE, false, ""),
         Id(ANIM_CLASS_NONE, ANIM_SEQ_IDLE, false, "Idle"), false, true},
        {"kinds differ but names agree ignoring case", Id(ANIM_CLASS_MOVE, ANIM_SEQ_WALKS, false, "STEP"),
         Id(ANIM_CLASS_MOVE, ANIM_SEQ_WALKF, false, "step"), false, true},
        {"all kinds zero: names ignoring case", Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Open"),
         Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, true, "OPEN"), false, true},
        {"all kinds zero, hands differ, names differ", Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Open"),
         Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, true, "Close"), false, false},
        {"two empty names", none, none, false, false},
        {"a kind request against a nameless sequence of another kind", Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, ""),
         Id(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM, false, ""), false, false},
    };
    for (const Case& c : cases) {
        // Both rules run on the same pair, and EXPECT lets the table continue after a failure,
        // with the row's text naming the culprit.
        EXPECT_EQ(AnimIdSelects(c.request, c.sequence), c.selects) << c.what;
        EXPECT_EQ(AnimIdsMatch(c.request, c.sequence), c.matches) << c.what;
    }
}

// The search goes through the sequences in order and tries name and kind on each one, instead of
// trying names on the whole list first. It answers an index, or -1 if nothing fits.
TEST(XAnimMatch, TheFirstSequenceThatMatchesEitherWayWins)
{
    // The order matters. The nameless entry at 0 would catch an empty request if empty names
    // matched, and the left-handed fidget at 1 must be passed over by right-handed requests, which
    // stop at 2 before reaching "Fidget B".
    const XAnimId sequences[] = {
        Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, ""),            // a sequence with no name
        Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, "Fidget L"),
        Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget A"),
        Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget B"),
        Id(ANIM_CLASS_MOVE, ANIM_SEQ_WALKM, false, "Fidget C"),
    };
    const struct {
        XAnimId request;
        int expected;
    } cases[] = {
        {Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, ""), 2},
        {Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, true, ""), 1},
        {Id(ANIM_CLASS_STAND, ANIM_SEQ_FIDGET, false, "Fidget C"), 2},   // the kind matches first
        {Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "Fidget C"), 4},
        {Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, "fidget c"), -1},
        {Id(ANIM_CLASS_NONE, ANIM_SEQ_NONE, false, ""), -1},
    };
    // The length is given by hand and has to follow the array above.
    for (const auto& c : cases)
        EXPECT_EQ(AnimFindSelected(c.request, sequences, 5), c.expected) << c.request.GetName();
}

} // namespace
