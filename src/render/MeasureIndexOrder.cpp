#include "render/MeasureIndexOrder.h"

#include "render/XVertexCache.h"

void MeasureIndexOrder(int primitiveType, int vertexSize, const uint16_t* indices, int count,
                       int& degenerateCount, int& cacheHits, int& pageChanges)
{
    degenerateCount = 0;
    cacheHits = 0;
    pageChanges = 1;
    if (!indices || count <= 0)
        return;

    int64_t currentPage = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t page = (int64_t(indices[i]) * vertexSize) >> 12;
        if (page > currentPage || page < currentPage - 1) {
            currentPage = page;
            ++pageChanges;
        }
        if (primitiveType == kPrimitiveTriangleStrip && i >= 2) {
            const uint16_t a = indices[i - 2], b = indices[i - 1], c = indices[i];
            if (a == b || b == c || a == c)
                ++degenerateCount;
        }
    }
    // Every lookup of a cached vertex is a hit here: what is not a miss is a hit.
    cacheHits = count - CountCacheMisses(indices, count);
}
