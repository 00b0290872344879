// The spawner: its entry draw, waking by range and by shots, the tracking cone, the live count
// and its restart, death with live spawns and infanticide, and spawns that go away first.

#include "game/actors/ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "game/enemies/XSpawnerObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <utility>

namespace {

Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

// A spawner whose unit draws come from a script; past its end every draw is 0.5.
class ScriptedSpawner : public XSpawnerObject {
public:
    std::deque<float> draws;
    int drawCount = 0;

protected:
    // Every call is counted, including those past the script's end, so tests can check how many
    // draws a decision took as well as its outcome.
    float DrawUnit() override
    {
        ++drawCount;
        if (draws.empty())
            return 0.5f;
        const float u = draws.front();
        draws.pop_front();
        return u;
    }
};

// The index counts from 0 but the trait keys count from 1, so index 0 writes
// "Spawner.Object1.Template Name". The tests call this before Reset or Activate. It returns void
// because the ASSERT macros need that.
void SetEntry(XSpawnerObject& spawner, int index, const char* templ, const char* probability, const char* maximum)
{
    const std::string key = "Spawner.Object" + std::to_string(index + 1) + ".";
    ASSERT_TRUE(spawner.SetTraitText((key + "Template Name").c_str(), templ));
    ASSERT_TRUE(spawner.SetTraitText((key + "Probability").c_str(), probability));
    ASSERT_TRUE(spawner.SetTraitText((key + "Maximum Instances").c_str(), maximum));
}

// The party with the players' team (one humanoid) and the spawner's team, whose zone is a cube
// 100 units wide around the origin; the spawner at the origin facing -Y.
class SpawnerWorld : public ::testing::Test {
protected:
    // The two exchanges run after party and ai have been constructed, because members are
    // initialised in the order they are declared and the saved pointers come last.
    SpawnerWorld()
        : m_savedParty(std::exchange(g_pParty, &party)), m_savedAI(std::exchange(g_pAI, &ai))
    {
        players = party.CreateTeam();
        spawners = party.CreateTeam();
        XPlacement placement(Vec3{});
        placement.scale = Vec3(50.0f, 50.0f, 50.0f);
        // The matrix has to be rebuilt after the scale is changed and before the zone takes the
        // placement. A scale of 50 reaches 50 units to each side of the origin, which makes the
        // cube 100 wide.
        placement.UpdateMatrix();
        zone.XPlacedObject::ResetToPlacement(placement);
        spawners->LinkZone(&zone);
        // Membership is recorded on both sides, in the team's list and in the combatant itself,
        // and the destructor undoes both.
        players->AddMember(&player);
        spawners->AddMember(&spawner);
        player.SetTeam(players);
        spawner.SetTeam(spawners);
        spawner.Reset();
        spawner.SetTransform(At(Vec3{}), false);
        // 40 units is inside the zone but well beyond the 20 at which the spawner wakes, so each
        // test begins with it asleep.
        PlacePlayer(Vec3(0.0f, -40.0f, 0.0f));
    }
    // The members are destroyed only after this body has run. Teams, combatants and the current
    // zone are therefore unlinked first, while the globals still name this fixture, and the
    // globals are put back last.
    ~SpawnerWorld() override
    {
        players->RemoveMember(&player);
        spawners->RemoveMember(&spawner);
        player.ClearTeams();
        spawner.ClearTeams();
        ai.ClearCurrentCombatZone();
        g_pAI = m_savedAI;
        g_pParty = m_savedParty;
    }

    void PlacePlayer(const Vec3& position) { player.SetTransform(At(position), false); }
    void Update() { spawner.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }
    // The shot carries a handle to its shooter, which is how the spawner can tell an opponent's
    // shot and take the shooter as its target.
    TestShot ShotBy(XCombatant& shooter)
    {
        TestShot shot;
        shot.shooter = XObjectHandle::Of(&shooter);
        shot.damage = 10.0f;
        return shot;
    }

