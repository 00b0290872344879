#include "game/flow/QuestionDatabase.h"

#include "core/XMemory.h"
#include "game/flow/QuestionIds.h"
#include "game/flow/SQLException.h"
#include "game/flow/SQLiteDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// IDs per DELETE: far below SQLite's limits on statement length, whatever the list's size.
constexpr int kIdsPerDelete = 256;

TArray<XString>& ExcludedIds()
{
    static TArray<XString> ids;
    return ids;
}

using ResultHolder = TAutoPtr<SQLResult>;

// The seen time: the calendar time's low 32 bits in seconds as exactly ten digits, so that
// text order is time order.
XString CurrentSeenTime()
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%.10u", static_cast<unsigned>(static_cast<uint64_t>(std::time(nullptr))));
    return XString(digits);
}

// The text of a fixed field: up to its terminator or the end of the field.
XString FieldText(const unsigned char* field, size_t size)
{
    const char* text = reinterpret_cast<const char*>(field);
    return XString(text, static_cast<int>(strnlen(text, size)));
}

bool IsSideTable(const XString& name)
{
    return name == "Setup" || name == "Courtesy" || name == "PuzzlesSeen";
}

} // namespace

QuestionDatabase::QuestionDatabase(QuestionRandom random) : m_random(random)
{
    SQLiteDatabase* database = new SQLiteDatabase(":memory:");
    m_database.Reset(database);
    database->ForbidOtherFiles();
    m_database->Execute("PRAGMA temp_store = MEMORY");
}

QuestionDatabase::~QuestionDatabase() = default;

bool QuestionDatabase::AddSource(const char* script, const char* sourceId)
{
    m_database->Execute(script);
    for (const XString& table : ListQuestionTables()) {
        XString update("UPDATE ");
        update += QuoteSQLIdentifier(table.GetText());
        update += " SET SourceID = ";
        update += QuoteSQLString(sourceId);
        update += " WHERE ( SourceID IS NULL )";
        m_database->Execute(update.GetText());
        if (!ExcludedIds().IsEmpty())
            DeleteIds(table.GetText(), ExcludedIds());
    }
    return true;
}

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
        if (!IsSideTable(name))
            questionTables.Add(name);
    }
    return questionTables;
}

void QuestionDatabase::SetExcludedIds(const TArray<XString>& ids) { ExcludedIds() = ids; }

void QuestionDatabase::DeleteIds(const char* table, const TArray<XString>& ids)
{
    const int count = ids.GetCount();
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
    XString query("SELECT ps.ID, ps.Time FROM PuzzlesSeen AS ps");
    query += " INNER JOIN ";
    query += QuoteSQLIdentifier(table);
    query += " AS t";
    query += " ON ps.ID == t.ID";
    query += " ORDER BY ps.Time";
    ResultHolder seen(m_database->Query(query.GetText()));
    const long long rows = seen->GetRowCount();
    const long long wanted = static_cast<long long>(n) * (rows / (3LL * n) + 1);
    const int count = static_cast<int>(wanted < rows ? wanted : rows);
    TArray<XString> oldest;
    oldest.Reserve(count);
    for (int row = 0; row < count; ++row)
        oldest.Add(seen->GetValue(row, 0));
    DeleteIds("PuzzlesSeen", oldest);
    return count;
}

void QuestionDatabase::LoadSeenHistory(const void* buffer, size_t size)
{
    if (!buffer || size < 4)
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    const uint32_t count = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    const size_t fitting = (size - 4) / kSeenRecordSize;
    const size_t records = count < fitting ? count : fitting;
    for (size_t i = 0; i < records; ++i) {
        const unsigned char* record = bytes + 4 + i * kSeenRecordSize;
        MarkSeenAt(FieldText(record + kSeenIdOffset, kSeenIdField).GetText(),
                   FieldText(record + kSeenTimeOffset, kSeenTimeField).GetText());
    }
}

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

SQLResult* QuestionDatabase::DrawRow(const char* tableName, const SQLRow* sameSetupAs)
{
    const QuestionTable* table = FindTable(tableName);
    if (!table)
        return nullptr;
    XString from(" FROM ");
    from += QuoteSQLIdentifier(table->name);
    from += " AS t";
    from += table->GetJoins();
    from += " LEFT JOIN PuzzlesSeen AS ps ON ps.ID == t.ID";
    XString conditions = table->GetUsableCondition();
    if (sameSetupAs) {
        if (!conditions.IsEmpty())
            conditions += " AND";
        conditions += table->GetSameSetupCondition(*sameSetupAs);
    }
    XString unseen(" WHERE ps.ID IS NULL");
    if (!conditions.IsEmpty()) {
        unseen += " AND";
        unseen += conditions;
    }

    XString count("SELECT COUNT(*)");
    count += from;
    count += unseen;
    long long unseenCount;
    {
        ResultHolder counted(m_database->Query(count.GetText()));
        unseenCount = std::strtoll(counted->GetValue(0, 0).GetText(), nullptr, 10);
    }

    XString select("SELECT");
    select += table->GetColumnList();
    select += from;
    if (unseenCount > 0) {
        const uint32_t pick = m_random() % static_cast<uint32_t>(unseenCount);
        XString offset;
        offset.Format(" ORDER BY t.ID LIMIT 1 OFFSET %u", pick);
        select += unseen;
        select += offset;
    } else {
        if (!conditions.IsEmpty()) {
            select += " WHERE";
            select += conditions;
        }
        select += " ORDER BY ps.Time, t.ID LIMIT 1";
    }
    return m_database->Query(select.GetText());
}

bool QuestionDatabase::DrawQuestion(const char* table, QuestionRecord& record, const SQLRow* sameSetupAs)
{
    const QuestionTable* known = FindQuestionTable(table);
    if (!known || known->IsSequentials())
        return false;
    ResultHolder drawn(DrawRow(table, sameSetupAs));
    return drawn && drawn->GetRowCount() > 0 && ReadQuestion(*known, drawn->GetRow(0), m_random, record);
}

bool QuestionDatabase::DrawSequentials(SequentialsRecord& record, const SQLRow* sameSetupAs)
{
    ResultHolder drawn(DrawRow("Sequentials", sameSetupAs));
    return drawn && drawn->GetRowCount() > 0 && ReadSequentials(drawn->GetRow(0), m_random, record);
}

bool QuestionDatabase::LoadScript(const char* scriptPath, bool readDatabaseFromDisk, bool dvd)
{
    (void)scriptPath;
    (void)readDatabaseFromDisk;
    (void)dvd;
    AddSource("", "0");
    m_database->Execute("CREATE TABLE PuzzlesSeen ( ID TEXT PRIMARY KEY, Time TEXT )");
    return true;
}
