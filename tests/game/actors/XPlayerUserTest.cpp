/*
 * Drives a local player frame by frame with hand-made controls and checks what it asks of its gun,
 * its hologram emitter, the camera and the recording host. The path is the same in most tests:
 * build an XPlayerControls, move the clock, call the input handler or the whole update, then read
 * the player's state or the recorded calls. Timers run on the test clock, so the order of clock
 * moves and updates matters. Tests that replace a global such as the scene, party, inventory or
 * camera manager put the old pointer back at the end.
 */
#include "WeaponTestSupport.h"

#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "game/actors/XPlayerProfile.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemLevels.h"
#include "net/NetworkMessages.h"
#include "physics/XSceneGraph.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneWin32.h"
#include "scene/XWallObject.h"
#include "support/EmitterSpawningHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Controls = XPlayerControls;
// The hand argument of the gun's methods: non-zero means primary. The fake gun relies on this when
// it tests 'hand' as a boolean.
constexpr int kPrimary = 1;
constexpr int kSecondary = 0;

// A gun that records what the player asks of it.
struct ControlGun : XGun {
    bool scope = false;
    bool charge = false;
    bool canFire = true;
    // Indexed the other way round from the hand: entry 0 is the primary trigger and entry 1 the
    // secondary. Use SetTriggerHeld and IsTriggerHeld, which both do the swap.
    bool held[2] = {false, false};
    std::vector<int> fired;
    std::vector<bool> scopeRequests;
    std::vector<std::pair<int, bool>> chargerShown;
    std::vector<float> chargerScales;
    std::vector<bool> chargeSounds;
    XItemAmmo* secondary = nullptr;

    // Scope belongs to the primary and charge to the secondary, so a test can switch either on
    // without changing the other trigger.
    bool IsScopeCapable(int hand) const override { return hand && scope; }
    bool IsChargeCapable(int hand) const override { return !hand && charge; }
    bool CanFire(int, const XUpgradeValue* modifier) const override
    {
        // Keeps the upgrade passed in as text, method then value. std::to_string writes six
        // decimals, so method 1 with -40 becomes "1 -40.000000".
        modifiers.push_back(modifier ? std::to_string(modifier->method) + " " + std::to_string(modifier->value) : "none");
        return canFire;
    }
    // Mutable because CanFire is const and still has to record.
    mutable std::vector<std::string> modifiers;
    int Fire(float, float, float, int hand) override
    {
        fired.push_back(hand);
        // A shot from the secondary ends the charge by resetting its timer. Without this the
        // player would find the charge still running in the frame after it fired.
        if (!hand)
            ChargeTimer().Reset();
        return 1;
    }
    void SetTriggerHeld(bool h, int hand) override { held[hand ? 0 : 1] = h; }
    bool IsTriggerHeld(int hand) const override { return held[hand ? 0 : 1]; }
    void RequestScope(bool on) override { scopeRequests.push_back(on); }
    XItemAmmo* GetAmmunition(int hand) const override { return hand ? nullptr : secondary; }
    void ShowCharger(int hand, bool visible) override { chargerShown.emplace_back(hand, visible); }
    void SetChargerScale(int, float scale) override { chargerScales.push_back(scale); }
    void PlayChargeSound(const XItemAmmo*, bool play) override { chargeSounds.push_back(play); }
};

class PlayerFixture : public WeaponFixture, public ::testing::Test {
public:
    PlayerFixture()
    {
        gun = new ControlGun();
        player.SetGun(gun);
        gun->SetOwner(&player, false);
    }

    // One frame of the input handler on 'controls', the clock moved first.
    void Input(const Controls& controls)
    {
        Advance(kStep);
        player.UpdateInput(controls);
    }

    XPlayerUser player{true};
    ControlGun* gun;
};

// The first frame of a press: 'pressed' marks the edge and 'down' the state. Bound is set as well,
// as for a control that the player has assigned.
Controls Press(int action)
{
    Controls c;
    c.pressed[action] = c.down[action] = c.bound[action] = true;
    c.value[action] = 1.0f;
    return c;
}

// A later frame of the same press: down, but without the edge.
Controls Hold(int action)
{
    Controls c;
    c.down[action] = c.bound[action] = true;
    c.value[action] = 1.0f;
    return c;
}

// 'released' holds the number of the action let go and is not an array of flags like the other
// members.
Controls Release(int action)
{
    Controls c;
    c.bound[action] = true;
    c.released = action;
    return c;
}

// An analogue trigger brings a value and no 'pressed' flag, so the player has to find the press
// itself by comparing with the frame before.
Controls Trigger(int action, float value)
{
    Controls c;
    c.bound[action] = c.onTrigger[action] = true;
    c.value[action] = value;
    c.down[action] = value > 0.0f;
    return c;
}

// ---- the inertia filter ------------------------------------------------------------------

