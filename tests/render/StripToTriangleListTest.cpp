/*
 * Checks that unrolling a strip swaps the first two indices of triangles at odd positions and
 * drops those with a repeated index.
 */
#include "render/StripToTriangleList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Case {
    const char* what;
    std::vector<uint16_t> strip;
    std::vector<uint16_t> list;
};

const Case kCases[] = {
    {"two triangles, the second swapped", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
    {"a repeated index yields nothing at its positions", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    {"a join with a parity fix", {0, 1, 2, 2, 5, 5, 5, 6, 7}, {0, 1, 2, 5, 6, 7}},
    {"too short for a triangle", {0, 1}, {}},
    {"only degenerates", {4, 4, 4, 4}, {}},
};

TEST(StripToTriangleList, Cases)
{
    for (const Case& c : kCases) {
        // n indices give at most n - 2 triangles, so 3n slots are enough; the returned index count
        // trims the list.
        std::vector<uint16_t> list(3 * c.strip.size());
        list.resize(StripToTriangleList(int(c.strip.size()), c.strip.data(), list.data()));
        EXPECT_EQ(list, c.list) << c.what;
    }
}

} // namespace
