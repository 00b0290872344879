// The local player's health and score on the sample game's dock, headless with fixed steps of
// 1/30 s and a seed, with an actor host double that records HUD events and awards: at "Easy" a
// raw 30 does 9.9; the guard's bolt from 5 units does twice its damage and from 6.5 once; the
// dock's health pickup restores health; the three globes over the crate stack taken in one
// flight complete the chain; killing the guard posts its HUD event; the dock script's
// AddPointsToScore(12.9) adds 12 to category 0.

#include "SampleWorld.h"

#include "app/XActorScriptRegistration.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/actors/XTeam.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemPickup.h"
#include "objects/XObjectRegistry.h"
#include "objects/XPlacedObjectGroup.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const Vec3 kStart(0.0f, -20.0f, 0.25f);

// The dock's host: pickups from the sample's inventory, the party's players as collectors.
struct DockHost : SampleHost {
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        return g_pInventory ? g_pInventory->FindItem(name) : nullptr;
    }
    int GetPickupCollectorCount() const override { return 0; }   // the test collects by hand
};

struct FlyingPlayer : XPlayerUser {
    FlyingPlayer() : XPlayerUser(true) {}
    void SetWingsOpen(bool open) { m_wingsOpen = open; }
};

class DockHealth : public ::testing::Test {
protected:
    DockHealth() : m_savedParty(g_pParty), m_savedInventory(g_pInventory)
    {
        FastRandom::s_state = 4242u;
        EXPECT_TRUE(inventory.Load());
        g_pInventory = &inventory;
        g_pParty = &party;
        player = new FlyingPlayer();
        player->SetName("Player");
        player->SetTraitText("Actor.Health Points", "100");
        player->SetPosition(kStart, false);
        party.AddMember(player);
        EXPECT_TRUE(world.loaded);
        EXPECT_TRUE(world.Enter("Dock"));
        world.Clocks().m_fRealTime = 100.0f;
        world.Clocks().m_fFrameStep = 1.0f / 30.0f;
        player->SetHealth(100.0f);
    }
    ~DockHealth() override
    {
        shots.Clear();
        party.RemovePlayer(player);   // deletes it
        g_pParty = m_savedParty;
        g_pInventory = m_savedInventory;
    }

    template <class T>
    T* Find(const char* name, int typeId)
    {
        return XCast<T>(world.Scene().FindObject(name, WALK_WHOLE_SCENE, typeId));
    }

    // The health the guard's bolt takes when it has flown 'distance' toward the player.
    float BoltDamageFrom(float distance)
    {
        const XItemAmmo* bolt = inventory.FindAmmo("Guard Bolt");
        EXPECT_NE(bolt, nullptr);
        if (!bolt)
            return 0.0f;
        const Vec3 target = player->GetPosition() + Vec3(0.0f, 0.0f, 4.0f);
        const Vec3 origin = target + Vec3(0.0f, -10.0f, 0.0f);
        XProjectileAmmo shot(*bolt);
        shot.CreateGuidanceSystem(-1, 0.0f);
        shot.Launch(nullptr, origin, target, nullptr, nullptr, 0.0f, false);
        for (int frame = 0; frame < 300 && shot.GetGuidance()->DistanceFromStart() < distance; ++frame) {
            world.Clocks().m_fGameTime += 1.0f / 30.0f;
            shot.GetGuidance()->Update();
        }
        const float before = player->GetHealth();
        player->TakeDamage(&shot, nullptr, 0.0f);
        const float lost = before - player->GetHealth();
        player->SetHealth(100.0f);
        return lost;
    }

    XObjectRegistry::Scope registry;   // shots find their shooter by handle
    NullActorHost host;
    XAmmunitionMgr shots;
    XParty party;
    XInventory inventory;
    FlyingPlayer* player = nullptr;
    TSampleWorld<DockHost> world;

private:
    XParty* m_savedParty;
    XInventory* m_savedInventory;
};

}  // namespace

TEST_F(DockHealth, DamageByDifficultyAndDistance)
{
    player->SetDifficulty(0);
    player->TakeDamage(nullptr, nullptr, 30.0f);
    EXPECT_NEAR(100.0f - player->GetHealth(), 9.9f, 1e-4f);

    player->SetDifficulty(2);
    player->SetHealth(100.0f);
    const float close = BoltDamageFrom(5.0f);
    const float far = BoltDamageFrom(6.5f);
    EXPECT_GT(far, 0.0f);
    EXPECT_NEAR(close, 2.0f * far, 1e-3f);
}

TEST_F(DockHealth, TheHealthPickupRestoresHealth)
{
    auto* pickup = Find<XPlacedItem>("Health Pickup", TypeId::XPlacedItem);
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(pickup->GetItem(), nullptr);
    player->SetHealth(50.0f);
    EXPECT_TRUE(player->CollectPickup(*pickup));
    EXPECT_FLOAT_EQ(player->GetHealth(), 75.0f);
}

TEST_F(DockHealth, TheCrateGlobesTakenInOneFlightCompleteTheChain)
{
    auto* group = Find<XPlacedObjectGroup>("Crate Globes", TypeId::XPlacedObjectGroup);
    ASSERT_NE(group, nullptr);
    std::vector<XPlacedItem*> globes;
    for (const TAutoPtr<XSceneObject>& child : group->GetChildren())
        if (auto* item = XCast<XPlacedItem>(child.Get()))
            globes.push_back(item);
    ASSERT_EQ(globes.size(), 3u);
    player->SetWingsOpen(true);
    for (XPlacedItem* globe : globes) {
        EXPECT_TRUE(player->CollectPickup(*globe));
        globe->Expire();
    }
    EXPECT_EQ(host.AwardCount(9), 1);
    EXPECT_TRUE(host.Posted(17, 31));
}

TEST_F(DockHealth, KillingTheGuardPostsItsHudEvent)
{
    XHumanoid guard;
    guard.SetHealth(10.0f);
    struct Shot : XAmmunitionBase {
        XObjectHandle shooter;
        XObjectHandle GetShooter() const override { return shooter; }
        float GetDamage(const Vec3&) const override { return 50.0f; }
        int GetAmmoType() const override { return 0; }
        float GetArmorRatio() const override { return 1.0f; }
        float GetResidualRate(const Vec3&) const override { return 0.0f; }
        float GetResidualDuration() const override { return 0.0f; }
        bool ResidualCausesStun() const override { return false; }
        int GetDamageMode() const override { return DAMAGE_DIRECT; }
        bool CausesDestruction() const override { return false; }
        float GetExplosiveForce() const override { return 0.0f; }
    } shot;
    shot.shooter = player->GetHandle();
    // The player's team is the party's first (id 0): in single player its shots hurt.
    XTeam* players = party.CreateTeam();
    players->AddMember(player);
    EXPECT_TRUE(guard.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_TRUE(host.Posted(17, 41));
    players->RemoveMember(player);
}

TEST_F(DockHealth, TheDockScriptsScoreCallAddsTwelveToCategoryZero)
{
    std::ifstream script(QDV_SAMPLE_SOURCE_DIR "/scene/Harbor/Dock/Scripts/Dock.lua");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("AddPointsToScore(12.9)"), std::string::npos);
    EXPECT_NE(text.find("ShouldPlayTutorial()"), std::string::npos);

    RegisterActorScriptFunctions();
    lua_State* L = luaL_newstate();
    RegisterScriptFunctions(L);
    ASSERT_EQ(luaL_dostring(L, "AddPointsToScore(12.9) return ShouldPlayTutorial()"), LUA_OK) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
    EXPECT_EQ(player->GetStats().scores[0], 12);
}
