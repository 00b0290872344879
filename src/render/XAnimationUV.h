#pragma once
// XAnimationUV, the texture-coordinate animation of an effect: scrolling offsets (types 1 to
// 3) or a walk over the tiles of a grid (type 4), advanced once per drawn frame by the effect
// that owns it. The effect copies type, speed and tile counts from its parameter block after
// every load. Plain value; game thread.

#include "objects/XTraitEnums.h"

#include <cstdint>

struct XTileRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    bool operator==(const XTileRect&) const = default;
};

class XAnimationUV {
public:
    EAnimationUVType type = ANIMUV_NONE;
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    XTileRect tileRect;
    XTileRect nextTileRect;
    float speed = 0.0f;
    uint32_t tilesU = 0;
    uint32_t tilesV = 0;
    uint32_t tileU = 0;
    uint32_t tileV = 0;
    float timer = 0.0f;
    float frameTime = 1.0f;

    // |s| below 0.001 stops the animation (speed 0, frame time 1); otherwise the frame time
    // is 1 / (6 |s|).
    void SetSpeed(float s);
    // Offsets 0, tile rectangles whole, tile indices 0; type, speed, counts and timers stay.
    void Reset();
    // One frame of 'step' seconds; with 'computeNext' the tile after the new one is worked out
    // too. Callers skip it while the speed is not above 0.
    void Update(float step, bool computeNext);

    // Tile rectangles for other users; each is the whole texture with at most one tile in each
    // direction.
    XTileRect GetTileRect(uint32_t index) const;
    XTileRect GetTileRectAt(float fraction) const;
    // a = t × (k × tiles - 1): the tile floor(a), or ceil(a) when 'upper'; 'weight' receives
    // 1 - frac(a).
    XTileRect GetBlendTileRect(float t, float k, bool upper, float& weight) const;
    // Selects the cell (column, row) of the tile grid: the texture rectangle becomes that
    // cell's. False, and nothing changed, for a grid of no columns or rows or a cell outside.
    bool SelectCell(int32_t column, int32_t row);

private:
    XTileRect RectOf(uint32_t column, uint32_t row) const;
    void StepTile(uint32_t& column, uint32_t& row) const;
};
