#pragma once
// BuildTriangleStrips turns a 16-bit triangle list into one triangle strip ordered for an
// 18-entry vertex cache, or, on request, into a triangle list in that order. Three passes build
// strips with different rules (look-ahead and swaps, swaps only, neither) and the pass whose
// result costs least is kept, the earlier pass on ties. Every input triangle comes back exactly
// once and in its winding; the strip's joins are degenerate triangles.

#include <cstdint>
#include <memory>

// Join whole strips one after another; without it strips are cut into pieces of at most 18
// triangles, which are joined in cache order.
constexpr int kStripJoinWholeStrips = 1;
// Return a triangle list (the strip converted by StripToTriangleList) instead of a strip.
constexpr int kStripConvertToList = 2;

// Returns the output's index count, 0 (with nothing written) when there are no triangles or no
// indices. 'outIndices' receives a new block of that many indices. 'outCount', when given,
// receives the number of primitives to draw: triangles of the list, or strip index count - 2.
int BuildTriangleStrips(int triangleCount, const uint16_t* indices, int* outCount,
                        std::unique_ptr<uint16_t[]>& outIndices, int flags);
