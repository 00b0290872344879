#pragma once
// Cursor helpers over a character range of a text file held in memory. 'end' is one past the
// last character; no terminator is needed.

// Advances over blanks and tabs. True when it stops on another character before 'end'.
bool SkipBlanks(const char*& cursor, const char* end);
// Advances until past the next line feed (true), or to 'end' when there is none (false).
bool SkipToNextLine(const char*& cursor, const char* end);
