/*
 * Loads the sample SQL script into a question database and checks drawing, seen history, tagged
 * sources and the limits on what a script may do. Most tests share a fixture that fixes the random
 * state and loads the script afresh, so they start with the sample rows and an empty history. A
 * draw does not change the history by itself: the tests call MarkSeen with the drawn id, and that
 * is what moves the next draw on to another row. The tests at the end build their own databases,
 * because they check loading itself.
 */
#include "game/flow/QuestionDatabase.h"

#include "core/XMemory.h"
#include "core/XTextConvert.h"
#include "game/flow/FlowTestSupport.h"
#include "game/flow/SQLException.h"
#include "game/flow/SQLDatabase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using questiontest::ScriptedRandom;
using questiontest::SeenHistoryBuffer;
using questiontest::SeenRecord;

std::u16string Wide(const XWString& text) { return text.GetText(); }

using questiontest::MessageOf;

class QuestionDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the generator behind draws and answer shuffles. The exact ids and orders expected
        // by the fixed-seed test hold only for this value and for this order of calls.
        SetNextRandomState(2024);
        ASSERT_TRUE(db.LoadScript(questiontest::SampleScriptPath().c_str(), true, false));
    }

    // The query hands back a raw pointer that the caller must delete, so it is wrapped at once.
    std::unique_ptr<SQLResult> Query(const std::string& sql) { return std::unique_ptr<SQLResult>(db.GetDatabase().Query(sql.c_str())); }
    std::string Value(const std::string& sql)
    {
        auto result = Query(sql);
        return result->GetRowCount() ? result->GetValue(0, 0).GetText() : "<none>";
    }
    // The argument is pasted in after FROM, so it may also carry a WHERE clause or be a subquery
    // in parentheses.
    int Count(const std::string& sql) { return std::stoi(Value("SELECT COUNT(*) FROM " + sql)); }
    std::vector<std::string> Column(const std::string& sql)
    {
        auto result = Query(sql);
        std::vector<std::string> values;
        for (int row = 0; row < result->GetRowCount(); ++row)
            values.push_back(result->GetValue(row, 0).GetText());
        return values;
    }
    // The row of 'id' read with the table's column list.
    std::unique_ptr<SQLResult> RowOf(const QuestionTable& table, const std::string& id)
    {
        // No blank is added after SELECT or after the alias, so the column list and the joins have
        // to bring their own. ID is qualified with t because a joined table may have an ID column
        // too.
        return Query(std::string("SELECT") + table.GetColumnList().GetText() + " FROM " + table.name + " AS t" +
                     table.GetJoins().GetText() + " WHERE t.ID == " + QuoteSQLString(id.c_str()).GetText());
    }
    // With the default count the header matches the records; another count makes the header
    // disagree with what the buffer holds.
    void LoadHistory(const std::vector<SeenRecord>& records, int64_t count = -1)
    {
        const std::vector<unsigned char> buffer = SeenHistoryBuffer(records, count);
        db.LoadSeenHistory(buffer.data(), buffer.size());
    }

    QuestionDatabase db;
};

TEST_F(QuestionDatabaseTest, ListsEveryTableOfTheSampleByName)
{
    std::vector<std::string> expected;
    for (int i = 0; i < GetQuestionTableCount(); ++i)
        expected.push_back(GetQuestionTable(i).name);
    for (const char* side : {"Courtesy", "PuzzlesSeen", "Setup"})
        expected.push_back(side);
    // Only the expected names are sorted. ListTables must therefore return its names in that order
    // by itself.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> listed;
    for (const XString& name : db.ListTables())
        listed.push_back(name.GetText());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Count("PuzzlesSeen"), 0);
}

TEST_F(QuestionDatabaseTest, AFixedSeedGivesTheExactDrawsAndAnswerOrders)
{
    struct Case { const char* id; std::u16string answers[4]; int correct; };
    const Case kCases[] = {
        {"TQ1_001", {u"A train", u"A sled", u"A snow globe", u"A rose"}, 1},
        // The first random row tried is TQ1_001 again, seen by now; the second is taken.
        {"TQ1_002", {u"Walt Disney", u"Rick Baker", u"Stan Winston", u"Ray Harryhausen"}, 3},
        {"TQ1_003", {u"DreamWorks", u"Pixar", u"Blue Sky", u"Laika"}, 1},
    };
    for (const Case& c : kCases) {
        QuestionRecord record;
        ASSERT_TRUE(db.DrawQuestion("TriviaQuestion1", record));
        EXPECT_STREQ(record.id.GetText(), c.id);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Wide(record.answers[i]), c.answers[i]) << c.id << " " << i;
        EXPECT_EQ(record.correctAnswer, c.correct) << c.id;
        // Without this the row would stay unseen and could be drawn again by the next case.
        db.MarkSeen(record.id.GetText());
    }

    std::unique_ptr<SQLResult> row = RowOf(*FindQuestionTable("Sequentials"), "SEQ_002");
    // Seeded again, so the result does not depend on how many random numbers the draws above used
    // up.
    SetNextRandomState(7);
    SequentialsRecord sequence;
    ASSERT_TRUE(ReadSequentials(row->GetRow(0), &NextRandom, sequence));
    const std::u16string items[4] = {u"Home Alone", u"Rocky", u"Back to the Future", u"Ghost"};
    // Positions in items from the earliest film to the latest: Rocky (1), Back to the Future (2),
    // Home Alone (0), Ghost (3). The items themselves stay in shuffled order.
    const int order[4] = {1, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Wide(sequence.items[i]), items[i]);
        EXPECT_EQ(sequence.order[i], order[i]);
    }
}