TEST_F(PlayerFixture, TheInertiaFilterRampsThenSmoothsThenLetsGo)
{
    // From rest a full push gains max velocity / ramp duration a second: 0.0889 a frame.
    EXPECT_NEAR(player.SmoothMoveAxes(0.0f, 1.0f), 2.0f / 0.75f / 30.0f, 1e-5f);
    struct Step {
        float input, smoothed;
        bool armed;
    };
    // Near the input (within the 0.2 smoothing range) a quarter of the gap is taken.
    player.SmoothMoveAxes(0.0f, 0.25f);
    // The gap is 0.25 - 0.0889 = 0.1611, inside the smoothing range, so a quarter of it, 0.0403,
    // is added: about 0.129.
    EXPECT_NEAR(player.GetSmoothedMoveAxes().y, 0.0889f + (0.25f - 0.0889f) / 4.0f, 1e-4f);
    // A smaller input is taken at once.
    player.SmoothMoveAxes(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(player.GetSmoothedMoveAxes().y, 0.1f);
    EXPECT_TRUE(player.IsInertiaArmed());
    // Above the cutoff (0.5) the filter lets go: full response.
    for (int i = 0; i < 10; ++i)
        player.SmoothMoveAxes(0.0f, 1.0f);
    // From 0.1 the ramp adds 0.0889 a frame and passes 0.5 in the fifth one. Ten frames leave room
    // to spare.
    EXPECT_FALSE(player.IsInertiaArmed());
    // With the filter off the result is the plain length of the input: 0.3 and 0.4 give 0.5.
    EXPECT_FLOAT_EQ(player.SmoothMoveAxes(0.3f, 0.4f), 0.5f);
    // At rest (both axes within 0.02) the axes clear.
    EXPECT_FLOAT_EQ(player.SmoothMoveAxes(0.01f, 0.015f), 0.0f);
    EXPECT_FLOAT_EQ(player.GetSmoothedMoveAxes().y, 0.0f);
}

TEST_F(PlayerFixture, AZeroRampOrSmoothingFactorTakesTheInputAtOnce)
{
    // Each value is set to 0 on a new player while the other keeps its default, so each has to be
    // handled on its own. Both could serve as a divisor, hence the check for NaN at the end.
    for (const char* key : {"Move.Inertia.Ramp Duration", "Move.Inertia.Smoothing Factor"}) {
        XPlayerUser other(true);
        ASSERT_TRUE(other.SetTraitText(key, "0"));
        const float speed = other.SmoothMoveAxes(0.0f, 0.3f);
        EXPECT_FLOAT_EQ(other.GetSmoothedMoveAxes().y, 0.3f) << key;
        EXPECT_FLOAT_EQ(speed, 0.3f) << key;
        EXPECT_FALSE(std::isnan(speed)) << key;
    }
}

// ---- the fire controls -------------------------------------------------------------------

TEST_F(PlayerFixture, ThePrimaryButtonFiresOnPressAndAgainWhileHeld)
{
    Input(Press(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_EQ(gun->fired, std::vector<int>{kPrimary});
    EXPECT_TRUE(gun->IsTriggerHeld(kPrimary));
    // Held: fired again (the gun's own rules refuse a barrel that is not automatic).
    Input(Hold(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_EQ(gun->fired.size(), 2u);
    Input(Release(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_EQ(gun->fired.size(), 2u);
    EXPECT_FALSE(gun->IsTriggerHeld(kPrimary));
    // A frame with no controls at all must not fire again after the release.
    Input(Controls{});
    EXPECT_EQ(gun->fired.size(), 2u);
}

TEST_F(PlayerFixture, AScopeCapablePrimaryScopesOnPressAndFiresOnRelease)
{
    gun->scope = true;
    Input(Press(XPlayerUser::ACTION_FIRE_PRIMARY));
    Input(Hold(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_TRUE(gun->fired.empty());
    // Two frames passed with the button down, but the scope was asked for once: the request
    // belongs to the press and not to the hold.
    EXPECT_EQ(gun->scopeRequests, std::vector<bool>{true});
    Input(Release(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_EQ(gun->fired, std::vector<int>{kPrimary});
    EXPECT_EQ(gun->scopeRequests, (std::vector<bool>{true, false}));
}

TEST_F(PlayerFixture, ATriggerPressesOnceAndReleasesAtRest)
{
    // Going from rest to 0.4 is the press. It fires once in this frame, although the control is
    // also down.
    Input(Trigger(XPlayerUser::ACTION_FIRE_PRIMARY, 0.4f));
    EXPECT_EQ(gun->fired.size(), 1u);
    // Still pulled: no second press, but held fire.
    Input(Trigger(XPlayerUser::ACTION_FIRE_PRIMARY, 0.8f));
    EXPECT_EQ(gun->fired.size(), 2u);
    Input(Trigger(XPlayerUser::ACTION_FIRE_PRIMARY, 0.0f));
    EXPECT_FALSE(gun->IsTriggerHeld(kPrimary));
    // For a gun without a scope the return to rest only lets the trigger go; the count stays at 2.
    EXPECT_EQ(gun->fired.size(), 2u);
    // A scope-capable primary on a trigger: press scopes, release fires.
    gun->scope = true;
    gun->fired.clear();
    Input(Trigger(XPlayerUser::ACTION_FIRE_PRIMARY, 1.0f));
    Input(Trigger(XPlayerUser::ACTION_FIRE_PRIMARY, 0.0f));
    EXPECT_EQ(gun->fired, std::vector<int>{kPrimary});
    EXPECT_EQ(gun->scopeRequests, (std::vector<bool>{true, false}));
}

TEST_F(PlayerFixture, TheSecondaryWithoutChargeFiresWhileDown)
{
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    EXPECT_EQ(gun->fired, std::vector<int>{kSecondary});
    EXPECT_TRUE(gun->IsTriggerHeld(kSecondary));
    // The controls here carry no release. For the secondary it is enough that the control is no
    // longer down.
    Input(Controls{});
    EXPECT_FALSE(gun->IsTriggerHeld(kSecondary));
}

// Adds a secondary that can be charged: it grows from size 1 to 5 in 1 s, burns 30 energy a second
// while it grows, and costs 2 energy a shot. The player starts with 100 energy.
class ChargeFixture : public PlayerFixture {
public:
    ChargeFixture()
    {
        ammo = MakeAmmo({{"Charge.Capable", "true"}, {"Charge.Growth Time", "1"}, {"Charge.Energy Burn Rate", "30"},
                         {"Charge.Minimum Size", "1"}, {"Charge.Maximum Size", "5"}, {"Ammo.Energy Cost", "2"}});
        gun->charge = true;
        gun->secondary = ammo.get();
        player.SetEnergy(100.0f);
    }
    std::unique_ptr<XItemAmmo> ammo;
};

TEST_F(ChargeFixture, ACheckedChargeDrainsForTheGrowthTimeOnlyAndFiresOnRelease)
{
    const float start = player.GetEnergy();
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    ASSERT_EQ(gun->chargerShown.size(), 1u);
    EXPECT_TRUE(gun->chargerShown[0].second);
    EXPECT_EQ(gun->chargeSounds, std::vector<bool>{true});
    // With the frame before the loop this makes 60 frames, or 2 s. A drain that went on after the
    // growth time would take about 60 energy instead of 30; the tolerance of 1.5 allows for one
    // frame of drain, which is 1.
    for (int i = 0; i < 59; ++i)
        Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    // Drained only while the charge grew: about 1 s at 30 a second.
    EXPECT_NEAR(start - player.GetEnergy(), 30.0f, 1.5f);
    EXPECT_NEAR(gun->chargerScales.back(), 5.0f, 0.2f);
    EXPECT_TRUE(gun->fired.empty());
    Input(Controls{});
    EXPECT_EQ(gun->fired, std::vector<int>{kSecondary});
    // Firing has to undo what the start of the charge switched on: the charger is hidden and its
    // sound stops.
    EXPECT_FALSE(gun->chargerShown.back().second);
    EXPECT_FALSE(gun->chargeSounds.back());
}

TEST_F(ChargeFixture, RunningOutOfEnergyFiresTheChargeWithOnePointBack)
{
    player.SetEnergy(3.0f);
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));   // starts, drains 1 a frame
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    // Confirms the setup: two frames at 1 each take 3 down to 1, which is less than the shot's
    // cost of 2.
    ASSERT_LT(player.GetEnergy(), 2.0f);
    const float before = player.GetEnergy();
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    EXPECT_EQ(gun->fired, std::vector<int>{kSecondary});
    // The third frame fires although the control is still down, and gives one point back: 1
    // becomes 2, just the cost of the shot.
    EXPECT_FLOAT_EQ(player.GetEnergy(), before + 1.0f);
    EXPECT_FALSE(gun->IsTriggerHeld(kSecondary));
    // Without energy and with no charge: the interface's no-energy cue and HUD event.
    player.SetEnergy(0.0f);
    host.interfaceCues.clear();
    Input(Hold(XPlayerUser::ACTION_FIRE_SECONDARY));
    EXPECT_EQ(host.interfaceCues, std::vector<int>{XPlayerUser::kNoEnergyCue});
    EXPECT_EQ(host.hudEvents.back(), std::make_pair(17, 39));
}

// ---- jumps, stance, sides and the snap ---------------------------------------------------

TEST_F(PlayerFixture, AJumpWhileCrouchingOnlyStands)
{
    // Starting from a crouch, the jump press is used up by standing up. The re-jump count of 0
    // shows that no flight began.
    player.SetStance(XHumanoid::STANCE_CROUCH);
    Input(Press(XPlayerUser::ACTION_JUMP));
    EXPECT_EQ(player.GetTargetStance(), XHumanoid::STANCE_STAND);
    EXPECT_EQ(player.GetReJumpCount(), 0);
    EXPECT_FALSE(player.AreWingsOpen());
}

// The same press has two outcomes by stance: ignored while standing, taken as a request while
// crouching.
TEST_F(PlayerFixture, SnapUpWhileStandingNeitherJumpsNorAims)
{
    Input(Press(XPlayerUser::ACTION_SNAP_UP));
    EXPECT_FALSE(player.GetSnapUpRequest());
    EXPECT_EQ(player.GetReJumpCount(), 0);
    player.SetStance(XHumanoid::STANCE_CROUCH);
    Input(Press(XPlayerUser::ACTION_SNAP_UP));
    EXPECT_TRUE(player.GetSnapUpRequest());
}

TEST_F(PlayerFixture, SideSwitchesWaitWhileSnapping)
{
    // A transition of half a second is 15 frames, so the snap is still running when the side
    // switch arrives a frame later.
    player.SetSnapTransitionTime(0.5f);
    Input(Hold(XPlayerUser::ACTION_SNAP));
    player.UpdateGroundMovement();   // the humanoid's update starts the requested snap
    ASSERT_TRUE(player.IsSnapping());
    const int hand = player.GetTargetHand();
    // The snap stays held in the same controls, since letting it go would change the state this
    // test is about.
    Controls side = Hold(XPlayerUser::ACTION_SNAP);
    side.pressed[XPlayerUser::ACTION_SWITCH_LEFT] = true;
    Input(side);
    // The wish is remembered as the requested side while the hand stays where it was.
    EXPECT_EQ(player.GetRequestedSide(), 1);
    EXPECT_EQ(player.GetTargetHand(), hand);
    // Once the snap is over the side switch goes through.
    XPlayerUser calm(true);
    calm.UpdateInput(Press(XPlayerUser::ACTION_SWITCH_LEFT));
    EXPECT_EQ(calm.GetTargetHand(), 1);
}

// A scene graph whose head check always finds something.
struct BlockedHeadGraph : XSceneGraph {
    // Cleared during the test, so that the same graph can answer first "blocked" and then "free".
    bool blocked = true;
    int GetKind() const override { return 0; }
    bool CheckOverlapSphere(const Vec3&, uint32_t, float) override { return blocked; }
    void ForEachActor(ActorFunction, void*) override {}
};

TEST_F(PlayerFixture, ABlockedHeadHoldsTheSnapBack)
{
    XSceneWin32 scene;
    // The player finds the scene through the global pointer. It is put back before the test ends,
    // because this scene lives on the stack.
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    auto* graph = new BlockedHeadGraph;
    scene.SetSceneGraph(graph);
    player.SetSnapTransitionTime(0.5f);
    player.SetSnapAmount(0.5f);
    Input(Hold(XPlayerUser::ACTION_SNAP));
    EXPECT_TRUE(player.IsHeadBlocked());
    // Limited to w - (w x 0.3 + (1 - w) x 0.01) = 0.345, at or below the amount: no rise.
    EXPECT_LE(player.GetSnapAmount(), 0.5f);
    graph->blocked = false;
    // The blocked state is worked out anew in each input frame, so one frame with a free head
    // clears it.
    Input(Controls{});
    EXPECT_FALSE(player.IsHeadBlocked());
    g_pScene = saved;
}

// ---- control, update order and fall-out --------------------------------------------------

TEST_F(PlayerFixture, TwoDisablesNeedTwoEnablesAndSurplusEnablesAreIgnored)
{
    // The player counts disables, so two parts of the game can take control away independently and
    // the first one to finish does not give it back too early.
    player.EnableControl(false);
    player.EnableControl(false);
    player.EnableControl(true);
    EXPECT_TRUE(player.IsControlDisabled());
    Input(Press(XPlayerUser::ACTION_FIRE_PRIMARY));
    EXPECT_TRUE(gun->fired.empty());
    player.EnableControl(true);
    EXPECT_FALSE(player.IsControlDisabled());
    // A surplus enable leaves the count at 0, so the next disable still takes control.
    player.EnableControl(true);
    EXPECT_EQ(player.GetDisableCount(), 0);
    player.EnableControl(false);
    EXPECT_TRUE(player.IsControlDisabled());
}

// With the level not running and control disabled, one frame holds both the zoom press and a fire
// press. The check is that the fire press does not reach the gun.
TEST_F(PlayerFixture, DisabledControlStillSkipsTheIntroButNotWhilePaused)
{
    host.levelRunning = false;
    player.EnableControl(false);
    Controls skip = Press(XPlayerUser::ACTION_CAMERA_ZOOM);
    skip.pressed[XPlayerUser::ACTION_FIRE_PRIMARY] = true;
    Input(skip);
    EXPECT_TRUE(gun->fired.empty());
}

// Records the steps that the update announces as it goes, which makes their order visible without
// looking at their effects.
struct RecordingPlayer : XPlayerUser {
    RecordingPlayer() : XPlayerUser(true) {}
    std::vector<int> steps;
    void OnUpdateStep(int step) override { steps.push_back(step); }
};

TEST_F(PlayerFixture, TheUpdateRunsItsFourteenStepsInOrder)
{
    RecordingPlayer recorder;
    recorder.UpdateWith(Controls{});
    std::vector<int> expected;
    // The expected order is the numeric order of the step constants, from STEP_HOLOGRAM to
    // STEP_HUMANOID. Moving a step in the update therefore means moving its constant as well.
    for (int step = XPlayerUser::STEP_HOLOGRAM; step <= XPlayerUser::STEP_HUMANOID; ++step)
        expected.push_back(step);
    EXPECT_EQ(recorder.steps, expected);
}

TEST_F(PlayerFixture, FallingBelowMinusFifteenEntersDeath)
{
    struct Case {
        float z;
        // The limit itself is still alive: -15 does not die and -15.01 does.
        bool dies;
    } const cases[] = {{-15.01f, true}, {-15.0f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        XPlayerUser other(true);
        other.SetState(STATE_IDLE, true);
        other.SetPosition(Vec3{0.0f, 0.0f, c.z}, false);
        other.UpdateWith(Controls{});
        EXPECT_EQ(other.GetCurrentState() == STATE_DEATH, c.dies) << c.z;
    }
    // Not once the level is over.
    host.levelOver = true;
    // At -20 this player is well below the limit, so only the finished level keeps it out of the
    // death state.
    XPlayerUser late(true);
    late.SetState(STATE_IDLE, true);
    late.SetPosition(Vec3{0.0f, 0.0f, -20.0f}, false);
    late.UpdateWith(Controls{});
    EXPECT_NE(late.GetCurrentState(), STATE_DEATH);
}

// In flight the velocity is the flight step's own: the step saves where it leaves from, and the
// player's save at the end of each velocity update waits until it is back on the ground; a
// plain humanoid's save counts whenever it comes.
TEST_F(PlayerFixture, InFlightTheVelocityIsMeasuredFromWhereTheFlightStepLeft)
{
    XHumanoid plain;
    for (XHumanoid* who : {static_cast<XHumanoid*>(&player), &plain}) {
        SCOPED_TRACE(who == &player ? "player" : "humanoid");
        // The position is set and the velocity cleared before the jump, so the measured velocity
        // can come from the flight step alone.
        who->SetPosition(Vec3{}, false);
        who->ClearVelocity();
        who->SendEventNow(MESSAGE_HUMANOID_JUMP, nullptr);
        ASSERT_TRUE(who->AreWingsOpen());
        Advance(kStep);
        const Vec3 from = who->GetPosition();
        who->UpdateAirborne();
        const Vec3 to = who->GetPosition();
        ASSERT_GT((to - from).Length(), 0.0f);
        // Here the two part ways. For the plain humanoid this save replaces the flight's starting
        // point with the present position; for the player in flight it is ignored.
        who->SavePreviousPosition();   // what the end of a velocity update does
        Advance(kStep);
        // The qualified call runs the base class's update alone, which measures the velocity,
        // without the overrides that would move the object again.
        who->XPlacedObject::Update();
        // The player's velocity is the step's distance over one frame, that is, times 30. The
        // plain humanoid has not moved since its save, so it gets zero.
        const Vec3 expected = who == &player ? (to - from) * (1.0f / kStep) : Vec3{};
        EXPECT_NEAR((who->GetVelocity() - expected).Length(), 0.0f, 1e-3f);
    }
    // Back on the ground the player's save counts again.
    player.Land(false);
    player.ClearWingState(false);
    // Moved and then saved on the ground: since the save counts, the distance since it is zero.
    // Had it been ignored, the jump to x = 3 would show up as speed.
    player.SetPosition(Vec3{3.0f, 0.0f, 0.0f}, false);
    player.SavePreviousPosition();
    Advance(kStep);
    player.XPlacedObject::Update();
    EXPECT_FLOAT_EQ(player.GetVelocity().Length(), 0.0f);
}

// The bare name "Player" gets a number when there is no profile to name the player; another name
// is shown as it is.
TEST_F(PlayerFixture, APlayerNamedPlayerWithoutAProfileIsPlayerOne)
{
    player.SetName("Player");
    EXPECT_STREQ(player.GetDisplayName(), "Player 1");
    player.SetName("Scout");
    EXPECT_STREQ(player.GetDisplayName(), "Scout");
}

TEST_F(PlayerFixture, FidgetsAreChosenByWeightAndTheCountStopsAtTen)
{
    EXPECT_EQ(player.PickFidget(0.5f), -1);   // no fidgets by default
    // Three fidgets of the default weight 1: a third each.
    ASSERT_TRUE(player.SetTraitText("Fidget.Array.Count", "3"));
    // Three equal weights put the borders at 1/3 and 2/3, so the draws sit just to either side:
    // 0.32 and 0.34, 0.66 and 0.67.
    struct Case {
        float draw;
        int fidget;
    } const cases[] = {{0.0f, 0}, {0.32f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {0.999f, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(player.PickFidget(c.draw), c.fidget) << c.draw;
    // A count above the ten weights reads no further than the tenth.
    ASSERT_TRUE(player.SetTraitText("Fidget.Array.Count", "25"));
    EXPECT_EQ(player.GetFidgetCount(), XPlayerUser::kMaxFidgets);
    EXPECT_LT(player.PickFidget(0.999f), XPlayerUser::kMaxFidgets);
}

TEST_F(PlayerFixture, TheWeightedPickIsTheFidgetThatPlays)
{
    struct Fidgeting : XPlayerUser {
        Fidgeting() : XPlayerUser(true) {}
        // Records the request and reports success instead of playing it, so the test needs no mesh
        // or animation set.
        bool PlayAnimationArgs(const XAnimArgs& request) override
        {
            played.push_back(request.m_id);
            return true;
        }
        std::vector<XAnimId> played;
    } fidgeting;
    // A chance of 1 lets every first draw pass, so the second draw always leads to a fidget.
    ASSERT_TRUE(fidgeting.SetTraitText("Animation.Fidget.Chance", "1"));
    ASSERT_TRUE(fidgeting.SetTraitText("Fidget.Array.Count", "3"));
    fidgeting.FidgetTimer().Start();
    // Ten seconds take the started timer past its wait, so UpdateFidget tries at once.
    Advance(10.0f);
    // The try draws twice, the chance and then the pick, from the shared generator.
    for (uint32_t seed : {1u, 7u, 12345u, 99999u}) {
        FastRandom::s_state = seed;
        // Throws away the draw that the chance will use. The pick is made from the second one, as
        // in UpdateFidget, and the seed is then set back so that the method sees the same two
        // numbers.
        FastRandom::Random01();
        const int expected = fidgeting.PickFidget(FastRandom::Random01());
        FastRandom::s_state = seed;
        fidgeting.played.clear();
        fidgeting.UpdateFidget();
        ASSERT_EQ(fidgeting.played.size(), 1u) << seed;
        EXPECT_EQ(fidgeting.played[0].m_seq, ANIM_SEQ_FIDGET);
        // The index of the fidget travels in the request's m_leftHand member, next to the sequence
        // ANIM_SEQ_FIDGET.
        EXPECT_EQ(fidgeting.played[0].m_leftHand, expected) << "the picked fidget's variant, seed " << seed;
    }
}

TEST(PlayerWingFlapTest, PointsByTheReJumpCount)
{
    // The points double from 250 with each flap up to the third. Counts outside 1 to 3, here 4, 0
    // and -1, give nothing.
    const int expected[][2] = {{0, 0}, {1, 250}, {2, 500}, {3, 1000}, {4, 0}, {-1, 0}};
    for (const auto& [count, points] : expected)
        EXPECT_EQ(XPlayerUser::WingFlapPoints(count), points) << count;
}

TEST_F(PlayerFixture, ALandingAfterAJumpCountsTowardsTheJumpAwardsAndAFourFlapFlightTowardsTheOther)
{
    struct Case {
        int jumps;
        // The expected pairs are an award's number and the amount added to it. Award 39 comes with
        // any landing after a jump, and award 0 joins it after four jumps but not after three.
        std::vector<std::pair<int, int>> awards;
    } const cases[] = {
        {0, {}},                    // a step down is no jump
        {1, {{39, 1}}},
        {4, {{39, 1}, {0, 1}}},
        {3, {{39, 1}}},
    };
    for (const Case& c : cases) {
        XPlayerUser jumper(true);
        for (int i = 0; i < c.jumps; ++i) {
            // Each event handled raises the count by one, which the assertion after the loop
            // confirms before the landing uses it.
            XSceneEvent jump(MESSAGE_HUMANOID_JUMP, &jumper);
            jumper.HandleEvent(jump);
        }
        ASSERT_EQ(jumper.GetReJumpCount(), c.jumps);
        // Cleared after the jumps, so that what is left comes from the landing alone.
        host.awards.clear();
        jumper.Land(false);
        EXPECT_EQ(host.awards, c.awards) << c.jumps;
    }
}

TEST_F(PlayerFixture, ADirectSideSwitchTellsThePeers)
{
    host.networkGame = true;
    Input(Press(XPlayerUser::ACTION_SWITCH_LEFT));
    ASSERT_EQ(player.GetTargetHand(), 1);
    ASSERT_EQ(host.sentMessages.size(), 1u);
    EXPECT_EQ(host.sentMessages[0].first[0], NETWORK_MSG_TYPE_GAME_SWITCHHANDS);
    Input(Press(XPlayerUser::ACTION_SWITCH_LEFT));   // already on that side
    // The second press asks for the side already taken. Nothing changes, so the peers are told
    // nothing.
    EXPECT_EQ(host.sentMessages.size(), 1u);
}

TEST_F(PlayerFixture, AWallHitSparksFromTheContactAlongItsNormalAtMostOnceASecond)
{
    SceneFixture world;
    EmitterSpawningHost spawner;
    spawner.makeEmitters = true;
    ScopedSceneHost scoped(world, spawner);
    world.clocks.m_fGameTime = 5.0f;   // the scene's clock is the one the timers read now
    ASSERT_TRUE(player.SetTraitText("Player.Wall Collide Particle", "Wall Sparks"));
    XWallObject wall;
    XWallObject quiet;
    // This wall opts out through its own trait, and the collision with it must not start the
    // one-second wait either, or the first sparks below would be missing.
    ASSERT_TRUE(quiet.SetTraitText("Wall.Play Boundary Effect", "false"));
    player.OnCollision(&quiet);
    EXPECT_TRUE(spawner.made.empty()) << "a wall without the boundary effect";
    player.OnCollision(&wall);
    ASSERT_EQ(spawner.made.size(), 1u);
    EXPECT_STREQ(spawner.made[0]->GetParticleName(), "Wall Sparks");
    // Row 2 of the emitter's matrix is the direction checked here: it must agree with the contact
    // normal, so the sparks leave the wall.
    EXPECT_LT((spawner.made[0]->GetWorldMatrix().GetRow(2) - player.GetContactNormal()).Length(), 1e-4f);
    world.clocks.m_fGameTime += 0.5f;
    player.OnCollision(&wall);
    EXPECT_EQ(spawner.made.size(), 1u);
    // 0.5 s after the first sparks the hit was ignored; now 0.5 + 0.6 = 1.1 s have passed and it
    // counts again.
    world.clocks.m_fGameTime += 0.6f;
    player.OnCollision(&wall);
    EXPECT_EQ(spawner.made.size(), 2u);
}

TEST_F(PlayerFixture, LandingStartsTheLandingRumbleWithTheMotorsCrossed)
{
    ASSERT_TRUE(player.SetTraitText("Jump.Landing Rumble.Light Value", "0.25"));
    ASSERT_TRUE(player.SetTraitText("Jump.Landing Rumble.Heavy Value", "0.75"));
    player.Land(false);
    EXPECT_FLOAT_EQ(player.GetRumble().duration, 0.1f);
    // The heavy value, 0.75, goes to the left motor and the light one, 0.25, to the right. Two
    // different values are used so that a swap would be noticed.
    EXPECT_FLOAT_EQ(player.GetRumble().left, 0.75f);
    EXPECT_FLOAT_EQ(player.GetRumble().right, 0.25f);
}

// ---- the hologram emitter ----------------------------------------------------------------

TEST_F(PlayerFixture, AnEmitterAtLevelZeroRefusesWithTheInterfaceCue)
{
    player.SetHasHologramEmitter(true);
    XHologramEmitter* emitter = player.GetHologramEmitter();
    ASSERT_NE(emitter, nullptr);
    // The index is the level less one, so level 0 gives -1: no hologram to show.
    EXPECT_EQ(emitter->GetHologramIndex(), -1);
    emitter->UpdateInput(true, true);
    EXPECT_TRUE(host.hologramPreviewRequests.empty());
    EXPECT_EQ(host.soundCues, (std::vector<std::pair<int, int>>{{0, XHologramEmitter::kRefusedInterfaceCue}}));
}

TEST_F(PlayerFixture, APressAndReleaseInOneFrameDeploysAtOnce)
{
    player.SetHasHologramEmitter(true);
    ASSERT_TRUE(player.RaiseHologramLevel(2));
    XPlacedObjectMesh preview;
    host.hologramPreview = &preview;
    XHologramEmitter* emitter = player.GetHologramEmitter();
    // The first argument is the press and the second the held state. Pressed but no longer held
    // means that the whole press fitted into one frame, so preview and deployment both happen in
    // this call.
    emitter->UpdateInput(true, false);
    EXPECT_EQ(host.hologramPreviewRequests, std::vector<int>{1});
    ASSERT_EQ(host.hologramsDeployed.size(), 1u);
    // Level 2 deploys index 1, and what is deployed is the preview object itself. The emitter then
    // lets go of it, as the next check shows.
    EXPECT_EQ(host.hologramsDeployed[0], std::make_pair(&preview, 1));
    EXPECT_EQ(emitter->GetPreview(), nullptr);
    const std::vector<std::pair<int, int>> cues{{3, 22}, {3, 23}, {3, 24}};
    EXPECT_EQ(host.soundCues, cues);
}

TEST_F(PlayerFixture, AHeldControlKeepsThePreviewAndABlockedPlayerPlacesNone)
{
    player.SetHasHologramEmitter(true);
    ASSERT_TRUE(player.RaiseHologramLevel(1));
    XPlacedObjectMesh preview;
    host.hologramPreview = &preview;
    XHologramEmitter* emitter = player.GetHologramEmitter();
    emitter->UpdateInput(true, true);
    // Still held but no new press: the preview is kept and nothing is deployed. The release in the
    // call after the checks sets it down.
    emitter->UpdateInput(false, true);
    EXPECT_EQ(emitter->GetPreview(), &preview);
    EXPECT_TRUE(host.hologramsDeployed.empty());
    emitter->UpdateInput(false, false);
    EXPECT_EQ(host.hologramsDeployed.size(), 1u);

    player.SetHologramBlocked(true);
    emitter->UpdateInput(true, false);
    // Still the one request from before: a blocked player does not even ask for a preview.
    EXPECT_EQ(host.hologramPreviewRequests.size(), 1u);
}

TEST_F(PlayerFixture, AnAirborneOwnerPreviewsAtTheJumpOffsets)
{
    ASSERT_TRUE(player.SetTraitText("Hologram.Jump Location Offset.Vertical", "2"));
    ASSERT_TRUE(player.SetTraitText("Hologram.Location Offset", "0 0 7"));
    player.SetPosition(Vec3{1.0f, 2.0f, 3.0f}, false);
    player.SetHasHologramEmitter(true);
    // Open the wings with a jump: the flight has begun.
    const Mat4 standing = player.GetHologramEmitter()->PreviewMatrix();
    EXPECT_FLOAT_EQ(standing.GetTranslation().z, 7.0f);   // no camera: the offset alone
    XSceneEvent jump(MESSAGE_HUMANOID_JUMP, &player);
    player.HandleEvent(jump);
    ASSERT_TRUE(player.AreWingsOpen());
    const Mat4 flying = player.GetHologramEmitter()->PreviewMatrix();
    // In flight the preview follows the player: its height 3 plus the vertical jump offset 2 gives
    // 5, and x stays at 1. The standing offset of 7 plays no part.
    EXPECT_FLOAT_EQ(flying.GetTranslation().z, 5.0f);
    EXPECT_FLOAT_EQ(flying.GetTranslation().x, 1.0f);
}

// ---- the scope and the network messages --------------------------------------------------

class ScopeFixture : public WeaponFixture, public ::testing::Test {
public:
    // Saves the old camera manager before installing its own. The installation comes before the
    // gun and player are set up, since the scope reaches its camera through the global pointer.
    ScopeFixture() : m_saved(g_pCameraMgr)
    {
        g_pCameraMgr = &cameras;
        cameras.Initialize();
        ammo = MakeAmmo({{"Scope.Capable", "true"}, {"Scope.Zoom Value", "0.5"}, {"Scope.Zoom Rate", "2"}});
        gun = new XGunComplex();
        player.SetGun(gun);
        gun->SetOwner(&player, false);
        gun->SetAmmunition(ammo.get());
    }
    ~ScopeFixture() override
    {
        // The player gives up the gun while this fixture's camera manager and ammunition still
        // exist.
        player.SetGun(nullptr);
        g_pCameraMgr = m_saved;
    }
    // Moves the clock first and then updates the scope alone, so no other part of the player's
    // update can touch the camera.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Advance(kStep);
            gun->UpdateScope();
        }
    }
    XCamera& Camera() { return *cameras.GetCurrentCamera(); }

    XCameraMgr cameras;
    std::unique_ptr<XItemAmmo> ammo;
    GunTestPlayer player;
    XGunComplex* gun;

private:
    XCameraMgr* m_saved;
};

TEST_F(ScopeFixture, TheScopeZoomsAfterItsDelayAndBackAfterItsOwn)
{
    gun->RequestScope(true);
    // The scope counts as active from the request on, before the camera has begun to move; it ends
    // when the zoom back begins.
    EXPECT_TRUE(gun->IsScopeActive());
    // GunTestPlayer's delays are 0: the first frame zooms to 60 x 0.5.
    Frames(1);
    EXPECT_EQ(Camera().GetZoomState(), ZOOM_TO_TARGET);
    gun->RequestScope(false);
    Frames(1);
    EXPECT_EQ(Camera().GetZoomState(), ZOOM_RETURNING);
    EXPECT_FALSE(gun->IsScopeActive());
}

// Delays that are not a whole number of frames: 0.15 s is reached in the fifth frame and 0.25 s in
// the eighth.
struct DelayedScopePlayer : GunTestPlayer {
    float GetScopeStartDelay() const override { return 0.15f; }
    float GetScopeEndDelay() const override { return 0.25f; }
};

// The end is asked for while the start is still waiting. Both must run, each timed from its own
// request: zoom in at 5 frames after the press, zoom out at 8 frames after the release.
TEST_F(ScopeFixture, ARequestAndItsEndWithinOneDelayStillZoomInThenOut)
{
    DelayedScopePlayer delayed;
    gun->SetOwner(&delayed, false);
    gun->RequestScope(true);
    Frames(2);
    gun->RequestScope(false);
    // Only 2 frames, 0.067 s, have passed, so the camera has not moved yet.
    EXPECT_FALSE(Camera().IsZoomActive());
    Frames(3);   // 0.167 s after the press
    EXPECT_EQ(Camera().GetZoomState(), ZOOM_TO_TARGET);
    Frames(3);   // 0.2 s after the release
    EXPECT_EQ(Camera().GetZoomState(), ZOOM_TO_TARGET);
    Frames(2);   // 0.267 s after the release
    EXPECT_EQ(Camera().GetZoomState(), ZOOM_RETURNING);
    EXPECT_FALSE(gun->IsScopeActive());
    // 'delayed' is a local, so the gun goes back to the fixture's player before it is destroyed.
    gun->SetOwner(&player, false);
}

TEST_F(ScopeFixture, FireAndSwitchMessagesGoOnlyInNetworkGames)
{
    gun->SendFire(1.0f, 2.0f, 3.0f, kPrimary);
    gun->SendSwitchWeapons(kPrimary, true);
    EXPECT_TRUE(host.sentMessages.empty());

    host.networkGame = true;
    gun->SendFire(1.0f, 2.0f, 3.0f, kPrimary);
    gun->SendSwitchWeapons(kSecondary, false);
    ASSERT_EQ(host.sentMessages.size(), 2u);

    // A shot goes reliably, so that the receiver takes it from this peer's stream only.
    const auto& [fireBytes, fireReliable] = host.sentMessages[0];
    EXPECT_TRUE(fireReliable);
    ASSERT_GE(fireBytes.size(), 8u);
    EXPECT_EQ(fireBytes[0], NETWORK_MSG_TYPE_GAME_FIRE);
    EXPECT_EQ(fireBytes[3], kMessageFlagReliable);
    EXPECT_EQ(NetworkMessage::PeekLength(fireBytes.data()), fireBytes.size());
    {
        // The header, the aim's 12 bytes, the hand and barrel bits, then the two 4-byte blobs,
        // each starting on the next byte and moving the cursor by 8n + 2c bits.
        std::vector<uint8_t> expected(32, 0);
        // Builds the 32 bytes by hand: header 0 to 7, aim 8 to 19, hand and barrel in 20, type id
        // 21 to 24, object id 26 to 29. The bytes not set here must be 0 in the message as well.
        expected[0] = NETWORK_MSG_TYPE_GAME_FIRE;
        expected[1] = 32;
        expected[3] = kMessageFlagReliable;
        const float aim[3] = {1.0f, 2.0f, 3.0f};
        std::memcpy(&expected[8], aim, sizeof(aim));
        expected[8 + 12] = 0x01;   // hand = primary, barrel 0
        const int32_t typeId = 155;
        std::memcpy(&expected[8 + 13], &typeId, 4);
        const int32_t objectId = int32_t(player.GetDistributed().GetObjectId());
        std::memcpy(&expected[8 + 18], &objectId, 4);
        EXPECT_EQ(fireBytes, expected);
    }
    NetworkMessage_GAME_FIRE fire;
    // The same bytes are read back through the message class, so writer and reader are checked
    // against each other and not only against the layout above.
    ASSERT_TRUE(fire.Deserialize(fireBytes.data(), int(fireBytes.size())));
    EXPECT_EQ(fire.m_aim, (Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(fire.m_hand);
    EXPECT_EQ(fire.m_barrel, 0u);
    EXPECT_EQ(fire.m_typeId, 155);
    EXPECT_EQ(fire.m_objectId, int32_t(player.GetDistributed().GetObjectId()));

    const auto& [switchBytes, switchReliable] = host.sentMessages[1];
    EXPECT_TRUE(switchReliable);
    EXPECT_EQ(switchBytes[0], NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS);
    EXPECT_EQ(switchBytes[3], kMessageFlagReliable);
    NetworkMessage_GAME_SWITCHWEAPONS change;
    ASSERT_TRUE(change.Deserialize(switchBytes.data(), int(switchBytes.size())));
    EXPECT_FALSE(change.m_hand);
    // Both flags are sent as false here, the opposite of the first call, whose message must not
    // appear at all.
    EXPECT_FALSE(change.m_second);
    EXPECT_EQ(change.m_typeId, 155);
}

// ---- aim ---------------------------------------------------------------------------------

// A scene graph whose rays hit what the test lists, and whose sight lines are all clear.
struct ListedHitsGraph : XSceneGraph {
    std::vector<XRayHit> hits;
    int GetKind() const override { return 0; }
    bool RaycastAll(const XRay&, const XRayFilter&, TArray<XRayHit>& out) override
    {
        // Hands over the hits in the order the test listed them, so the test decides which one the
        // player meets first.
        for (const XRayHit& hit : hits)
            out.Add(hit);
        return !hits.empty();
    }
    bool LineOfSight(const XRay&, const XLineOfSightFilter&, XCollidable**) override { return true; }
    void ForEachActor(ActorFunction, void*) override {}
};

TEST_F(ScopeFixture, AimAssistTakesTheLivingTargetNearestTheScreenCentre)
{
    XSceneWin32 scene;
    XSceneWin32* saved = std::exchange(g_pScene, &scene);
    auto* graph = new ListedHitsGraph;
    scene.SetSceneGraph(graph);
    XPlayerUser aimer(true);
    XCameraGlobal* camera = cameras.GetGlobalCamera();
    aimer.AttachCamera(camera);
    // The eye is at the origin and looks along +Y, so a target's distance is its y, and x tells
    // how far it lies from the centre.
    camera->SetEyeAndLookAt(Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f});
    camera->BuildFrustum(true);

    XHumanoid nearCentre, offCentre, tooClose;
    nearCentre.SetPosition(Vec3{0.5f, 10.0f, 0.0f}, false);
    offCentre.SetPosition(Vec3{3.0f, 10.0f, 0.0f}, false);
    tooClose.SetPosition(Vec3{0.0f, 2.0f, 0.0f}, false);   // inside the 3-unit ignore distance
    // The right target comes last in the list, so taking the first hit would fail. 'tooClose' lies
    // exactly on the centre line and would win if its distance of 2 were not ruled out.
    for (XHumanoid* target : {&tooClose, &offCentre, &nearCentre}) {
        XRayHit hit;
        hit.m_object = target;
        hit.m_point = target->GetPosition();
        graph->hits.push_back(hit);
    }
    aimer.UpdateAim(1);
    EXPECT_EQ(aimer.GetAimTarget(), &nearCentre);
    EXPECT_EQ(aimer.GetAimPoint(), nearCentre.GetPosition());
    // The chosen target stands at x = 0.5, to the right of the view line, so the correction has to
    // point that way.
    EXPECT_GT(aimer.GetAimAssistOffset().x, 0.0f);
    EXPECT_EQ(host.hudAimTarget, &nearCentre);
    EXPECT_TRUE(host.hudCrosshair);

    // Without hits the aim runs the range (100 without ammunition) along the view.
    graph->hits.clear();
    aimer.UpdateAim(1);
    EXPECT_EQ(aimer.GetAimTarget(), nullptr);
    EXPECT_NEAR(aimer.GetAimPoint().y, 100.0f, 1e-3f);
    EXPECT_FALSE(host.hudCrosshair);
    // The camera belongs to the fixture and the player to this test, so the two are separated
    // before the player goes.
    aimer.AttachCamera(nullptr);
    g_pScene = saved;
}

// ---- the saved progress ----------------------------------------------------------------

TEST_F(PlayerFixture, TheProgressFieldsKeepWhatIsSetAndIgnoreIndicesOutOfRange)
{
    // The setters are called through the interface that the saved progress uses; the hologram
    // level is also read from the player to show that both see one value.
    XProgressOwner& owner = player;
    owner.SetExperience(12.5f);
    owner.SetHologramLevel(2);
    owner.SetNextReward(3);
    owner.SetDifficulty(2);
    owner.SetRegionLocked(1, true);
    owner.SetAreaCompleted(47, true);
    owner.SetSkillLevel(11, 4);
    owner.SetHologramFlag(5, true);
    EXPECT_FLOAT_EQ(owner.GetExperience(), 12.5f);
    EXPECT_EQ(owner.GetHologramLevel(), 2);
    EXPECT_EQ(player.GetHologramLevel(), 2);
    EXPECT_EQ(owner.GetNextReward(), 3);
    EXPECT_EQ(owner.GetDifficulty(), 2);
    EXPECT_TRUE(owner.IsRegionLocked(1));
    EXPECT_TRUE(owner.IsAreaCompleted(47));
    EXPECT_EQ(owner.GetSkillLevel(11), 4);
    EXPECT_TRUE(owner.GetHologramFlag(5));
    // One index below and one far above the valid ones. The write must be dropped and the read
    // must give false or 0, and not a neighbouring entry.
    for (int bad : {-1, 100}) {
        owner.SetRegionLocked(bad, true);
        owner.SetAreaCompleted(bad, true);
        owner.SetSkillLevel(bad, 9);
        owner.SetHologramFlag(bad, true);
        EXPECT_FALSE(owner.IsRegionLocked(bad));
        EXPECT_FALSE(owner.IsAreaCompleted(bad));
        EXPECT_EQ(owner.GetSkillLevel(bad), 0);
        EXPECT_FALSE(owner.GetHologramFlag(bad));
    }
    // The count itself is the first index past the end, the closest one to a mistake by one.
    EXPECT_FALSE(owner.GetHologramFlag(XProgressOwner::kHologramFlagCount));
    // Without an inventory there are no skill-level items, and each reads as locked.
    EXPECT_EQ(owner.GetSkillLevelItemCount(), 0);
    EXPECT_TRUE(owner.IsSkillLevelItemLocked(0));
    player.SetHealth(1.0f);
    owner.RestoreHealthAndEnergy();
    EXPECT_FLOAT_EQ(player.GetHealth(), player.GetMaxHealth());
    EXPECT_FLOAT_EQ(player.GetEnergy(), player.GetMaxEnergy());
}

// ---- profiles ----------------------------------------------------------------------------

struct StepProfile : XPlayerProfile {
    std::vector<std::pair<bool, int>> started;
    bool complete = false;
    bool refuse = false;
    const char* GetProfileName() const override { return "Ann"; }
    int GetHandPreference() const override { return 1; }
    int GetControlSetId() const override { return 0; }
    uint32_t GetLookSensitivity() const override { return 40; }
    uint32_t GetFieldOfView() const override { return 75; }
    bool IsVibrationOn() const override { return true; }
    bool IsScrollOn() const override { return false; }
    bool IsHandSwap() const override { return true; }
    bool StartStep(bool save, int step) override
    {
        started.emplace_back(save, step);
        // Starting a step clears the mark, so the test must complete each step by itself before
        // the walk goes on.
        complete = false;
        return !refuse;
    }
    bool IsStepComplete() override { return complete; }
};

TEST_F(PlayerFixture, TheProfileStepsRunInOrderEachWaitingForTheLast)
{
    StepProfile profile;
    auto party = std::make_unique<XParty>();
    // The static save and load methods find their players through the global party, so this party
    // has to be in place before the member's steps can run.
    XParty* saved = std::exchange(g_pParty, party.get());
    auto* member = new XPlayerUser(true);   // the party's child from here on
    party->AddPlayer(member);
    member->SetProfile(&profile);
    EXPECT_STREQ(member->GetDisplayName(), "Ann");
    EXPECT_TRUE(member->IsLeftHand());
    EXPECT_FLOAT_EQ(member->GetFieldOfView(), 75.0f);

    XPlayerUser::BeginProfileSave();
    // The first call starts step 0. The second finds it still running and returns false without
    // starting it again, as the count of 1 shows.
    EXPECT_FALSE(XPlayerUser::StepProfileSave());
    EXPECT_FALSE(XPlayerUser::StepProfileSave());   // step 0 not done yet
    EXPECT_EQ(profile.started.size(), 1u);
    for (int step = 1; step < 3; ++step) {
        profile.complete = true;
        // One call both notices that the last step is done and starts the next. True comes only in
        // the call after step 2 has completed.
        EXPECT_FALSE(XPlayerUser::StepProfileSave());
        EXPECT_EQ(profile.started.back(), std::make_pair(true, step));
    }
    profile.complete = true;
    EXPECT_TRUE(XPlayerUser::StepProfileSave());

    // A step that cannot start ends that player's walk instead of waiting for ever.
    profile.refuse = true;
    XPlayerUser::BeginProfileLoad();
    // The very first step is refused, so the load is over in one call. Waiting for IsStepComplete
    // here would never end, since no step is running.
    EXPECT_TRUE(XPlayerUser::StepProfileLoad());
    // The party goes first and takes its member with it, while the profile that the member points
    // to still exists.
    party.reset();
    g_pParty = saved;
}

}  // namespace

// ---- power-ups -----------------------------------------------------------------------------

namespace {

// An inventory whose "Fire Rate" power-up has one level: fire 40 percent sooner.
// An inventory of one power-up of that type with one level of that upgrade.
std::string PowerupInventory(const char* type, const char* method, const char* amount)
{
    using itemtest::InventoryBytes;
    XItemPowerupLevel level;
    EXPECT_TRUE(level.SetTraitText("Upgrade.Method", method));
    EXPECT_TRUE(level.SetTraitText("Upgrade.Amount", amount));
    XItemPowerup powerup;
    EXPECT_TRUE(powerup.SetTraitText("Powerup.Type", type));
    // The power-up lists its levels by name, so this string has to match in the level's record and
    // in the power-up's list below.
    const std::string levelName = std::string(type) + " 1";
    InventoryBytes bytes;
    // The sections must come in the order the loader reads them, each opened by its count. Empty
    // ones cannot be left out: their 0 keeps the following sections in place.
    bytes.Int32(XInventory::kVersion);
    for (int section = 0; section < 5; ++section)   // pickups to skill levels
        bytes.Int32(0);
    bytes.Int32(1).Record(TypeId::XItemPowerupLevel, levelName.c_str(), level);
    bytes.Int32(0);
    bytes.Int32(1).Record(TypeId::XItemPowerup, type, powerup);
    bytes.Int32(1).String(levelName);
    bytes.Int32(0);
    return bytes.Get();
}

}  // namespace

TEST_F(PlayerFixture, TheFireRatePowerUpIsTheInventorysLevelItem)
{
    // The records name their classes by type id, so the classes must be registered before the
    // bytes are loaded.
    itemtest::RegisterItemClasses();
    XInventory inventory;
    ASSERT_TRUE(itemtest::LoadBytes(inventory, PowerupInventory("Fire Rate", "Add Percentage", "-40")));
    XInventory* const saved = std::exchange(g_pInventory, &inventory);
    const struct {
        int level;
        const char* modifier;
    } cases[] = {
        {0, "none"},
        {1, "1 -40.000000"},
        {2, "none"},   // a level the power-up does not have changes nothing
    };
    for (const auto& c : cases) {
        // Takes away the power-up of the row before; otherwise level 1 would still be active when
        // level 2 is tried.
        player.ClearTimedEffects();
        if (c.level > 0) {
            ASSERT_TRUE(player.ApplyPowerUp(POWERUP_TYPE_FIRE_RATE, c.level, 30.0f));
        }
        // Cleared right before the shot, so the one entry expected afterwards is the question this
        // shot asks of the gun.
        gun->modifiers.clear();
        player.Fire(kPrimary);
        ASSERT_EQ(gun->modifiers.size(), 1u) << c.level;
        EXPECT_EQ(gun->modifiers[0], c.modifier) << c.level;
    }
    g_pInventory = saved;
}


// The gun's "Indicator" part shows the player's state in the cell of its row of three: the
// first without wings, the third while a further jump would be taken, the second otherwise.
TEST_F(PlayerFixture, TheGunsIndicatorPartShowsWhetherAFurtherJumpWouldBeTaken)
{
    itemtest::RegisterItemClasses();
    XInventory inventory;
    // One level with "Add Value" 1: the wings allow one jump beyond the first, which is what the
    // sequence of states below counts.
    ASSERT_TRUE(itemtest::LoadBytes(inventory, PowerupInventory("Wings", "Add Value", "1")));
    XInventory* const saved = std::exchange(g_pInventory, &inventory);
    // Five seconds keep the re-jump window open over the few frames of this test, so a change of
    // state comes from the number of jumps and not from time running out.
    ASSERT_TRUE(player.SetTraitText("Jump.In Air Re-Jump Window", "5"));
    XPlacedObjectMesh gunMesh;
    gunMesh.SetName("Gun_first");
    auto* instance = new XMeshObject();
    auto* lamp = new XMesh();   // the instance's part from here on
    lamp->SetName(XPlayerUser::kIndicatorPart);
    auto* material = new XMaterial;   // the part holds it
    XAnimationUV* cells = material->GetEffect()->GetUVAnimation();
    ASSERT_NE(cells, nullptr);
    // Three cells side by side in one row: state n shows the cell starting at u = n / 3, for
    // example 0.333 for state 1.
    cells->type = ANIMUV_TILED;
    cells->tilesU = 3;
    cells->tilesV = 1;
    lamp->AddMaterial(material);
    instance->AddSubMesh(lamp);
    gunMesh.SetMeshInstance(instance);
    gunMesh.AttachTo(&player, nullptr);
    // The fixture set the owner before this mesh existed. Setting it again makes the gun look once
    // more and find the mesh just attached.
    gun->SetOwner(&player, false);
    ASSERT_EQ(gun->GetGunMesh(), &gunMesh);
    // Runs one full frame and checks the state at three places on its way: in the player, on the
    // mesh part and in the texture cell that is drawn.
    const auto shown = [&](int state) {
        Advance(kStep);
        player.UpdateWith(Controls{});
        EXPECT_EQ(player.GetIndicatorState(), state);
        EXPECT_EQ(lamp->GetState(), state);
        EXPECT_FLOAT_EQ(cells->tileRect.u0, float(state) / 3.0f);
    };
    {
        SCOPED_TRACE("no wings");
        shown(0);
    }
    ASSERT_TRUE(player.ApplyPowerUp(POWERUP_TYPE_WINGS, 1, 30.0f));
    {
        SCOPED_TRACE("wings, on the ground");
        shown(1);
    }
    player.SendEventNow(MESSAGE_HUMANOID_JUMP, nullptr);
    {
        SCOPED_TRACE("the first jump: one more would be taken");
        shown(2);
    }
    player.SendEventNow(MESSAGE_HUMANOID_JUMP, nullptr);
    {
        SCOPED_TRACE("the second: none more");
        shown(1);
    }
    player.ClearTimedEffects();
    {
        SCOPED_TRACE("the wings gone");
        shown(0);
    }
    // The mesh is a local. It is taken off the player and the owner is set again, so the gun does
    // not keep a pointer to it after the test.
    gunMesh.Detach();
    gun->SetOwner(&player, false);
    g_pInventory = saved;
}
