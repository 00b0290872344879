// Drawing a question from a puzzle table of 10,000 rows with 5,000 of them seen, against a
// plain SQLite query of one random row of the same table.

#include "game/flow/QuestionDatabase.h"
#include "support/BaselineRatio.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The seen history names rows 0, 2, 4 up to 2 * (kSeen - 1) = 9998, so kRows must stay at least 2
// * kSeen - 1, or the history would hold ids that the table lacks.
constexpr int kRows = 10000;
constexpr int kSeen = 5000;

const char* const kSchema =
    "CREATE TABLE Setup ( ID TEXT PRIMARY KEY, SetupText TEXT );"
    "CREATE TABLE Courtesy ( ID TEXT PRIMARY KEY, CourtesyText TEXT );"
    "INSERT INTO Setup VALUES ( 'SET_TRIVIA', 'Movie trivia' );"
    "CREATE TABLE TriviaQuestion1 ( ID TEXT PRIMARY KEY, SetupID TEXT, CustomSetupText TEXT, SourceID TEXT,"
    " Choice0 TEXT, Choice1 TEXT, Choice2 TEXT, Choice3 TEXT, Choice4 TEXT, Choice5 TEXT, Choice6 TEXT,"
    " Choice7 TEXT, Question TEXT, FirstYear INTEGER, LastYear INTEGER, Genres INTEGER );";

// The table and the history both take their ids from here, which is what makes a history record
// match a row. Row 42 gives TQ1_00042, nine characters and the terminator.
std::string QuestionId(int i)
{
    char id[16];
    std::snprintf(id, sizeof(id), "TQ1_%05d", i);
    return id;
}

std::string TableScript()
{
    std::string script = kSchema;
    // One transaction around all the inserts, as SQLite would otherwise commit each of them by
    // itself.
    script += "BEGIN;";
    for (int i = 0; i < kRows; ++i) {
        // The years and the genre follow from the row number: row 100 gets 1950 to 1955 and the
        // single genre bit 1 << 10 = 1024.
        script += "INSERT INTO TriviaQuestion1 VALUES ( '" + QuestionId(i) +
                  "', 'SET_TRIVIA', '', NULL, 'The right one', 'Wrong one', 'Wrong two', 'Wrong three',"
                  " 'Wrong four', 'Wrong five', '', '', 'Which one is right?', " +
                  std::to_string(1930 + i % 80) + ", " + std::to_string(1935 + i % 80) + ", " +
                  std::to_string(1 << (i % 18)) + " );";
    }
    script += "COMMIT;";
    return script;
}

// Every other question seen, at increasing times.
std::vector<unsigned char> SeenHistory()
{
    std::vector<unsigned char> buffer(4 + kSeen * QuestionDatabase::kSeenRecordSize, 0);
    // The record count comes first, low byte first: 5000 is 0x1388, stored as 88 13 00 00.
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<unsigned char>(kSeen >> (8 * i));
    for (int i = 0; i < kSeen; ++i) {
        unsigned char* record = buffer.data() + 4 + i * QuestionDatabase::kSeenRecordSize;
        const std::string id = QuestionId(2 * i);
        std::snprintf(reinterpret_cast<char*>(record + QuestionDatabase::kSeenIdOffset), QuestionDatabase::kSeenIdField,
                      "%s", id.c_str());
        // Zero padding to ten digits makes the times sort as text in the same order as they do as
        // numbers. The first is 0001000000.
        std::snprintf(reinterpret_cast<char*>(record + QuestionDatabase::kSeenTimeOffset),
                      QuestionDatabase::kSeenTimeField, "%010d", 1000000 + i);
    }
    return buffer;
}

void DrawQuestion(benchmark::State& state)
{
    QuestionDatabase db;
    db.LoadScript("", false, true);
    db.AddSource(TableScript().c_str(), "bench");
    const std::vector<unsigned char> history = SeenHistory();
    db.LoadSeenHistory(history.data(), history.size());
    // Seeded once before the loop, so each call of this function starts from the same random state
    // while its iterations go on from one another.
    SetNextRandomState(1);
    for (auto _ : state) {
        QuestionRecord record;
        if (!db.DrawQuestion("TriviaQuestion1", record))
            state.SkipWithError("no question drawn");
        benchmark::DoNotOptimize(record.correctAnswer);
    }
}

void PlainRandomRow(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, TableScript().c_str(), nullptr, nullptr, nullptr);
    // SQLite has to give every row a random key before it can pick the first, so this visits the
    // whole table. It knows nothing of seen questions.
    const char* const kQuery = "SELECT * FROM TriviaQuestion1 ORDER BY random() LIMIT 1";
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // The text call comes before the byte count because it converts the integer
                // columns to text, and the count is then that text's length: 4 for the year 1930,
                // 0 for the NULL source.
                sqlite3_column_text(statement, column);
                bytes += sqlite3_column_bytes(statement, column);
            }
        }
        // A statement left open would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

BENCHMARK(DrawQuestion)->Name("draw_question/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRandomRow)->Name("draw_question/baseline")->Unit(benchmark::kMicrosecond);

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
