#include "core/XString.h"

#include <cstdio>

template <>
void XStringT<char>::FormatV(const char* format, va_list args)
{
    if (!format) {
        Clear();
        return;
    }
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0) {
        Clear();
        return;
    }
    if (m_data->capacity < needed) {
        XStringData* old = m_data;
        Allocate(needed);
        FreeData(old);
    }
    std::vsnprintf(m_data->text, static_cast<size_t>(needed) + 1, format, args);
    m_data->length = needed;
}
