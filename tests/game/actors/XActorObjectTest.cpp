/*
 * Checks how an actor turns a hit into lost armour, lost health, damage over time, death and a
 * fading corpse, and how destructibles and scripts hang on to the same actor. Most tests fill in
 * the fixture's TestShot, pass it to TakeDamage and then read the actor back; the return value
 * tells whether the hit counted. Time moves only where a test calls Advance, and timed effects
 * show up only after the matching update call or event. The host fields, the teams and the global
 * party are set before the hit, because the outcome of a hit or a kill depends on them.
 */
#include "ActorTestSupport.h"

#include "game/actors/XCombatant.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/items/ItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The actor starts at 100 health, and the shot is shared by the whole test body, so whatever one
// step sets on it stays set for the next hit.
class ActorDamageTest : public ::testing::Test, protected ActorFixture {
protected:
    ActorDamageTest()
    {
        actor.SetHealth(100.0f);
    }
    XCombatant actor;
    TestShot shot;
};

// The first row holds the inputs and the second what is expected afterwards; applied is the return
// value of TakeDamage, which is false when nothing got past the armour.
struct ArmourCase {
    float armour, ratio, damage;
    float health, armourAfter;
    bool applied;
};

TEST_F(ActorDamageTest, ArmourTakesItsShareAndTheRestFallsToHealth)
{
    const ArmourCase cases[] = {
        {10.0f, 0.5f, 40.0f, 70.0f, 0.0f, true},   // armour takes 20, 10 of it past what it had
        {0.0f, 0.5f, 40.0f, 60.0f, 0.0f, true},    // no armour: all to health
        {50.0f, 0.5f, 40.0f, 80.0f, 30.0f, true},
        {50.0f, 1.0f, 40.0f, 100.0f, 10.0f, false},   // armour absorbs everything
    };
    for (const ArmourCase& c : cases) {
        // A new target for each case, since armour and health lost in one would spoil the next. In
        // the third case half of 40 goes to armour, 50 - 20 = 30, and the other 20 to health, 100
        // - 20 = 80.
        XCombatant target;
        target.SetHealth(100.0f);
        target.AddArmor(c.armour);
        shot.armorRatio = c.ratio;
        shot.damage = c.damage;
        EXPECT_EQ(target.TakeDamage(&shot, nullptr, 0.0f), c.applied) << c.armour << " " << c.ratio;
        EXPECT_FLOAT_EQ(target.GetHealth(), c.health) << c.armour << " " << c.ratio;
        EXPECT_FLOAT_EQ(target.GetArmor(), c.armourAfter) << c.armour << " " << c.ratio;
    }
}

TEST_F(ActorDamageTest, KindsScaleTheDamageAndUnknownKindsCountOnce)
{
    // The maximum is raised before the health, so that 1000 lies within the actor's range when it
    // is set.
    ASSERT_TRUE(actor.SetTraitText("Actor.Health Points", "1000"));
    actor.SetHealth(1000.0f);
    // The binary form is the only way to set the table; through the member here.
    for (int kind = 0; kind < XActorObject::kAmmoTypes; ++kind)
        EXPECT_FLOAT_EQ(actor.GetDamageModifier(kind), 1.0f);
    // Numbers that are no index into the table must read as a factor of 1 instead of reaching
    // outside it.
    EXPECT_FLOAT_EQ(actor.GetDamageModifier(8), 1.0f);
    EXPECT_FLOAT_EQ(actor.GetDamageModifier(-1), 1.0f);
    EXPECT_FLOAT_EQ(actor.GetDamageModifier(1 << 30), 1.0f);
    // The same rule through a real hit: kind 99 has no entry, so 10 damage counts once and 1000
    // falls to 990.
    shot.kind = 99;
    shot.damage = 10.0f;
    EXPECT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(actor.GetHealth(), 990.0f);
}

TEST_F(ActorDamageTest, WithoutASourceTheAmountIsBare)
{
    // With no shot to ask, the third argument is the amount; the tests that pass a shot leave it
    // at 0 and the shot's own damage counts.
    EXPECT_TRUE(actor.TakeDamage(nullptr, nullptr, 30.0f));
    EXPECT_FLOAT_EQ(actor.GetHealth(), 70.0f);
    // Ratio 1: the armour takes it all, nothing is left for health and nothing counts as applied.
    actor.AddArmor(50.0f);
    EXPECT_FALSE(actor.TakeDamage(nullptr, nullptr, 30.0f));
    EXPECT_FLOAT_EQ(actor.GetArmor(), 20.0f);
    EXPECT_FLOAT_EQ(actor.GetHealth(), 70.0f);
    // Lasting damage comes from a shot's residual values, so a hit without a source leaves none
    // behind.
    EXPECT_FALSE(actor.HasDamageOverTime());
}

