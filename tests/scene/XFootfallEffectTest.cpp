// Footfall effects: the scene's entry of the surface's material plays its cue on the stepping
// object and spawns its effect at the contact, turned onto the surface normal; a moving surface
// carries the effect along; a type past the table plays and spawns nothing.

#include "PlacedMeshWorld.h"

#include "anim/XRayHit.h"
#include "anim/XSkeleton.h"
#include "objects/XObjectRegistry.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "scene/XFootfallEffect.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneSound.h"

#include "scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class FootfallEffects : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedSound = std::exchange(g_pSceneSound, &sound);
        XScene& scene = world.fixture.scene;
        // Metal rings and leaves a crate behind; stone only sounds.
        scene.GetFootfallEffect(MATERIAL_TYPE_METAL).particleName = "crate";
        scene.GetFootfallEffect(MATERIAL_TYPE_METAL).soundName = "step_metal";
        scene.GetFootfallEffect(MATERIAL_TYPE_STONE).soundName = "step_stone";
        walker = Spawn("Walker", "walker");
        floor = Spawn("Floor", "crate");
        XMeshObject* crate = world.table.Find("crate");
        ASSERT_NE(crate, nullptr);
        ASSERT_FALSE(crate->GetSubMeshes().IsEmpty());
        surface = XCast<XMesh>(crate->GetSubMeshes()[0]);
        ASSERT_NE(surface, nullptr);
        ASSERT_FALSE(surface->GetMaterials().IsEmpty());
        surface->GetMaterials()[0]->GetShared().materialType = MATERIAL_TYPE_METAL;
        hit.m_point = Vec3(3.0f, 4.0f, 0.5f);
        hit.m_normal = Vec3(1.0f, 0.0f, 0.0f);
        hit.m_object = floor;
        hit.m_mesh = surface;
    }
    void TearDown() override { g_pSceneSound = m_savedSound; }

    XPlacedObjectMesh* Spawn(const char* name, const char* model)
    {
        auto* object = new XPlacedObjectMesh;
        object->SetName(name);
        EXPECT_TRUE(object->SetTraitText("Model.Name", model));
        world.fixture.scene.GetWorldSpawnMgr().AddChild(object);
        XSceneObject::ActivateObject(object);
        EXPECT_TRUE(object->HasMeshObject()) << name;
        return object;
    }
    XObjectMgr& Manager() { return world.fixture.scene.GetWorldSpawnMgr(); }

    XObjectRegistry::Scope registry;   // handles, which contact records keep
    PlacedMeshWorld world;
    RecordingSceneSound sound;
    XPlacedObjectMesh* walker = nullptr;
    XPlacedObjectMesh* floor = nullptr;
    XMesh* surface = nullptr;
    XRayHit hit;

private:
    XSceneSound* m_savedSound = nullptr;
};

TEST_F(FootfallEffects, TheSurfacesMaterialPlaysItsCueAndSpawnsItsEffectOnTheNormal)
{
    XSceneObject* spawned = SpawnFootfallEffect(Manager(), &hit, walker, 0, MATERIAL_TYPE_STONE, false);
    auto* effect = XCast<XPlacedObjectMesh>(spawned);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetName(), "crate");
    EXPECT_EQ(effect->GetPosition(), hit.m_point);
    const Vec3 up = effect->GetWorldMatrix().GetRow(2);
    EXPECT_NEAR(up.x, 1.0f, 1e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    EXPECT_EQ(effect->GetParent(), nullptr) << "the floor does not move";
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].bank, 3);
    EXPECT_EQ(sound.played[0].cue, "step_metal");
    EXPECT_EQ(sound.played[0].emitter, walker->GetSoundEmitter());
}

TEST_F(FootfallEffects, TheGivenIndexServesWhenToldOrWhenTheHitHasNoSurface)
{
    struct Case {
        const char* what;
        bool useGiven;
        XMesh* mesh;
        const char* cue;
    };
    const Case cases[] = {
        {"told to use the given index", true, surface, "step_stone"},
        {"no surface", false, nullptr, "step_stone"},
    };
    for (const Case& c : cases) {
        sound.played.clear();
        hit.m_mesh = c.mesh;
        EXPECT_EQ(SpawnFootfallEffect(Manager(), &hit, walker, 0, MATERIAL_TYPE_STONE, c.useGiven), nullptr) << c.what;
        ASSERT_EQ(sound.played.size(), 1u) << c.what;
        EXPECT_EQ(sound.played[0].cue, c.cue) << c.what;
    }
}

