/*
 * Answers the renderer's questions from public fields, so a test sets a field and the next call
 * sees it. The lights and the environment are held by plain pointer and belong to the test, which
 * must keep them alive while the scene refers to them. Code under test reaches the scene through
 * g_pRenderScene and may add to the record queues, which keep their items until ClearQueues.
 */
#pragma once
// A scene for render tests: lights, light environments, a frustum of planes, occluder answers
// and record queues, all set by the test. Installs itself as g_pRenderScene for its lifetime.

#include "core/XShapes.h"
#include "render/XRenderLight.h"
#include "render/XRenderScene.h"

#include <functional>
#include <string>
#include <vector>

// A light built from the three values tests care about; the rest of the description keeps its
// defaults and can be changed through 'desc'. Both position answers come from there, so they
// cannot disagree.
class TestLight final : public XRenderLight {
public:
    TestLight(int type, const Vec3& position, float range)
    {
        desc.type = type;
        desc.position = position;
        desc.range = range;
    }
    bool IsLightEnabled() const override { return enabled; }
    const XRenderLightDesc& GetLightDesc() const override { return desc; }
    Vec3 GetLightPosition() const override { return desc.position; }
    bool IsShadowCaster() const override { return shadowCaster; }
    XRenderShadowSettings GetShadowSettings() const override { return {}; }

    XRenderLightDesc desc;
    bool enabled = true;
    bool shadowCaster = false;
};

// The index is not checked, so it must lie between 0 and GetLightCount() - 1. The two ambient
// colours differ by default, so a result shows which of them was asked for.
class TestLightEnv final : public XRenderLightEnv {
public:
    int GetLightCount() const override { return static_cast<int>(lights.size()); }
    const XRenderLight* GetLight(int index) const override { return lights[index]; }
    XColorFloat GetAmbientColour(bool quadScreen) const override { return quadScreen ? quadAmbient : ambient; }
    float GetAmbientIntensity() const override { return intensity; }

    std::vector<const XRenderLight*> lights;
    XColorFloat ambient{0.5f, 0.25f, 1.0f, 1.0f};
    XColorFloat quadAmbient{1, 0, 0, 1};
    float intensity = 2.0f;
};

class RenderSceneDouble final : public XRenderScene {
public:
    RenderSceneDouble() { g_pRenderScene = this; }
    // The pointer is cleared, not put back to an earlier scene, so only one double should exist at
    // a time.
    ~RenderSceneDouble() override { g_pRenderScene = nullptr; }

    bool IsMenuMode() const override { return menuMode; }
    bool IsMainWorldPass() const override { return mainWorldPass; }
    // Inside every plane's positive side (no planes: everything is inside).
    bool IsSphereInFrustum(const XSphere& s) const override
    {
        // A sphere is out only when it lies wholly behind a plane. With radius 2, a centre 3
        // behind gives -3 < -2 and is out; a centre exactly 2 behind still counts as inside.
        for (const Plane& p : frustum)
            if (p.DistanceTo(s.centre) < -s.radius)
                return false;
        return true;
    }
    bool IsBoxInFrustum(const XAABB& box) const override
    {
        for (const Plane& p : frustum) {
            // The corner farthest along the plane's normal: if even that one is behind the plane,
            // the whole box is. A normal of (0, -1, 0) picks min.y.
            const Vec3 far{p.normal.x >= 0 ? box.max.x : box.min.x, p.normal.y >= 0 ? box.max.y : box.min.y,
                           p.normal.z >= 0 ? box.max.z : box.min.z};
            if (p.DistanceTo(far) < 0)
                return false;
        }
        return true;
    }
    XOcclusion TestOccluders(const XSphere& s) const override
    {
        // Counted before the answer is chosen, so a test can tell that the question was asked even
        // with no answer function set. Boxes add to the same count.
        ++occluderTests;
        return sphereOcclusion ? sphereOcclusion(s) : XOCCLUSION_NONE;
    }
    XOcclusion TestOccluders(const XAABB& box) const override
    {
        ++occluderTests;
        return boxOcclusion ? boxOcclusion(box) : XOCCLUSION_NONE;
    }
    Vec3 GetCameraPosition() const override { return camera; }
    bool IgnoresOccluders(const XSceneObject*) const override { return ignoresOccluders; }
    bool IsOrthographic(const XSceneObject*) const override { return orthographic; }
    bool IsSmallQueueActive() const override { return smallQueue; }
    // The queue's value is used directly as an index, so it must be 0 to 3. Callers get the real
    // queue, not a copy.
    TArray<XRenderItem>& GetRecordQueue(XRecordQueue queue) override { return queues[static_cast<int>(queue)]; }
    const XRenderLightEnv* GetLightEnvironment(const XSceneObject*) const override { return environment; }
    // Every list number other than 0 shares the second array.
    const TArray<const XRenderLight*>& GetGlobalLights(int list) const override { return globals[list ? 1 : 0]; }
    const XRenderLight* GetMainLight() const override { return mainLight; }
    bool IsQuadScreen() const override { return quadScreen; }
    // No area is reported as null, not as an empty string. The pointer holds only until areaName
    // changes.
    const char* GetCurrentAreaName() const override { return areaName.empty() ? nullptr : areaName.c_str(); }

    void ClearQueues()
    {
        for (auto& q : queues)
            q.RemoveAll();
    }

    // The defaults hide nothing: the main world pass, no frustum planes and no occluder answers.
    bool menuMode = false;
    bool mainWorldPass = true;
    std::vector<Plane> frustum;
    std::function<XOcclusion(const XSphere&)> sphereOcclusion;
    std::function<XOcclusion(const XAABB&)> boxOcclusion;
    // Mutable because the const occluder tests count themselves; ClearQueues does not reset it.
    mutable int occluderTests = 0;
    Vec3 camera;
    bool ignoresOccluders = false;
    bool orthographic = false;
    bool smallQueue = false;
    TArray<XRenderItem> queues[4];
    const XRenderLightEnv* environment = nullptr;
    TArray<const XRenderLight*> globals[2];
    const XRenderLight* mainLight = nullptr;
    bool quadScreen = false;
    std::string areaName;
};
