/*
 * Loads device textures from files and hands them out by index through one virtual call. A name is
 * resolved to a path in the design sub-folder, the file is read whole into a block, and the device
 * texture is created from that memory. CreateTextureOfKind picks the class and then calls Load,
 * first counting the numbered files on disk because an animation needs its frame count at
 * construction. The setters take over the caller's reference and the destructors release it.
 */
#include "render/XTexture.h"

#include "core/XFileSystem.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxPixelFormat.h"
#include "platform/gfx/GfxTextureLoader.h"
#include "render/XFileBlock.h"
#include "render/XGraphics.h"
#include "render/XTextureResources.h"
#include "resources/XResourceMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The numbered frames run from the marker's start up to 999, the largest number that fits
// the marker's three characters.
constexpr int kLastFrameNumber = 999;

bool ResolveDesignPath(const char* name, int pathKind, XPath& out)
{
    return GetResourcePath(PathStateOf(XResourceMgr::GetInstance()), out, pathKind, name, RESOURCE_SUBFOLDER_DESIGN);
}

// Where the frame number of 'name' goes and the first number, or -1 without a marker.
int FindFrameMarker(const char* name, int& start)
{
    // A "001" wins even when a "000" stands earlier in the name. For "walk001.dds" the result is
    // position 4 with start 1, for "walk000.dds" position 4 with start 0.
    const char* marker = std::strstr(name, "001");
    start = 1;
    if (!marker) {
        marker = std::strstr(name, "000");
        start = 0;
    }
    return marker ? static_cast<int>(marker - name) : -1;
}

// 'name' with 'number' written over the marker at 'position'; false when it does not fit.
bool NumberedName(const char* name, int position, int number, XPath& out)
{
    // A number past the limit would lose a digit in the three-character copy below: 1000 would
    // come out as "100".
    if (number < 0 || number > kLastFrameNumber || !out.Set(name))
        return false;
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%3.3i", number);
    // Copies the three digits without the terminator, so the rest of the name survives: number 12
    // turns "walk001.dds" into "walk012.dds".
    std::memcpy(out.GetBuffer() + position, digits, 3);
    return true;
}

} // namespace

GfxBaseTexture* XTextureBase::GetD3DTexture(int) const { return nullptr; }

// ---- XTexture

XTexture::~XTexture() { GfxRelease(m_pTexture); }

// The base class cannot be copied, so the alpha flag is carried over by hand. The source must give
// up its pointer, or both destructors would release the same reference.
XTexture::XTexture(XTexture&& other) noexcept
    : m_pTexture(other.m_pTexture)
{
    hasAlpha = other.hasAlpha;
    other.m_pTexture = nullptr;
}

XTexture& XTexture::operator=(XTexture&& other) noexcept
{
    if (this != &other) {
        GfxRelease(m_pTexture);
        m_pTexture = other.m_pTexture;
        hasAlpha = other.hasAlpha;
        other.m_pTexture = nullptr;
    }
    return *this;
}

void XTexture::SetTexture(GfxTexture* texture)
{
    GfxRelease(m_pTexture);
    m_pTexture = texture;
}

GfxBaseTexture* XTexture::GetD3DTexture(int) const { return m_pTexture; }

bool XTexture::Load(const char* name, int pathKind)
{
    XPath path;
    if (!name || !ResolveDesignPath(name, pathKind, path))
        return false;
    return LoadFile(path, pathKind);
}

bool XTexture::LoadFile(const char* path, int)
{
    XFileBlock block;
    if (!block.Read(path))
        return false;
    GfxTexture* texture = nullptr;
    if (GfxFailed(GfxCreateTextureFromMemory(g_pGfxDevice, block.GetData(), block.GetSize(), &texture)))
        return false;
    // Reached only once the new texture exists, so a failed load leaves the previous texture and
    // its alpha flag as they were.
    SetTexture(texture);
    DetectAlphaFormat();
    return true;
}

void XTexture::DetectAlphaFormat()
{
    GfxSurfaceDesc desc;
    if (m_pTexture && GfxSucceeded(m_pTexture->GetLevelDesc(0, desc)) &&
        (desc.format == GFX_FMT_DXT3 || desc.format == GFX_FMT_DXT5))
        hasAlpha = true;
}

