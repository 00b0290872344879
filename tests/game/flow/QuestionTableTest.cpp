/*
 * Checks the SQL fragments that each question table contributes to a query: its column list, its
 * joins, the condition for rows that share a given row's setup, and the condition that enough
 * wrong choices are filled in. Tables come from a fixed list, reached by index or by name, and
 * both ways must hand out the same object. Fragments are compared as exact text, so a changed
 * space or parenthesis fails a case. Only the setup condition depends on a row, which a small
 * fixture selects from an in-memory database.
 */
#include "game/flow/QuestionTable.h"

#include "game/flow/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(QuestionTable, ColumnCountsAreThoseOfEveryTable)
{
    struct Case { const char* table; int columns; };
    // These stand in index order, because entry i is compared with GetQuestionTable(i); a table
    // added or moved in the list has to be added or moved here too.
    const Case kCases[] = {
        {"Anagrams", 19}, {"ChildsPlay", 16}, {"CreditRoll", 26}, {"DistortedReality", 18},
        {"FinalCutA", 17}, {"Invisibles", 18}, {"MovieClipA", 16}, {"MovieClipB", 18},
        {"NowPlaying", 17}, {"Pictogram", 15}, {"Props", 17}, {"Quotable", 17},
        {"RisingStar", 16}, {"Sequentials", 13}, {"Sketches", 16}, {"SoundClip", 17},
        {"StarTrailers", 18}, {"TriviaQuestion1", 16}, {"TriviaQuestion2", 16}, {"TriviaQuestion3", 17},
        {"VisualPuzzler", 16}, {"WhatsMissing", 17},
    };
    ASSERT_EQ(GetQuestionTableCount(), 22);
    for (int i = 0; i < 22; ++i) {
        const QuestionTable& table = GetQuestionTable(i);
        EXPECT_STREQ(table.name, kCases[i].table);
        EXPECT_EQ(table.GetColumnCount(), kCases[i].columns) << table.name;
        // The list holds as many columns as the count says.
        const std::string list = table.GetColumnList().GetText();
        // A list of n columns has n - 1 commas, so the 13 columns of Sequentials must show 12.
        // This works only while no column expression contains a comma of its own.
        int commas = 0;
        for (char c : list)
            commas += c == ',';
        EXPECT_EQ(commas + 1, kCases[i].columns) << table.name;
        // Compares addresses: the lookup by name must return the listed object itself, not an
        // equal copy.
        EXPECT_EQ(FindQuestionTable(table.name), &table);
    }
    // Names match case-sensitively, and Setup is a table the joins use, not a question table.
    EXPECT_EQ(FindQuestionTable("anagrams"), nullptr);
    EXPECT_EQ(FindQuestionTable("Setup"), nullptr);
    EXPECT_EQ(FindQuestionTable(nullptr), nullptr);
}

TEST(QuestionTable, ColumnListsAndJoinsReadAsTheTablesStoreThem)
{
    struct Case { const char* table; const char* columns; const char* joins; };
    // Anagrams and Sequentials join only Setup, while FinalCutA and RisingStar also join Courtesy
    // and list its text. Being left joins, they keep a question whose SetupID matches no row, with
    // a NULL SetupText.
    const Case kCases[] = {
        {"Anagrams",
         " t.ID, s.SetupText AS SetupText, t.CustomSetupText, t.SourceID, t.Choice0, t.Choice1, t.Choice2,"
         " t.Choice3, t.Choice4, t.Choice5, t.Choice6, t.Choice7, t.Anagram0, t.Anagram1, t.Anagram2,"
         " t.Anagram3, t.FirstYear, t.LastYear, t.Genres",
         " LEFT JOIN Setup AS s ON t.SetupID == s.ID"},
        {"FinalCutA",
         " t.ID, s.SetupText AS SetupText, t.CustomSetupText, c.CourtesyText AS CourtesyText,"
         " t.CustomCourtesy, t.SourceID, t.Choice0, t.Choice1, t.Choice2, t.Choice3, t.Choice4, t.Choice5,"
         " t.Choice6, t.Question, t.MovieTitle, t.Year, t.Genres",
         " LEFT JOIN Setup AS s ON t.SetupID == s.ID LEFT JOIN Courtesy AS c ON t.StudioCourtesy == c.ID"},
        {"RisingStar",
         " t.ID, s.SetupText AS SetupText, t.CustomSetupText, c.CourtesyText AS CourtesyText,"
         " t.CustomCourtesy, t.SourceID, t.Choice0, t.Choice1, t.Choice2, t.Choice3, t.Choice4, t.Choice5,"
         " t.Choice6, t.Choice7, t.FirstYear, t.LastYear",
         " LEFT JOIN Setup AS s ON t.SetupID == s.ID LEFT JOIN Courtesy AS c ON t.StudioCourtesy == c.ID"},
        {"Sequentials",
         " t.ID, s.SetupText AS SetupText, t.CustomSetupText, t.SourceID, t.Item0, t.Year0, t.Item1,"
         " t.Year1, t.Item2, t.Year2, t.Item3, t.Year3, t.Genres",
         " LEFT JOIN Setup AS s ON t.SetupID == s.ID"},
    };
    for (const Case& c : kCases) {
        const QuestionTable* table = FindQuestionTable(c.table);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->GetColumnList().GetText(), c.columns);
        EXPECT_STREQ(table->GetJoins().GetText(), c.joins);
    }
}