TEST_F(QuestionDatabaseTest, EveryTableDrawsEachOfItsRowsOnceBeforeRepeating)
{
    for (int i = 0; i < GetQuestionTableCount(); ++i) {
        const QuestionTable& table = GetQuestionTable(i);
        const int rows = Count(table.name);
        // Requires several rows in each table, so that the check for repeats below has something
        // to repeat.
        ASSERT_GE(rows, 3) << table.name;
        std::set<std::string> drawn;
        for (int draw = 0; draw < rows; ++draw) {
            std::unique_ptr<SQLResult> result(db.DrawRow(table.name));
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(result->GetRowCount(), 1) << table.name;
            EXPECT_EQ(result->GetColumnCount(), table.GetColumnCount()) << table.name;
            const std::string id = result->GetValue(0, 0).GetText();
            // insert gives false in second when the id was there before, that is, when a row came
            // up again while others were still unseen.
            EXPECT_TRUE(drawn.insert(id).second) << table.name << " drew " << id << " twice";
            // "0" is the tag carried by the rows of the main script.
            EXPECT_STREQ(result->GetRow(0).GetValueByName("SourceID").GetText(), "0");
            db.MarkSeen(id.c_str());
        }
        // Everything is seen: the draw falls back on the row seen longest ago.
        std::unique_ptr<SQLResult> again(db.DrawRow(table.name));
        ASSERT_EQ(again->GetRowCount(), 1);
        // Only membership is checked. The marks above may all fall within the same second, so
        // which row is the oldest can be a tie.
        EXPECT_EQ(drawn.count(again->GetValue(0, 0).GetText()), 1u);
    }
}

TEST_F(QuestionDatabaseTest, DrawnAnswersArePermutationsWithTheCorrectIndexOnChoice0)
{
    for (int i = 0; i < GetQuestionTableCount(); ++i) {
        const QuestionTable& table = GetQuestionTable(i);
        // These rows have items to put in order rather than one right answer, so ReadSequentials
        // handles them instead.
        if (table.IsSequentials())
            continue;
        for (const std::string& id : Column(std::string("SELECT ID FROM ") + table.name)) {
            std::unique_ptr<SQLResult> row = RowOf(table, id);
            ASSERT_EQ(row->GetRowCount(), 1);
            const SQLRow values = row->GetRow(0);
            std::set<std::u16string> wrong;
            // Starts at 1 because Choice0 holds the right answer. Empty choices are left out of
            // the set, so an empty answer shown to the player would fail the check below.
            for (int c = 1; c < table.choiceCount; ++c) {
                const XWString choice = MultiByteToWideString(values.GetValueByName(kQuestionChoiceColumns[c]).GetText(), CP_UTF8);
                if (!choice.IsEmpty())
                    wrong.insert(Wide(choice));
            }
            // Reads the same row eight times with fresh random numbers, so that different
            // selections and positions are covered.
            for (int repeat = 0; repeat < 8; ++repeat) {
                QuestionRecord record;
                ASSERT_TRUE(ReadQuestion(table, values, &NextRandom, record)) << id;
                ASSERT_GE(record.correctAnswer, 0);
                ASSERT_LT(record.correctAnswer, 4);
                EXPECT_STREQ(record.id.GetText(), id.c_str());
                EXPECT_EQ(Wide(record.answers[record.correctAnswer]),
                          Wide(MultiByteToWideString(values.GetValueByName("Choice0").GetText(), CP_UTF8)));
                std::set<std::u16string> shown;
                for (int a = 0; a < 4; ++a) {
                    if (a != record.correctAnswer) {
                        EXPECT_EQ(wrong.count(Wide(record.answers[a])), 1u) << id;
                        shown.insert(Wide(record.answers[a]));
                    }
                }
                // Three different wrong texts plus the right one fill the four answers, so no
                // wrong choice was used twice.
                EXPECT_EQ(shown.size(), 3u) << id;
            }
        }
    }
}

