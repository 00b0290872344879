/*
 * Does the sizing arithmetic and bucket storage for hash tables. A table turns its entry count
 * into a bucket count, allocates that many zeroed lines, then takes its grow and shrink limits
 * from the same count. No state is kept here.
 */
#include "core/THashMap.h"

#include <algorithm>
#include <iterator>

namespace hashmap {
namespace {

constexpr uint32_t kPrimes[] = {
    17,      23,      29,      37,      41,      53,      67,      83,      103,      131,
    163,     211,     257,     331,     409,     521,     647,     821,     1031,     1291,
    1627,    2053,    2591,    3251,    4099,    5167,    6521,    8209,    10331,    13007,
    16411,   20663,   26017,   32771,   41299,   52021,   65537,   82571,   104033,   131101,
    165161,  208067,  262147,  330287,  416147,  524309,  660563,  832291,  1048583,  1321139,
    1664543, 2097169, 2642257, 3329023, 4194319, 5284493, 6658049, 8388617, 10568993, 13316089,
};

// Float to unsigned without the undefined conversion of values out of range.
uint32_t SaturatedUnsigned(float value)
{
    // Written as a negation so that NaN, as from 0 / 0, also gives 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

} // namespace

uint32_t ComputeBucketCount(int count, float optimalLoad)
{
    const uint32_t wanted = SaturatedUnsigned(static_cast<float>(count) / optimalLoad);
    if (wanted <= kDefaultBucketCount)
        return kDefaultBucketCount;
    // 100 entries at load 0.75 want 133, which rounds up to 163.
    const uint32_t* prime = std::lower_bound(std::begin(kPrimes), std::end(kPrimes), wanted);
    // Counts beyond the last prime stay unrounded.
    return prime == std::end(kPrimes) ? wanted : *prime;
}

int Threshold(uint32_t buckets, float factor)
{
    // 17 buckets at 2.25 give 38, so the 39th entry grows the table.
    const uint32_t value = SaturatedUnsigned(static_cast<float>(buckets) * factor);
    return value > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(value);
}

void* AllocateBucketArray(uint32_t count)
{
    if (count > kMaxBucketCount)
        ThrowEngineException(QDV_EXCEPTION_OUT_OF_MEMORY);
    const size_t bytes = static_cast<size_t>(count) * kBucketBytes;
    void* buckets = ::operator new[](bytes, std::align_val_t{kBucketBytes});
    std::memset(buckets, 0, bytes);
    return buckets;
}

// The alignment must match the allocation's; null is a no-op.
void FreeBucketArray(void* buckets)
{
    ::operator delete[](buckets, std::align_val_t{kBucketBytes});
}

} // namespace hashmap
