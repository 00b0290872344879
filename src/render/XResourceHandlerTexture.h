#pragma once
// The resource handlers of the texture kinds: textures, interface textures, cube textures and
// sky boxes, each turning an archive entry's bytes or a loose file into the texture object of
// XTextureResources and deleting it again. Loose files resolve through the path state of the
// manager the handler serves; the sky box's loose form loads the cube texture of the same name
// through that manager (path kind "textures"), so the cube stays recorded as a resource of
// its own. Game thread only.

#include "resources/XResourceHandlerBase.h"

class XResourceMgr;

class XResourceHandlerTexture : public XResourceHandlerBase {
public:
    explicit XResourceHandlerTexture(XResourceMgr& manager) : m_manager(manager) {}
    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    bool Unload(void* resource) override;

protected:
    XResourceMgr& m_manager;
};

class XResourceHandlerInterfaceTexture : public XResourceHandlerTexture {
public:
    using XResourceHandlerTexture::XResourceHandlerTexture;
    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
};

class XResourceHandlerCubeTexture : public XResourceHandlerBase {
public:
    explicit XResourceHandlerCubeTexture(XResourceMgr& manager) : m_manager(manager) {}
    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    // False for a null resource.
    bool Unload(void* resource) override;

private:
    XResourceMgr& m_manager;
};

class XResourceHandlerSkyboxTexture : public XResourceHandlerBase {
public:
    explicit XResourceHandlerSkyboxTexture(XResourceMgr& manager) : m_manager(manager) {}
    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    bool Unload(void* resource) override;

private:
    XResourceMgr& m_manager;
};

// Gives 'manager' the four texture handlers.
void InstallTextureHandlers(XResourceMgr& manager);
