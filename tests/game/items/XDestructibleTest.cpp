/*
 * Drives placed meshes that carry destructibles through damage, state changes, named triggers and
 * direct action calls, and checks the health left and the actions run. A hit enters at the mesh's
 * TakeDamage, is scaled by the modifiers of each destructible and then tested against its rules; a
 * rule that fires runs its actions, and a recording action notes the run in a list the fixture
 * shares. Delays and cool-downs follow the fixture's clocks, which the tests move by hand before
 * updating the mesh. Actions that reach the player go through a published host, set up and
 * withdrawn by a second fixture that also offers an area to spawn into.
 */
#include "ItemTestSupport.h"
#include "scene/SceneTestSupport.h"

#include "anim/XRayHit.h"
#include "core/XFileBuffer.h"
#include "support/EmitterSpawningHost.h"
#include "game/items/XDestructibleActionHost.h"
#include "game/items/XDestructibleActions.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemPickup.h"
#include "game/items/XInventoryScriptFunctions.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "scene/XDestructible.h"
#include "scene/XArea.h"
#include "scene/XLight.h"
#include "scene/XRegion.h"
#include "scene/XSoundEmitter.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <utility>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A shot as the tests want it.
class TestShot final : public XAmmunitionBase {
public:
    XObjectHandle GetShooter() const override { return shooter; }
    float GetDamage(const Vec3&) const override { return damage; }
    int GetAmmoType() const override { return kind; }
    float GetArmorRatio() const override { return 0.0f; }
    float GetResidualRate(const Vec3&) const override { return 0.0f; }
    float GetResidualDuration() const override { return 0.0f; }
    bool ResidualCausesStun() const override { return false; }
    int GetDamageMode() const override { return DAMAGE_DIRECT; }
    bool CausesDestruction() const override { return destroys; }
    float GetExplosiveForce() const override { return force; }

    XObjectHandle shooter;
    float damage = 10.0f;
    int kind = AMMO_TYPE_BULLET;
    bool destroys = true;
    float force = 0.0f;
};

// What one run of an action saw.
struct ActionRun {
    XSceneObject* target;
    bool hadHit;
    bool hadShot;
    int shotKind;
    float shotForce;
};

class RecordingAction : public XDestructibleAction {
public:
    explicit RecordingAction(std::vector<ActionRun>* runs) : m_runs(runs) {}
    // A clone writes to the same list, so the runs of a copied rule would be counted with those of
    // its source. The list isn't owned and has to outlive the last run of the action.
    XDestructibleAction* Clone() const override { return new RecordingAction(m_runs); }
    void Execute(XSceneObject* target, XMesh*, const XRayHit* hit, XAmmunitionBase* shot) override
    {
        // Kind and force are copied out of the shot during the run, as the shot may be gone when
        // the test looks; -1 and 0 stand for a run without one.
        m_runs->push_back({target, hit != nullptr, shot != nullptr, shot ? shot->GetAmmoType() : -1,
                           shot ? shot->GetExplosiveForce() : 0.0f});
    }

private:
    std::vector<ActionRun>* m_runs;
};

// A placed mesh whose damage over time the test sets.
class DotMesh : public XPlacedObjectMesh {
public:
    int GetLastHitAmmoKind() const override { return dot; }
    int dot = -1;
};

class Destructibles : public ::testing::Test {
protected:
    Destructibles()
    {
        itemtest::RegisterItemClasses();
        fixture.clocks.m_fGameTime = 10.0f;
        fixture.clocks.m_fRealTime = 10.0f;
    }

    XDestructible* AddDestructible(XPlacedObjectMesh& mesh, int health)
    {
        // The mesh takes the destructible over, so nothing here deletes it; the returned pointer
        // serves the test for as long as the mesh keeps it.
        auto* destructible = new XDestructible();
        destructible->SetStartHealth(health);
        mesh.AddDestructible(destructible);
        return destructible;
    }
    XDestructibleRule* AddRule(XDestructible& destructible, int threshold, bool once = true)
    {
        // The rule fires when a hit leaves health at or below the threshold: with 100 health and a
        // threshold of 50, it takes 50 damage. The recording action makes each firing visible as
        // one entry in runs.
        auto* rule = new XDestructibleRule();
        rule->SetThreshold(threshold);
        rule->SetTriggerOnce(once);
        rule->AddAction(new RecordingAction(&runs));
        destructible.AddRule(rule);
        return rule;
    }
    // The clocks move separately so that a test can tell which of them a timer follows; the
    // cool-down test depends on it.
    void Step(float gameSeconds, float realSeconds)
    {
        fixture.clocks.m_fGameTime += gameSeconds;
        fixture.clocks.m_fRealTime += realSeconds;
    }

    // Declared first, the registry is made before the scene and destroyed after it, so the scene's
    // objects have a registry for their whole life.
    XObjectRegistry::Scope registry;
    SceneFixture fixture;
    std::vector<ActionRun> runs;
};

