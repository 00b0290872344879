/*
 * Copies a statement's rows into memory so that they outlive the statement. The constructor takes
 * the column names and first types, ReadRow then copies the current row and must run before the
 * next step, and the getters afterwards read only the copies.
 */
#include "game/flow/SQLiteResult.h"

#include <sqlite3.h>

namespace {

int TypeCodeOf(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER: return SQL_COLUMN_INTEGER;
    case SQLITE_FLOAT: return SQL_COLUMN_FLOAT;
    case SQLITE_TEXT: return SQL_COLUMN_TEXT;
    case SQLITE_BLOB: return SQL_COLUMN_BLOB;
    default: return SQL_COLUMN_UNKNOWN;
    }
}

} // namespace

// Expects a statement already stepped once, since value types can be read only while it stands on
// a row. Without a row the names are still kept and the types stay unknown.
SQLiteResult::SQLiteResult(sqlite3_stmt* statement)
{
    const int columns = sqlite3_column_count(statement);
    const bool hasRow = sqlite3_data_count(statement) > 0;
    m_columnNames.SetSize(columns);
    m_columnTypes.SetSize(columns);
    for (int column = 0; column < columns; ++column) {
        m_columnNames[column] = sqlite3_column_name(statement, column);
        m_columnTypes[column] = hasRow ? TypeCodeOf(sqlite3_column_type(statement, column)) : SQL_COLUMN_UNKNOWN;
    }
}

void SQLiteResult::ReadRow(sqlite3_stmt* statement)
{
    const int columns = GetColumnCount();
    Row& row = *m_rows.AddNew();
    row.SetSize(columns);
    for (int column = 0; column < columns; ++column) {
        // The type is read before the text, because sqlite3_column_text may convert the value and
        // SQLite leaves the type undefined after that.
        const int type = sqlite3_column_type(statement, column);
        if (type == SQLITE_NULL) {
            row[column].isNull = true;
            continue;
        }
        row[column].text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The first non-null value settles a column's type: null followed by 7 gives integer, and
        // a later text value does not change it.
        if (m_columnTypes[column] == SQL_COLUMN_UNKNOWN)
            m_columnTypes[column] = TypeCodeOf(type);
    }
}

const SQLiteResult::Cell* SQLiteResult::FindCell(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return nullptr;
    return &m_rows[row][column];
}

const XString& SQLiteResult::GetColumnName(int column) const
{
    static const XString empty;
    if (column < 0 || column >= GetColumnCount())
        return empty;
    return m_columnNames[column];
}

int SQLiteResult::GetColumnType(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return SQL_COLUMN_UNKNOWN;
    return m_columnTypes[column];
}

XString SQLiteResult::GetValue(int row, int column) const
{
    const Cell* cell = FindCell(row, column);
    return cell ? cell->text : XString();
}

bool SQLiteResult::IsNull(int row, int column) const
{
    const Cell* cell = FindCell(row, column);
    // A cell outside the result counts as null, in line with the empty text GetValue gives for it.
    return !cell || cell->isNull;
}

SQLRow SQLiteResult::GetRow(int row) const
{
    // An invalid row number yields a row without values. Null cells become empty text here, so
    // only IsNull can tell the two apart.
    TArray<XString> values;
    if (row >= 0 && row < GetRowCount()) {
        values.Reserve(m_rows[row].GetCount());
        for (const Cell& cell : m_rows[row])
            values.Add(cell.text);
    }
    // The row keeps a pointer to this result for its column names, so it must not be searched by
    // name once the result is deleted.
    return SQLRow(this, std::move(values));
}