    ActorFixture fixture;
    XParty party;
    XAI ai;
    XCombatZone zone;
    XTeam* players = nullptr;
    XTeam* spawners = nullptr;
    XHumanoid player;
    ScriptedSpawner spawner;

private:
    XParty* m_savedParty;
    XAI* m_savedAI;
};

// ---- the entry draw --------------------------------------------------------------------------

TEST(SpawnerEntryTest, TheDrawFollowsTheProbabilitiesAndBlocksWhatCannotSpawn)
{
    ActorFixture fixture;
    // A draw is scaled by the total probability and compared with the running sum, the boundary
    // included: with 1 and 3, 0.25 gives 1.0 and picks the first, 0.26 gives 1.04 and picks the
    // second. A blocked entry keeps its share, so drawing it again costs another draw: with both
    // full, 0.1 blocks the first, the second 0.1 hits it again, and 0.9 blocks the other and ends
    // the choice with -1.
    struct Case {
        const char* name;
        const char* p1;
        const char* p2;
        const char* max1;
        const char* max2;
        std::deque<float> draws;
        int expected;
        int drawsTaken;
    } const cases[] = {
        {"a quarter picks the first of 1 and 3", "1", "3", "5", "5", {0.25f}, 0, 1},
        {"above a quarter the second", "1", "3", "5", "5", {0.26f}, 1, 1},
        {"a maximum of 0 blocks the first at once", "1", "3", "0", "5", {0.1f, 0.9f}, 1, 2},
        // Both at their maximum: once drawn each stays blocked, and the choice ends.
        {"both full end the choice", "1", "1", "0", "0", {0.1f, 0.1f, 0.9f}, -1, 3},
        {"all probabilities 0 give entry 0 unchecked", "0", "0", "0", "0", {0.7f}, 0, 1},
    };
    for (const Case& c : cases) {
        ScriptedSpawner spawner;
        SetEntry(spawner, 0, "Bomber", c.p1, c.max1);
        SetEntry(spawner, 1, "Bomber", c.p2, c.max2);
        spawner.Reset();
        spawner.draws = c.draws;
        EXPECT_EQ(spawner.ChooseEntry(), c.expected) << c.name;
        // The counter is not cleared after Reset, so the expected numbers also require that Reset
        // itself draws nothing.
        EXPECT_EQ(spawner.drawCount, c.drawsTaken) << c.name;
    }
}

TEST(SpawnerEntryTest, AnEntryWithoutTemplateOrPickupIsNeverChosen)
{
    ActorFixture fixture;
    ScriptedSpawner spawner;
    SetEntry(spawner, 0, "", "1", "5");
    SetEntry(spawner, 1, "Bomber", "1", "5");
    spawner.Reset();
    // With a total of 2, each 0.2 becomes 0.4 and lands on the first entry, which is refused both
    // times. The 0.8 becomes 1.6 and reaches the second, hence three draws.
    spawner.draws = {0.2f, 0.2f, 0.8f};
    EXPECT_EQ(spawner.ChooseEntry(), 1);
    EXPECT_EQ(spawner.drawCount, 3);
}

TEST(SpawnerEntryTest, TotalsAndTheIntervalFollowTheTraits)
{
    ActorFixture fixture;
    ScriptedSpawner spawner;
    SetEntry(spawner, 0, "Bomber", "3", "2");
    SetEntry(spawner, 1, "Health", "1", "1");
    ASSERT_TRUE(spawner.SetTraitText("Spawner.Rate", "4"));
    ASSERT_TRUE(spawner.SetTraitText("Spawner.Rate Variance", "1"));
    spawner.Reset();
    EXPECT_FLOAT_EQ(spawner.GetTotalProbability(), 4.0f);
    EXPECT_EQ(spawner.GetTotalMaximum(), 3);
    // The third entry was never set up, so this is the default position name.
    EXPECT_STREQ(spawner.GetEntry(2).positionName.GetText(), "Any");
    // The draw spreads the rate evenly to both sides by the variance: 4 + (2 * 0.75 - 1) * 1 =
    // 4.5. A draw of 0.5 would leave the rate of 4 unchanged.
    spawner.draws = {0.75f};
    spawner.RestartSpawnInterval();
    EXPECT_FLOAT_EQ(spawner.GetSpawnInterval(), 4.5f);
    EXPECT_FALSE(spawner.HasSpawnIntervalElapsed());
    // Advancing by exactly the interval is enough; it counts as elapsed when the time is reached,
    // not only once it is passed.
    fixture.Advance(4.5f);
    EXPECT_TRUE(spawner.HasSpawnIntervalElapsed());
}

// ---- waking and the cone ---------------------------------------------------------------------

TEST_F(SpawnerWorld, APlayerAtTheDetectionRangeDoesNotWakeItOneUnitInsideDoes)
{
    ASSERT_EQ(spawner.GetCurrentState(), STATE_SEARCH);
    // The range is 20 and the comparison is strict: at 20 the spawner stays in STATE_SEARCH, at 19
    // it wakes and takes the player as its target.
    PlacePlayer(Vec3(0.0f, -20.0f, 0.0f));
    Update();
    EXPECT_FALSE(spawner.IsAwake());
    EXPECT_FALSE(spawner.IsAlive()) << "asleep, it does not count as alive";
    PlacePlayer(Vec3(0.0f, -19.0f, 0.0f));
    Update();
    EXPECT_TRUE(spawner.IsAwake());
    EXPECT_EQ(spawner.GetCurrentState(), STATE_IDLE);
    EXPECT_EQ(spawner.GetSpawnerTarget(), &player);
    EXPECT_TRUE(spawner.IsAlive());
    // Beyond the deactivation range it sleeps again.
    PlacePlayer(Vec3(0.0f, -51.0f, 0.0f));
    Update();
    EXPECT_FALSE(spawner.IsAwake());
    EXPECT_EQ(spawner.GetCurrentState(), STATE_SEARCH);
}

TEST_F(SpawnerWorld, TheTrackingConeNarrowsByTheHysteresisOnceTheTargetLeftIt)
{
    spawner.SetSpawnerTarget(&player);
    auto placeAt = [&](float degrees) {
        const float a = degrees * 0.017453292f;
        PlacePlayer(Vec3(10.0f * std::sin(a), -10.0f * std::cos(a), 0.0f));
    };
    // The cone test remembers its last answer, so these steps depend on their order. It starts at
    // 20 degrees, inside both cones, so that the result does not hang on the initial state; 29
    // degrees then passes on the way out and fails on the way back.
    placeAt(20.0f);
    EXPECT_TRUE(spawner.IsTargetInCone()) << "20 degrees lies inside both cones";
    placeAt(29.0f);
    EXPECT_TRUE(spawner.IsTargetInCone());
    placeAt(31.0f);
    EXPECT_FALSE(spawner.IsTargetInCone());
    placeAt(29.0f);
    EXPECT_FALSE(spawner.IsTargetInCone()) << "back in view only below 27.5 degrees";
    placeAt(27.4f);
    EXPECT_TRUE(spawner.IsTargetInCone());
}

TEST_F(SpawnerWorld, ASleepingSpawnerIsHurtOnlyByAnOpponentWhileItsZoneIsCurrent)
{
    const float health = spawner.GetHealth();
    TestShot shot = ShotBy(player);
    EXPECT_FALSE(spawner.TakeDamage(&shot, nullptr, 10.0f));
    EXPECT_FLOAT_EQ(spawner.GetHealth(), health);
    EXPECT_FALSE(spawner.IsAwake());

    // The same shot that was refused above now wakes the spawner and hurts it, the current zone
    // being the only thing that changed.
    ai.SetCurrentCombatZone(&zone);
    spawner.TakeDamage(&shot, nullptr, 10.0f);
    EXPECT_TRUE(spawner.IsAwake());
    EXPECT_TRUE(spawner.IsWokenByDamage());
    EXPECT_EQ(spawner.GetCurrentState(), STATE_IDLE);
    EXPECT_EQ(spawner.GetSpawnerTarget(), &player);
    EXPECT_LT(spawner.GetHealth(), health);
    // Woken by a shot, it sleeps when its zone stops being current, however near the target.
    PlacePlayer(Vec3(0.0f, -5.0f, 0.0f));
    Update();
    EXPECT_TRUE(spawner.IsAwake());
    ai.ClearCurrentCombatZone();
    Update();
    EXPECT_FALSE(spawner.IsAwake());
}

TEST_F(SpawnerWorld, AnInvincibleSpawnerIgnoresEveryShot)
{
    ASSERT_TRUE(spawner.SetTraitText("Spawner.Invincible", "true"));
    // With the zone current and an opponent shooting, the shot would normally wake the spawner, so
    // the trait is what stops it here.
    ai.SetCurrentCombatZone(&zone);
    TestShot shot = ShotBy(player);
    EXPECT_FALSE(spawner.TakeDamage(&shot, nullptr, 10.0f));
    EXPECT_FALSE(spawner.IsAwake());
}

// ---- spawns ------------------------------------------------------------------------------------

TEST_F(SpawnerWorld, AFullSpawnerRestartsItsIntervalWhenASpawnGoes)
{
    SetEntry(spawner, 0, "Bomber", "1", "1");
    spawner.Reset();
    XCombatant spawn;
    spawner.AddInstance(0, &spawn);
    // This is the spawner's own Update, which looks after its list of spawns. The fixture's
    // Update() sends the state message instead.
    spawner.Update();
    EXPECT_TRUE(spawner.IsFull());
    spawner.draws = {0.5f};
    spawner.RestartSpawnInterval();
    // Time has to pass before the spawn goes, or the elapsed time of 0 checked at the end would
    // hold without any restart.
    fixture.Advance(3.0f);
    const int draws = spawner.drawCount;
    spawn.MarkForDelete();
    spawner.Update();
    EXPECT_FALSE(spawner.IsFull());
    EXPECT_EQ(spawner.GetInstanceCount(0), 0);
    EXPECT_EQ(spawner.drawCount, draws + 1) << "the interval was drawn again";
    EXPECT_FLOAT_EQ(spawner.GetSpawnTimer().GetElapsed(), 0.0f);
}

TEST_F(SpawnerWorld, ItCountsAsAliveUntilItsLastSpawnIsDeadAndInfanticideKillsSomeWithIt)
{
    SetEntry(spawner, 0, "Bomber", "1", "2");
    spawner.Reset();
    XCombatant loyal;
    XCombatant doomed;
    ASSERT_TRUE(doomed.SetTraitText("Combatant.Allow Infanticide", "true"));
    loyal.Reset();
    doomed.Reset();
    spawner.AddInstance(0, &loyal);
    spawner.AddInstance(0, &doomed);
    // The spawner is woken before its health is taken away, so that the next state update finds it
    // awake and moves it to STATE_DEATH.
    PlacePlayer(Vec3(0.0f, -5.0f, 0.0f));
    Update();
    ASSERT_TRUE(spawner.IsAwake());
    spawner.SetHealth(0.0f);
    Update();
    EXPECT_EQ(spawner.GetCurrentState(), STATE_DEATH);
    EXPECT_EQ(doomed.GetCurrentState(), STATE_DEATH);
    EXPECT_NE(loyal.GetCurrentState(), STATE_DEATH);
    EXPECT_EQ(spawner.LiveCount(), 1);
    EXPECT_FALSE(spawner.IsDead());
    EXPECT_TRUE(spawner.IsAlive());
    EXPECT_TRUE(spawner.IsInView());
    // No update follows: IsDead and IsAlive take the spawns' present state into account when
    // asked, so the last spawn's death shows at once.
    loyal.SetState(STATE_DEATH, false);
    EXPECT_TRUE(spawner.IsDead());
    EXPECT_FALSE(spawner.IsAlive());
}

TEST_F(SpawnerWorld, ASpawnGoingAwayLeavesTheListsWhicheverSideGoesFirst)
{
    SetEntry(spawner, 0, "Bomber", "1", "2");
    spawner.Reset();
    XCombatant first;
    // The fade-out request records the spawner as its requester, which links the spawn back to it.
    // The list is then cleared by DeleteSelf alone, with no spawner update in between.
    first.ScheduleFadeOut(true, 0.0f, &spawner);
    spawner.AddInstance(0, &first);
    ASSERT_EQ(spawner.GetInstanceCount(0), 1);
    first.DeleteSelf();
    EXPECT_EQ(spawner.GetInstanceCount(0), 0);

    // The spawner goes first: the spawn's record names nothing any more.
    auto other = std::make_unique<ScriptedSpawner>();
    XCombatant orphan;
    orphan.ScheduleFadeOut(true, 0.0f, other.get());
    other->AddInstance(0, &orphan);
    // Destroying the spawner must clear the requester held by the spawn; otherwise the DeleteSelf
    // below would work with a pointer to a destroyed object.
    other.reset();
    EXPECT_EQ(orphan.GetFadeOutRequester(), nullptr);
    orphan.DeleteSelf();

    // A spawn destroyed without telling anyone is dropped at the next update.
    {
        XCombatant gone;
        spawner.AddInstance(0, &gone);
    }
    // A destroyed spawn stops counting as live immediately, even before the update removes its
    // entry from the list.
    EXPECT_EQ(spawner.LiveCount(), 0);
    spawner.Update();
    EXPECT_EQ(spawner.GetInstanceCount(0), 0);
}

TEST_F(SpawnerWorld, NothingSpawnsWithoutPositionsOrForADeadTarget)
{
    SetEntry(spawner, 0, "Bomber", "1", "2");
    spawner.Reset();
    spawner.SetSpawnerTarget(&player);
    EXPECT_EQ(spawner.GetSpawnPositionCount(), 0);
    EXPECT_EQ(spawner.SpawnOne(), nullptr);
    player.SetState(STATE_DEATH, false);
    spawner.draws.clear();
    // The call above already returned null for want of positions, so a null result says nothing
    // about the dead target. The unchanged draw count is what shows the early exit.
    const int draws = spawner.drawCount;
    EXPECT_EQ(spawner.SpawnOne(), nullptr);
    EXPECT_EQ(spawner.drawCount, draws) << "a dead target stops the spawn before any draw";
}

} // namespace