TEST_F(FootfallEffects, AMovingSurfaceCarriesTheEffectAtTheBoneHit)
{
    // Effects that ride along go to the moving-object manager, as the footfall message sends
    // them.
    floor->SetMoveable(true);
    XObjectMgr& moving = world.fixture.scene.GetAttachedSpawnMgr();
    auto* effect = XCast<XPlacedObject>(SpawnFootfallEffect(moving, &hit, walker, 0, 0, false));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetParent(), floor);
    EXPECT_EQ(effect->GetBoneIndex(), -1);
}

TEST_F(FootfallEffects, AMaterialPastTheTablePlaysAndSpawnsNothing)
{
    const int children = Manager().GetChildCount();
    for (int material : {13, -1}) {
        EXPECT_EQ(SpawnFootfallEffect(Manager(), &hit, walker, 0, material, true), nullptr) << material;
        surface->GetMaterials()[0]->GetShared().materialType = MATERIAL_TYPE(material);
        EXPECT_EQ(SpawnFootfallEffect(Manager(), &hit, walker, 0, 0, false), nullptr) << material;
    }
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(Manager().GetChildCount(), children);
}

}  // namespace

namespace {

// The footfall message of a walking figure: the effect of the table's first entry at its lower
// foot, on the static manager, the payload going to the spawn.
TEST_F(FootfallEffects, TheFootfallMessageSpawnsAtTheLowerFoot)
{
    XScene& scene = world.fixture.scene;
    scene.GetFootfallEffect(MATERIAL_TYPE_NORMAL).particleName = "crate";
    scene.GetFootfallEffect(MATERIAL_TYPE_NORMAL).soundName = "step";
    const int children = Manager().GetChildCount();
    XString payload("2");
    walker->SendEventNow(MESSAGE_SEQUENCE_FOOTFALL, nullptr, &payload);
    ASSERT_EQ(Manager().GetChildCount(), children + 1);
    auto* effect = XCast<XPlacedObject>(Manager().GetChildren().GetTail()->value.Get());
    ASSERT_NE(effect, nullptr);
    const XSkeleton* skeleton = walker->GetMeshObject()->GetSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(effect->GetPosition(), skeleton->GetLowerFootPosition());
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].cue, "step");
}

}  // namespace

namespace {

// The footfall message reads the surface from the collidable's last contact: the touched
// floor's metal while the floor stands; once it is gone, its sub-mesh goes with it and the
// table's first entry serves.
TEST_F(FootfallEffects, TheFootfallMessageTakesTheSurfaceOfTheLastContact)
{
    XScene& scene = world.fixture.scene;
    scene.GetFootfallEffect(MATERIAL_TYPE_NORMAL).soundName = "step";
    ASSERT_TRUE(walker->SetTraitText("Collidable.Shape", "Capsule"));
    walker->CreateCollidable(0, false, nullptr);
    XCollidable* collidable = walker->GetCollidable();
    ASSERT_NE(collidable, nullptr);
    EXPECT_FALSE(collidable->HasContact());
    collidable->RecordContact(hit, floor);
    EXPECT_EQ(collidable->GetLastHit().m_object, nullptr);   // kept by handle only
    XString payload("0");
    walker->SendEventNow(MESSAGE_SEQUENCE_FOOTFALL, nullptr, &payload);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].cue, "step_metal");
    auto* effect = XCast<XPlacedObject>(Manager().GetChildren().GetTail()->value.Get());
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->GetName(), "crate");
    EXPECT_EQ(effect->GetPosition(), walker->GetMeshObject()->GetSkeleton()->GetLowerFootPosition());

    sound.played.clear();
    world.fixture.scene.GetWorldSpawnMgr().DestroyChild(floor);
    floor = nullptr;
    walker->SendEventNow(MESSAGE_SEQUENCE_FOOTFALL, nullptr, &payload);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].cue, "step");
}

}  // namespace
