/*
 * Runs the SQLite wrapper against in-memory databases: Execute takes one or more statements, while
 * Query returns a result from which names, types, rows and values are read. Further cases cover
 * the quoting of text and names, the lookup of declared columns, the exact wording of failures,
 * and what a connection refuses after ForbidOtherFiles. Failures arrive as exceptions, and
 * MessageOf turns their message into a string that can be compared.
 */
#include "game/flow/FlowTestSupport.h"
#include "game/flow/SQLException.h"
#include "game/flow/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Query hands back a raw pointer that the caller must delete, so this wraps it at once. The
// lambdas that expect a throw call delete themselves, which covers a query that succeeds against
// expectation.
std::unique_ptr<SQLResult> RunQuery(SQLDatabase& db, const char* sql)
{
    return std::unique_ptr<SQLResult>(db.Query(sql));
}

using questiontest::MessageOf;

class SQLiteDatabaseTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty database
    // and can create its own table T.
    SQLiteDatabase db{":memory:"};
};

TEST_F(SQLiteDatabaseTest, QueryCopiesNamesTypesValuesAndNulls)
{
    // The nulls are spread on purpose: Late is null in the first row only, Name and Data in the
    // second only, and Absent in both.
    db.Execute("CREATE TABLE T (Id INTEGER, Name TEXT, Weight REAL, Data BLOB, Late TEXT);"
               "INSERT INTO T VALUES (1, 'one', 1.5, x'4142', NULL);"
               "INSERT INTO T VALUES (2, NULL, 2.0, NULL, 'late');");
    auto result = RunQuery(db, "SELECT Id, Name, Weight, Data, Late, NULL AS Absent FROM T ORDER BY Id");
    ASSERT_EQ(result->GetColumnCount(), 6);
    ASSERT_EQ(result->GetRowCount(), 2);

    struct Column { const char* name; int type; };
    // A column null in the first row takes its code from the first row that has a value.
    const Column kColumns[] = {
        {"Id", SQL_COLUMN_INTEGER}, {"Name", SQL_COLUMN_TEXT}, {"Weight", SQL_COLUMN_FLOAT},
        {"Data", SQL_COLUMN_BLOB},  {"Late", SQL_COLUMN_TEXT}, {"Absent", SQL_COLUMN_UNKNOWN},
    };
    for (int c = 0; c < 6; ++c) {
        EXPECT_STREQ(result->GetColumnName(c).GetText(), kColumns[c].name);
        EXPECT_EQ(result->GetColumnType(c), kColumns[c].type) << kColumns[c].name;
    }
    EXPECT_STREQ(result->GetValue(0, 0).GetText(), "1");
    EXPECT_STREQ(result->GetValue(0, 1).GetText(), "one");
    EXPECT_STREQ(result->GetValue(0, 2).GetText(), "1.5");
    // Values read as text whatever their type: the blob's bytes 0x41 and 0x42 come back as "AB",
    // and the real 2.0 keeps its decimal.
    EXPECT_STREQ(result->GetValue(0, 3).GetText(), "AB");
    EXPECT_STREQ(result->GetValue(1, 2).GetText(), "2.0");
    EXPECT_FALSE(result->IsNull(0, 1));
    EXPECT_TRUE(result->IsNull(1, 1));
    // A null reads as empty text, so only IsNull can tell it from a stored empty string.
    EXPECT_STREQ(result->GetValue(1, 1).GetText(), "");
    EXPECT_TRUE(result->IsNull(0, 4));
    EXPECT_STREQ(result->GetValue(1, 4).GetText(), "late");

    // Out of range answers empty and null rather than reading past the rows.
    EXPECT_STREQ(result->GetValue(2, 0).GetText(), "");
    EXPECT_TRUE(result->IsNull(0, 6));
    EXPECT_STREQ(result->GetColumnName(-1).GetText(), "");
    EXPECT_EQ(result->GetColumnType(6), SQL_COLUMN_UNKNOWN);
}

