// The pier's enemies, loaded with the sample game headless and run with fixed steps of 1/30 s
// and a seed, with the player standing where each test puts it:
// - the nest sleeps until the player comes within 20 units, then spawns bombers at "Spawn1"
//   and a health pickup at "Spawn2", never more than its entries allow, fading each in, and
//   spawns again when a bomber has gone; a bomber chases the player and, inside 5 units, goes
//   off: its splash takes (1 - d / 6) x 30 from the player, and it dies of it;
// - the turret wakes when the player is in range and sight, and its first two shots miss the
//   standing player by 5 and 2.5 units, the third is aimed at it (whether a bolt hits is the
//   shots' own business: the test's player has no collision body);
// - the landmine stays armed with the player 5.0 units away, goes off at 4.9 and its burst
//   hurts the player; a triggered mine shot before it goes off advances the player's award 16,
//   one that went off by itself does not;
// - the spidrok crawls about its web, and the gull walks its round.
// The frame hash holds the enemies' states; two runs agree in it. And the whole program, started
// on the pier, runs its frames with them without a message box and ends cleanly.

#include "SampleRun.h"
#include "SampleWorld.h"

#include "anim/XAnimController.h"
#include "anim/XSkeleton.h"
#include "camera/XCombatZone.h"
#include "core/XFrameHash.h"
#include "core/XQuaternion.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/enemies/XLandmine.h"
#include "game/enemies/XScourgling.h"
#include "game/enemies/XSpawnerObject.h"
#include "game/enemies/XSpidrok.h"
#include "game/enemies/XTurret.h"
#include "game/items/XInventory.h"
#include "game/items/XItemPickup.h"
#include "objects/XObjectRegistry.h"
#include "render/XMeshObject.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr uint32_t kSeed = 0x5EED;

// The pier's host: pickups from the sample's inventory.
struct PierHost : SampleHost {
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        return g_pInventory ? g_pInventory->FindItem(name) : nullptr;
    }
};

// The Pier entered with a player of the test's kind at 'start', the area's zone current and the
// party's teams built as the engine's scene host builds them.
template <class Player>
class TPierScene {
public:
    explicit TPierScene(const Vec3& start)
        : m_savedParty(g_pParty), m_savedInventory(g_pInventory), m_savedAI(g_pAI)
    {
        SeedSharedRandomGenerators(kSeed);
        g_pAI = &ai;
        world = std::make_unique<TSampleWorld<PierHost>>();
        EXPECT_TRUE(world->loaded);
        EXPECT_TRUE(inventory.Load());
        g_pInventory = &inventory;
        g_pParty = &party;
        // As the engine: the scene's party is the published one, which updates itself.
        world->Scene().SetParty(&party);
        g_pEngineClocks->m_fFrameStep = kStep;
        EXPECT_TRUE(world->Enter("Pier"));
        pier = world->Scene().GetCurrentArea();
        // Made after the registry's scope, so that handles find it (the party deletes it).
        player = new Player();
        player->SetName("Player");
        player->SetTraitText("Actor.Health Points", "1000");
        // It runs its events (the destructibles' tracking messages), as an activated actor does.
        player->SetTraitText("AI.Has Behavior", "true");
        // The fighting figure: its head is what splashes and shots see of it.
        player->SetMeshName("fighter");
        player->RefreshMesh();
        player->SetPosition(start, false);
        party.AddPlayer(player);
        zone = Find<XCombatZone>("Pier Zone", TypeId::XCombatZone);
        // The player's opponents are the current zone's team.
        host.zone = zone;
        ai.SetupArea();
        party.Populate(pier);
        player->SetHealth(1000.0f);
        nest = Find<XSpawnerObject>("Nest", TypeId::XSpawnerObject);
        turret = Find<XTurret>("Pier Turret", TypeId::XTurret);
        mine = Find<XLandmine>("Pier Mine", TypeId::XLandmine);
        spidrok = Find<XSpidrok>("Wall Spidrok", TypeId::XSpidrok);
        gull = Find<XNonCombatant>("Gull", TypeId::XNonCombatant);
    }
    ~TPierScene()
    {
        shots.Clear();
        party.RemovePlayer(player);
        party.ResetLists(false);
        world->Scene().SetParty(nullptr);
        g_pAI = m_savedAI;
        g_pParty = m_savedParty;
        world.reset();
        g_pInventory = m_savedInventory;
    }

