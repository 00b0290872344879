// The scene-wide lists (triggers, combatants, occluders) gathered from the current area, the
// trigger pass over them, and an area that keeps its resources resident.

#include "resources/RecordingHandler.h"
#include "resources/XResourceKind.h"
#include "scene/XArea.h"
#include "scene/XOccluder.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XRegion.h"
#include "scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-ins of the classes above the scene, by their kinds.
class TestTrigger : public XPlacedObject {
    // The declared type id is what counts: the scene gathers by kind, so this plain placed object
    // is listed as a trigger.
    QDV_DECLARE_TYPE(TestTrigger, TypeId::XTrigger)
};
class TestCombatant : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(TestCombatant, TypeId::XTargetObject)

public:
    // Read when the area's objects are gathered, so a test has to set it before it enters the
    // area.
    bool combatant = true;
    bool IsCombatant() const override { return combatant; }
};

class TestCombatZone : public XPlacedObject {
    QDV_DECLARE_TYPE(TestCombatZone, TypeId::XCombatZone)
};
class TestCamera : public XPlacedObject {
    QDV_DECLARE_TYPE(TestCamera, TypeId::XCamera)
};

// Creates, names and hands over an object of any of the test's types. It takes the manager base
// class, so it works for an area's containers, the spawn managers and a party alike. The returned
// pointer is for further setup.
template <class T>
T* Add(XObjectMgr& manager, const char* name)
{
    T* object = new T;
    object->SetName(name);
    manager.AddChild(object);
    return object;
}

// One region with the single area Dock, not yet entered. Tests fill it first, because the lists
// are gathered when the area becomes current; a test that needs a second area adds its own.
class SceneLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        XRegion* region = new XRegion;
        region->SetName("Harbor");
        area = new XArea;
        area->SetName("Dock");
        region->AddChild(area);
        fixture.scene.GetRegions().AddChild(region);
    }

    SceneFixture fixture;
    XArea* area = nullptr;
};

TEST_F(SceneLists, TheTriggerPassTestsMoveableVisibleCombatantsAgainstVisibleTriggers)
{
    XContainer& objects = area->GetObjects();
    // Each object but Gate and Runner fails exactly one condition of the trigger pass: Hidden is
    // an invisible trigger, Statue can't move, Ghost is hidden later, and Bystander is no
    // combatant. Wall is there for the occluder list.
    Add<TestTrigger>(objects, "Gate");
    Add<TestTrigger>(objects, "Hidden")->SetVisible(false);
    Add<TestCombatant>(objects, "Runner")->SetMoveable(true);
    Add<TestCombatant>(objects, "Statue");  // not moveable
    TestCombatant* ghost = Add<TestCombatant>(objects, "Ghost");
    ghost->SetMoveable(true);
    TestCombatant* bystander = Add<TestCombatant>(objects, "Bystander");
    bystander->SetMoveable(true);
    bystander->combatant = false;
    Add<XOccluderPlane>(objects, "Wall");

    ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    EXPECT_EQ(fixture.scene.GetTriggers().GetCount(), 2);      // hidden ones too: the pass skips them
    EXPECT_EQ(fixture.scene.GetCombatants().GetCount(), 3);    // the bystander is no combatant
    EXPECT_EQ(fixture.scene.GetOccluders().GetCount(), 1);

    // Hidden only after the lists were gathered. Ghost is still listed as a combatant, so the pass
    // itself has to check visibility on every update.
    ghost->SetVisible(false);
    fixture.host.Clear();
    fixture.scene.Update();
    std::vector<std::string> tests;
    for (const std::string& call : fixture.host.calls) {
        // Keeps the calls that begin with "TestTrigger"; rfind with position 0 can match at the
        // start of the string alone.
        if (call.rfind("TestTrigger", 0) == 0)
            tests.push_back(call);
    }
    // Two triggers and three combatants would give six pairs. One is left, since the hidden
    // trigger, the unmoveable Statue and the hidden Ghost drop out.
    EXPECT_EQ(tests, std::vector<std::string>({"TestTrigger Gate Runner"}));
}

TEST_F(SceneLists, TheAreaGathersItsCombatZonesAndBonusCameras)
{
    XContainer& objects = area->GetObjects();
    Add<TestCombatZone>(objects, "ZoneA");
    Add<TestCombatZone>(objects, "ZoneB");
    // Cameras are chosen by name: "BonusCam" may stand anywhere in it, so BonusCam1 and
    // Pier_BonusCam_2 are taken and Overview is not.
    Add<TestCamera>(objects, "BonusCam1");
    Add<TestCamera>(objects, "Overview");
    Add<TestCamera>(objects, "Pier_BonusCam_2");
    ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    area->GatherCombatZones();
    ASSERT_EQ(area->GetCombatZoneCount(), 2);
    EXPECT_STREQ(area->GetCombatZone(1)->GetName(), "ZoneB");
    // An index equal to the count gives null, as does the negative index tried on the cameras
    // below.
    EXPECT_EQ(area->GetCombatZone(2), nullptr);
    area->GatherBonusCams();
    ASSERT_EQ(area->GetBonusCamCount(), 2);
    EXPECT_STREQ(area->GetBonusCam(0)->GetName(), "BonusCam1");
    EXPECT_STREQ(area->GetBonusCam(1)->GetName(), "Pier_BonusCam_2");
    EXPECT_EQ(area->GetBonusCam(-1), nullptr);
}

