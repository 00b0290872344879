#pragma once
// One strand's texel laid over what the fur texture holds, written plainly: the fur tests'
// reference and the fur benchmark's baseline both draw strands with it.

#include <algorithm>
#include <cstdint>

// 'coverage' is the strand's alpha at the texel, 'rgb' its colour.
inline void LayPlainStrandTexel(uint32_t& texel, uint32_t coverage, uint32_t rgb)
{
    const uint32_t oa = texel >> 24;
    if (oa == 0 || coverage == 255) {
        texel = (coverage << 24) | rgb;
    } else if (coverage != 0) {
        uint32_t mixed = 0;
        for (int shift : {16, 8, 0})
            mixed |= std::min((texel >> shift) & 0xFFu, (rgb >> shift) & 0xFFu) << shift;
        texel = (std::min(255u, oa + (255u - oa) * coverage / 255u) << 24) | mixed;
    }
}