TEST_F(ActorDamageTest, DamageOverTimeOfTheSameKindDoesNotRestartAndAnotherKindAdds)
{
    shot.damage = 1.0f;
    shot.kind = AMMO_TYPE_POISON;
    shot.residualRate = 3.0f;
    shot.residualDuration = 2.0f;
    ASSERT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_TRUE(actor.HasDamageOverTime());
    EXPECT_FLOAT_EQ(actor.GetDamageOverTimeRate(), 3.0f);

    // A second poison hit must not stack: the rate stays at 3 instead of going to 6.
    ASSERT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(actor.GetDamageOverTimeRate(), 3.0f);

    // Another kind adds its rate, 3 + 2 = 5, and the newest kind becomes the one reported.
    shot.kind = AMMO_TYPE_NAPALM;
    shot.residualRate = 2.0f;
    shot.residualDuration = 5.0f;
    ASSERT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(actor.GetDamageOverTimeRate(), 5.0f);
    EXPECT_EQ(actor.GetDamageOverTimeKind(), AMMO_TYPE_NAPALM);

    const float before = actor.GetHealth();
    // One update takes the rate times one frame's step, so the loss is 5 * kStep and not a full
    // second's worth.
    actor.UpdateDamageOverTime();
    EXPECT_FLOAT_EQ(actor.GetHealth(), before - 5.0f * kStep);
    // Five seconds use up the napalm's duration, the longer of the two; the next update ends the
    // effect and the kind goes back to -1, meaning none.
    Advance(5.0f);
    actor.UpdateDamageOverTime();
    EXPECT_FALSE(actor.HasDamageOverTime());
    EXPECT_EQ(actor.GetDamageOverTimeKind(), -1);
}

TEST_F(ActorDamageTest, ALethalHitSetsTheDeathStateAndTheDeadTakeNoDamage)
{
    shot.damage = 150.0f;
    EXPECT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_EQ(actor.GetCurrentState(), STATE_DEATH);
    EXPECT_TRUE(actor.IsDead());
    // Health stops at 0, whatever the hit had left over.
    EXPECT_EQ(actor.GetHealth(), 0.0f);
    // The same shot again is refused because the actor is already dead, so a corpse cannot be
    // killed twice.
    EXPECT_FALSE(actor.TakeDamage(&shot, nullptr, 0.0f));
}

TEST_F(ActorDamageTest, OnTheNetworkHostALethalHitLeavesTheActorWholeAndIdle)
{
    // All three host fields are set before the hit, since they decide that a lethal hit ends in a
    // restored, idle actor and not in the death state.
    host.gameMode = 2;
    host.networkGame = true;
    host.networkHost = true;
    XCombatant shooter;
    // The teams are declared after the shooter and so are destroyed before it; they were handed
    // plain pointers to their members.
    XTeam red(1), blue(2);
    red.AddMember(&actor);
    blue.AddMember(&shooter);
    // The kill is credited through the shot's shooter handle; without it there would be nobody to
    // give the point to.
    shot.shooter = shooter.GetHandle();
    shot.damage = 150.0f;
    EXPECT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_EQ(actor.GetCurrentState(), STATE_IDLE);
    EXPECT_FLOAT_EQ(actor.GetHealth(), actor.GetMaxHealth());
    EXPECT_EQ(shooter.GetScore(XCombatant::SCORE_KILLS), 1);
    EXPECT_EQ(actor.GetScore(XCombatant::SCORE_DEATHS), 1);
    // One kill changes two scores, the shooter's kills and the victim's deaths, but they go out in
    // a single send.
    EXPECT_EQ(host.scoresSent, 1);
}

TEST_F(ActorDamageTest, SplashIsIgnoredWhenTheActorSaysSo)
{
    ASSERT_TRUE(actor.SetTraitText("Damage.Ignore Splash Damage", "true"));
    // The damage mode is what makes this shot splash; the trait refuses it outright, so neither
    // health nor the return value shows a hit.
    shot.mode = XAmmunitionBase::DAMAGE_RADIUS;
    shot.damage = 10.0f;
    EXPECT_FALSE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(actor.GetHealth(), 100.0f);
}

