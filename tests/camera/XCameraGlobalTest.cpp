// The player camera: the follow turn, the pitch bounds, pulling in front of walls, the
// first-person look curves and the return to third person, on a player double.

#include "CameraTestFixture.h"
#include "camera/XCameraPlayer.h"
#include "camera/XCameraScriptFunctions.h"
#include "core/XString.h"
#include "physics/XSceneGraph.h"
#include "scene/XPosition.h"
#include "scene/XSceneWin32.h"
#include "support/MathExpect.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

// Tests the player camera against a scripted player, input host and scene whose answers the tests
// set through plain fields. The fixture installs its own scene, connects these doubles and resets
// the view, so each test starts in third person behind a player facing +X. Tests then either call
// one step of the camera directly or run whole frames, and read back the view, the mode and what
// the doubles recorded. The clock sets how far turns, dollies and returns may go in one call.
constexpr float kStep = 1.0f / 30.0f;
// An angle in radians: directions closer than this to the view cause no follow turn. The same
// width is used around the direction facing the camera.
constexpr float kFrontZone = 0.34906584f;

// The getters return fields that a test sets beforehand; the setters store what the camera sent,
// for checking afterwards.
class PlayerDouble : public XCameraPlayer {
public:
    XPlacedObject& GetCameraObject() override { return object; }
    Vec3 GetPosition() const override { return position; }
    Vec3 GetForward() const override { return forward; }
    float GetHeight() const override { return height; }
    Vec3 GetMovementVector() const override { return movement; }
    // Reports no head bone, so the first-person eye has to come from the player's position and
    // height.
    bool GetHeadBoneMatrix(Mat4&) const override { return false; }
    Vec3 GetHeadBoneCameraOffset() const override { return Vec3(); }
    uint32_t GetLookSensitivity() const override { return sensitivity; }
    float GetLookSensitivityFactor() const override { return scope; }
    bool IsSnapping() const override { return snapping; }
    void GetPitchLimits(float& minimum, float& maximum) const override
    {
        minimum = -1.2f;
        maximum = 1.2f;
    }
    Vec2 GetAimAssistOffset() const override { return aimOffset; }
    float GetAimAssistNormaliser() const override { return 6.0f; }
    XCameraAimAssist GetAimAssist() const override { return assist; }
    Vec3 GetEyeOverride() const override { return Vec3(); }
    void SetFacing(float angle) override { facing = angle; }
    void SetPitch(float value) override { pitch = value; }
    void SetLookChanged(bool changed) override { lookChanged = changed; }
    void RefreshGun() override { ++gunRefreshes; }
    // Keeps the order of the calls as text: "10" is one entry followed by one exit.
    void HandleFirstPerson(bool entering) override { firstPersonCalls += entering ? "1" : "0"; }

    // Serves as an identity: the ray test checks that the camera leaves this very object out of
    // its rays.
    XPosition object;
    Vec3 position;
    Vec3 forward{1.0f, 0.0f, 0.0f};
    float height = 0.0f;
    Vec3 movement;
    uint32_t sensitivity = 50;
    float scope = 1.0f;
    bool snapping = false;
    Vec2 aimOffset;
    XCameraAimAssist assist;
    // The last angle sent by the camera. It is a quarter turn more than the view's yaw: looking
    // along +X, yaw 0, gives pi / 2.
    float facing = 0.0f;
    float pitch = 0.0f;
    bool lookChanged = false;
    int gunRefreshes = 0;
    std::string firstPersonCalls;
};

// Adds settable look input to the recording host; the same axes are reported whichever index is
// asked for.
class LookHost : public RecordingCameraHost {
public:
    void GetLookAxes(int, float& x, float& y) const override
    {
        x = lookX;
        y = lookY;
    }
    bool IsGamepadActive() const override { return gamepad; }
    float lookX = 0.0f;
    float lookY = 0.0f;
    bool gamepad = false;
};

