#pragma once
// XShadowMap, one depth picture of the world seen from a shadow-casting light: a 1024 x 1024
// R32F target with its own D24S8 depth surface and effect "ShadowMap". Three exist (dynamic,
// static and detail, XPostProcessMgr.h). RenderShadowMap draws the scene's lists of a mask in
// the shadow pass, during which the map is the part renderer the effects hand render kind 3
// to (RenderObject); the material effects then read its texture and view x projection to
// receive the shadow. A light that does not cast shadows, or whose direction is zero (no
// view can be built from it), leaves the map not drawn. Game thread only.

#include "core/XMatrix.h"
#include "core/XVector.h"
#include "platform/gfx/GfxEffect.h"
#include "render/XRenderableMesh.h"

class GfxSurface;
class GfxTexture;
class XLight;
class XScene;

// What a shadow map reads of its light.
struct XShadowLight {
    bool caster = false;
    int type = 1;                 // 1 point, 2 spot, 3 directional
    Vec3 position;
    Vec3 direction;
    float outerAngle = 0.0f;      // radians, the spot's field of view
    float nearClip = 0.1f;        // "Shadow.Shadow Near Clip"
    float farClip = 100.0f;       // "Shadow.Shadow Far Clip"
    float area = 100.0f;          // "Shadow.Directional Shadow Area"
    float slopeBias = 2.0f;       // "Shadow.Shadow Slope Bias"
    bool detailEnable = true;     // "Shadow.Shadow Detail Enable"
    float detailZoom = 0.2f;      // "Shadow.Shadow Detail Zoom"
    Vec3 detailTargetOffset;      // "Shadow.Shadow Detail Target Offset"

    static XShadowLight FromLight(const XLight& light);
    // The copy the detail map is drawn from, aimed at 'cameraPosition' + the target offset.
    XShadowLight DetailCopy(const Vec3& cameraPosition) const;
};

class XShadowMap final : public XEffectPartRenderer {
public:
    static constexpr uint32_t kSize = 1024;

    XShadowMap() = default;
    XShadowMap(const XShadowMap&) = delete;
    XShadowMap& operator=(const XShadowMap&) = delete;
    ~XShadowMap() override { Release(); }

    // Loads "ShadowMap" (throws on failure) and makes the target and depth surface; false
    // when they could not be made (the map then never draws).
    bool Init();
    void Release();

    void RenderShadowMap(XScene& scene, const XShadowLight* light, int mask);
    void RenderObject(const Mat4& world, XRenderableMesh& mesh, int part);
    void RenderPart(const Mat4& world, XRenderableMesh& mesh, int part) override { RenderObject(world, mesh, part); }

    // The light's view and projection as RenderShadowMap builds them; false for a zero
    // direction.
    static bool BuildMatrices(const XShadowLight& light, Mat4& view, Mat4& projection, Vec3& side);

    bool IsDrawn() const { return m_drawn; }
    bool IsDrawing() const { return m_drawing; }
    GfxTexture* GetTexture() const { return m_texture; }
    const Mat4& GetView() const { return m_view; }
    const Mat4& GetProjection() const { return m_projection; }
    const Mat4& GetViewProjection() const { return m_viewProjection; }
    GfxEffect* GetEffect() const { return m_effect; }

private:
    GfxEffect* m_effect = nullptr;
    GfxEffectHandle m_worldViewProjection = 0, m_vsTechnique = 0, m_worldMatrixArray = 0, m_slopeBias = 0,
                    m_technique = 0;
    GfxTexture* m_texture = nullptr;
    GfxSurface* m_surface = nullptr;
    GfxSurface* m_depth = nullptr;
    Mat4 m_view;
    Mat4 m_projection;
    Mat4 m_viewProjection;
    bool m_drawn = false;
    bool m_drawing = false;
};