TEST_F(SceneLists, AnAreaThatKeepsItsResourcesIsNotActivatedAgain)
{
    HandlerLog log;
    XResourceMgr& resources = XResourceMgr::GetInstance();
    // The resource manager is shared by the whole process, while the log is local to this test.
    // The handler is therefore removed again at the end.
    resources.SetHandler(RESOURCE_CUBE_TEXTURE, new RecordingHandler(RESOURCE_CUBE_TEXTURE, log));
    area->SetTraitText("Resources.KeepResident", "true");
    XRegion* region = XCast<XRegion>(area->GetRegion());
    XArea* other = new XArea;
    other->SetName("Pier");
    region->AddChild(other);

    ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    EXPECT_TRUE(area->GetResourceGroup().HasResources());  // its environment map
    EXPECT_TRUE(fixture.host.Called("CopyAreaCameraSettings"));
    ASSERT_TRUE(fixture.scene.SetCurrentArea(other, 0));
    EXPECT_TRUE(area->GetResourceGroup().HasResources());  // kept

    fixture.host.Clear();
    ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    EXPECT_FALSE(fixture.host.Called("CopyAreaCameraSettings"));  // the activation stopped at once
    // Although the activation stops early, the area must still be shown and must start play anew.
    EXPECT_TRUE(area->IsVisible());
    EXPECT_TRUE(area->IsStartPending());

    fixture.scene.ReleaseArea();
    // The kept resources outlast ReleaseArea, so the test releases them itself, and does so while
    // their handler is still registered.
    area->GetResourceGroup().Release(true);
    resources.SetHandler(RESOURCE_CUBE_TEXTURE, nullptr);
}


// The reachable meshes against a fresh walk of the same objects after each change to the tree:
// objects added and destroyed in each place the walk reaches, hidden ones, a sub-manager, a
// mesh in another area, another area made current and another party.
TEST_F(SceneLists, TheReachableMeshesFollowEveryChangeOfTheTree)
{
    XScene& scene = fixture.scene;
    // The reference result: a fresh walk that collects mesh names from the party, the spawned
    // objects, the current area and the sub-managers.
    auto walked = [&] {
        std::vector<std::string> names;
        scene.ForEachObject(
            [](XSceneObject* object, void* data) {
                static_cast<std::vector<std::string>*>(data)->push_back(object->GetName());
                return false;
            },
            &names, WALK_PARTY | WALK_SPAWNED | WALK_CURRENT_AREA | WALK_SUB_MANAGERS, TypeId::XPlacedObjectMesh);
        return names;
    };
    auto listed = [&] {
        std::vector<std::string> names;
        for (XPlacedObjectMesh* mesh : scene.GetReachableMeshes())
            names.push_back(mesh->GetName());
        return names;
    };
    // Holds both the kept list and the fresh walk against the same names, order included. If just
    // the first check fails, the list has missed a change; if both fail, the walk itself differs
    // from what the step expects.
    auto expectListed = [&](std::vector<std::string> expected, const char* step) {
        EXPECT_EQ(listed(), expected) << step;
        EXPECT_EQ(walked(), expected) << step;
    };
    XRegion* region = XCast<XRegion>(area->GetRegion());
    XArea* pier = new XArea;
    pier->SetName("Pier");
    region->AddChild(pier);
    // In the area that is not current, so it must stay out of the list until Pier is entered in
    // the last step.
    Add<XPlacedObjectMesh>(pier->GetObjects(), "PierCrate");
    Add<XPlacedObjectMesh>(area->GetObjects(), "Crate");
    Add<TestTrigger>(area->GetObjects(), "Gate");  // no mesh
    ASSERT_TRUE(scene.SetCurrentArea(area, 0));
    expectListed({"Crate"}, "the current area only");

    // Hidden from the start, yet expected in the list: reachability does not depend on an object's
    // visibility.
    Add<XPlacedObjectMesh>(area->GetObjects(), "Barrel")->SetVisible(false);
    Add<XPlacedObjectMesh>(scene.GetWorldSpawnMgr(), "Gib");
    Add<XPlacedObjectMesh>(area->GetSpawnContainer(), "Pickup");
    Add<XPlacedObjectMesh>(*scene.GetAttachedSpawnMgr().GetSubMgr(), "Shard");
    // The order is that of the walk, not of creation: world spawns, the attached sub-manager, the
    // area's spawn container, then its objects. Barrel was made before Gib but comes last.
    expectListed({"Gib", "Shard", "Pickup", "Crate", "Barrel"}, "added in every place");

    // Two ways of removal are tried: Gib deletes itself, and Crate is destroyed through its
    // container. Neither may leave a dangling pointer in the list.
    XSceneObject* gib = scene.GetWorldSpawnMgr().FindObject("Gib", 0, TypeId::XSceneObject);
    gib->DeleteSelf();
    XPlacedObjectMesh* crate = XCast<XPlacedObjectMesh>(area->GetObjects().FindObject("Crate", 0, TypeId::XSceneObject));
    area->GetObjects().DestroyChild(crate);
    expectListed({"Shard", "Pickup", "Barrel"}, "destroyed");

    // Here whole groups vanish: Shard goes with its sub-manager, and Pickup with the contents of
    // the spawn container.
    scene.GetAttachedSpawnMgr().DeleteSubMgr();
    area->GetSpawnContainer().ClearChildren();
    expectListed({"Barrel"}, "a sub-manager and a container emptied");

    // A local party, so the scene must let go of it before the test ends; SetParty(nullptr) does
    // that below.
    XObjectMgr party;
    Add<XPlacedObjectMesh>(party, "Hero");
    scene.SetParty(&party);
    expectListed({"Hero", "Barrel"}, "another party");
    scene.SetParty(nullptr);

    ASSERT_TRUE(scene.SetCurrentArea(pier, 0));
    expectListed({"PierCrate"}, "another area");
}

}  // namespace
