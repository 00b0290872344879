// The yard's two monsters, loaded with the sample game headless and run with fixed steps of
// 1/30 s and a seed: both stand in the yard zone's team beside its guard, on the fighting figure
// with its head bone and its gun's muzzle; they wait while the player stands at the dock's
// start, and once the player stands in the yard, which is the current zone, both search it and
// then turn to fighting the player.
// Two runs agree in the frame hash, which holds the monsters' states.

#include "SampleWorld.h"

#include "anim/XSkeleton.h"
#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "physics/XCollidable.h"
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
        EXPECT_TRUE(inventory.Load());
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

namespace {

// The crate's world point at its local (x, y), on the ground.
Vec3 OnCrate(const XPlacedObject& crate, float x, float y)
{
    const Mat4& m = crate.GetWorldMatrix();
    const Vec3 p = m.GetRow(3) + m.GetRow(0) * x + m.GetRow(1) * y;
    return Vec3(p.x, p.y, 0.0f);
}

TEST(SampleYard, EachWaypointTakesCoverBehindItsStaticsAndTheMarkedCrateGivesTheMarkFacingTheThreat)
{
    FastRandom::s_state = 0x5EED;
    YardScene scene;
    ASSERT_NE(scene.yard, nullptr);
    XAreaBase* dock = scene.world->Scene().GetCurrentArea();
    XWaypoints* paths = scene.yard->GetNavGroup();
    ASSERT_NE(paths, nullptr);
    // The statics as the Dock names them, each resolved to the box of its object's footprint.
    struct Expected {
        int waypoint;
        std::vector<std::string> names;
    } const expected[] = {
        {0, {"Crate1", "Crate2"}}, {1, {"Crate2"}}, {2, {"Pillar"}}, {3, {"Pillar"}}, {4, {"Pillar", "Crate1"}},
    };
    for (const Expected& e : expected) {
        const XWaypointStatics* statics = paths->GetStatics(e.waypoint);
        ASSERT_NE(statics, nullptr) << e.waypoint;
        ASSERT_EQ(statics->names.GetCount(), int(e.names.size())) << e.waypoint;
        ASSERT_EQ(statics->collidables.GetCount(), int(e.names.size())) << e.waypoint;
        for (int i = 0; i < statics->names.GetCount(); ++i) {
            EXPECT_EQ(std::string(statics->names[i].GetText()), e.names[size_t(i)]) << e.waypoint;
            auto* object = XCast<XPlacedObject>(dock->FindObject(e.names[size_t(i)].c_str(), WALK_WHOLE_SCENE,
                                                                 TypeId::XPlacedObject));
            ASSERT_NE(object, nullptr) << e.names[size_t(i)];
            XPlacedObject* footprint = object->FindAttachment("Footprint");
            ASSERT_NE(footprint, nullptr) << e.names[size_t(i)];
            EXPECT_EQ(statics->collidables[i], footprint->GetCollidable()) << e.names[size_t(i)];
            ASSERT_NE(statics->collidables[i], nullptr);
            EXPECT_EQ(statics->collidables[i]->GetShapeType(), XCollidable::SHAPE_BOX);
        }
    }

    // The front monster stands nearest the east shed, whose one cover is the marked crate (the
    // zone places its monsters on the paths when the player enters it).
    XMonster* front = scene.monsters[1];
    ASSERT_NE(front, nullptr);
    front->PlaceOnNavGroup(scene.yard);
    EXPECT_EQ(front->GetNavWaypoint(), 1);
    auto* crate = XCast<XPlacedObject>(dock->FindObject("Crate2", WALK_WHOLE_SCENE, TypeId::XPlacedObject));
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->FindAttachment("Pt0"), nullptr);
    ASSERT_NE(crate->FindAttachment("Pt1"), nullptr);
    // The marks by hand: Pt0 1.6 north of the crate facing south, Pt1 1.6 east of it facing west,
    // both turned with the crate. A mark's figure is 1 unit tall: crouching, it shoots over the
    // 1.2-unit crate from 5.2 and leans out to both sides at 2.8, all clear at full range.
    const Vec3 pt0 = OnCrate(*crate, 0.0f, 1.6f);
    const Vec3 pt1 = OnCrate(*crate, 1.6f, 0.0f);
    struct Case {
        const char* threat;
        Vec3 point;
        Vec3 expected;
    } const cases[] = {
        {"from the pier's approach", Vec3(0.0f, -8.0f, 1.5f), pt0},
        {"from the quay west of the crates", Vec3(0.0f, 2.0f, 1.5f), pt1},
    };
    for (const Case& c : cases) {
        const Vec3 point = front->ChooseCoverAtWaypoint(c.point, Vec3{}, true);
        EXPECT_NEAR(point.x, c.expected.x, 1e-4f) << c.threat;
        EXPECT_NEAR(point.y, c.expected.y, 1e-4f) << c.threat;
        EXPECT_EQ(point.z, 0.0f) << c.threat;
        EXPECT_EQ(front->GetCoverStance(), XHumanoid::STANCE_CROUCH) << c.threat;
        EXPECT_EQ(front->GetCoverExposure(), uint32_t(XMonster::EXPOSE_OVER | XMonster::EXPOSE_PLUS_SIDE |
                                                       XMonster::EXPOSE_MINUS_SIDE))
            << c.threat;
    }
    // From the east neither mark faces the threat: the crate's own corners give the point.
    const Vec3 east = front->ChooseCoverAtWaypoint(Vec3(20.0f, 2.0f, 1.5f), Vec3{}, true);
    EXPECT_GT(DistanceSquared(east, pt0), 0.01f);
    EXPECT_GT(DistanceSquared(east, pt1), 0.01f);
}

TEST(SampleYard, FireSeatsAGunLeftOnTheOtherHandAgain)
{
    FastRandom::s_state = 0x5EED;
    YardScene scene;
    XMonster* front = scene.monsters[1];
    ASSERT_NE(front, nullptr);
    XGun* gun = front->GetGun();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetMeshName(), nullptr);
    EXPECT_STREQ(gun->GetMeshName(), "Gun_third_r");
    // The switch moves hand and gun together; a reset of the hand leaves the gun behind.
    front->SendEventNow(MESSAGE_WEAPON_SWITCH, nullptr);
    EXPECT_STREQ(front->GetGunAttachName(), "Gun_third_l");
    EXPECT_STREQ(gun->GetMeshName(), "Gun_third_l");
    front->ResetHand();
    EXPECT_STREQ(front->GetGunAttachName(), "Gun_third_r");
    EXPECT_STREQ(gun->GetMeshName(), "Gun_third_l");
    front->RequestFire();
    front->Fire(1);
    EXPECT_STREQ(gun->GetMeshName(), "Gun_third_r");
    ASSERT_NE(gun->GetMuzzleObject(), nullptr);
    ASSERT_NE(gun->GetMuzzleObject()->GetParent(), nullptr);
    EXPECT_STREQ(gun->GetMuzzleObject()->GetParent()->GetName(), "Gun_third_r") << "the muzzle is the right gun's";
}

}  // namespace
