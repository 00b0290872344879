/*
 * Describes each puzzle table as one constant entry and builds from that entry the SQL pieces for
 * querying it. A caller finds an entry by index or name and puts its column list, joins and
 * conditions into a query. A row read with that column list can then be passed to
 * GetSameSetupCondition, which looks its values up by column name, so the names and aliases in the
 * list matter there.
 */
#include "game/flow/QuestionTable.h"

#include "game/flow/QuestionIds.h"
#include "game/flow/SQLDatabase.h"

#include <cstring>

namespace {

// These helpers keep the entries below short. They store the pointer they are given, so the
// argument has to outlive the table; the string literals used here do.
constexpr QuestionField Text(const char* column) { return {QUESTION_FIELD_TEXT, column}; }
constexpr QuestionField MediaId() { return {QUESTION_FIELD_MEDIA_ID, nullptr}; }
constexpr QuestionField MediaSuffixed(const char* suffix) { return {QUESTION_FIELD_MEDIA_SUFFIXED, suffix}; }
constexpr QuestionField MediaClip() { return {QUESTION_FIELD_MEDIA_CLIP, nullptr}; }
constexpr QuestionField MediaFinalCut() { return {QUESTION_FIELD_MEDIA_FINAL_CUT, nullptr}; }

// Entries are filled in member order. Slots left out become null in ownColumns and
// QUESTION_FIELD_NONE in fields, which is where the counting loops stop. Each column named by
// Text() is also listed among the entry's own columns; a new entry must keep to that, since only
// listed columns are selected. WhatsMissing also needs MovieTitle there for its same-setup term.
const QuestionTable kTables[] = {
    {"Anagrams", false, 8, {"Anagram0", "Anagram1", "Anagram2", "Anagram3"}, QUESTION_YEARS_AND_GENRES,
     {Text("Anagram0"), Text("Anagram1"), Text("Anagram2"), Text("Anagram3")}, QUESTION_SAME_SETUP_ONLY},
    {"ChildsPlay", false, 8, {"MovieTitle"}, QUESTION_YEARS_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"CreditRoll", false, 8,
     {"Name0", "Role0", "Name1", "Role1", "Name2", "Role2", "Name3", "Role3", "Name4", "Role4", "Name5", "Role5"},
     QUESTION_YEAR_AND_GENRES,
     {Text("Name0"), Text("Role0"), Text("Name1"), Text("Role1"), Text("Name2"), Text("Role2"),
      Text("Name3"), Text("Role3"), Text("Name4"), Text("Role4"), Text("Name5"), Text("Role5")},
     QUESTION_SAME_SETUP_ONLY},
    {"DistortedReality", true, 8, {"MovieTitle"}, QUESTION_YEARS_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"FinalCutA", true, 7, {"Question", "MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {Text("Question"), MediaFinalCut(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"Invisibles", true, 8, {"MovieTitle"}, QUESTION_YEARS_AND_GENRES,
     {MediaSuffixed("_1"), MediaSuffixed("_2"), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"MovieClipA", true, 8, {}, QUESTION_YEAR_AND_GENRES, {MediaId()}, QUESTION_SAME_SETUP_ONLY},
    {"MovieClipB", true, 8, {"Question", "MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {MediaClip(), Text("Question"), Text("MovieTitle")}, QUESTION_SAME_SETUP_ID_PREFIX_3},
    {"NowPlaying", true, 8, {"MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"Pictogram", false, 8, {}, QUESTION_YEARS_AND_GENRES, {MediaId()}, QUESTION_SAME_SETUP_ONLY},
    {"Props", true, 8, {"MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ID_PREFIX_2},
    {"Quotable", false, 8, {"IncompleteQuote", "CompleteQuote", "MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {Text("IncompleteQuote"), Text("CompleteQuote"), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"RisingStar", true, 8, {}, QUESTION_YEARS_ONLY, {MediaId()}, QUESTION_SAME_SETUP_ONLY},
    {"Sequentials", false, 0, {"Item0", "Year0", "Item1", "Year1", "Item2", "Year2", "Item3", "Year3"},
     QUESTION_GENRES_ONLY, {}, QUESTION_SAME_SETUP_ONLY},
    {"Sketches", false, 8, {"MovieTitle"}, QUESTION_YEARS_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"SoundClip", true, 8, {"MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {MediaId(), Text("MovieTitle")}, QUESTION_SAME_SETUP_ONLY},
    {"StarTrailers", false, 8, {"Clue0", "Clue1", "Clue2", "Clue3"}, QUESTION_YEARS_ONLY,
     {Text("Clue0"), Text("Clue1"), Text("Clue2"), Text("Clue3")}, QUESTION_SAME_SETUP_ONLY},
    {"TriviaQuestion1", false, 8, {"Question"}, QUESTION_TRIVIA_YEARS_AND_GENRES,
     {Text("Question")}, QUESTION_SAME_SETUP_ONLY},
    {"TriviaQuestion2", false, 8, {"Question"}, QUESTION_TRIVIA_YEARS_AND_GENRES,
     {Text("Question")}, QUESTION_SAME_SETUP_ONLY},
    {"TriviaQuestion3", false, 8, {"Clue0", "Clue1", "Clue2"}, QUESTION_YEAR_AND_GENRES,
     {Text("Clue0"), Text("Clue1"), Text("Clue2")}, QUESTION_SAME_SETUP_ONLY},
    {"VisualPuzzler", true, 8, {}, QUESTION_YEAR_AND_GENRES,
     {MediaSuffixed("_1"), MediaSuffixed("_2"), MediaSuffixed("_3"), MediaSuffixed("_4")},
     QUESTION_SAME_SETUP_ONLY},
    {"WhatsMissing", true, 8, {"MovieTitle"}, QUESTION_YEAR_AND_GENRES,
     {MediaSuffixed("_1"), MediaSuffixed("_2"), Text("MovieTitle")}, QUESTION_SAME_SETUP_OTHER_TITLE},
};
constexpr int kTableCount = sizeof(kTables) / sizeof(kTables[0]);

// Each text starts with a comma because it is appended to a list that already has columns. The
// number of columns per kind must stay equal to what YearColumnCount returns.
const char* YearColumns(QUESTION_YEAR_KIND kind)
{
    switch (kind) {
    case QUESTION_YEARS_AND_GENRES:
    case QUESTION_TRIVIA_YEARS_AND_GENRES: return ", t.FirstYear, t.LastYear, t.Genres";
    case QUESTION_YEAR_AND_GENRES: return ", t.Year, t.Genres";
    case QUESTION_YEARS_ONLY: return ", t.FirstYear, t.LastYear";
    case QUESTION_GENRES_ONLY: return ", t.Genres";
    }
    return "";
}

int YearColumnCount(QUESTION_YEAR_KIND kind)
{
    switch (kind) {
    case QUESTION_YEARS_AND_GENRES:
    case QUESTION_TRIVIA_YEARS_AND_GENRES: return 3;
    case QUESTION_YEAR_AND_GENRES:
    case QUESTION_YEARS_ONLY: return 2;
    case QUESTION_GENRES_ONLY: return 1;
    }
    return 0;
}

// A LIKE pattern matching every text that begins with 'prefix', as a quoted literal to be
// used with ESCAPE '\'.
XString PrefixPattern(const XString& prefix)
{
    // The wildcards and the escape character itself get a backslash, so they match only
    // themselves: the prefix A_1 gives 'A\_1%'. An unescaped underscore would match any character
    // there. An empty prefix gives '%', which matches every non-null text.
    XString pattern;
    for (const char* p = prefix.GetText(); *p; ++p) {
        if (*p == '%' || *p == '_' || *p == '\\')
            pattern.Append("\\");
        pattern.AppendBuffer(p, 1);
    }
    pattern.Append("%");
    return QuoteSQLString(pattern.GetText());
}

} // namespace

const char* const kQuestionChoiceColumns[kQuestionMaxChoices] = {
    "Choice0", "Choice1", "Choice2", "Choice3", "Choice4", "Choice5", "Choice6", "Choice7",
};

int GetQuestionTableCount() { return kTableCount; }

const QuestionTable& GetQuestionTable(int index)
{
    // An index out of range gets the first table instead of failing, so a caller has to check
    // against GetQuestionTableCount to notice it.
    if (index < 0 || index >= kTableCount)
        return kTables[0];
    return kTables[index];
}

const QuestionTable* FindQuestionTable(const char* name)
{
    if (!name)
        return nullptr;
    for (const QuestionTable& table : kTables) {
        if (std::strcmp(table.name, name) == 0)
            return &table;
    }
    return nullptr;
}

int QuestionTable::GetOwnColumnCount() const
{
    // The bound is tested before the slot is read: CreditRoll fills all twelve slots and has no
    // null to stop at.
    int count = 0;
    while (count < kQuestionMaxOwnColumns && ownColumns[count])
        ++count;
    return count;
}

int QuestionTable::GetFieldCount() const
{
    // As with the own columns, a full list has no end marker, so the limit ends the count for
    // CreditRoll's twelve fields.
    int count = 0;
    while (count < kQuestionMaxFields && fields[count].kind != QUESTION_FIELD_NONE)
        ++count;
    return count;
}

XString QuestionTable::GetColumnList() const
{
    // The order is ID, setup texts, courtesy texts where the table has them, source, choices, own
    // columns, then years and genres. Any change here needs the same change in GetColumnCount.
    XString list(" t.ID,");
    // The alias fixes the result's column name, which GetSameSetupCondition later asks for as
    // "SetupText".
    list += " s.SetupText AS SetupText, t.CustomSetupText";
    if (hasCourtesy)
        list += ", c.CourtesyText AS CourtesyText, t.CustomCourtesy";
    list += ", t.SourceID";
    for (int i = 0; i < choiceCount; ++i) {
        list += ", t.";
        list += kQuestionChoiceColumns[i];
    }
    for (int i = 0; i < GetOwnColumnCount(); ++i) {
        list += ", t.";
        list += ownColumns[i];
    }
    list += YearColumns(yearKind);
    return list;
}

int QuestionTable::GetColumnCount() const
{
    // Six or four are the fixed columns: ID, SetupText, CustomSetupText and SourceID, plus two for
    // the courtesy. FinalCutA has 6 + 7 choices + 2 own + 2 for Year and Genres = 17.
    return (hasCourtesy ? 6 : 4) + choiceCount + GetOwnColumnCount() + YearColumnCount(yearKind);
}

XString QuestionTable::GetJoins() const
{
    // LEFT JOIN keeps a question whose setup or courtesy row does not exist; the joined text is
    // then null. An inner join would drop the question.
    XString joins(" LEFT JOIN Setup AS s");
    joins += " ON t.SetupID == s.ID";
    if (hasCourtesy) {
        joins += " LEFT JOIN Courtesy AS c";
        joins += " ON t.StudioCourtesy == c.ID";
    }
    return joins;
}

XString QuestionTable::GetSameSetupCondition(const SQLRow& given) const
{
    // A missing setup row or custom text reads as empty text, so it compares as empty text:
    // a row without a setup still shares the empty setup with its like.
    XString condition(" ( ");
    condition += " ( IFNULL(SetupText, '') == ";
    condition += QuoteSQLString(given.GetValueByName("SetupText").GetText());
    condition += " )";
    condition += " AND ( IFNULL(t.CustomSetupText, '') == ";
    condition += QuoteSQLString(given.GetValueByName("CustomSetupText").GetText());
    condition += " )";
    condition += " )";
    switch (sameSetup) {
    case QUESTION_SAME_SETUP_ONLY:
        break;
    case QUESTION_SAME_SETUP_ID_PREFIX_3:
    case QUESTION_SAME_SETUP_ID_PREFIX_2:
        condition += " AND (";
        condition += " t.ID LIKE ";
        // For the ID AB123 less three characters the pattern is 'AB%', which the given row's own
        // ID matches too. SQLite's LIKE ignores ASCII case by default.
        condition += PrefixPattern(WithoutLastCharacters(given.GetValueByName("ID"),
                                               sameSetup == QUESTION_SAME_SETUP_ID_PREFIX_3 ? 3 : 2));
        // SQLite wants exactly one escape character; the doubled backslash in the source is a
        // single one in the SQL.
        condition += " ESCAPE '\\'";
        condition += " )";
        break;
    case QUESTION_SAME_SETUP_OTHER_TITLE:
        condition += " AND (";
        // This term leaves out the given row itself, as its title equals its own. A row with a
        // null MovieTitle does not meet it either, because comparing with null yields null.
        condition += " t.MovieTitle != ";
        condition += QuoteSQLString(given.GetValueByName("MovieTitle").GetText());
        condition += " )";
        break;
    }
    return condition;
}

XString QuestionTable::GetUsableCondition() const
{
    // With no choices the sum below would be empty and the SQL invalid. The caller must leave the
    // condition out when it gets empty text.
    if (IsSequentials())
        return XString();
    XString condition(" ( (");
    // In SQLite a comparison yields 1 or 0, so the sum counts the filled wrong choices; it starts
    // at 1 because Choice0 is the right answer. IFNULL is needed since a single null term would
    // make the whole sum null and reject the row. With Choice1, Choice2 and Choice5 filled the sum
    // is 3 and the row is accepted.
    for (int i = 1; i < choiceCount; ++i) {
        condition += i > 1 ? " + (IFNULL(t." : " (IFNULL(t.";
        condition += kQuestionChoiceColumns[i];
        condition += ", '') != '')";
    }
    condition += " ) >= 3 )";
    return condition;
}
