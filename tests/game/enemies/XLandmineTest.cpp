// The landmine and the non-combatant: who sets a mine off and at what distance, a mine
// destroyed before it went off, the combat's end; the non-combatant's collision counter, its
// player-only damage without a source and the nearest actor of its ranges.

#include "game/actors/ActorTestSupport.h"

#include "anim/XAnimSequence.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XLandmine.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Moves the object by translation alone, so tests that place actors with this helper differ in
// position and not in facing.
Mat4 At(const Vec3& position)
{
    Mat4 m;
    m.MakeTranslation(position);
    return m;
}

// A mine at the origin, the players' team (team 0) with one combatant and a second team with
// another.
class MineWorld : public ::testing::Test {
protected:
    // The party is published as g_pParty before the body creates teams in it. Its address can be
    // taken and used here because party is declared ahead of m_saved and so is already
    // constructed.
    MineWorld() : m_saved(std::exchange(g_pParty, &party))
    {
        players = party.CreateTeam();
        others = party.CreateTeam();
        players->AddMember(&player);
        others->AddMember(&monster);
        player.SetTeam(players);
        monster.SetTeam(others);
        mine.Reset();
        mine.SetTransform(At(Vec3{}), false);
        // Both actors wait 50 units away, ten times the distance at which a player is still
        // ignored, so a test starts with a quiet mine until it moves somebody closer.
        player.SetTransform(At(Vec3(0.0f, 50.0f, 0.0f)), false);
        monster.SetTransform(At(Vec3(0.0f, 50.0f, 0.0f)), false);
    }
    // Runs while the members still exist: both actors leave their teams, and the global pointer
    // gets its old value back before party is destroyed.
    ~MineWorld() override
    {
        players->RemoveMember(&player);
        others->RemoveMember(&monster);
        player.ClearTeams();
        monster.ClearTeams();
        g_pParty = m_saved;
    }
    // Delivers one state update directly and leaves the clock alone, so a change of state can be
    // checked as soon as the call returns.
    void Update() { mine.SendEventNow(MESSAGE_STATE_UPDATE, nullptr); }

    ActorFixture fixture;
    XParty party;
    XTeam* players = nullptr;
    XTeam* others = nullptr;
    XCombatant player;
    XCombatant monster;
    XLandmine mine;

private:
    XParty* m_saved;
};

TEST_F(MineWorld, APlayerAt4Point9SetsItOffAt5Point0NotAndOtherTeamsNever)
{
    ASSERT_EQ(mine.GetCurrentState(), STATE_SEARCH);
    monster.SetTransform(At(Vec3(1.0f, 0.0f, 0.0f)), false);
    player.SetTransform(At(Vec3(3.0f, 4.0f, 0.0f)), false);   // 5.0 away
    // The player's offset 3, 4, 0 gives exactly 5.0, and the limit itself is still outside. The
    // monster at 1.0 is well inside, so this update also shows that distance alone is not enough.
    Update();
    EXPECT_EQ(mine.GetCurrentState(), STATE_SEARCH);
    EXPECT_FALSE(mine.IsTriggered());
    player.SetTransform(At(Vec3(0.0f, 0.0f, 4.9f)), false);   // 4.9 away, straight above
    Update();
    EXPECT_EQ(mine.GetCurrentState(), STATE_ATTACK);
    EXPECT_TRUE(mine.IsTriggered());
    EXPECT_TRUE(mine.IsInView()) << "the activation plays off screen too";
    // The mine stops counting as alive as soon as it enters STATE_ATTACK, before the end of its
    // activation brings STATE_DEATH.
    EXPECT_FALSE(mine.IsAlive());
}

TEST_F(MineWorld, TheEndOfItsActivationKillsItAndOtherSequencesDoNothing)
{
    player.SetTransform(At(Vec3(0.0f, 1.0f, 0.0f)), false);
    Update();
    XAnimSequence idle;
    idle.Set(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE, 0);
    EXPECT_TRUE(mine.SendEventNow(MESSAGE_SEQUENCE_END, nullptr, &idle));
    EXPECT_EQ(mine.GetCurrentState(), STATE_ATTACK);
    XAnimSequence activate;
    activate.Set(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE, 0);
    // Only the sequence id differs from the idle case above, so it is the end of ANIM_SEQ_ACTIVATE
    // that moves the mine on to STATE_DEATH.
    mine.SendEventNow(MESSAGE_SEQUENCE_END, nullptr, &activate);
    EXPECT_EQ(mine.GetCurrentState(), STATE_DEATH);
    EXPECT_FALSE(mine.IsDefused()) << "it went off by itself";
}