// Every ray meets a wall at the same fraction while 'wall' is set.
class WallGraph : public XSceneGraph {
public:
    int GetKind() const override { return 0; }
    void ForEachActor(ActorFunction, void*) override {}
    bool RaycastClosest(const XRay&, const XRayFilter& filter, XRayHit* hit) override
    {
        // Counts every ray, hit or miss, and keeps the filter of the latest one.
        ++rays;
        mask = filter.groupMask;
        ignored = filter.ignored;
        if (!wall)
            return false;
        // Only the fraction is filled in, and only when there is a wall; the rest of the hit stays
        // as the caller left it.
        hit->m_fraction = fraction;
        return true;
    }
    bool wall = false;
    float fraction = 1.0f;
    int rays = 0;
    uint32_t mask = 0;
    XPlacedObject* ignored = nullptr;
};

class XCameraGlobalTest : public CameraTest {
protected:
    XCameraGlobalTest()
    {
        // The global scene is swapped before the manager is initialized, because the camera takes
        // settings from the scene; the destructor puts the old one back.
        m_savedScene = std::exchange(g_pScene, &scene);
        graph = new WallGraph;
        scene.SetSceneGraph(graph);
        m_mgr.SetHost(&host);
        m_mgr.Initialize();
        camera = m_mgr.GetGlobalCamera();
        // Without damping the look-at point follows at once, so the steps can be checked exactly.
        camera->SetTraitText("Cam.Look At.Damp.Enable", "false");
        camera->SetPlayer(&player);
        // Needs the player set just before: it places the view behind that player.
        camera->ResetView();
    }
    ~XCameraGlobalTest() override { g_pScene = m_savedScene; }

    void Frame(float seconds = kStep)
    {
        Advance(seconds);
        camera->UpdateFrame();
        camera->SetupView();
    }
    // First person looking along +X, level.
    void FirstPersonAlongX()
    {
        // The facing is set after entering and then read again, so each call starts from the same
        // heading however far the last case had turned.
        camera->EnterFirstPerson();
        player.forward = Vec3(1, 0, 0);
        camera->SetHeadingFromPlayer();
    }
    // Counter-clockwise from +X, within -pi..pi; a long turn can jump from one end to the other.
    float Yaw() const { return std::atan2(camera->GetView().front.y, camera->GetView().front.x); }

    XSceneWin32 scene;
    WallGraph* graph = nullptr;
    LookHost host;
    PlayerDouble player;
    XCameraGlobal* camera = nullptr;

private:
    XSceneWin32* m_savedScene = nullptr;
};

} // namespace

TEST_F(XCameraGlobalTest, TheFollowTurnKeepsItsDeadZonesAndItsSpeed)
{
    // The 0.25 given to TurnToward is in half turns a second, so one step is at most about 0.0262
    // radians.
    const float maxTurn = kPi * 0.25f * kStep;   // pi / 4 a second
    const float justOutside = kFrontZone + 0.087f;
    // The angle's place between the zone's edge and 1 radian, squared: (0.087 / 0.651)^2 = 0.0179,
    // just below the step limit. At 0.9 the square is 0.72, so the limit applies.
    const float eased = std::pow((justOutside - kFrontZone) / (1.0f - kFrontZone), 2.0f);
    const struct {
        const char* what;
        float angle;
        float turn;
    } cases[] = {
        {"inside the front dead zone", 0.2f, 0.0f},
        {"just outside it: eased", justOutside, eased},
        {"well outside: at most the speed", 0.9f, maxTurn},
        {"counter-clockwise", 1.2f, maxTurn},
        {"clockwise", -1.2f, -maxTurn},
        {"facing the camera", kPi - 0.2f, 0.0f},
    };
    for (const auto& c : cases) {
        // Each case starts from a level view along +X, so the angle in the table is also the angle
        // between view and target.
        camera->SetEyeAndLookAt(Vec3(0, 0, 0), Vec3(20, 0, 0));
        Advance(kStep);
        // The direction is given as a vector on the ground plane, followed by the speed and the
        // edges of the rear and front zones. The result tells whether the view turned.
        const bool turning = camera->TurnToward(Vec3(std::cos(c.angle), std::sin(c.angle), 0.0f), 0.25f, true,
                                                kPi - kFrontZone, kFrontZone);
        EXPECT_NEAR(Yaw(), c.turn, 1e-5f) << c.what;
        EXPECT_EQ(turning, c.turn != 0.0f) << c.what;
        EXPECT_NEAR(camera->GetView().at.Length(), 20.0f, 1e-3f) << "the eye stays, the view swings";
    }
}