TEST_F(ActorDamageTest, TheCorpseFadesForItsLastSecondAndAHalfThenGoes)
{
    ASSERT_TRUE(actor.SetTraitText("Actor.Disappear After Death Time", "3"));
    actor.SetVisible(true);
    shot.damage = 200.0f;
    ASSERT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    // One event serves all three updates. The corpse is handled when this event arrives, so
    // advancing the clock alone would change nothing.
    XSceneEvent update(MESSAGE_STATE_UPDATE, &actor, nullptr, false, nullptr, 0.0f, STATE_DEATH);
    // With a corpse time of 3 s the fade starts at 3 - 1.5 = 1.5 s. The updates fall at 1.4 s (not
    // yet), 1.6 s (fading but still visible) and 3.1 s (gone).
    Advance(1.4f);
    actor.HandleEvent(update);
    EXPECT_FALSE(actor.GetFadeState().IsRunning());
    Advance(0.2f);
    actor.HandleEvent(update);
    EXPECT_TRUE(actor.GetFadeState().IsRunning());
    EXPECT_TRUE(actor.IsVisible());
    Advance(1.5f);
    actor.HandleEvent(update);
    EXPECT_FALSE(actor.IsVisible());
}

TEST_F(ActorDamageTest, ANegativeCorpseTimeKeepsTheCorpse)
{
    ASSERT_TRUE(actor.SetTraitText("Actor.Disappear After Death Time", "-1"));
    actor.SetVisible(true);
    shot.damage = 200.0f;
    ASSERT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    XSceneEvent update(MESSAGE_STATE_UPDATE, &actor, nullptr, false, nullptr, 0.0f, STATE_DEATH);
    // Far beyond any plausible corpse time: a negative value means neither a fade nor a
    // disappearance, not an instant one.
    Advance(100.0f);
    actor.HandleEvent(update);
    EXPECT_TRUE(actor.IsVisible());
    EXPECT_FALSE(actor.GetFadeState().IsRunning());
}

TEST_F(ActorDamageTest, HealthStaysWithinZeroAndTheMaximum)
{
    // Starting from full health, a gain of 50 is lost at the top and a loss of 500 stops at 0, so
    // neither surplus is remembered.
    actor.AddHealth(50.0f);
    EXPECT_FLOAT_EQ(actor.GetHealth(), 100.0f);
    actor.AddHealth(-500.0f);
    EXPECT_FLOAT_EQ(actor.GetHealth(), 0.0f);
}

TEST(ActorDirectionTest, TheMovementInTheLocalFrameGivesTheDirectionClass)
{
    ActorFixture fixture;
    XCombatant actor;
    struct Case {
        Vec3 movement;
        int directionClass;
    } const cases[] = {
        {{0.0f, -1.0f, 0.0f}, XActorObject::DIR_FORWARD},
        {{0.0f, 1.0f, 0.0f}, XActorObject::DIR_BACKWARD},
        {{1.0f, 0.0f, 0.0f}, XActorObject::DIR_STRAFE_LEFT},
        {{-1.0f, 0.0f, 0.0f}, XActorObject::DIR_STRAFE_RIGHT},
    };
    for (const Case& c : cases) {
        actor.SetMovement(c.movement);
        // The class is worked out from the movement only in this call. Forward is -Y in the
        // actor's own frame, which puts +X on its left.
        actor.UpdateMoveDirection();
        EXPECT_EQ(actor.GetDirectionClass(), c.directionClass);
    }
}

// ---- the non-combatant -----------------------------------------------------------------------

