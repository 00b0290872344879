#include "core/XRandom.h"

#include <cstdlib>

namespace {

uint32_t g_nextRandomState = kSharedRandomStartState;

} // namespace

uint32_t NextRandom()
{
    const uint64_t p = static_cast<uint64_t>(g_nextRandomState) * 1103515245u + 12345u;
    g_nextRandomState = static_cast<uint32_t>(p);
    // All 32 result bits are used, unlike the C library's 15-bit form.
    return static_cast<uint32_t>(p >> 16);
}

uint32_t GetNextRandomState() { return g_nextRandomState; }

void SetNextRandomState(uint32_t state) { g_nextRandomState = state; }

void SeedSharedRandomGenerators(uint32_t seed)
{
    g_nextRandomState = seed;
    FastRandom::s_state = seed;
    std::srand(seed);
}

uint32_t DeriveSeed(uint32_t runSeed, uint32_t stream)
{
    // The splitmix64 finaliser over both words.
    uint64_t z = (static_cast<uint64_t>(stream) << 32 | runSeed) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

int PickWeightedIndex(int count, const float* weights)
{
    if (count == 1)
        return 0;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += weights[i];
    const float r = FastRandom::Random01() * sum;
    float running = 0.0f;
    for (int i = 0; i < count; ++i) {
        running += weights[i];
        if (running >= r)
            return i;
    }
    return 0;  // rounding left the running total short of the draw
}
