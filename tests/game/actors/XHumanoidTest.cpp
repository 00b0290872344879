/*
 * Checks a humanoid's movement, jumping, pickups, respawning and visibility against worked
 * numbers. The throttle curve and the launch angle are static functions and are fed plain values.
 * The other tests set up an actor fixture before any humanoid and then drive that humanoid through
 * its setters and requests. What the outside world answers comes from fields of the fixture's
 * host, such as the current zone, the next random number or the hologram maximum. Several tests
 * are sequences on a single humanoid, so each expectation depends on the calls before it and the
 * steps cannot be reordered.
 */
#include "ActorTestSupport.h"

#include "game/actors/XHumanoid.h"
#include "camera/XCombatZone.h"
#include "game/actors/XTeam.h"
#include "scene/XAttachment.h"
#include "game/items/XItemPickup.h"
#include "render/XMeshObject.h"
#include "scene/SceneTestSupport.h"
#include "scene/XParticleEffector.h"
#include "scene/XPlacedItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Pi over 180. The shuffle and launch cases state their angles in degrees, while SetAim and atan2
// work in radians.
constexpr float kDegToRad = 0.017453292f;

TEST(HumanoidThrottleTest, TheTiersOfTheThrottleCurve)
{
    // The slow, medium and fast speeds. Up to throttle 0.4 the result runs from slow to medium, so
    // 0.2 gives 1 + 3 * 0.5 = 2.5. From 0.4 to 0.8 it runs on towards fast, so 0.6 gives 4 + 6 *
    // 0.5 = 7. From 0.8 upwards it stays 0.01 below fast, at 9.99.
    const float s = 1.0f, m = 4.0f, f = 10.0f;
    struct Case {
        float throttle, speed;
    } const cases[] = {
        {0.0f, 1.0f}, {0.2f, 2.5f}, {0.4f, 4.0f}, {0.6f, 7.0f}, {0.8f, 9.99f}, {1.0f, 9.99f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(XHumanoid::ThrottleSpeed(c.throttle, s, m, f), c.speed, 1e-5f) << c.throttle;
    // A missing fast animation has speed 0: full throttle does not move.
    EXPECT_FLOAT_EQ(XHumanoid::ThrottleSpeed(1.0f, s, m, 0.0f), 0.0f);
}

TEST(HumanoidThrottleTest, ANearZeroThrottleStopsAndOpenWingsIgnoreIt)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    humanoid.SetMovement(Vec3{0.0f, -1.0f, 0.0f});
    // A throttle this small counts as none: it clears the movement direction as well as the speed,
    // which is why the direction is set again before the next request.
    humanoid.SetMoveSpeed(0.005f);
    EXPECT_TRUE(humanoid.GetMovement().IsZero());
    EXPECT_FLOAT_EQ(humanoid.GetCurrentGroundSpeed(), 0.0f);

    // Without move animations every speed is 0 and the movement stays zero, never NaN.
    humanoid.SetMovement(Vec3{0.0f, -1.0f, 0.0f});
    humanoid.SetMoveSpeed(1.0f);
    EXPECT_FLOAT_EQ(humanoid.GetCurrentGroundSpeed(), 0.0f);
    EXPECT_FALSE(std::isnan(humanoid.GetMovement().y));
}

TEST(HumanoidSnapTest, TheSnapAmountApproachesItsTargetAndSnapsNearTheEnds)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    // The transition time divides the far rate: with a rate of 2 and a time of 0.5, one step moves
    // the amount by four times the step length.
    humanoid.SetSnapTransitionTime(0.5f);
    struct Case {
        float from, target, after;
    } const cases[] = {
        {0.985f, 1.0f, 1.0f},
        {0.015f, 0.0f, 0.0f},
        {0.0f, 1.0f, ActorFixture::kStep * 2.0f / 0.5f},   // far: rate b over the transition time
        {0.5f, 0.55f, 0.5f + 0.05f / 4.0f},                   // near: a quarter of the gap
    };
    for (const Case& c : cases) {
        humanoid.SetSnapAmount(c.from);
        // The arguments after the target are the far rate, the divisor for the near case and the
        // gap below which the near case applies. From 0.5 to 0.55 the gap is 0.05, under 0.1, so
        // the amount moves by 0.05 / 4 to 0.5125.
        humanoid.ApproachSnapAmount(c.target, 2.0f, 4.0f, 0.1f);
        EXPECT_NEAR(humanoid.GetSnapAmount(), c.after, 1e-6f) << c.from << " to " << c.target;
    }
}

