/*
 * Scans key/value text between a cursor and an end pointer, picking out sections, braces and
 * values. MatchSection stops on the brace that MatchOpenBrace then consumes. The Read functions
 * share ReadValue, which matches the key, copies the text into a bounded buffer, converts it and
 * steps to the next line.
 */
#include "core/XKeyValueScanner.h"

#include "core/XNumberText.h"

#include <cstring>

namespace {

// Only the word's own length is compared, so "DVD" also matches the start of "DVDX"; the caller's
// test for '=' or '{' turns the longer word down.
bool MatchWordNoCase(const char*& cursor, const char* end, const char* word)
{
    const size_t length = std::strlen(word);
    if (static_cast<size_t>(end - cursor) < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (FoldAsciiUpper(cursor[i]) != FoldAsciiUpper(word[i]))
            return false;
    }
    cursor += length;
    return true;
}

bool MatchBrace(const char*& cursor, const char* end, char brace)
{
    const char* at = cursor;
    if (!SkipBlanks(at, end))
        return true;
    if (*at != brace)
        return false;
    cursor = at;
    // Whatever follows the brace on its line is skipped with it, so a key there is not read.
    NextLine(cursor, end);
    return true;
}

// The characters up to the first ';' or the end, cut at the maximum length. The cursor is
// left after them.
int ReadValueText(const char*& cursor, const char* end, char (&text)[kMaxKeyValueLength + 1])
{
    int length = 0;
    while (cursor < end && *cursor != ';' && length < kMaxKeyValueLength)
        text[length++] = *cursor++;
    text[length] = 0;
    return length;
}

template <class Store>
bool ReadValue(const char*& cursor, const char* end, const char* key, Store store)
{
    if (!MatchKeyEquals(cursor, end, key))
        return false;
    char text[kMaxKeyValueLength + 1];
    ReadValueText(cursor, end, text);
    store(text);
    // The result is ignored, so a last line without a line feed still counts as read. Text beyond
    // the ';' or the length cut is skipped here.
    NextLine(cursor, end);
    return true;
}

} // namespace

bool MatchSection(const char*& cursor, const char* end, const char* keyword)
{
    const char* at = cursor;
    SkipBlanks(at, end);
    if (!MatchWordNoCase(at, end, keyword))
        return false;
    SkipBlanks(at, end);
    // One line end at most is crossed between the name and its brace.
    if (at < end && (*at == '\r' || *at == '\n')) {
        NextLine(at, end);
        SkipBlanks(at, end);
    }
    if (at >= end || *at != '{')
        return false;
    cursor = at;
    return true;
}

bool MatchOpenBrace(const char*& cursor, const char* end)
{
    return MatchBrace(cursor, end, '{');
}

bool MatchCloseBrace(const char*& cursor, const char* end)
{
    return MatchBrace(cursor, end, '}');
}

bool MatchKeyEquals(const char*& cursor, const char* end, const char* key)
{
    // This moves the caller's own cursor, so even a failed match leaves the leading blanks
    // consumed; the rest is tried on a copy.
    SkipBlanks(cursor, end);
    const char* at = cursor;
    if (!MatchWordNoCase(at, end, key))
        return false;
    SkipBlanks(at, end);
    if (at >= end || *at != '=')
        return false;
    ++at;
    SkipBlanks(at, end);
    cursor = at;
    return true;
}

bool ReadIntValue(const char*& cursor, const char* end, const char* key, int& value)
{
    return ReadValue(cursor, end, key, [&](const char* text) { value = TextToInt(text); });
}

bool ReadFloatValue(const char*& cursor, const char* end, const char* key, float& value)
{
    return ReadValue(cursor, end, key, [&](const char* text) { value = TextToFloat(text); });
}

bool ReadStringValue(const char*& cursor, const char* end, const char* key, XString& value)
{
    return ReadValue(cursor, end, key, [&](const char* text) { value = text; });
}
