#pragma once
// SQLDatabase over one SQLite 3 connection. Opening fails with SQLiteException; so does every
// failed statement, with SQLite's message and the statement's text. One thread at a time.

#include "game/flow/SQLDatabase.h"

#include <cstdint>

struct sqlite3;

class SQLiteDatabase : public SQLDatabase {
public:
    // Opens (or creates) the database file; ":memory:" gives a private in-memory database.
    explicit SQLiteDatabase(const char* fileName);
    ~SQLiteDatabase() override;
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    void Execute(const char* sql) override;
    SQLResult* Query(const char* sql) override;

    // From here on no statement can reach another database file or change SQLite for the rest
    // of the process: ATTACH (and so VACUUM INTO) fails, extensions cannot be loaded, and the
    // pragmas of the temporary folder and of the heap limits are not authorized. For databases
    // that run untrusted scripts.
    void ForbidOtherFiles();
    // Bounds what one Execute or Query may do: at most about 'steps' virtual-machine steps in
    // its long statements (SQLite counts them a thousand at a time, within one statement; a
    // runaway recursive query is interrupted and throws) and text or blob values of at most
    // 'maxValueBytes'. Zero steps lifts the bound.
    void LimitWork(uint64_t steps, int maxValueBytes);
    // Whether the table an unqualified name finds (a temporary one first) has a column of that
    // name, ASCII case ignored; hidden and generated columns do not count. No such table: false.
    bool HasColumn(const char* table, const char* column);

private:
    static int OnProgress(void* self);
    void BeginStatement();

    sqlite3* m_db = nullptr;
    uint64_t m_stepLimit = 0;      // in units of kProgressPeriod steps; 0 is no limit
    uint64_t m_stepsTaken = 0;
};