    template <class T>
    T* Find(const char* name, int typeId)
    {
        return XCast<T>(pier ? pier->FindObject(name, WALK_WHOLE_SCENE, typeId) : nullptr);
    }

    // The player stays where the test put it: only the enemies move.
    void Frame()
    {
        const Vec3 standing = player->GetPosition();
        world->Step(1);
        shots.Update();
        player->SetPosition(standing, false);
        XFrameHasher hasher;
        for (XCombatant* member : party.GetMembers())
            if (member && member != player)
                member->AddFrameState(hasher);
        frameHash = (frameHash * 1099511628211ull) ^ hasher.GetValue();
        ++frame;
    }
    // A nest or a turret that should keep out of a test sleeps.
    void SilenceNest()
    {
        if (nest)
            nest->SetTraitText("Spawner.Detection Range", "0");
    }

    XObjectRegistry::Scope registry;
    NullActorHost host;
    XAI ai;
    XAmmunitionMgr shots;
    XInventory inventory;
    XParty party;
    std::unique_ptr<TSampleWorld<PierHost>> world;
    Player* player = nullptr;
    XAreaBase* pier = nullptr;
    XCombatZone* zone = nullptr;
    XSpawnerObject* nest = nullptr;
    XTurret* turret = nullptr;
    XLandmine* mine = nullptr;
    XSpidrok* spidrok = nullptr;
    XNonCombatant* gull = nullptr;
    uint64_t frameHash = 0;
    int frame = 0;

private:
    XParty* m_savedParty;
    XInventory* m_savedInventory;
    XAI* m_savedAI;
};

