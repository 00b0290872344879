#include "objects/XEnumNameTable.h"

#include "core/HashNameNoCase.h"

const char* XEnumNameTable::NameOf(int value) const
{
    if (!names)
        return nullptr;
    // In 64 bits, so that no stored value can wrap into the table.
    const int64_t index = static_cast<int64_t>(value) - first;
    if (index < 0 || index >= count)
        return nullptr;
    return names[index];
}

bool XEnumNameTable::FindValue(const char* text, int& value) const
{
    if (!names || !text)
        return false;
    for (int i = 0; i < count; ++i) {
        if (NamesEqualNoCase(text, names[i])) {
            value = first + i;
            return true;
        }
    }
    return false;
}
