// Humanoids in the sample dock, headless with fixed steps of 1/30 s: the dock's three placed
// pickups collected through the scene's pickup collectors (the sample's built inventory gives
// the items, the humanoid walks over them along the start path and its script hears of every
// change), and a humanoid dropped, lit and posed there.

#include "SampleWorld.h"
#include "core/XFile.h"
#include "game/actors/XHumanoid.h"
#include "game/items/XInventory.h"
#include "game/items/XInventoryScriptFunctions.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemTypes.h"
#include "game/actors/XActorTypes.h"
#include "objects/XObjectRegistry.h"
#include "objects/XObjectScript.h"
#include "anim/XSkeleton.h"
#include "render/XMeshObject.h"
#include "scene/XLightEnv.h"
#include "scene/XPlacedItem.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The humanoid's script: the names its inventory handler was called with.
class HandlerLog : public XObjectScript {
public:
    explicit HandlerLog(std::vector<std::string>* calls) : m_calls(calls) {}
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return true; }
    bool CallHandler(const char*) override { return true; }
    bool CallHandlerWithObject(const char*, XSceneObject*) override { return true; }
    bool CallHandlerWithNumber(const char*, int32_t) override { return true; }
    bool CallHandlerWithBool(const char*, bool) override { return true; }
    bool CallHandlerWithString(const char* name, const char* text) override
    {
        if (std::string(name) == XItemPickup::kInventoryHandler)
            m_calls->push_back(text ? text : "");
        return true;
    }

private:
    std::vector<std::string>* m_calls;
};

// The scene host's pickup operations as the engine's host answers them: the items from the
// inventory, the one collector the party has.
struct PickupHost : SampleHost {
    XInventory* inventory = nullptr;
    XHumanoid* member = nullptr;
    // The engine's clocks, as the engine's host reads them.
    float GetGameTime() const override { return g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f; }
    float GetFrameTime() const override { return 1.0f / 30.0f; }
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        return inventory ? inventory->FindItem(name) : nullptr;
    }
    int GetPickupCollectorCount() const override { return member ? 1 : 0; }
    XPickupCollector* GetPickupCollector(int index) const override { return index == 0 ? member : nullptr; }
};

// A humanoid walked by the test along the dock's start path: its velocity is the walk's, as the
// movement update would leave it (the touch is swept along the member's velocity).
struct WalkingGuard : XHumanoid {
    Vec3 velocity;
    Vec3 GetVelocity() const override { return velocity; }
};

class SamplePickupTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterItemTypes();
        RegisterActorTypes();
        XFile file;
        ASSERT_TRUE(file.Open(QDV_SAMPLE_DIR "/loose/media/PC/scene/Inventory.bin", true, false));
        ASSERT_TRUE(inventory.Load(file));
        world.host.inventory = &inventory;
        ASSERT_TRUE(world.loaded);
        ASSERT_TRUE(world.Enter("Dock"));
        ASSERT_TRUE(guard.SetTraitText("Actor.Can Use Pickups", "true"));
        guard.SetScript(new HandlerLog(&calls));
        guard.SetHealth(guard.GetMaxHealth());
        guard.SetEnergy(guard.GetMaxEnergy() * 0.5f);
        world.host.member = &guard;
    }
    void TearDown() override { world.host.member = nullptr; }

    XPlacedItem& Placed(const char* name)
    {
        auto* item = XCast<XPlacedItem>(world.Scene().FindObject(name, WALK_WHOLE_SCENE, TypeId::XPlacedItem));
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    int Held(const char* name) const { return inventory.FindItem(name)->GetCount(); }
    // One frame of walking north at kSpeed from where the guard is.
    void StepNorth()
    {
        guard.velocity = Vec3{0.0f, kSpeed, 0.0f};
        guard.SetPosition(guard.GetPosition() + guard.velocity * (1.0f / 30.0f), false);
        world.Step(1);
    }
    // Walks until the guard reaches y or 'item' is collected; the guard's y on the frame it was.
    float WalkUntilCollected(XPlacedItem& item, float y)
    {
        while (guard.GetPosition().y < y) {
            StepNorth();
            if (item.IsCollected())
                return guard.GetPosition().y;
        }
        return 1e9f;
    }

    // Whether the frame's walk that ended at y passed through the item's trigger sphere.
    static bool Reaches(const XPlacedItem& item, float y)
    {
        const Vec3 centre = item.GetPosition();
        const float closest = std::clamp(centre.y, y - kStep, y);
        const Vec3 gap = Vec3{0.0f, closest, 0.5f} - centre;
        return gap.Length() <= item.GetItem()->GetTriggerRadius();
    }

    static constexpr float kSpeed = 4.5f;
    static constexpr float kStep = kSpeed / 30.0f;

    XObjectRegistry::Scope registry;
    NullActorHost actors;
    XInventory inventory;
    TSampleWorld<PickupHost> world;
    WalkingGuard guard;
    std::vector<std::string> calls;
};