TEST_F(MineWorld, OnlyAMineDestroyedAfterItWasSetOffIsDefused)
{
    player.SetTransform(At(Vec3(0.0f, 1.0f, 0.0f)), false);
    Update();
    ASSERT_TRUE(mine.IsTriggered());
    EXPECT_FALSE(mine.IsDefused()) << "still counting down";
    mine.SetHealth(0.0f);
    EXPECT_TRUE(mine.IsDefused());
    // Reset clears the trigger, so the same zero health that counted as defused a moment ago no
    // longer does: both conditions are needed.
    mine.Reset();
    EXPECT_FALSE(mine.IsTriggered());
    mine.SetHealth(0.0f);
    EXPECT_FALSE(mine.IsDefused()) << "destroyed before it was set off";
}

TEST_F(MineWorld, AMineShotToNothingDiesUntriggeredAndTheCombatsEndRearmsALivingOne)
{
    mine.SetState(STATE_COMBAT_OVER, false);
    EXPECT_EQ(mine.GetCurrentState(), STATE_SEARCH);
    mine.SetHealth(0.0f);
    mine.SetState(STATE_DEATH, false);
    EXPECT_TRUE(mine.IsDead());
    EXPECT_FALSE(mine.IsTriggered());
    mine.Reset();
    EXPECT_EQ(mine.GetCurrentState(), STATE_SEARCH);
    EXPECT_TRUE(mine.IsVisible());
}

// ---- the non-combatant -----------------------------------------------------------------------

TEST(NonCombatantFamilyTest, OnlyCollisionsWithNonActorsCountAndItIsNoCombatant)
{
    ActorFixture fixture;
    XNonCombatant gull;
    XActorObject walker;
    XPlacedObjectMesh crate;
    for (int i = 0; i < 10; ++i)
        gull.PlayCollisionSound(&crate, 1.0f);
    gull.PlayCollisionSound(&walker, 1.0f);
    gull.PlayCollisionSound(nullptr, 1.0f);
    // Ten hits by the crate plus the one with a null object make 11. The walker is an actor and
    // adds nothing, while null counts as a non-actor.
    EXPECT_EQ(gull.GetCollisionCount(), 11);
    EXPECT_FALSE(gull.IsCombatant());
    EXPECT_FALSE(gull.IsAttackable());
    ASSERT_TRUE(gull.SetTraitText("Damage.Attackable", "true"));
    EXPECT_TRUE(gull.IsAttackable());
}

TEST(NonCombatantFamilyTest, DamageWithoutASourcePassesThePlayerOnlyTest)
{
    ActorFixture fixture;
    XNonCombatant gull;
    gull.SetHealth(100.0f);
    ASSERT_TRUE(gull.SetTraitText("Damage.Attackable", "true"));
    EXPECT_FALSE(gull.TakeDamage(nullptr, nullptr, 10.0f)) << "created this frame: immune";
    gull.Update();
    gull.TakeDamage(nullptr, nullptr, 10.0f);
    EXPECT_LT(gull.GetHealth(), 100.0f);
}

TEST(NonCombatantFamilyTest, TheNearestActorOfItsRangesIsFoundBeforeItsEvents)
{
    ActorFixture fixture;
    XNonCombatant gull;
    gull.Reset();
    gull.SetTransform(At(Vec3{}), false);
    XActorObject near;
    XActorObject far;
    XPlacedObjectMesh nearer;   // no actor: never the answer
    near.SetTransform(At(Vec3(0.0f, -5.0f, 0.0f)), false);
    far.SetTransform(At(Vec3(0.0f, -20.0f, 0.0f)), false);
    nearer.SetTransform(At(Vec3(0.0f, -1.0f, 0.0f)), false);
    TArray<XPlacedObject*>& objects = gull.GetRanges().GetObjectList();
    objects.Add(&far);
    objects.Add(&nearer);
    objects.Add(&near);
    // The far actor is first in the list and the mesh at 1 unit is closest, so neither list order
    // nor plain distance gives the right answer, the actor at 5.
    gull.PreEventUpdate();
    EXPECT_EQ(gull.GetNearestActor(), &near);
    objects.Clear();
    // With an empty list the update must overwrite the earlier result, or the gull would keep
    // pointing at an actor no longer in its ranges.
    gull.PreEventUpdate();
    EXPECT_EQ(gull.GetNearestActor(), nullptr);
}

} // namespace
