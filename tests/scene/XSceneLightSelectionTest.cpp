// The scene's lights as the rendering core reads them: an area's light list and a light
// environment feeding the effects' light selection, and what a light hands over of itself.

#include "core/XGlobalManagers.h"
#include "render/XEffect.h"
#include "render/XRenderItem.h"
#include "render/XRenderScene.h"
#include "scene/XArea.h"
#include "scene/XLight.h"
#include "scene/XLightEnv.h"
#include "scene/XSceneLightList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rendering core's view of a scene that lights from one light list and one environment.
class LightListScene final : public XRenderScene {
public:
    // Registers itself as the global render scene, because CollectLights is called without a scene
    // argument. The destructor clears the pointer again, so just one such scene should exist at a
    // time.
    LightListScene(const XSceneLightList& lights, const XLightEnv* environment)
        : m_lights(lights)
        , m_environment(environment)
    {
        g_pRenderScene = this;
    }
    ~LightListScene() override { g_pRenderScene = nullptr; }

    // The answers from here on are constant: all is in view, nothing is occluded, and the camera
    // stands at the origin. What a test selects then depends on the lights and the mesh's sphere.
    bool IsMenuMode() const override { return false; }
    bool IsMainWorldPass() const override { return true; }
    bool IsSphereInFrustum(const XSphere&) const override { return true; }
    bool IsBoxInFrustum(const XAABB&) const override { return true; }
    XOcclusion TestOccluders(const XSphere&) const override { return XOCCLUSION_NONE; }
    XOcclusion TestOccluders(const XAABB&) const override { return XOCCLUSION_NONE; }
    Vec3 GetCameraPosition() const override { return {}; }
    bool IgnoresOccluders(const XSceneObject*) const override { return false; }
    bool IsOrthographic(const XSceneObject*) const override { return false; }
    bool IsSmallQueueActive() const override { return false; }
    TArray<XRenderItem>& GetRecordQueue(XRecordQueue) override { return m_queue; }
    // The same environment is returned whatever object is asked about, so a render item that names
    // no object still gets the environment's lights and ambient.
    const XRenderLightEnv* GetLightEnvironment(const XSceneObject*) const override { return m_environment; }
    const TArray<const XRenderLight*>& GetGlobalLights(int list) const override { return m_lights.GetRenderLights(list); }
    const XRenderLight* GetMainLight() const override { return m_lights.GetMainRenderLight(); }
    bool IsQuadScreen() const override { return false; }
    const char* GetCurrentAreaName() const override { return nullptr; }

private:
    // Held by reference and pointer, not copied, so changes a test makes to the lists or the
    // environment are seen by the next selection. Both must outlive this scene.
    const XSceneLightList& m_lights;
    const XLightEnv* m_environment;
    TArray<XRenderItem> m_queue;
};

// Creates a light that belongs to no container yet; the caller has to add it to an area or an
// environment. The range is passed as text because it goes through the trait interface.
XLight* MakeLight(const char* name, int type, const Vec3& position, const char* range)
{
    XLight* light = new XLight;
    light->SetName(name);
    light->Setup(XPlacement(position), type);
    light->SetTraitText("Settings.Range", range);
    return light;
}

class SceneLightSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both directional lights are alike except for the shadow trait. It makes Sun the main
        // light, which puts it ahead of Moon.
        sun = MakeLight("Sun", D3DLIGHT_DIRECTIONAL, {}, "250");
        sun->SetTraitText("Shadow.Shadow Caster", "true");
        moon = MakeLight("Moon", D3DLIGHT_DIRECTIONAL, {}, "250");
        lamp = MakeLight("Lamp", D3DLIGHT_POINT, {3, 0, 0}, "10");
        far = MakeLight("Far", D3DLIGHT_POINT, {100, 0, 0}, "10");
        // Zero stands at the centre used by most selections, so nothing but its range of 0 can
        // keep it out. Off, one unit away with a range of 10, would likewise be chosen if it were
        // visible.
        zero = MakeLight("Zero", D3DLIGHT_POINT, {0, 0, 0}, "0");
        off = MakeLight("Off", D3DLIGHT_POINT, {1, 0, 0}, "10");
        off->SetVisible(false);
        for (XLight* light : {sun, moon, lamp, far, zero, off})
            area.GetObjects().AddChild(light);
        // Own goes to the environment rather than the area, so a selection has to merge lights
        // from two sources.
        own = MakeLight("Own", D3DLIGHT_POINT, {0, 2, 0}, "10");
        environment.AddChild(own);
        // The rebuild gathers from the area's objects, so it comes after they have been added.
        lights.Rebuild(&area);
    }

    // Runs one selection for a sphere and joins the names of the chosen lights with spaces, in the
    // order returned, so that a test can compare choice and order as one string. The cast holds
    // because the lights in this fixture all come from MakeLight.
    std::string Select(const Vec3& centre, float radius)
    {
        XRenderItem item;
        XColorFloat ambient;
        TArray<const XRenderLight*> selected;
        XEffect::CollectLights(item, ambient, selected, -1, centre, radius);
        std::string names;
        for (const XRenderLight* light : selected)
            names += std::string(names.empty() ? "" : " ") + static_cast<const XLight*>(light)->GetName();
        return names;
    }

    // The declaration order matters: the scene binds to the lists and the environment, so they
    // come first. Members are destroyed in reverse, which clears the global scene pointer before
    // the things it reads go away.
    XArea area;
    XLightEnv environment;
    XSceneLightList lights;
    LightListScene scene{lights, &environment};
    XLight* sun = nullptr;
    XLight* moon = nullptr;
    XLight* lamp = nullptr;
    XLight* far = nullptr;
    XLight* zero = nullptr;
    XLight* off = nullptr;
    XLight* own = nullptr;
};

TEST_F(SceneLightSelection, ListsHandTheirLightsToTheRenderingCore)
{
    const TArray<const XRenderLight*>& directional = lights.GetRenderLights(0);
    const TArray<const XRenderLight*>& other = lights.GetRenderLights(1);
    ASSERT_EQ(directional.GetCount(), 2);
    EXPECT_EQ(directional[0], sun);
    EXPECT_EQ(directional[1], moon);
    // Zero and Off are listed too. The list sorts lights by kind and keeps their order in the
    // area; range and visibility are judged later, when lights are selected.
    ASSERT_EQ(other.GetCount(), 4);
    EXPECT_EQ(other[0], lamp);
    EXPECT_EQ(other[3], off);
    EXPECT_EQ(lights.GetMainRenderLight(), sun);
    EXPECT_EQ(environment.GetLightCount(), 1);
    EXPECT_EQ(environment.GetLight(0), own);
    // One past the last light gives null instead of an invalid access.
    EXPECT_EQ(environment.GetLight(1), nullptr);
    lights.Clear();
    EXPECT_EQ(lights.GetRenderLights(0).GetCount(), 0);
    EXPECT_EQ(lights.GetRenderLights(1).GetCount(), 0);
    EXPECT_EQ(lights.GetMainRenderLight(), nullptr);
}

TEST_F(SceneLightSelection, PicksTheLightsThatReachTheMeshHeaviestFirst)
{
    struct Case {
        Vec3 centre;
        float radius;
        bool sunVisible;
        const char* expected;
    };
    // The weights noted below fit 1 - (distance - radius) / range, capped at 1. For a sphere of
    // radius 1 at the origin, Own at distance 2 gives 1 - 1/10 = 0.9 and Lamp at distance 3 gives
    // 1 - 2/10 = 0.8.
    const Case cases[] = {
        // main light 2, directional 1, Own 0.9, Lamp 0.8; Far out of range, Zero has no range,
        // Off is hidden
        {{0, 0, 0}, 1.0f, true, "Sun Moon Own Lamp"},
        // Lamp weighs 1 like Moon and was weighed first (the point lights before the
        // directional ones); Own at 3.6 - 0.5
        {{3, 0, 0}, 0.5f, true, "Sun Lamp Moon Own"},
        // a hidden main light is skipped
        {{0, 0, 0}, 1.0f, false, "Moon Own Lamp"},
        // far away only the directional lights reach
        {{0, 0, 500}, 1.0f, true, "Sun Moon"},
    };
    for (const Case& c : cases) {
        // Set for each row, so the hidden Sun of the third row is visible again in the fourth. The
        // lists are not rebuilt in between, which shows that visibility is read at selection time.
        sun->SetVisible(c.sunVisible);
        EXPECT_EQ(Select(c.centre, c.radius), c.expected) << c.expected;
    }
}

