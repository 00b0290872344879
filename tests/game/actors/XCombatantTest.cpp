/*
 * Checks how a combatant takes damage, picks its opposing team, fires, keeps its energy, chooses
 * its icon letter and serves as the mover of a path search. The fixture puts its own party in
 * g_pParty and makes three teams in it, one for the players and two for zones. Combatants are
 * locals of the tests, so a test that adds one to a team removes it again before it goes out of
 * scope. The path test at the end does without that fixture class: it sets up a flat scene and a
 * chain of waypoints and reads the result from the combatant's store.
 */
#include "ActorTestSupport.h"

#include "camera/XWaypoints.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "scene/XSceneWin32.h"
#include "support/FlatWorldSceneGraph.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class CombatantTest : public ::testing::Test, protected ActorFixture {
protected:
    CombatantTest()
    {
        m_savedParty = g_pParty;
        g_pParty = &party;
        // The order of creation matters: the damage cases need the players to be team 0, so their
        // team is made first.
        players = party.CreateTeam();
        zoneA = party.CreateTeam();
        zoneB = party.CreateTeam();
    }
    ~CombatantTest() override
    {
        // The teams are deleted while the test's party is still the global one, and the saved
        // party returns afterwards.
        party.DeleteTeams();
        g_pParty = m_savedParty;
    }

    XParty party;
    XTeam* players;
    XTeam* zoneA;
    XTeam* zoneB;

private:
    XParty* m_savedParty;
};

TEST_F(CombatantTest, TheTeamFilterFollowsTheGameModeTheTeamsAndTheRadiusMode)
{
    // The values index the teams array below, where NONE is the null entry, so both must keep the
    // same order.
    enum Team { NONE, PLAYERS, A, B };
    struct Case {
        int gameMode;
        Team target, shooter;
        int mode;
        bool hurt;
    } const cases[] = {
        {1, A, B, XAmmunitionBase::DAMAGE_DIRECT, false},      // monster at monster, single player
        {2, A, B, XAmmunitionBase::DAMAGE_DIRECT, true},       // the same in a network game
        {2, A, A, XAmmunitionBase::DAMAGE_DIRECT, false},      // own team, network game
        {1, A, A, XAmmunitionBase::DAMAGE_RADIUS, true},       // splash hurts its own team
        {1, PLAYERS, A, XAmmunitionBase::DAMAGE_DIRECT, true},    // anyone hurts the players
        {1, PLAYERS, PLAYERS, XAmmunitionBase::DAMAGE_DIRECT, true},
        {1, A, PLAYERS, XAmmunitionBase::DAMAGE_DIRECT, true},
        {1, NONE, PLAYERS, XAmmunitionBase::DAMAGE_DIRECT, true},   // no team: only team 0 hurts
        {1, NONE, A, XAmmunitionBase::DAMAGE_DIRECT, false},
        {1, NONE, NONE, XAmmunitionBase::DAMAGE_DIRECT, false},
    };
    XTeam* teams[] = {nullptr, players, zoneA, zoneB};
    for (const Case& c : cases) {
        host.gameMode = c.gameMode;
        // New combatants for each case, so the target starts at full health and no team is carried
        // over from the case before.
        XCombatant target;
        XCombatant shooter;
        target.SetHealth(100.0f);
        if (teams[c.target])
            teams[c.target]->AddMember(&target);
        if (teams[c.shooter])
            teams[c.shooter]->AddMember(&shooter);
        TestShot shot;
        // The shot names its shooter by handle, and the filter reaches the shooter's team through
        // it.
        shot.shooter = shooter.GetHandle();
        shot.damage = 10.0f;
        shot.mode = c.mode;
        // The return value and the health must agree: a hit of 10 takes 100 to 90 and returns
        // true, a refused one returns false and leaves 100.
        EXPECT_EQ(target.TakeDamage(&shot, nullptr, 0.0f), c.hurt)
            << "mode " << c.gameMode << " target " << c.target << " shooter " << c.shooter;
        EXPECT_FLOAT_EQ(target.GetHealth(), c.hurt ? 90.0f : 100.0f);
        // Both combatants die at the end of this pass, so no team may keep a pointer to them. The
        // loop asks every team, which relies on RemoveMember accepting a combatant that is not in
        // it.
        for (XTeam* team : teams)
            if (team) {
                team->RemoveMember(&target);
                team->RemoveMember(&shooter);
            }
    }
}

