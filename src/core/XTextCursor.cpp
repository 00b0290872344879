/*
 * Moves the caller's cursor forward through a bounded character range, testing it against 'end'
 * before each read.
 */
#include "core/XTextCursor.h"

bool SkipBlanks(const char*& cursor, const char* end)
{
    while (cursor < end && (*cursor == ' ' || *cursor == '\t'))
        ++cursor;
    return cursor < end;
}

bool SkipToNextLine(const char*& cursor, const char* end)
{
    while (cursor < end) {
        if (*cursor++ == '\n')
            return true;
    }
    return false;
}