TEST_F(XCameraGlobalTest, ThePitchIsBroughtBackWithinItsBounds)
{
    // The most the pitch may be corrected in one step, about 0.0103 radians.
    const float step = 1.5707964f * kStep * kPi / 16.0f;
    // A larger angle from straight up means looking further down: 1.57 is level, 2.36 is 45
    // degrees below.
    auto angleFromUp = [&] { return std::acos(camera->GetView().front.z); };
    const struct {
        const char* what;
        float from;   // angle between the view and straight up
        float to;
    } cases[] = {
        {"far below the high bound", 2.6f, 2.6f - step},
        {"just below it", 2.3561945f + 0.002f, 2.3561945f},
        {"above the low bound", 1.3f, 1.3f + step},
        {"within the bounds", 2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        camera->SetEyeAndLookAt(Vec3(), Vec3(std::sin(c.from), 0.0f, std::cos(c.from)) * 20.0f);
        Advance(kStep);
        camera->ClampPitch();
        EXPECT_NEAR(angleFromUp(), c.to, 1e-4f) << c.what;
    }
}

TEST_F(XCameraGlobalTest, AWallPullsTheCameraInAtTheDollySpeedAndItGrowsBack)
{
    // A level view 20 units behind the look-at point; the wall at half the segment is 10 away.
    ASSERT_NEAR(camera->GetFollowDistance(), 20.0f, 1e-5f);
    graph->wall = true;
    graph->fraction = 0.5f;
    Advance(kStep);
    EXPECT_TRUE(camera->CollideAndDolly(false));
    // One call casts seven rays, and all of them meet the wall at the same fraction.
    EXPECT_EQ(graph->rays, 7);
    EXPECT_EQ(graph->mask, 0xB36u);
    // The player's own object must be left out, or it would count as a wall right at the look-at
    // point.
    EXPECT_EQ(graph->ignored, &player.object);
    // 250 a second allows 8.33 in one step, so the distance goes from 20 to 11.67 and not straight
    // to 10.
    EXPECT_NEAR(camera->GetFollowDistance(), 20.0f - 250.0f * kStep, 1e-3f);
    EXPECT_EQ(camera->GetDollyDirection(), -1);
    // The remaining 1.67 is less than a step, so this call arrives. The goal is still 10 because
    // the fraction applies to the full follow distance of 20, not to the shortened one.
    EXPECT_TRUE(camera->CollideAndDolly(false));
    EXPECT_NEAR(camera->GetFollowDistance(), 10.0f, 1e-3f);
    EXPECT_EQ(camera->GetDollyDirection(), 0) << "at its goal";

    // Clear again: out at the dolly-out speed.
    graph->wall = false;
    // Returns false because nothing was hit, yet still moves the camera: one step out is 30 / 30 =
    // 1.
    EXPECT_FALSE(camera->CollideAndDolly(false));
    EXPECT_NEAR(camera->GetFollowDistance(), 10.0f + 30.0f * kStep, 1e-3f);
    EXPECT_EQ(camera->GetDollyDirection(), 1);

    // A dolly-in speed below 50 moves at 50.
    scene.SetTraitText("Cam.Collision.Speed.Dolly In", "20");
    // Back to the full distance, so one step at the minimum speed gives 20 - 1.67 = 18.33.
    camera->SetFollowDistance(20.0f);
    graph->wall = true;
    camera->CollideAndDolly(false);
    EXPECT_NEAR(camera->GetFollowDistance(), 20.0f - 50.0f * kStep, 1e-3f);

    // A wall at the look-at point leaves twice the near clip.
    graph->fraction = 0.0f;
    // With true the camera goes to its goal in this one call, much further than a dolly step would
    // allow. The near clip margin keeps the eye off the look-at point when the wall leaves no
    // room.
    camera->CollideAndDolly(true);
    EXPECT_NEAR(camera->GetFollowDistance(), 2.0f * camera->GetNearClip(), 1e-6f);
}

TEST_F(XCameraGlobalTest, WalkingTowardTheSeaWallThePlayerCameraPullsInAndGrowsBackOnceClear)
{
    graph->wall = true;
    graph->fraction = 0.4f;   // 8 units behind the look-at point
    float last = camera->GetFollowDistance();
    for (int i = 0; i < 30; ++i) {
        // The player moves on each frame, and the wall stays at the same fraction behind it, so
        // the goal remains 0.4 * 20 = 8.
        player.position += Vec3(0.5f, 0, 0);
        Frame();
        // Coming in is limited to 8.33 a frame even while the player is moving.
        EXPECT_LE(last - camera->GetFollowDistance(), 250.0f * kStep + 1e-3f);
        last = camera->GetFollowDistance();
    }
    EXPECT_NEAR(camera->GetFollowDistance(), 8.0f, 1e-3f);
    graph->wall = false;
    // Six frames at 1 unit each bring the distance from 8 to 14, without a jump once the view is
    // clear.
    for (int i = 0; i < 6; ++i) {
        Frame();
        EXPECT_LE(camera->GetFollowDistance() - last, 30.0f * kStep + 1e-3f);
        last = camera->GetFollowDistance();
    }
    EXPECT_NEAR(camera->GetFollowDistance(), 8.0f + 30.0f * 6 * kStep, 1e-3f);
    // Only 6 more units are needed, so the camera must stop at 20 and report no dolly direction.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(camera->GetFollowDistance(), 20.0f, 1e-4f);
    EXPECT_EQ(camera->GetDollyDirection(), 0);
}

TEST_F(XCameraGlobalTest, ADollyOfZeroKeepsTheLookAtPointFinite)
{
    // With no distance the eye lies on the look-at point, and the direction between them has no
    // length to divide by.
    scene.SetTraitText("Cam.Third Person.Dolly", "0");
    camera->ResetView();
    Vec3 at;
    camera->GetLookAtPoint(at);
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    // Later frames work from the stored view, so a bad value could also appear or spread here.
    for (int i = 0; i < 5; ++i)
        Frame();
    const CAMERA_VIEW& view = camera->GetView();
    EXPECT_TRUE(std::isfinite(view.center.x) && std::isfinite(view.center.z) && std::isfinite(view.front.x));
}

TEST_F(XCameraGlobalTest, TheLookCurvesForMouseAndGamepad)
{
    const float dt = kStep;
    // Mouse movement counts as it is, while the gamepad is a speed and is multiplied by the frame
    // time. Mouse: 35 / 3500 = 0.01 at sensitivity 0, and 5 counts give 0.1 at 100. Gamepad at
    // 100: 2.5 * 0.5 / 30 = 0.0417; at 0 the stick value is raised to the power 9.5, which makes
    // small movements tiny.
    const struct {
        const char* what;
        bool gamepad;
        uint32_t sensitivity;
        float x;
        float scope;
        bool snapping;
        Vec2 aimOffset;
        float yawChange;
    } cases[] = {
        {"mouse at 0", false, 0, 35.0f, 1.0f, false, Vec2(), 35.0f / 3500.0f},
        {"mouse at 100", false, 100, 5.0f, 1.0f, false, Vec2(), 0.1f},
        {"mouse beyond 100 counts as 100", false, 250, 5.0f, 1.0f, false, Vec2(), 0.1f},
        {"gamepad at 100", true, 100, 0.5f, 1.0f, false, Vec2(), 2.5f * 0.5f * dt},
        {"gamepad at 0", true, 0, 0.5f, 1.0f, false, Vec2(), 0.5f * std::pow(0.5f, 9.5f) * dt},
        {"gamepad snapping", true, 100, 0.5f, 1.0f, true, Vec2(), 2.5f * 0.5f * dt / 2.5f},
        {"gamepad scoped x2", true, 100, 0.5f, 2.0f, false, Vec2(), 5.0f * std::sqrt(0.5f) * dt},
        {"a scope factor of 0 counts as 1", true, 100, 0.5f, 0.0f, false, Vec2(), 2.5f * 0.5f * dt},
        {"aim assist damps", false, 100, 5.0f, 1.0f, false, Vec2(3, 0), 0.1f / 1.75f},
    };
    // Set for every case, yet it only matters in the last, where the aim offset is not zero.
    player.assist.lookSensitivity = 1.0f;
    for (const auto& c : cases) {
        FirstPersonAlongX();
        host.gamepad = c.gamepad;
        host.lookX = c.x;
        player.sensitivity = c.sensitivity;
        player.scope = c.scope;
        player.snapping = c.snapping;
        player.aimOffset = c.aimOffset;
        // Cleared before the frame, so a true afterwards comes from this case.
        player.lookChanged = false;
        Frame(dt);
        // Moving right lowers both angles by the same amount; the player's facing starts at pi / 2
        // and the view's yaw at 0.
        EXPECT_NEAR(player.facing, kPi / 2.0f - c.yawChange, 1e-5f) << c.what;
        EXPECT_TRUE(player.lookChanged) << c.what;
        EXPECT_NEAR(Yaw(), -c.yawChange, 1e-5f) << c.what << ": the view follows the heading";
        camera->ReturnToThirdPerson();
    }
}

TEST_F(XCameraGlobalTest, HoldingTheStickBoostsTheLookSpeed)
{
    host.gamepad = true;
    host.lookX = 1.0f;
    player.sensitivity = 100;
    auto turnOfOneFrame = [&] {
        const float before = Yaw();
        Frame();
        float d = before - Yaw();
        // If the yaw passed -pi and came back near pi, the difference is negative by almost a full
        // turn; adding one gives the real step.
        if (d < -kPi)
            d += 2.0f * kPi;
        return d;
    };
    FirstPersonAlongX();
    EXPECT_NEAR(turnOfOneFrame(), 2.5f * kStep, 1e-4f) << "the first frame only starts the timer";
    // The boost grows to 1 over 0.5 s, so one step of holding adds 0.0667 to the speed of 2.5.
    EXPECT_NEAR(turnOfOneFrame(), (2.5f + kStep / 0.5f) * kStep, 1e-4f);
    // Brings the hold to about 0.87 s, beyond the 0.7 s after which the whole boost of 1 applies.
    for (int i = 0; i < 25; ++i)
        turnOfOneFrame();
    EXPECT_NEAR(turnOfOneFrame(), 3.5f * kStep, 1e-4f) << "after the ramp and 0.2 s the whole boost";

    // A ramp time of 0 gives the whole boost on the second frame.
    camera->ReturnToThirdPerson();
    scene.SetTraitText("Cam.User Control.Yaw Speed Boost.Time", "0");
    // A frame with the stick released ends the earlier hold; otherwise the next turn would begin
    // with its boost.
    host.lookX = 0.0f;
    Frame();
    host.lookX = 1.0f;
    FirstPersonAlongX();
    // Uses up the frame that only starts the timer.
    turnOfOneFrame();
    EXPECT_NEAR(turnOfOneFrame(), 3.5f * kStep, 1e-4f);
}

TEST_F(XCameraGlobalTest, LeavingFirstPersonReturnsOverAFixedTime)
{
    camera->EnterFirstPerson();
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_FIRST_PERSON);
    EXPECT_EQ(player.firstPersonCalls, "1");
    EXPECT_EQ(player.gunRefreshes, 1);
    // Leaves first person through the gradual return: the player is told at once, while the camera
    // still has to travel back.
    camera->SetFirstPerson(false);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_RETURNING);
    EXPECT_EQ(player.firstPersonCalls, "10");
    EXPECT_FLOAT_EQ(camera->GetReturnProgress(), 0.15f);
    // 2 a second from 0.15: full after 0.425 s.
    for (int i = 0; i < 16; ++i)
        Frame(0.025f);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_RETURNING);
    // Each 0.025 s step adds 0.05, so 16 steps reach 0.95 and the next one completes the return.
    EXPECT_NEAR(camera->GetReturnProgress(), 0.15f + 16 * 0.05f, 1e-5f);
    Frame(0.025f);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_THIRD_PERSON);
    EXPECT_NEAR(camera->GetFollowDistance(), 20.0f, 1e-4f);
}

