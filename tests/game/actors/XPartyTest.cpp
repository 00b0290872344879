/*
 * Checks how a party sorts the combatants of an area into teams, shares out AI turns, ranks
 * scores, builds the icon string and drops objects that are freed. Tests fill an area with zones
 * and monsters, add players to the party directly and then call Populate, which builds the teams
 * and lists that Update and PostUpdate walk. The area owns what is added to it, while the party
 * owns its players. The party is reached through a global pointer as well, so the fixture
 * publishes its own party there and puts the former one back.
 */
#include "ActorTestSupport.h"

#include "camera/XCameraTypes.h"
#include "camera/XCombatZone.h"
#include "core/XFileBuffer.h"
#include "game/actors/XActorTypes.h"
#include "game/actors/XPlayerUser.h"
#include "objects/XObjectModelTypes.h"
#include "scene/XSceneTypes.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A humanoid the party counts as its local player.
struct TestPlayer : XHumanoid {
    bool IsPlayerUser() const override { return true; }
    int score = 0;
    int GetScoreColumn(int) const override { return score; }
};

// A monster the party slices: engaged or not.
struct TestMonster : XHumanoid {
    // The overrides below count their calls and do nothing else, so no real behaviour or shooting
    // disturbs the party's bookkeeping.
    bool engaged = true;
    int behaviourRuns = 0;
    int fires = 0;
    bool IsMonster() const override { return true; }
    bool IsEngaged() const override { return engaged; }
    void UpdateBehavior() override { ++behaviourRuns; }
    void Fire(int) override { ++fires; }
};

Mat4 At(float x, float y, float z)
{
    // Row 3 of the matrix carries the position.
    Mat4 m;
    m.SetRow(3, Vec3{x, y, z});
    return m;
}

