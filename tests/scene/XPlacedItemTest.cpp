// Placed items: activation from the inventory's definition, the fade before the end of the
// lifespan, collection by a fast runner, and reset.
#include "SceneTestSupport.h"

#include "objects/XMeshLookup.h"
#include "objects/XObjectRegistry.h"
#include "render/XMeshObject.h"
#include "scene/XPickupItem.h"
#include "scene/XPlacedItem.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// An item definition with fixed answers, apart from three fields that tests set before they
// activate an item. The fixed strings and the HUD argument come back in the expectations: "hum" as
// the idle cue, "pickup" as the collection cue, "sparkle" in the emitter event and 4 in the HUD
// event.
class TestPickup : public XPickupItemInfo {
public:
    float lifespan = 0.0f;
    float fadeOut = 0.0f;
    float triggerRadius = 1.0f;

    const char* GetModelName() const override { return "medkit_model"; }
    float GetLifespan() const override { return lifespan; }
    float GetFadeOutTime() const override { return fadeOut; }
    float GetTriggerRadius() const override { return triggerRadius; }
    const char* GetSoundCue() const override { return "pickup"; }
    const char* GetIdleSoundCue() const override { return "hum"; }
    const char* GetParticleEffect() const override { return "sparkle"; }
    int GetHudEventArgument() const override { return 4; }
    bool HasDynamicPhysics() const override { return false; }
    float GetInitialVelocity() const override { return 20.0f; }
    float GetRestitutionFactor() const override { return 0.5f; }
    float GetDynamicFrictionFactor() const override { return 1.0f; }
    float GetStaticFrictionFactor() const override { return 1.5f; }
    // Answers false and leaves the grant untouched; TestCollector::Collect does not ask for one.
    bool GetPickupGrant(XPickupGrant& /*out*/) const override { return false; }
};

// Stands in for the player. Tests write its position and velocity directly, since nothing here
// moves it between updates.
class TestCollector : public XPickupCollector {
public:
    Vec3 position;
    Vec3 velocity;
    bool canUse = true;
    int collected = 0;

    bool CanUsePickups() const override { return canUse; }
    Vec3 GetPosition() const override { return position; }
    Vec3 GetVelocity() const override { return velocity; }
    float GetCollisionRadius(const XPickupItemInfo&) const override { return 0.5f; }
    // Called back from inside the item's Update. It starts the pickup effects itself, so the host
    // has recorded them by the time Update returns, and the count shows a second collection if one
    // happens.
    bool Collect(XPlacedItem& item) override
    {
        ++collected;
        item.PlayPickupEffects(true);
        return true;
    }
};

class MeshTable : public XMeshLookup {
public:
    XMeshObject model;
    MeshTable() { model.SetName("medkit_model"); }
    XFileObjectTyped* FindMesh(const char* name) const override
    {
        // The null test comes first because strcmp on a null pointer is undefined. The const_cast
        // is needed because the lookup is const but hands out a mutable object.
        return name && std::strcmp(name, "medkit_model") == 0 ? const_cast<XMeshObject*>(&model) : nullptr;
    }
    XFileObjectTyped* FindMeshObjectOrParticle(const char* name, const char*) override { return FindMesh(name); }
    XObjectHandle GetMeshHandle(const XFileObjectTyped*) const override { return {}; }
    XFileObjectTyped* ResolveMeshHandle(const XObjectHandle&) const override { return nullptr; }
};

// Host for the item tests. It adds an ordered list of emitter and HUD events to what RecordingHost
// logs, so a test can compare the exact sequence.
class ItemHost : public RecordingHost {
public:
    TestPickup pickup;
    TestCollector runner;
    // Game time stands still unless a test writes it. The frame time matters to the runner's path:
    // at 60 units a second, 1/30 of a second covers 2 units.
    float now = 0.0f;
    float frame = 1.0f / 30.0f;
    std::vector<std::string> events;

    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        return name && std::strcmp(name, "Medkit") == 0 ? &pickup : nullptr;
    }
    int GetPickupCollectorCount() const override { return 1; }
    XPickupCollector* GetPickupCollector(int) const override { return const_cast<TestCollector*>(&runner); }
    float GetGameTime() const override { return now; }
    float GetFrameTime() const override { return frame; }
    XSceneObject* SpawnParticleEmitter(const char* name, const Vec3&) override
    {
        // Recorded before the switch below is read, so a test sees the request even when no
        // emitter is handed out.
        events.push_back(std::string("emitter ") + name);
        if (!spawnEmitters)
            return nullptr;
        // The host owns the emitter. A second spawn destroys the first one, so a raw pointer from
        // an earlier spawn must not be used after it.
        emitter = std::make_unique<XPlacedObject>();
        return emitter.get();
    }
    void SetEmitterAttractor(XSceneObject& target, XPlacedObject* attractor, int mode, float gravity) override
    {
        // Keeps raw pointers for comparison; they must not be dereferenced once the emitter or
        // attractor has gone.
        attractions.push_back({&target, attractor, mode, gravity});
    }

    struct Attraction {
        XSceneObject* emitter;
        XPlacedObject* attractor;
        int mode;
        float gravity;
    };
    bool spawnEmitters = false;
    std::unique_ptr<XPlacedObject> emitter;
    std::vector<Attraction> attractions;
    void PostHudEvent(int event, int argument) override
    {
        events.push_back("hud " + std::to_string(event) + " " + std::to_string(argument));
    }
};

class PlacedItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.scene.SetHost(&host);
        m_savedTable = g_pMeshTable;
        g_pMeshTable = &table;
        // Far outside the default trigger radius of 1 and the collision radius of 0.5, so updates
        // in tests that are not about collection leave the item alone.
        host.runner.position = Vec3(100, 0, 0);
    }
    void TearDown() override
    {
        g_pMeshTable = m_savedTable;
        // The host is declared after the fixture and so is destroyed before it; without this the
        // scene would be left pointing at a dead host.
        fixture.scene.SetHost(&fixture.host);
    }

    SceneFixture fixture;
    ItemHost host;
    MeshTable table;

private:
    XMeshLookup* m_savedTable = nullptr;
};

TEST_F(PlacedItem, ActivationFindsTheModelAndStartsTheIdleSound)
{
    XPlacedItem item;
    // The name has to be set before Activate, which looks up the definition and the model by it.
    item.SetTraitText("PlacedItem.Item", "Medkit");
    item.Activate();
    EXPECT_EQ(item.GetItem(), &host.pickup);
    ASSERT_NE(item.GetMeshObject(), nullptr);
    EXPECT_NE(item.GetMeshObject(), &table.model);  // an instance of its own
    EXPECT_TRUE(item.GetMeshObject()->IsInstance());
    EXPECT_STREQ(item.GetMeshObject()->GetName(), "medkit_model");
    EXPECT_FALSE(item.IsCollected());
    EXPECT_TRUE(host.Called("PlayCue 3 hum"));
    item.Deactivate();
    EXPECT_EQ(item.GetMeshObject(), nullptr);

    host.Clear();
    XPlacedItem unknown;
    unknown.SetTraitText("PlacedItem.Item", "Nothing");
    // A name the host does not know leaves the item without definition, mesh or idle sound, and
    // the later Update must cope with that without asking for deletion.
    unknown.Activate();
    EXPECT_EQ(unknown.GetItem(), nullptr);
    EXPECT_EQ(unknown.GetMeshObject(), nullptr);
    EXPECT_FALSE(host.Called("PlayCue 3 hum"));
    unknown.Update();
    EXPECT_FALSE(unknown.IsDeletePending());
}

TEST_F(PlacedItem, ALifespanFadesOutBeforeItsEnd)
{
    struct Case {
        float lifespan;
        float fadeOut;
        float fadeStarts;  // 0: never
        float removed;     // 0: never
    };
    const Case kCases[] = {
        {10, 2, 8, 10},
        {0, 2, 0, 0},     // forever
        {10, 0, 10, 10},  // no fade: gone at once
    };
    for (const Case& c : kCases) {
        host.pickup.lifespan = c.lifespan;
        host.pickup.fadeOut = c.fadeOut;
        host.now = 0.0f;
        XPlacedItem item;
        item.SetAutoFade(true);
        item.SetTraitText("PlacedItem.Item", "Medkit");
        item.Activate();
        float fadeStarted = 0.0f;
        float removed = 0.0f;
        // Steps of half a second are exact in binary, so the recorded times can be compared with
        // EXPECT_EQ. 24 steps reach 12 seconds, past the longest lifespan of 10, which gives the
        // "never" case time to go wrong.
        for (int step = 1; step <= 24 && removed == 0.0f; ++step) {
            host.now = step * 0.5f;
            item.Update();
            // Both times keep the first step at which the state was seen. With no fade-out time,
            // fading and deletion show up after the same Update, at 10.
            if (item.IsFading() && fadeStarted == 0.0f)
                fadeStarted = host.now;
            if (item.IsDeletePending())
                removed = host.now;
            // Checks alpha strictly between the start and the removal. For a lifespan of 10 and a
            // fade of 2 the fade starts at 8, so at 8.5 the expected alpha is 1 - 0.5 / 2 = 0.75.
            // The fadeOut test keeps the division away from zero.
            if (fadeStarted > 0.0f && removed == 0.0f && c.fadeOut > 0.0f && host.now > fadeStarted) {
                EXPECT_NEAR(item.GetFadeAlpha(), 1.0f - (host.now - fadeStarted) / c.fadeOut, 1e-5f);
            }
        }
        EXPECT_EQ(fadeStarted, c.fadeStarts) << c.lifespan << " " << c.fadeOut;
        EXPECT_EQ(removed, c.removed) << c.lifespan << " " << c.fadeOut;
        item.Deactivate();
    }
}