TEST_F(QuestionDatabaseTest, RecordsCarryEachTablesMediaAndTexts)
{
    struct Case {
        const char* table;
        const char* id;
        std::vector<std::string> media;
        std::vector<std::u16string> texts;
        std::u16string setup;
        std::u16string courtesy;
    };
    // Media ids need not equal the question's id. The clip question FCA_ROCKY_01 names MCB_ROCKY,
    // and a table with several pictures appends a number to each, as in INV_002_1 and INV_002_2.
    const Case kCases[] = {
        {"Anagrams", "ANA_003", {}, {u"STORY TOY", u"TOYS TORY", u"ROSY TOTY", u"STY ROTOY"},
         u"Unscramble the title. Two words!", u""},
        {"ChildsPlay", "CHP_001", {"CHP_001"}, {u"E.T. the Extra-Terrestrial"}, u"A child drew this film. Which one is it?", u""},
        {"CreditRoll", "CRD_002", {},
         {u"Sylvester Stallone", u"Rocky Balboa", u"Talia Shire", u"Adrian", u"Burt Young", u"Paulie",
          u"Carl Weathers", u"Apollo Creed", u"Burgess Meredith", u"Mickey", u"", u""},
         u"These credits roll at the end of which film?", u""},
        {"DistortedReality", "DST_002", {"DST_002"}, {u"Lawrence of Arabia"}, u"Look through the distortion and name the film.",
         u"Still from the director's own collection"},
        {"FinalCutA", "FCA_ROCKY_01", {"MCB_ROCKY"}, {u"What does Rocky drink before his morning run?", u"Rocky"},
         u"Watch the clip closely, then answer.", u"Footage courtesy of Lantern Hill Pictures"},
        {"Invisibles", "INV_002", {"INV_002_1", "INV_002_2"}, {u"The Sound of Music"},
         u"Someone has been painted out of these scenes. Name the film.", u"Courtesy of the Northgate Film Archive"},
        {"MovieClipA", "MCA_001", {"MCA_001"}, {}, u"Which film is this clip from?", u"Footage courtesy of Lantern Hill Pictures"},
        {"MovieClipB", "MCB_JAWS_01", {"MCB_JAWS"}, {u"Where does the story take place?", u"Jaws"},
         u"Watch the clip closely, then answer.", u"Courtesy of the Northgate Film Archive"},
        {"NowPlaying", "NOW_002", {"NOW_002"}, {u"Titanic"}, u"Which film is on the marquee?", u"Courtesy of the Northgate Film Archive"},
        {"Pictogram", "PIC_001", {"PIC_001"}, {}, u"Read the pictogram and name the film.", u""},
        {"Props", "PRP_OZ_1", {"PRP_OZ_1"}, {u"The Wizard of Oz"}, u"Which film does this prop belong to?",
         u"Footage courtesy of Lantern Hill Pictures"},
        {"Quotable", "QUO_001", {}, {u"There's no place like ...", u"There's no place like home.", u"The Wizard of Oz"},
         u"Finish the line.", u""},
        {"RisingStar", "RST_002", {"RST_002"}, {}, u"Who is this rising star?", u"Courtesy of the Northgate Film Archive"},
        {"Sketches", "SKE_002", {"SKE_002"}, {u"The Godfather"}, u"Name the film from the sketch.", u""},
        {"SoundClip", "SND_003", {"SND_003"}, {u"Psycho"}, u"Name the film from what you hear.", u"Recorded for this game"},
        {"StarTrailers", "STR_003", {},
         {u"A bowler hat and a cane", u"The Little Tramp", u"Stayed silent long after sound arrived", u"Co-founded a studio with friends"},
         u"Which star do these clues describe?", u""},
        {"TriviaQuestion1", "TQ1_003", {}, {u"Which studio made the first feature-length computer-animated film?"}, u"Movie trivia", u""},
        {"TriviaQuestion2", "TQ2_003", {}, {u"What nickname did the crew give the mechanical shark?"}, u"Movie trivia", u""},
        {"TriviaQuestion3", "TQ3_002", {}, {u"An island park", u"A glass of water ripples", u"Life finds a way"}, u"Movie trivia", u""},
        {"VisualPuzzler", "VIS_002", {"VIS_002_1", "VIS_002_2", "VIS_002_3", "VIS_002_4"}, {},
         u"These four pictures point to one film. Which?", u"Courtesy of the Northgate Film Archive"},
        {"WhatsMissing", "WMS_003", {"WMS_003_1", "WMS_003_2"}, {u"Raiders of the Lost Ark"},
         u"Something is missing from this scene. What is it?", u"Footage courtesy of Lantern Hill Pictures"},
    };
    for (const Case& c : kCases) {
        const QuestionTable& table = *FindQuestionTable(c.table);
        std::unique_ptr<SQLResult> row = RowOf(table, c.id);
        ASSERT_EQ(row->GetRowCount(), 1) << c.id;
        QuestionRecord record;
        ASSERT_TRUE(ReadQuestion(table, row->GetRow(0), &NextRandom, record)) << c.id;
        // An ASSERT, because the loop below indexes the expected list with the record's count.
        ASSERT_EQ(record.mediaIdCount, static_cast<int>(c.media.size())) << c.id;
        for (int i = 0; i < record.mediaIdCount; ++i)
            EXPECT_EQ(record.mediaIds[i].GetText(), c.media[i]) << c.id;
        // Blank texts count too: CRD_002 has five pairs of actor and role plus two empty strings,
        // 12 in all.
        ASSERT_EQ(record.textCount, static_cast<int>(c.texts.size())) << c.id;
        for (int i = 0; i < record.textCount; ++i)
            EXPECT_EQ(Wide(record.texts[i]), c.texts[i]) << c.id;
        EXPECT_EQ(Wide(record.setupText), c.setup) << c.id;
        EXPECT_EQ(Wide(record.courtesyText), c.courtesy) << c.id;
        EXPECT_STREQ(record.source.GetText(), "0");
    }
}

TEST_F(QuestionDatabaseTest, SampleCategoryFlagsFollowYearsAndGenres)
{
    struct Case { const char* table; const char* id; const char* flags; };   // 5 genres, then 6 decades
    // A span of years sets each decade it touches: 1953 to 1967 sets the second and third flag.
    // The first flag also takes earlier years, as 1914 to 1952 shows, and 2000 and 2003 set none.
    const Case kCases[] = {
        {"TriviaQuestion1", "TQ1_002", "00100" "111000"},   // adventure, 1948 to 1962
        {"CreditRoll", "CRD_001", "01010" "000000"},        // comedy and family, 2003
        {"Invisibles", "INV_003", "10100" "000000"},        // drama and action, 2000
        {"Anagrams", "ANA_001", "00101" "000100"},          // horror and adventure, 1975
        {"RisingStar", "RST_001", "00000" "011000"},        // no genres column, 1953 to 1967
        {"StarTrailers", "STR_003", "00000" "110000"},      // 1914 to 1952
    };
    for (const Case& c : kCases) {
        const QuestionTable& table = *FindQuestionTable(c.table);
        std::unique_ptr<SQLResult> row = RowOf(table, c.id);
        QuestionRecord record;
        ASSERT_TRUE(ReadQuestion(table, row->GetRow(0), &NextRandom, record)) << c.id;
        std::string flags;
        // Turns the flags into text so that a mismatch is readable. This needs flags of exactly 0
        // or 1.
        for (uint8_t flag : record.categoryFlags)
            flags += char('0' + flag);
        EXPECT_EQ(flags, c.flags) << c.id;
    }
}