float Horizontal(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// ---- the nest and its bombers --------------------------------------------------------------

// The bombers that went off in one frame.
struct Blast {
    int frame = -1;
    float distance = 0.0f;   // the farthest of them from the player, 3D
    float expected = 0.0f;   // the splashes' hand-computed shares
    float lost = 0.0f;       // what the player lost that frame
    bool diedOfIt = false;   // each of them
};

struct NestRun {
    bool found = false;
    int spawnPositions = 0;
    bool awakeBeforeNear = false;
    int wakeFrame = -1;
    float firstInterval = 0.0f;   // drawn on waking: 4 + 1 x (2u - 1) seconds
    int firstSpawnFrame = -1;
    std::string firstSpawnName;
    float firstSpawnFromSpawn1 = -1.0f;
    int firstBomberFrame = -1;
    float firstBomberFromSpawn1 = -1.0f;
    bool firstBomberFadingIn = false;
    int firstBomberFadeEndFrame = -1;
    int maxLive = 0;
    int maxBombers = 0;
    int maxPickups = 0;
    int pickupsSeen = 0;
    float pickupFromSpawn2 = -1.0f;
    int bombersSeen = 0;
    bool chased = false;   // a bomber came nearer the player than where it appeared
    std::vector<Blast> blasts;
    uint64_t frameHash = 0;
};

constexpr int kNearFrame = 30;
const Vec3 kFarFromNest(-4.0f, -4.0f, 0.0f);   // 24.7 from the nest
const Vec3 kNearNest(-4.0f, 4.0f, 0.0f);       // 18.9 from the nest, 6.4 from the mine

NestRun WatchNest(int frames)
{
    TPierScene<XHumanoid> scene(kFarFromNest);
    XHumanoid* player = scene.player;
    NestRun run;
    XSpawnerObject* nest = scene.nest;
    if (!nest)
        return run;
    run.found = true;
    run.spawnPositions = nest->GetSpawnPositionCount();
    const Vec3 spawn1 = nest->GetPosition() + Vec3(0.0f, -2.0f, 0.0f);
    const Vec3 spawn2 = nest->GetPosition() + Vec3(2.0f, -1.5f, 0.0f);
    std::set<const XSceneObject*> present;
    std::vector<XObjectHandle> bombers;
    std::vector<int> previousStates;
    std::vector<float> startDistance;
    std::vector<float> nearest;
    XScourgeBomber* firstBomber = nullptr;
    for (int frame = 1; frame <= frames; ++frame) {
        if (frame == kNearFrame)
            player->SetPosition(kNearNest, false);
        const float health = player->GetHealth();
        scene.Frame();
        if (nest->IsAwake() && frame < kNearFrame)
            run.awakeBeforeNear = true;
        if (nest->IsAwake() && run.wakeFrame < 0) {
            run.wakeFrame = frame;
            run.firstInterval = nest->GetSpawnInterval();
        }
        run.maxLive = std::max(run.maxLive, nest->LiveCount());
        int liveBombers = 0;
        int livePickups = 0;
        // Handles' ids come back after a deletion: a spawn is new when it was not there the
        // frame before.
        std::set<const XSceneObject*> current;
        for (const TAutoPtr<XSceneObject>& child : scene.pier->GetSpawnContainer().GetChildren()) {
            auto* object = XCast<XPlacedObject>(child.Get());
            if (!object || object->IsDeletePending())
                continue;
            current.insert(object);
            const bool isNew = !present.count(object);
            if (auto* bomber = XCast<XScourgeBomber>(object)) {
                if (!bomber->IsDead())
                    ++liveBombers;
                if (isNew) {
                    ++run.bombersSeen;
                    bombers.push_back(XObjectHandle::Of(bomber));
                    previousStates.push_back(bomber->GetCurrentState());
                    startDistance.push_back(Horizontal(bomber->GetPosition(), player->GetPosition()));
                    nearest.push_back(startDistance.back());
                }
            } else if (auto* item = XCast<XPlacedItem>(object)) {
                if (item->IsVisible())
                    ++livePickups;
                if (isNew) {
                    ++run.pickupsSeen;
                    run.pickupFromSpawn2 = Horizontal(item->GetPosition(), spawn2);
                }
            }
            if (isNew && run.firstSpawnFrame < 0) {
                run.firstSpawnFrame = frame;
                run.firstSpawnName = object->GetName();
                run.firstSpawnFromSpawn1 = Horizontal(object->GetPosition(), spawn1);
            }
            if (auto* bomber = XCast<XScourgeBomber>(object); bomber && isNew && !firstBomber) {
                firstBomber = bomber;
                run.firstBomberFrame = frame;
                run.firstBomberFromSpawn1 = Horizontal(bomber->GetPosition(), spawn1);
                run.firstBomberFadingIn = bomber->GetFadeState().IsRunning() && bomber->GetFadeState().IsFadeIn();
            }
        }
        present = current;
        if (firstBomber && run.firstBomberFadeEndFrame < 0 && !firstBomber->GetFadeState().IsRunning() &&
            firstBomber->IsVisible())
            run.firstBomberFadeEndFrame = frame;
        run.maxBombers = std::max(run.maxBombers, liveBombers);
        run.maxPickups = std::max(run.maxPickups, livePickups);
        // A bomber that entered STATE_ATTACK this frame went off (its rule then ends it, so it
        // stands in STATE_DEATH with its health; one caught in another's splash died of the
        // damage): what did the player lose, against the splashes' hand-computed shares?
        Blast blast;
        for (size_t b = 0; b < bombers.size(); ++b) {
            auto* bomber = bombers[b].ResolveAs<XScourgeBomber>();
            const int state = bomber ? bomber->GetCurrentState() : -1;
            const bool ended = previousStates[b] != STATE_ATTACK && previousStates[b] != STATE_DEATH &&
                               (state == STATE_ATTACK || state == STATE_DEATH);
            if (bomber) {
                nearest[b] = std::min(nearest[b], Horizontal(bomber->GetPosition(), player->GetPosition()));
                if (nearest[b] < startDistance[b] - 5.0f)
                    run.chased = true;
            }
            if (ended && bomber->GetHealth() > 0.0f) {
                const float distance = (bomber->GetPosition() - player->GetPosition()).Length();
                const bool firstThisFrame = blast.frame < 0;
                blast.distance = firstThisFrame ? distance : std::max(blast.distance, distance);
                blast.diedOfIt = (firstThisFrame || blast.diedOfIt) && state == STATE_DEATH;
                blast.frame = frame;
                blast.expected += std::max(0.0f, 1.0f - distance / 6.0f) * 30.0f;
            }
            previousStates[b] = state;
        }
        if (blast.frame > 0) {
            blast.lost = health - player->GetHealth();
            run.blasts.push_back(blast);
        }
    }
    run.frameHash = scene.frameHash;
    return run;
}

TEST(SamplePier, TheNestWakesSpawnsUpToItsCountAndAgainAndItsBombersGoOffAtThePlayer)
{
    const NestRun run = WatchNest(1200);
    ASSERT_TRUE(run.found);
    EXPECT_EQ(run.spawnPositions, 2);
    EXPECT_FALSE(run.awakeBeforeNear) << "the player stood 24.7 units away";
    EXPECT_EQ(run.wakeFrame, kNearFrame) << "the player stands 18.9 units away from this frame";
    // The first spawn comes once the interval drawn on waking, within 4 +- 1 s, has run: at the
    // first frame at or past it (the wake frame's own step counts toward it).
    ASSERT_GT(run.firstSpawnFrame, 0);
    EXPECT_GE(run.firstInterval, 3.0f);
    EXPECT_LE(run.firstInterval, 5.0f);
    const float waited = float(run.firstSpawnFrame - run.wakeFrame) * kStep;
    EXPECT_GE(waited, run.firstInterval - kStep - 1e-4f);
    EXPECT_LE(waited, run.firstInterval + kStep + 1e-4f);
    RecordProperty("first interval", std::to_string(run.firstInterval));
    RecordProperty("first spawn", run.firstSpawnName + " at frame " + std::to_string(run.firstSpawnFrame));
    if (run.firstSpawnName == "Bomber Template") {
        EXPECT_LT(run.firstSpawnFromSpawn1, 0.01f) << "a bomber appears at Spawn1";
    }
    // A bomber appears at Spawn1 and fades in over 0.5 s.
    ASSERT_GT(run.firstBomberFrame, 0);
    EXPECT_LT(run.firstBomberFromSpawn1, 0.01f);
    EXPECT_TRUE(run.firstBomberFadingIn);
    EXPECT_GE(run.firstBomberFadeEndFrame, run.firstBomberFrame + 14);
    EXPECT_LE(run.firstBomberFadeEndFrame, run.firstBomberFrame + 16);
    // Never more than the entries allow: two bombers and one pickup.
    EXPECT_LE(run.maxLive, 3);
    EXPECT_EQ(run.maxBombers, 2);
    EXPECT_EQ(run.maxPickups, 1);
    EXPECT_EQ(run.pickupsSeen, 1) << "the pickup is never taken, so it is never spawned again";
    EXPECT_LT(run.pickupFromSpawn2, 0.01f);
    // Bombers that went off were replaced.
    EXPECT_GT(run.bombersSeen, 2);
    EXPECT_TRUE(run.chased);
    ASSERT_FALSE(run.blasts.empty());
    for (const Blast& blast : run.blasts) {
        EXPECT_LT(blast.distance, 5.5f) << "frame " << blast.frame;
        EXPECT_NEAR(blast.lost, blast.expected, 0.01f) << "frame " << blast.frame;
        EXPECT_GT(blast.lost, 0.0f) << "frame " << blast.frame;
        EXPECT_TRUE(blast.diedOfIt) << "frame " << blast.frame;
    }
    RecordProperty("bombers", std::to_string(run.bombersSeen) + " spawned, " + std::to_string(run.blasts.size()) +
                                  " frames with blasts");
    RecordProperty("first blast", "frame " + std::to_string(run.blasts[0].frame) + ", " +
                                      std::to_string(run.blasts[0].distance) + " units, " +
                                      std::to_string(run.blasts[0].lost) + " taken");
    const NestRun second = WatchNest(1200);
    EXPECT_EQ(second.frameHash, run.frameHash);
    EXPECT_EQ(second.firstSpawnFrame, run.firstSpawnFrame);
    EXPECT_EQ(second.blasts.size(), run.blasts.size());
}

// ---- the turret ----------------------------------------------------------------------------

struct TurretRun {
    bool found = false;
    bool wokeBeforeNear = false;
    int attackFrame = -1;
    std::vector<float> misses;    // the aim's distance from the player's target point, shot by shot
    std::vector<int> shotFrames;
    int boltsInFlight = 0;   // the most at once
    uint64_t frameHash = 0;
    bool fireAnimated = false;   // a shot played the sentry's "Fire"
    float yaw = 0.0f;         // the turret's turn at the end
    float drawnTurn = -1.0f;  // how far its drawn yaw bone stands turned from the unturned pose
};

// The angle of the rotation between two matrices' axes (their rows normalised).
float TurnBetween(const Mat4& a, const Mat4& b)
{
    float trace = 0.0f;
    for (int i = 0; i < 3; ++i)
        trace += Dot(a.GetRow(i).Normalized(), b.GetRow(i).Normalized());
    return std::acos(std::clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f));
}

