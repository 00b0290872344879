#pragma once
// The two vertex layouts of immediate screen-space and line drawing: position, colour and
// texture coordinates (24 bytes) and position with colour (16 bytes), both as the device reads
// them from user memory.

#include <cstdint>

struct XScreenVertex {
    float x, y, z;
    uint32_t colour;  // A8R8G8B8
    float u, v;
};
static_assert(sizeof(XScreenVertex) == 24);

struct XLineVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(XLineVertex) == 16);

// The flexible formats of the two layouts, for a device without the declarations.
constexpr uint32_t kScreenVertexFVF = 0x142;  // position | diffuse | one texture set
constexpr uint32_t kLineVertexFVF = 0x42;     // position | diffuse
