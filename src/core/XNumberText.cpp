/*
 * Writes and reads numbers without regard to the process locale. Writing goes through XTextWriter,
 * whose Append does the bounded copying for the other append methods; reading uses the strto
 * functions with an explicit "C" locale. The scanners move a cursor to where the last number ended
 * and let the parser skip the white space before the next.
 */
#include "core/XNumberText.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The "C" locale for the parsers, so that a process locale with "," decimals changes nothing.
locale_t CLocale()
{
    // Created on first use, then shared by later calls and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

// A size of 4 puts m_last at buffer + 3, leaving room for three characters. With size 0 it stays
// null, and Append then returns before touching the buffer.
XTextWriter::XTextWriter(char* buffer, size_t size)
    : m_buffer(buffer), m_cursor(buffer), m_last(size > 0 ? buffer + size - 1 : nullptr)
{
    if (m_last)
        *m_cursor = 0;
}

void XTextWriter::Append(const char* text)
{
    if (!m_last || !text)
        return;
    while (*text && m_cursor < m_last)
        *m_cursor++ = *text++;
    *m_cursor = 0;
}

void XTextWriter::AppendChar(char c)
{
    const char text[2] = {c, 0};
    Append(text);
}

void XTextWriter::AppendInt(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room. It
    // writes no terminator, hence the byte held back.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = 0;
    Append(text);
}

void XTextWriter::AppendUInt(uint32_t value)
{
    char text[16];
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = 0;
    Append(text);
}

void XTextWriter::AppendG(double value)
{
    // to_chars with a precision is printf's "%.6g" in the "C" locale.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::general, 6);
    *result.ptr = 0;
    Append(text);
}

void XTextWriter::AppendGs(const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            AppendChar(' ');
        AppendG(values[i]);
    }
}

char* IntToText(int32_t value, char* buffer, size_t size)
{
    XTextWriter out(buffer, size);
    out.AppendInt(value);
    return buffer;
}

int32_t TextToInt(const char* text)
{
    // strtol in the "C" locale reads exactly what atoi reads; its range is wider than 32 bits.
    const long long value = strtoll_l(OrEmpty(text), nullptr, 10, CLocale());
    // "3000000000" gives 2147483647. Longer digit strings clamp too, as strtoll stops at its own
    // 64-bit limits.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

float TextToFloat(const char* text)
{
    return static_cast<float>(strtod_l(OrEmpty(text), nullptr, CLocale()));
}

int ScanFloats(const char* text, float* values, int count)
{
    const char* cursor = OrEmpty(text);
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const float value = strtof_l(cursor, &end, CLocale());
        // Nothing was consumed, so "1.5 x 2" stores 1.5 and returns 1, leaving the later values
        // untouched.
        if (end == cursor)
            return i;
        values[i] = value;
        cursor = end;
    }
    return count;
}

int ScanUInts(const char* text, uint32_t* values, int count)
{
    const char* cursor = OrEmpty(text);
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const unsigned long long value = strtoull_l(cursor, &end, 10, CLocale());
        if (end == cursor)
            return i;
        // Keeps the low 32 bits, so "-1" becomes 4294967295.
        values[i] = static_cast<uint32_t>(value);
        cursor = end;
    }
    return count;
}
