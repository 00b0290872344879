// Area changes (SetCurrentArea in its steps, with and without the restart flag, and a failed
// activation), the world update's order, the walks by flag and the lookups, on a scene built
// in memory: one region of two areas.

#include "anim/XAnimWorld.h"
#include "camera/XAreaPositions.h"
#include "camera/XCameraFixed.h"
#include "core/XFile.h"
#include "core/XMemory.h"
#include "platform/anim/AnimSkeleton.h"
#include "scene/SceneHudScreen.h"
#include "physics/XPhysXSystem.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/physics/PhysScene.h"
#include "scene/XArea.h"
#include "scene/XLight.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XRegion.h"
#include "scene/SceneTestSupport.h"
#include "support/ExceptionKind.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// An area whose activation fails with the engine exception, as a broken resource would.
class FailingArea : public XArea {
public:
    // The base activation runs to its end before the throw, so the failure meets an area that is
    // already partly live. That gives SetCurrentArea something to undo:
    // AFailedActivationLeavesNoAreaCurrent checks that visibility, the loading state and the
    // current resource group are all put back.
    void Activate() override
    {
        XArea::Activate();
        // As a damaged mesh of the area fails its load.
        XFileLoadScope loading("media/PC/RTGBIN/crate.bin");
        // Thrown while the load scope is still alive, because the scope is what ties the exception
        // to the file name. The failure test expects that name in the host's reportedFile.
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    }
};

// Builds the scene the tests share: region Harbor with areas Dock and Pier. Dock holds a
// shadow-casting light and a mesh, while Pier starts empty, so a change between them shows in the
// light lists as well as in visibility. No area is current until a test calls SetCurrentArea.
class SceneAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        region = new XRegion;
        region->SetName("Harbor");
        dock = AddArea(new XArea, "Dock");
        pier = AddArea(new XArea, "Pier");
        fixture.scene.GetRegions().AddChild(region);
        XLight* sun = new XLight;
        sun->SetName("Sun");
        // This trait makes Sun the light GetShadowLight returns once Dock is current. Without it
        // the first test could not tell Dock's lights from Pier's lack of them.
        sun->SetTraitText("Shadow.Shadow Caster", "true");
        dock->GetObjects().AddChild(sun);
        XPlacedObjectMesh* crate = new XPlacedObjectMesh;
        crate->SetName("Crate");
        dock->GetObjects().AddChild(crate);
    }
    // Names the area and hangs it under Harbor, then returns the same pointer so that a caller can
    // create and keep an area in one expression. The failure test uses it to add a third area to
    // the region.
    XArea* AddArea(XArea* area, const char* name)
    {
        area->SetName(name);
        region->AddChild(area);
        return area;
    }
    std::vector<std::string>& Calls() { return fixture.host.calls; }
    // Gives the position of the first matching call. A call that was not recorded gives
    // calls.size(), which is past the real indices, so it can't pass as the smaller side of an
    // EXPECT_LT.
    size_t IndexOf(const std::string& call) const
    {
        const auto& calls = fixture.host.calls;
        return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    SceneFixture fixture;
    XRegion* region = nullptr;
    XArea* dock = nullptr;
    XArea* pier = nullptr;
};

TEST_F(SceneAreas, EnteringAnAreaActivatesItsRegionAndItInTheirOrder)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    EXPECT_EQ(scene.GetCurrentArea(), dock);
    EXPECT_EQ(scene.GetCurrentRegion(), region);
    EXPECT_TRUE(dock->IsVisible());
    EXPECT_TRUE(dock->IsStartPending());
    EXPECT_TRUE(fixture.host.worldRunning);
    // Sound first, the per-area refresh last; nothing to clear of particles on a first entry.
    EXPECT_EQ(IndexOf("StopAllSound"), 0u);
    EXPECT_FALSE(fixture.host.Called("ClearParticleSystems"));
    EXPECT_LT(IndexOf("CopyAreaCameraSettings"), IndexOf("ForgetCombatZone"));
    EXPECT_LT(IndexOf("ForgetCombatZone"), IndexOf("UseGlobalCamera"));
    EXPECT_LT(IndexOf("UseGlobalCamera"), IndexOf("SetWorldRunning"));
    EXPECT_EQ(Calls().back(), "RefreshPartyForArea");
    EXPECT_TRUE(fixture.host.Called("EmptyDecals"));
    // The light lists follow the area: entering Dock put Sun in the directional list and made it
    // the shadow light. The change to Pier below, which has no lights, must take the shadow light
    // away again.
    ASSERT_NE(fixture.lights.GetShadowLight(), nullptr);
    EXPECT_EQ(fixture.lights.GetDirectional().GetCount(), 1);

    // Another area of the same region: the first is deactivated and hidden.
    fixture.host.Clear();
    // The host's log was emptied just before, so the calls found from here on belong to the second
    // change. ClearParticleSystems is now expected, since this time an area is being left.
    ASSERT_TRUE(scene.SetCurrentArea(pier, 0));
    EXPECT_FALSE(dock->IsVisible());
    EXPECT_TRUE(pier->IsVisible());
    EXPECT_TRUE(fixture.host.Called("ClearParticleSystems"));
    EXPECT_TRUE(fixture.host.Called("EmptyDecals"));
    EXPECT_EQ(fixture.lights.GetShadowLight(), nullptr);
}