class SameSetupTest : public ::testing::Test {
protected:
    // A row as a draw would give it, with the columns the conditions read.
    SQLRow GivenRow(const char* id, const char* setup, const char* custom, const char* title)
    {
        const std::string sql = "SELECT " + Quote(id) + " AS ID, " + Quote(setup) + " AS SetupText, " +
                                Quote(custom) + " AS CustomSetupText, " + Quote(title) + " AS MovieTitle";
        // The fixture holds the result, so it stays alive while the returned row is in use; the
        // next call replaces it.
        m_result.reset(m_db.Query(sql.c_str()));
        return m_result->GetRow(0);
    }
    static std::string Quote(const char* text) { return QuoteSQLString(text).GetText(); }

    SQLiteDatabase m_db{":memory:"};
    std::unique_ptr<SQLResult> m_result;
};

TEST_F(SameSetupTest, ConditionsQuoteTheGivenRowsValues)
{
    struct Case { const char* table; const char* id; const char* condition; };
    // IFNULL makes NULL and '' count as the same text; a bare comparison with NULL would drop the
    // row. Where a prefix is used, the ID loses its tail: MCB_A%B_01 keeps MCB_A%B and PRP_O'K_1
    // keeps PRP_O'K. WhatsMissing instead excludes rows of the same movie.
    const Case kCases[] = {
        {"Anagrams", "ANA_1",
         " (  ( IFNULL(SetupText, '') == 'It''s a setup' ) AND ( IFNULL(t.CustomSetupText, '') == '' ) )"},
        // The prefix is a LIKE pattern whose own wildcards are escaped.
        {"MovieClipB", "MCB_A%B_01",
         " (  ( IFNULL(SetupText, '') == 'It''s a setup' ) AND ( IFNULL(t.CustomSetupText, '') == '' ) )"
         " AND ( t.ID LIKE 'MCB\\_A\\%B%' ESCAPE '\\' )"},
        {"Props", "PRP_O'K_1",
         " (  ( IFNULL(SetupText, '') == 'It''s a setup' ) AND ( IFNULL(t.CustomSetupText, '') == '' ) )"
         " AND ( t.ID LIKE 'PRP\\_O''K%' ESCAPE '\\' )"},
        {"WhatsMissing", "WMS_1",
         " (  ( IFNULL(SetupText, '') == 'It''s a setup' ) AND ( IFNULL(t.CustomSetupText, '') == '' ) )"
         " AND ( t.MovieTitle != 'Singin'' in the Rain' )"},
        // An ID shorter than the cut leaves only the wildcard.
        {"MovieClipB", "AB", " (  ( IFNULL(SetupText, '') == 'It''s a setup' ) AND ( IFNULL(t.CustomSetupText, '') == '' ) )"
                             " AND ( t.ID LIKE '%' ESCAPE '\\' )"},
    };
    for (const Case& c : kCases) {
        const SQLRow given = GivenRow(c.id, "It's a setup", "", "Singin' in the Rain");
        EXPECT_STREQ(FindQuestionTable(c.table)->GetSameSetupCondition(given).GetText(), c.condition) << c.id;
    }
}

TEST(QuestionTable, UsableConditionCountsTheWrongChoices)
{
    // Each comparison yields 1 or 0, so the sum counts the filled choices, leaving out Choice0. A
    // row with Choice1, Choice2 and Choice5 filled gives 3 and passes. Without IFNULL a single
    // NULL would turn the whole sum into NULL.
    EXPECT_STREQ(FindQuestionTable("FinalCutA")->GetUsableCondition().GetText(),
                 " ( ( (IFNULL(t.Choice1, '') != '') + (IFNULL(t.Choice2, '') != '') + (IFNULL(t.Choice3, '') != '')"
                 " + (IFNULL(t.Choice4, '') != '') + (IFNULL(t.Choice5, '') != '') + (IFNULL(t.Choice6, '') != '') ) >= 3 )");
    // Sequentials has items instead of choices, so code that combines conditions must allow for an
    // empty one.
    EXPECT_TRUE(FindQuestionTable("Sequentials")->GetUsableCondition().IsEmpty());
}

} // namespace