const Vec3 kBesideTheMine(-6.0f, 10.0f, 0.0f);   // 17.1 from the turret, 6.1 from the mine
const Vec3 kBeforeTheTurret(-3.0f, 16.0f, 0.0f);   // 10.4 from the turret, 7.6 from the mine

TurretRun WatchTurret()
{
    TPierScene<XHumanoid> scene(kBesideTheMine);
    scene.SilenceNest();
    TurretRun run;
    XTurret* turret = scene.turret;
    if (!turret)
        return run;
    run.found = true;
    for (int frame = 1; frame <= 300; ++frame) {
        if (frame == kNearFrame)
            scene.player->SetPosition(kBeforeTheTurret, false);
        const int shots = turret->GetShotsFired();
        scene.Frame();
        if (frame < kNearFrame && turret->GetCurrentState() != STATE_SEARCH)
            run.wokeBeforeNear = true;
        if (run.attackFrame < 0 && turret->GetCurrentState() == STATE_ATTACK)
            run.attackFrame = frame;
        if (turret->GetShotsFired() > shots) {
            // The aim this shot took: the point with the shot count before it.
            turret->SetShotsFired(shots);
            const Vec3 aim = turret->GetAimPoint();
            turret->SetShotsFired(shots + 1);
            run.misses.push_back((aim - scene.player->GetTargetPoint()).Length());
            run.shotFrames.push_back(frame);
            if (const XAnimController* animation = turret->GetAnimController())
                run.fireAnimated = run.fireAnimated || animation->IsPlayingByName("Fire");
        }
        run.boltsInFlight = std::max(run.boltsInFlight, scene.shots.GetCount());
    }
    run.frameHash = scene.frameHash;
    // The yaw bone as the frame left it to be drawn, against the same pose without the turn.
    XSkeleton* skeleton = turret->GetMeshObject() ? turret->GetMeshObject()->GetSkeleton() : nullptr;
    const int yawBone = skeleton ? skeleton->FindBone("spine") : -1;
    Mat4 drawn;
    Mat4 unturned;
    if (yawBone >= 0 && skeleton->GetBoneWorldMatrix(yawBone, drawn)) {
        run.yaw = turret->GetCurrentYaw();
        skeleton->RotateBone(yawBone, QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), -run.yaw));
        skeleton->RebuildWorldPose();
        if (skeleton->GetBoneWorldMatrix(yawBone, unturned))
            run.drawnTurn = TurnBetween(drawn, unturned);
    }
    return run;
}

