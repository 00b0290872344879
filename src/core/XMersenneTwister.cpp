/*
 * Renews a 624-word state in bulk and tempers one word per draw. Seed leaves the index at the end,
 * so the next draw regenerates first.
 */
#include "core/XMersenneTwister.h"

#include <cstdint>

void XMersenneTwister::Seed(uint32_t value)
{
    if (value == 0)
        value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    m_seed = value;
    m_state[0] = value;
    for (int i = 1; i < kStateWords; ++i)
        m_state[i] = 69069u * m_state[i - 1];
    m_index = kStateWords;
}

void XMersenneTwister::Regenerate()
{
    constexpr int kShift = 397;
    // Works in place: from k = 227 on, the shifted index wraps to words already renewed in this
    // pass.
    for (int k = 0; k < kStateWords; ++k) {
        const uint32_t y = (m_state[k] & 0x80000000u) | (m_state[(k + 1) % kStateWords] & 0x7FFFFFFFu);
        m_state[k] = m_state[(k + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    m_index = 0;
}

uint32_t XMersenneTwister::Next(uint32_t n)
{
    if (n == 0)
        return 0;
    if (m_index >= kStateWords) {
        // The marker, 625, passes the test above too. Seeding must come first, because an all-zero
        // state regenerates to zeros.
        if (m_index == kNeverSeeded)
            Seed(4357);
        Regenerate();
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y % n;
}
