#pragma once
// XMersenneTwister, an MT19937 generator (1998 seeding) with a state of its own, for the
// objects that want their own stream of draws. Belongs to its owner's thread. Not for
// anything that must be secret or unpredictable.

#include <cstdint>

class XMersenneTwister {
public:
    static constexpr int kStateWords = 624;

    // Never seeded: the first draw seeds with 4357.
    XMersenneTwister() = default;

    // Restarts the sequence. A value of 0 seeds with this object's own address (its low
    // 32 bits), so two generators seeded with 0 differ.
    void Seed(uint32_t value);
    // A draw in [0, n); n = 0 returns 0 without drawing.
    uint32_t Next(uint32_t n);

    uint32_t GetSeed() const { return m_seed; }

private:
    static constexpr int kNeverSeeded = kStateWords + 1;
    void Regenerate();

    uint32_t m_seed = 0;
    uint32_t m_state[kStateWords] = {};
    int m_index = kNeverSeeded;  // next word to temper; kStateWords means regenerate first
};