TEST(SamplePier, TheTurretWakesOnRangeAndSightAndItsFirstTwoShotsMissTheStandingPlayer)
{
    const TurretRun run = WatchTurret();
    ASSERT_TRUE(run.found);
    EXPECT_FALSE(run.wokeBeforeNear) << "17.1 units is beyond its 12";
    // It wakes at once and attacks once its 0.5 s activation has played.
    EXPECT_GE(run.attackFrame, kNearFrame + 14);
    EXPECT_LE(run.attackFrame, kNearFrame + 17);
    ASSERT_GE(run.misses.size(), 3u);
    EXPECT_NEAR(run.misses[0], 5.0f, 1e-3f);
    EXPECT_NEAR(run.misses[1], 2.5f, 1e-3f);
    EXPECT_NEAR(run.misses[2], 0.0f, 1e-3f);
    for (size_t i = 3; i < run.misses.size(); ++i)
        EXPECT_NEAR(run.misses[i], 0.0f, 1e-3f) << "shot " << i + 1;
    EXPECT_GE(run.boltsInFlight, 1) << "its shots are bolts that fly";
    EXPECT_TRUE(run.fireAnimated) << "its mesh has a Fire animation";
    // Turned toward the player, its yaw bone is drawn turned by that yaw.
    EXPECT_GT(std::fabs(run.yaw), 0.1f);
    EXPECT_NEAR(run.drawnTurn, std::fabs(run.yaw), 1e-3f);
    RecordProperty("shots", std::to_string(run.shotFrames.size()) + " from frame " +
                                std::to_string(run.shotFrames.empty() ? -1 : run.shotFrames[0]));
    EXPECT_EQ(WatchTurret().frameHash, run.frameHash);
}