TEST(PartySliceTest, TheSliceTakesAboutOneEngagedMonsterEveryTenthOfASecond)
{
    struct Case {
        int candidates;
        float dt;
        // The size is candidates * dt * 10, cut to a whole number and kept between 1 and the
        // number of candidates. 30 at 0.0333 s gives 9.99 and so 9, one whole second gives 300 and
        // so 30, and a single candidate gives 0.333 but still gets its turn. Only an empty list
        // gives 0.
        int k;
    } const cases[] = {{3, 0.0333f, 1}, {30, 0.0333f, 9}, {30, 1.0f, 30}, {1, 0.0333f, 1}, {0, 0.0333f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(XParty::SliceCount(c.candidates, c.dt), c.k) << c.candidates;
}

class PartyTest : public ::testing::Test, protected ActorFixture {
protected:
    PartyTest() : m_saved(g_pParty) { g_pParty = &party; }
    // This body runs before the members are destroyed, so the global already names the former
    // party when the fixture's own one goes away.
    ~PartyTest() override { g_pParty = m_saved; }

    XObjectMgr area;   // destroyed after the party, which never touches the area's objects then
    XParty party;

private:
    XParty* m_saved;
};

TEST_F(PartyTest, PopulateSortsTheMembersIntoTheTeamsOfTheZonesTheyStandIn)
{
    auto* zoneA = new XCombatZone();
    zoneA->SetTransform(At(0.0f, 0.0f, 0.0f), false);
    auto* zoneB = new XCombatZone();
    zoneB->SetTransform(At(100.0f, 0.0f, 0.0f), false);
    auto* inA = new TestMonster();
    inA->SetTransform(At(0.5f, 0.0f, 0.0f), false);
    auto* inB = new TestMonster();
    inB->SetTransform(At(100.2f, 0.3f, 0.0f), false);
    auto* outside = new TestMonster();
    outside->SetTransform(At(50.0f, 0.0f, 0.0f), false);
    // The zones go in before the monsters and in this order, and the checks below expect them as
    // teams 1 and 2. Team 0 belongs to the players.
    for (XSceneObject* object : std::initializer_list<XSceneObject*>{zoneA, zoneB, inA, inB, outside})
        area.AddChild(object);
    auto* player = new TestPlayer();
    // Players are not part of the area. They join the party before Populate, which then gives them
    // team 0.
    party.AddPlayer(player);

    party.Populate(&area);
    ASSERT_EQ(party.GetTeamCount(), 3);
    EXPECT_EQ(player->GetTeam(), party.FindTeam(0));
    EXPECT_EQ(inA->GetTeam(), party.FindTeam(1));
    EXPECT_EQ(inB->GetTeam(), party.FindTeam(2));
    EXPECT_EQ(outside->GetTeam(), nullptr);
    EXPECT_EQ(party.FindTeam(1)->GetZone(), zoneA);
    EXPECT_EQ(zoneA->GetTeam(), party.FindTeam(1));
    // Only the teams made for zones carry a timer record, not the players' team.
    EXPECT_TRUE(party.FindTeam(1)->HasTimerRecord());
    EXPECT_FALSE(party.FindTeam(0)->HasTimerRecord());
    EXPECT_EQ(inA->GetOpposingTeam(), party.FindTeam(0));
    // Three monsters and the player. The monster outside both zones has no team but is still a
    // member and an AI humanoid.
    EXPECT_EQ(party.GetMembers().GetCount(), 4);
    EXPECT_EQ(party.GetAiHumanoids().GetCount(), 3);
    EXPECT_EQ(party.GetPlayers().GetCount(), 1);

    // The member outside both zones is hurt only by team 0's shots.
    TestShot shot;
    shot.damage = 5.0f;
    shot.shooter = inA->GetHandle();
    outside->SetHealth(100.0f);
    EXPECT_FALSE(outside->TakeDamage(&shot, nullptr, 0.0f));
    shot.shooter = player->GetHandle();
    EXPECT_TRUE(outside->TakeDamage(&shot, nullptr, 0.0f));

    // A second area start rebuilds the teams and keeps the player.
    party.Populate(&area);
    EXPECT_EQ(party.GetTeamCount(), 3);
    EXPECT_EQ(party.GetPlayers().GetCount(), 1);
    EXPECT_EQ(party.GetMembers().GetCount(), 4);
}

TEST_F(PartyTest, ANetworkGameHasOnlyThePlayersTeam)
{
    // This mode alone keeps the zone from getting a team, although the area holds a zone and a
    // monster just as in the other tests.
    host.gameMode = 2;
    auto* zone = new XCombatZone();
    area.AddChild(zone);
    auto* monster = new TestMonster();
    area.AddChild(monster);
    auto* player = new TestPlayer();
    party.AddPlayer(player);
    party.Populate(&area);
    EXPECT_EQ(party.GetTeamCount(), 1);
    EXPECT_EQ(player->GetTeam(), party.FindTeam(0));
    party.Update();
    // The monster is engaged, so the slice is empty because of the game mode and not for want of
    // candidates.
    EXPECT_EQ(party.GetAiSlice().GetCount(), 0);
}

TEST_F(PartyTest, TheSliceGoesRoundTheEngagedMonstersAndSkipsTheRest)
{
    auto* zone = new XCombatZone();
    area.AddChild(zone);
    TestMonster* monsters[3];
    for (TestMonster*& monster : monsters) {
        monster = new TestMonster();
        area.AddChild(monster);
    }
    // Leaves monsters 0 and 2 as candidates, which at one frame's length make a slice of one.
    monsters[1]->engaged = false;
    party.Populate(&area);
    party.Update();
    ASSERT_EQ(party.GetAiSlice().GetCount(), 1);
    EXPECT_TRUE(party.IsAiTurn(monsters[0]));
    party.Update();
    // The turn moves on from monster 0 past the idle monster 1 to monster 2, and the next update
    // wraps round to monster 0.
    EXPECT_TRUE(party.IsAiTurn(monsters[2]));
    party.Update();
    EXPECT_TRUE(party.IsAiTurn(monsters[0]));
    EXPECT_EQ(monsters[1]->behaviourRuns, 3);   // every AI humanoid runs its behaviour step
    party.PostUpdate();
    // Three updates and one post-update have run by now, and this monster was told to fire once in
    // all of them.
    EXPECT_EQ(monsters[2]->fires, 1);

    for (TestMonster* monster : monsters)
        monster->engaged = false;
    // With no candidates the slice must be emptied and not keep the monster from the last turn.
    party.Update();
    EXPECT_EQ(party.GetAiSlice().GetCount(), 0);
}

TEST(PartyRankingTest, TiesShareTheRankBeforeThem)
{
    struct Case {
        std::vector<int> scores;
        // A rank is the number of scores that are strictly higher. In 30, 30, 20, 20, 5 both 20s
        // have two above them and get rank 2, and the 5 has four above it and gets rank 4.
        std::vector<int> ranks;
    } const cases[] = {
        {{10, 30, 20}, {2, 0, 1}},
        {{30, 30, 20, 20, 5}, {0, 0, 2, 2, 4}},
        {{7}, {0}},
        {{1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts from -1, which is no valid rank, so an entry left unwritten would fail the
        // comparison. The ranks come out in the order of the scores, which are not sorted.
        std::vector<int> ranks(c.scores.size(), -1);
        XParty::RankScores(c.scores.data(), int(c.scores.size()), ranks.data());
        EXPECT_EQ(ranks, c.ranks);
    }
}

TEST_F(PartyTest, TheAliveIconsFitTheirBufferNearestEnemyFirst)
{
    auto* player = new TestPlayer();
    party.AddPlayer(player);
    struct Placed {
        float x;
        const char* icon;
    } const placed[] = {{30.0f, "Turret"}, {10.0f, "Landmine"}, {20.0f, "Generic"}};
    for (const Placed& p : placed) {
        auto* enemy = new TestMonster();
        ASSERT_TRUE(enemy->SetTraitText("Combatant.Alive Icon", p.icon));
        ASSERT_TRUE(enemy->SetTraitText("AI.Level Critical", "true"));
        enemy->SetTransform(At(p.x, 0.0f, 0.0f), false);
        enemy->SetVisible(true);
        area.AddChild(enemy);
    }
    party.Populate(&area);
    // The host adds to the string too: its destructible letters follow the enemies, and each
    // counted item then adds one R.
    host.destructibleLetters = "P";
    host.countedItems = 2;

    char buffer[32];
    EXPECT_EQ(party.BuildAliveIconString(buffer, sizeof buffer, false), 6);
    // The three enemies give A, A and K from near to far, then comes the P from the host and then
    // two R for the two counted items.
    EXPECT_STREQ(buffer, "AAKPRR");
    // With spacing on, each letter is followed by a space, the last one included, so the length
    // doubles to 12. The result does not count the terminator.
    EXPECT_EQ(party.BuildAliveIconString(buffer, sizeof buffer, true), 12);
    EXPECT_STREQ(buffer, "A A K P R R ");

    char small[4];
    // Filled with a visible character, so a missing terminator would show in the comparison.
    std::memset(small, '#', sizeof small);
    // Four bytes hold three letters and the terminator, and the rest of the string is dropped.
    EXPECT_EQ(party.BuildAliveIconString(small, sizeof small, false), 3);
    EXPECT_STREQ(small, "AAK");
    char tiny[4];
    // A letter and its space go in together or not at all. A second pair would need 4 bytes plus
    // the terminator, so the string stops at 2 although a byte is left over.
    EXPECT_EQ(party.BuildAliveIconString(tiny, sizeof tiny, true), 2);
    EXPECT_STREQ(tiny, "A ");
    // With room for one byte only the terminator is written.
    EXPECT_EQ(party.BuildAliveIconString(tiny, 1, false), 0);
    EXPECT_EQ(tiny[0], '\0');
    // Nobody has died, so the living and the full count agree.
    EXPECT_EQ(party.CountLivingCriticalCombatants(), 3);
    EXPECT_EQ(party.CountCriticalCombatants(), 3);
}

TEST_F(PartyTest, HumanoidsAreFoundByExactNamePlayersFirst)
{
    auto* player = new TestPlayer();
    player->SetName("Dock Guard");
    party.AddPlayer(player);
    auto* guard = new TestMonster();
    guard->SetName("Dock Guard");
    area.AddChild(guard);
    auto* other = new TestMonster();
    other->SetName("Crane");
    area.AddChild(other);
    party.Populate(&area);
    // Two humanoids share this name, and the player is the one returned.
    EXPECT_EQ(party.FindHumanoid("Dock Guard"), player);
    EXPECT_EQ(party.FindHumanoid("Crane"), other);
    // The comparison is case-sensitive, and a null name finds nobody.
    EXPECT_EQ(party.FindHumanoid("crane"), nullptr);
    EXPECT_EQ(party.FindHumanoid(nullptr), nullptr);
}

TEST_F(PartyTest, RemovingACombatantTakesItOutOfEveryList)
{
    auto* zone = new XCombatZone();
    area.AddChild(zone);
    auto* monster = new TestMonster();
    area.AddChild(monster);
    party.Populate(&area);
    ASSERT_EQ(party.FindTeam(1)->GetMemberCount(), 1);
    // The monster leaves the members, the humanoids, the AI humanoids and its team. With true it
    // leaves the area as well, where only the zone remains.
    party.RemoveCombatant(monster, true);
    EXPECT_EQ(party.GetMembers().GetCount(), 0);
    EXPECT_EQ(party.GetHumanoids().GetCount(), 0);
    EXPECT_EQ(party.GetAiHumanoids().GetCount(), 0);
    EXPECT_EQ(party.FindTeam(1)->GetMemberCount(), 0);
    EXPECT_EQ(area.GetChildCount(), 1);
}

// Whoever frees a listed object (the spawn container cleared with the area, a child destroyed,
// an earlier area unloaded after the next one started), it leaves the party's lists and teams at
// once: the party's own walks and the lists' readers never meet it again.
TEST_F(PartyTest, AFreedObjectLeavesEveryListAndTeamWhoeverFreesIt)
{
    enum class Freed { ContainerCleared, ChildDestroyed, AfterTheNextAreaStarted };
    // The same party goes through all three ways in turn, while the two containers are new in each
    // pass.
    for (Freed freed : {Freed::ContainerCleared, Freed::ChildDestroyed, Freed::AfterTheNextAreaStarted}) {
        SCOPED_TRACE(int(freed));
        XObjectMgr place;
        XObjectMgr spawned;
        auto* zone = new XCombatZone();
        place.AddChild(zone);
        auto* standing = new TestMonster();
        place.AddChild(standing);
        auto* passive = new XNonCombatant();
        place.AddChild(passive);
        party.Populate(&place);
        // The non-combatant has a list of its own and does not count as a member, so the two
        // members below are the standing monster and the spawned one.
        ASSERT_EQ(party.GetPassives().GetCount(), 1);
        // A spawned monster joins as the spawner makes it: a member of the zone's team.
        auto* monster = new TestMonster();
        spawned.AddChild(monster);
        party.AddMember(monster);
        party.FindTeam(1)->AddMember(monster);
        ASSERT_EQ(party.GetMembers().GetCount(), 2);
        ASSERT_EQ(party.FindTeam(1)->GetMemberCount(), 2);
        party.Update();
        ASSERT_EQ(party.GetAiHumanoids().GetCount(), 1);   // the spawned one is not an AI humanoid yet

        switch (freed) {
        case Freed::ContainerCleared:
            spawned.ClearChildren();
            break;
        case Freed::ChildDestroyed:
            spawned.DestroyChild(monster);
            place.DestroyChild(standing);
            place.DestroyChild(passive);
            break;
        case Freed::AfterTheNextAreaStarted: {
            // The next area's start deletes the teams the place's members still name.
            XObjectMgr next;
            // The next area is empty, so this leaves the party without zone teams while the old
            // monsters still exist. Freeing them afterwards must not reach into the deleted teams.
            party.Populate(&next);
            place.ClearChildren();
            spawned.ClearChildren();
            break;
        }
        }
        // The freed monster is only compared by address here and never read.
        for (const XCombatant* member : party.GetMembers())
            EXPECT_NE(member, monster);
        for (const XHumanoid* humanoid : party.GetHumanoids())
            EXPECT_NE(humanoid, monster);
        // In these two cases the standing monster and the non-combatant were freed too, so nothing
        // may remain. Clearing the spawn container alone leaves the standing monster, in the lists
        // and as the first member of its team.
        if (freed != Freed::ContainerCleared) {
            EXPECT_EQ(party.GetMembers().GetCount(), 0);
            EXPECT_EQ(party.GetAiHumanoids().GetCount(), 0);
            EXPECT_EQ(party.GetPassives().GetCount(), 0);
        } else {
            EXPECT_EQ(party.GetMembers().GetCount(), 1);
            EXPECT_EQ(party.FindTeam(1)->GetMemberCount(), 1);
            EXPECT_EQ(party.FindTeam(1)->GetMember(0), standing);
        }
        // The walks over the lists that follow read only the living.
        party.Update();
        party.PostUpdate();
        char icons[64];
        party.BuildAliveIconString(icons, sizeof icons, false);
        party.CountLivingCriticalCombatants();
        // Empties the lists before the containers of this pass are destroyed, so the next pass
        // starts with none of its members.
        party.ResetLists(true);
    }
}

// A player the party owns goes with the party: its deletion does not come back to the party's
// lists, which are gone by then.
TEST(PartyLifetimeTest, ThePartysOwnPlayersGoWithItAndItIsNoLongerPublished)
{
    // The former pointer is kept, because the party clears the global when it is destroyed, and
    // other tests need it back.
    XParty* const saved = g_pParty;
    {
        XParty party;
        g_pParty = &party;
        party.AddPlayer(new TestPlayer());
        party.AddPlayer(new TestPlayer());
    }
    EXPECT_EQ(g_pParty, nullptr);
    g_pParty = saved;
}

// The scene file's party record, read into the engine's party as the scene loads: the player it
// holds joins the party's lists as it loads and is the party's child once, so the party deletes
// it once.
TEST_F(PartyTest, APlayerReadFromThePartysRecordIsItsChildOnce)
{
    // The types are registered before the record is written and read back, since loading has to
    // create a player again from what the stream holds.
    RegisterObjectModelTypes();
    RegisterSceneTypes();
    RegisterCameraTypes();
    RegisterActorTypes();
    XFileBuffer written;
    {
        XObjectMgr record;
        auto* player = new XPlayerUser(true);
        player->SetName("Player");
        player->SetPosition(Vec3{0.0f, -20.0f, 0.0f}, false);
        record.AddChild(player);
        // The record is a plain container and is destroyed with its player at the end of this
        // block. The player found in the party later is therefore a new object made from the
        // stream.
        record.Save(written);
    }
    // The write position is the number of bytes written, so exactly that much is copied. The copy
    // is declared before the stream that reads it and so outlives it.
    std::vector<uint8_t> bytes(written.GetBuffer(), written.GetBuffer() + written.GetPosition());
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    XFileObjectTyped::LoadFromStream(party, stream);

    // One child and one player: joining the party's lists while loading and being read as a child
    // of its record must not add the player twice.
    ASSERT_EQ(party.GetChildCount(), 1);
    ASSERT_EQ(party.GetPlayers().GetCount(), 1);
    XHumanoid* local = party.GetLocalPlayer();
    ASSERT_NE(local, nullptr);
    EXPECT_STREQ(local->GetName(), "Player");
    EXPECT_EQ(local->GetParentMgr(), &party);
    // The entry in the child list and the local player are the same object, not two copies.
    EXPECT_EQ(party.GetChildren().GetHead()->value.Get(), local);
    EXPECT_FLOAT_EQ(local->GetPosition().y, -20.0f);
    // A player made outside any record still joins as the party's child.
    auto* second = new XPlayerUser(true);
    // Adding a player by hand makes it a child as well, so the count rises from 1 to 2 and its
    // parent is the party.
    party.AddPlayer(second);
    EXPECT_EQ(party.GetChildCount(), 2);
    EXPECT_EQ(second->GetParentMgr(), &party);
}

}  // namespace
