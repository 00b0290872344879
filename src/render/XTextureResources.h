#pragma once
// What the texture, interface-texture, cube-texture and sky-box resource handlers make: the
// texture objects, from an archive entry's bytes or from a loose file named through the
// resource paths (sub-folder "media\PC"). Each returns a new object the caller owns, or null
// when the name resolves to no file or the bytes are not a readable image; nothing is
// reported.
//
// Textures keep up to four levels in the file's format and detect alpha; interface textures
// keep the image's size, one level, and always report alpha; cube textures are 32-bit with
// one level; a sky box copies the six level-0 faces of a cube texture, +X first.

#include "render/XTexture.h"

#include <cstddef>

class XResourceMgr;
struct XResourcePathState;

// The manager's path state, or the defaults (root ".") while it has none.
const XResourcePathState& PathStateOf(const XResourceMgr& manager);

XTexture* CreateTextureResource(const void* data, size_t size);
XTexture* LoadTextureResource(const XResourcePathState& paths, const char* name, int pathKind);

XTexture* CreateInterfaceTextureResource(const void* data, size_t size);
XTexture* LoadInterfaceTextureResource(const XResourcePathState& paths, const char* name, int pathKind);
// The same from a file named by its path (the loading screen's images).
XTexture* LoadInterfaceTextureFile(const char* path);

XTextureCubeMap* CreateCubeTextureResource(const void* data, size_t size);
XTextureCubeMap* LoadCubeTextureResource(const XResourcePathState& paths, const char* name, int pathKind);

// From a cube map in memory, through a temporary cube texture.
XTextureSkyBox* CreateSkyBoxResource(const void* data, size_t size);
// From a cube texture that stays with its owner.
XTextureSkyBox* CreateSkyBoxFromCube(GfxCubeTexture* cube);
