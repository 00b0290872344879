/*
 * Checks how database rows become question records: which answers are picked and how they are
 * shuffled, which rows are refused, which texts win, and which category flags are set. RowMaker
 * turns literal column values into real SQLite rows, so the readers run against the same row type
 * as a query result. Where order matters, ScriptedRandom is loaded with fixed draws before the
 * read and its Next function is passed to the reader, which makes the shuffles repeatable. The
 * flag tests skip the database and call SetQuestionCategoryFlags directly.
 */
#include "game/flow/QuestionRecord.h"

#include "game/flow/FlowTestSupport.h"
#include "game/flow/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using questiontest::ScriptedRandom;

std::u16string Wide(const XWString& text) { return text.GetText(); }

// Builds rows of named columns for the readers.
class RowMaker {
public:
    // Needs at least one column, because an empty list would leave a bare SELECT. A SELECT without
    // FROM yields exactly one row, hence GetRow(0). Values are quoted as strings, so even years
    // reach the reader as text.
    SQLRow Make(const std::vector<std::pair<std::string, std::string>>& columns)
    {
        std::string sql = "SELECT ";
        for (size_t i = 0; i < columns.size(); ++i) {
            sql += i ? ", " : "";
            sql += QuoteSQLString(columns[i].second.c_str()).GetText();
            sql += " AS ";
            sql += QuoteSQLIdentifier(columns[i].first.c_str()).GetText();
        }
        m_results.emplace_back(m_db.Query(sql.c_str()));
        return m_results.back()->GetRow(0);
    }

private:
    // Declared before m_results so that it is destroyed after them; no result outlives its
    // database.
    SQLiteDatabase m_db{":memory:"};
    // Keeps every result alive as long as the RowMaker, so a test can make several rows and go on
    // using the earlier ones.
    std::vector<std::unique_ptr<SQLResult>> m_results;
};

TEST(QuestionRecord, ScriptedDrawsGiveTheExactAnswerOrder)
{
    RowMaker rows;
    const QuestionTable& table = *FindQuestionTable("TriviaQuestion1");
    struct Case {
        std::vector<std::string> wrong;   // Choice1 to Choice7
        // The list does not own its numbers. Their backing arrays live as long as kCases only
        // because the cases are brace-initialised in place; a constructor or a copy that outlives
        // kCases would leave it dangling.
        std::initializer_list<uint32_t> draws;
        std::u16string answers[4];
        int correct;
    };
    const Case kCases[] = {
        // Picks shuffle to 4,1,0 (W5, W2, W1); positions 2 and 3 then 0 and 3 swap.
        {{"W1", "W2", "W3", "W4", "W5", "W6", "W7"}, {1, 0, 3, 0, 5, 6, 1, 0, 3}, {u"W5", u"W1", u"W2", u"R"}, 3},
        // Empty choices do not count: five wrong choices, four picking draws.
        {{"A", "", "B", "C", "", "D", "E"}, {0, 2, 1, 4, 1, 1, 2}, {u"C", u"B", u"R", u"D"}, 2},
        // Exactly three wrong choices are always all shown.
        {{"X", "Y", "Z", "", "", "", ""}, {0, 0, 0, 0, 0}, {u"R", u"Y", u"Z", u"X"}, 0},
    };
    for (const Case& c : kCases) {
        std::vector<std::pair<std::string, std::string>> columns = {{"ID", "TQ"}, {"Choice0", "R"}};
        // Choice0 holds the right answer, so wrong[0] goes to Choice1 and wrong[6] to Choice7.
        for (int i = 0; i < 7; ++i)
            columns.push_back({"Choice" + std::to_string(i + 1), c.wrong[i]});
        ScriptedRandom::Script(c.draws);
        QuestionRecord record;
        ASSERT_TRUE(ReadQuestion(table, rows.Make(columns), &ScriptedRandom::Next, record));
        // The number of draws is part of the contract: one fewer than the non-empty wrong choices,
        // then three to place the four answers. Seven choices take 6 + 3 = 9, five take 4 + 3 = 7,
        // three take 2 + 3 = 5.
        EXPECT_EQ(ScriptedRandom::Drawn(), c.draws.size());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Wide(record.answers[i]), c.answers[i]) << i;
        EXPECT_EQ(record.correctAnswer, c.correct);
        EXPECT_EQ(Wide(record.answers[record.correctAnswer]), u"R");
    }
}