TEST(HumanoidSnapTest, WithoutATransitionTimeTheAmountTakesItsTarget)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    // With a time of zero the far rate cannot be formed by division, so the amount has to go
    // straight to its target in a single call.
    humanoid.SetSnapTransitionTime(0.0f);
    humanoid.SetSnapAmount(0.0f);
    humanoid.ApproachSnapAmount(0.6f, 2.0f, 4.0f, 0.1f);
    EXPECT_FLOAT_EQ(humanoid.GetSnapAmount(), 0.6f);
    humanoid.SetSnapAmount(0.3f);
    // The gap of 0.05 is inside the near range and the near divisor is zero too. The result must
    // still be the target and not a division by zero.
    humanoid.ApproachSnapAmount(0.35f, 2.0f, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(humanoid.GetSnapAmount(), 0.35f);
}

TEST(HumanoidShuffleTest, ThirtyDegreesStartsNoShuffleAndFortyStartsOneAtRateOneAndAQuarter)
{
    ActorFixture fixture;
    struct Case {
        float degrees;
        bool shuffles;
    } const cases[] = {{30.0f, false}, {40.0f, true}, {-40.0f, true}};
    for (const Case& c : cases) {
        // A new humanoid for each case, so a shuffle started by one angle cannot carry over into
        // the next.
        XHumanoid humanoid;
        humanoid.Reset(false);
        humanoid.SetShuffleHeading(1.0f);
        humanoid.SetAim(1.0f + c.degrees * kDegToRad, 0.0f);
        humanoid.UpdateShuffle();
        EXPECT_EQ(humanoid.IsShuffling(), c.shuffles) << c.degrees;
        if (c.shuffles) {
            // The rate is the same positive 1.25 for both directions, so the sign of the turn does
            // not leak into it.
            EXPECT_NEAR(humanoid.GetLastShuffleRate(), 1.25f, 1e-4f);
        }
    }
}

TEST(HumanoidShuffleTest, TheShortWayRoundAcrossZero)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    humanoid.Reset(false);
    // From 6.2 up to a full turn is 0.083 rad, and 0.1 more reaches the aim: about 10.5 degrees in
    // all. Plain subtraction would give 6.1 rad, nearly 350 degrees, and would start a shuffle.
    humanoid.SetShuffleHeading(6.2f);
    humanoid.SetAim(0.1f, 0.0f);   // 0.183 rad the other way round: below the threshold
    humanoid.UpdateShuffle();
    EXPECT_FALSE(humanoid.IsShuffling());
}

TEST(HumanoidJumpTest, LaunchAnglesFollowTheGroundSpeed)
{
    // The last two angles are the launch elevations when standing and at full speed. A movement of
    // only 0.05 at speed 0 has no usable heading, so the jump goes straight up.
    const Vec3 up = XHumanoid::JumpDirection(Vec3{0.05f, 0.0f, 0.0f}, 0.0f, 10.0f, 90.0f, 40.0f);
    EXPECT_FLOAT_EQ(up.x, 0.0f);
    EXPECT_FLOAT_EQ(up.z, 1.0f);

    struct Case {
        float speed;
        float degrees;
    } const cases[] = {{9.99f, 40.0f}, {4.995f, 65.0f}};
    for (const Case& c : cases) {
        const Vec3 d = XHumanoid::JumpDirection(Vec3{5.0f, 0.0f, 0.0f}, c.speed, 10.0f, 90.0f, 40.0f);
        // The movement lies along x, so the angle between x and z is the elevation above the
        // ground.
        EXPECT_NEAR(std::atan2(d.z, d.x) / kDegToRad, c.degrees, 1e-3f) << c.speed;
    }
    // No fast speed: a full-speed jump, no NaN.
    const Vec3 d = XHumanoid::JumpDirection(Vec3{5.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 90.0f, 40.0f);
    EXPECT_FALSE(std::isnan(d.z));
    EXPECT_NEAR(std::atan2(d.z, d.x) / kDegToRad, 40.0f, 1e-3f);
}

TEST(HumanoidJumpTest, ReJumpsAreAcceptedOnlyInsideTheNarrowingWindow)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    humanoid.SetHasBehavior(true);
    XUpgradeValue wings;
    wings.method = XUpgradeValue::kAddValue;
    // The value adds to the single jump that everyone has: 1 + 2 = 3.
    wings.value = 2.0f;   // three jumps a flight

    XSceneEvent jump(MESSAGE_HUMANOID_JUMP, &humanoid);
    // A request only asks whether a jump is allowed. The jump event delivered after it is what
    // raises the count and opens the wings, so each accepted request here is followed by its
    // event.
    EXPECT_TRUE(humanoid.RequestJump(&wings));
    humanoid.HandleEvent(jump);
    EXPECT_EQ(humanoid.GetReJumpCount(), 1);
    EXPECT_TRUE(humanoid.AreWingsOpen());

    // The first re-jump: window 0.2.
    humanoid.SetFlightDirection(Vec3{0.0f, 0.0f, 0.19f});
    EXPECT_TRUE(humanoid.RequestJump(&wings));
    humanoid.HandleEvent(jump);
    EXPECT_EQ(humanoid.GetReJumpCount(), 2);

    // The second: 0.2 - 0.05 = 0.15.
    humanoid.SetFlightDirection(Vec3{0.0f, 0.0f, 0.16f});
    EXPECT_FALSE(humanoid.RequestJump(&wings));
    EXPECT_TRUE(humanoid.IsReJumpRefused());
    // 0.1 would fit the window of 0.15, so the refusal that follows comes from the earlier one
    // being remembered and not from the direction.
    humanoid.SetFlightDirection(Vec3{0.0f, 0.0f, 0.1f});
    EXPECT_FALSE(humanoid.RequestJump(&wings));   // refused once: blocked until landing

    XHumanoid single;
    single.SetHasBehavior(true);
    EXPECT_TRUE(single.RequestJump(nullptr));
    XSceneEvent jumpSingle(MESSAGE_HUMANOID_JUMP, &single);
    single.HandleEvent(jumpSingle);
    EXPECT_FALSE(single.RequestJump(nullptr));   // one jump a flight without an upgrade
}

