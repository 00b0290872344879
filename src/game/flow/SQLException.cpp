/*
 * Prefixes SQLite's error text and drops one trailing newline from the finished message.
 */
#include "game/flow/SQLException.h"

SQLiteException::SQLiteException(const char* text)
{
    m_message = "SQLite error: ";
    m_message += text;
    const int length = m_message.GetLength();
    if (length > 0 && m_message.GetText()[length - 1] == '\n')
        m_message.RemoveFromEnd(1);
}