TEST_F(Destructibles, TheDamageEntryFollowsThresholdsFiltersAndModifiers)
{
    struct Case {
        const char* what;
        bool once;
        std::vector<float> hits;
        std::vector<size_t> runsAfter;
    };
    // Trace for the 30-point hits against threshold 50: health goes 70, 40, 10. The second hit
    // crosses and fires; on the third a once-only rule stays at 1 run while a repeating one
    // reaches 2. A hit of 0 fires nothing even at health 40, already under the threshold.
    const Case cases[] = {
        {"a health equal to the threshold fires", true, {50.0f}, {1}},
        {"Trigger Once fires once", true, {30.0f, 30.0f, 30.0f}, {0, 1, 1}},
        {"a repeating rule fires on every later hit", false, {30.0f, 30.0f, 30.0f}, {0, 1, 2}},
        {"a hit of 0 fires nothing", false, {0.0f, 60.0f, 0.0f}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        runs.clear();
        XPlacedObjectMesh mesh;
        XDestructible* destructible = AddDestructible(mesh, 100);
        AddRule(*destructible, 50, c.once);
        for (size_t i = 0; i < c.hits.size(); ++i) {
            EXPECT_TRUE(mesh.TakeDamage(nullptr, nullptr, c.hits[i])) << c.what;
            EXPECT_EQ(runs.size(), c.runsAfter[i]) << c.what << " hit " << i;
        }
    }
}

TEST_F(Destructibles, OneRunningDamageValueCrossesTheDestructibles)
{
    XPlacedObjectMesh mesh;
    XDestructible* first = AddDestructible(mesh, 100);
    // The modifier sits on the first destructible only, yet both lose 20: the shot's 10 is doubled
    // there, and the doubled value moves on to the destructible added after it.
    auto* doubling = new XDestructibleModifierDamageScale();
    doubling->SetAmmoScale(2.0f);
    first->AddModifier(doubling);
    XDestructible* second = AddDestructible(mesh, 100);
    TestShot shot;
    shot.damage = 10.0f;
    // With a shot given, the damage is what the shot reports; the 0 passed as the last argument is
    // not used.
    EXPECT_TRUE(mesh.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(first->GetHealth(), 80.0f);
    EXPECT_FLOAT_EQ(second->GetHealth(), 80.0f);

    // Plasma is not the modifier's kind: both take the plain damage.
    shot.kind = AMMO_TYPE_PLASMA;
    mesh.TakeDamage(&shot, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(first->GetHealth(), 70.0f);
    EXPECT_FLOAT_EQ(second->GetHealth(), 70.0f);
}

TEST_F(Destructibles, AGuardedSubMeshIgnoresOtherHitsButTakesSplash)
{
    XPlacedObjectMesh mesh;
    XDestructible* lid = AddDestructible(mesh, 100);
    lid->SetSubmesh("Lid");
    XRayHit hit;   // names no sub-mesh
    mesh.TakeDamage(nullptr, &hit, 30.0f);
    EXPECT_FLOAT_EQ(lid->GetHealth(), 100.0f);
    // A null hit means splash, which has no sub-mesh to compare with "Lid", so the same 30 points
    // now count.
    mesh.TakeDamage(nullptr, nullptr, 30.0f);
    EXPECT_FLOAT_EQ(lid->GetHealth(), 70.0f);
}

TEST_F(Destructibles, TheAmmoFilterStopsTheRuleNotTheDamage)
{
    XPlacedObjectMesh mesh;
    XDestructible* destructible = AddDestructible(mesh, 100);
    XDestructibleRule* rule = AddRule(*destructible, 90, false);
    // The second argument, 1, shuts this kind out. Plasma takes health to 80, under the threshold
    // of 90, and still fires nothing; the 5 points of splash then fire the rule at 75.
    rule->SetAmmoFilter(AMMO_TYPE_PLASMA, 1);
    TestShot plasma;
    plasma.kind = AMMO_TYPE_PLASMA;
    plasma.damage = 20.0f;
    mesh.TakeDamage(&plasma, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(destructible->GetHealth(), 80.0f);
    EXPECT_TRUE(runs.empty());
    mesh.TakeDamage(nullptr, nullptr, 5.0f);   // splash: no shot to filter
    EXPECT_EQ(runs.size(), 1u);
    // -1, the kind of a hit without a shot, is accepted although a filter is set; 8 and -2 are
    // refused although the filter was never told about them.
    EXPECT_TRUE(rule->AcceptsAmmoType(-1));
    EXPECT_FALSE(rule->AcceptsAmmoType(8));
    EXPECT_FALSE(rule->AcceptsAmmoType(-2));
}

TEST_F(Destructibles, ShotsThatCauseNoDestructionPassOverPropsUnlessAllowed)
{
    XPlacedObjectMesh mesh;
    XDestructible* plain = AddDestructible(mesh, 100);
    XDestructible* allowing = AddDestructible(mesh, 100);
    allowing->SetNonDestructibleAmmoCanDestroy(true);
    TestShot shot;
    shot.destroys = false;
    // Each destructible judges such a shot by its own setting, so one hit on one mesh can take 10
    // from the second and nothing from the first.
    mesh.TakeDamage(&shot, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(plain->GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(allowing->GetHealth(), 90.0f);
}

TEST_F(Destructibles, BlockingNeedsARuleTheDamageReachedAndAHiddenObjectTakesNothing)
{
    XPlacedObjectMesh mesh;
    XDestructible* destructible = AddDestructible(mesh, 100);
    destructible->SetBlocksAiDamage(true);
    // The threshold of 0 is not reached in this test, so the rule stays unspent, which the
    // blocking below needs.
    AddRule(*destructible, 0);
    // The scale applies to the shot's kind. The first hit is a bullet and comes out as 0, while
    // the later hit has no shot, isn't scaled and takes its full 10.
    auto* nothing = new XDestructibleModifierDamageScale();
    nothing->SetAmmoScale(0.0f);
    destructible->AddModifier(nothing);
    TestShot shot;
    // Scaled to 0: nothing changes and the result stands.
    EXPECT_TRUE(mesh.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(destructible->GetHealth(), 100.0f);
    // Unscaled damage reaches the unspent rule: the owner's own damage is blocked.
    EXPECT_FALSE(mesh.TakeDamage(nullptr, nullptr, 10.0f));
    EXPECT_FLOAT_EQ(destructible->GetHealth(), 90.0f);

    // False has several causes: damage blocked for the owner above, a mesh without destructibles
    // here, and a hidden mesh below. Only the health shows whether the destructible was hurt.
    XPlacedObjectMesh bare;
    EXPECT_FALSE(bare.TakeDamage(nullptr, nullptr, 10.0f));
    mesh.SetVisible(false, true);
    EXPECT_FALSE(mesh.TakeDamage(nullptr, nullptr, 10.0f));
    EXPECT_FLOAT_EQ(destructible->GetHealth(), 90.0f);
}

TEST_F(Destructibles, ADelayRunsOnceAfterTheLastTriggerWithWhatTheShotWas)
{
    XPlacedObjectMesh mesh;
    XDestructible* destructible = AddDestructible(mesh, 100);
    XDestructibleRule* rule = AddRule(*destructible, 0, false);
    rule->SetTimeDelay(2.0f);
    {
        TestShot shot;
        shot.kind = AMMO_TYPE_MISSILE;
        shot.force = 40.0f;
        // The shot lives only to the end of this block, so a rule with a delay can't keep a
        // pointer to it and has to note its kind and force at the trigger.
        rule->Trigger(&mesh, nullptr, nullptr, &shot);
    }   // the shot ends before the delay has passed
    Step(1.0f, 1.0f);
    // A trigger during the wait starts the two seconds again: set at 10, restarted at 11, due at
    // 13. The check at 12.9 is past the first due time and still finds no run.
    rule->Trigger(&mesh, nullptr, nullptr, nullptr);
    TestShot later;
    later.kind = AMMO_TYPE_NAPALM;
    later.force = 12.0f;
    rule->Trigger(&mesh, nullptr, nullptr, &later);
    Step(1.9f, 1.9f);
    mesh.Update();
    EXPECT_TRUE(runs.empty());
    Step(0.1f, 0.1f);
    mesh.Update();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].target, &mesh);
    EXPECT_TRUE(runs[0].hadShot);
    EXPECT_EQ(runs[0].shotKind, AMMO_TYPE_NAPALM);
    EXPECT_FLOAT_EQ(runs[0].shotForce, 12.0f);
    // A repeating rule doesn't arm its delay again by itself; without a new trigger nothing more
    // runs.
    Step(5.0f, 5.0f);
    mesh.Update();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(Destructibles, EveryAcceptedTriggerIsBroadcastAndACoolDownIgnoresTriggersSilently)
{
    // An object of the party with behaviour receives the world's broadcasts.
    auto* listener = new XPlacedObjectMesh();
    listener->SetTraitText("AI.Has Behavior", "true");
    fixture.scene.GetParty().AddChild(listener);
    // Counted after the listener has joined the scene, so that events from its setup aren't taken
    // for broadcasts.
    const int queuedBefore = registry.Get().GetQueuedEventCount();

    XPlacedObjectMesh mesh;
    XDestructible* destructible = AddDestructible(mesh, 100);
    XDestructibleRule* rule = AddRule(*destructible, 0, false);
    rule->SetName("Burst");
    rule->SetRetriggerTime(5.0f);
    rule->Trigger(&mesh, nullptr, nullptr, nullptr);
    EXPECT_EQ(runs.size(), 1u);
    const int queuedAfterOne = registry.Get().GetQueuedEventCount();
    EXPECT_EQ(queuedAfterOne, queuedBefore + 1);

    // The cool-down runs on the real clock: after 4.9 real seconds triggers are still ignored, and
    // the step of 0.0 game and 0.1 real seconds below ends it, though game time has moved by only
    // 1.
    Step(1.0f, 4.9f);
    mesh.Update();
    rule->Trigger(&mesh, nullptr, nullptr, nullptr);
    mesh.TriggerNamedRules("Burst", false);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(registry.Get().GetQueuedEventCount(), queuedAfterOne);

    Step(0.0f, 0.1f);
    mesh.Update();
    mesh.TriggerNamedRules("Burst", false);
    EXPECT_EQ(runs.size(), 2u);
    mesh.TriggerNamedRules("burst", false);   // names are byte for byte
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(Destructibles, StateRulesMatchNamesInAnyCaseAndTheDamageOverTimeFilter)
{
    DotMesh mesh;
    XDestructible* destructible = AddDestructible(mesh, 100);
    destructible->SetDestructible(false);   // state rules still run
    // Health stays at 100 in this test, so with a threshold of -1000 a run can come only from the
    // state.
    XDestructibleRule* death = AddRule(*destructible, -1000);
    death->SetOnState("state_death");
    XDestructibleRule* unknown = AddRule(*destructible, -1000);
    unknown->SetOnState("STATE_NOT_A_STATE");
    death->SetAmmoFilter(AMMO_TYPE_POISON, 1);

    // The filter is compared with the mesh's damage over time, as a state change brings no shot.
    // While that is poison, entering death runs nothing and leaves the rule unspent, so it can
    // still fire later.
    mesh.dot = AMMO_TYPE_POISON;
    mesh.SetState(STATE_DEATH, false);
    EXPECT_TRUE(runs.empty());
    mesh.dot = -1;
    // Going to idle runs nothing, as the rule names death; it also makes the next SetState a fresh
    // entry into death.
    mesh.SetState(STATE_IDLE, false);
    EXPECT_TRUE(runs.empty());
    mesh.SetState(STATE_DEATH, false);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(death->IsSpent());
    mesh.SetState(STATE_DEATH, false);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_FALSE(unknown->IsSpent());
}

TEST_F(Destructibles, ClonesAreDeepAndUnspentAndResetRestoresHealthAndRules)
{
    XPlacedObjectMesh source;
    XDestructible* destructible = AddDestructible(source, 100);
    destructible->AddModifier(new XDestructibleModifierDamageScale());
    XDestructibleRule* rule = AddRule(*destructible, 50);
    // The groups count letters from A as 0, which makes 10 the letter K.
    rule->SetTrackingGroup(10);   // "K"
    // The hit of 60 leaves 40, under the threshold of 50, so the source is both damaged and spent
    // when it is copied.
    source.TakeDamage(nullptr, nullptr, 60.0f);
    ASSERT_TRUE(rule->IsSpent());

    XPlacedObjectMesh copy;
    copy.CopyTraitsFrom(source);
    ASSERT_EQ(copy.GetDestructibles().GetCount(), 1);
    const XDestructible& cloned = *copy.GetDestructibles().GetHead()->value;
    EXPECT_NE(&cloned, destructible);
    // The copy begins at the start health of 100, not at the source's 40, and its rule is a new,
    // unspent object.
    EXPECT_FLOAT_EQ(cloned.GetHealth(), 100.0f);
    EXPECT_EQ(cloned.GetModifiers().GetCount(), 1);
    ASSERT_EQ(cloned.GetRules().GetCount(), 1);
    EXPECT_FALSE(cloned.GetRules().GetHead()->value->IsSpent());
    EXPECT_NE(cloned.GetRules().GetHead()->value.Get(), rule);
    EXPECT_EQ(copy.GetTrackingLetter(), 'K');

    source.Reset();
    EXPECT_FLOAT_EQ(destructible->GetHealth(), 100.0f);
    EXPECT_FALSE(rule->IsSpent());
}

TEST_F(Destructibles, RecordsRoundTripByteForByte)
{
    XDestructible destructible;
    destructible.SetName("Crate");
    destructible.SetStartHealth(75);
    destructible.SetSubmesh("Lid");
    auto* scale = new XDestructibleModifierDamageScale();
    scale->SetAmmoType(AMMO_TYPE_MISSILE);
    scale->SetAmmoScale(3.0f);
    destructible.AddModifier(scale);
    auto* rule = new XDestructibleRule();
    rule->SetThreshold(10);
    rule->SetAmmoFilter(2, 7);
    auto* splash = new XDestructibleActionSplashDamage();
    splash->Set(40.0f, 6.0f, 3.0f);
    rule->AddAction(splash);
    auto* gibs = new XDestructibleActionSpawnGibs();
    gibs->SetGibNames({"GibA", "GibB"});
    rule->AddAction(gibs);
    destructible.AddRule(rule);

    // The record is saved, loaded and saved again, and the two byte strings are compared; a trait
    // that loading drops or alters shows up there without a check of its own.
    XFileBuffer first;
    destructible.Save(first);
    std::string bytes(reinterpret_cast<const char*>(first.GetBuffer()), first.GetPosition());
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    std::unique_ptr<XDestructible> loaded(XDestructible::CreateFromStream(stream));
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(loaded->GetHealth(), 75.0f);
    XFileBuffer second;
    loaded->Save(second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.GetBuffer()), second.GetPosition()), bytes);
}

// ---- actions ---------------------------------------------------------------------------------

// A script that records what each handler was given.
class TypedScript : public XObjectScript {
public:
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return true; }
    bool CallHandler(const char* name) override { return Add(name, "none"); }
    bool CallHandlerWithObject(const char* name, XSceneObject*) override { return Add(name, "object"); }
    bool CallHandlerWithNumber(const char* name, int32_t value) override
    {
        return Add(name, "number " + std::to_string(value));
    }
    bool CallHandlerWithBool(const char* name, bool value) override
    {
        return Add(name, std::string("bool ") + (value ? "true" : "false"));
    }
    bool CallHandlerWithString(const char* name, const char* text) override
    {
        return Add(name, std::string("string ") + text);
    }
    std::vector<std::string> calls;

private:
    bool Add(const char* name, const std::string& value)
    {
        // Each call is kept as name, type and value in one string, so a test sees which of the
        // handler calls was chosen as well as what it passed.
        calls.push_back(std::string(name) + " " + value);
        return true;
    }
};

TEST(DestructibleActionRunScript, TheArgumentIsTypedByItsText)
{
    // Digits alone become a number, so "007" is 7 and an overlong number stops at the largest
    // 32-bit value; a sign or a point makes the text a string. Only lower-case true and false are
    // booleans, so "True" stays a string.
    const struct {
        const char* argument;
        const char* call;
    } cases[] = {
        {"007", "f number 7"},   {"True", "f string True"}, {"true", "f bool true"},
        {"false", "f bool false"}, {"-1", "f string -1"},   {"1.5", "f string 1.5"},
        {"", "f none"},           {"99999999999", "f number 2147483647"},
    };
    for (const auto& c : cases) {
        TypedScript script;
        XDestructibleActionRunScript::CallWithArgument(script, "f", c.argument);
        ASSERT_EQ(script.calls.size(), 1u) << c.argument;
        EXPECT_EQ(script.calls[0], c.call) << c.argument;
    }
}

TEST_F(Destructibles, SplashDamageFallsOffToNothingAtTheRangeAndSparesItsSource)
{
    auto place = [&](const char* name, float x) {
        auto* mesh = new XPlacedObjectMesh();
        mesh->SetName(name);
        mesh->SetPosition(Vec3{x, 0.0f, 0.0f}, true);
        AddDestructible(*mesh, 100);
        fixture.scene.GetWorldSpawnMgr().AddChild(mesh);
        return mesh;
    };
    XPlacedObjectMesh* centre = place("centre", 0.0f);
    XPlacedObjectMesh* twin = place("twin", 0.0f);
    XPlacedObjectMesh* half = place("half", 3.0f);
    XPlacedObjectMesh* edge = place("edge", 6.0f);
    XDestructibleActionSplashDamage splash;
    // The damage falls in a straight line from 40 at the centre to 0 at range 6: at 3 it is 40 *
    // (1 - 3/6) = 20, leaving 80. The twin at distance 0 takes the full 40, so the centre is
    // spared for being the source, not for where it stands.
    splash.Set(40.0f, 6.0f, 0.0f);
    splash.Execute(centre, nullptr, nullptr, nullptr);
    auto health = [](XPlacedObjectMesh* mesh) { return mesh->GetDestructibles().GetHead()->value->GetHealth(); };
    EXPECT_FLOAT_EQ(health(centre), 100.0f);
    EXPECT_FLOAT_EQ(health(twin), 60.0f);
    EXPECT_FLOAT_EQ(health(half), 80.0f);
    EXPECT_FLOAT_EQ(health(edge), 100.0f);
}

// The scene keeps its meshes between splashes: what changed in between counts at the next.
TEST_F(Destructibles, EachSplashSeesTheMeshesAsTheyStandThen)
{
    auto place = [&](XObjectMgr& manager, const char* name, float x, bool destructible) {
        auto* mesh = new XPlacedObjectMesh();
        mesh->SetName(name);
        mesh->SetPosition(Vec3{x, 0.0f, 0.0f}, true);
        if (destructible)
            AddDestructible(*mesh, 100);
        manager.AddChild(mesh);
        return mesh;
    };
    // Reads the head of the mesh's list, so it may be asked only of a mesh with a destructible;
    // plain qualifies only after it has gained one.
    auto health = [](XPlacedObjectMesh* mesh) { return mesh->GetDestructibles().GetHead()->value->GetHealth(); };
    XObjectMgr& spawned = fixture.scene.GetWorldSpawnMgr();
    XPlacedObjectMesh* centre = place(spawned, "centre", 0.0f, true);
    XPlacedObjectMesh* near = place(spawned, "near", 1.0f, true);
    XPlacedObjectMesh* doomed = place(spawned, "doomed", 1.0f, true);
    XPlacedObjectMesh* plain = place(spawned, "plain", 1.0f, false);
    XPlacedObjectMesh* far = place(spawned, "far", 20.0f, true);
    XDestructibleActionSplashDamage splash;
    // At distance 1 of 5 a splash does 10 * (1 - 1/5) = 8, so one splash leaves 92 and two leave
    // 84.
    splash.Set(10.0f, 5.0f, 0.0f);
    splash.Execute(centre, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(health(near), 92.0f);
    EXPECT_FLOAT_EQ(health(far), 100.0f);

    // This mesh was within reach of the first splash; the second must not touch it through
    // anything the scene kept from then.
    spawned.DestroyChild(doomed);
    XPlacedObjectMesh* late = place(spawned, "late", 1.0f, true);
    AddDestructible(*plain, 100);              // a mesh that gains a destructible
    far->SetPosition(Vec3{0.0f, 1.0f, 0.0f}, true);  // and one that moves into range
    splash.Execute(centre, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(health(near), 84.0f);
    EXPECT_FLOAT_EQ(health(late), 92.0f);
    EXPECT_FLOAT_EQ(health(plain), 92.0f);
    EXPECT_FLOAT_EQ(health(far), 92.0f);
    EXPECT_FLOAT_EQ(health(centre), 100.0f);
}

TEST_F(Destructibles, TwoExplodingObjectsDoNotSetEachOtherOffForever)
{
    auto place = [&](const char* name, float x) {
        auto* mesh = new XPlacedObjectMesh();
        mesh->SetName(name);
        mesh->SetPosition(Vec3{x, 0.0f, 0.0f}, true);
        XDestructible* destructible = AddDestructible(*mesh, 1000000);
        auto* rule = new XDestructibleRule();
        // The threshold equals the start health, so even the hit of 1 fires the rule, and health
        // this large never runs out here.
        rule->SetThreshold(1000000);
        rule->SetTriggerOnce(false);
        auto* splash = new XDestructibleActionSplashDamage();
        splash->Set(10.0f, 5.0f, 0.0f);
        rule->AddAction(splash);
        // Added after the splash, so it records only once the splash and what it set off are done:
        // a's second run comes first, then b's, then a's first.
        rule->AddAction(new RecordingAction(&runs));
        destructible->AddRule(rule);
        fixture.scene.GetWorldSpawnMgr().AddChild(mesh);
        return mesh;
    };
    XPlacedObjectMesh* a = place("a", 0.0f);
    place("b", 1.0f);
    a->TakeDamage(nullptr, nullptr, 1.0f);
    // a splashes b; b's splash hits a, whose second splash spares b, which is still exploding.
    EXPECT_EQ(runs.size(), 3u);
}

TEST_F(Destructibles, SubmeshVisibilityWithNothingToChangeNotifiesNoController)
{
    XPlacedObjectMesh mesh;
    XDestructibleActionSubmeshVisibility hide;
    hide.Set(false, true, "");
    // Hidden already, so the action finds nothing to change and the scene host hears nothing. The
    // direct SetVisible() calls add no notification either, since the count at the end is exactly
    // 1.
    mesh.SetVisible(false, true);
    hide.Execute(&mesh, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::count(fixture.host.calls.begin(), fixture.host.calls.end(), "NotifySceneChanged"), 0);
    mesh.SetVisible(true, true);
    hide.Execute(&mesh, nullptr, nullptr, nullptr);
    EXPECT_FALSE(mesh.IsVisible());
    EXPECT_EQ(std::count(fixture.host.calls.begin(), fixture.host.calls.end(), "NotifySceneChanged"), 1);
}

TEST_F(Destructibles, SpawnPlacementsOfEveryType)
{
    XPlacedObjectMesh target;
    Mat4 world;
    // The rows turn the object a quarter round Z and scale it by 2, so its X axis points along
    // world +Y. An offset of 1 on X becomes (0, 2, 0) and lands at (10, 22, 30).
    world.SetRow(0, Vec3{0.0f, 2.0f, 0.0f});
    world.SetRow(1, Vec3{-2.0f, 0.0f, 0.0f});
    world.SetRow(2, Vec3{0.0f, 0.0f, 2.0f});
    world.SetTranslation(Vec3{10.0f, 20.0f, 30.0f});
    target.SetTransform(world, true);
    XPlacement offset(Vec3{1.0f, 0.0f, 0.0f});
    XDestructibleActionSpawnParticles action;
    XRayHit hit;
    hit.m_point = Vec3{5.0f, 5.0f, 5.0f};
    hit.m_normal = Vec3{1.0f, 0.0f, 0.0f};

    auto near = [](const Vec3& a, const Vec3& b) { return (a - b).Length() < 1e-4f; };
    XPlacement out;
    // From a hit, the offset's 1 moves the point from x 5 to 6; the object's turn and scale, which
    // would give 2 along Y, play no part.
    action.SetSpawn(SPAWN_PLACEMENT_FROM_HIT_LOCATION, offset);
    action.GetSpawnPlacement(&target, nullptr, &hit, out);
    EXPECT_TRUE(near(out.GetPosition(), Vec3{6.0f, 5.0f, 5.0f}));
    EXPECT_TRUE(near(out.matrix.GetRow(2), Vec3{1.0f, 0.0f, 0.0f}));   // +Z turned onto the normal

    // Without a hit, and from the object: the offset in the object's frame.
    for (const XRayHit* given : {static_cast<const XRayHit*>(nullptr)}) {
        action.GetSpawnPlacement(&target, nullptr, given, out);
        EXPECT_TRUE(near(out.GetPosition(), Vec3{10.0f, 22.0f, 30.0f}));
    }
    action.SetSpawn(SPAWN_PLACEMENT_FROM_OBJECT, offset);
    action.GetSpawnPlacement(&target, nullptr, &hit, out);
    EXPECT_TRUE(near(out.GetPosition(), Vec3{10.0f, 22.0f, 30.0f}));
    // The same placement with the scale taken out: row 0 is (0, 1, 0) where the object's is (0, 2,
    // 0).
    action.GetUnscaledPlacement(&target, nullptr, &hit, out);
    EXPECT_TRUE(near(out.matrix.GetRow(0), Vec3{0.0f, 1.0f, 0.0f}));

    // With a null second argument the bone placement comes out as the offset alone, without the
    // object's transform.
    action.SetSpawn(SPAWN_PLACEMENT_FROM_BONE, offset);
    action.GetSpawnPlacement(&target, nullptr, &hit, out);
    EXPECT_TRUE(near(out.GetPosition(), Vec3{1.0f, 0.0f, 0.0f}));

    // A type outside the known ones leaves the output as it came in, so a caller has to start from
    // a placement it can accept.
    action.SetSpawn(7, offset);
    XPlacement untouched;
    action.GetSpawnPlacement(&target, nullptr, &hit, untouched);
    EXPECT_TRUE(untouched == XPlacement());
}

TEST(DestructibleActionSpawnGibs, CountsAndNamesStayInsideWhatTheDataGives)
{
    XDestructibleActionSpawnGibs gibs;
    gibs.SetGibCount(3, 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gibs.DrawGibCount(), 3);
    // A lowest count above the highest gives no gibs, instead of a number from 2 to 4.
    gibs.SetGibCount(4, 2);
    EXPECT_EQ(gibs.DrawGibCount(), 0);
    gibs.SetGibCount(1, 5);
    for (int i = 0; i < 20; ++i) {
        const int count = gibs.DrawGibCount();
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 5);
    }
    // Taken in order, the index is the gib's number modulo the number of names, so with two names
    // gib 2 starts again at 0. With false the index is drawn, and only its range can be checked.
    const int sequence[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(XDestructibleActionSpawnGibs::NameIndexOf(i, 2, true), sequence[i]);
    for (int i = 0; i < 20; ++i) {
        const int drawn = XDestructibleActionSpawnGibs::NameIndexOf(i, 3, false);
        EXPECT_GE(drawn, 0);
        EXPECT_LT(drawn, 3);
    }
    // Without names there is nothing to pick, and -1 says so; a caller must test for it before
    // indexing.
    EXPECT_EQ(XDestructibleActionSpawnGibs::NameIndexOf(0, 0, true), -1);
}

}  // namespace

namespace {

TEST_F(Destructibles, RunDestructibleRuleTriggersEveryRuleOfThatNameOnAnObjectTheScriptNames)
{
    RegisterInventoryScriptFunctions();
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    XPlacedObjectMesh mesh;
    XDestructible* first = AddDestructible(mesh, 100);
    XDestructibleRule* spent = AddRule(*first, 0);
    spent->SetName("Open");
    spent->SetSpent(true);   // named triggers run spent rules too
    // This rule is the control: the mesh has three rules and sees two runs, so it is the name that
    // did the choosing.
    AddRule(*first, 0)->SetName("Other");
    AddRule(*AddDestructible(mesh, 100), 0)->SetName("Open");
    lua_pushlightuserdata(state, HandleToScriptValue(XObjectHandle::Of(&mesh)));
    lua_setglobal(state, "crate");

    ASSERT_EQ(luaL_dostring(state, "RunDestructibleRule(crate, 'Open')"), LUA_OK) << lua_tostring(state, -1);
    EXPECT_EQ(runs.size(), 2u);
    // A name that finds no object is a Lua error, not a silent miss, so the script stops and runs
    // stays at 2.
    EXPECT_NE(luaL_dostring(state, "RunDestructibleRule('NoSuchObject', 'Open')"), LUA_OK);
    EXPECT_EQ(runs.size(), 2u);
    lua_close(state);
}

}  // namespace

namespace {

TEST_F(Destructibles, SpawnDynLightAddsAFadingLightNamedAfterTheActionToTheScene)
{
    XPlacedObjectMesh target;
    target.SetPosition(Vec3{1.0f, 2.0f, 3.0f}, true);
    XDestructibleActionSpawnDynLight flash;
    flash.SetName("Flash");
    ASSERT_TRUE(flash.SetTraitText("Spawn Type", "From Object"));
    flash.Execute(&target, nullptr, nullptr, nullptr);
    XLight* light = nullptr;
    // XCast gives null for a child of another class, so this keeps the first light and passes over
    // later ones.
    for (const auto& child : fixture.scene.GetWorldSpawnMgr().GetChildren())
        light = light ? light : XCast<XLight>(child.Get());
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->GetName(), "Flash");
    EXPECT_TRUE(light->IsFading());
    EXPECT_LT((light->GetPosition() - Vec3{1.0f, 2.0f, 3.0f}).Length(), 1e-4f);
}

}  // namespace

// ---- the actions that reach the local player -------------------------------------------------

namespace {

// The game above the items: campaign play and a local player with a streak, a multiplier and
// a score it records.
class PlayerHost : public XDestructibleActionHost {
public:
    bool IsCampaignMode() const override { return campaign; }
    // The null check matters: player starts as null, and without the check a null object would
    // count as the local player.
    bool IsLocalPlayer(const XSceneObject* object) const override { return object && object == player; }
    int GetLocalPlayerStreakCount() const override { return streak; }
    int GetLocalPlayerScoreMultiplierLevel() const override { return multiplier; }
    int GetLocalPlayerSkillLevel(int skill) const override { return skill == SKILL_TYPE_BARKSKIN ? barkskin : 0; }
    void AddLocalPlayerScore(int category, int points) override { scores.emplace_back(category, points); }
    void PlayMainHudFadeText(const char* id, float duration, float fadeTime) override
    {
        fadeTexts.push_back(std::string(id) + " " + std::to_string(duration) + " " + std::to_string(fadeTime));
    }

    bool campaign = true;
    const XSceneObject* player = nullptr;
    int streak = 0;
    int multiplier = 0;
    int barkskin = 0;
    std::vector<std::pair<int, int>> scores;
    std::vector<std::string> fadeTexts;
};

// The scene host, with the emitters spawned by name.
using EmitterHost = EmitterSpawningHost;

class PlayerActions : public Destructibles {
protected:
    PlayerActions()
    {
        // The hosts are in place before a test body runs, but no area is entered yet, because some
        // tests check what happens without one.
        XDestructibleActionHost::Publish(&player);
        fixture.scene.SetHost(&emitters);
        auto* region = new XRegion;
        region->SetName("Harbor");
        area = new XArea;
        area->SetName("Dock");
        region->AddChild(area);
        fixture.scene.GetRegions().AddChild(region);
    }
    ~PlayerActions() override
    {
        // The order matters: the area is left while the test's hosts still stand, then the scene
        // gets back the fixture's host and the published pointer is cleared, because player and
        // emitters are destroyed before the base fixture's scene.
        fixture.scene.SetCurrentArea(nullptr, 0);
        fixture.scene.SetHost(&fixture.host);
        XDestructibleActionHost::Publish(nullptr);
    }
    bool EnterArea() { return fixture.scene.SetCurrentArea(area, 0); }
    // Null means either an index past the last child or a child that is not a placed mesh.
    XPlacedObjectMesh* Spawned(int index) const
    {
        int i = 0;
        for (const auto& child : area->GetSpawnContainer().GetChildren())
            if (i++ == index)
                return XCast<XPlacedObjectMesh>(child.Get());
        return nullptr;
    }
    static std::vector<std::string> Names(const XObjectMgr& manager)
    {
        std::vector<std::string> names;
        for (const auto& child : manager.GetChildren())
            names.emplace_back(child->GetName());
        return names;
    }

    PlayerHost player;
    EmitterHost emitters;
    XArea* area = nullptr;
};

}  // namespace

TEST(DestructibleStreakLevels, TheNextCountDecidesTheLevel)
{
    // The levels begin at streaks 4, 9 and 24, that is, when the next count would be 5, 10 or 25.
    // INT_MAX has no next int and must still come out as level 3, and a negative streak stays at
    // level 0.
    const struct {
        int streak, level;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {23, 2}, {24, 3}, {1000, 3}, {-7, 0}, {INT_MAX, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(StreakLevelOf(c.streak), c.level) << c.streak;
}

// The score of the streak's level goes to the player's category, its particle and then the
// multiplier's at the unscaled placement; only in the campaign, and never for the player's own
// shot when the player cannot trigger it.
TEST_F(PlayerActions, PopupScoreScoresByStreakAndMultiplier)
{
    XPlacedObjectMesh crate;
    XDestructibleActionPopupScore popup;
    for (int level = 0; level < 4; ++level)
        popup.SetLevel(level, ("pop" + std::to_string(level)).c_str(), 10 * (level + 1));
    popup.SetMultiplierParticles("x2", "x3");
    popup.SetLevelBased(true);
    popup.SetCategory(SCORE_CATEGORY_TIME);
    // The multiplier adds its own particle but doesn't scale the points: at streak 8 with
    // multiplier 1 both pop1 and x2 appear, and the score is still level 1's 20.
    const struct {
        int streak, multiplier;
        std::vector<std::string> emitters;
        int points;
    } cases[] = {
        {4, 0, {"pop1"}, 20},
        {8, 1, {"pop1", "x2"}, 20},
        {9, 2, {"pop2", "x3"}, 30},
        {24, 3, {"pop3"}, 40},   // no particle past triple
    };
    for (const auto& c : cases) {
        player.streak = c.streak;
        player.multiplier = c.multiplier;
        emitters.emitters.clear();
        player.scores.clear();
        popup.Execute(&crate, nullptr, nullptr, nullptr);
        EXPECT_EQ(emitters.emitters, c.emitters) << c.streak;
        ASSERT_EQ(player.scores.size(), 1u);
        EXPECT_EQ(player.scores[0], std::make_pair(int(SCORE_CATEGORY_TIME), c.points));
    }

    popup.SetLevelBased(false);
    player.streak = 24;
    player.scores.clear();
    popup.Execute(&crate, nullptr, nullptr, nullptr);
    EXPECT_EQ(player.scores.back().second, 10);   // level 0 whatever the streak

    XPlacedObjectMesh shooter;
    // The same object is now local player and shooter, so the shot is the player's own; clearing
    // player further down turns the same shot into someone else's.
    player.player = &shooter;
    TestShot shot;
    shot.shooter = shooter.GetHandle();
    popup.SetPlayerCantTrigger(true);
    player.scores.clear();
    popup.Execute(&crate, nullptr, nullptr, &shot);
    EXPECT_TRUE(player.scores.empty());
    player.player = nullptr;   // someone else's shot scores
    popup.Execute(&crate, nullptr, nullptr, &shot);
    EXPECT_EQ(player.scores.size(), 1u);

    player.campaign = false;
    player.scores.clear();
    popup.Execute(&crate, nullptr, nullptr, nullptr);
    EXPECT_TRUE(player.scores.empty());
    XDestructibleActionHost::Publish(nullptr);   // no game above: nothing
    popup.Execute(&crate, nullptr, nullptr, nullptr);
    EXPECT_TRUE(player.scores.empty());
}

// The pickup of the streak's level lands in the scene's own objects, with or without an area.
TEST_F(PlayerActions, ComboPickupsFollowTheStreak)
{
    XPlacedObjectMesh crate;
    XDestructibleActionSpawnComboPickup combo;
    combo.SetItemName(0, "Small");
    combo.SetItemName(1, "Medium");
    combo.SetItemName(2, "Large");
    XObjectMgr& spawned = fixture.scene.GetWorldSpawnMgr();
    const size_t before = spawned.GetChildren().GetCount();
    // Streaks 8, 9, 24 and 0 give levels 1, 2, 3 and 0, hence the order Medium, Large, nothing,
    // Small.
    for (int streak : {8, 9, 24, 0}) {
        player.streak = streak;
        combo.Execute(&crate, nullptr, nullptr, nullptr);
    }
    std::vector<std::string> names = Names(spawned);
    // What was in the container before the loop stands at the front, so cutting that many names
    // leaves the new pickups in order.
    names.erase(names.begin(), names.begin() + long(before));
    // 24 is level 3, whose name is empty: nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"Medium", "Large", "Small"}));
    ASSERT_TRUE(EnterArea());   // the area change clears the scene's spawned objects
    // Counted afresh, since entering the area emptied the container. The streak is still 0 from
    // the loop, so one more pickup is added, to the scene's objects and not to the area's.
    const size_t entered = spawned.GetChildren().GetCount();
    combo.Execute(&crate, nullptr, nullptr, nullptr);
    EXPECT_EQ(spawned.GetChildren().GetCount(), entered + 1);
    EXPECT_TRUE(area->GetSpawnContainer().GetChildren().IsEmpty());
}

// Armour only for a player with Barkskin; the score multiplier only in the campaign.
TEST_F(PlayerActions, SpawnPickupHoldsBackArmourAndTheMultiplierOutsideTheirCases)
{
    struct TestInventory : XInventory {
        void Add(XItemPickup* item) { m_pickups.Add(item); }
    } inventory;
    auto* armor = new XItemPickupGame();
    armor->SetName("Bark");
    ASSERT_TRUE(armor->SetTraitText("Pickup.Type", "Armor"));
    inventory.Add(armor);
    auto multiplier = std::make_unique<XItemPowerup>();
    multiplier->SetName("Multiplier");
    ASSERT_TRUE(multiplier->SetTraitText("Powerup.Type", "Score Multiplier"));
    auto* level = new XItemPowerupLevel();
    level->SetName("Double");
    // The type is set on the powerup, not on the level the action names, so the action has to
    // follow this link to see that it is the score multiplier.
    level->SetPowerup(multiplier.get());
    inventory.Add(level);
    // The inventory is a local, so the global may point at it only during this test; the old
    // pointer is kept and put back at the end.
    XInventory* const published = std::exchange(g_pInventory, &inventory);
    ASSERT_TRUE(EnterArea());
    XPlacedObjectMesh crate;
    XDestructibleActionSpawnPickup spawn;
    // The two conditions are separate: armour asks for the skill and appears outside the campaign
    // too; the multiplier asks for the campaign and appears without the skill.
    const struct {
        const char* item;
        int barkskin;
        bool campaign;
        bool spawned;
    } cases[] = {
        {"Bark", 0, true, false}, {"Bark", 1, false, true}, {"Double", 0, false, false}, {"Double", 0, true, true},
    };
    for (const auto& c : cases) {
        player.barkskin = c.barkskin;
        player.campaign = c.campaign;
        const int before = area->GetSpawnContainer().GetChildren().GetCount();
        spawn.SetItemName(c.item);
        spawn.Execute(&crate, nullptr, nullptr, nullptr);
        EXPECT_EQ(area->GetSpawnContainer().GetChildren().GetCount(), before + (c.spawned ? 1 : 0)) << c.item;
    }
    // The spawned pickups are dropped before the global goes back and the local inventory they
    // came from ends.
    area->GetSpawnContainer().ClearChildren();
    g_pInventory = published;
}

// A plain mesh without collision, or a copy of a template; the lifespan arms the fade-out with
// the target as requester, and a fade-in starts hidden.
TEST_F(PlayerActions, SpawnObjectPlacesAMeshOrATemplateCopy)
{
    XPlacedObjectMesh crate;
    XDestructibleActionSpawnObject spawn;
    spawn.SetNames("lid", "");
    spawn.SetTimes(0.0f, 0.0f);
    spawn.Execute(&crate, nullptr, nullptr, nullptr);   // no area: nothing
    ASSERT_TRUE(EnterArea());
    Mat4 at;
    at.SetTranslation(Vec3{4.0f, 5.0f, 6.0f});
    crate.SetTransform(at, true);
    spawn.SetSpawn(SPAWN_PLACEMENT_FROM_OBJECT, XPlacement(Vec3{1.0f, 0.0f, 0.0f}));
    // With both times set, a fade-in is running and the crate is the fade-out's requester; the
    // template copy below gets 0 for both and has no fade running.
    spawn.SetTimes(0.5f, 3.0f);
    spawn.Execute(&crate, nullptr, nullptr, nullptr);
    const auto& children = area->GetSpawnContainer().GetChildren();
    ASSERT_EQ(children.GetCount(), 1);
    auto* lid = Spawned(0);
    ASSERT_NE(lid, nullptr);
    EXPECT_STREQ(lid->GetName(), "lid");
    EXPECT_STREQ(lid->GetModelName(), "lid");
    EXPECT_FALSE(lid->IsCollisionEnabledTrait());
    EXPECT_TRUE(lid->GetWorldMatrix().GetTranslation() == (Vec3{5.0f, 5.0f, 6.0f}));
    EXPECT_EQ(lid->GetFadeOutRequester(), &crate);
    EXPECT_TRUE(lid->GetFadeState().IsRunning());
    EXPECT_TRUE(lid->GetFadeState().IsFadeIn());

    auto* templ = new XPlacedObjectMesh();
    templ->SetName("BarrelTemplate");
    templ->SetMeshName("barrel");
    ASSERT_TRUE(templ->SetTraitText("Collision.Enable", "true"));
    ASSERT_TRUE(templ->SetTraitText("Collidable.Shape", "Box"));
    area->GetObjects().AddChild(templ);
    // A named template wins over the mesh name: the copy is called "barrel" after the template's
    // mesh, not "lid" and not "BarrelTemplate".
    spawn.SetNames("lid", "BarrelTemplate");
    spawn.SetTimes(0.0f, 0.0f);
    spawn.Execute(&crate, nullptr, nullptr, nullptr);
    ASSERT_EQ(children.GetCount(), 2);
    auto* copy = Spawned(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "barrel");
    EXPECT_TRUE(copy->IsCollisionEnabledTrait());
    EXPECT_FALSE(copy->GetFadeState().IsRunning());
    // A copy keeps the template's collision with a box shape and loses it with a convex mesh,
    // though the template's own trait is still true.
    ASSERT_TRUE(templ->SetTraitText("Collidable.Shape", "Convex Mesh"));
    spawn.Execute(&crate, nullptr, nullptr, nullptr);
    ASSERT_NE(Spawned(2), nullptr);
    EXPECT_FALSE(Spawned(2)->IsCollisionEnabledTrait());
    spawn.SetNames("lid", "Missing");
    spawn.Execute(&crate, nullptr, nullptr, nullptr);   // an unknown template spawns nothing
    EXPECT_EQ(children.GetCount(), 3);
    area->GetSpawnContainer().ClearChildren();
}

// ---- sound, fade text and particles -----------------------------------------------------------

TEST_F(PlayerActions, PlaySoundIsHeardFromTheTargetUnlessSetToPlayPlain)
{
    RecordingSceneSound sound;
    // The recorder is a local standing in for the global sound, so the old pointer is kept and
    // restored at the end.
    XSceneSound* const saved = std::exchange(g_pSceneSound, &sound);
    XPlacedObjectMesh crate;
    crate.SetPosition(Vec3{4.0f, 5.0f, 6.0f}, true);
    XDestructibleActionPlaySound action;
    action.SetCue("sfx", "Crate_Break");
    const struct {
        const char* in3d;
        bool onEmitter;
    } cases[] = {{"true", true}, {"false", false}};
    for (const auto& c : cases) {
        emitters.Clear();
        sound.played.clear();
        ASSERT_TRUE(action.SetTraitText("Play Sound in 3D", c.in3d));
        action.Execute(&crate, nullptr, nullptr, nullptr);
        // Exactly one of two paths is taken: on the crate's own emitter through the scene sound,
        // or as a plain cue through the scene's host.
        ASSERT_EQ(sound.played.size(), c.onEmitter ? 1u : 0u) << c.in3d;
        EXPECT_EQ(emitters.Called("PlayCue 3 Crate_Break"), !c.onEmitter) << c.in3d;
        if (c.onEmitter) {
            EXPECT_EQ(sound.played[0].emitter, crate.GetSoundEmitter());
            EXPECT_EQ(crate.GetSoundEmitter()->m_position, (Vec3{4.0f, 5.0f, 6.0f})) << "where the crate stands";
        }
    }
    g_pSceneSound = saved;
}

TEST_F(PlayerActions, PlayFadeTextShowsItsStringOnTheMainHud)
{
    XPlacedObjectMesh crate;
    XDestructibleActionPlayFadeText text;
    ASSERT_TRUE(text.SetTraitText("Text String ID", "HUD_CRATE_OPEN"));
    // The key has to match the trait's name letter for letter, in this spelling; the assertion
    // fails if the class doesn't take it.
    ASSERT_TRUE(text.SetTraitText("Text Duraition", "3"));
    ASSERT_TRUE(text.SetTraitText("Text Fade Time", "0.25"));
    text.Execute(&crate, nullptr, nullptr, nullptr);
    EXPECT_EQ(player.fadeTexts, (std::vector<std::string>{"HUD_CRATE_OPEN 3.000000 0.250000"}));
}

TEST_F(PlayerActions, SpawnedParticlesTakeThePlacementAndFollowTheirOwnerWhenAsked)
{
    emitters.makeEmitters = true;
    XPlacedObjectMesh crate;
    crate.SetPosition(Vec3{10.0f, 0.0f, 0.0f}, true);
    XRayHit hit;
    hit.m_point = Vec3{10.0f, 1.0f, 2.0f};
    hit.m_normal = Vec3{1.0f, 0.0f, 0.0f};
    XDestructibleActionSpawnParticles sparks;
    sparks.SetParticle("Sparks");
    sparks.SetSpawn(SPAWN_PLACEMENT_FROM_HIT_LOCATION, XPlacement(Vec3{}));

    // Loose: at the hit, its up axis along the normal, owned by nobody.
    sparks.Execute(&crate, nullptr, &hit, nullptr);
    ASSERT_EQ(emitters.made.size(), 1u);
    XParticleEmitter& loose = *emitters.made[0];
    EXPECT_EQ(loose.GetParent(), nullptr);
    EXPECT_EQ(loose.GetEffectOwner(), nullptr);
    EXPECT_LT((loose.GetWorldMatrix().GetRow(2) - hit.m_normal).Length(), 1e-4f);
    EXPECT_LT((loose.GetPosition() - hit.m_point).Length(), 1e-4f);

    // Attached: the crate owns it and carries it; one emitter only drops the earlier one.
    ASSERT_TRUE(sparks.SetTraitText("Attach to Object", "true"));
    sparks.Execute(&crate, nullptr, &hit, nullptr);
    ASSERT_EQ(emitters.made.size(), 2u);
    // This refers to the emitter itself, not to its slot in made, so it stays good when the list
    // grows at the next spawn.
    XParticleEmitter& first = *emitters.made[1];
    EXPECT_EQ(first.GetParent(), &crate);
    EXPECT_EQ(first.GetEffectOwner(), &crate);
    ASSERT_TRUE(sparks.SetTraitText("One Emitter Only", "true"));
    sparks.Execute(&crate, nullptr, &hit, nullptr);
    ASSERT_EQ(emitters.made.size(), 3u);
    EXPECT_EQ(first.GetParent(), nullptr) << "the earlier emitter of the same particle lets go";
    EXPECT_EQ(emitters.made[2]->GetParent(), &crate);
    // One, not two: the third emitter took the place of the first attached one, which has lost its
    // parent.
    EXPECT_EQ(crate.GetAttachedObjects().GetCount(), 1);
}