// The fixture is a base class, so it is built before the humanoid member and destroyed after it.
// The humanoid starts at half health to leave room for health pickups.
class HumanoidPickupTest : public ::testing::Test, protected ActorFixture {
protected:
    HumanoidPickupTest() { humanoid.SetHealth(50.0f); }
    // The defaults describe a pickup that carries only an amount. Kind -1 names no power-up or
    // skill, so a skill grant left at the default is refused.
    static XPickupGrant Grant(int type, float amount, int kind = -1, int level = 0, float duration = 0.0f)
    {
        XPickupGrant grant;
        grant.type = type;
        grant.amount = amount;
        grant.kind = kind;
        grant.level = level;
        grant.duration = duration;
        return grant;
    }
    XHumanoid humanoid;
};

TEST_F(HumanoidPickupTest, TheTableTakesWhatHelpsAndRefusesTheRest)
{
    // Sets the armour limit to 20, so the first armour grant of 20 fills it completely and the
    // second finds no room.
    ASSERT_TRUE(humanoid.SetTraitText("Actor.Armor Points", "20"));
    struct Case {
        XPickupGrant grant;
        // The rows run in order on one humanoid and build on each other. Health goes from 50 to
        // 80, then 110 is cut to 100, and the third grant is refused because nothing would be
        // gained.
        bool taken;
    } const cases[] = {
        {Grant(PICKUP_TYPE_HEALTH, 30.0f), true},
        {Grant(PICKUP_TYPE_HEALTH, 30.0f), true},     // 80, then 100
        {Grant(PICKUP_TYPE_HEALTH, 30.0f), false},    // full
        {Grant(PICKUP_TYPE_ENERGY, 10.0f), false},    // full energy
        {Grant(PICKUP_TYPE_ARMOR, 20.0f), true},
        {Grant(PICKUP_TYPE_ARMOR, 20.0f), false},     // full armour: refused with the cue
        {Grant(PICKUP_TYPE_SCORE, 1.0f), true},
        {Grant(PICKUP_TYPE_TIME, 1.0f), true},
        {Grant(PICKUP_TYPE_POWERUP, 0.0f, 7, 1, 5.0f), false},   // kind outside 0..5
        {Grant(PICKUP_TYPE_SKILL, 0.0f, 12, 2), false},          // kind outside 0..11
        {Grant(PICKUP_TYPE_SKILL, 0.0f, -1, 2), false},
        {Grant(PICKUP_TYPE_SKILL, 0.0f, XHumanoid::SKILL_HEALTH, 2), true},
        {Grant(PICKUP_TYPE_SKILL, 0.0f, XHumanoid::SKILL_HEALTH, 2), false},   // not higher
        {Grant(99, 1.0f), false},
    };
    // Energy is filled before the rows run, so the energy grant has to be refused.
    humanoid.SetEnergy(100.0f);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(humanoid.CollectGrant(cases[i].grant), cases[i].taken) << "case " << i;
    EXPECT_FLOAT_EQ(humanoid.GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(humanoid.GetArmor(), 20.0f);
    EXPECT_EQ(humanoid.GetSkillLevel(XHumanoid::SKILL_HEALTH), 2);
    // One cue in total: of all the refusals in the table, only full armour tells the player about
    // it.
    ASSERT_EQ(host.interfaceCues.size(), 1u);
    EXPECT_EQ(host.interfaceCues[0], XHumanoid::kArmorFullCue);
}

TEST_F(HumanoidPickupTest, PowerUpsRunOutAndReturnToLevelZero)
{
    EXPECT_TRUE(humanoid.ApplyPowerUp(POWERUP_TYPE_FIRE_RATE, 2, 3.0f));
    // A weaker power-up neither replaces the running one nor lowers its level, as the next check
    // shows.
    EXPECT_FALSE(humanoid.ApplyPowerUp(POWERUP_TYPE_FIRE_RATE, 1, 3.0f));   // lower level
    EXPECT_EQ(humanoid.GetPowerupLevel(POWERUP_TYPE_FIRE_RATE), 2);
    // While the power-up still runs there is no slot to hand out, and -1 says so.
    EXPECT_EQ(humanoid.AllocTimedEffectSlot(), -1);
    // Half a second past the three-second duration. The slot handed back is then the number of the
    // power-up type that ran out.
    Advance(3.5f);
    EXPECT_EQ(humanoid.AllocTimedEffectSlot(), POWERUP_TYPE_FIRE_RATE);
    EXPECT_EQ(humanoid.GetPowerupLevel(POWERUP_TYPE_FIRE_RATE), 0);
    // Types run from 0 to 5, so the values just outside both ends are refused.
    EXPECT_FALSE(humanoid.ApplyPowerUp(6, 1, 1.0f));
    EXPECT_FALSE(humanoid.ApplyPowerUp(-1, 1, 1.0f));
}

TEST_F(HumanoidPickupTest, HologramLevelsNeedAnEmitterAndStopAtTheManagersMaximum)
{
    // Without an emitter the pickup is still taken, but the level does not move. A return of true
    // therefore does not mean that the level rose.
    EXPECT_TRUE(humanoid.CollectGrant(Grant(PICKUP_TYPE_HOLOGRAM, 1.0f)));
    EXPECT_EQ(humanoid.GetHologramLevel(), 0);
    humanoid.SetHasHologramEmitter(true);
    // Four pickups against a maximum of 2: the first two raise the level and the others leave it
    // where it is.
    host.maxHologramLevel = 2;
    for (int i = 0; i < 4; ++i)
        humanoid.CollectGrant(Grant(PICKUP_TYPE_HOLOGRAM, 1.0f));
    EXPECT_EQ(humanoid.GetHologramLevel(), 2);
    EXPECT_FALSE(humanoid.RaiseHologramLevel(2));
}

TEST_F(HumanoidPickupTest, NothingIsTakenOnceTheLevelIsOver)
{
    // The host reports the level as over before the pickup is offered.
    host.levelOver = true;
    XPlacedItem item;
    EXPECT_FALSE(humanoid.CollectPickup(item));
}

TEST(HumanoidRespawnTest, NoSpawnPointPlacesNothing)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    const Vec3 before = humanoid.GetPosition();
    // With no points the result is -1 and the humanoid keeps its place, so callers must check the
    // index before using it.
    EXPECT_EQ(humanoid.ChooseRespawnPoint(nullptr, 0), -1);
    EXPECT_FLOAT_EQ(humanoid.GetPosition().x, before.x);
}

