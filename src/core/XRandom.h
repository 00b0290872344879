#pragma once
// The engine's two shared pseudo-random generators. Each has one process-wide state that all
// its users share; they run on the game thread and are not synchronised. Both start from
// 0x2470CEC6 and are reseeded once from the calendar time when the engine loads. Not for
// anything that must be secret or unpredictable.
//   NextRandom: integer draws; callers reduce the 32-bit value modulo their range.
//   FastRandom: float draws, a multiply and an add inlined at every use.

#include <cstdint>
#include <cstring>

constexpr uint32_t kSharedRandomStartState = 0x2470CEC6u;

// state = low 32 bits of p = state × 1103515245 + 12345 (64-bit); returns bits 16 to 47 of p.
uint32_t NextRandom();
uint32_t GetNextRandomState();
void SetNextRandomState(uint32_t state);

struct FastRandom {
    static inline uint32_t s_state = kSharedRandomStartState;

    static uint32_t NextU32()
    {
        s_state = s_state * 1664525u + 1013904223u;
        return s_state;
    }
    // [0, 1): the low 23 bits of the next state as the mantissa of a float in [1, 2), minus 1.
    static float Random01()
    {
        const uint32_t bits = 0x3F800000u | (NextU32() & 0x007FFFFFu);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value - 1.0f;
    }
    // [min, max).
    static float RandomRange(float min, float max) { return min + (max - min) * Random01(); }
};

// Stores 'seed' as the state of both shared generators and seeds the C library's rand.
void SeedSharedRandomGenerators(uint32_t seed);
// A seed of its own for generator number 'stream' (a Mersenne twister of some owner) from the
// run's seed: equal inputs give equal seeds, neighbouring streams unrelated ones.
uint32_t DeriveSeed(uint32_t runSeed, uint32_t stream);

// An index in [0, count) drawn with FastRandom, with probability proportional to its
// non-negative weight. A count of 1 returns 0 without drawing; a zero weight can still win a
// draw of exactly 0.
int PickWeightedIndex(int count, const float* weights);
