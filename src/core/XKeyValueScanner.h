#pragma once
// Scanning of block-structured key/value text held in memory:
//
//     QDV
//     {
//         DVD = 1;          text after the ';' is a comment
//         Build = abc;
//     }
//
// Every function takes the cursor by reference and the end of the text; no terminator is
// needed. Keys and section names compare without regard to ASCII case over their own length,
// and must be followed by "=" (keys) or "{" (sections), so a longer word is never taken for
// them. A value runs to the first ";" (possibly over line ends), at most 255 characters.

#include "core/XString.h"
#include "core/XTextCursor.h"

constexpr int kMaxKeyValueLength = 255;

// Advances past the next line feed; false when the end comes first.
inline bool NextLine(const char*& cursor, const char* end)
{
    return SkipToNextLine(cursor, end);
}

// The section name, then "{" on the same or the next line. Leaves the cursor on the "{";
// unchanged on failure.
bool MatchSection(const char*& cursor, const char* end, const char* keyword);
// A "{" (or "}") after blanks: the cursor moves past its line. At the end of the text the
// answer is true and nothing moves, so an unclosed block simply ends there.
bool MatchOpenBrace(const char*& cursor, const char* end);
bool MatchCloseBrace(const char*& cursor, const char* end);
// Blanks, the key, blanks, "=", blanks. On success the cursor is on the value.
bool MatchKeyEquals(const char*& cursor, const char* end, const char* key);

// The key's value, then on to the next line. False (value untouched) when the key does not
// match.
bool ReadIntValue(const char*& cursor, const char* end, const char* key, int& value);
bool ReadFloatValue(const char*& cursor, const char* end, const char* key, float& value);
bool ReadStringValue(const char*& cursor, const char* end, const char* key, XString& value);