TEST(HumanoidRespawnTest, AloneAnyOfTheFirstPointsMayBeChosen)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    Mat4 points[10];
    for (int i = 0; i < 10; ++i)
        points[i].SetRow(3, Vec3{float(i) * 10.0f, 0.0f, 0.0f});
    // The host supplies the random number, which makes the choice repeatable. Index 2 lies at x =
    // 2 * 10 = 20.
    fixture.host.nextRandom = 2;   // r = 3: the third of the equally scored points
    EXPECT_EQ(humanoid.ChooseRespawnPoint(points, 10), 2);
    EXPECT_FLOAT_EQ(humanoid.GetPosition().x, 20.0f);
    // The points lie at z = 0, so the humanoid is placed a quarter of a unit above the chosen one.
    EXPECT_FLOAT_EQ(humanoid.GetPosition().z, 0.25f);
}

}  // namespace

namespace {

TEST(HumanoidViewTest, ATeamInTheCurrentZoneIsSeenWithoutATeamNever)
{
    ActorFixture fixture;
    XCombatZone yard;
    XCombatZone pier;
    XHumanoid humanoid;   // no mesh: the view test itself answers false
    EXPECT_FALSE(humanoid.IsInView());
    XTeam team(1);
    // The team's zone is compared with the host's current zone. This alone makes the humanoid
    // count as seen here, as it has no mesh to test.
    team.LinkZone(&yard);
    humanoid.SetTeam(&team);
    struct Case {
        XCombatZone* current;
        bool seen;
    } const cases[] = {{&yard, true}, {&pier, false}, {nullptr, false}};
    for (const Case& c : cases) {
        fixture.host.zone = c.current;
        EXPECT_EQ(humanoid.IsInView(), c.seen) << (c.current ? c.current->GetName() : "none");
    }
    // A team without a zone is not in a missing current zone.
    XTeam loose(2);
    humanoid.SetTeam(&loose);
    EXPECT_FALSE(humanoid.IsInView());
    // The teams are declared after the humanoid and so destroyed before it. Clearing the link
    // keeps it from naming a team that is gone.
    humanoid.SetTeam(nullptr);
}

TEST(HumanoidViewTest, AttachmentsFollowTheirVisibilityWhileTheHumanoidIsShown)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    XAttachment shownPoint;
    XAttachment hiddenPoint;
    XAttachment detachedPoint;
    ASSERT_TRUE(hiddenPoint.SetTraitText("Attach.Visibility", "Invisible"));
    ASSERT_TRUE(detachedPoint.SetTraitText("Attach.Visibility", "Invisible Detached"));
    XPlacedObject shown;
    XPlacedObject hidden;
    XPlacedObject detached;
    // An object shows only if the humanoid is shown and its attachment point allows it. The first
    // point keeps its default visibility, which allows it.
    shown.AttachTo(&humanoid, &shownPoint);
    hidden.AttachTo(&humanoid, &hiddenPoint);
    detached.AttachTo(&humanoid, &detachedPoint);

