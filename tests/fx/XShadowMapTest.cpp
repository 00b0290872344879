// The shadow maps on the null backend: the light's view, the lights that cast no shadow (a zero
// direction among them), the detail copy of the main light, and what the shadow pass sets for a
// part.

#include "PostProcessTestSupport.h"
#include "support/MathExpect.h"
#include "scene/XPlacedObject.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

namespace {

// A part that counts its draws.
class CountingPart : public XRenderableMesh {
public:
    // Switches the bone count, the shader index and IsSkinned together, so a test can turn the
    // same part from rigid (0 bones, shader 0) to skinned (2 bones, shader 2) between two draws.
    bool skinned = false;
    int draws = 0;
    bool IsSkinned() const override { return skinned; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    // Writes two matrices whatever the flag says, so the caller's array needs room for both. The
    // second bone's translation has three different components, which lets a test tell which one
    // it reads back.
    void GetBoneMatrices(int, Mat4* out) const override { out[0] = Mat4(); out[1].SetTranslation(Vec3(1, 2, 3)); }
    int GetBoneCount() const override { return skinned ? 2 : 0; }
    int GetVertexShaderIndex() const override { return skinned ? 2 : 0; }
    void BindGeometry() override {}
    void DrawGeometry() override { ++draws; }
};

// The light stands at height 50 and takes the direction as given, neither normalised nor checked,
// so a test can pass a zero vector or one of another length. Fields not set here keep their
// defaults.
XShadowLight Caster(int type, const Vec3& direction)
{
    XShadowLight light;
    light.caster = true;
    light.type = type;
    light.position = Vec3(0, 0, 50);
    light.direction = direction;
    light.outerAngle = 1.0f;
    return light;
}

} // namespace

TEST(XShadowMap, ALightStraightDownUsesTheXAxisAsItsSide)
{
    Mat4 view, projection;
    Vec3 side;
    ASSERT_TRUE(XShadowMap::BuildMatrices(Caster(3, Vec3(0, 0, -1)), view, projection, side));
    // For a direction of (0, 0, -1) the cross product with z is zero and cannot be normalised, so
    // a fixed axis has to stand in for it.
    EXPECT_EQ(side.x, 1.0f);
    EXPECT_EQ(side.y, 0.0f);
    EXPECT_EQ(side.z, 0.0f);
    // A slanted light takes z x D normalised.
    ASSERT_TRUE(XShadowMap::BuildMatrices(Caster(3, Vec3(0, 1, -1)), view, projection, side));
    // z x D is (0, 0, 1) x (0, 1, -1) = (-1, 0, 0), already of unit length.
    EXPECT_NEAR(side.x, -1.0f, 1e-6f);
    EXPECT_NEAR(side.y, 0.0f, 1e-6f);
    // The light's position lands at the view's origin.
    const Vec3 eye = Vec3TransformCoord(Vec3(0, 0, 50), view);
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);
}

TEST(XShadowMap, LightsThatCastNoShadowLeaveTheMapNotDrawn)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    SceneFixtureLite scene;
    XShadowMap& map = *set.passes.GetShadowMap(XPostProcessMgr::kDynamic);

    XShadowLight notCaster = Caster(3, Vec3(0, 0, -1));
    notCaster.caster = false;
    const XShadowLight zero = Caster(3, Vec3(0, 0, 0));
    // One light for each reason to cast nothing: no light at all, the caster flag off, and a
    // direction of zero length.
    const XShadowLight* const lights[] = {nullptr, &notCaster, &zero};
    for (const XShadowLight* light : lights) {
        // Reset for each light, so that the count below belongs to this call alone.
        graphics.Device().ResetCounts();
        map.RenderShadowMap(scene.scene, light, 2);
        EXPECT_FALSE(map.IsDrawn());
        // The light is turned down before the device is touched: the render target is never
        // switched, so nothing has to be restored.
        EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::SetRenderTarget), 0u);
    }
    EXPECT_EQ(set.passes.GetShadowMaps(), nullptr);

    const XShadowLight sun = Caster(3, Vec3(0, 0, -1));
    // Noted before the pass, to show afterwards that the pass puts back the target it found.
    GfxSurface* backBuffer = graphics.Device().GetCurrentRenderTarget();
    map.RenderShadowMap(scene.scene, &sun, 2);
    EXPECT_TRUE(map.IsDrawn());
    EXPECT_FALSE(map.IsDrawing());
    EXPECT_EQ(graphics.Device().GetCurrentRenderTarget(), backBuffer);
    EXPECT_EQ(XEffect::s_pShadowRenderer, nullptr);
    const XEffectShadowMaps* maps = set.passes.GetShadowMaps();
    ASSERT_NE(maps, nullptr);
    EXPECT_EQ(maps->dynamicMap, map.GetTexture());
    // View comes before projection, since points are row vectors multiplied from the left; the
    // other order would give a different matrix.
    EXPECT_EQ(maps->projection, map.GetView() * map.GetProjection());
    // A drawn map turns back to not drawn when its light stops casting.
    map.RenderShadowMap(scene.scene, &zero, 2);
    EXPECT_FALSE(map.IsDrawn());
}