TEST_F(SamplePickupTest, TheDocksPickupsAreCollectedOnTheFrameOfTheTouch)
{
    XPlacedItem& health = Placed("Health Pickup");   // y -17, reach 1.5
    XPlacedItem& energy = Placed("Energy Pickup");   // y -14, reach 1
    XPlacedItem& score = Placed("Score Pickup");     // y -12, reach 1
    ASSERT_FALSE(health.IsCollected());
    guard.SetPosition(Vec3{0.0f, -30.0f, 0.5f}, false);

    // Over the health pack at full health: it stays where it is.
    EXPECT_EQ(WalkUntilCollected(health, -17.0f), 1e9f);
    EXPECT_FALSE(health.IsCollected());
    EXPECT_EQ(Held("Health Pack"), 0);
    EXPECT_TRUE(calls.empty());

    // After a hit it is taken on the next frame of the touch.
    guard.SetHealth(guard.GetMaxHealth() - 40.0f);
    StepNorth();
    EXPECT_TRUE(health.IsCollected());
    EXPECT_FLOAT_EQ(guard.GetHealth(), guard.GetMaxHealth() - 15.0f);

    // The others on the first frame whose step reaches them.
    const float energyBefore = guard.GetEnergy();
    for (XPlacedItem* item : {&energy, &score}) {
        const float y = WalkUntilCollected(*item, -10.0f);
        EXPECT_TRUE(Reaches(*item, y)) << item->GetName();
        EXPECT_FALSE(Reaches(*item, y - kStep)) << item->GetName();
    }
    EXPECT_FLOAT_EQ(guard.GetEnergy(), energyBefore + 20.0f);

    for (const char* name : {"Health Pack", "Energy Cell", "Score Globe"})
        EXPECT_EQ(Held(name), 1) << name;
    EXPECT_EQ(calls, (std::vector<std::string>{"Health Pack", "Energy Cell", "Score Globe"}));

    // A collected item is not taken twice.
    guard.SetHealth(1.0f);
    guard.SetPosition(Vec3{0.0f, -17.5f, 0.5f}, false);
    StepNorth();
    EXPECT_EQ(Held("Health Pack"), 1);
    EXPECT_FLOAT_EQ(guard.GetHealth(), 1.0f);
}

