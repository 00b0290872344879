#include "game/flow/SQLiteDatabase.h"

#include "core/TAutoPtr.h"
#include "game/flow/SQLException.h"
#include "game/flow/SQLiteResult.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

// Virtual-machine steps between two calls of the progress handler.
constexpr int kProgressPeriod = 1000;

// Finalizes the statement on every way out, a throw from a row copy included.
struct StatementGuard {
    sqlite3_stmt* statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// Refuses the pragmas whose setting holds for the whole process, every other connection
// included: the folder for temporary files and the heap limits.
int RefuseProcessWidePragmas(void*, int action, const char* name, const char*, const char*, const char*)
{
    if (action != SQLITE_PRAGMA || !name)
        return SQLITE_OK;
    const char* const kProcessWide[] = {"temp_store_directory", "data_store_directory", "soft_heap_limit", "hard_heap_limit"};
    for (const char* pragma : kProcessWide) {
        if (sqlite3_stricmp(name, pragma) == 0)
            return SQLITE_DENY;
    }
    return SQLITE_OK;
}

[[noreturn]] void ThrowWithStatement(const char* error, const char* separator, const char* sql)
{
    XString text(error);
    text += separator;
    text += sql;
    throw SQLiteException(text.GetText());
}

} // namespace

SQLiteDatabase::SQLiteDatabase(const char* fileName)
{
    if (sqlite3_open(fileName, &m_db) != SQLITE_OK) {
        // sqlite3_open can fail without a handle (out of memory); errmsg of null says so.
        const XString message(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SQLiteException(message.GetText());
    }
}

SQLiteDatabase::~SQLiteDatabase()
{
    if (m_db)
        sqlite3_close(m_db);
}

void SQLiteDatabase::ForbidOtherFiles()
{
    // VACUUM INTO attaches its target, so the attach limit closes it too.
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_enable_load_extension(m_db, 0);
    sqlite3_set_authorizer(m_db, &RefuseProcessWidePragmas, nullptr);
}

void SQLiteDatabase::LimitWork(uint64_t steps, int maxValueBytes)
{
    m_stepLimit = steps == 0 ? 0 : (steps + kProgressPeriod - 1) / kProgressPeriod;
    sqlite3_progress_handler(m_db, steps == 0 ? 0 : kProgressPeriod, steps == 0 ? nullptr : &SQLiteDatabase::OnProgress,
                             this);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, maxValueBytes);
}

int SQLiteDatabase::OnProgress(void* self)
{
    auto* database = static_cast<SQLiteDatabase*>(self);
    // Non-zero interrupts the statement, which then fails with "interrupted".
    return ++database->m_stepsTaken > database->m_stepLimit ? 1 : 0;
}

void SQLiteDatabase::BeginStatement()
{
    m_stepsTaken = 0;
}

void SQLiteDatabase::Execute(const char* sql)
{
    if (!sql)
        sql = "";
    BeginStatement();
    char* error = nullptr;
    const int result = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (error) {
        const XString message(error);
        sqlite3_free(error);
        ThrowWithStatement(message.GetText(), "\nCommand was:\n", sql);
    }
    if (result != SQLITE_OK)
        ThrowWithStatement(sqlite3_errmsg(m_db), "\nCommand was:\n", sql);
}

bool SQLiteDatabase::HasColumn(const char* table, const char* column)
{
    XString pragma("PRAGMA table_info(");
    pragma += QuoteSQLIdentifier(table);
    pragma += ")";
    BeginStatement();
    StatementGuard guard;
    // Read in place: a copied result would hold every field of every column.
    int step = sqlite3_prepare_v2(m_db, pragma.GetText(), -1, &guard.statement, nullptr) == SQLITE_OK ? SQLITE_DONE : SQLITE_ERROR;
    while (guard.statement && (step = sqlite3_step(guard.statement)) == SQLITE_ROW) {
        // The rows are cid, name, type, notnull, dflt_value, pk. sqlite3_stricmp folds ASCII
        // only, as the NOCASE collation does.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(guard.statement, 1));
        if (name && column && sqlite3_stricmp(name, column) == 0)
            return true;
    }
    if (step != SQLITE_DONE)
        ThrowWithStatement(sqlite3_errmsg(m_db), "\nQuery was:\n", pragma.GetText());
    return false;
}

SQLResult* SQLiteDatabase::Query(const char* sql)
{
    if (!sql)
        sql = "";
    BeginStatement();
    StatementGuard guard;
    TAutoPtr<SQLiteResult> result;   // a partly built result goes with a throw
    const size_t length = std::strlen(sql);
    int step = SQLITE_ERROR;
    if (length <= static_cast<size_t>(INT32_MAX)
        && sqlite3_prepare_v2(m_db, sql, static_cast<int>(length), &guard.statement, nullptr) == SQLITE_OK) {
        // Text without a statement (blank, only a comment) answers nothing rather than failing.
        step = guard.statement ? sqlite3_step(guard.statement) : SQLITE_DONE;
        if (step == SQLITE_ROW || step == SQLITE_DONE) {
            result.Reset(new SQLiteResult(guard.statement));
            while (step == SQLITE_ROW) {
                result->ReadRow(guard.statement);
                step = sqlite3_step(guard.statement);
            }
        }
    }
    if (step != SQLITE_DONE)
        ThrowWithStatement(sqlite3_errmsg(m_db), "\nQuery was:\n", sql);
    return result.Detach();
}
