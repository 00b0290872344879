/*
 * Builds SQL text and runs it on one in-memory database, where puzzle tables hold the questions
 * and PuzzlesSeen maps an ID to the time it was last seen. LoadScript has to come before marking,
 * forgetting or drawing: it runs the script through AddSource and then creates PuzzlesSeen, which
 * those steps use. A draw goes through DrawRow, which tries a few random rows, falls back on a
 * full scan and hands the row to the readers that fill a record. Drawing marks nothing, so a
 * question stays unseen until the caller marks it.
 */
#include "game/flow/QuestionDatabase.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XTrace.h"
#include "game/flow/QuestionIds.h"
#include "game/flow/SQLException.h"
#include "game/flow/SQLiteDatabase.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// IDs per DELETE: far below SQLite's limits on statement length, whatever the list's size.
constexpr int kIdsPerDelete = 256;
// Random rows a draw tries before it counts the unseen ones: with half the table seen, the
// chance that all of them are seen is 1 in 256.
constexpr int kDrawProbes = 8;
// The work one statement may do: a fixed allowance and a share for each byte of script added
// so far. The sample script takes a quarter of a step a byte to run and its draws scan tables
// that grow with the scripts, so this is far above any real need and far below a runaway
// recursive query.
constexpr uint64_t kBaseSteps = 2'000'000;
constexpr uint64_t kStepsPerScriptByte = 100;

using ResultHolder = TAutoPtr<SQLResult>;

// The seen time: the calendar time's low 32 bits in seconds as exactly ten digits, so that
// text order is time order.
XString CurrentSeenTime()
{
    char digits[16];
    // The zero padding is what makes the text sortable: 42 becomes "0000000042". The largest
    // 32-bit value, 4294967295, has exactly ten digits, so the width never grows.
    std::snprintf(digits, sizeof(digits), "%.10u", static_cast<unsigned>(static_cast<uint64_t>(std::time(nullptr))));
    return XString(digits);
}

// The text of a fixed field: up to its terminator or the end of the field.
XString FieldText(const unsigned char* field, size_t size)
{
    const char* text = reinterpret_cast<const char*>(field);
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // does not run on into the next one.
    return XString(text, static_cast<int>(strnlen(text, size)));
}

// Tables that hold no questions of their own; ListQuestionTables passes over them without the
// message it gives for other tables lacking SourceID.
bool IsSideTable(const XString& name)
{
    return name == "Setup" || name == "Courtesy" || name == "PuzzlesSeen";
}

} // namespace

QuestionDatabase::QuestionDatabase(QuestionRandom random) : m_random(random)
{
    SQLiteDatabase* database = new SQLiteDatabase(":memory:");
    m_database.Reset(database);
    m_sqlite = database;
    // File access and work limits are set before any script can run; with no script bytes counted
    // yet, the allowance is the fixed part alone.
    database->ForbidOtherFiles();
    database->LimitWork(kBaseSteps, kMaxValueBytes);
    // Keeps SQLite's temporary tables and sort data in memory too, rather than in temporary files.
    m_database->Execute("PRAGMA temp_store = MEMORY");
}

// Defined here because the header only forward-declares SQLDatabase, and deleting the owned object
// needs the complete type.
QuestionDatabase::~QuestionDatabase() = default;

bool QuestionDatabase::AddSource(const char* script, const char* sourceId)
{
    // The total only grows, and RemoveSource does not lower it. It is raised before the script
    // runs so that the script gets its own share: 10,000 bytes add 1,000,000 steps to the base of
    // 2,000,000.
    m_scriptBytes += script ? std::strlen(script) : 0;
    m_sqlite->LimitWork(kBaseSteps + kStepsPerScriptByte * m_scriptBytes, kMaxValueBytes);
    m_database->Execute(script);
    // Listed after the script has run, so tables it has just created are included.
    for (const XString& table : ListQuestionTables()) {
        XString update("UPDATE ");
        update += QuoteSQLIdentifier(table.GetText());
        update += " SET SourceID = ";
        update += QuoteSQLString(sourceId);
        // A null SourceID marks the rows that have just arrived; rows of earlier sources already
        // carry theirs and keep it. A row whose script sets SourceID itself also keeps that value.
        update += " WHERE ( SourceID IS NULL )";
        m_database->Execute(update.GetText());
        if (m_excludedIds && !m_excludedIds->IsEmpty())
            DeleteIds(table.GetText(), *m_excludedIds);
        // Tables without a known description cannot be checked for usable rows, and Sequentials
        // rows have items instead of wrong choices, so both skip this step.
        const QuestionTable* known = FindQuestionTable(table.GetText());
        if (known && !known->IsSequentials()) {
            XString reject("DELETE FROM ");
            reject += QuoteSQLIdentifier(known->name);
            // The condition follows NOT directly, so its text has to bring its own leading space
            // or parenthesis; the other text fragments taken from QuestionTable are joined in the
            // same way.
            reject += " AS t WHERE NOT";
            reject += known->GetUsableCondition();
            m_database->Execute(reject.GetText());
        }
    }
    return true;
}