TEST_F(QuestionDatabaseTest, SequentialsComeInOrderOfYear)
{
    std::set<std::string> ids;
    for (int draw = 0; draw < 3; ++draw) {
        SequentialsRecord record;
        ASSERT_TRUE(db.DrawSequentials(record));
        ids.insert(record.id.GetText());
        db.MarkSeen(record.id.GetText());
        // A set of four different values from 0 to 3 shows that order is a permutation, which also
        // keeps the indexing below within bounds.
        std::set<int> order(std::begin(record.order), std::end(record.order));
        EXPECT_EQ(order, (std::set<int>{0, 1, 2, 3}));
        for (int i = 1; i < 4; ++i) {
            EXPECT_LE(record.years[record.order[i - 1]], record.years[record.order[i]]) << record.id.GetText();
            // Items of the same year keep the order of their positions, so the expected sequence
            // is unique even with ties.
            if (record.years[record.order[i - 1]] == record.years[record.order[i]]) {
                EXPECT_LT(record.order[i - 1], record.order[i]);
            }
        }
        if (record.id == "SEQ_002") {
            EXPECT_EQ(Wide(record.items[record.order[0]]), u"Rocky");
            EXPECT_EQ(Wide(record.items[record.order[1]]), u"Back to the Future");
        }
    }
    // Three draws with a mark after each reach all three rows, so the SEQ_002 check above is
    // certain to have run.
    EXPECT_EQ(ids, (std::set<std::string>{"SEQ_001", "SEQ_002", "SEQ_003"}));
    QuestionRecord notSequentials;
    // The general draw refuses this table even though it exists and has rows.
    EXPECT_FALSE(db.DrawQuestion("Sequentials", notSequentials));
}

TEST_F(QuestionDatabaseTest, DrawsPreferUnseenThenTheOldestSeen)
{
    // All three are seen, so the smallest time, 100, wins. Times are padded to ten digits so that
    // comparing them as text gives the same order as comparing numbers.
    LoadHistory({{"TQ3_001", "0000000300"}, {"TQ3_002", "0000000100"}, {"TQ3_003", "0000000200"}});
    QuestionRecord record;
    ASSERT_TRUE(db.DrawQuestion("TriviaQuestion3", record));
    EXPECT_STREQ(record.id.GetText(), "TQ3_002");
    // TQ3_001 had the latest time. With its entry gone it counts as unseen, and that now beats
    // every seen row.
    db.GetDatabase().Execute("DELETE FROM PuzzlesSeen WHERE ID == 'TQ3_001'");
    ASSERT_TRUE(db.DrawQuestion("TriviaQuestion3", record));
    EXPECT_STREQ(record.id.GetText(), "TQ3_001");
}

TEST_F(QuestionDatabaseTest, SameSetupDrawsStayWithinTheGivenRowsFamily)
{
    // Two near misses for the family of PRP_JAWS_1: the first would match only if "_" stood for
    // any character, the second differs in its custom setup alone.
    db.AddSource("INSERT INTO Props VALUES ( 'PRPXJAWS_3', 'SET_PROPS', '', NULL, 'CRT_NORTHGATE', '',"
                 " 'Jaws', 'A', 'B', 'C', '', '', '', '', 'Jaws', 1975, 128 );"
                 "INSERT INTO Props VALUES ( 'PRP_JAWS_9', 'SET_PROPS', 'other', NULL, 'CRT_NORTHGATE', '',"
                 " 'Jaws', 'A', 'B', 'C', '', '', '', '', 'Jaws', 1975, 128 );",
                 "extra");
    struct Case { const char* table; const char* given; std::set<std::string> family; };
    const Case kCases[] = {
        {"MovieClipB", "MCB_ROCKY_02", {"MCB_ROCKY_01", "MCB_ROCKY_02", "MCB_ROCKY_03"}},
        // "_" in the prefix is a character, not a wildcard; another custom setup is another setup.
        {"Props", "PRP_JAWS_1", {"PRP_JAWS_1", "PRP_JAWS_2"}},
        // Same setup, another title.
        {"WhatsMissing", "WMS_001", {"WMS_002", "WMS_003"}},
        {"TriviaQuestion2", "TQ2_001", {"TQ2_001", "TQ2_002", "TQ2_003"}},
    };
    for (const Case& c : kCases) {
        std::unique_ptr<SQLResult> given = RowOf(*FindQuestionTable(c.table), c.given);
        const SQLRow givenRow = given->GetRow(0);
        std::set<std::string> drawn;
        // One draw more than the family has rows. By then all of them are seen, and the draw must
        // fall back on one of them and not on a row outside the family.
        for (size_t i = 0; i < c.family.size() + 1; ++i) {
            QuestionRecord record;
            ASSERT_TRUE(db.DrawQuestion(c.table, record, &givenRow)) << c.given;
            drawn.insert(record.id.GetText());
            db.MarkSeen(record.id.GetText());
        }
        EXPECT_EQ(drawn, c.family) << c.given;
    }
}

TEST_F(QuestionDatabaseTest, RowsWithTooFewWrongChoicesAreRejected)
{
    // R is the right answer, and only A and B are usable wrong ones, since NULL and empty choices
    // do not count. Three are needed to fill four answers.
    const char* const kBadRow =
        "INSERT INTO Pictogram VALUES ( 'PIC_BAD', 'SET_PICTO', '', NULL, 'R', 'A', NULL, '', 'B', '', '', '', 1990, 1990, 0 );";
    // The same gaps, but with C as a third wrong choice. The usable choices need not be next to
    // each other.
    const char* const kGoodRow =
        "INSERT INTO Pictogram VALUES ( 'PIC_OK', 'SET_PICTO', '', NULL, 'R', 'A', NULL, '', 'B', '', 'C', '', 1990, 1990, 0 );";
    // Succeeds as a whole although one row is dropped: an unusable row does not make the source
    // fail.
    ASSERT_TRUE(db.AddSource((std::string(kBadRow) + kGoodRow).c_str(), "new"));
    EXPECT_EQ(Count("Pictogram WHERE ID == 'PIC_BAD'"), 0);
    EXPECT_EQ(Count("Pictogram WHERE ID == 'PIC_OK'"), 1);

    // A row put in behind the sources' back is still refused when drawn.
    db.GetDatabase().Execute("DELETE FROM Pictogram");
    db.GetDatabase().Execute(kBadRow);
    QuestionRecord record;
    EXPECT_FALSE(db.DrawQuestion("Pictogram", record));
}

