#pragma once
// printf-style formatting of wide (16-bit) text. The conversions follow the wide printf of the
// platform the engine was written for: %s and %c take wide text, %S, %hs and %hc take 8-bit
// text, %ls and %lc wide text; numbers format as in printf ("C" locale). %n is not supported
// and writes nothing. Every write is bounded by the buffer and always terminated.

#include <cstdarg>
#include <cstddef>

// Writes at most 'count' characters including the terminator. Returns the characters written
// without the terminator, or -1 when the text was cut (the buffer then holds the cut text).
int FormatWideNV(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int FormatWideN(char16_t* buffer, size_t count, const char16_t* format, ...);

// The form without a count takes the buffer's size from its type.
template <size_t N>
int FormatWide(char16_t (&buffer)[N], const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatWideNV(buffer, N, format, args);
    va_end(args);
    return result;
}

// The value as wide decimal text with commas between groups of three digits: -1234 gives
// "-1,234". 32 characters hold every value; a smaller buffer gets the cut, terminated text.
void FormatNumberWithCommas(char16_t* out, size_t outChars, int value);

template <size_t N>
void FormatNumberWithCommas(char16_t (&out)[N], int value)
{
    FormatNumberWithCommas(out, N, value);
}
