// The yard's two monsters, loaded with the sample game headless and run with fixed steps of
// 1/30 s and a seed: both stand in the yard zone's team beside its guard, on the fighting figure
// with its head bone and its gun's muzzle; they wait while the player stands at the dock's
// start, and once the player stands in the yard, which is the current zone, both search it and
// then turn to fighting the player.
// Two runs agree in the frame hash, which holds the monsters' states.

#include "SampleWorld.h"

#include "anim/XSkeleton.h"
#include "camera/XCombatZone.h"
#include "core/XFileBuffer.h"
#include "core/XFrameHash.h"
#include "core/XRandom.h"
#include "game/actors/XGun.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/enemies/XMonster.h"
#include "game/items/XInventory.h"
#include "objects/XObjectRegistry.h"
#include "render/XMeshObject.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr const char* kMonsters[2] = {"Yard Mid", "Yard Front"};
const Vec3 kStart(0.0f, -20.0f, 0.0f);   // the dock's start, outside the yard
const Vec3 kInYard(0.0f, 2.0f, 0.0f);    // before the crate stack, inside the yard
constexpr int kEnterFrame = 30;          // the player stands in the yard from this frame

struct MonsterSeen {
    bool found = false;
    int teamId = -1;
    bool front = false;
    bool hasHeadBone = false;
    bool hasMuzzle = false;
    bool searchedBeforeEntry = false;
    int searchFrame = -1;   // the first frame it was searching, -1 for none
    int combatFrame = -1;   // the first frame it was fighting, -1 for none
    int combatState = -1;
};

bool IsCombatState(int state)
{
    return state == STATE_BUNKER_COMBAT || state == STATE_SNAP_AND_SHOOT || state == STATE_RUN_AND_SHOOT ||
           state == STATE_SNAP_AND_LOOK || state == STATE_ATTACK;
}

struct YardRun {
    bool zoneCurrent = false;
    int guardTeamId = -1;
    MonsterSeen monsters[2];
    uint64_t frameHash = 0;
};