TEST_F(SceneLightSelection, LightsHandOverAClampedDescriptionAndTheirShadowSettings)
{
    // Negative parts are raised to 0 but there is no upper limit: red -1 becomes 0, while blue 2
    // stays 2.
    ASSERT_TRUE(lamp->SetTraitText("Settings.Diffuse", "-1 0.5 2 1"));
    ASSERT_TRUE(lamp->SetTraitText("Settings.Color.Specular", "-0.5 0.25 0 1"));
    ASSERT_TRUE(lamp->SetTraitText("Shadow.Shadow Blur", "3"));
    ASSERT_TRUE(lamp->SetTraitText("Shadow.Fade Clip Far", "42"));
    const XRenderLight& render = *lamp;
    const XRenderLightDesc& desc = render.GetLightDesc();
    EXPECT_EQ(desc.type, XLIGHT_POINT);
    EXPECT_FLOAT_EQ(desc.diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(desc.diffuse.b, 2.0f);
    EXPECT_FLOAT_EQ(desc.specular.r, 0.0f);
    EXPECT_FLOAT_EQ(desc.specular.g, 0.25f);
    EXPECT_FLOAT_EQ(desc.range, 10.0f);
    // The quadratic attenuation follows from the range as 1 / range squared: 1 / (10 * 10) = 0.01.
    EXPECT_FLOAT_EQ(desc.attenuation2, 0.01f);
    EXPECT_FLOAT_EQ(render.GetLightPosition().x, 3.0f);
    // Lamp has shadow settings but not the caster trait, so the settings alone do not make it cast
    // shadows.
    EXPECT_FALSE(render.IsShadowCaster());
    EXPECT_FLOAT_EQ(render.GetShadowSettings().blur, 3.0f);
    EXPECT_FLOAT_EQ(render.GetShadowSettings().fadeClipFar, 42.0f);
    EXPECT_TRUE(sun->IsShadowCaster());
    // A range of 0 attenuates finitely and lights nothing.
    EXPECT_FLOAT_EQ(zero->GetLightDesc().attenuation2, 0.0f);
    // Enabled while visible and not marked for deletion.
    EXPECT_TRUE(render.IsLightEnabled());
    EXPECT_FALSE(off->IsLightEnabled());
    // The mark takes effect at once, while the object still exists and remains in its lists.
    lamp->MarkForDelete();
    EXPECT_FALSE(render.IsLightEnabled());
}

TEST_F(SceneLightSelection, TheEnvironmentsAmbientTakesItsIntensityOnce)
{
    ASSERT_TRUE(environment.SetTraitText("Ambient", "255 128 0 255"));
    ASSERT_TRUE(environment.SetTraitText("Ambient.Intensity", "0.5"));
    XRenderItem item;
    XColorFloat ambient;
    TArray<const XRenderLight*> selected;
    XEffect::CollectLights(item, ambient, selected, -1, {}, 1.0f);
    // Red 255 becomes 1.0, and the intensity of 0.5 makes it 0.5. If the intensity were applied
    // twice, red would come out as 0.25.
    EXPECT_NEAR(ambient.r, 0.5f, 1e-6);
    EXPECT_NEAR(ambient.g, 0.5f * 128 / 255, 1e-6);
    EXPECT_NEAR(ambient.b, 0.0f, 1e-6);
}

} // namespace
