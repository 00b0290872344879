#pragma once
// StripToTriangleList expands a triangle strip into a triangle list with every triangle in its
// drawn winding: triangles with two equal indices are skipped, and a triangle whose third index
// stands at an odd position has its first two indices swapped.

#include <cstdint>

// 'list' must hold 3 x (stripIndexCount - 2) entries. Returns the list's index count.
int StripToTriangleList(int stripIndexCount, const uint16_t* strip, uint16_t* list);
