#pragma once
// How THashMap hashes and compares its keys. Integer keys hash to themselves (the engine's
// integer keys are already name hashes or small ids); pointers hash by address. Engine-string
// keys hash with HashNameNoCase and compare with NamesEqualNoCase, so every string-keyed table
// ignores ASCII case; they are looked up by plain text, without building a string.
// 'ArgType' is what lookups take.

#include "core/HashNameNoCase.h"
#include "core/XString.h"

#include <cstdint>
#include <type_traits>

template <class K, class Enable = void>
struct THashKeyTraits;

template <class K>
struct THashKeyTraits<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
    using ArgType = K;
    static uint32_t Hash(K key)
    {
        const uint64_t bits = static_cast<uint64_t>(key);
        return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
    }
    static bool Equal(K a, K b) { return a == b; }
};

template <class P>
struct THashKeyTraits<P*> {
    using ArgType = P*;
    static uint32_t Hash(const P* key)
    {
        // Blocks are 16-byte aligned: the low bits carry nothing.
        const uint64_t bits = reinterpret_cast<uintptr_t>(key) >> 4;
        return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
    }
    static bool Equal(const P* a, const P* b) { return a == b; }
};

template <>
struct THashKeyTraits<XString> {
    using ArgType = const char*;
    static uint32_t Hash(const char* key) { return HashNameNoCase(key); }
    static bool Equal(const XString& stored, const char* key) { return NamesEqualNoCase(stored.GetText(), key); }
};