TEST_F(SamplePickupTest, SkillAndPowerUpLevelsFromTheInventoryApplyAndCount)
{
    // The sample's levels as the game gives them: the item the placed pickup names.
    XItemSkillLevel* skill = inventory.FindSkillLevelByName("Bullet 2");
    XItemPowerupLevel* powerup = inventory.FindPowerupLevelByName("Damage 1");
    ASSERT_NE(skill, nullptr);
    ASSERT_NE(powerup, nullptr);
    XPlacedItem placed;
    ASSERT_TRUE(placed.SetTraitText("PlacedItem.Item", "Bullet 2"));
    placed.Activate();
    ASSERT_EQ(placed.GetItem(), skill);
    EXPECT_TRUE(guard.CollectPickup(placed));
    EXPECT_EQ(guard.GetSkillLevel(SKILL_TYPE_BULLET), 2);
    // The same level again is refused and not counted.
    EXPECT_FALSE(guard.CollectPickup(placed));
    EXPECT_EQ(skill->GetCount(), 1);

    XPlacedItem boost;
    ASSERT_TRUE(boost.SetTraitText("PlacedItem.Item", "Damage 1"));
    boost.Activate();
    EXPECT_TRUE(guard.CollectPickup(boost));
    EXPECT_EQ(guard.GetPowerupLevel(POWERUP_TYPE_DAMAGE), 1);
    EXPECT_EQ(powerup->GetCount(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Bullet 2", "Damage 1"}));
    placed.Deactivate();
    boost.Deactivate();
}

// The dock entered, for one actor the test makes.
class SampleActorTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.loaded);
        ASSERT_TRUE(world.Enter("Dock"));
    }

    XObjectRegistry::Scope registry;
    NullActorHost actors;
    bool registered = (RegisterActorTypes(), true);
    SampleWorld world;
};

// Dropped onto the dock's ground, an actor with a character controller stands 0.25 above where
// one without comes to rest.
TEST_F(SampleActorTest, AControllerActorStandsAQuarterAboveTheGround)
{
    float rest[2] = {};
    for (int withController = 0; withController < 2; ++withController) {
        XHumanoid actor;
        ASSERT_TRUE(actor.SetTraitText("Physics.Create CharController", withController ? "true" : "false"));
        actor.SetPosition(Vec3{1.0f, -17.0f, 10.0f}, false);
        actor.DropToGround();
        rest[withController] = actor.GetPosition().z;
        EXPECT_FLOAT_EQ(actor.GetPosition().x, 1.0f);
    }
    EXPECT_LT(rest[0], 9.0f);   // it fell
    EXPECT_NEAR(rest[1] - rest[0], 0.25f, 1e-4f);
}

// A humanoid reset in the dock is lit by the dock's "Default" light environment.
TEST_F(SampleActorTest, AResetHumanoidTakesTheAreasDefaultLight)
{
    XHumanoid humanoid;
    humanoid.Reset();
    const XLightEnv* light = humanoid.FindLightEnv();
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->GetName(), "Default");
}

// The sample's figure as a humanoid: its skeleton takes the aim pitch on the upper-control
// bone each frame, and a reset puts the body's bone rotations back to identity.
TEST_F(SampleActorTest, TheAimPitchReachesTheUpperBodyAndAResetClearsIt)
{
    XHumanoid humanoid;
    ASSERT_TRUE(humanoid.SetTraitText("Model.Name", "walker"));
    ASSERT_TRUE(humanoid.SetTraitText("Physics.Create CharController", "false"));
    humanoid.Activate();
    ASSERT_TRUE(humanoid.HasSkeleton());
    const XSkeleton& skeleton = *humanoid.GetMeshObject()->GetSkeleton();
    humanoid.SetAim(humanoid.GetHeading(), 0.5f);
    for (int frame = 0; frame < 30 && humanoid.GetAimPitch() < 0.5f; ++frame) {
        humanoid.UpdateAimPitch();
        humanoid.Update();
    }
    ASSERT_FLOAT_EQ(humanoid.GetAimPitch(), 0.5f);
    const Quaternion pitch = skeleton.GetStoredRotation(XSkeleton::kUpperControl3P);
    const Quaternion expected = QuaternionRotationAxis(Vec3(-1.0f, 0.0f, 0.0f), 0.5f);
    EXPECT_NEAR(pitch.x, expected.x, 1e-5f);
    EXPECT_NEAR(pitch.w, expected.w, 1e-5f);
    humanoid.Reset();
    for (int which : {XSkeleton::kTwist3P, XSkeleton::kUpperControl3P}) {
        EXPECT_FLOAT_EQ(skeleton.GetStoredRotation(which).x, 0.0f) << which;
        EXPECT_FLOAT_EQ(skeleton.GetStoredRotation(which).w, 1.0f) << which;
    }
    humanoid.Deactivate();
}

}  // namespace