    humanoid.SetVisible(true);
    humanoid.UpdateAttachmentVisibility();
    EXPECT_TRUE(shown.IsVisible());
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_FALSE(detached.IsVisible());

    humanoid.SetVisible(false);
    // The update is run again after the change, since it is the step that brings the attached
    // objects into line with the humanoid.
    humanoid.UpdateAttachmentVisibility();
    EXPECT_FALSE(shown.IsVisible());
    EXPECT_FALSE(hidden.IsVisible());
}

// A figure's gun and the gun's muzzle: both move with the figure in its post-update, each
// frame it moves, as the muzzle that shots start from must.
TEST(HumanoidViewTest, WhatTheCarriedGunCarriesFollowsTheMovingFigure)
{
    ActorFixture fixture;
    XHumanoid humanoid;
    humanoid.SetVisible(true);
    XPlacedObject gun;
    XPlacedObject tip;
    Mat4 at;
    at.MakeTranslation(Vec3{0, 0, 1});
    gun.SetTransform(at, false);
    gun.AttachToBone(&humanoid, -1);   // its place becomes its offset from the figure
    at.MakeTranslation(Vec3{0, -2, 0});
    tip.SetTransform(at, false);
    // The transform set before attaching is taken over as the offset unchanged. The tip therefore
    // ends at the gun's (0, 0, 1) plus (0, -2, 0), which is (0, -2, 1) from the figure.
    tip.AttachToBone(&gun, -1);        // and the tip's from the gun

    for (const Vec3& to : {Vec3{5, 0, 0}, Vec3{5, 3, 0}}) {
        Mat4 moved;
        moved.MakeTranslation(to);
        humanoid.SetTransform(moved, false);
        // Moves the clock on, so each pass of the loop is a frame of its own.
        ++fixture.clocks.m_nTickCount;
        // Only the figure is updated here. Its post-update has to place the gun first and then the
        // tip, because the tip's place is worked out from the gun's new one.
        humanoid.DoPostUpdate();
        EXPECT_EQ(gun.GetPosition(), to + Vec3(0, 0, 1));
        EXPECT_EQ(tip.GetPosition(), to + Vec3(0, -2, 1));
    }
}

}  // namespace

