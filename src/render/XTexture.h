#pragma once
// The engine's textures behind one small interface, so that materials, effects, decals, fonts
// and the sky box can ask any of them for device texture number i: plain textures loaded from
// ".dds" or ".tga" files, cube maps, sky boxes of six face textures, and animations of
// numbered frames ("name001.dds", "name002.dds", ...). Each object owns its device textures.
// Loads return false on a missing file or an unreadable image and report nothing; the
// resource manager decides. Game thread only.
//
// Names resolve through the resource manager's path state (the engine's), sub-folder "design".

#include "core/TArray.h"
#include "core/XResult.h"
#include "platform/gfx/GfxDevice.h"

struct XResourcePathState;

class XTextureBase {
public:
    XTextureBase() = default;
    XTextureBase(const XTextureBase&) = delete;
    XTextureBase& operator=(const XTextureBase&) = delete;
    virtual ~XTextureBase() = default;

    virtual bool Load(const char* name, int pathKind) = 0;
    virtual GfxBaseTexture* GetD3DTexture(int index) const;

    bool HasAlpha() const { return hasAlpha; }
    void SetHasAlpha(bool alpha) { hasAlpha = alpha; }

protected:
    bool hasAlpha = false;
};

class XTexture : public XTextureBase {
public:
    XTexture() = default;
    ~XTexture() override;
    XTexture(XTexture&& other) noexcept;
    XTexture& operator=(XTexture&& other) noexcept;

    bool Load(const char* name, int pathKind) override;
    GfxBaseTexture* GetD3DTexture(int index) const override;
    // Reads a whole ".dds" or ".tga" file into a texture with every level.
    virtual bool LoadFile(const char* path, int pathKind);

    // Sets the alpha flag when level 0 is DXT3 or DXT5; never clears it.
    void DetectAlphaFormat();
    // Rebuilds every level below 0 from the one above with a box filter (32-bit pixels).
    void GenerateMipLevels();

    GfxTexture* GetTexture() const { return m_pTexture; }
    // Takes over one reference to 'texture', releasing the one held before.
    void SetTexture(GfxTexture* texture);

private:
    GfxTexture* m_pTexture = nullptr;
};

class XTextureCubeMap : public XTextureBase {
public:
    ~XTextureCubeMap() override;

    bool Load(const char* name, int pathKind) override;
    GfxBaseTexture* GetD3DTexture(int index) const override;

    GfxCubeTexture* GetCubeTexture() const { return m_pCubeTexture; }
    // Takes over one reference; the face surfaces stay empty.
    void SetCubeTexture(GfxCubeTexture* cube);
    GfxSurface* GetFace(int face) const { return face >= 0 && face < kGfxCubeFaceCount ? m_faces[face] : nullptr; }

private:
    void ReleaseAll();

    GfxCubeTexture* m_pCubeTexture = nullptr;
    GfxSurface* m_faces[kGfxCubeFaceCount] = {};
};

class XTextureSkyBox : public XTextureBase {
public:
    ~XTextureSkyBox() override;

    // The faces come from the sky-box resource handler; there is nothing to load.
    bool Load(const char*, int) override { return true; }
    GfxBaseTexture* GetD3DTexture(int index) const override;

    // Takes over one reference to the face texture (faces in cube order, +X first).
    void SetFace(int face, GfxTexture* texture);
    GfxTexture* GetFace(int face) const { return face >= 0 && face < kGfxCubeFaceCount ? m_faces[face] : nullptr; }

private:
    GfxTexture* m_faces[kGfxCubeFaceCount] = {};
};

class XTextureAnim : public XTextureBase {
public:
    explicit XTextureAnim(int frameCount);

    // Loads every frame from the numbered names; the first failure stops with false.
    bool Load(const char* name, int pathKind) override;
    GfxBaseTexture* GetD3DTexture(int index) const override;

    int GetFrameCount() const { return m_frames.GetCount(); }
    const XTexture& GetFrame(int index) const { return m_frames[index]; }

private:
    TArray<XTexture> m_frames;
};

// The texture kinds the factory makes.
enum XTextureKind : int {
    TEXTURE_KIND_PLAIN = 0,    // an animation when the name has numbered frames
    TEXTURE_KIND_SKYBOX = 1,
    TEXTURE_KIND_CUBEMAP = 2,
};

// A loaded texture of the kind, or null when the kind is unknown or the load fails.
XTextureBase* CreateTextureOfKind(const char* name, int kind, int pathKind);

// How many consecutive numbered frames of 'name' exist: the number in place of the "001"
// marker (or else "000") counts up from 1 (or 0) until a file is missing. 0 without a marker.
int CountAnimationFrames(const char* name, int pathKind);

// A one-level texture of the file's size, A8R8G8B8 when the file is and X8R8G8B8 otherwise,
// in system memory or the default pool, filled without filtering. Returns the first failure.
XRESULT LoadTextureUnfiltered(GfxTexture** texture, const char* path, bool systemMemory);
