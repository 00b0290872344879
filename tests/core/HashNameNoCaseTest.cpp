#include "core/HashNameNoCase.h"

#include <gtest/gtest.h>

namespace {

struct HashCase {
    const char* name;
    uint32_t hash;
};

const HashCase kHashes[] = {
    {"", 0},
    {nullptr, 0},
    {"abc", 73030},
    {"ABC", 73030},              // case folds
    {"aBc", 73030},
    {"\xE9", 0xFFFFFFE9u},       // high bytes count as signed
    {"a\xE9", 65u * 33u - 23u},
    {"[", 91},                   // '[' is not a letter, so it stays apart from '{'
    {"{", 123},
};

// The recurrence written out, over text that is already upper case.
uint32_t Recurrence(const char* text)
{
    uint32_t h = 0;
    for (; *text; ++text) {
        h = h * 33u + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(*text)));
    }
    return h;
}

TEST(HashNameNoCase, MatchesArchiveHashes)
{
    for (const HashCase& c : kHashes)
        EXPECT_EQ(HashNameNoCase(c.name), c.hash) << (c.name ? c.name : "(null)");
    // A long name wraps modulo 2^32; the upper-cased text hashes the same.
    EXPECT_EQ(HashNameNoCase("media\\PC\\rtgbin\\door.bin"), Recurrence("MEDIA\\PC\\RTGBIN\\DOOR.BIN"));
}

struct EqualCase {
    const char* a;
    const char* b;
    bool equal;
};

const EqualCase kEqual[] = {
    {"Global_Tex", "GLOBAL_TEX", true},
    {"abc", "abd", false},
    {"abc", "ab", false},
    {"", nullptr, true},
    {nullptr, nullptr, true},
    {"\xE9", "\xC9", false},     // only ASCII letters fold
    {"[", "{", false},
};

TEST(NamesEqualNoCase, IgnoresAsciiCaseOnly)
{
    for (const EqualCase& c : kEqual)
        EXPECT_EQ(NamesEqualNoCase(c.a, c.b), c.equal) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
}

} // namespace