class YardScene {
public:
    YardScene() : m_savedParty(g_pParty), m_savedInventory(g_pInventory), m_savedAI(g_pAI)
    {
        g_pAI = &ai;
        world = std::make_unique<SampleWorld>();
        EXPECT_TRUE(world->loaded);
        std::ifstream file("media/PC/scene/Inventory.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        XFileBuffer stream;
        stream.OpenMemory(bytes.data(), bytes.size());
        EXPECT_TRUE(inventory.Load(stream));
        g_pInventory = &inventory;
        g_pParty = &party;
        g_pEngineClocks->m_fFrameStep = kStep;
        EXPECT_TRUE(world->Enter("Dock"));
        XAreaBase* dock = world->Scene().GetCurrentArea();
        // The party's player, a humanoid standing at the dock's start (the party deletes it).
        player = new XHumanoid();
        player->SetName("Player");
        player->SetPosition(kStart, false);
        party.AddPlayer(player);
        // As the engine's scene host: the area's zones first, then the party's teams.
        ai.SetupArea();
        party.Populate(dock);
        for (int i = 0; i < 2; ++i)
            monsters[i] = XCast<XMonster>(dock->FindObject(kMonsters[i], WALK_WHOLE_SCENE, TypeId::XMonster));
        guard = XCast<XHumanoid>(dock->FindObject("Dock Guard", WALK_WHOLE_SCENE, TypeId::XHumanoid));
        yard = XCast<XCombatZone>(dock->FindObject("Yard", WALK_WHOLE_SCENE, TypeId::XCombatZone));
    }
    ~YardScene()
    {
        party.RemovePlayer(player);
        party.ResetLists(false);
        g_pAI = m_savedAI;
        g_pParty = m_savedParty;
        world.reset();
        g_pInventory = m_savedInventory;
    }

    void Frame()
    {
        // The party's share of the frame here: whose AI turn it is (the scene updates the rest).
        party.BuildAiSlice(kStep);
        world->Step(1);
        XFrameHasher hasher;
        for (XMonster* monster : monsters)
            if (monster)
                monster->AddFrameState(hasher);
        frameHash = (frameHash * 1099511628211ull) ^ hasher.GetValue() ^ hashes.Compute();
    }

    XObjectRegistry::Scope registry;   // the teams find their zones by handle
    NullActorHost host;
    XAI ai;
    XFrameStateHash hashes;
    std::vector<char> bytes;
    XInventory inventory;
    XParty party;
    std::unique_ptr<SampleWorld> world;
    XMonster* monsters[2] = {};
    XHumanoid* guard = nullptr;
    XHumanoid* player = nullptr;
    XCombatZone* yard = nullptr;
    uint64_t frameHash = 0;

private:
    XParty* m_savedParty;
    XInventory* m_savedInventory;
    XAI* m_savedAI;
};

YardRun Watch(uint32_t seed)
{
    FastRandom::s_state = seed;
    YardScene scene;
    YardRun run;
    run.guardTeamId = scene.guard && scene.guard->GetTeam() ? scene.guard->GetTeam()->GetId() : -1;
    run.zoneCurrent = scene.yard && g_pCombatAI && g_pCombatAI->GetCurrentCombatZone() == scene.yard;
    for (int i = 0; i < 2; ++i) {
        XMonster* monster = scene.monsters[i];
        MonsterSeen& seen = run.monsters[i];
        if (!monster)
            continue;
        seen.found = true;
        seen.teamId = monster->GetTeam() ? monster->GetTeam()->GetId() : -1;
        seen.front = monster->IsFrontPosition();
        const XMeshObject* mesh = monster->GetMeshObject();
        const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        seen.hasHeadBone = skeleton && skeleton->GetNamedBone(XNamedBones::kHead3P) >= 0;
        seen.hasMuzzle = monster->GetGun() && monster->GetGun()->GetMuzzleObject() != nullptr;
    }
    for (int frame = 1; frame <= 120; ++frame) {
        if (frame == kEnterFrame)
            scene.player->SetPosition(kInYard, false);
        scene.Frame();
        for (int i = 0; i < 2; ++i) {
            if (!scene.monsters[i])
                continue;
            MonsterSeen& seen = run.monsters[i];
            const int state = scene.monsters[i]->GetCurrentState();
            if (state == STATE_SEARCH && frame < kEnterFrame)
                seen.searchedBeforeEntry = true;
            else if (state == STATE_SEARCH && seen.searchFrame < 0)
                seen.searchFrame = frame;
            if (seen.combatFrame < 0 && IsCombatState(state)) {
                seen.combatFrame = frame;
                seen.combatState = state;
            }
        }
    }
    run.frameHash = scene.frameHash;
    return run;
}

TEST(SampleYard, BothMonstersStandInTheYardsTeamAndSearchItAndTwoRunsAgree)
{
    const YardRun first = Watch(0x5EED);
    EXPECT_TRUE(first.zoneCurrent) << "the area's first zone is current once it is set up";
    for (int i = 0; i < 2; ++i) {
        const MonsterSeen& seen = first.monsters[i];
        ASSERT_TRUE(seen.found) << kMonsters[i];
        EXPECT_EQ(seen.teamId, 1) << kMonsters[i] << ": the yard zone's team";
        EXPECT_EQ(seen.teamId, first.guardTeamId) << kMonsters[i];
        EXPECT_EQ(seen.front, i == 1) << kMonsters[i];
        EXPECT_TRUE(seen.hasHeadBone) << kMonsters[i];
        EXPECT_TRUE(seen.hasMuzzle) << kMonsters[i];
        EXPECT_FALSE(seen.searchedBeforeEntry) << kMonsters[i] << ": the player was not in the yard";
        EXPECT_GE(seen.searchFrame, kEnterFrame) << kMonsters[i] << " never searched";
        EXPECT_LT(seen.searchFrame, kEnterFrame + 60) << kMonsters[i];
        // The player stands in the open 10 units or less ahead of both: each turns to fighting.
        EXPECT_GT(seen.combatFrame, seen.searchFrame) << kMonsters[i] << " never fought";
        if (seen.combatState >= 0)
            RecordProperty(std::string(kMonsters[i]) + " fights",
                           std::string(TEnumNames<STATE_ENUM>::names[seen.combatState]) + " from frame " +
                               std::to_string(seen.combatFrame));
    }
    const YardRun second = Watch(0x5EED);
    EXPECT_EQ(second.frameHash, first.frameHash);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(second.monsters[i].searchFrame, first.monsters[i].searchFrame) << kMonsters[i];
        EXPECT_EQ(second.monsters[i].combatFrame, first.monsters[i].combatFrame) << kMonsters[i];
    }
}

}  // namespace