TEST_F(QuestionDatabaseTest, TheLastUnseenRowIsFoundWhenRandomRowsMissIt)
{
    std::string script;
    std::vector<SeenRecord> history;
    for (int i = 0; i < 40; ++i) {
        char id[16];
        std::snprintf(id, sizeof(id), "SKE_X%02d", i);
        script += std::string("INSERT INTO Sketches VALUES ( '") + id +
                  "', 'SET_SKETCH', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'T', 1990, 1990, 0 );";
    }
    ASSERT_TRUE(db.AddSource(script.c_str(), "many"));
    // Read after the new rows are in, so the sample's own sketches are marked as well. That leaves
    // one unseen row among more than forty, which random tries can easily miss.
    for (const std::string& id : Column("SELECT ID FROM Sketches WHERE ID != 'SKE_X17'"))
        history.push_back({id, "0000000100"});
    LoadHistory(history);
    // Nothing is marked between the draws, so the same row remains the only unseen one and has to
    // come up all five times.
    for (int draw = 0; draw < 5; ++draw) {
        QuestionRecord record;
        ASSERT_TRUE(db.DrawQuestion("Sketches", record));
        EXPECT_STREQ(record.id.GetText(), "SKE_X17");
    }
}

TEST_F(QuestionDatabaseTest, DrawsOfUnknownOrMissingTablesGiveNothing)
{
    db.GetDatabase().Execute("DROP TABLE Pictogram");
    QuestionRecord record;
    // A dropped table, two side tables, a name with SQL in it and a name in the wrong case. SQLite
    // itself ignores case in table names, so refusing "anagrams" shows that the name is looked up
    // exactly first.
    for (const char* table : {"Pictogram", "Setup", "PuzzlesSeen", "Anagrams; DROP TABLE Setup", "anagrams"}) {
        EXPECT_EQ(db.DrawRow(table), nullptr) << table;
        EXPECT_FALSE(db.DrawQuestion(table, record)) << table;
    }
    // All rows are still there, so the DROP inside the table name was not run.
    EXPECT_EQ(Count("Setup"), 19);
    db.GetDatabase().Execute("DELETE FROM Anagrams");
    EXPECT_FALSE(db.DrawQuestion("Anagrams", record));
}

TEST_F(QuestionDatabaseTest, SourcesTagTheirRowsAndRemoveOnlyThem)
{
    const char* const kScript =
        "INSERT INTO TriviaQuestion2 VALUES ( 'TQ2_X1', 'SET_TRIVIA', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'Q?', 1990, 1990, 0 );"
        "INSERT INTO Quotable VALUES ( 'QUO_X1', 'SET_QUOTE', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'a', 'b', 'c', 1990, 0 );";
    // The apostrophe in the source's name has to be escaped, both when rows are tagged and when
    // they are removed by that tag.
    ASSERT_TRUE(db.AddSource(kScript, "it's new"));
    EXPECT_EQ(Value("SELECT SourceID FROM TriviaQuestion2 WHERE ID == 'TQ2_X1'"), "it's new");
    EXPECT_EQ(Value("SELECT SourceID FROM Quotable WHERE ID == 'QUO_X1'"), "it's new");
    EXPECT_EQ(Count("TriviaQuestion2 WHERE SourceID == '0'"), 3);
    ASSERT_TRUE(db.RemoveSource("it's new"));
    EXPECT_EQ(Count("TriviaQuestion2"), 3);
    EXPECT_EQ(Count("Quotable"), 3);
    // "0" is the main script's own tag, so this takes away the sample's questions as well.
    ASSERT_TRUE(db.RemoveSource("0"));
    EXPECT_EQ(Count("Anagrams"), 0);
    EXPECT_EQ(Count("Setup"), 19);   // side tables belong to no source
}

TEST_F(QuestionDatabaseTest, ExcludedIdsGoFromEveryTableHoweverMany)
{
    // Far more than SQLite's expression depth allows in one chain of ORs.
    TArray<XString> excluded;
    for (int i = 0; i < 3000; ++i) {
        XString id;
        id.Format("NOPE_%d", i);
        excluded.Add(id);
    }
    excluded.Add(XString("ANA_001"));
    excluded.Add(XString("QUO_X1"));
    // Has to be treated as an odd id and nothing more. Pasted in unescaped, its condition would be
    // true for each row, and Anagrams would end up empty instead of keeping two rows.
    excluded.Add(XString("x' OR '1' == '1"));
    db.SetExcludedIds(&excluded);
    ASSERT_TRUE(db.AddSource(
        "INSERT INTO Quotable VALUES ( 'QUO_X1', 'SET_QUOTE', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'a', 'b', 'c', 1990, 0 );"
        "INSERT INTO Quotable VALUES ( 'QUO_X2', 'SET_QUOTE', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'a', 'b', 'c', 1990, 0 );",
        "1"));
    EXPECT_EQ(Count("Quotable WHERE ID == 'QUO_X1'"), 0);
    EXPECT_EQ(Count("Quotable WHERE ID == 'QUO_X2'"), 1);
    EXPECT_EQ(Count("Anagrams"), 2);   // rows of earlier sources are excluded too
    // Three sample rows plus two new ones, less the excluded QUO_X1.
    EXPECT_EQ(Count("Quotable"), 4);
}