// An energy pickup taken by a humanoid whose mesh carries an "energy_magnet" effector: the
// pickup's particles fly to the magnet once the item's effects spawn its emitter; without the
// magnet, or for another kind of pickup, the emitter gets no attractor.
namespace {

// Stands in for the scene's host: it serves pickup items by name, creates a plain object as each
// emitter and records each attractor that is set. It owns the items and emitters and hands out
// bare pointers, which stay good while the vectors grow because each object has its own
// allocation.
class PickupEffectsHost : public RecordingHost {
public:
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        for (const auto& item : items)
            if (std::strcmp(item->GetName(), name) == 0)
                return item.get();
        // An unknown name gives null.
        return nullptr;
    }
    XSceneObject* SpawnParticleEmitter(const char*, const Vec3&) override
    {
        emitters.push_back(std::make_unique<XPlacedObject>());
        return emitters.back().get();
    }
    void SetEmitterAttractor(XSceneObject& emitter, XPlacedObject* attractor, int mode, float gravity) override
    {
        attractions.push_back({&emitter, attractor, mode, gravity});
    }
    struct Attraction {
        XSceneObject* emitter;
        XPlacedObject* attractor;
        int mode;
        float gravity;
    };
    std::vector<std::unique_ptr<XItemPickupGame>> items;
    std::vector<std::unique_ptr<XPlacedObject>> emitters;
    std::vector<Attraction> attractions;
};

}  // namespace

TEST(HumanoidPickupEffects, EnergyFliesToTheMagnet)
{
    ActorFixture actors;
    SceneFixture world;
    PickupEffectsHost host;
    // The scene now calls the local host, so this has to be undone before that host goes out of
    // scope.
    world.scene.SetHost(&host);
    // The two items differ only in type and name. Both carry a particle effect, so a missing
    // attractor for health cannot be put down to a missing effect.
    for (const char* kind : {"Energy", "Health"}) {
        auto item = std::make_unique<XItemPickupGame>();
        item->SetName(kind);
        ASSERT_TRUE(item->SetTraitText("Pickup.Type", kind));
        ASSERT_TRUE(item->SetTraitText("Pickup.Amount", "10"));
        ASSERT_TRUE(item->SetTraitText("Pickup.Particle Effect", "sparkle"));
        host.items.push_back(std::move(item));
    }
    auto* mesh = new XMeshObject();
    // The pointer is kept to compare with the recorded attractor. The effector is found by its
    // name on the mesh.
    auto* magnet = new XParticleEffector();
    magnet->SetName("energy_magnet");
    mesh->AddAttachment(magnet);
    XHumanoid carrier;
    carrier.SetMeshInstance(mesh);
    XHumanoid plain;
    struct Case {
        XHumanoid* who;
        const char* item;
        bool attracted;
    } const cases[] = {{&carrier, "Energy", true}, {&plain, "Energy", false}, {&carrier, "Health", false}};
    for (const Case& c : cases) {
        // Both values are set low before each case, since a pickup that finds its value full is
        // refused and would play no part in the test.
        c.who->SetEnergy(0.0f);
        c.who->SetHealth(1.0f);
        XPlacedItem pickup;
        ASSERT_TRUE(pickup.SetTraitText("PlacedItem.Item", c.item));
        pickup.Activate();
        // Cleared before the pickup is collected, so the count below covers both collecting and
        // playing the effects of this case alone.
        host.attractions.clear();
        // Collecting comes before the effects: the emitter is spawned by the effects, and by then
        // it must be settled who took the item.
        ASSERT_TRUE(c.who->CollectPickup(pickup)) << c.item;
        pickup.PlayPickupEffects(false);
        ASSERT_EQ(host.attractions.size(), c.attracted ? 1u : 0u) << c.item;
        if (c.attracted) {
            EXPECT_EQ(host.attractions[0].emitter, host.emitters.back().get());
            EXPECT_EQ(host.attractions[0].attractor, magnet);
            EXPECT_EQ(host.attractions[0].mode, XHumanoid::kEnergyMagnetMode);
            EXPECT_FLOAT_EQ(host.attractions[0].gravity, XHumanoid::kEnergyMagnetGravity);
        }
        pickup.Deactivate();
    }
    // The emitters go while the scene and its host are still in place, and then the scene gets its
    // own host back. The local host is declared later than the scene and is destroyed first.
    host.emitters.clear();
    world.scene.SetHost(&world.host);
}
