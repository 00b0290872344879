// The engine's hosts reach the game manager's hologram manager: the actors' host for the
// emitter and the monsters (and the hologram level's cap), the scene host for the area
// change that takes every hologram away.
#include "app/XEngineActorHost.h"
#include "app/XEngineSceneHost.h"
#include "app/XEngineWin32.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XHumanoid.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XItemBarrel.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Loads an inventory holding two hologram definitions, lets the game manager set up its hologram
// manager, then acts through the actor host and the scene host and follows that manager's count.
// The hosts take no game manager as an argument, so the test swaps its own clocks, scene, game
// manager and inventory into the globals and restores the earlier ones at the end. The inventory
// is published before the holograms are set up, and the template stands in the scene before the
// first hologram is created.
XItemHardHologram Definition(const char* stage)
{
    XItemHardHologram item;
    EXPECT_TRUE(item.SetTraitText("Hologram.Stage", stage));
    EXPECT_TRUE(item.SetTraitText("Hologram.Template", "Decoy Template"));
    return item;
}

TEST(EngineHologramHosts, TheHostsReachTheGameManagersHologramManager)
{
    XObjectRegistry::Scope registry;
    XEngineClocks clocks;
    clocks.m_fGameTime = 1.0f;
    // std::exchange publishes the local clocks and keeps the earlier pointer for the restore at
    // the end.
    XEngineClocks* const previousClocks = std::exchange(g_pEngineClocks, &clocks);
    itemtest::RegisterItemClasses();
    RegisterSceneTypes();
    XEngineWin32 engine;
    XEngineActorHost actors(engine);
    XEngineSceneHost sceneHost(engine);
    XSceneWin32 scene;
    XSceneWin32* const previousScene = std::exchange(g_pScene, &scene);
    XGameMgrWin32* const previousGame = g_pGameMgr;

    // With no game manager the hosts must still answer: no hologram manager and a cap of 0.
    g_pGameMgr = nullptr;
    EXPECT_EQ(actors.GetHologramMgr(), nullptr);
    EXPECT_EQ(actors.GetMaxHologramLevel(), 0);
    sceneHost.RemoveHolograms();   // nothing to remove, and no game manager to ask

    XGameMgrWin32 gameMgr;
    g_pGameMgr = &gameMgr;
    itemtest::InventoryBytes bytes;
    bytes.Int32(XInventory::kVersion).Int32(0).Int32(0).Int32(0).Int32(2);
    bytes.Record(TypeId::XItemHardHologram, "Decoy", Definition("0"));
    bytes.Record(TypeId::XItemHardHologram, "Barrier", Definition("1"));
    bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    XInventory inventory;
    ASSERT_TRUE(itemtest::LoadBytes(inventory, bytes.Get()));
    XInventory* const previousInventory = std::exchange(g_pInventory, &inventory);
    gameMgr.SetupHolograms();
    EXPECT_EQ(actors.GetHologramMgr(), gameMgr.GetHologramMgr());
    // Stages 0 and 1 were loaded, so the cap is 2, one past the highest stage.
    EXPECT_EQ(actors.GetMaxHologramLevel(), 2);

    auto* templ = new XHologram();
    // This name has to match the Hologram.Template text in Definition. Both stages give the same
    // one, so this single template serves the deployment of stage 0 and the preview of stage 1.
    templ->SetName("Decoy Template");
    scene.GetWorldSpawnMgr().AddChild(templ);
    auto* owner = new XSceneObject();
    owner->SetName("Owner");
    scene.GetWorldSpawnMgr().AddChild(owner);
    XHologramMgr& holograms = *gameMgr.GetHologramMgr();
    // Here creation, owner, placement and deployment are separate calls. The emitter's path
    // further down needs only two, as CreateHologramPreview returns a hologram whose owner is
    // already the player.
    XHologram* hologram = holograms.CreateHologram(0, nullptr);
    ASSERT_NE(hologram, nullptr);
    hologram->SetOwner(owner);
    holograms.AddToScene(hologram);
    holograms.Deploy(hologram, 0);
    EXPECT_EQ(holograms.GetHologramCount(), 1);
    sceneHost.RemoveHolograms();
    EXPECT_EQ(holograms.GetHologramCount(), 0);

    // The emitter's preview is a hologram in the scene, listed only once it is deployed.
    auto* player = new XHumanoid();
    scene.GetWorldSpawnMgr().AddChild(player);
    XPlacedObjectMesh* preview = actors.CreateHologramPreview(*player, 1);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(XCast<XHologram>(preview)->GetOwner(), player);
    EXPECT_EQ(holograms.GetHologramCount(), 0);
    actors.DeployHologram(*preview, 1);
    EXPECT_EQ(holograms.GetHologramCount(), 1);
    XPlacedObjectMesh plain;
    actors.DeployHologram(plain, 1);   // not a hologram: nothing
    EXPECT_EQ(holograms.GetHologramCount(), 1);
    EXPECT_EQ(actors.CreateHologramPreview(*player, 5), nullptr);   // no such definition
    sceneHost.RemoveHolograms();

    // The globals are put back before the locals they point to go out of scope, so none is left
    // pointing at a destroyed object.
    g_pInventory = previousInventory;
    g_pGameMgr = previousGame;
    g_pScene = previousScene;
    g_pEngineClocks = previousClocks;
}

}  // namespace