TEST(QuestionRecord, RowsWithFewerThanThreeWrongChoicesAreRefused)
{
    RowMaker rows;
    // Choice2 to Choice4 are absent here rather than empty, and they count as no choice either
    // way. That leaves two wrong choices, and the refusal must come before any number is drawn.
    const SQLRow row = rows.Make({{"ID", "TQ"}, {"Choice0", "R"}, {"Choice1", "A"}, {"Choice5", "B"}});
    QuestionRecord record;
    ScriptedRandom::Script({});
    EXPECT_FALSE(ReadQuestion(*FindQuestionTable("TriviaQuestion1"), row, &ScriptedRandom::Next, record));
    EXPECT_EQ(ScriptedRandom::Drawn(), 0u);
    EXPECT_FALSE(ReadQuestion(*FindQuestionTable("Sequentials"), row, &ScriptedRandom::Next, record));
}

TEST(QuestionRecord, FinalCutIgnoresAnEighthChoice)
{
    RowMaker rows;
    // Choice7 is no column of FinalCutA: with two wrong choices of its own the row is refused.
    const SQLRow row = rows.Make({{"ID", "FCA_X_01"}, {"Choice0", "R"}, {"Choice1", "A"}, {"Choice2", "B"}, {"Choice7", "C"}});
    QuestionRecord record;
    EXPECT_FALSE(ReadQuestion(*FindQuestionTable("FinalCutA"), row, &ScriptedRandom::Next, record));
    // The same row passes here because Choice7 supplies the third wrong choice. Only the result is
    // checked, as no draws are scripted for an answer order.
    EXPECT_TRUE(ReadQuestion(*FindQuestionTable("MovieClipB"), row, &ScriptedRandom::Next, record));
}

TEST(QuestionRecord, CommonFieldsPreferTheJoinedTexts)
{
    RowMaker rows;
    const QuestionTable& table = *FindQuestionTable("SoundClip");
    struct Case { const char* setup; const char* custom; const char* courtesy; const char* customCourtesy;
                  std::u16string setupText; std::u16string courtesyText; };
    // An empty joined text falls back to the custom one, and both empty gives an empty text. The
    // second case also checks the conversion from UTF-8 to UTF-16. A hex escape swallows every hex
    // digit after it, so keep a non-hex character behind \x94.
    const Case kCases[] = {
        {"Joined", "Custom", "Studio", "Own", u"Joined", u"Studio"},
        {"", "Custom \xE2\x80\x94 caf\xC3\xA9", "", "Own", u"Custom \u2014 caf\u00E9", u"Own"},
        {"", "", "", "", u"", u""},
    };
    for (const Case& c : kCases) {
        const SQLRow row = rows.Make({{"ID", "SND_9"}, {"SetupText", c.setup}, {"CustomSetupText", c.custom},
                                      {"CourtesyText", c.courtesy}, {"CustomCourtesy", c.customCourtesy},
                                      {"SourceID", "src"}, {"Choice0", "R"}, {"Choice1", "A"}, {"Choice2", "B"},
                                      {"Choice3", "C"}, {"MovieTitle", "Title"}});
        QuestionRecord record;
        ASSERT_TRUE(ReadQuestion(table, row, &ScriptedRandom::Next, record));
        EXPECT_STREQ(record.id.GetText(), "SND_9");
        EXPECT_EQ(Wide(record.setupText), c.setupText);
        EXPECT_EQ(Wide(record.courtesyText), c.courtesyText);
        EXPECT_STREQ(record.source.GetText(), "src");
        EXPECT_TRUE(record.spareText.IsEmpty());
    }
    // A table without a courtesy line leaves it empty whatever the row holds.
    const SQLRow row = rows.Make({{"ID", "TQ"}, {"CourtesyText", "Studio"}, {"Choice0", "R"}, {"Choice1", "A"},
                                  {"Choice2", "B"}, {"Choice3", "C"}});
    QuestionRecord record;
    ASSERT_TRUE(ReadQuestion(*FindQuestionTable("TriviaQuestion2"), row, &ScriptedRandom::Next, record));
    EXPECT_TRUE(record.courtesyText.IsEmpty());
}

TEST(QuestionRecord, SequentialsOrderByYearKeepsEqualYearsInShuffledOrder)
{
    RowMaker rows;
    const SQLRow row = rows.Make({{"ID", "SEQ"}, {"Item0", "I0"}, {"Year0", "1990"}, {"Item1", "I1"}, {"Year1", "1985"},
                                  {"Item2", "I2"}, {"Year2", "1990"}, {"Item3", "I3"}, {"Year3", "1970"}, {"Genres", "0"}});
    // The pairs shuffle to I2, I0, I3, I1.
    ScriptedRandom::Script({0, 1, 1});
    SequentialsRecord record;
    ASSERT_TRUE(ReadSequentials(row, &ScriptedRandom::Next, record));
    const std::u16string items[4] = {u"I2", u"I0", u"I3", u"I1"};
    const int years[4] = {1990, 1990, 1970, 1985};
    // Oldest first, the shuffled slots are 2 (1970), 3 (1985), then 0 and 1 (both 1990). The tie
    // follows the shuffle, where I2 stands before I0, and not the row, where Item0 comes first.
    const int order[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Wide(record.items[i]), items[i]);
        EXPECT_EQ(record.years[i], years[i]);
        EXPECT_EQ(record.order[i], order[i]);
    }
    // The flags take Year0 and Year3 of the row, not of the shuffle: 1990 to 1970 spans nothing
    // but the years before 1950 do not apply either.
    for (int i = 0; i < kQuestionDecadeFlagCount; ++i)
        EXPECT_EQ(record.categoryFlags[kQuestionFirstDecadeFlag + i], 0) << i;
}