TEST_F(CombatantTest, AShotWithoutACombatantShooterGoesStraightToTheDamageEntry)
{
    XCombatant target;
    target.SetHealth(100.0f);
    zoneA->AddMember(&target);
    TestShot shot;
    // The shooter handle keeps its default, so there is no combatant whose team could be compared,
    // and the damage is not filtered.
    shot.damage = 10.0f;
    EXPECT_TRUE(target.TakeDamage(&shot, nullptr, 0.0f));
    zoneA->RemoveMember(&target);
}

TEST_F(CombatantTest, AZoneTeamOpposesThePlayersAndThePlayersTheCurrentZone)
{
    XCombatant monster;
    zoneA->AddMember(&monster);
    // Needs no current zone: a zone team's opponent is the players' team whatever the host
    // reports.
    EXPECT_EQ(monster.GetOpposingTeam(), players);

    XCombatZone* none = nullptr;
    // With no current zone there is no team for the players to oppose, so the answer is null.
    host.zone = none;
    XCombatant player;
    players->AddMember(&player);
    EXPECT_EQ(player.GetOpposingTeam(), nullptr);
    zoneA->RemoveMember(&monster);
    players->RemoveMember(&player);
}

TEST_F(CombatantTest, CanFireRaisesAVeryNegativeModifierToMinus99)
{
    XCombatant combatant;
    EXPECT_FALSE(combatant.CanFire());   // no gun
    auto* gun = new RecordingGun();
    combatant.SetGun(gun);
    ASSERT_TRUE(combatant.SetTraitText("Combatant.Fire Rate Modifier Pct", "-150"));
    // Without a random part the modifier is exactly -150, so the gun must receive the limit of
    // -99.
    ASSERT_TRUE(combatant.SetTraitText("Combatant.Fire Rate Random Pct", "0"));
    EXPECT_TRUE(combatant.CanFire());
    EXPECT_EQ(gun->lastHand, 1);
    EXPECT_FLOAT_EQ(gun->lastModifier, -99.0f);

    ASSERT_TRUE(combatant.SetTraitText("Combatant.Fire Rate Modifier Pct", "10"));
    ASSERT_TRUE(combatant.SetTraitText("Combatant.Fire Rate Random Pct", "25"));
    // The modifier is drawn anew on each call from 10 - 25 to 10 + 25, with -15 included and 35
    // not. Fifty draws test the bounds better than one.
    for (int i = 0; i < 50; ++i) {
        combatant.CanFire();
        EXPECT_GE(gun->lastModifier, -15.0f);
        EXPECT_LT(gun->lastModifier, 35.0f);
    }
}

TEST_F(CombatantTest, SetEnergyClampsToTheMaximumThenToZeroAliveOrDead)
{
    struct Case {
        float value, energy;
    } const cases[] = {{150.0f, 100.0f}, {-5.0f, 0.0f}, {42.5f, 42.5f}, {100.0f, 100.0f}};
    XCombatant alive;
    XCombatant dead;
    dead.SetState(STATE_DEATH, false);
    // The same two combatants go through all the cases: SetEnergy replaces the value, so an
    // earlier case has no effect on a later one. Being dead makes no difference here, unlike in
    // AddEnergy.
    for (const Case& c : cases) {
        alive.SetEnergy(c.value);
        dead.SetEnergy(c.value);
        EXPECT_FLOAT_EQ(alive.GetEnergy(), c.energy);
        EXPECT_FLOAT_EQ(dead.GetEnergy(), c.energy);
    }
}

