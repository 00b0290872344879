#pragma once
// The SQL layer's abstract database and result. A database runs statements and answers
// queries with results copied whole into memory as text, so a caller never holds a statement
// handle; the caller owns every result it gets and deletes it. Failures are thrown as
// SQLException (see SQLException.h) and leave the database usable.
//
// Every value pasted into SQL text goes through QuoteSQLString; every name pasted as a table
// or column goes through QuoteSQLIdentifier.

#include "core/TArray.h"
#include "core/XString.h"

// Type codes of a result column.
enum SQL_COLUMN_TYPE : int {
    SQL_COLUMN_INTEGER = 0,
    SQL_COLUMN_FLOAT = 2,
    SQL_COLUMN_TEXT = 3,
    SQL_COLUMN_BLOB = 4,
    SQL_COLUMN_UNKNOWN = 8,   // null, or no row seen yet
};

class SQLResult;

// One row of a result, copied out of it; it still needs its result for the column names.
class SQLRow {
public:
    SQLRow(const SQLResult* result, TArray<XString>&& values) : m_result(result), m_values(std::move(values)) {}

    int GetValueCount() const { return m_values.GetCount(); }
    const XString& GetValue(int column) const;
    // The value of the first column named exactly 'name' (case-sensitive), or empty text
    // when no column has that name.
    XString GetValueByName(const char* name) const;

private:
    const SQLResult* m_result;
    TArray<XString> m_values;
};

class SQLResult {
public:
    virtual ~SQLResult() = default;
    virtual int GetColumnCount() const = 0;
    virtual int GetRowCount() const = 0;
    // Valid while the result lives; empty text for a column out of range.
    virtual const XString& GetColumnName(int column) const = 0;
    virtual int GetColumnType(int column) const = 0;
    virtual XString GetValue(int row, int column) const = 0;
    virtual bool IsNull(int row, int column) const = 0;
    virtual SQLRow GetRow(int row) const = 0;
};

class SQLDatabase {
public:
    virtual ~SQLDatabase() = default;
    // Runs every statement of the text.
    virtual void Execute(const char* sql) = 0;
    // Runs the first statement of the text and returns all its rows; never null.
    virtual SQLResult* Query(const char* sql) = 0;
};

// 'text' in single quotes, each single quote inside doubled: a string literal.
XString QuoteSQLString(const char* text);
// 'name' in double quotes, each double quote inside doubled: a table or column name.
XString QuoteSQLIdentifier(const char* name);
