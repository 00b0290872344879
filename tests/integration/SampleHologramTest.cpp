// The sample's decoy hologram deployed in the dock, headless with fixed steps and a seed: it
// stands on the ground before its owner, listed and collidable, spends its last 2 s dying,
// expires at the end of its 6 s with one broadcast and is gone the frame after; its max count
// of 1 lets a second deployment expire the first; going to the pier takes what is left.
// The local player's hologram control comes with the player: the test deploys as its emitter
// will, through the hologram manager.

#include "SampleWorld.h"
#include "core/XFileBuffer.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XGuidanceSystem.h"
#include "game/enemies/XMonster.h"
#include "scene/XDestructible.h"
#include "scene/XPosition.h"
#include "support/NullActorHost.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XInventory.h"
#include "game/items/XItemBarrel.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "physics/XCollidable.h"
#include "physics/XSceneGraph.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XAreaBase.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host side of the game manager: its update runs the holograms' first, and an area change
// removes them, as the engine's hosts do.
struct HologramSceneHost : SampleHost {
    XHologramMgr* holograms = nullptr;
    void UpdateGameMgr() override
    {
        if (holograms)
            holograms->Update();
    }
    void RemoveHolograms() override
    {
        if (holograms)
            holograms->RemoveAll();
    }
};

// Counts the expiry broadcasts it hears.
class ExpiryListener : public XPlacedObject {
    QDV_DECLARE_EVENT_TABLE()

public:
    int heard = 0;

private:
    bool OnExpired(XSceneEvent&)
    {
        ++heard;
        return true;
    }
};

QDV_EVENT_TABLE(ExpiryListener, XPlacedObject,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE, QDV_ON_MESSAGE(MESSAGE_HOLOGRAM_EXPIRED, &ExpiryListener::OnExpired)))

struct SampleInventory {
    SampleInventory()
    {
        RegisterObjectModelTypes();
        RegisterItemTypes();
        std::ifstream in(std::string(QDV_SAMPLE_DIR) + "/loose/media/PC/scene/Inventory.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        XFileBuffer stream;
        stream.OpenMemory(bytes.data(), bytes.size());
        stream.SetFileName("Inventory.bin");
        loaded = inventory.Load(stream);
    }
    std::string bytes;
    XInventory inventory;
    bool loaded = false;
};

using HologramWorld = TSampleWorld<HologramSceneHost>;

class SampleHologram : public ::testing::Test {
protected:
    SampleHologram()
    {
        SeedSharedRandomGenerators(99);
        world.host.holograms = &manager;
    }
    ~SampleHologram() override { world.host.holograms = nullptr; }

    // As the emitter: a hologram of kind 0 on the ground two units before the owner, in the
    // scene, deployed.
    XHologram* Deploy()
    {
        XHologram* hologram = manager.CreateHologram(0, owner);
        if (!hologram)
            return nullptr;
        hologram->Reset();
        Vec3 at = owner->GetPosition() + Vec3{0.0f, -2.0f, 1.0f};
        world.Scene().GetSceneGraph()->GetGroundPoint(at);
        hologram->SetPosition(at, true);
        hologram->SetOwner(owner);
        manager.AddToScene(hologram);
        manager.Deploy(hologram, 0);
        return hologram;
    }