TEST(XShadowMap, TheDetailCopyOfADirectionalLightSitsOnItsPlaneAndZooms)
{
    XShadowLight sun = Caster(3, Vec3(0, 0, -2));
    sun.detailTargetOffset = Vec3(1, 0, 0);
    sun.area = 100.0f;
    sun.detailZoom = 0.2f;
    const XShadowLight copy = sun.DetailCopy(Vec3(10, 20, 5));
    // T = (11, 20, 5) moved along D onto the plane z = 50 through the light.
    EXPECT_NEAR(copy.position.x, 11.0f, 1e-5f);
    EXPECT_NEAR(copy.position.y, 20.0f, 1e-5f);
    EXPECT_NEAR(copy.position.z, 50.0f, 1e-5f);
    // The direction keeps its length of 2; the copy does not normalise it.
    EXPECT_EQ(copy.direction.z, -2.0f);
    // The zoom scales the covered area: 100 x 0.2 = 20.
    EXPECT_FLOAT_EQ(copy.area, 20.0f);

    XShadowLight spot = Caster(2, Vec3(0, 0, -1));
    const XShadowLight aimed = spot.DetailCopy(Vec3(4, 0, 0));
    // A spot light stays where it is and is turned instead: from (0, 0, 50) to the target (4, 0,
    // 0) gives (4, 0, -50), again not normalised.
    EXPECT_EQ(aimed.position.z, 50.0f);
    EXPECT_EQ(aimed.direction.x, 4.0f);
    EXPECT_EQ(aimed.direction.z, -50.0f);
    // The zoom, left at its default here, narrows the cone from 1.0 to 0.2 where a directional
    // light shrinks its area.
    EXPECT_FLOAT_EQ(aimed.outerAngle, 0.2f);
}

TEST(XShadowMap, APartGetsItsWorldTimesTheLightsViewAndSkinnedPartsTheirBones)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    SceneFixtureLite scene;
    XShadowMap& map = *set.passes.GetShadowMap(XPostProcessMgr::kDynamic);
    const XShadowLight sun = Caster(3, Vec3(0, 0, -1));
    // The map has to be rendered first: this sets up the light's matrices that the direct
    // RenderObject calls below are compared with.
    map.RenderShadowMap(scene.scene, &sun, 2);
    GfxEffect* effect = map.GetEffect();
    CountingPart part;
    Mat4 world;
    world.SetTranslation(Vec3(3, 0, 0));
    map.RenderObject(world, part, 0);
    EXPECT_EQ(part.draws, 1);
    Mat4 wvp;
    effect->GetValue(effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &wvp.m[0][0], sizeof wvp);
    EXPECT_EQ(wvp, world * map.GetViewProjection());
    EXPECT_EQ(effect->GetInt(effect->GetParameterBySemantic(0, "VSTECHNIQUE")), 0);
    EXPECT_EQ(effect->GetFloat(effect->GetParameterBySemantic(0, "SHADOWSLOPEBIAS")), 2.0f);

    part.skinned = true;
    map.RenderObject(world, part, 0);
    effect->GetValue(effect->GetParameterBySemantic(0, "WORLDVIEWPROJECTION"), &wvp.m[0][0], sizeof wvp);
    // The same world is passed as before, but its shift of (3, 0, 0) must not appear: a skinned
    // part gets the light's matrix alone and is placed by its bones.
    EXPECT_EQ(wvp, map.GetViewProjection());
    EXPECT_EQ(effect->GetInt(effect->GetParameterBySemantic(0, "VSTECHNIQUE")), 2);
    Mat4 bones[2];
    effect->GetValue(effect->GetParameterBySemantic(0, "WORLDMATRIXARRAY"), &bones[0].m[0][0], sizeof bones);
    // Translation sits in the fourth row, so this is the z of the second bone's (1, 2, 3).
    EXPECT_EQ(bones[1].m[3][2], 3.0f);
}

