/*
 * Checks the engine's allocator, both called directly and behind operator new. Memory comes back
 * aligned to at least 16 bytes, and a request that cannot be met throws an exception kind by
 * value, except in the nothrow forms, which return null.
 */
#include "core/XMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>

namespace {

bool IsAligned16(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % 16 == 0;
}

TEST(EngineAlloc, EveryFormIs16ByteAligned)
{
    // Apart from 0 and 4096 these sizes are no multiples of 16, so the alignment cannot come from
    // the size itself.
    for (size_t size : {size_t{0}, size_t{1}, size_t{3}, size_t{17}, size_t{4096}}) {
        void* a = EngineAlloc(size);
        char* b = new char[size + 1];
        char* c = new (std::nothrow) char[size + 1];
        EXPECT_TRUE(IsAligned16(a)) << size;
        EXPECT_TRUE(IsAligned16(b)) << size;
        EXPECT_TRUE(IsAligned16(c)) << size;
        EngineFree(a);
        delete[] b;
        delete[] c;
    }
    EngineFree(nullptr);  // allowed
}

TEST(EngineAlloc, OverAlignedNewKeepsItsAlignment)
{
    struct alignas(64) Wide { char bytes[64]; };
    // A type aligned beyond the default makes C++17 pick the operator new that takes an alignment.
    Wide* w = new Wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
    delete w;
}

// Sizes no heap can give: the allocator must report, never hand back null.
// Volatile, so the compiler cannot see the size and warn about it.
volatile size_t kImpossible = std::numeric_limits<size_t>::max() - 4096;

TEST(EngineAlloc, FailureThrowsTheOutOfMemoryKind)
{
    EXPECT_THROW(EngineAlloc(kImpossible), QDV_EXCEPTION_TYPE);
    try {
        (void)::operator new(kImpossible);
        // Reached only when nothing was thrown; without it a plain return would pass unnoticed.
        FAIL() << "operator new returned";
    } catch (QDV_EXCEPTION_TYPE kind) {
        EXPECT_EQ(kind, QDV_EXCEPTION_OUT_OF_MEMORY);
    }
    try {
        (void)::operator new[](kImpossible);
        FAIL() << "operator new[] returned";
    } catch (QDV_EXCEPTION_TYPE kind) {
        EXPECT_EQ(kind, QDV_EXCEPTION_OUT_OF_MEMORY);
    }
}

TEST(EngineAlloc, NothrowFormsReturnNull)
{
    EXPECT_EQ(::operator new(kImpossible, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kImpossible, std::nothrow), nullptr);
}

TEST(EngineException, IsThrownByValueWithItsKind)
{
    // The kind goes in as an int and must arrive as the enum, or the catch would not match.
    for (int kind = 0; kind <= 4; ++kind) {
        try {
            ThrowEngineException(kind);
        } catch (QDV_EXCEPTION_TYPE caught) {
            EXPECT_EQ(static_cast<int>(caught), kind);
        }
    }
    EXPECT_FALSE(TryExpandInPlace(nullptr, 16));
}

} // namespace
