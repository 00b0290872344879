#pragma once
// SQLResult filled from an SQLite statement: every cell copied as text with its null flag, the
// column names and the type codes (a column's code is that of the first row not null in it).

#include "core/TArray.h"
#include "game/flow/SQLDatabase.h"

struct sqlite3_stmt;

class SQLiteResult : public SQLResult {
public:
    // Takes the names and first type codes from a statement that has been stepped once.
    explicit SQLiteResult(sqlite3_stmt* statement);

    // Appends the statement's current row.
    void ReadRow(sqlite3_stmt* statement);

    int GetColumnCount() const override { return m_columnNames.GetCount(); }
    int GetRowCount() const override { return m_rows.GetCount(); }
    const XString& GetColumnName(int column) const override;
    int GetColumnType(int column) const override;
    XString GetValue(int row, int column) const override;
    bool IsNull(int row, int column) const override;
    SQLRow GetRow(int row) const override;

private:
    struct Cell {
        XString text;
        bool isNull = false;
    };
    using Row = TArray<Cell>;

    const Cell* FindCell(int row, int column) const;

    TArray<XString> m_columnNames;
    TArray<int> m_columnTypes;
    TArray<Row> m_rows;
};