// Only puzzle rows go. Entries in PuzzlesSeen stay, so questions of a source that is added again
// still count as seen.
bool QuestionDatabase::RemoveSource(const char* sourceId)
{
    for (const XString& table : ListQuestionTables()) {
        XString remove("DELETE FROM ");
        remove += QuoteSQLIdentifier(table.GetText());
        remove += " WHERE SourceID == ";
        remove += QuoteSQLString(sourceId);
        m_database->Execute(remove.GetText());
    }
    return true;
}

TArray<XString> QuestionDatabase::ListTables()
{
    ResultHolder result(m_database->Query("SELECT name FROM sqlite_master WHERE type == 'table' ORDER BY name"));
    TArray<XString> names;
    for (int row = 0; row < result->GetRowCount(); ++row)
        names.Add(result->GetValue(row, 0));
    return names;
}

TArray<XString> QuestionDatabase::ListQuestionTables()
{
    TArray<XString> questionTables;
    for (const XString& name : ListTables()) {
        if (IsSideTable(name))
            continue;
        // Without this test the UPDATE and DELETE statements that name SourceID would fail on such
        // a table and stop the whole operation.
        if (m_sqlite->HasColumn(name.GetText(), "SourceID"))
            questionTables.Add(name);
        else
            TraceError("the puzzle table %s has no SourceID column; it is left alone", name.GetText());
    }
    return questionTables;
}

void QuestionDatabase::DeleteIds(const char* table, const TArray<XString>& ids)
{
    const int count = ids.GetCount();
    // Each pass takes the next slice of the list: 600 IDs go out as 256, 256 and 88. An empty list
    // runs no statement.
    for (int first = 0; first < count; first += kIdsPerDelete) {
        XString remove("DELETE FROM ");
        remove += QuoteSQLIdentifier(table);
        remove += " WHERE ID IN (";
        for (int i = first; i < count && i < first + kIdsPerDelete; ++i) {
            remove += i == first ? " " : ", ";
            remove += QuoteSQLString(ids[i].GetText());
        }
        remove += " )";
        m_database->Execute(remove.GetText());
    }
}

void QuestionDatabase::MarkSeenAt(const char* id, const char* time)
{
    // ID is the primary key, so OR REPLACE keeps one row per question and the latest write wins,
    // even when its time is older than the stored one.
    XString insert("INSERT OR REPLACE INTO PuzzlesSeen");
    insert += " ( ID, Time )";
    insert += " VALUES ( ";
    insert += QuoteSQLString(id);
    insert += ", ";
    insert += QuoteSQLString(time);
    insert += " )";
    m_database->Execute(insert.GetText());
}

void QuestionDatabase::MarkSeen(const char* id) { MarkSeenAt(id, CurrentSeenTime().GetText()); }

void QuestionDatabase::MarkClipFamilySeen(const char* id)
{
    // Read once, so that all clips get the same time even if the second changes during the loop.
    const XString time = CurrentSeenTime();
    struct Pass {
        const char* from;
        const char* to;
        char lastDigit;
    };
    // The second pass starts from the first pass's stem.
    const Pass kPasses[] = {{"FCA", "MCB", '5'}, {"MCB", "FCA", '4'}};
    XString stem(id);
    for (const Pass& pass : kPasses) {
        // For "FCA7" the first pass gives the stem "MCB7" and marks MCB7_01 to MCB7_05; the second
        // turns it back into "FCA7" and marks FCA7_01 to FCA7_04. Starting from "MCB7" marks the
        // same nine IDs.
        stem = ReplaceAll(stem, pass.from, pass.to);
        for (char digit = '1'; digit <= pass.lastDigit; ++digit) {
            const char suffix[4] = {'_', '0', digit, 0};
            XString clip(stem);
            clip += suffix;
            MarkSeenAt(clip.GetText(), time.GetText());
        }
    }
}