TEST_F(SceneAreas, TheSameAreaWithoutFlagsOnlyClearsAndRefreshes)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    // The running level clock and the one item in the small queue are markers. Both would be lost
    // if entering the current area again were treated as a restart or a real change, and the last
    // two checks look for them.
    fixture.clocks.m_fGameTime = 1.0f;
    dock->GetLevelClock().Start();
    scene.GetQueues().small.Add(XRenderItem{});
    // Drops the calls of the first entry. StopAllSound and CopyAreaCameraSettings were made there,
    // and would otherwise be found by the checks for calls that must not happen.
    fixture.host.Clear();
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    for (const char* kept : {"StopAllSound", "ClearParticleSystems", "CopyAreaCameraSettings", "ForgetCombatZone",
                             "ResetPartyLists"})
        EXPECT_FALSE(fixture.host.Called(kept)) << kept;
    for (const char* done : {"ClearShots", "RemoveHolograms", "UseGlobalCamera", "LeaveCinemaMode", "SetWorldRunning",
                             "RefreshPartyForArea"})
        EXPECT_TRUE(fixture.host.Called(done)) << done;
    EXPECT_EQ(scene.GetQueues().small.GetCount(), 1);  // the draw queues are kept
    EXPECT_TRUE(dock->GetLevelClock().IsRunning());
}

TEST_F(SceneAreas, TheRestartFlagRestartsTheCurrentArea)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    fixture.clocks.m_fGameTime = 1.0f;
    scene.Update();  // the start of play: the handler runs and the clock starts
    // Makes sure the update has really changed both states, start no longer pending and clock
    // running. Otherwise the opposite values checked after the restart could simply be left over
    // from the first entry.
    ASSERT_FALSE(dock->IsStartPending());
    ASSERT_TRUE(dock->GetLevelClock().IsRunning());
    fixture.host.Clear();
    // The restart lies between the two other cases: it resets the start state, the clock, the
    // particles and the party lists, but leaves the sound alone and does not repeat the
    // activation.
    ASSERT_TRUE(scene.SetCurrentArea(dock, AREA_CHANGE_RESTART));
    EXPECT_TRUE(dock->IsStartPending());
    EXPECT_FALSE(dock->GetLevelClock().IsRunning());
    for (const char* done : {"ClearParticleSystems", "ResetPartyLists", "StopLeaderAnimations"})
        EXPECT_TRUE(fixture.host.Called(done)) << done;
    EXPECT_FALSE(fixture.host.Called("StopAllSound"));
    EXPECT_FALSE(fixture.host.Called("CopyAreaCameraSettings"));  // not activated again
}

TEST_F(SceneAreas, AFailedActivationLeavesNoAreaCurrent)
{
    XScene& scene = fixture.scene;
    XArea* broken = AddArea(new FailingArea, "Broken");
    // Dock is entered first so that there is a current area and region to lose. The failed change
    // must not fall back to Dock: both getters return null afterwards.
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    // The engine exception must not escape from SetCurrentArea. It is turned into a false result
    // and a report to the host.
    EXPECT_FALSE(scene.SetCurrentArea(broken, 0));
    EXPECT_EQ(scene.GetCurrentArea(), nullptr);
    EXPECT_EQ(scene.GetCurrentRegion(), nullptr);
    EXPECT_FALSE(broken->IsVisible());
    EXPECT_FALSE(broken->IsLoading());
    EXPECT_EQ(XResourceMgr::GetInstance().GetCurrentGroup(), 0u);
    EXPECT_TRUE(fixture.host.Called("ReportException 1"));
    EXPECT_EQ(fixture.host.reportedFile, "media/PC/RTGBIN/crate.bin");  // the file, not the area
    // The scene still works: a good area can be entered again.
    EXPECT_TRUE(scene.SetCurrentArea(pier, 0));
    EXPECT_EQ(scene.GetCurrentArea(), pier);
}

