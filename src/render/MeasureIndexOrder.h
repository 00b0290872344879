#pragma once
// MeasureIndexOrder gives the statistics by which an index order is judged: how often the
// 4096-byte page of the vertex data changes, how many lookups hit an 18-entry first-in,
// first-out vertex cache, and, for a strip, how many of its triangles are degenerate.

#include <cstdint>

constexpr int kPrimitiveTriangleList = 4;
constexpr int kPrimitiveTriangleStrip = 5;

// 'vertexSize' is the stride of the vertex data in bytes. A page counts as a change when it is
// above the current one or more than one below it; the count starts at 1. Degenerate triangles
// are counted for kPrimitiveTriangleStrip only.
void MeasureIndexOrder(int primitiveType, int vertexSize, const uint16_t* indices, int count,
                       int& degenerateCount, int& cacheHits, int& pageChanges);
