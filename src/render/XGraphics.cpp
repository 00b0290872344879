#include "render/XGraphics.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t ColourByte(float value)
{
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

} // namespace

XGraphics::~XGraphics() = default;

bool XGraphics::Create(const XGraphicsWindow& window)
{
    m_nScreenWidth = window.width;
    m_nScreenHeight = window.height;
    screenScaleX = static_cast<float>(window.width) / static_cast<float>(kDesignWidth);
    screenScaleY = static_cast<float>(window.height) / static_cast<float>(kDesignHeight);
    isNativeResolution = screenScaleX == 1.0f && screenScaleY == 1.0f;
    return true;
}

void XGraphics::BeginScene(const XColorFloat& colour)
{
    m_clearColour = ColourByte(colour.a) << 24 | ColourByte(colour.r) << 16 | ColourByte(colour.g) << 8
        | ColourByte(colour.b);
}