TEST_F(SceneAreas, ReleasingTheAreaLeavesNone)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    // Leaving without a successor hides the area and empties the directional list, which held Sun
    // until now.
    ASSERT_TRUE(scene.ReleaseArea());
    EXPECT_EQ(scene.GetCurrentArea(), nullptr);
    EXPECT_FALSE(dock->IsVisible());
    EXPECT_EQ(fixture.lights.GetDirectional().GetCount(), 0);
}

TEST_F(SceneAreas, TheAreaStartsPlayThenFadesInAfterItsDelay)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    // Play starts in the update at 1.0 s, which runs the area's handler and orders the fade out.
    // At 1.4 s, 0.4 s later, the fade in must not have come yet; at 1.5 s, half a second after the
    // start, it must have.
    fixture.clocks.m_fGameTime = 1.0f;
    fixture.host.Clear();
    scene.Update();
    EXPECT_TRUE(fixture.host.Called("Handler Dock handleStartArea"));
    EXPECT_TRUE(fixture.host.Called("Fade out now"));
    fixture.host.Clear();
    fixture.clocks.m_fGameTime = 1.4f;
    // The test moves the game time and the tick count by hand, together, to make the next update a
    // new frame.
    ++fixture.clocks.m_nTickCount;
    scene.Update();
    EXPECT_FALSE(fixture.host.Called("Fade in"));
    fixture.clocks.m_fGameTime = 1.5f;
    ++fixture.clocks.m_nTickCount;
    scene.Update();
    EXPECT_TRUE(fixture.host.Called("Fade in"));
    // The level clock that began with the start of play is stopped again once the fade in has been
    // ordered.
    EXPECT_FALSE(dock->GetLevelClock().IsRunning());
}

TEST_F(SceneAreas, TheWorldUpdateRunsInItsOrder)
{
    XScene& scene = fixture.scene;
    // The physics system is a local, and the global pointer refers to it until the test clears it,
    // so the pointer must be reset before this function returns.
    XPhysXSystem physics;
    g_pPhysics = &physics;
    XSceneGraphPhysX* graph = new XSceneGraphPhysX();
    scene.SetSceneGraph(graph);
    // With this function set, the host's log also holds entries "Steps N" with the graph's step
    // total at that moment. That places the physics step among the other calls: the total is still
    // 0 right after UpdateGameMgr and first reads 4 right after UpdateAmmunition.
    fixture.host.physicsSteps = [graph] { return graph->GetScene()->GetTotalStepCount(); };
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    fixture.host.Clear();
    scene.Update();
    // The physics step (four fixed steps of a 1/30 s frame) runs after the game manager's
    // update and before the ammunition and the area.
    EXPECT_EQ(IndexOf("Steps 0"), IndexOf("UpdateGameMgr") + 1);
    EXPECT_EQ(IndexOf("Steps 4"), IndexOf("UpdateAmmunition") + 1);
    EXPECT_LT(IndexOf("UpdateAmmunition"), IndexOf("Handler Dock handleStartArea"));
    EXPECT_LT(IndexOf("Handler Dock handleStartArea"), IndexOf("PostUpdateInterface"));
    // Taken down in the reverse order of dependence: first the function that holds the graph
    // pointer, then the graph, and last the global pointer to the local physics system.
    fixture.host.physicsSteps = nullptr;
    scene.SetSceneGraph(nullptr);
    g_pPhysics = nullptr;
    // In menu mode the HUD screens and the interface are not updated.
    fixture.host.menuMode = true;
    fixture.host.Clear();
    scene.Update();
    EXPECT_FALSE(fixture.host.Called("PostUpdateInterface"));
}