// Type codes come from the values, not from the declarations, so without a row even the INTEGER
// column and the literal 5 stay unknown.
TEST_F(SQLiteDatabaseTest, QueryWithoutRowsKeepsColumnNamesWithUnknownTypes)
{
    db.Execute("CREATE TABLE T (Id INTEGER, Name TEXT)");
    auto result = RunQuery(db, "SELECT Id, Name, 5 AS Five FROM T");
    EXPECT_EQ(result->GetRowCount(), 0);
    ASSERT_EQ(result->GetColumnCount(), 3);
    EXPECT_STREQ(result->GetColumnName(2).GetText(), "Five");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(result->GetColumnType(c), SQL_COLUMN_UNKNOWN);
}

TEST_F(SQLiteDatabaseTest, TextWithoutAStatementAnswersAnEmptyResult)
{
    // The cast is needed because the braced list must deduce a single element type, and a bare
    // nullptr has a type of its own.
    for (const char* sql : {"", "   ", "-- only a comment", static_cast<const char*>(nullptr)}) {
        auto result = RunQuery(db, sql);
        EXPECT_EQ(result->GetColumnCount(), 0);
        EXPECT_EQ(result->GetRowCount(), 0);
    }
}

TEST_F(SQLiteDatabaseTest, RowLooksUpTheFirstColumnOfAnExactName)
{
    // Both columns called Name stay in the result: the lookup by name stops at the first, and the
    // second can be reached only by its index.
    auto result = RunQuery(db, "SELECT 'a' AS Name, 'b' AS Name, 'c' AS Other");
    const SQLRow row = result->GetRow(0);
    EXPECT_EQ(row.GetValueCount(), 3);
    EXPECT_STREQ(row.GetValueByName("Name").GetText(), "a");
    EXPECT_STREQ(row.GetValueByName("Other").GetText(), "c");
    EXPECT_STREQ(row.GetValueByName("name").GetText(), "");   // case-sensitive
    EXPECT_STREQ(row.GetValueByName("Missing").GetText(), "");
    EXPECT_STREQ(row.GetValue(1).GetText(), "b");
    EXPECT_STREQ(row.GetValue(3).GetText(), "");
    // A row past the end is an empty row without values, not an error.
    EXPECT_EQ(result->GetRow(1).GetValueCount(), 0);
}