TEST_F(CombatantTest, AddEnergyLeavesADeadCombatantAlone)
{
    XCombatant combatant;
    combatant.SetEnergy(50.0f);
    // 50 + 80 is 130, which is cut to the maximum of 100. The next call then counts from 100, not
    // from 130, and ends at 70.
    combatant.AddEnergy(80.0f);
    EXPECT_FLOAT_EQ(combatant.GetEnergy(), 100.0f);
    combatant.AddEnergy(-30.0f);
    EXPECT_FLOAT_EQ(combatant.GetEnergy(), 70.0f);
    combatant.SetState(STATE_DEATH, false);
    // A living combatant would drop to 40 here.
    combatant.AddEnergy(-30.0f);
    EXPECT_FLOAT_EQ(combatant.GetEnergy(), 70.0f);
}

TEST_F(CombatantTest, TheAliveIconLetterComesFromTheTrackingGroup)
{
    XCombatant combatant;
    EXPECT_EQ(combatant.GetAliveIconLetter(), 'A');
    ASSERT_TRUE(combatant.SetTraitText("Combatant.Alive Icon", "Secrets"));
    EXPECT_EQ(combatant.GetAliveIconLetter(), 'A');   // the last letter of the 22
    XCombatant second;
    ASSERT_TRUE(second.SetTraitText("Combatant.Alive Icon", "Turret"));
    // A letter other than the default A, so it can only come from the trait.
    EXPECT_EQ(second.GetAliveIconLetter(), 'K');
}

TEST_F(CombatantTest, TheCombatantIsThePathSearchsMover)
{
    XCombatant combatant;
    XPathMover& mover = combatant;
    EXPECT_EQ(mover.GetPathStore().count, 0);
    // Appends through the mover interface: the point goes in at the old count, then the count
    // rises. The combatant sees the change because both names reach the same store.
    mover.GetPathStore().points[mover.GetPathStore().count++] = Vec3{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(combatant.GetPathStore().count, 1);
}

}  // namespace

namespace {

// The path search writes the combatant's own store: the points between its start and the goal,
// the one to walk to first last.
TEST(CombatantPathTest, ASearchFillsTheCombatantsStoreNextPointLast)
{
    ActorFixture fixture;
    XSceneWin32 scene;
    // The search uses the global scene, so a local one stands in for it and the saved pointer is
    // put back at the end.
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    scene.SetSceneGraph(new FlatWorldSceneGraph);
    constexpr float kFar = 200.0f;
    XWaypoints graph;
    TArray<XWaypoint>& waypoints = graph.GetWaypoints();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(kFar, 0, 0), Vec3(2 * kFar, 0, 0), Vec3(3 * kFar, 0, 0)})
        waypoints.AddZeroed()->position = XPlacement(p);
    // Each link is entered at both of its ends, which makes a chain 0-1-2-3 that can be walked
    // either way. The points lie 200 apart, at x = 0, 200, 400 and 600.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}}) {
        waypoints[a].connections.Add(static_cast<uint16_t>(b));
        waypoints[b].connections.Add(static_cast<uint16_t>(a));
    }
    XCombatant combatant;
    Mat4 at;
    // The combatant stands just below waypoint 0, so the path begins there. Row 3 of the matrix
    // holds the position.
    at.SetRow(3, Vec3(0, 0, -0.1f));
    combatant.SetTransform(at, true);
    ASSERT_GT(graph.FindPath(combatant, graph.GetWaypointPosition(3), 3), 0.0f);
    const XPathStore& store = combatant.GetPathStore();
    // The goal, waypoint 3, is not stored. That leaves 2, 1 and 0 in this order, so a walker takes
    // its next point from the end, at count - 1.
    ASSERT_EQ(store.count, 3);
    EXPECT_EQ(store.points[0], graph.GetWaypointPosition(2));
    EXPECT_EQ(store.points[2], graph.GetWaypointPosition(0));
    g_pScene = saved;
}

}  // namespace