TEST_F(XCameraGlobalTest, TheScriptFunctionsActOnlyOnThePlayerCamera)
{
    CameraScript::EnableFirstPerson(m_mgr, XScriptArg::Boolean(true));
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_FIRST_PERSON);
    // A number is not converted to true, so this acts as a request to leave first person.
    CameraScript::EnableFirstPerson(m_mgr, XScriptArg::Number(1));   // not a boolean: false
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_RETURNING);
    // Cuts the return short, so the next call starts from plain third person.
    camera->ReturnToThirdPerson();
    CameraScript::RotateCameraBehindPlayer(m_mgr);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_ROTATE_BEHIND);
    camera->ReturnToThirdPerson();

    XCameraFixed placed;
    placed.SetEyeAndLookAt(Vec3(5, 5, 5), Vec3(0, 0, 0));
    placed.SetLookAtPoint(Vec3(0, 0, 0));
    // A blend of one second makes the placed camera current and leaves it unfinished for the
    // checks below.
    m_mgr.SetCamera(&placed, 1.0f, true, false);
    ASSERT_TRUE(placed.IsBlending());
    // Both calls would change the player camera's mode if it were current.
    CameraScript::EnableFirstPerson(m_mgr, XScriptArg::Boolean(true));
    CameraScript::RotateCameraBehindPlayer(m_mgr);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_THIRD_PERSON) << "another camera is current";
    // Besides switching, this completes the blend of the camera it leaves, which is checked last.
    CameraScript::SetPlayerCamera(m_mgr);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), camera);
    EXPECT_FALSE(placed.IsBlending()) << "the blend it left is finished";
}