TEST_F(SQLiteDatabaseTest, HasColumnFindsDeclaredColumnsWhateverTheirCase)
{
    // An fts5 table gets a hidden column with the table's own name, which is why one is named
    // SourceID here. Shadowed exists twice, and SQLite resolves a bare name to the temporary table
    // before the main one.
    db.Execute("CREATE TABLE Plain ( ID TEXT, SourceID TEXT );"
               "CREATE TABLE \"Odd \"\"name\"\"\" ( sourceid TEXT );"
               "CREATE TABLE Made ( ID TEXT, SourceID TEXT GENERATED ALWAYS AS ( ID ) );"
               "CREATE VIRTUAL TABLE SourceID USING fts5 ( Body );"
               "CREATE TABLE Shadowed ( ID TEXT );"
               "CREATE TEMP TABLE Shadowed ( SourceID TEXT );");
    struct Case {
        const char* table;
        const char* column;
        bool found;
    };
    // Table names are passed as stored, without quoting, even the one that contains quote
    // characters. SourceI and SourceIDs show that neither a prefix nor a longer name matches, and
    // a missing table answers false instead of throwing.
    const Case kCases[] = {
        {"Plain", "SourceID", true},
        {"Plain", "SOURCEID", true},
        {"Plain", "SourceI", false},
        {"Plain", "SourceIDs", false},
        {"Odd \"name\"", "SourceID", true},
        {"Made", "SourceID", false},       // generated
        {"SourceID", "SourceID", false},   // the full-text table's hidden column
        {"SourceID", "Body", true},
        {"Shadowed", "SourceID", true},    // the temporary table comes first
        {"Missing", "SourceID", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(db.HasColumn(c.table, c.column), c.found) << c.table << " " << c.column;
}

TEST(QuoteSQL, QuotesAndDoublesTheQuoteCharacter)
{
    struct Case { const char* text; const char* literal; const char* identifier; };
    // Only the enclosing character is doubled: a literal doubles single quotes and leaves double
    // ones, and an identifier does the reverse. The text of two single quotes therefore becomes
    // six as a literal, four from doubling and two around them.
    const Case kCases[] = {
        {"", "''", "\"\""},
        {"plain", "'plain'", "\"plain\""},
        {"it's", "'it''s'", "\"it's\""},
        {"''", "''''''", "\"''\""},
        {"say \"hi\"", "'say \"hi\"'", "\"say \"\"hi\"\"\""},
        {"x'); DROP TABLE T; --", "'x''); DROP TABLE T; --'", "\"x'); DROP TABLE T; --\""},
    };
    for (const Case& c : kCases) {
        EXPECT_STREQ(QuoteSQLString(c.text).GetText(), c.literal) << c.text;
        EXPECT_STREQ(QuoteSQLIdentifier(c.text).GetText(), c.identifier) << c.text;
    }
    // Null text gives an empty literal, not the SQL keyword NULL.
    EXPECT_STREQ(QuoteSQLString(nullptr).GetText(), "''");
}

TEST_F(SQLiteDatabaseTest, QuotedTextAndNamesComeBackUnchanged)
{
    // Each text serves as both a table name and a value, so SQLite's own parser confirms the
    // quoting. The one with DROP TABLE must stay plain data, and the UTF-8 bytes of the last must
    // pass through unchanged.
    const char* const kTexts[] = {"it's", "''", "a\"b", "x'); DROP TABLE T; --", "caf\xC3\xA9"};
    for (const char* text : kTexts) {
        const std::string table = QuoteSQLIdentifier(text).GetText();
        const std::string value = QuoteSQLString(text).GetText();
        db.Execute(("CREATE TABLE " + table + " (V TEXT)").c_str());
        db.Execute(("INSERT INTO " + table + " VALUES (" + value + ")").c_str());
        auto result = RunQuery(db, ("SELECT V FROM " + table).c_str());
        ASSERT_EQ(result->GetRowCount(), 1) << text;
        EXPECT_STREQ(result->GetValue(0, 0).GetText(), text);
    }
}

TEST_F(SQLiteDatabaseTest, ExecuteFailuresCarryTheMessageAndTheCommand)
{
    db.Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY)");
    struct Case { const char* sql; const char* message; };
    // The second case depends on the primary key: its first insert succeeds and its second repeats
    // the same Id. Without a transaction each statement commits by itself, so one row remains for
    // the count below.
    const Case kCases[] = {
        {"SELEKT 1", "SQLite error: near \"SELEKT\": syntax error\nCommand was:\nSELEKT 1"},
        // One trailing newline goes; the ones inside stay.
        {"INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);\n",
         "SQLite error: UNIQUE constraint failed: T.Id\nCommand was:\n"
         "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (1);"},
        {"DROP TABLE Missing", "SQLite error: no such table: Missing\nCommand was:\nDROP TABLE Missing"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MessageOf([&] { db.Execute(c.sql); }), c.message);

    // The database stays usable, and the statements before the failure stand.
    auto result = RunQuery(db, "SELECT COUNT(*) FROM T");
    EXPECT_STREQ(result->GetValue(0, 0).GetText(), "1");
}

TEST_F(SQLiteDatabaseTest, QueryFailuresCarryTheMessageAndTheQuery)
{
    struct Case { const char* sql; const char* message; };
    // The layout is that of Execute's failures, except that the text is introduced by "Query
    // was:". In the last case the smallest 64-bit integer has no positive counterpart, so abs
    // overflows on the second row.
    const Case kCases[] = {
        {"SELECT FROM", "SQLite error: near \"FROM\": syntax error\nQuery was:\nSELECT FROM"},
        {"SELECT * FROM Missing", "SQLite error: no such table: Missing\nQuery was:\nSELECT * FROM Missing"},
        // Fails while stepping, after a first row was read.
        {"SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775808)",
         "SQLite error: integer overflow\nQuery was:\n"
         "SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775808)"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(MessageOf([&] { delete db.Query(c.sql); }), c.message);
    auto result = RunQuery(db, "SELECT 7");
    EXPECT_STREQ(result->GetValue(0, 0).GetText(), "7");
}

TEST(SQLiteDatabase, OpeningAnImpossibleFileThrows)
{
    // SQLite can create a missing file but not its missing folders. The constructor itself throws,
    // and as no statement was involved the message ends after SQLite's text.
    EXPECT_EQ(MessageOf([] { SQLiteDatabase db("/nonexistent-folder/sub/x.db"); }),
              "SQLite error: unable to open database file");
}

TEST(SQLiteException, KeepsTextAfterThePrefixLessOneTrailingNewline)
{
    struct Case { const char* text; const char* message; };
    // At most one newline is removed, and only at the very end: "boom\n\n" keeps one of its two,
    // and the newline in "a\nb" stays.
    const Case kCases[] = {
        {"", "SQLite error: "},
        {"boom", "SQLite error: boom"},
        {"boom\n", "SQLite error: boom"},
        {"boom\n\n", "SQLite error: boom\n"},
        {"a\nb", "SQLite error: a\nb"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SQLiteException(c.text).GetMessage().GetText(), std::string(c.message)) << c.text;
}

TEST(SQLiteDatabase, ForbiddingOtherFilesStopsAttachVacuumIntoAndExtensions)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "sql_forbid";
    // Clears what an interrupted earlier run may have left, since the test ends by checking that
    // the target file does not exist.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "other.db").string();

    SQLiteDatabase db(":memory:");
    db.ForbidOtherFiles();
    // Ordinary statements must still run after the restriction is set.
    db.Execute("CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('x')");
    const std::string attach = "ATTACH DATABASE '" + target + "' AS other";
    const std::string vacuum = "VACUUM INTO '" + target + "'";
    const std::string extension = "SELECT load_extension('" + target + "')";
    // Attaching is refused through SQLite's limit on attached databases, so the wording differs
    // from the authorization refusal of load_extension. For VACUUM INTO the test asks only that
    // something is thrown.
    EXPECT_NE(MessageOf([&] { db.Execute(attach.c_str()); }).find("too many attached databases"), std::string::npos);
    EXPECT_NE(MessageOf([&] { db.Execute(vacuum.c_str()); }), "<no exception>");
    EXPECT_NE(MessageOf([&] { delete db.Query(extension.c_str()); }).find("not authorized"), std::string::npos);
    // Looks at the disk as well, because a command could create the file first and throw
    // afterwards.
    EXPECT_FALSE(std::filesystem::exists(target));
    std::filesystem::remove_all(folder);
}

TEST(SQLiteDatabase, ForbiddingOtherFilesRefusesThePragmasOfTheWholeProcess)
{
    SQLiteDatabase db(":memory:");
    db.ForbidOtherFiles();
    const std::string folder = ::testing::TempDir();
    const std::string kRefused[] = {
        "PRAGMA temp_store_directory = '" + folder + "'",
        "PRAGMA TEMP_STORE_DIRECTORY",
        "PRAGMA soft_heap_limit = 1000",
        "PRAGMA Hard_Heap_Limit = 1000",
    };
    for (const std::string& sql : kRefused)
        EXPECT_NE(MessageOf([&] { delete db.Query(sql.c_str()); }).find("not authorized"), std::string::npos) << sql;
    // The connection's own pragmas still work.
    db.Execute("PRAGMA temp_store = MEMORY; CREATE TABLE T ( SourceID TEXT )");
    // The column lookup has to keep working on a restricted connection.
    EXPECT_TRUE(db.HasColumn("T", "sourceid"));
}

} // namespace