// ---- spawning into an area -------------------------------------------------------------------

#include "game/enemies/XMonster.h"
#include "game/enemies/XScourgling.h"
#include "scene/SceneTestSupport.h"
#include "scene/XArea.h"
#include "scene/XPosition.h"
#include "scene/XRegion.h"

namespace {

// The dock area current, holding a bomber template and the spawner with its position
// "Spawn1"; the players' team of one combatant whose opponents are the spawner's team.
class SpawnerArea : public ::testing::Test {
protected:
    SpawnerArea() : m_savedParty(std::exchange(g_pParty, &party))
    {
        RegisterEnemyTypes();
        players = party.CreateTeam();
        spawners = party.CreateTeam();
        auto* region = new XRegion;
        region->SetName("Harbor");
        area = new XArea;
        area->SetName("Dock");
        // Region, area, template and spawner are handed to the scene's tree and are not deleted by
        // this fixture; the raw pointers it keeps are only for access.
        region->AddChild(area);
        fixture.scene.GetRegions().AddChild(region);
        templ = new XScourgeBomber;
        templ->SetName("Bomber");
        area->GetObjects().AddChild(templ);
        spawner = new ScriptedSpawner;
        spawner->SetName("Nest");
        area->GetObjects().AddChild(spawner);
        EXPECT_TRUE(fixture.scene.SetCurrentArea(area, 0));
        position.SetName("Spawn1");
        position.AttachTo(spawner, nullptr);
        SetEntry(*spawner, 0, "Bomber", "1", "2");
        // Activation comes after the entry is set and the position attached, so the spawner has
        // both when it starts; the first test then counts one position.
        spawner->Activate();
        players->AddMember(&player);
        player.SetTeam(players);
        player.SetOpposingTeamForTest(spawners);
        spawner->SetTeam(spawners);
        spawner->SetSpawnerTarget(&player);
    }
    ~SpawnerArea() override
    {
        players->RemoveMember(&player);
        player.ClearTeams();
        // The loop runs over a copy of the member list, because RemoveCombatant changes the list
        // it would otherwise be walking.
        for (XCombatant* member : TArray<XCombatant*>(party.GetMembers()))
            party.RemoveCombatant(member, false);
        // party is destroyed before the scene that still holds the spawner, so the spawner must
        // let go of its team here.
        spawner->ClearTeams();
        g_pParty = m_savedParty;
    }

