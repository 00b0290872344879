// The scene as the rendering core sees it: published only while a frame is drawn, culling by
// the host's current camera, queueing into the scene's draw queues with camera distances.

#include "RecordingEffect.h"

#include "render/XMesh.h"
#include "render/XRenderScene.h"
#include "scene/XLight.h"
#include "scene/XOccluder.h"
#include "scene/XPlacedObject.h"
#include "scene/XRegion.h"
#include "scene/XSceneRenderScene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A placed object that queues one sub-mesh of radius 1 at its position and records what the
// scene asks it to draw.
class MeshOwner : public XPlacedObject {
public:
    // The mesh bounds are centred on the local origin, so the translation alone places the sphere
    // the scene culls and measures. The log is held by reference and must outlive the draws.
    MeshOwner(std::vector<std::string>& log, const char* name, const Vec3& at) : m_log(log)
    {
        SetName(name);
        m_world.SetTranslation(at);
        m_mesh.GetShared().bounds = XSphere(Vec3(), 1.0f);
    }
    // Notes whether the render scene is set at the very moment the scene asks for primitives,
    // because the tests can otherwise look only before and after a frame.
    void SetupPrimitives() override
    {
        published = g_pRenderScene != nullptr;
        m_mesh.Draw(this, nullptr, m_world);
    }
    // The depth is cut to a whole number so that the log compares as text: an object at (10.5, 10,
    // 0) has the squared distance 110.25 + 100 = 210.25 and logs 210.
    void Render(XRenderItem* item, int pass) override
    {
        m_log.push_back(std::string(GetName()) + "@" + std::to_string(pass) + " depth " +
                        std::to_string(static_cast<int>(item->depth)));
    }
    void IgnoreOccluders() { m_ignoreOccluders = true; }
    bool published = false;

private:
    std::vector<std::string>& m_log;
    Mat4 m_world;
    XMesh m_mesh;
};

class SceneRenderScene : public TexturedScene {
protected:
    // Builds the smallest tree that can be current, an area under a region under the scene, and
    // returns the area for the test to fill. The check is an EXPECT because an ASSERT needs a
    // function that returns void.
    XArea* EnterArea()
    {
        auto* region = new XRegion;
        region->SetName("Harbor");
        auto* area = new XArea;
        area->SetName("Dock");
        region->AddChild(area);
        fixture.scene.GetRegions().AddChild(region);
        EXPECT_TRUE(fixture.scene.SetCurrentArea(area, 0));
        return area;
    }
    std::vector<std::string> drawn;
};

} // namespace

TEST_F(SceneRenderScene, MeshesQueueWhileTheFrameIsDrawnAndOnlyWhatTheCameraSees)
{
    XArea* area = EnterArea();
    // With the eye at the origin looking along +Y, one object stands 10 units in front, one 10
    // units behind, one far to the side and one at the border of the view.
    auto* ahead = new MeshOwner(drawn, "ahead", Vec3(0, 10, 0));
    auto* behind = new MeshOwner(drawn, "behind", Vec3(0, -10, 0));
    auto* aside = new MeshOwner(drawn, "aside", Vec3(30, 5, 0));
    auto* edge = new MeshOwner(drawn, "edge", Vec3(10.5f, 10, 0));   // its sphere reaches in
    for (MeshOwner* owner : {ahead, behind, aside, edge})
        area->GetObjects().AddChild(owner);
    // The pointer is null on both sides of the frame, while the flag stored by SetupPrimitives
    // proves it was set in between.
    EXPECT_EQ(g_pRenderScene, nullptr);
    fixture.scene.RenderWorld();
    EXPECT_EQ(g_pRenderScene, nullptr);
    EXPECT_TRUE(ahead->published);
    // Near to far, each at its squared distance from the eye.
    EXPECT_EQ(drawn, std::vector<std::string>({"ahead@0 depth 100", "edge@0 depth 210"}));

    // Without a camera nothing is culled.
    struct NoCamera : CameraHost {
        const XSceneCamera* GetCurrentCamera() const override { return nullptr; }
    } bare;
    fixture.scene.SetHost(&bare);
    // The log grows over frames, so it is emptied before the second one is counted.
    drawn.clear();
    fixture.scene.RenderWorld();
    // All four come through, even the one behind the eye. Only the number is checked here, not the
    // order.
    EXPECT_EQ(drawn.size(), 4u);
}