TEST(XScreenSpaceAmbientOcclusion, InitialisedOnlyWhenAskedAndThenDrawsBothPasses)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    SceneFixtureLite scene;
    XScreenSpaceAmbientOcclusion& ao = *set.passes.GetAmbientOcclusion();
    graphics.Device().ResetCounts();
    // Before Init both passes must return without clearing or drawing anything.
    ao.RenderDepthBuffer(scene.scene);
    ao.Composite();
    EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::Clear), 0u);
    EXPECT_EQ(graphics.Device().DrawCount(), 0u);

    ASSERT_TRUE(ao.Init());
    EXPECT_TRUE(ao.IsInitialised());
    uint32_t w = 0, h = 0;
    PostProcessEffect::GetSize(ao.GetDepthTarget(), w, h);
    EXPECT_EQ(w, 1280u);
    PostProcessEffect::GetSize(ao.GetTargetA(), w, h);
    EXPECT_EQ(w, 1280u);  // downsample factor 1
    graphics.Device().ResetCounts();
    ao.RenderDepthBuffer(scene.scene);
    EXPECT_EQ(graphics.Device().CallCount(GfxNullCall::Clear), 2u);
    ao.Composite();
    // Counted since the reset before the depth pass; the scene is empty, so that pass adds no
    // draws of its own.
    EXPECT_EQ(graphics.Device().DrawCount(), 2u);  // occlusion and blur
    EXPECT_EQ(ao.GetEffect()->GetFloat(ao.GetEffect()->GetParameterBySemantic(0, "BLURSCALE")), 0.0025f);

    CountingPart part;
    Mat4 world;
    ao.RenderObjectDepth(world, part, 0);
    EXPECT_EQ(part.draws, 1);
    EXPECT_EQ(ao.GetEffect()->GetFloat(ao.GetEffect()->GetParameterBySemantic(0, "SCREENWIDTH")), 1280.0f);
    ao.Release();
    EXPECT_FALSE(ao.IsInitialised());
}

namespace {

// An object of the party that notes, in the shadow pass, which map the scene says is drawing
// and what the host has been asked so far.
class ShadowWatcher : public XPlacedObject {
public:
    ShadowWatcher()
    {
        SetMoveable(true);
        item.owner = this;
        item.radius = 1.0f;
    }
    void SetupPrimitives() override
    {
        if (XScene* scene = g_pScene)
            scene->GetQueues().opaque.Add(item);
    }
    void Render(XRenderItem*, int pass) override
    {
        // Other passes must leave the notes alone, or they would overwrite what the shadow pass
        // saw.
        if (pass != 3 || !g_pScene)
            return;
        seenMap = g_pScene->GetCurrentShadowMap();
        // The cast holds only while the scene's host is a RecordingHost, as it is in the fixture
        // used below.
        const auto& calls = static_cast<RecordingHost&>(g_pScene->GetHost()).calls;
        // The last call being the begin means that the light's camera is set and not yet ended.
        // Another recorded host call between the begin and this draw would make it false.
        cameraWasBegun = !calls.empty() && calls.back() == "BeginLightCamera";
    }
    XRenderItem item;
    XShadowMap* seenMap = nullptr;
    bool cameraWasBegun = false;
};

} // namespace

TEST(XShadowMap, WhileAMapDrawsItIsTheScenesAndTheCameraLooksFromItsLight)
{
    NullGraphics graphics(1280, 720);
    ASSERT_TRUE(graphics.Created());
    PostProcessPasses set;
    SceneFixtureLite lite;
    auto* watcher = new ShadowWatcher();
    lite.scene.GetParty().AddChild(watcher);
    XShadowMap& map = *set.passes.GetShadowMap(XPostProcessMgr::kDynamic);
    RecordingHost& host = lite.fixture.host;

    struct Case {
        int type;
        bool orthographic;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.type);
        // Host calls and the watcher's map are cleared for each light, so the second case cannot
        // pass on what the first one left.
        host.Clear();
        watcher->seenMap = nullptr;
        XShadowLight light = Caster(c.type, Vec3(0, 1, -1).Normalized());
        light.nearClip = 0.5f;
        light.farClip = 80.0f;
        map.RenderShadowMap(lite.scene, &light, 2);
        ASSERT_TRUE(map.IsDrawn());
        EXPECT_EQ(watcher->seenMap, &map);
        EXPECT_TRUE(watcher->cameraWasBegun);
        // The scene names the map only while it draws; afterwards the pointer is null again.
        EXPECT_EQ(lite.scene.GetCurrentShadowMap(), nullptr);
        ASSERT_GE(host.calls.size(), 2u);
        EXPECT_EQ(host.calls.back(), "EndLightCamera");
        const XSceneHost::LightCamera& camera = host.lightCamera;
        EXPECT_TRUE(Vec3Near(camera.eye, light.position));
        EXPECT_TRUE(Vec3Near(camera.target, light.position + light.direction));
        // Up must be at right angles to the view direction, which a fixed up axis would not give
        // for this slanted light.
        EXPECT_NEAR(Dot(camera.up, light.direction), 0.0f, 1e-5f);
        EXPECT_TRUE(Mat4Near(camera.projection, map.GetProjection()));
        EXPECT_EQ(camera.farClip, 80.0f);
        EXPECT_EQ(camera.nearClip, 0.5f);
        EXPECT_EQ(camera.orthographic, c.orthographic);
    }
    // A light that casts nothing never moves the camera.
    host.Clear();
    map.RenderShadowMap(lite.scene, nullptr, 2);
    EXPECT_TRUE(host.calls.empty());
}
