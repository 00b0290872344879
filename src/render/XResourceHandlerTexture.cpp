/*
 * Adapts the texture creation and loading functions to the resource handler interface, one class
 * for each texture kind. Archive bytes go straight to the matching create function, and loose
 * files go to the matching load function with the manager's path state. The sky box differs: its
 * loose form asks the manager for a cube texture and builds the box from that.
 */
#include "render/XResourceHandlerTexture.h"

#include "core/XFileBuffer.h"
#include "core/XResourcePaths.h"
#include "render/XTextureResources.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

namespace {

size_t SizeOf(XFileBuffer& stream) { return static_cast<size_t>(stream.GetSize()); }

} // namespace

void* XResourceHandlerTexture::CreateFromMemory(XFileBuffer& stream)
{
    return CreateTextureResource(stream.GetBuffer(), SizeOf(stream));
}

void* XResourceHandlerTexture::LoadFromFile(const char* name, int pathKind, const char*, uint32_t*)
{
    return LoadTextureResource(PathStateOf(m_manager), name, pathKind);
}

// The interface texture handler inherits this, so its resources are deleted as XTexture too. A
// null resource is accepted and still reports true.
bool XResourceHandlerTexture::Unload(void* resource)
{
    delete static_cast<XTexture*>(resource);
    return true;
}

void* XResourceHandlerInterfaceTexture::CreateFromMemory(XFileBuffer& stream)
{
    return CreateInterfaceTextureResource(stream.GetBuffer(), SizeOf(stream));
}

void* XResourceHandlerInterfaceTexture::LoadFromFile(const char* name, int pathKind, const char*, uint32_t*)
{
    return LoadInterfaceTextureResource(PathStateOf(m_manager), name, pathKind);
}

void* XResourceHandlerCubeTexture::CreateFromMemory(XFileBuffer& stream)
{
    return CreateCubeTextureResource(stream.GetBuffer(), SizeOf(stream));
}

void* XResourceHandlerCubeTexture::LoadFromFile(const char* name, int pathKind, const char*, uint32_t*)
{
    return LoadCubeTextureResource(PathStateOf(m_manager), name, pathKind);
}

bool XResourceHandlerCubeTexture::Unload(void* resource)
{
    if (!resource)
        return false;
    delete static_cast<XTextureCubeMap*>(resource);
    return true;
}

void* XResourceHandlerSkyboxTexture::CreateFromMemory(XFileBuffer& stream)
{
    return CreateSkyBoxResource(stream.GetBuffer(), SizeOf(stream));
}

// The load goes through the manager, so it needs the cube texture handler installed by then.
void* XResourceHandlerSkyboxTexture::LoadFromFile(const char* name, int, const char*, uint32_t*)
{
    // Whatever path kind the caller gave, the cube comes from the textures folder.
    auto* cube = static_cast<XTextureCubeMap*>(
        m_manager.LoadResource(RESOURCE_CUBE_TEXTURE, name, RESOURCE_PATH_TEXTURES));
    // A cube that fails to load gives a null sky box.
    return cube ? CreateSkyBoxFromCube(cube->GetCubeTexture()) : nullptr;
}

// Deletes the sky box object only; a cube loaded for it through the manager is not unloaded here.
bool XResourceHandlerSkyboxTexture::Unload(void* resource)
{
    delete static_cast<XTextureSkyBox*>(resource);
    return true;
}

// Each handler keeps a reference to the manager, which must therefore outlive their use.
void InstallTextureHandlers(XResourceMgr& manager)
{
    manager.SetHandler(RESOURCE_TEXTURE, new XResourceHandlerTexture(manager));
    manager.SetHandler(RESOURCE_CUBE_TEXTURE, new XResourceHandlerCubeTexture(manager));
    manager.SetHandler(RESOURCE_SKYBOX_TEXTURE, new XResourceHandlerSkyboxTexture(manager));
    manager.SetHandler(RESOURCE_INTERFACE_TEXTURE, new XResourceHandlerInterfaceTexture(manager));
}