    XObjectRegistry::Scope registry;
    SampleInventory inventory;
    HologramWorld world;
    XHologramMgr manager;
    XSceneObject* owner = nullptr;
    ExpiryListener* listener = nullptr;
};

TEST_F(SampleHologram, TheDecoyStandsDiesExpiresAndGoes)
{
    ASSERT_TRUE(inventory.loaded);
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(manager.Setup(inventory.inventory));
    ASSERT_EQ(manager.GetDefinitionCount(), 2);
    EXPECT_STREQ(manager.GetDefinition(0)->GetName(), "Decoy");
    EXPECT_STREQ(manager.GetDefinition(1)->GetName(), "Barrier");
    ASSERT_TRUE(world.Enter("Dock"));
    XAreaBase& dock = *world.Scene().FindArea("Dock");
    owner = dock.FindObject("Walker", 0, TypeId::XPlacedObjectMesh);
    ASSERT_NE(owner, nullptr);
    listener = new ExpiryListener();
    listener->SetName("Listener");
    listener->SetHasBehavior(true);
    dock.GetObjects().AddChild(listener);
    listener->Reset();
    world.Step(5);

    XHologram* hologram = Deploy();
    ASSERT_NE(hologram, nullptr);
    world.Step(1);
    EXPECT_TRUE(manager.HasHologram(hologram));
    EXPECT_TRUE(hologram->IsVisible());
    EXPECT_NEAR(hologram->GetPosition().z, 0.0f, 0.05f) << "on the dock's ground";
    EXPECT_NE(hologram->GetCollidable(), nullptr);
    ASSERT_NE(hologram->GetMeshObject(), nullptr);
    EXPECT_EQ(hologram->GetMeshObject()->GetSubMeshes().GetCount(), 3);
    EXPECT_EQ(hologram->GetDestructibles().GetCount(), 3) << "one a panel";
    for (const auto& destructible : hologram->GetDestructibles())
        EXPECT_NE(hologram->GetMeshObject()->FindSubMesh(destructible->GetSubmesh(), true), nullptr)
            << destructible->GetSubmesh();

    // 1/30 s frames: dying from 4 s, expired at 6 s, gone the frame after.
    const float deployedAt = world.Clocks().m_fGameTime - 1.0f / 30.0f;
    float dyingAt = -1.0f;
    float expiredAt = -1.0f;
    float goneAt = -1.0f;
    for (int frame = 0; frame < 200 && goneAt < 0.0f; ++frame) {
        world.Step(1);
        const float t = world.Clocks().m_fGameTime - deployedAt;
        if (!manager.HasHologram(hologram)) {
            goneAt = t;
            break;
        }
        if (dyingAt < 0.0f && hologram->GetCurrentState() == STATE_DEATH)
            dyingAt = t;
        if (expiredAt < 0.0f && hologram->IsExpired())
            expiredAt = t;
    }
    EXPECT_GE(dyingAt, 4.0f);
    EXPECT_LT(dyingAt, 4.0f + 1.5f / 30.0f);
    EXPECT_GE(expiredAt, 6.0f);
    EXPECT_LT(expiredAt, 6.0f + 1.5f / 30.0f);
    EXPECT_NEAR(goneAt - expiredAt, 1.0f / 30.0f, 1e-3f);
    world.Step(2);
    EXPECT_EQ(listener->heard, 1) << "one expiry broadcast";

    // Max count 1: the second deployment expires the first.
    XHologram* first = Deploy();
    world.Step(1);
    XHologram* second = Deploy();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsExpired());
    EXPECT_FALSE(second->IsExpired());
    world.Step(1);
    EXPECT_FALSE(manager.HasHologram(first));
    EXPECT_TRUE(manager.HasHologram(second));

    // The pier: what is left goes with the area change.
    ASSERT_TRUE(world.Enter("Pier"));
    EXPECT_EQ(manager.GetHologramCount(), 0);
}


// A monster that counts what its shots hit.
struct Hunter : XMonster {
    void OnHitTarget(XSceneObject* target, XAmmunitionBase* shot) override
    {
        hits.push_back(target);
        XMonster::OnHitTarget(target, shot);
    }
    std::vector<XSceneObject*> hits;
};