TEST_F(SceneRenderScene, AnOccluderHidesWhatStandsBehindItFromTheWorldPass)
{
    XArea* area = EnterArea();
    auto* wall = new XOccluderPlane;
    area->GetObjects().AddChild(wall);
    // The wall stands at y = 10 across the line of sight: its first two axes run along X and Z
    // with length 3, and the third, of length 1, points along Y away from the eye.
    XPlacement placement(Vec3(0, 10, 0));
    placement.matrix.SetRow(0, Vec3(3, 0, 0));
    placement.matrix.SetRow(1, Vec3(0, 0, 3));
    placement.matrix.SetRow(2, Vec3(0, 1, 0));
    // The qualified name calls XOccluder's own version directly, without virtual dispatch.
    wall->XOccluder::ResetToPlacement(placement);
    area->GetObjects().AddChild(new MeshOwner(drawn, "hidden", Vec3(0, 20, 0)));
    area->GetObjects().AddChild(new MeshOwner(drawn, "before", Vec3(0, 5, 0)));
    // Stands farther behind the wall than the hidden one but still draws, so the flag on the
    // object and not its distance decides. Its squared distance is 30 * 30 = 900.
    auto* exempt = new MeshOwner(drawn, "exempt", Vec3(0, 30, 0));
    exempt->IgnoreOccluders();
    area->GetObjects().AddChild(exempt);
    // The order counts: the occluders are gathered after the wall is in the area, then the update
    // prepares them, and only then can the frame be culled by them.
    fixture.scene.RebuildOccluders();
    fixture.scene.Update();   // the occluder builds its planes for the camera
    fixture.scene.RenderWorld();
    EXPECT_EQ(drawn, std::vector<std::string>({"before@0 depth 25", "exempt@0 depth 900"}));

    XSceneRenderScene& render = fixture.scene.GetRenderScene();
    EXPECT_EQ(render.TestOccluders(XSphere(Vec3(0, 20, 0), 1.0f)), XOCCLUSION_FULL);
    EXPECT_EQ(render.TestOccluders(XAABB(Vec3(-1, 19, -1), Vec3(1, 21, 1))), XOCCLUSION_FULL);
    // The same box as before but stretched to x = 10, so one end sticks out past the wall's shadow
    // and the answer drops from full to partial.
    EXPECT_EQ(render.TestOccluders(XAABB(Vec3(-1, 19, -1), Vec3(10, 21, 1))), XOCCLUSION_PARTIAL);
    EXPECT_EQ(render.TestOccluders(XSphere(Vec3(0, 5, 0), 1.0f)), XOCCLUSION_NONE);
    // Hiding the wall takes effect on the next query, with no rebuild or update in between.
    wall->SetVisible(false);
    EXPECT_EQ(render.TestOccluders(XAABB(Vec3(-1, 19, -1), Vec3(1, 21, 1))), XOCCLUSION_NONE);
}