// Names of the objects a walk reaches, in order.
std::vector<std::string> Walk(XScene& scene, uint32_t flags)
{
    std::vector<std::string> names;
    // The callback captures nothing and gets the list through the void pointer. It returns false
    // so that the walk goes on; the lists below hold several names because of that.
    scene.ForEachObject([](XSceneObject* object, void* list) {
        static_cast<std::vector<std::string>*>(list)->push_back(object->GetName());
        return false;
    }, &names, flags, TypeId::XSceneObject);
    return names;
}

// Tests membership without regard to order; the order is checked separately at the end of the walk
// test.
bool Reaches(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(SceneAreas, WalksReachWhatTheirFlagsName)
{
    XScene& scene = fixture.scene;
    // The host keeps a plain pointer to this local object, which is why globalCamera is set back
    // to null at the end of the test.
    XSceneObject camera;
    camera.SetName("Main_Camera");
    fixture.host.globalCamera = &camera;
    XHudScreen* hud = new SceneHudScreen;
    hud->SetName("MainHud");
    scene.GetHudScreens().AddChild(hud);
    XSceneObject* spawned = new XSceneObject;
    spawned->SetName("Spawned");
    scene.GetWorldSpawnMgr().AddChild(spawned);
    ASSERT_TRUE(scene.SetCurrentArea(dock, 0));
    // A second object of the same name is added after the area change, so the walk finds a
    // "Spawned" whether or not the entry kept the first one. The old pointer is overwritten and
    // not used again.
    scene.GetWorldSpawnMgr().AddChild(spawned = new XSceneObject);
    spawned->SetName("Spawned");

    // One row gives the flags of a walk, names it must reach and names it must not. A name in
    // neither list is not checked, so a row does not describe the complete result.
    struct Case {
        uint32_t flags;
        std::vector<std::string> reached;
        std::vector<std::string> notReached;
    };
    // The rows mark where a walk begins and ends. WALK_CURRENT_AREA starts at Dock and leaves out
    // Harbor above it, and WALK_AREA_ONLY cuts it down to the area without its objects. Pier is
    // hidden, so the region walk omits it, yet the whole-scene walk still reaches it.
    const Case kCases[] = {
        {WALK_PARTY, {"Party", "Main_Camera"}, {"Dock", "MainHud", "Spawned"}},
        {WALK_SPAWNED, {"Spawned"}, {"Party", "Dock"}},
        {WALK_SCREENS, {"HudScreens", "MainHud", "Interface"}, {"Party", "Dock"}},
        {WALK_CURRENT_AREA, {"Dock", "Sun", "Crate"}, {"Harbor", "Pier", "Party"}},
        {WALK_CURRENT_REGION, {"Harbor", "Dock", "Sun"}, {"Pier", "Party"}},  // an invisible area ends its branch
        {WALK_CURRENT_REGION | WALK_CURRENT_AREA, {"Harbor", "Dock"}, {"Pier"}},
        {WALK_WHOLE_SCENE, {"Party", "Main_Camera", "Spawned", "MainHud", "Regions", "Harbor", "Dock", "Pier"}, {}},
        {WALK_CURRENT_AREA | WALK_AREA_ONLY, {"Dock"}, {"Sun", "Crate"}},
        {0, {}, {"Party", "Dock", "Harbor", "MainHud"}},
    };
    for (const Case& c : kCases) {
        const std::vector<std::string> names = Walk(scene, c.flags);
        for (const std::string& name : c.reached)
            EXPECT_TRUE(Reaches(names, name)) << std::hex << c.flags << " " << name;
        for (const std::string& name : c.notReached)
            EXPECT_FALSE(Reaches(names, name)) << std::hex << c.flags << " " << name;
    }
    // The party and the camera come first, in that order.
    const std::vector<std::string> whole = Walk(scene, WALK_WHOLE_SCENE);
    // An assertion rather than an expectation, since the next line indexes the list and must not
    // run on an empty one.
    ASSERT_GE(whole.size(), 2u);
    EXPECT_EQ(whole[0], "Party");
    fixture.host.globalCamera = nullptr;
}

TEST_F(SceneAreas, GotoAreaRefusesNamesThatLeaveTheSceneFolder)
{
    XScene& scene = fixture.scene;
    // An accepted name is stored with the host and restarts the change timer. The checks look at
    // this request, not at the current area.
    EXPECT_TRUE(scene.GotoArea("Pier"));
    EXPECT_EQ(fixture.host.areaName, "Pier");
    EXPECT_TRUE(fixture.host.Called("RestartAreaChangeTimer"));
    // Three forms of refused name: one that starts by going up a folder, an absolute path, and one
    // that climbs out after a valid first folder. Both slash directions occur. The host must still
    // hold "Pier" after each, so a refused name is not stored either.
    for (const char* refused : {"..\\Other", "/etc/passwd", "Harbor\\..\\..\\x"}) {
        EXPECT_FALSE(scene.GotoArea(refused)) << refused;
        EXPECT_EQ(fixture.host.areaName, "Pier") << refused;
    }
    EXPECT_TRUE(scene.GotoArea(nullptr));
    EXPECT_EQ(fixture.host.areaName, "");
}

TEST_F(SceneAreas, StartPositionsApplyTheLastEntryForLargeIndicesAndNothingWhenEmpty)
{
    ASSERT_NE(XAreaPositions::Of(dock), nullptr);
    XAreaPositions& positions = *XAreaPositions::Of(dock);
    // No area has been entered in this test, so the host's log is still empty and stays so when
    // there is no entry to apply.
    positions.ApplyPosition(0);
    EXPECT_TRUE(fixture.host.calls.empty());
    AREA_POS_DATA entry{};
    entry.name = "Start";
    positions.GetEntries().Add(entry);
    // With a single entry, index 7 is taken down to the last one, index 0. The whole log is
    // compared, so both the set of calls and their order count.
    positions.ApplyPosition(7);
    EXPECT_EQ(fixture.host.calls,
              std::vector<std::string>({"ResetControls", "UseGlobalCamera", "PlaceLeader", "SetGlobalCameraView"}));
}

// The start positions are a fixed camera: their record carries the camera's traits before the
// entries, and an area reads back what it wrote.
TEST_F(SceneAreas, StartPositionsKeepTheFixedCamerasTraitsThroughTheAreasRecord)
{
    XAreaPositions& positions = *XAreaPositions::Of(dock);
    EXPECT_NE(XCast<XCameraFixed>(&positions), nullptr);
    ASSERT_TRUE(positions.SetTraitText("CamF.Look At.Object", "Crate"));
    AREA_POS_DATA entry{};
    entry.name = "Start";
    entry.viewAt = Vec3(1.0f, 2.0f, 3.0f);
    positions.GetEntries().Add(entry);
    XFileBuffer saved;
    dock->Save(saved);

    XArea copy;
    XFileBuffer stream;
    // The write position after Save is the number of bytes written, so it serves as the length of
    // the memory to read.
    stream.OpenMemory(saved.GetBuffer(), saved.GetPosition());
    XFileObjectTyped::LoadOwnFromStream(copy, stream);
    XAreaPositions* read = XAreaPositions::Of(&copy);
    ASSERT_NE(read, nullptr);
    // The positions read back must belong to the new area, not to dock, whose record they came
    // from.
    EXPECT_EQ(read->GetOwnerObject(), &copy);
    ASSERT_EQ(read->GetCount(), 1);
    EXPECT_STREQ(read->GetEntry(0).name.GetText(), "Start");
    EXPECT_EQ(read->GetEntry(0).viewAt, Vec3(1.0f, 2.0f, 3.0f));
    // Reading must consume exactly the bytes that were written. A difference would shift whatever
    // follows the area in a larger stream.
    EXPECT_EQ(stream.GetPosition(), saved.GetPosition());
    XFileBuffer again;
    copy.Save(again);
    // The sizes must match before memcmp may read that many bytes from both buffers. Comparing the
    // second record with the first also covers traits that are not checked singly, such as the
    // look-at name.
    ASSERT_EQ(again.GetPosition(), saved.GetPosition());
    EXPECT_EQ(std::memcmp(again.GetBuffer(), saved.GetBuffer(), saved.GetPosition()), 0)
        << "the camera's look-at name and the entry come back as written";
}

// Files never make start positions on their own; only their area does.
TEST(AreaPositionsType, IsMadeForItsAreaButNotFromAFile)
{
    // The type is registered without a create function, and the checked creation from a file fails
    // on it with one message box. The embedded creation further down makes the object all the
    // same, which is the way open to an area.
    EXPECT_EQ(XRuntimeType::Get(TypeId::XAreaPositions).create, nullptr);
    RecordingMessageSink sink;
    EXPECT_EQ(ExceptionKindOf([] { delete CreateObjectByTypeIdChecked(TypeId::XAreaPositions, "area.bin"); }),
              QDV_EXCEPTION_FILE_ERROR);
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].text, "Invalid object type (37) in file \"area.bin\"!\nUpgrade to new engine.");
    TAutoPtr<XFileObjectTyped> made(CreateEmbeddedObjectByTypeId(TypeId::XAreaPositions));
    ASSERT_NE(made.Get(), nullptr);
    EXPECT_EQ(made->GetTypeId(), TypeId::XAreaPositions);
}

}  // namespace