// A monster sent to destroy the decoy aims at the centre of one of its panels after another,
// and each shot, flying through the dock's physics, reaches the decoy and wears down the panel
// it strikes: at its level the panels come in their order, so the left one breaks (hidden,
// its collision shape gone) and the shots move on to the centre one.
TEST_F(SampleHologram, AMonstersShotsAtTheDecoysPanelsReachTheDecoy)
{
    ASSERT_TRUE(inventory.loaded);
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(manager.Setup(inventory.inventory));
    ASSERT_TRUE(world.Enter("Dock"));
    XInventory* const savedInventory = std::exchange(g_pInventory, &inventory.inventory);
    NullActorHost actors;
    actors.holograms = &manager;
    XAmmunitionMgr shots;
    XAreaBase& dock = *world.Scene().FindArea("Dock");
    owner = dock.FindObject("Walker", 0, TypeId::XPlacedObjectMesh);
    ASSERT_NE(owner, nullptr);
    world.Step(2);
    XHologram* decoy = Deploy();
    ASSERT_NE(decoy, nullptr);
    world.Step(1);
    ASSERT_TRUE(manager.HasHologram(decoy));

    // The monster stands six units before the decoy, its gun's muzzle at chest height.
    auto* monster = new Hunter();   // the area's from here on
    monster->SetName("Hunter");
    ASSERT_TRUE(monster->SetTraitText("Combatant.Ammunition Item", "Guard Bolt"));
    ASSERT_TRUE(monster->SetTraitText("Monster.AI Level", "Level 3"));
    const Vec3 at = decoy->GetPosition() + Vec3{0.0f, -6.0f, 0.0f};
    monster->SetPosition(at, false);
    dock.GetObjects().AddChild(monster);
    auto tip = std::make_unique<XPosition>();   // the monster's muzzle; the test's
    tip->SetName("weapon_tip");
    tip->AttachTo(monster, nullptr);
    tip->SetPosition(at + Vec3{0.0f, 0.5f, 1.2f}, false);
    XGunSimple::EquipCombatant(*monster);
    ASSERT_NE(monster->GetGun(), nullptr);
    struct Detach {
        XPosition& tip;
        ~Detach() { tip.Detach(); }
    } detach{*tip};

    // Without a hologram target nothing is fired at.
    EXPECT_FALSE(monster->ShootHologramPart());
    EXPECT_EQ(shots.GetCount(), 0);
    monster->SetHologramTarget(decoy, true);

    // Within the 4 s before it starts to die: a shot at a time.
    int fired = 0;
    for (int frame = 0; frame < 110 && manager.HasHologram(decoy); ++frame) {
        if (shots.GetCount() == 0 && monster->CanFire()) {
            const bool shot = monster->ShootHologramPart();
            EXPECT_TRUE(shot) << "frame " << frame;
            if (!shot)
                break;
            fired += shots.GetCount();
        }
        world.Step(1);
        shots.Update();
    }
    EXPECT_GE(fired, 3);
    EXPECT_FALSE(monster->hits.empty());
    for (XSceneObject* hit : monster->hits)
        EXPECT_EQ(hit, decoy);
    EXPECT_GE(monster->hits.size() + 1, size_t(fired)) << "every shot but the one in flight reached it";

    std::vector<const XDestructible*> panels;
    for (const auto& destructible : decoy->GetDestructibles())
        panels.push_back(destructible.Get());
    ASSERT_EQ(panels.size(), 3u);
    const XDestructible& left = *panels[0];
    const XDestructible& centre = *panels[1];
    const XDestructible& right = *panels[2];
    EXPECT_TRUE(left.IsDestroyed()) << "health left " << left.GetHealth();
    const auto* leftMesh = XCast<XMesh>(decoy->GetMeshObject()->FindSubMesh(left.GetSubmesh(), true));
    ASSERT_NE(leftMesh, nullptr);
    EXPECT_FALSE(leftMesh->IsVisible());
    ASSERT_NE(decoy->GetCollidable(), nullptr);
    EXPECT_LT(decoy->GetCollidable()->FindShapeIndex(left.GetSubmesh()), 0) << "shots pass where it stood";
    EXPECT_GE(decoy->GetCollidable()->FindShapeIndex(centre.GetSubmesh()), 0);
    EXPECT_LT(centre.GetHealth(), 30.0f) << "the next shots strike the centre panel";
    EXPECT_FLOAT_EQ(right.GetHealth(), 30.0f);
    shots.Clear();
    monster->SetHologramTarget(nullptr, false);
    g_pInventory = savedInventory;
}
}  // namespace