int QuestionDatabase::ForgetOldest(const char* table, int n)
{
    if (n <= 0 || !FindTable(table))
        return 0;
    // The inner join leaves only seen IDs that are still in this table, so history of other tables
    // or of removed questions is neither counted nor forgotten.
    XString query("SELECT ps.ID, ps.Time FROM PuzzlesSeen AS ps");
    query += " INNER JOIN ";
    query += QuoteSQLIdentifier(table);
    query += " AS t";
    query += " ON ps.ID == t.ID";
    query += " ORDER BY ps.Time";
    ResultHolder seen(m_database->Query(query.GetText()));
    const long long rows = seen->GetRowCount();
    // The smallest multiple of n above a third of the rows: with n = 10, 100 seen rows give 10 *
    // (100 / 30 + 1) = 40, and 25 rows give 10. With 5 rows the 10 is cut to 5 below. The 64-bit
    // type keeps 3 * n from overflowing.
    const long long wanted = static_cast<long long>(n) * (rows / (3LL * n) + 1);
    const int count = static_cast<int>(wanted < rows ? wanted : rows);
    TArray<XString> oldest;
    oldest.Reserve(count);
    for (int row = 0; row < count; ++row)
        oldest.Add(seen->GetValue(row, 0));
    // Removes the history entries, not the questions, which makes these questions unseen again.
    DeleteIds("PuzzlesSeen", oldest);
    return count;
}

void QuestionDatabase::LoadSeenHistory(const void* buffer, size_t size)
{
    if (!buffer || size < 4)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
    // would not fit in an int.
    const uint32_t count = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    // The size check above keeps size - 4 from wrapping. A buffer of 100 bytes holds three
    // records, so a stored count of 10 is cut to 3.
    const size_t fitting = (size - 4) / kSeenRecordSize;
    const size_t records = count < fitting ? count : fitting;
    for (size_t i = 0; i < records; ++i) {
        const unsigned char* record = bytes + 4 + i * kSeenRecordSize;
        MarkSeenAt(FieldText(record + kSeenIdOffset, kSeenIdField).GetText(),
                   FieldText(record + kSeenTimeOffset, kSeenTimeField).GetText());
    }
}

// A name has to pass two tests: the code must have a description for it, and the database must
// hold the table now. Later statements can then name the table without failing because it is
// absent.
const QuestionTable* QuestionDatabase::FindTable(const char* table)
{
    const QuestionTable* known = FindQuestionTable(table);
    if (!known)
        return nullptr;
    for (const XString& name : ListTables()) {
        if (name == known->name)
            return known;
    }
    return nullptr;
}

// Ends after the joins, so that callers can append their own join, WHERE and ORDER BY; they refer
// to the puzzle table as t.
XString QuestionDatabase::SelectRows(const QuestionTable& table) const
{
    XString select("SELECT");
    select += table.GetColumnList();
    select += " FROM ";
    select += QuoteSQLIdentifier(table.name);
    select += " AS t";
    select += table.GetJoins();
    return select;
}

SQLResult* QuestionDatabase::ProbeUnseenRow(const QuestionTable& table)
{
    const XString name = QuoteSQLIdentifier(table.name);
    XString count("SELECT COUNT(*) FROM ");
    count += name;
    long long rows;
    {
        ResultHolder counted(m_database->Query(count.GetText()));
        rows = std::strtoll(counted->GetValue(0, 0).GetText(), nullptr, 10);
    }
    // An empty table would make the modulo below divide by zero, and a larger count would not
    // survive the cast to 32 bits.
    if (rows <= 0 || rows > UINT32_MAX)
        return nullptr;
    for (int probe = 0; probe < kDrawProbes; ++probe) {
        XString query;
        // The inner SELECT picks one row before the join, so only one ID is looked up in the
        // history. The second column is 1 for an unseen row and 0 for a seen one. ORDER BY ID ties
        // an offset to the same row as long as the table is unchanged.
        query.Format("SELECT t.ID, ps.ID IS NULL FROM ( SELECT ID FROM %s ORDER BY ID LIMIT 1 OFFSET %u ) AS t"
                     " LEFT JOIN PuzzlesSeen AS ps ON ps.ID == t.ID",
                     name.GetText(), m_random() % static_cast<uint32_t>(rows));
        ResultHolder probed(m_database->Query(query.GetText()));
        if (probed->GetRowCount() == 0 || probed->GetValue(0, 1) == "0")
            continue;
        XString select = SelectRows(table);
        select += " WHERE t.ID == ";
        select += QuoteSQLString(probed->GetValue(0, 0).GetText());
        select += " LIMIT 1";
        return m_database->Query(select.GetText());
    }
    // Not proof that everything has been seen: with three quarters of the table seen, all eight
    // probes miss about one time in ten. The caller has to scan then.
    return nullptr;
}