TEST_F(QuestionDatabaseTest, TableNamesFromScriptsAreQuotedAsNames)
{
    // Inside a quoted name a doubled quote stands for one, so the table is really called Odd
    // "name"; DROP TABLE Setup; --. Code that lists the tables and builds statements from their
    // names has to double the quotes again.
    ASSERT_TRUE(db.AddSource("CREATE TABLE \"Odd \"\"name\"\"; DROP TABLE Setup; --\" ( ID TEXT, SourceID TEXT );"
                             "INSERT INTO \"Odd \"\"name\"\"; DROP TABLE Setup; --\" VALUES ( 'a', NULL );",
                             "odd"));
    // The script inserted NULL here, so the value can only come from the tagging.
    EXPECT_EQ(Value("SELECT SourceID FROM \"Odd \"\"name\"\"; DROP TABLE Setup; --\""), "odd");
    EXPECT_EQ(Count("Setup"), 19);
    ASSERT_TRUE(db.RemoveSource("odd"));
    EXPECT_EQ(Count("\"Odd \"\"name\"\"; DROP TABLE Setup; --\""), 0);
}

TEST_F(QuestionDatabaseTest, MarkSeenStoresTenDigitsOfNow)
{
    // Cut to 32 bits and widened again, so that it compares with the stored number on equal terms.
    // The two clock readings enclose the one taken by MarkSeen.
    const long long before = static_cast<long long>(static_cast<uint32_t>(std::time(nullptr)));
    db.MarkSeen("it's seen");
    const long long after = static_cast<long long>(static_cast<uint32_t>(std::time(nullptr)));
    const std::string time = Value("SELECT Time FROM PuzzlesSeen WHERE ID == 'it''s seen'");
    // A fixed width is what lets times be ordered as text.
    ASSERT_EQ(time.size(), 10u);
    EXPECT_TRUE(std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_GE(std::stoll(time), before);
    EXPECT_LE(std::stoll(time), after);
    // Marking an id again updates its entry and does not add a second one.
    db.MarkSeen("it's seen");
    EXPECT_EQ(Count("PuzzlesSeen"), 1);
}

TEST_F(QuestionDatabaseTest, ClipFamiliesAreMarkedSeenAtOneTime)
{
    struct Case { const char* id; std::vector<std::string> marked; };
    const Case kCases[] = {
        {"FCA_ROCKY", {"FCA_ROCKY_01", "FCA_ROCKY_02", "FCA_ROCKY_03", "FCA_ROCKY_04",
                       "MCB_ROCKY_01", "MCB_ROCKY_02", "MCB_ROCKY_03", "MCB_ROCKY_04", "MCB_ROCKY_05"}},
        {"MCB_JAWS", {"FCA_JAWS_01", "FCA_JAWS_02", "FCA_JAWS_03", "FCA_JAWS_04",
                      "MCB_JAWS_01", "MCB_JAWS_02", "MCB_JAWS_03", "MCB_JAWS_04", "MCB_JAWS_05"}},
        // Neither stem: the second pass marks the first four again.
        {"PLAIN'ID", {"PLAIN'ID_01", "PLAIN'ID_02", "PLAIN'ID_03", "PLAIN'ID_04", "PLAIN'ID_05"}},
    };
    // The part after the stem is kept, and nine ids are formed from it: 01 to 04 with FCA_ and 01
    // to 05 with MCB_, whichever stem was given. An id without a stem gives five.
    for (const Case& c : kCases) {
        db.GetDatabase().Execute("DELETE FROM PuzzlesSeen");
        db.MarkClipFamilySeen(c.id);
        EXPECT_EQ(Column("SELECT ID FROM PuzzlesSeen ORDER BY ID"), c.marked) << c.id;
        // The whole family shares one time, so no member counts as seen longer ago than another.
        EXPECT_EQ(Count("(SELECT DISTINCT Time FROM PuzzlesSeen)"), 1) << c.id;
    }
}

TEST_F(QuestionDatabaseTest, SeenHistoryReadsOnlyTheRecordsThatFit)
{
    // A record has 21 bytes for the id and 11 for the time. The third one overfills both, so its
    // fields hold the 21 letters A to U and 11 digits with no terminator.
    const std::vector<SeenRecord> records = {
        {"TQ1_001", "0000000010"}, {"it's", "0000000020"}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "12345678901234"},
    };
    // A count far beyond the buffer: only the three records in it are read.
    LoadHistory(records, 0xFFFFFFFFll);
    EXPECT_EQ(Column("SELECT ID || '=' || Time FROM PuzzlesSeen ORDER BY Time"),
              (std::vector<std::string>{"TQ1_001=0000000010", "it's=0000000020",
                                        // Fields without a terminator end with their field.
                                        "ABCDEFGHIJKLMNOPQRSTU=12345678901"}));

    // Cleared first, because loading adds to the history and does not replace it.
    db.GetDatabase().Execute("DELETE FROM PuzzlesSeen");
    std::vector<unsigned char> buffer = SeenHistoryBuffer(records);
    // The buffer is 4 + 3 * 32 = 100 bytes. With 99 the third record has only 31 bytes left, so
    // two are read.
    db.LoadSeenHistory(buffer.data(), buffer.size() - 1);   // the last record is cut short
    EXPECT_EQ(Count("PuzzlesSeen"), 2);
    // Three bytes cannot even hold the 4-byte count, so nothing is read; a null buffer is ignored
    // whatever its size.
    db.LoadSeenHistory(buffer.data(), 3);
    db.LoadSeenHistory(nullptr, 100);
    // The header's count limits the read as well. The one record taken is TQ1_001, which is there
    // already, so the total stays at 2.
    LoadHistory(records, 1);
    EXPECT_EQ(Count("PuzzlesSeen"), 2);
}

