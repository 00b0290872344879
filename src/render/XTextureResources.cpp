/*
 * Turns image bytes into texture objects for the resource handlers. The loading functions resolve
 * a name under the media sub-folder and read the file, then join the in-memory functions at
 * MakeTexture or MakeCube, where a parameter set decides size, levels and format. Sky boxes take a
 * further step: a cube texture is built and its faces are copied one by one into separate
 * textures. File blocks and the temporary cube live only until the device objects are made.
 */
#include "render/XTextureResources.h"

#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxTextureLoader.h"
#include "render/XFileBlock.h"
#include "render/XGraphics.h"
#include "resources/XResourceMgr.h"

namespace {

// What differs between the kinds of texture. The single size is passed as both width and height,
// which works because the sets below hold default markers and not real dimensions.
struct TextureParameters {
    uint32_t size;
    uint32_t levels;
    GfxFormat format;
};

constexpr TextureParameters kTexture = {GFX_X_DEFAULT, 4, GFX_FMT_UNKNOWN};
// Interface images from memory keep the format of their data, while those from a file are
// converted to A8R8G8B8.
constexpr TextureParameters kInterfaceFromMemory = {GFX_X_DEFAULT_NONPOW2, 1, GFX_FMT_UNKNOWN};
constexpr TextureParameters kInterfaceFromFile = {GFX_X_DEFAULT_NONPOW2, 1, GFX_FMT_A8R8G8B8};
constexpr TextureParameters kCube = {GFX_X_DEFAULT, 1, GFX_FMT_A8R8G8B8};

XTexture* MakeTexture(const void* data, size_t size, const TextureParameters& p, bool interfaceTexture)
{
    GfxTexture* texture = nullptr;
    if (GfxFailed(GfxCreateTextureFromMemoryEx(g_pGfxDevice, data, size, p.size, p.size, p.levels, 0, p.format,
                                               GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0, nullptr, &texture)))
        return nullptr;
    auto* result = new XTexture;
    result->SetTexture(texture);
    // Detection recognises only DXT3 and DXT5, so an A8R8G8B8 interface image would be taken for
    // one without alpha; the flag is therefore set outright.
    if (interfaceTexture)
        result->SetHasAlpha(true);
    else
        result->DetectAlphaFormat();
    return result;
}

// The face surfaces of the result are not fetched, so its GetFace returns null, unlike after
// XTextureCubeMap::Load. Code that needs a face asks the device cube texture for it, as CopyFace
// does.
XTextureCubeMap* MakeCube(const void* data, size_t size)
{
    GfxCubeTexture* cube = nullptr;
    if (GfxFailed(GfxCreateCubeTextureFromMemoryEx(g_pGfxDevice, data, size, kCube.size, kCube.levels, 0,
                                                   kCube.format, GFX_POOL_DEFAULT, GFX_X_DEFAULT, GFX_X_DEFAULT, 0,
                                                   nullptr, &cube)) ||
        !cube)
        return nullptr;
    auto* result = new XTextureCubeMap;
    result->SetCubeTexture(cube);
    return result;
}

// The whole file the name resolves to; false when there is none or it cannot be read.
bool ReadResourceFile(const XResourcePathState& paths, const char* name, int pathKind, XFileBlock& out)
{
    XPath path;
    return name && GetResourcePath(paths, path, pathKind, name, RESOURCE_SUBFOLDER_MEDIA_PC) && out.Read(path);
}

// Copies level 0 of one cube face into a new one-level A8R8G8B8 texture of the same size. The
// caller must have checked the cube and the device.
bool CopyFace(GfxCubeTexture* cube, int face, XTextureSkyBox& sky)
{
    GfxSurface* source = nullptr;
    if (GfxFailed(cube->GetCubeMapSurface(static_cast<GfxCubeFace>(face), 0, &source)))
        return false;
    const GfxSurfaceDesc desc = source->GetDesc();
    GfxTexture* texture = nullptr;
    GfxResult result =
        g_pGfxDevice->CreateTexture(desc.width, desc.height, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &texture);
    if (GfxSucceeded(result)) {
        // Handed over before it is filled, so that on a later failure deleting the sky box
        // releases this texture too.
        sky.SetFace(face, texture);
        GfxSurface* target = nullptr;
        result = texture->GetSurfaceLevel(0, &target);
        if (GfxSucceeded(result)) {
            result = GfxLoadSurfaceFromSurface(target, nullptr, source, nullptr, GFX_X_FILTER_NONE, 0);
            target->Release();
        }
    }
    // Reached on success and failure alike, as the surface reference was obtained before anything
    // else could fail.
    source->Release();
    return GfxSucceeded(result);
}

} // namespace

const XResourcePathState& PathStateOf(const XResourceMgr& manager)
{
    // Static because a reference to it is returned and must stay valid after the call.
    static const XResourcePathState kDefaultPaths;
    return manager.GetPathState() ? *manager.GetPathState() : kDefaultPaths;
}

XTexture* CreateTextureResource(const void* data, size_t size) { return MakeTexture(data, size, kTexture, false); }

XTexture* LoadTextureResource(const XResourcePathState& paths, const char* name, int pathKind)
{
    XFileBlock bytes;
    return ReadResourceFile(paths, name, pathKind, bytes) ? MakeTexture(bytes.GetData(), bytes.GetSize(), kTexture, false)
                                                          : nullptr;
}

XTexture* CreateInterfaceTextureResource(const void* data, size_t size)
{
    return MakeTexture(data, size, kInterfaceFromMemory, true);
}

// Goes through the file variant once the path is known, so both ways of loading from disk share
// the same parameters.
XTexture* LoadInterfaceTextureResource(const XResourcePathState& paths, const char* name, int pathKind)
{
    XPath path;
    return name && GetResourcePath(paths, path, pathKind, name, RESOURCE_SUBFOLDER_MEDIA_PC)
               ? LoadInterfaceTextureFile(path)
               : nullptr;
}

XTexture* LoadInterfaceTextureFile(const char* path)
{
    XFileBlock bytes;
    return bytes.Read(path) ? MakeTexture(bytes.GetData(), bytes.GetSize(), kInterfaceFromFile, true) : nullptr;
}

XTextureCubeMap* CreateCubeTextureResource(const void* data, size_t size) { return MakeCube(data, size); }

XTextureCubeMap* LoadCubeTextureResource(const XResourcePathState& paths, const char* name, int pathKind)
{
    XFileBlock bytes;
    return ReadResourceFile(paths, name, pathKind, bytes) ? MakeCube(bytes.GetData(), bytes.GetSize()) : nullptr;
}

XTextureSkyBox* CreateSkyBoxFromCube(GfxCubeTexture* cube)
{
    // CopyFace uses both pointers unchecked, so they are tested once here before the loop.
    if (!cube || !g_pGfxDevice)
        return nullptr;
    auto* sky = new XTextureSkyBox;
    for (int face = 0; face < kGfxCubeFaceCount; ++face)
        if (!CopyFace(cube, face, *sky)) {
            // The faces made so far go with the sky box rather than being left behind.
            delete sky;
            return nullptr;
        }
    return sky;
}

XTextureSkyBox* CreateSkyBoxResource(const void* data, size_t size)
{
    XTextureCubeMap* cube = MakeCube(data, size);
    if (!cube)
        return nullptr;
    XTextureSkyBox* sky = CreateSkyBoxFromCube(cube->GetCubeTexture());
    // The sky box holds copies in its own textures, so the cube can go whether or not the copying
    // succeeded.
    delete cube;
    return sky;
}