// ---- the landmine --------------------------------------------------------------------------

struct MineRun {
    bool found = false;
    bool triggeredAt5 = false;
    int triggerFrame = -1;
    int burstFrame = -1;
    float lost = 0.0f;
    float expected = 0.0f;
    bool defused = false;
};

constexpr int kStepInFrame = 45;

// The player 5.0 units before the mine (at its height), then 4.9 from frame kStepInFrame.
MineRun WatchMine()
{
    TPierScene<XHumanoid> scene(kFarFromNest);
    scene.SilenceNest();
    MineRun run;
    XLandmine* mine = scene.mine;
    if (!mine)
        return run;
    run.found = true;
    const Vec3 at = mine->GetPosition();
    scene.player->SetPosition(at + Vec3(0.0f, -5.0f, 0.0f), false);
    for (int frame = 1; frame <= 120; ++frame) {
        if (frame == kStepInFrame)
            scene.player->SetPosition(at + Vec3(0.0f, -4.9f, 0.0f), false);
        const float health = scene.player->GetHealth();
        scene.Frame();
        if (frame < kStepInFrame && mine->IsTriggered())
            run.triggeredAt5 = true;
        if (run.triggerFrame < 0 && mine->IsTriggered())
            run.triggerFrame = frame;
        if (run.burstFrame < 0 && mine->IsDead()) {
            run.burstFrame = frame;
            run.lost = health - scene.player->GetHealth();
            const float distance = (mine->GetPosition() - scene.player->GetPosition()).Length();
            run.expected = (1.0f - distance / 6.0f) * 40.0f;
            run.defused = mine->IsDefused();
        }
    }
    return run;
}

TEST(SamplePier, TheMineStaysArmedAtFiveUnitsGoesOffAtFourPointNineAndItsBurstHurtsThePlayer)
{
    const MineRun run = WatchMine();
    ASSERT_TRUE(run.found);
    EXPECT_FALSE(run.triggeredAt5);
    EXPECT_EQ(run.triggerFrame, kStepInFrame);
    // Its 0.5 s "Activate" plays, then it dies and its rule bursts.
    EXPECT_GE(run.burstFrame, kStepInFrame + 14);
    EXPECT_LE(run.burstFrame, kStepInFrame + 17);
    EXPECT_NEAR(run.expected, (1.0f - 4.9f / 6.0f) * 40.0f, 0.01f);
    EXPECT_NEAR(run.lost, run.expected, 0.01f);
    EXPECT_FALSE(run.defused) << "it went off by itself";
}

// The local player as the tests make it: no input of its own.
struct PierPlayer : XPlayerUser {
    PierPlayer() : XPlayerUser(true) {}
};

TEST(SamplePier, OnlyAMineShotAfterItWasSetOffAdvancesThePlayersDefuserAward)
{
    struct Case {
        const char* what;
        bool stepIn;   // the player sets it off first
        bool shoot;    // then it is destroyed before it goes off
        int awards;
    };
    const Case cases[] = {
        {"shot once set off", true, true, 1},
        {"went off by itself", true, false, 0},
        {"shot before it was set off", false, true, 0},
    };
    for (const Case& c : cases) {
        TPierScene<PierPlayer> scene(kFarFromNest);
        scene.SilenceNest();
        XLandmine* mine = scene.mine;
        ASSERT_NE(mine, nullptr);
        const Vec3 at = mine->GetPosition();
        scene.player->SetPosition(at + Vec3(0.0f, c.stepIn ? -4.0f : -8.0f, 0.0f), false);
        scene.Frame();
        EXPECT_EQ(mine->IsTriggered(), c.stepIn) << c.what;
        if (c.shoot)
            mine->TakeDamage(nullptr, nullptr, 50.0f);
        for (int frame = 0; frame < 60; ++frame)
            scene.Frame();
        EXPECT_TRUE(mine->IsDead()) << c.what;
        EXPECT_EQ(scene.player->GetStats().trackedCount[TRACKING_GROUP_LANDMINE], 1u) << c.what;
        EXPECT_EQ(scene.host.AwardCount(16), c.awards) << c.what;
    }
}

