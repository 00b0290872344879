/*
 * Steps texture animation records by hand and checks their offsets, tiles and blend weights. The
 * values are mostly halves and quarters, which floats hold exactly, so plain equality works.
 */
#include "render/XAnimationUV.h"

#include <gtest/gtest.h>

namespace {

TEST(XAnimationUV, NewRecordAndSpeed)
{
    XAnimationUV a;
    EXPECT_EQ(a.type, ANIMUV_NONE);
    EXPECT_EQ(a.tileRect, (XTileRect{0, 0, 1, 1}));
    EXPECT_EQ(a.frameTime, 1.0f);
    // A speed this close to zero is stored as 0 and leaves the frame time alone. Otherwise the
    // frame time is 1 / (6 x |speed|): -2 gives 1/12.
    a.SetSpeed(0.0005f);
    EXPECT_EQ(a.speed, 0.0f);
    EXPECT_EQ(a.frameTime, 1.0f);
    a.SetSpeed(-2.0f);
    EXPECT_EQ(a.speed, -2.0f);
    EXPECT_FLOAT_EQ(a.frameTime, 1.0f / 12.0f);
}

TEST(XAnimationUV, ScrollingWrapsBelowOne)
{
    XAnimationUV a;
    a.type = ANIMUV_OFFSETUV;
    a.SetSpeed(0.5f);
    a.Update(1.0f, false);
    EXPECT_EQ(a.offsetU, 0.5f);
    EXPECT_EQ(a.offsetV, 0.5f);
    a.Update(1.0f, false);
    // 0.5 + 0.5 reaches 1, which wraps to 0.
    EXPECT_EQ(a.offsetU, 0.0f);
    a.type = ANIMUV_OFFSETV;
    a.Update(1.0f, false);
    EXPECT_EQ(a.offsetU, 0.0f);
    EXPECT_EQ(a.offsetV, 0.5f);
    // With no animation, an update puts the offset back to 0.
    a.type = ANIMUV_NONE;
    a.Update(1.0f, false);
    EXPECT_EQ(a.offsetV, 0.0f);
}

TEST(XAnimationUV, TilesWalkColumnsThenRowsAndWrap)
{
    XAnimationUV a;
    a.type = ANIMUV_TILED;
    a.tilesU = 4;
    a.tilesV = 2;
    a.SetSpeed(1.0f / 6.0f);  // one tile a second
    const struct {
        uint32_t column, row;
    } expected[] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}};
    for (const auto& e : expected) {
        // Time is carried over between updates: two halves make up the one-second frame.
        a.Update(0.5f, false);  // half a frame: nothing moves
        a.Update(0.5f, true);
        EXPECT_EQ(a.tileU, e.column);
        EXPECT_EQ(a.tileV, e.row);
        EXPECT_EQ(a.tileRect, (XTileRect{e.column / 4.0f, e.row / 2.0f, (e.column + 1) / 4.0f, (e.row + 1) / 2.0f}));
    }
    // The next tile after (0, 0) is (1, 0).
    EXPECT_EQ(a.nextTileRect, (XTileRect{0.25f, 0.0f, 0.5f, 0.5f}));
    // Reset goes back to the first tile and the full rectangle but keeps the grid size.
    a.Reset();
    EXPECT_EQ(a.tileU, 0u);
    EXPECT_EQ(a.tileRect, (XTileRect{0, 0, 1, 1}));
    EXPECT_EQ(a.tilesU, 4u);
}

TEST(XAnimationUV, TileRectsForOtherUsers)
{
    XAnimationUV a;
    a.tilesU = 4;
    a.tilesV = 2;
    // Tile 5 of a 4 x 2 grid is column 1, row 1. Numbers wrap at 8, so 9 is tile 1.
    EXPECT_EQ(a.GetTileRect(5), (XTileRect{0.25f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(a.GetTileRect(9), a.GetTileRect(1));
    EXPECT_EQ(a.GetTileRectAt(0.5f), a.GetTileRect(4));
    float weight = 0.0f;
    // a = 0.5 × (1 × 8 - 1) = 3.5: tile 3 or 4, weight 0.5
    EXPECT_EQ(a.GetBlendTileRect(0.5f, 1.0f, false, weight), a.GetTileRect(3));
    EXPECT_EQ(weight, 0.5f);
    EXPECT_EQ(a.GetBlendTileRect(0.5f, 1.0f, true, weight), a.GetTileRect(4));

    XAnimationUV single;
    single.tilesU = 1;
    single.tilesV = 1;
    // A single tile has nothing to blend with: the default rectangle and full weight.
    EXPECT_EQ(single.GetTileRect(3), (XTileRect{}));
    EXPECT_EQ(single.GetBlendTileRect(0.7f, 2.0f, true, weight), (XTileRect{}));
    EXPECT_EQ(weight, 1.0f);
}

} // namespace
