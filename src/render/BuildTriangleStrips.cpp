#include "render/BuildTriangleStrips.h"

#include "render/StripToTriangleList.h"
#include "render/XStripBuilder.h"
#include "render/XStripJoiner.h"
#include "render/XVertexCache.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr XStripPassParams kPasses[] = {
    {1024, true, true},
    {1024, false, true},
    {1024, false, false},
};

int64_t CostOf(const std::vector<uint16_t>& joined, int triangleCount, int flags)
{
    const int64_t indexCount = int64_t(joined.size());
    if (flags & kStripJoinWholeStrips)
        return indexCount;
    const int64_t misses = CountCacheMisses(joined.data(), int(joined.size()));
    if (flags & kStripConvertToList)
        return misses;
    return 2 * (5 * misses + indexCount - triangleCount) - 4;
}

} // namespace

int BuildTriangleStrips(int triangleCount, const uint16_t* indices, int* outCount,
                        std::unique_ptr<uint16_t[]>& outIndices, int flags)
{
    if (triangleCount <= 0 || !indices)
        return 0;

    const bool wholeStrips = (flags & kStripJoinWholeStrips) != 0;
    const XTriangleAdjacency adjacency(indices, triangleCount);
    XStripBuilder builder(adjacency);
    std::vector<uint16_t> best;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    for (const XStripPassParams& pass : kPasses) {
        const std::vector<XStrip> strips = builder.BuildStrips(pass, wholeStrips);
        std::vector<uint16_t> joined =
            wholeStrips ? XStripJoiner::JoinWholeStrips(strips) : XStripJoiner::JoinPieces(strips, adjacency);
        const int64_t cost = CostOf(joined, triangleCount, flags);
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(joined);
        }
    }

    int primitives = int(best.size()) - 2;
    if (flags & kStripConvertToList) {
        std::vector<uint16_t> list(3 * best.size());
        list.resize(StripToTriangleList(int(best.size()), best.data(), list.data()));
        best = std::move(list);
        primitives = int(best.size()) / 3;
    }

    outIndices.reset(new uint16_t[best.size()]);
    std::memcpy(outIndices.get(), best.data(), best.size() * sizeof(uint16_t));
    if (outCount)
        *outCount = primitives;
    return int(best.size());
}