    // Deriving from XCombatant gives the test access to m_opposingTeam, so the opposing team can
    // be set directly.
    struct Player : XCombatant {
        void SetOpposingTeamForTest(XTeam* team) { m_opposingTeam = team; }
    };

    // Declared first and so destroyed last: the registry scope outlives the scene, the party and
    // the player.
    XObjectRegistry::Scope registry;
    SceneFixture fixture;
    XParty party;
    XTeam* players = nullptr;
    XTeam* spawners = nullptr;
    XArea* area = nullptr;
    XScourgeBomber* templ = nullptr;
    ScriptedSpawner* spawner = nullptr;
    XPosition position;
    Player player;

private:
    XParty* m_savedParty;
};

TEST_F(SpawnerArea, ASpawnCopiesTheTemplateJoinsTheOpposingTeamAndLeavesTheListWhenDeleted)
{
    // These asserts check what SpawnOne depends on, so that a broken setup is reported as such and
    // not as a failed spawn. The draw is unscripted: 0.5 with one entry of probability 1 picks
    // entry 0.
    ASSERT_EQ(spawner->GetSpawnPositionCount(), 1);
    ASSERT_EQ(g_pScene->FindSceneObject("Bomber"), templ);
    ASSERT_EQ(g_pScene->GetCurrentArea(), area);
    ASSERT_EQ(spawner->ChooseEntry(), 0);
    XSceneObject* spawned = spawner->SpawnOne();
    ASSERT_NE(spawned, nullptr);
    auto* bomber = XCast<XScourgeBomber>(spawned);
    ASSERT_NE(bomber, nullptr);
    // The spawn shares the template's name but must be a separate object, since the template stays
    // in the area for later spawns.
    EXPECT_NE(bomber, templ);
    EXPECT_STREQ(bomber->GetName(), "Bomber");
    EXPECT_EQ(bomber->GetTeam(), spawners);
    EXPECT_EQ(bomber->GetTarget(), &player);
    EXPECT_EQ(bomber->GetSpawner(), spawner);
    EXPECT_EQ(bomber->GetCurrentState(), STATE_SPAWN);
    EXPECT_EQ(spawner->GetInstanceCount(0), 1);
    EXPECT_EQ(spawner->LiveCount(), 1);
    bool inParty = false;
    for (XCombatant* member : party.GetMembers())
        inParty = inParty || member == bomber;
    EXPECT_TRUE(inParty);

    // The party is told first, so that it does not keep a pointer to a deleted bomber. The spawner
    // needs no such call: DeleteSelf alone takes the spawn off its list.
    party.RemoveCombatant(bomber, false);
    bomber->DeleteSelf();
    EXPECT_EQ(spawner->GetInstanceCount(0), 0);
}

TEST_F(SpawnerArea, ASpawnThatFadesInKeepsTheTargetItWasHanded)
{
    // The trait is set after the spawner was activated and still takes effect, as the fade time
    // applies to the next spawn.
    ASSERT_TRUE(spawner->SetTraitText("Spawner.Fade In Time", "0.5"));
    auto* bomber = XCast<XScourgeBomber>(spawner->SpawnOne());
    ASSERT_NE(bomber, nullptr);
    EXPECT_TRUE(bomber->GetFadeState().IsRunning());
    EXPECT_TRUE(bomber->GetFadeState().IsFadeIn());
    EXPECT_EQ(bomber->GetTarget(), &player) << "hidden for its fade-in, it still chases";
    party.RemoveCombatant(bomber, false);
    bomber->DeleteSelf();
}

} // namespace