TEST(QuestionRecord, CategoryFlagsAtTheDecadeEdges)
{
    constexpr QUESTION_YEAR_KIND kSingle = QUESTION_YEAR_AND_GENRES;
    constexpr QUESTION_YEAR_KIND kRange = QUESTION_YEARS_AND_GENRES;
    struct Case { QUESTION_YEAR_KIND kind; int first; int last; const char* decades; };   // before 1950, 50s .. 90s
    // A range sets each decade it touches: 1948 to 1962 gives before 1950, the 50s and the 60s.
    // Single-year kinds ignore the last year, passed as 0 here. Years from 2000 on have no flag,
    // while year 0 counts as before 1950.
    const Case kCases[] = {
        {kSingle, 1949, 0, "100000"}, {kSingle, 1950, 0, "010000"}, {kSingle, 1959, 0, "010000"},
        {kSingle, 1960, 0, "001000"}, {kSingle, 1999, 0, "000001"}, {kSingle, 2000, 0, "000000"},
        {kSingle, 2003, 0, "000000"}, {kSingle, 0, 0, "100000"},
        {kRange, 1948, 1962, "111000"}, {kRange, 1949, 1950, "110000"}, {kRange, 1950, 1950, "010000"},
        {kRange, 1959, 1960, "011000"}, {kRange, 1990, 2005, "000001"}, {kRange, 2001, 2010, "000000"},
        {kRange, 1930, 1940, "100000"}, {kRange, 1940, 2000, "111111"},
        {QUESTION_TRIVIA_YEARS_AND_GENRES, 1969, 1970, "001100"}, {QUESTION_YEARS_ONLY, 1979, 1980, "000110"},
        {QUESTION_GENRES_ONLY, 1985, 1999, "000011"},
    };
    for (const Case& c : kCases) {
        uint8_t flags[kQuestionCategoryFlagCount];
        // Starts from a value that is neither 0 nor 1, so a flag the call fails to write shows up
        // as 7 in the string.
        std::fill(std::begin(flags), std::end(flags), 7);
        SetQuestionCategoryFlags(flags, c.kind, c.first, c.last, 0);
        std::string decades;
        for (int i = 0; i < kQuestionDecadeFlagCount; ++i)
            decades += char('0' + flags[kQuestionFirstDecadeFlag + i]);
        EXPECT_EQ(decades, c.decades) << c.kind << " " << c.first << "-" << c.last;
        for (int i = 0; i < kQuestionGenreFlagCount; ++i)
            EXPECT_EQ(flags[i], 0);
    }
}

TEST(QuestionRecord, GenreFlagsFromTheirBits)
{
    struct Case { uint32_t genres; const char* flags; };
    // Bits 10 and 17 share the third flag, which stays 1 when both are set, as in the last case.
    // Bits 1, 2 and 31 map to no flag.
    const Case kCases[] = {
        {1u << 12, "10000"}, {1u << 4, "01000"}, {1u << 10, "00100"}, {1u << 17, "00100"},
        {1u << 16, "00010"}, {1u << 7, "00001"}, {(1u << 1) | (1u << 2) | (1u << 31), "00000"},
        {(1u << 12) | (1u << 10) | (1u << 17) | (1u << 7), "10101"},
    };
    for (const Case& c : kCases) {
        uint8_t flags[kQuestionCategoryFlagCount];
        SetQuestionCategoryFlags(flags, QUESTION_YEAR_AND_GENRES, 2005, 2005, c.genres);
        std::string genres;
        for (int i = 0; i < kQuestionGenreFlagCount; ++i)
            genres += char('0' + flags[i]);
        EXPECT_EQ(genres, c.flags) << c.genres;
        // Tables without a Genres column never set a genre flag.
        SetQuestionCategoryFlags(flags, QUESTION_YEARS_ONLY, 2005, 2005, c.genres);
        // The array still holds the genre flags of the call before, so zeros here mean that they
        // were cleared and not merely left alone.
        for (int i = 0; i < kQuestionGenreFlagCount; ++i)
            EXPECT_EQ(flags[i], 0);
    }
}

} // namespace
