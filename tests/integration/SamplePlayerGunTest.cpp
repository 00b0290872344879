// The scene's local player carries the sample's gun: loaded with the scene before any area has
// its meshes, it starts again with its figure when the Dock brings it, and its first-person gun
// holds a barrel for each of the inventory's barrel items, each with its muzzle and charger. A
// barrel's skill makes it the player's, gives its hand the barrel's ammunition and has the main
// HUD show that hand's weapon. Another area brings its own figure, which the player then carries.

#include "SampleWorld.h"
#include "integration/DockPicture.h"
#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include "game/actors/XGun.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SamplePlayerGun, TheScenesPlayerCarriesTheGunWithItsBarrelsOnceTheDockHasItsFigure)
{
    NullActorHost host;
    XInventory* saved = g_pInventory;
    XInventory inventory;
    {
        SampleWorld world;
        ASSERT_TRUE(world.loaded);
        ASSERT_TRUE(inventory.Load());
        g_pInventory = &inventory;

        auto* player = XCast<XPlayerUser>(world.Scene().GetParty().FindObject("Player", 0, TypeId::XPlayerUser));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetMeshObject(), nullptr) << "no area has brought the figure yet";
        ASSERT_TRUE(world.Enter("Dock"));
        ASSERT_NE(player->GetMeshObject(), nullptr);
        XPlacedObject* gunMesh = player->FindAttachment("Gun_first");
        ASSERT_NE(gunMesh, nullptr);
        for (const char* name : {"Bolt Barrel", "Bullet Barrel", "Rocket Barrel"}) {
            XPlacedObject* barrel = gunMesh->FindAttachment(name);
            ASSERT_NE(barrel, nullptr) << name;
            EXPECT_NE(barrel->FindAttachment("weapon_tip0"), nullptr) << name;
            EXPECT_NE(barrel->FindAttachment("Charger"), nullptr) << name;
        }
        EXPECT_NE(gunMesh->FindAttachment("Base"), nullptr);

        auto* gun = dynamic_cast<XGunComplex*>(player->GetGun());
        ASSERT_NE(gun, nullptr);
        EXPECT_EQ(gun->GetBarrels(1).GetCount(), 2) << "two primary barrels";
        EXPECT_EQ(gun->GetBarrels(0).GetCount(), 1) << "one secondary";
        EXPECT_EQ(gun->GetAmmunition(1), nullptr) << "no barrel skill yet";
        ASSERT_TRUE(player->ApplySkillLevel(SKILL_TYPE_SNIPER_RAIL, 1));
        host.weaponDisplayUpdates.clear();
        gun->UnlockBarrel(SKILL_TYPE_SNIPER_RAIL);
        EXPECT_EQ(host.weaponDisplayUpdates, std::vector<bool>{true}) << "the HUD shows the primary hand's new barrel";
        ASSERT_NE(gun->GetAmmunition(1), nullptr);
        EXPECT_STREQ(gun->GetAmmunition(1)->GetName(), "Guard Bolt");
        EXPECT_NE(gun->GetMuzzleObject(), nullptr);

        // The Pier brings its own figure when the Dock's goes with its resources: the player
        // draws with the new one. The new figure may take the freed one's address, so the
        // sanitizers, not an address compare, show a freed figure still in use.
        ASSERT_TRUE(world.Enter("Pier"));
        EXPECT_NE(player->GetMeshObject(), nullptr);
        EXPECT_NE(player->FindAttachment("Gun_first"), nullptr);
        world.Step(2);
    }
    g_pInventory = saved;
}

}  // namespace

// The program itself on OpenGL without a display: once the Dock's welcome dialog is read, the
// player looks through its own eyes, and the first-person gun it holds ahead of them is drawn
// at the lower right of the frame, where the grass would show without it.
TEST(SamplePlayerGunPicture, TheFirstPersonGunIsDrawnAtTheLowerRight)
{
    WrittenPicture picture;
    ASSERT_NO_FATAL_FAILURE(DrawTheDockPastItsDialog("sample-player-gun.png", picture));

    // The gun's stone is a dark grey; the grass there is green, and so is the lower left.
    const auto darkGrey = [](uint32_t p) {
        const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
        return std::max({r, g, b}) < 110 && std::abs(r - g) < 20 && std::abs(g - b) < 20;
    };
    int gun = 0, samples = 0;
    for (int y = 560; y < 700; y += 10)
        for (int x = 960; x < 1260; x += 10, ++samples)
            gun += darkGrey(picture.Pixel(x, y));
    EXPECT_GT(gun, samples * 3 / 4) << "no gun at the lower right";
    int left = 0;
    for (int y = 560; y < 700; y += 10)
        for (int x = 400; x < 700; x += 10)
            left += darkGrey(picture.Pixel(x, y));
    EXPECT_EQ(left, 0) << "the lower left is grass";
}