TEST_F(SceneAreas, TheWorldUpdateHandsTheAnimationSettingsAndTheCameraViewToTheSkeletons)
{
    XScene& scene = fixture.scene;
    ASSERT_TRUE(scene.SetTraitText("Animation.LOD", "false"));
    ASSERT_TRUE(scene.SetTraitText("Animation.LOD.Allowed Pixel Error", "8"));
    fixture.host.fieldOfView = 1.2f;
    // No area is current here, so the settings must reach the animation world from the update
    // alone.
    scene.Update();
    const XAnimWorld& animation = XAnimWorld::Get();
    EXPECT_FALSE(animation.lodEnabled);
    EXPECT_FLOAT_EQ(animation.lodPixelError, 8.0f);
    EXPECT_FLOAT_EQ(animation.fieldOfView, 1.2f);
    // The expected error is computed from the same inputs the update has to pass on: 8 pixels from
    // the trait and the view angle of 1.2 from the host. A stale value of either would give
    // another result.
    EXPECT_FLOAT_EQ(animation.globalAllowedError, AnimFindAllowedLODError(8.0f, kAnimLODScreenPixels, 1.2f, 1.0f));
    EXPECT_EQ(animation.world, &scene) << "broadcast sequence messages reach the world";
    // The animation world is shared by the whole process and now points to this fixture's scene.
    // Without the reset, later tests would find a pointer to a destroyed scene.
    XAnimWorld::Reset();
}