// ---- the spidrok and the gull --------------------------------------------------------------

TEST(SamplePier, TheSpidrokCrawlsAboutItsWebAndTheGullWalksItsRound)
{
    TPierScene<XHumanoid> scene(kFarFromNest);
    scene.SilenceNest();
    ASSERT_NE(scene.spidrok, nullptr);
    ASSERT_NE(scene.gull, nullptr);
    const Vec3 web = scene.spidrok->GetPosition();
    const Vec3 gullStart = scene.gull->GetPosition();
    std::set<int> spidrokStates;
    float farthest = 0.0f;
    float gullTravel = 0.0f;
    Vec3 gullAt = gullStart;
    float nearestToSecond = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        scene.Frame();
        spidrokStates.insert(scene.spidrok->GetCurrentState());
        farthest = std::max(farthest, Horizontal(scene.spidrok->GetPosition(), web));
        gullTravel += Horizontal(scene.gull->GetPosition(), gullAt);
        gullAt = scene.gull->GetPosition();
        nearestToSecond = std::min(nearestToSecond, Horizontal(gullAt, Vec3(-8.0f, 12.0f, 0.0f)));
    }
    EXPECT_TRUE(spidrokStates.count(STATE_WEBCRAWL)) << "it crawls";
    EXPECT_TRUE(spidrokStates.count(STATE_IDLE));
    EXPECT_GT(farthest, 0.2f) << "its crawls move it";
    EXPECT_LT(farthest, 1.25f * 2.0f + 0.5f) << "it stays on its web";
    EXPECT_GT(gullTravel, 4.0f);
    EXPECT_LT(nearestToSecond, 1.5f) << "it walks to the round's second point";
    RecordProperty("spidrok", "farthest " + std::to_string(farthest) + (spidrokStates.count(STATE_EXPOSED) ? ", flipped" : ""));
    RecordProperty("gull", "walked " + std::to_string(gullTravel));
    EXPECT_FALSE(scene.gull->IsCombatant());
}

// ---- a sucker and the nest's pickup --------------------------------------------------------

// A sucker the test sets beside the nest, as if the nest had made it, finds the health pickup
// the nest spawned (the scene's spawned items) and passes its amount to the nest as health.
TEST(SamplePier, ASuckerFindsThePickupTheNestSpawnedAndFeedsItToTheNest)
{
    TPierScene<XHumanoid> scene(kNearNest);
    ASSERT_NE(scene.nest, nullptr);
    XPlacedItem* pickup = nullptr;
    for (int frame = 0; frame < 1200 && !pickup; ++frame) {
        scene.Frame();
        for (const TAutoPtr<XSceneObject>& child : scene.pier->GetSpawnContainer().GetChildren())
            if (auto* item = XCast<XPlacedItem>(child.Get()); item && !item->IsDeletePending())
                pickup = item;
    }
    ASSERT_NE(pickup, nullptr) << "the nest spawned no pickup";
    auto* sucker = new XScourgeSucker();
    scene.pier->GetSpawnContainer().AddChild(sucker);
    sucker->SetName("Sucker");
    sucker->SetMeshName("scourge");
    sucker->RefreshMesh();
    sucker->SetTransform(scene.nest->GetWorldMatrix(), false);
    sucker->ScheduleFadeOut(true, 0.0f, scene.nest);
    sucker->Activate();
    ASSERT_EQ(sucker->GetPickupCount(), 1);
    EXPECT_EQ(sucker->GetPickup(0), pickup);
    scene.nest->TakeDamage(nullptr, nullptr, 40.0f);
    const float wounded = scene.nest->GetHealth();
    EXPECT_LT(wounded, 100.0f);
    EXPECT_TRUE(sucker->CollectPickup(*pickup));
    EXPECT_FLOAT_EQ(scene.nest->GetHealth(), wounded + 25.0f);
    ASSERT_TRUE(sucker->SetTraitText("Dazevad Sucker.Maximum Search Range", "1"));
    sucker->FindPickups();
    EXPECT_EQ(sucker->GetPickupCount(), 0) << "the pickup lies beyond 1 unit of its home";
}

