/*
 * Converts extra-view rectangles from virtual-screen units to stored fractions, and from those to
 * device pixels or viewport coordinates. Building a rectangle checks nothing; the limits are
 * applied when it is read.
 */
#include "scene/XSceneViewport.h"

#include <algorithm>

XSceneViewport XSceneViewport::FromVirtual(const char* name, int id, float x, float y, float width, float height,
                                           float minDepth, float maxDepth)
{
    XSceneViewport viewport;
    viewport.name = name ? name : "";
    viewport.id = id;
    // For example, x = 320 is stored as 0.25 and becomes pixel 480 on a target 1920 wide.
    viewport.x = x / kVirtualWidth;
    viewport.y = y / kVirtualHeight;
    viewport.width = width / kVirtualWidth;
    viewport.height = height / kVirtualHeight;
    viewport.minDepth = minDepth;
    viewport.maxDepth = maxDepth;
    return viewport;
}

GfxViewport XSceneViewport::ToDevice(uint32_t w, uint32_t h) const
{
    // Negative or oversized data must not hand the device a rectangle past its target.
    auto pixels = [](float fraction, uint32_t size) {
        const float value = fraction * static_cast<float>(size);
        return value <= 0.0f ? 0u : value >= static_cast<float>(size) ? size : static_cast<uint32_t>(value);
    };
    GfxViewport out;
    out.x = pixels(x, w);
    out.y = pixels(y, h);
    // out.x never exceeds w, so the unsigned subtraction cannot wrap. With x = 0.75 and width =
    // 0.5 on 1280 pixels, x is 960 and the width is cut from 640 to 320.
    out.width = std::min(pixels(width, w), w - out.x);
    out.height = std::min(pixels(height, h), h - out.y);
    out.minZ = minDepth;
    out.maxZ = maxDepth;
    return out;
}

bool XSceneViewport::MapFromScreen(float screenX, float screenY, float& viewportX, float& viewportY) const
{
    // Written as negations so that a NaN size fails too; the outputs are then left untouched.
    if (!(width > 0.0f) || !(height > 0.0f))
        return false;
    const float fromLeft = (screenX + 1.0f) * 0.5f;
    const float fromTop = (1.0f - screenY) * 0.5f;
    // With x = 0.5 and width = 0.5, screenX = 0.5 gives fromLeft = 0.75 and viewportX = 0, the
    // middle. Points outside the viewport give values beyond -1..1 and still return true.
    viewportX = (fromLeft - x) / width * 2.0f - 1.0f;
    viewportY = 1.0f - (fromTop - y) / height * 2.0f;
    return true;
}