namespace {

TEST_F(SceneAreas, NameLookupsOfAnAreasObjectsReachThePartyThenTheirArea)
{
    XSceneObject* crate = dock->GetObjects().FindObject("Crate", 0, TypeId::XPlacedObject);
    ASSERT_NE(crate, nullptr);
    XPlacedObjectMesh* barrel = new XPlacedObjectMesh;
    barrel->SetName("Barrel");
    dock->GetObjects().AddChild(barrel);
    XPlacedObjectMesh* rope = new XPlacedObjectMesh;
    rope->SetName("Rope");
    pier->GetObjects().AddChild(rope);
    // Left without a name, as it serves as a starting point for lookups: an object in the spawn
    // container must find the area's objects just as Crate does.
    XPlacedObjectMesh* spawned = new XPlacedObjectMesh;
    dock->GetSpawnContainer().AddChild(spawned);

    // The walk up passes the area's embedded managers and reaches the area.
    EXPECT_EQ(crate->FindParentOfType(TypeId::XAreaBase), dock);
    EXPECT_EQ(spawned->FindParentOfType(TypeId::XAreaBase), dock);
    EXPECT_EQ(crate->FindParentOfType(TypeId::XRegionBase), region);

    EXPECT_EQ(crate->FindObjectByName("Barrel"), barrel);
    // The lower-case name still finds Barrel, so the comparison ignores case.
    EXPECT_EQ(spawned->FindObjectByName("barrel"), barrel);
    EXPECT_EQ(crate->FindObjectByName("Rope"), nullptr);  // another area's
    EXPECT_EQ(crate->FindObjectByName(""), nullptr);
    EXPECT_EQ(crate->FindObjectByName(nullptr), nullptr);

    // A party member of that name comes first.
    XPlacedObjectMesh* member = new XPlacedObjectMesh;
    // Shares its name with the barrel in Dock, so both are candidates and the result shows which
    // place is searched first.
    member->SetName("Barrel");
    fixture.scene.GetParty().AddChild(member);
    EXPECT_EQ(crate->FindObjectByName("Barrel"), member);
}

}  // namespace
