/*
 * Formats by measuring first and writing second, and lower-cases by rebuilding the text in chunks.
 */
#include "core/XString.h"

#include <cctype>
#include <cstdio>
#include <utility>

template <>
void XStringT<char>::FormatV(const char* format, va_list args)
{
    if (!format) {
        Clear();
        return;
    }
    // Measuring consumes a va_list, so it runs on a copy and leaves 'args' for the real write.
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0) {
        Clear();
        return;
    }
    // The shared empty record has capacity 0, so a non-empty result allocates here and never
    // writes into it.
    if (m_data->capacity < needed) {
        XStringData* old = m_data;
        Allocate(needed);
        FreeData(old);
    }
    std::vsnprintf(m_data->text, static_cast<size_t>(needed) + 1, format, args);
    m_data->length = needed;
}

void LowerAscii(XString& text)
{
    XString lowered;
    char chunk[256];
    int n = 0;
    for (const char* c = text.GetText(); *c; ++c) {
        chunk[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        // Appending grows to the exact length each time, so bytes go in batches: 600 characters
        // take three appends.
        if (n == static_cast<int>(sizeof(chunk))) {
            lowered.AppendBuffer(chunk, n);
            n = 0;
        }
    }
    lowered.AppendBuffer(chunk, n);
    text = std::move(lowered);
}
