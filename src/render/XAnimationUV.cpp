/*
 * Update advances one of two animations, chosen by type: offsets that grow with speed and step, or
 * a timer that moves one tile on whenever a frame time has passed. SetSpeed derives that frame
 * time, so speed should be changed through it. StepTile and RectOf hold the grid arithmetic for
 * the walk, while the const getters compute rectangles from their arguments and the tile counts
 * without touching the walk's state.
 */
#include "render/XAnimationUV.h"

#include <cmath>

void XAnimationUV::SetSpeed(float s)
{
    speed = s;
    // Near zero the division below would give a huge or infinite frame time. A speed of 2 gives
    // 1/12 of a second per tile.
    if (std::fabs(s) < 0.001f) {
        speed = 0.0f;
        frameTime = 1.0f;
    } else {
        frameTime = 1.0f / (6.0f * std::fabs(s));
    }
}

void XAnimationUV::Reset()
{
    offsetU = offsetV = 0.0f;
    tileRect = XTileRect{};
    nextTileRect = XTileRect{};
    tileU = tileV = 0;
}

XTileRect XAnimationUV::RectOf(uint32_t column, uint32_t row) const
{
    const float u = static_cast<float>(tilesU), v = static_cast<float>(tilesV);
    return {column / u, row / v, (column + 1) / u, (row + 1) / v};
}

// Walks along a row, then down, and from the last tile back to the first.
void XAnimationUV::StepTile(uint32_t& column, uint32_t& row) const
{
    if (++column >= tilesU) {
        column = 0;
        if (++row >= tilesV)
            row = 0;
    }
}

void XAnimationUV::Update(float step, bool computeNext)
{
    switch (type) {
    case ANIMUV_NONE:
        offsetU = offsetV = 0.0f;
        tileRect = XTileRect{};
        return;
    case ANIMUV_OFFSETU:
    case ANIMUV_OFFSETV:
    case ANIMUV_OFFSETUV:
        tileRect = XTileRect{};
        if (type != ANIMUV_OFFSETV) {
            offsetU += speed * step;
            // The fraction at once: subtracting 1 at a time never ends for a huge offset.
            if (offsetU >= 1.0f)
                offsetU = std::fmod(offsetU, 1.0f);
        }
        if (type != ANIMUV_OFFSETU) {
            offsetV += speed * step;
            // The fraction at once: subtracting 1 at a time never ends for a huge offset.
            if (offsetV >= 1.0f)
                offsetV = std::fmod(offsetV, 1.0f);
        }
        return;
    default:
        break;
    }
    if (type != ANIMUV_TILED)
        return;
    offsetU = offsetV = 0.0f;
    // Zero counts must stop here, because RectOf divides by them.
    if (tilesU == 0 || tilesV == 0 || speed == 0.0f)
        return;
    timer += step;
    if (timer < frameTime)
        return;
    // Keeps the time left over, so tile changes don't drift; one call moves at most one tile.
    timer -= frameTime;
    if (tilesU == 1 && tilesV == 1) {
        tileRect = XTileRect{};
        nextTileRect = XTileRect{};
        return;
    }
    StepTile(tileU, tileV);
    tileRect = RectOf(tileU, tileV);
    if (computeNext) {
        // Steps copies, so the current tile stays where it is.
        uint32_t column = tileU, row = tileV;
        StepTile(column, row);
        nextTileRect = RectOf(column, row);
    }
}

// The timer is left alone, and a later tiled Update walks on from this cell. Negative values are
// refused before the casts to unsigned.
bool XAnimationUV::SelectCell(int32_t column, int32_t row)
{
    if (tilesU == 0 || tilesV == 0 || column < 0 || row < 0 || static_cast<uint32_t>(column) >= tilesU ||
        static_cast<uint32_t>(row) >= tilesV)
        return false;
    tileU = static_cast<uint32_t>(column);
    tileV = static_cast<uint32_t>(row);
    tileRect.u0 = static_cast<float>(column) / static_cast<float>(tilesU);
    tileRect.v0 = static_cast<float>(row) / static_cast<float>(tilesV);
    tileRect.u1 = tileRect.u0 + 1.0f / static_cast<float>(tilesU);
    tileRect.v1 = tileRect.v0 + 1.0f / static_cast<float>(tilesV);
    return true;
}

XTileRect XAnimationUV::GetTileRect(uint32_t index) const
{
    if (tilesU <= 1 && tilesV <= 1)
        return XTileRect{};
    // Catches a grid such as 0 x 4, which passes the test above but would divide by zero below.
    if (tilesU == 0 || tilesV == 0)
        return XTileRect{};
    // Indices past the end wrap: in a 4 x 2 grid 5 is column 1, row 1, and 8 is the first tile
    // again.
    return RectOf(index % tilesU, (index / tilesU) % tilesV);
}

XTileRect XAnimationUV::GetTileRectAt(float fraction) const
{
    if (tilesU <= 1 && tilesV <= 1)
        return XTileRect{};
    const float index = std::floor(fraction * static_cast<float>(tilesU * tilesV));
    return GetTileRect(index > 0.0f ? static_cast<uint32_t>(index) : 0u);
}

XTileRect XAnimationUV::GetBlendTileRect(float t, float k, bool upper, float& weight) const
{
    weight = 1.0f;
    if (tilesU <= 1 && tilesV <= 1)
        return XTileRect{};
    // With t 0.5, k 1 and 8 tiles a is 3.5: the lower tile is 3, the upper 4 and the weight 0.5.
    const float a = t * (k * static_cast<float>(tilesU * tilesV) - 1.0f);
    weight = 1.0f - (a - std::floor(a));
    const float index = upper ? std::ceil(a) : std::floor(a);
    return GetTileRect(index > 0.0f ? static_cast<uint32_t>(index) : 0u);
}
