#pragma once
// The exceptions of the SQL layer. Every SQL failure is thrown as one of these, by value, and
// caught by reference to SQLException; the message carries the database's own error text and,
// where a statement failed, the statement itself.

#include "core/XString.h"

class SQLException {
public:
    explicit SQLException(const char* message) : m_message(message) {}
    virtual ~SQLException() = default;

    virtual XString GetMessage() const { return m_message; }

protected:
    SQLException() = default;

    XString m_message;
};

class SQLiteException : public SQLException {
public:
    // The message is "SQLite error: " and the text, less one trailing newline.
    explicit SQLiteException(const char* text);
};
