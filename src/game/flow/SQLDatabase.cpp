/*
 * Quotes values and names for use in SQL text, and looks up a row's values by position or by
 * column name.
 */
#include "game/flow/SQLDatabase.h"

namespace {

// Text is copied in runs that end at each quote mark, so it's becomes 'it''s'. Null text gives
// just the two marks.
XString Enclose(const char* text, char quote)
{
    XString quoted;
    const char mark[2] = {quote, 0};
    quoted = mark;
    if (text) {
        const char* run = text;
        for (const char* p = text; *p; ++p) {
            if (*p == quote) {
                // Copy up to and including the quote, then write it once more.
                quoted.AppendBuffer(run, static_cast<int>(p - run) + 1);
                quoted.Append(mark);
                run = p + 1;
            }
        }
        quoted.Append(run);
    }
    quoted.Append(mark);
    return quoted;
}

const XString& EmptyText()
{
    // Static, because GetValue returns a reference that must outlive the call.
    static const XString empty;
    return empty;
}

} // namespace

XString QuoteSQLString(const char* text) { return Enclose(text, '\''); }

XString QuoteSQLIdentifier(const char* name) { return Enclose(name, '"'); }

const XString& SQLRow::GetValue(int column) const
{
    if (column < 0 || column >= GetValueCount())
        return EmptyText();
    return m_values[column];
}

XString SQLRow::GetValueByName(const char* name) const
{
    if (!m_result || !name)
        return XString();
    const int columns = m_result->GetColumnCount();
    // Both counts bound the loop: a row fetched with an invalid row number has no values although
    // its result has columns.
    for (int column = 0; column < columns && column < GetValueCount(); ++column) {
        if (m_result->GetColumnName(column) == name)
            return m_values[column];
    }
    return XString();
}
