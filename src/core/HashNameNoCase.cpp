/*
 * Folds both hashing and comparison through FoldAsciiUpper, so names that compare equal also hash
 * alike, as a hash table needs.
 */
#include "core/HashNameNoCase.h"

#include "core/XString.h"

uint32_t HashNameNoCase(const char* name)
{
    uint32_t hash = 0;
    if (!name)
        return hash;
    for (; *name; ++name) {
        const signed char c = static_cast<signed char>(FoldAsciiUpper(*name));
        hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(c));
    }
    return hash;
}

bool NamesEqualNoCase(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        if (FoldAsciiUpper(*a) != FoldAsciiUpper(*b))
            return false;
        // The bytes matched, so both texts end here together.
        if (!*a)
            return true;
    }
}