TEST_F(XCameraGlobalTest, LongSwitchTextsAreCutNotOverrun)
{
    XCameraFixed placed;
    placed.SetEyeAndLookAt(Vec3(5, 5, 5), Vec3(0, 0, 0));
    m_mgr.SetCamera(&placed, 0.0f, true, false);
    const std::string text(1000, 'x');
    // The text is a camera name, a space and a number; here the name alone is 1000 characters
    // long.
    camera->SwitchByText((text + " 2").c_str());
    // No camera of that name: the player camera, from the picture shown.
    EXPECT_EQ(m_mgr.GetCurrentCamera(), camera);
    // An empty text must not disturb the current camera.
    camera->SwitchByText("");
    EXPECT_EQ(m_mgr.GetCurrentCamera(), camera);

    // The message carries the text; the player camera handles it in any state.
    m_mgr.SetCamera(&placed, 0.0f, true, false);
    XString message("Main_Camera 0.5");
    // Handled before the call returns, so the switch is checked without running a frame. The
    // placed camera was made current again first, so there is a switch to see.
    camera->SendEventNow(MESSAGE_CAMERA_SWITCH, nullptr, &message);
    EXPECT_EQ(m_mgr.GetCurrentCamera(), camera);
}

TEST_F(XCameraGlobalTest, AnAreaChangeBringsThePlayerCameraBackToItsPlayer)
{
    struct Case {
        const char* label;
        bool startFirst;    // in first person before the change
        // Passed to RefreshForArea; it is granted only if the scene allows first person too.
        bool firstPerson;   // what the member asks for
        bool sceneAllows;   // "Cam.First Person.Enable"
        int32_t mode;
        const char* firstPersonCalls;
    } const cases[] = {
        {"third person stays", false, false, true, XCameraGlobal::MODE_THIRD_PERSON, ""},
        {"first person stays", true, true, true, XCameraGlobal::MODE_FIRST_PERSON, "1"},
        {"first person, the scene forbids it", true, true, false, XCameraGlobal::MODE_THIRD_PERSON, "10"},
        {"asked into first person", false, true, true, XCameraGlobal::MODE_FIRST_PERSON, "1"},
        {"out of first person at once", true, false, true, XCameraGlobal::MODE_THIRD_PERSON, "10"},
    };
    for (const Case& c : cases) {
        scene.SetTraitText("Cam.First Person.Enable", c.sceneAllows ? "true" : "false");
        // Clears the mode left by the previous case, then lets the view settle before the starting
        // place is set.
        camera->ReturnToThirdPerson();
        for (int i = 0; i < 20; ++i)
            Frame();
        player.position = Vec3(0, 0, 0);
        player.forward = Vec3(1, 0, 0);
        camera->ResetView();
        if (c.startFirst)
            camera->EnterFirstPerson();
        // The record is rewritten to hold just the entry, if there was one, so the expected text
        // shows what the refresh adds: "10" means it left first person, while a lone "1" after a
        // first-person start means it made no call.
        player.firstPersonCalls.clear();
        if (c.startFirst)
            player.firstPersonCalls = "1";
        // The player stands elsewhere in the new area, facing along +Y.
        player.position = Vec3(100, 50, 0);
        player.forward = Vec3(0, 1, 0);
        // No frame follows: mode and view must be right at once, so leaving first person skips the
        // gradual return.
        camera->RefreshForArea(c.firstPerson);
        EXPECT_EQ(camera->GetMode(), c.mode) << c.label;
        EXPECT_EQ(player.firstPersonCalls, c.firstPersonCalls) << c.label;
        Vec3 at;
        camera->GetLookAtPoint(at);
        const Vec3 eye = camera->GetView().center;
        // In the player's head, or behind the player along its new facing at the follow
        // distance: at the player's new place either way, not where it was.
        const float behind = c.mode == XCameraGlobal::MODE_FIRST_PERSON ? 0.0f : camera->GetFollowDistanceSetting();
        EXPECT_NEAR(eye.x, 100.0f, 1e-3f) << c.label;
        EXPECT_NEAR(eye.y, 50.0f - behind, 1e-3f) << c.label;
        // Eye and look-at point share the same x, so the view runs along the new facing and not
        // the old one.
        EXPECT_NEAR(at.x - eye.x, 0.0f, 1e-3f) << c.label;
    }
    // Not the current camera: left alone.
    XCameraFixed placed;
    m_mgr.SetCamera(&placed, 0.0f, false, false);
    // The mode can be set while another camera is current; the refresh asks for third person and
    // must leave it unchanged.
    camera->EnterFirstPerson();
    camera->RefreshForArea(false);
    EXPECT_EQ(camera->GetMode(), XCameraGlobal::MODE_FIRST_PERSON);
    // Makes the manager let go of the local camera as its current one before that camera is
    // destroyed at the end of the test.
    m_mgr.UseGlobalCamera();
}