TEST_F(PlacedItem, AFastRunnerCollectsASmallItemItPassesThrough)
{
    // Even added together, 0.1 and the runner's 0.5 fall short of the 1 unit at which the runner
    // ends the frame. Testing the end position alone would miss the item; the path has to be
    // tested.
    host.pickup.triggerRadius = 0.1f;
    XPlacedItem item;
    item.SetTraitText("PlacedItem.Item", "Medkit");
    item.Activate();
    // 60 units a second: 2 units this frame, from (-1, 0, 0) to (1, 0, 0) through the item.
    host.runner.position = Vec3(1, 0, 0);
    host.runner.velocity = Vec3(60, 0, 0);
    item.Update();
    EXPECT_EQ(host.runner.collected, 1);
    EXPECT_TRUE(item.IsCollected());
    EXPECT_FALSE(item.IsVisible());
    EXPECT_TRUE(host.Called("PlayCue 3 pickup"));
    EXPECT_EQ(host.events, std::vector<std::string>({"emitter sparkle", "hud 17 4"}));

    // Reset brings it back, and a runner that cannot use pickups leaves it.
    item.Reset();
    EXPECT_TRUE(item.IsVisible());
    EXPECT_FALSE(item.IsCollected());
    // The runner still stands where it collected the item before, so this flag is the only thing
    // that can stop it now.
    host.runner.canUse = false;
    item.Update();
    EXPECT_EQ(host.runner.collected, 1);

    // A runner passing by at a distance does not collect it.
    host.runner.canUse = true;
    // The path now runs from (-1, 3, 0) to (1, 3, 0), 3 units from the item at its nearest.
    host.runner.position = Vec3(1, 3, 0);
    item.Update();
    EXPECT_EQ(host.runner.collected, 1);
    item.Deactivate();
}

// The collector's attractor reaches the pickup emitter whether it is asked for before the
// effects spawn it or after; both are kept by handle, so an emitter or an attractor that has
// gone meanwhile gets nothing, and Reset forgets the wish.
TEST_F(PlacedItem, TheCollectorsAttractorReachesThePickupEmitterByHandle)
{
    // Declared before the other locals so that it is destroyed after them. The emitter belongs to
    // the fixture's host and would outlive it, hence the reset at the end of the test.
    XObjectRegistry::Scope registry;
    host.spawnEmitters = true;
    XPlacedItem item;
    item.SetTraitText("PlacedItem.Item", "Medkit");
    item.Activate();
    auto magnet = std::make_unique<XPlacedObject>();

    item.SetEmitterAttractor(magnet.get(), 1, 10.0f);   // no emitter yet: kept
    EXPECT_TRUE(host.attractions.empty());
    item.PlayPickupEffects(false);
    ASSERT_EQ(host.attractions.size(), 1u);
    EXPECT_EQ(host.attractions[0].emitter, host.emitter.get());
    EXPECT_EQ(host.attractions[0].attractor, magnet.get());
    EXPECT_EQ(host.attractions[0].mode, 1);
    EXPECT_FLOAT_EQ(host.attractions[0].gravity, 10.0f);
    EXPECT_EQ(item.GetPickupEmitter(), host.emitter.get());

    item.SetEmitterAttractor(magnet.get(), 2, 3.0f);   // the emitter runs: at once
    ASSERT_EQ(host.attractions.size(), 2u);
    EXPECT_EQ(host.attractions[1].mode, 2);

    host.emitter.reset();   // the emitter deleted itself
    EXPECT_EQ(item.GetPickupEmitter(), nullptr);
    item.SetEmitterAttractor(magnet.get(), 1, 10.0f);
    // The count stays at 2: the running emitter has gone, so this wish is kept for the next spawn,
    // and the magnet is destroyed before that spawn comes.
    EXPECT_EQ(host.attractions.size(), 2u);

    magnet.reset();   // the attractor went before the effects spawned the emitter
    item.PlayPickupEffects(false);
    EXPECT_EQ(host.attractions.size(), 2u);

    auto other = std::make_unique<XPlacedObject>();
    item.SetEmitterAttractor(other.get(), 1, 10.0f);
    // The emitter spawned by the last PlayPickupEffects is still alive, so this wish is passed on
    // at once.
    EXPECT_EQ(host.attractions.size(), 3u);
    item.Reset();
    item.PlayPickupEffects(false);   // a new emitter, and no wish left
    EXPECT_EQ(host.attractions.size(), 3u);
    item.Deactivate();
    host.emitter.reset();   // before the registry goes
}

}  // namespace