TEST(NonCombatantTest, ImmuneUntilItsFirstUpdateAndThenOnlyThePlayerHurtsIt)
{
    ActorFixture fixture;
    XParty party;
    XParty* saved = g_pParty;
    g_pParty = &party;
    XCombatant player;
    XCombatant monster;
    party.AddMember(&player);
    party.AddMember(&monster);

    // Attackable is switched on first, so the refused first hit can only come from the immunity
    // that lasts until Update.
    XNonCombatant creature;
    creature.SetHealth(100.0f);
    ASSERT_TRUE(creature.SetTraitText("Damage.Attackable", "true"));
    TestShot shot;
    shot.damage = 10.0f;
    shot.shooter = player.GetHandle();
    EXPECT_FALSE(creature.TakeDamage(&shot, nullptr, 0.0f));   // immune until updated

    creature.Update();
    EXPECT_FALSE(creature.IsImmune());
    EXPECT_TRUE(creature.TakeDamage(&shot, nullptr, 0.0f));
    // The monster belongs to the same party as the player and is still refused, so membership
    // alone is not enough; health shows just the player's 10.
    shot.shooter = monster.GetHandle();
    EXPECT_FALSE(creature.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(creature.GetHealth(), 90.0f);

    XNonCombatant prop;
    // Updated, so its immunity is over and the refusal below comes from the missing Attackable
    // trait.
    prop.Update();
    shot.shooter = player.GetHandle();
    EXPECT_FALSE(prop.TakeDamage(&shot, nullptr, 0.0f));   // not attackable
    // Both combatants are declared after the party and so are destroyed before it; taking them out
    // first keeps it from holding pointers to dead objects. The old global is put back before the
    // local party ends.
    party.RemoveCombatant(&player, false);
    party.RemoveCombatant(&monster, false);
    g_pParty = saved;
}

}  // namespace

namespace {

// A rule action that counts its runs.
class CountingAction : public XDestructibleAction {
public:
    // The counter belongs to the test and is shared by pointer, so runs of a clone add to the same
    // number.
    explicit CountingAction(int* runs) : m_runs(runs) {}
    XDestructibleAction* Clone() const override { return new CountingAction(m_runs); }
    void Execute(XSceneObject*, XMesh*, const XRayHit*, XAmmunitionBase*) override { ++*m_runs; }

private:
    int* m_runs;
};

TEST_F(ActorDamageTest, DestructiblesFollowTheActorsHealthAndMayBlockItsDamage)
{
    int runs = 0;
    auto* follows = new XDestructible();
    follows->SetUsesAiHealth(true);
    // A decoy: because the destructible uses the actor's health, this 1000 must not show up in the
    // values below.
    follows->SetStartHealth(1000);
    auto* rule = new XDestructibleRule();
    rule->SetThreshold(50);
    rule->AddAction(new CountingAction(&runs));
    follows->AddRule(rule);
    actor.AddDestructible(follows);
    actor.AddArmor(20.0f);
    shot.damage = 60.0f;
    shot.armorRatio = 0.0f;
    // The destructible starts from health plus armour (120) and falls by the shot's damage.
    EXPECT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    // 120 - 60 = 60 is still above the rule's threshold of 50, so the action has not run. With an
    // armour ratio of 0 the actor's own health takes the whole 60.
    EXPECT_FLOAT_EQ(follows->GetHealth(), 60.0f);
    EXPECT_EQ(runs, 0);
    EXPECT_FLOAT_EQ(actor.GetHealth(), 40.0f);
    // The second 60 takes the destructible from 60 down past the threshold, which runs the action
    // once.
    EXPECT_TRUE(actor.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(actor.CountsAsDestroyed(*follows));

    XCombatant guarded;
    guarded.SetHealth(100.0f);
    auto* shield = new XDestructible();
    shield->SetBlocksAiDamage(true);
    auto* never = new XDestructibleRule();
    // A threshold that 70 health cannot reach, so the rule stays quiet and only the blocking is
    // tested.
    never->SetThreshold(-1000);
    shield->AddRule(never);
    guarded.AddDestructible(shield);
    // The shield takes the 30 and the actor reports no damage applied; its health stays at 100.
    EXPECT_FALSE(guarded.TakeDamage(nullptr, nullptr, 30.0f));
    EXPECT_FLOAT_EQ(guarded.GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(shield->GetHealth(), 70.0f);
}

TEST_F(ActorDamageTest, ActivatedOnItsRoundTheActorsScriptOpensTheDialogue)
{
    std::vector<std::pair<std::string, std::string>> calls;
    // The script notes each call in the list, which lets the test tell an activation that was
    // ignored from one that reached the script.
    actor.SetScript(new itemtest::RecordingScript(&calls));
    actor.SetHasBehavior(true);
    actor.SetState(STATE_IDLE, false);
    actor.SendEventNow(MESSAGE_OBJ_ACTIVATE, nullptr);
    EXPECT_TRUE(calls.empty()) << "standing idle, nobody to talk to";
    // Only the state differs from the activation before, so walking its waypoints is what lets the
    // same event open the dialogue.
    actor.SetState(STATE_WAYPOINTS, false);
    actor.SendEventNow(MESSAGE_OBJ_ACTIVATE, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "handleDialog");
}

}  // namespace