SQLResult* QuestionDatabase::ScanForRow(const QuestionTable& table, const SQLRow* sameSetupAs)
{
    const XString seenJoin(" LEFT JOIN PuzzlesSeen AS ps ON ps.ID == t.ID");
    const XString sameSetup = sameSetupAs ? table.GetSameSetupCondition(*sameSetupAs) : XString();
    // A question without history finds no partner in the LEFT JOIN, so its ps.ID is null. The
    // count and the random pick use this same text, since an offset taken from another candidate
    // set could run past the last row.
    XString unseen(" WHERE ps.ID IS NULL");
    if (!sameSetup.IsEmpty()) {
        unseen += " AND";
        unseen += sameSetup;
    }

    XString count("SELECT COUNT(*) FROM ");
    count += QuoteSQLIdentifier(table.name);
    count += " AS t";
    if (sameSetupAs)   // the condition reads the setup row
        count += table.GetJoins();
    count += seenJoin;
    count += unseen;
    long long unseenCount;
    {
        ResultHolder counted(m_database->Query(count.GetText()));
        unseenCount = std::strtoll(counted->GetValue(0, 0).GetText(), nullptr, 10);
    }

    XString select = SelectRows(table);
    select += seenJoin;
    // Three unseen rows and a random number of 7 give offset 1, the second of them by ID.
    if (unseenCount > 0 && unseenCount <= UINT32_MAX) {
        XString offset;
        offset.Format(" ORDER BY t.ID LIMIT 1 OFFSET %u", m_random() % static_cast<uint32_t>(unseenCount));
        select += unseen;
        select += offset;
    } else {
        if (!sameSetup.IsEmpty()) {
            select += " WHERE";
            select += sameSetup;
        }
        // Reached when every candidate has been seen; the unseen condition is dropped and only the
        // setup condition remains. Equal times are settled by ID, so this choice uses no random
        // number.
        select += " ORDER BY ps.Time, t.ID LIMIT 1";
    }
    return m_database->Query(select.GetText());
}

SQLResult* QuestionDatabase::DrawRow(const char* tableName, const SQLRow* sameSetupAs)
{
    const QuestionTable* table = FindTable(tableName);
    if (!table)
        return nullptr;
    // A probe picks from the whole table and knows nothing of setups, so a draw bound to a setup
    // goes straight to the scan.
    if (!sameSetupAs) {
        if (SQLResult* probed = ProbeUnseenRow(*table))
            return probed;
    }
    return ScanForRow(*table, sameSetupAs);
}

bool QuestionDatabase::DrawQuestion(const char* table, QuestionRecord& record, const SQLRow* sameSetupAs)
{
    const QuestionTable* known = FindQuestionTable(table);
    if (!known || known->IsSequentials())
        return false;
    ResultHolder drawn(DrawRow(table, sameSetupAs));
    // Null, an empty result and a row that ReadQuestion rejects all end as false; the holder frees
    // the result in each case.
    return drawn && drawn->GetRowCount() > 0 && ReadQuestion(*known, drawn->GetRow(0), m_random, record);
}

bool QuestionDatabase::DrawSequentials(SequentialsRecord& record, const SQLRow* sameSetupAs)
{
    ResultHolder drawn(DrawRow("Sequentials", sameSetupAs));
    return drawn && drawn->GetRowCount() > 0 && ReadSequentials(drawn->GetRow(0), m_random, record);
}

bool QuestionDatabase::LoadScript(const char* scriptPath, bool readDatabaseFromDisk, bool dvd)
{
    // Zero-filled and one byte longer than the file, so the script ends in a terminator.
    TArray<char> script;
    // One zero element is an empty script, which is what runs when the file is not read.
    script.SetSize(1);
    if (readDatabaseFromDisk || !dvd) {
        XFile file;
        if (!file.Open(scriptPath, true))
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        const int64_t size = file.GetSize();
        // The buffer needs size + 1 elements, and that sum has to fit in an int.
        if (size >= INT32_MAX)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        script.SetSize(static_cast<int>(size) + 1);
        file.Read(script.GetData(), static_cast<size_t>(size));
        file.Close();
        // SQLite would stop at a NUL and run only the script's beginning.
        if (const void* nul = std::memchr(script.GetData(), 0, static_cast<size_t>(size))) {
            TraceError("the puzzle script %s holds a NUL byte at offset %lld; it is refused", scriptPath,
                       static_cast<long long>(static_cast<const char*>(nul) - script.GetData()));
            ThrowFileError(scriptPath);
        }
    }
    AddSource(script.GetData(), "0");
    // There is no IF NOT EXISTS, so this throws if the script has made a table of this name or if
    // LoadScript runs twice on one database.
    m_database->Execute("CREATE TABLE PuzzlesSeen ( ID TEXT PRIMARY KEY, Time TEXT )");
    return true;
}