// ---- the whole program ---------------------------------------------------------------------

TEST(SamplePier, TheProgramStartedOnThePierRunsWithItsEnemiesAndEndsCleanly)
{
    SampleRun run(200);
    run.environment.Set("QDV_START_AREA", "Pier");
    run.environment.Set("QDV_SEED", "7");
    run.Run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.boxes.Boxes().empty());
    EXPECT_LT(run.IndexOf("entered area Pier"), run.trace.size());
}

// The player walks while its decoy stands: headless, 1/30 s steps, seed 7. W takes the player
// over the hologram battery (2 units ahead of the start), Tab deploys the decoy 4 units ahead,
// then S walks back and D to the right within the decoy's 6 s. The walk ends where the same
// walk without a decoy ends. (A key held from before the level's first frame, 39 here, is
// not taken: the start position clears the controls, and a press is needed after it.)
TEST(SamplePier, ThePlayerWalksWhileItsDecoyStands)
{
    const std::string walkOut = "50 Hold Key W 45\n";
    const std::string walkAbout = "130 Hold Key S 30\n165 Hold Key D 30\n";
    constexpr int kFrames = 210;
    struct Ended {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    const auto run = [&](bool deploy, Ended& ended, std::vector<std::string>& trace) {
        SampleRun program(kFrames, "0.0333333");
        program.environment.Set("QDV_START_AREA", "Pier");
        program.SetInputScript(walkOut + (deploy ? "110 Hold Key TAB 5\n" : "") + walkAbout);
        program.Run();
        ASSERT_EQ(program.exitCode, 0);
        const std::vector<std::string> at = program.Lines("local player Player at ");
        ASSERT_EQ(at.size(), 2u);
        ASSERT_EQ(std::sscanf(at.back().c_str(), "%f %f %f", &ended.x, &ended.y, &ended.z), 3) << at.back();
        trace = program.trace;
    };
    Ended withDecoy, without;
    std::vector<std::string> trace, plain;
    run(true, withDecoy, trace);
    ASSERT_FALSE(HasFatalFailure());
    run(false, without, plain);
    ASSERT_FALSE(HasFatalFailure());

    // The battery first, then the decoy, which still stands when the run ends.
    int frame = 1, collected = 0, deployed = 0;
    float decoyX = 0.0f, decoyY = 0.0f, decoyZ = 0.0f;
    for (const std::string& line : trace) {
        int done = 0;
        if (std::sscanf(line.c_str(), "frame %d state", &done) == 1)
            frame = done + 1;
        else if (line == "player Player collected Hologram Battery" && !collected)
            collected = frame;
        else if (!deployed && std::sscanf(line.c_str(), "hologram Decoy of Player deployed at %f %f %f", &decoyX, &decoyY,
                                          &decoyZ) == 3)
            deployed = frame;
    }
    ASSERT_GT(collected, 0) << "the walk did not take the battery";
    ASSERT_GT(deployed, collected) << "Tab deployed no decoy";
    EXPECT_LT(kFrames - deployed, 6 * 30) << "the decoy's 6 s ran out before the walk ended";
    for (const std::string& line : plain)
        EXPECT_EQ(line.find("hologram Decoy"), std::string::npos) << line;

    // Back from where it stood (4 units behind the decoy) and to the right, as far as without it.
    EXPECT_GT(decoyY - 4.0f - withDecoy.y, 2.0f) << "the player did not walk back";
    EXPECT_GT(withDecoy.x - decoyX, 2.0f) << "the player did not walk to the right";
    EXPECT_NEAR(withDecoy.x, without.x, 0.01f);
    EXPECT_NEAR(withDecoy.y, without.y, 0.01f);
}

}  // namespace