// Walks down the chain with two levels locked at a time: the finished one as source and the next
// as target. Each target then becomes the source of the following step, so rounding carries on
// from level to level.
void XTexture::GenerateMipLevels()
{
    if (!m_pTexture)
        return;
    GfxSurfaceDesc previous;
    GfxLockedRect source;
    if (GfxFailed(m_pTexture->GetLevelDesc(0, previous)) ||
        GfxFailed(m_pTexture->LockRect(0, source, nullptr, GFX_LOCK_NO_DIRTY_UPDATE)))
        return;
    // Only 32-bit pixels are filtered; rows are addressed through each level's own pitch.
    const bool fourBytes = !GfxIsCompressed(previous.format) && GfxFormatUnitBytes(previous.format) == 4;
    // Other formats get a count of 1, which skips the loop and goes straight to unlocking level 0.
    const uint32_t levels = fourBytes ? m_pTexture->GetLevelCount() : 1;
    uint32_t level = 1;
    for (; level < levels; ++level) {
        GfxSurfaceDesc desc;
        GfxLockedRect target;
        if (GfxFailed(m_pTexture->GetLevelDesc(level, desc)) ||
            GfxFailed(m_pTexture->LockRect(level, target, nullptr, GFX_LOCK_NO_DIRTY_UPDATE)))
            break;
        const uint32_t w = desc.width, h = desc.height, pw = previous.width, ph = previous.height;
        // The ratio need not be 2: a width of 5 above a width of 2 gives 2.5, so x = 1 starts at
        // source column 2.
        const float xs = static_cast<float>(pw) / static_cast<float>(w);
        const float ys = static_cast<float>(ph) / static_cast<float>(h);
        const auto* src = static_cast<const uint8_t*>(source.bits);
        auto* dst = static_cast<uint8_t*>(target.bits);
        // Byte steps to the right and lower neighbour. A step is 0 when that dimension no longer
        // shrinks, as in going from 4x1 to 2x1, and the neighbour then drops out of the sum.
        const size_t right = w < pw ? 4 : 0;
        const size_t down = h < ph ? static_cast<size_t>(source.pitch) : 0;
        // Each direction that shrinks doubles the number of pixels summed, so the shift divides by
        // 4, 2 or 1.
        const int shift = (right ? 1 : 0) + (down ? 1 : 0);
        for (uint32_t y = 0; y < h; ++y) {
            // The cap leaves room for the row below when one is averaged in, so the read stays
            // inside the source level.
            const uint32_t sy = std::min(static_cast<uint32_t>(std::floor(static_cast<float>(y) * ys)), ph - (down ? 2 : 1));
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t sx = std::min(static_cast<uint32_t>(std::floor(static_cast<float>(x) * xs)), pw - (right ? 2 : 1));
                const uint8_t* s = src + sy * static_cast<size_t>(source.pitch) + sx * 4;
                uint8_t* d = dst + y * static_cast<size_t>(target.pitch) + x * 4;
                for (int c = 0; c < 4; ++c) {
                    // Each byte is averaged on its own, so the channel order does not matter. The
                    // division rounds down: 10, 20, 30 and 41 add up to 101 and give 25.
                    const uint32_t sum = s[c] + s[right + c] * (right ? 1 : 0) + s[down + c] * (down ? 1 : 0) +
                                         s[down + right + c] * (right && down ? 1 : 0);
                    d[c] = static_cast<uint8_t>(sum >> shift);
                }
            }
        }
        // The source is done with, but the target stays locked because the next pass reads from
        // it.
        m_pTexture->UnlockRect(level - 1);
        previous = desc;
        source = target;
    }
    // Whether the loop ran out or broke off, exactly one level is still locked here, and it is
    // level - 1.
    m_pTexture->UnlockRect(level - 1);
}

// ---- XTextureCubeMap

XTextureCubeMap::~XTextureCubeMap() { ReleaseAll(); }

void XTextureCubeMap::ReleaseAll()
{
    for (GfxSurface*& face : m_faces)
        GfxRelease(face);
    GfxRelease(m_pCubeTexture);
}

void XTextureCubeMap::SetCubeTexture(GfxCubeTexture* cube)
{
    ReleaseAll();
    m_pCubeTexture = cube;
}

bool XTextureCubeMap::Load(const char* name, int pathKind)
{
    XPath path;
    if (!name || !ResolveDesignPath(name, pathKind, path))
        return false;
    XFileBlock block;
    if (!block.Read(path))
        return false;
    GfxCubeTexture* cube = nullptr;
    if (GfxFailed(GfxCreateCubeTextureFromMemory(g_pGfxDevice, block.GetData(), block.GetSize(), &cube)))
        return false;
    // Has to come before the faces are fetched, since it releases every face surface held so far.
    SetCubeTexture(cube);
    for (int face = 0; face < kGfxCubeFaceCount; ++face)
        m_pCubeTexture->GetCubeMapSurface(static_cast<GfxCubeFace>(face), 0, &m_faces[face]);
    return true;
}

GfxBaseTexture* XTextureCubeMap::GetD3DTexture(int) const { return m_pCubeTexture; }

// ---- XTextureSkyBox

XTextureSkyBox::~XTextureSkyBox()
{
    for (GfxTexture*& face : m_faces)
        GfxRelease(face);
}

