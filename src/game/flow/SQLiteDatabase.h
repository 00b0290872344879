#pragma once
// SQLDatabase over one SQLite 3 connection. Opening fails with SQLiteException; so does every
// failed statement, with SQLite's message and the statement's text. One thread at a time.

#include "game/flow/SQLDatabase.h"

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

    // From here on no statement can reach another database file: ATTACH (and so VACUUM INTO)
    // fails and extensions cannot be loaded. For databases that run untrusted scripts.
    void ForbidOtherFiles();

private:
    sqlite3* m_db = nullptr;
};