TEST_F(QuestionDatabaseTest, ForgetOldestDeletesAboutAThirdOldestFirst)
{
    std::string script;
    std::vector<SeenRecord> history;
    for (int i = 0; i < 40; ++i) {
        char id[16], time[16];
        std::snprintf(id, sizeof(id), "TQ1_X%02d", i);
        // 7 and 40 share no factor, so the times 1000 to 1039 occur once each and the oldest rows
        // are clearly defined.
        std::snprintf(time, sizeof(time), "%010d", 1000 + (i * 7) % 40);   // seen in a shuffled order
        // The rows have to exist in the table, because only seen ids that belong to it are counted
        // and deleted.
        script += std::string("INSERT INTO TriviaQuestion1 VALUES ( '") + id +
                  "', 'SET_TRIVIA', '', NULL, 'R', 'A', 'B', 'C', '', '', '', '', 'Q?', 1990, 1990, 0 );";
        history.push_back({id, time});
    }
    ASSERT_TRUE(db.AddSource(script.c_str(), "forty"));
    history.push_back({"ANA_001", "0000000001"});   // seen, but of another table
    LoadHistory(history);

    // 5 x (40 / 15 + 1) = 15 rows.
    EXPECT_EQ(db.ForgetOldest("TriviaQuestion1", 5), 15);
    // The fifteen oldest, 1000 to 1014, are gone, so 1015 is now the lowest.
    EXPECT_EQ(Value("SELECT MIN(Time) FROM PuzzlesSeen AS ps INNER JOIN TriviaQuestion1 AS t ON ps.ID == t.ID"), "0000001015");
    EXPECT_EQ(Count("PuzzlesSeen WHERE ID == 'ANA_001'"), 1);

    struct Case { const char* table; int n; int deleted; };
    // These run in order on one history. 25 of the 40 are left, and asking for 100 takes those;
    // for Anagrams the formula gives 5 * (1 / 15 + 1) = 5, but only one is seen. After that the
    // history is empty.
    const Case kCases[] = {
        {"TriviaQuestion1", 0, 0},       // nothing rather than a division by zero
        {"TriviaQuestion1", -3, 0},
        {"NoSuchTable", 5, 0},
        {"PuzzlesSeen", 5, 0},
        {"TriviaQuestion1\" AS t ON 1; DROP TABLE Setup; --", 5, 0},
        {"TriviaQuestion1", 100, 25},    // never more than are seen
        {"Anagrams", 5, 1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(db.ForgetOldest(c.table, c.n), c.deleted) << c.table << " " << c.n;
    EXPECT_EQ(Count("PuzzlesSeen"), 0);
    EXPECT_EQ(Count("Setup"), 19);

    LoadHistory({{"TQ1_001", "0000000003"}, {"TQ1_002", "0000000001"}, {"TQ1_003", "0000000002"}});
    // 5 * (3 / 15 + 1) = 5 is more than the three seen, so three are deleted.
    EXPECT_EQ(db.ForgetOldest("TriviaQuestion1", 5), 3);
    // Three times this number does not fit an int. With nothing left to forget, the result still
    // has to be 0.
    EXPECT_EQ(db.ForgetOldest("TriviaQuestion1", 2147483647), 0);
}

TEST_F(QuestionDatabaseTest, SqlErrorsCarryTheTextAndLeaveTheDatabaseUsable)
{
    // The message quotes the command without the newline that ended the script.
    EXPECT_EQ(MessageOf([&] { db.AddSource("SELEKT 1;\n", "1"); }),
              "SQLite error: near \"SELEKT\": syntax error\nCommand was:\nSELEKT 1;");
    EXPECT_EQ(MessageOf([&] { db.AddSource("INSERT INTO Anagrams ( ID ) VALUES ( 'ANA_001' )", "1"); }),
              "SQLite error: UNIQUE constraint failed: Anagrams.ID\nCommand was:\n"
              "INSERT INTO Anagrams ( ID ) VALUES ( 'ANA_001' )");
    QuestionRecord record;
    // A draw after two failed scripts shows that neither error left the connection in a state that
    // blocks further work.
    EXPECT_TRUE(db.DrawQuestion("Anagrams", record));
}

TEST_F(QuestionDatabaseTest, ATableWithoutSourceIdIsLeftAloneAndSourcesStillWork)
{
    // Stray has no column to hold a tag, so tagging has to pass over it and not fail on an unknown
    // column.
    EXPECT_EQ(MessageOf([&] { db.AddSource("CREATE TABLE Stray ( X TEXT ); INSERT INTO Stray VALUES ( 'x' )", "1"); }),
              "<no exception>");
    // Every later source comes and goes as before; the stray table keeps its row.
    ASSERT_TRUE(db.AddSource("INSERT INTO TriviaQuestion2 VALUES ( 'TQ2_X1', 'SET_TRIVIA', '', NULL, 'R', 'A', 'B', 'C',"
                             " '', '', '', '', 'Q?', 1990, 1990, 0 )",
                             "2"));
    EXPECT_EQ(Value("SELECT SourceID FROM TriviaQuestion2 WHERE ID == 'TQ2_X1'"), "2");
    ASSERT_TRUE(db.RemoveSource("2"));
    EXPECT_EQ(Count("TriviaQuestion2 WHERE ID == 'TQ2_X1'"), 0);
    EXPECT_EQ(Count("Stray"), 1);
}

TEST_F(QuestionDatabaseTest, TheSourceIdColumnIsFoundWhateverItsCase)
{
    struct Case {
        const char* table;
        const char* tagColumn;
        const char* otherColumns;
        bool tagged;
    };
    // SQLite ignores case in column names, so the search has to as well, but it must match the
    // whole name: one character more or less is another column. The last table also has columns
    // called name and type, words SQLite uses in its own schema table.
    const Case kCases[] = {
        {"Lower", "sourceid", "ID TEXT", true},
        {"Upper", "SOURCEID", "ID TEXT", true},
        {"Longer", "SourceID2", "ID TEXT", false},
        {"Shorter", "SourceI", "ID TEXT", false},
        {"Named", "SourceId", "ID TEXT, name TEXT, type TEXT", true},
    };
    for (const Case& c : kCases) {
        const std::string table = c.table;
        // Only ID gets a value, so the tag column starts as NULL and is filled by the tagging
        // alone.
        const std::string script = "CREATE TABLE " + table + " ( " + c.otherColumns + ", " + c.tagColumn +
                                   " TEXT ); INSERT INTO " + table + " ( ID ) VALUES ( 'x' )";
        ASSERT_TRUE(db.AddSource(script.c_str(), "s")) << table;
        EXPECT_EQ(Value("SELECT " + std::string(c.tagColumn) + " FROM " + table), c.tagged ? "s" : "") << table;
    }
}

TEST_F(QuestionDatabaseTest, RunawayScriptsAndHugeValuesAreStopped)
{
    // Each script goes over a limit in its own way: endless work, one stored value of 2000000
    // bytes, and a value that grows while it is computed, since hex turns 600000 bytes into
    // 1200000 characters.
    const char* const kScripts[] = {
        // never ends on its own
        "WITH RECURSIVE n(i) AS ( SELECT 1 UNION ALL SELECT i + 1 FROM n ) SELECT COUNT(*) FROM n",
        // a value beyond the limit, made by the script itself
        "CREATE TABLE Big ( X BLOB ); INSERT INTO Big VALUES ( zeroblob(2000000) )",
        "SELECT length(hex(zeroblob(600000)))",
    };
    for (const char* script : kScripts) {
        const std::string message = MessageOf([&] { db.AddSource(script, "1"); });
        EXPECT_NE(message, "<no exception>") << script;
        // Which limit stops a script is left open; the error only has to be one of these two and
        // not, say, a syntax error.
        EXPECT_TRUE(message.find("interrupted") != std::string::npos || message.find("too big") != std::string::npos)
            << script << ": " << message;
    }
    // The database is still usable and the sample still draws.
    QuestionRecord record;
    EXPECT_TRUE(db.DrawQuestion("Anagrams", record));
}

TEST_F(QuestionDatabaseTest, ScriptsCannotReachFiles)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "question_files";
    // Clears what an earlier run may have left, since the test ends by requiring an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "leak.db").string();
    // Three ways for SQL to touch a file: attaching creates a database, VACUUM INTO writes a copy,
    // and load_extension opens a library.
    const std::string scripts[] = {
        "ATTACH DATABASE '" + target + "' AS leak; CREATE TABLE leak.T ( X );",
        "VACUUM INTO '" + target + "'",
        "SELECT load_extension('" + target + "')",
    };
    for (const std::string& script : scripts)
        EXPECT_NE(MessageOf([&] { db.AddSource(script.c_str(), "1"); }), "<no exception>") << script;
    // An error alone would not be enough, because a statement could fail after it had created its
    // file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

TEST(QuestionDatabase, LoadScriptReadsTheFileOnlyWhenAskedTo)
{
    struct Case { bool fromDisk; bool dvd; int anagrams; };
    // The file is skipped only when it is not to be read from disk and the dvd flag is set; -1
    // stands for no Anagrams table at all.
    const Case kCases[] = {{true, true, 3}, {true, false, 3}, {false, false, 3}, {false, true, -1}};
    for (const Case& c : kCases) {
        QuestionDatabase db;
        ASSERT_TRUE(db.LoadScript(questiontest::SampleScriptPath().c_str(), c.fromDisk, c.dvd));
        // Asks the schema table first, because counting the rows of a table that does not exist
        // would be an SQL error.
        std::unique_ptr<SQLResult> tables(db.GetDatabase().Query("SELECT COUNT(*) FROM sqlite_master WHERE name == 'Anagrams'"));
        if (c.anagrams < 0) {
            EXPECT_STREQ(tables->GetValue(0, 0).GetText(), "0");
            continue;
        }
        std::unique_ptr<SQLResult> rows(db.GetDatabase().Query("SELECT COUNT(*) FROM Anagrams"));
        EXPECT_EQ(std::stoi(rows->GetValue(0, 0).GetText()), c.anagrams);
    }
    // Either way the seen history is there.
    QuestionDatabase empty;
    // The path does not exist, and the load still succeeds because with these flags the file is
    // not opened.
    ASSERT_TRUE(empty.LoadScript("/no/such/file.sql", false, true));
    empty.MarkSeen("x");
}

TEST(QuestionDatabase, AScriptWithANulByteIsRefused)
{
    // The process id keeps test processes running at the same time from sharing the file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("qdv-nul-" + std::to_string(::getpid()) + ".sql");
    {
        std::ofstream out(file, std::ios::binary);
        // The NUL is written as a byte of its own between two complete statements. Code that
        // treated the content as a C string would stop there, create Early and silently lose Late.
        out << "CREATE TABLE Early ( ID TEXT, SourceID TEXT );" << '\0' << "CREATE TABLE Late ( ID TEXT, SourceID TEXT );";
    }
    QuestionDatabase db;
    int kind = -1;
    try {
        db.LoadScript(file.string().c_str(), true, true);
    } catch (QDV_EXCEPTION_TYPE thrown) {
        kind = thrown;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(kind, QDV_EXCEPTION_FILE_ERROR);
    // The content has to be checked before any of it is executed, so not even the statement in
    // front of the NUL may leave a table.
    std::unique_ptr<SQLResult> tables(db.GetDatabase().Query("SELECT COUNT(*) FROM sqlite_master WHERE name == 'Early'"));
    EXPECT_STREQ(tables->GetValue(0, 0).GetText(), "0");  // nothing of it ran
}

TEST(QuestionDatabase, AMissingScriptThrowsTheFileError)
{
    QuestionDatabase db;
    // Stays -1 when nothing is thrown, so a plain return fails the check below just as a wrong
    // kind of error does.
    int kind = -1;
    try {
        db.LoadScript("/no/such/folder/MarquilPuzzles.sql", true, true);
    } catch (QDV_EXCEPTION_TYPE thrown) {
        kind = thrown;
    }
    EXPECT_EQ(kind, QDV_EXCEPTION_FILE_ERROR);
}

} // namespace