TEST_F(SceneRenderScene, TheGlobalLightsAreTheSceneLightListsRenderLights)
{
    XArea* area = EnterArea();
    auto* sun = new XLight;
    ASSERT_TRUE(sun->SetTraitText("Settings.Type", "Directional"));
    ASSERT_TRUE(sun->SetTraitText("Shadow.Shadow Caster", "true"));
    auto* lamp = new XLight;
    ASSERT_TRUE(lamp->SetTraitText("Settings.Type", "Point"));
    area->GetObjects().AddChild(sun);
    area->GetObjects().AddChild(lamp);
    fixture.scene.Update();   // the light lists follow the current area
    XSceneRenderScene& render = fixture.scene.GetRenderScene();
    ASSERT_EQ(render.GetGlobalLights(0).GetCount(), 1);
    // The list must hold the scene's own light, seen through its XRenderLight base, so the
    // pointers are compared and not the settings. Group 0 has the directional light and group 1
    // the point light.
    EXPECT_EQ(render.GetGlobalLights(0)[0], static_cast<const XRenderLight*>(sun));
    ASSERT_EQ(render.GetGlobalLights(1).GetCount(), 1);
    EXPECT_EQ(render.GetGlobalLights(1)[0], static_cast<const XRenderLight*>(lamp));
    EXPECT_EQ(render.GetMainLight(), fixture.lights.GetMainRenderLight());
    // Both the global and the scene's own pointer are cleared, so no light list is left to answer
    // from. The queries must then give an empty list and null. Both pointers are put back at the
    // end.
    XSceneLightList* published = std::exchange(g_pSceneLightList, nullptr);
    fixture.scene.SetLightList(nullptr);
    EXPECT_TRUE(render.GetGlobalLights(0).IsEmpty());
    EXPECT_EQ(render.GetMainLight(), nullptr);
    fixture.scene.SetLightList(&fixture.lights);
    g_pSceneLightList = published;
}

TEST_F(SceneRenderScene, AnswersFromTheSceneAndItsCamera)
{
    XArea* area = EnterArea();
    XSceneRenderScene& render = fixture.scene.GetRenderScene();
    EXPECT_STREQ(render.GetCurrentAreaName(), area->GetName());
    // The eye moves after the area was entered, so the answers must come from the camera as it is
    // now. From y = 2, the sphere at y = 12 is 10 units ahead and the one at y = -12 is 14 units
    // behind.
    host.camera.eye = Vec3(1, 2, 3);
    EXPECT_EQ(render.GetCameraPosition(), Vec3(1, 2, 3));
    EXPECT_TRUE(render.IsSphereInFrustum(XSphere(Vec3(1, 12, 3), 1.0f)));
    EXPECT_FALSE(render.IsSphereInFrustum(XSphere(Vec3(1, -12, 3), 1.0f)));
    EXPECT_TRUE(render.IsBoxInFrustum(XAABB(Vec3(0, 10, 2), Vec3(2, 12, 4))));
    EXPECT_FALSE(render.IsBoxInFrustum(XAABB(Vec3(0, -12, 2), Vec3(2, -10, 4))));
    EXPECT_EQ(render.TestOccluders(XSphere(Vec3(1, 12, 3), 1.0f)), XOCCLUSION_NONE);

    // The record queues are the scene's; the current one follows the queues' choice.
    XSceneDrawQueues& queues = fixture.scene.GetQueues();
    EXPECT_EQ(&render.GetRecordQueue(XRecordQueue::Opaque), &queues.opaque);
    EXPECT_EQ(&render.GetRecordQueue(XRecordQueue::Deferred), &queues.deferred);
    EXPECT_EQ(&render.GetRecordQueue(XRecordQueue::Small), &queues.small);
    EXPECT_EQ(&render.GetRecordQueue(XRecordQueue::Current), &queues.blended);
    // Redirecting the pointer changes what Current means at once, so a caller should not keep the
    // reference across a change of queue.
    queues.current = &queues.opaque;
    EXPECT_EQ(&render.GetRecordQueue(XRecordQueue::Current), &queues.opaque);
    queues.current = &queues.blended;

    // A plain scene object and null both count as not exempt, so callers may pass a record's owner
    // without testing it first.
    XSceneObject owner;
    EXPECT_FALSE(render.IgnoresOccluders(&owner));
    EXPECT_FALSE(render.IgnoresOccluders(nullptr));
    // The pass flag is a global shared with other tests, so its old value is saved here and
    // restored after both states were tried.
    const bool worldPass = std::exchange(g_bWorldPass, false);
    EXPECT_FALSE(render.IsMainWorldPass());
    g_bWorldPass = true;
    EXPECT_TRUE(render.IsMainWorldPass());
    g_bWorldPass = worldPass;
    // Without an area the name is null and not an empty text, so callers have to test the pointer
    // before they read it.
    fixture.scene.ReleaseArea();
    EXPECT_EQ(render.GetCurrentAreaName(), nullptr);
}