void XTextureSkyBox::SetFace(int face, GfxTexture* texture)
{
    // The reference passes to this object even for a bad index, so it is released here and the
    // caller never has to clean up.
    if (face < 0 || face >= kGfxCubeFaceCount) {
        GfxRelease(texture);
        return;
    }
    GfxRelease(m_faces[face]);
    m_faces[face] = texture;
}

GfxBaseTexture* XTextureSkyBox::GetD3DTexture(int index) const { return GetFace(index); }

// ---- XTextureAnim

XTextureAnim::XTextureAnim(int frameCount) { m_frames.SetSize(frameCount > 0 ? frameCount : 0); }

bool XTextureAnim::Load(const char* name, int pathKind)
{
    int start = 0;
    const int position = name ? FindFrameMarker(name, start) : -1;
    if (position < 0)
        return false;
    // The constructor fixed the number of frames; the name only supplies where to start. Three
    // frames of "walk001.dds" read 001, 002 and 003. After a failure the frames already read stay
    // loaded.
    for (int i = 0; i < m_frames.GetCount(); ++i) {
        XPath numbered, path;
        // Frames resolve through the resource path, as counting does.
        if (!NumberedName(name, position, start + i, numbered) || !ResolveDesignPath(numbered, pathKind, path) ||
            !m_frames[i].LoadFile(path, pathKind))
            return false;
        // One frame with alpha is enough to mark the whole animation.
        if (m_frames[i].HasAlpha())
            hasAlpha = true;
    }
    return true;
}

GfxBaseTexture* XTextureAnim::GetD3DTexture(int index) const
{
    return index >= 0 && index < m_frames.GetCount() ? m_frames[index].GetD3DTexture(0) : nullptr;
}

// ---- factory and helpers

int CountAnimationFrames(const char* name, int pathKind)
{
    int start = 0;
    const int position = name ? FindFrameMarker(name, start) : -1;
    if (position < 0)
        return 0;
    int count = 0;
    // The first gap ends the count: with 001, 002 and 004 present the result is 2. A full run
    // gives 999 frames from "001" or 1000 from "000".
    for (int number = start; number <= kLastFrameNumber; ++number, ++count) {
        XPath numbered, path;
        if (!NumberedName(name, position, number, numbered) || !ResolveDesignPath(numbered, pathKind, path) ||
            !FileExists(path))
            break;
    }
    return count;
}

XTextureBase* CreateTextureOfKind(const char* name, int kind, int pathKind)
{
    XTextureBase* texture = nullptr;
    switch (kind) {
    case TEXTURE_KIND_PLAIN: {
        // A null name or one without a marker counts 0 frames and becomes a plain texture, while a
        // lone "wall001.dds" becomes an animation of one frame.
        const int frames = CountAnimationFrames(name, pathKind);
        texture = frames > 0 ? static_cast<XTextureBase*>(new XTextureAnim(frames)) : new XTexture;
        break;
    }
    case TEXTURE_KIND_SKYBOX: texture = new XTextureSkyBox; break;
    case TEXTURE_KIND_CUBEMAP: texture = new XTextureCubeMap; break;
    default: return nullptr;
    }
    // For a sky box this succeeds at once and returns an object whose faces are still null, to be
    // filled through SetFace.
    if (!texture->Load(name, pathKind)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

XRESULT LoadTextureUnfiltered(GfxTexture** texture, const char* path, bool systemMemory)
{
    *texture = nullptr;
    XFileBlock block;
    if (!block.Read(path))
        return GFX_E_INVALIDCALL;
    GfxImageInfo info;
    GfxResult result = GfxReadImageInfo(block.GetData(), block.GetSize(), info);
    if (GfxFailed(result))
        return result;
    // The format is limited to these two 32-bit layouts, so any other file format is converted
    // when the surface is filled.
    const GfxFormat format = info.format == GFX_FMT_A8R8G8B8 ? GFX_FMT_A8R8G8B8 : GFX_FMT_X8R8G8B8;
    if (!g_pGfxDevice)
        return GFX_E_INVALIDCALL;
    result = g_pGfxDevice->CreateTexture(info.width, info.height, 1, 0, format,
                                         systemMemory ? GFX_POOL_SYSTEMMEM : GFX_POOL_DEFAULT, texture);
    // From here on *texture holds a reference that belongs to the caller, even if filling the
    // surface fails and an error is returned.
    if (GfxFailed(result))
        return result;
    GfxSurface* surface = nullptr;
    result = (*texture)->GetSurfaceLevel(0, &surface);
    if (GfxSucceeded(result)) {
        result = GfxLoadSurfaceFromMemory(surface, block.GetData(), block.GetSize(), GFX_X_FILTER_POINT, 0);
        surface->Release();
    }
    return result;
}
