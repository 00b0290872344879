// The camera script functions' argument rules.

#include "CameraTestFixture.h"
#include "camera/XCameraScriptFunctions.h"
#include "objects/XObjectMgr.h"


namespace {

// Calls the camera script functions directly, with XScriptArg values standing for what a script
// passes, and checks how missing arguments and arguments of another type are taken. The
// constructor initializes the manager and adds "cam_1" without switching to it, so the player
// camera is current until a test changes that. Some functions are given a camera, others act on
// the manager's current one. Their effects are read back from the manager, from the camera or from
// the callback names the host records.
class CameraScriptFunctions : public CameraTest {
protected:
    CameraScriptFunctions()
    {
        m_mgr.Initialize();
        placed = new XCameraFixed();
        placed->SetName("cam_1");
        placed->SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
        group.AddChild(placed);
    }

    XObjectMgr group;
    // Owned by the group, so no test deletes it.
    XCameraFixed* placed = nullptr;
};

} // namespace

TEST_F(CameraScriptFunctions, SetCameraAndTheMainCamera)
{
    // The camera is already the active one on the next line, although the number is not zero and
    // no time has passed.
    CameraScript::SetCamera(m_mgr, *placed, XScriptArg::Number(2.0f));
    EXPECT_EQ(CameraScript::GetActiveCamera(m_mgr), placed);
    CameraScript::SetMainCamera(m_mgr);
    EXPECT_EQ(CameraScript::GetActiveCamera(m_mgr), m_mgr.GetGlobalCamera());
}

TEST_F(CameraScriptFunctions, ResetControllerCameraRecordsTheCurrentOne)
{
    // An XScriptArg without a value stands for an argument the script left out; the switch happens
    // all the same.
    CameraScript::SetCamera(m_mgr, *placed, XScriptArg());
    EXPECT_EQ(m_mgr.GetControllerCamera(), m_mgr.GetGlobalCamera());
    CameraScript::ResetControllerCamera(m_mgr);
    EXPECT_EQ(m_mgr.GetControllerCamera(), placed);
}

TEST_F(CameraScriptFunctions, CycleCameraGroupTakesAnyArgument)
{
    auto* second = new XCameraFixed();
    second->SetName("cam_2");
    // "cam_2" shares the prefix of "cam_1", so the two form a group, and one step from the first
    // must reach the second.
    group.AddChild(second);
    CameraScript::SetCamera(m_mgr, *placed, XScriptArg());
    CameraScript::CycleCameraGroup(m_mgr, XScriptArg::String("soon"));
    EXPECT_EQ(m_mgr.GetCurrentCamera(), second);
}

TEST_F(CameraScriptFunctions, ShakeCameraReadsTheHoldTimeOnlyFromSevenArguments)
{
    // The same values are passed in each row; the count alone decides whether the last one is
    // read. The camera and six values make seven, and any other count tried here gives a hold time
    // of 0.
    const struct {
        int argCount;
        float expectedHold;
    } cases[] = {{7, 3.0f}, {8, 0.0f}, {6, 0.0f}};
    for (const auto& c : cases) {
        CameraScript::ShakeCamera(*placed, XScriptArg::String("up"), XScriptArg::Number(4), XScriptArg::Number(1),
                                  XScriptArg::Number(0.5f), XScriptArg::Number(0.1f), XScriptArg::Number(3.0f),
                                  c.argCount);
        // The loop shakes the same camera three times and the count stays at 3, so a new shake
        // replaces the old values rather than adding entries. The assertion also guards the index
        // on the next line: "up" is read from entry 1, while "R" below is read from entry 0.
        ASSERT_EQ(placed->GetShakes().GetCount(), 3);
        EXPECT_EQ(placed->GetShakes()[1].timeAtMax, c.expectedHold) << c.argCount;
    }
    // Missing numbers count as 0; an axis that is not a string starts nothing.
    CameraScript::ShakeCamera(*placed, XScriptArg::String("R"), XScriptArg(), XScriptArg(), XScriptArg(),
                              XScriptArg(), XScriptArg(), 2);
    EXPECT_EQ(placed->GetShakes()[0].rangeMax, 0.0f);
    // A fresh camera is needed, because the other one already has its three entries and could not
    // show that nothing was started.
    auto* other = new XCameraFixed();
    group.AddChild(other);
    CameraScript::ShakeCamera(*other, XScriptArg::Number(1), XScriptArg::Number(4), XScriptArg::Number(1),
                              XScriptArg::Number(0.5f), XScriptArg::Number(0.1f), XScriptArg(), 6);
    EXPECT_TRUE(other->GetShakes().IsEmpty());
}

TEST_F(CameraScriptFunctions, CameraRollMakesTheCameraCurrentAndRollsInDegrees)
{
    CameraScript::CameraRoll(m_mgr, *placed, XScriptArg::Number(90), XScriptArg());
    EXPECT_EQ(m_mgr.GetCurrentCamera(), placed);
    EXPECT_TRUE(placed->IsRollActive());
    // The time argument was left out, so one short step is enough for the whole roll: 90 degrees
    // becomes pi / 2, about 1.5708 radians.
    Advance(0.01f);
    placed->UpdateRoll();
    EXPECT_NEAR(placed->GetRoll(), kPi / 2, 1e-5f);
}

TEST_F(CameraScriptFunctions, CameraFadeReadsOnlyBooleans)
{
    // No time passes between the call and the checks, so a fade over time still stands at its
    // starting value of 0, while an immediate one is already at 255. The number 1 counts as false
    // for the direction, so that row fades in, ends at once and leaves the state idle.
    const struct {
        const char* what;
        XScriptArg fadeOut;
        XScriptArg immediate;
        int state;
        int alpha;
    } cases[] = {
        {"fade out at once", XScriptArg::Boolean(true), XScriptArg::Boolean(true), FADE_OUT, 255},
        {"fade out over time", XScriptArg::Boolean(true), XScriptArg(), FADE_OUT, 0},
        {"a number fades in", XScriptArg::Number(1), XScriptArg::Boolean(true), EFFECT_IDLE, 0},
        {"a string is not immediate", XScriptArg::Boolean(true), XScriptArg::String("yes"), FADE_OUT, 0},
    };
    for (const auto& c : cases) {
        // Clears the fade of the row before; otherwise the 255 of the first row could show up in
        // the second.
        placed->Reset();
        CameraScript::CameraFade(m_mgr, *placed, c.fadeOut, c.immediate);
        EXPECT_EQ(m_mgr.GetCurrentCamera(), placed) << c.what;
        EXPECT_EQ(placed->GetFadeState(), c.state) << c.what;
        EXPECT_EQ(placed->GetFadeByte(), c.alpha) << c.what;
    }
}

TEST_F(CameraScriptFunctions, CinemaModeAndItsCallback)
{
    // Outside cinema mode the callback is not touched.
    CameraScript::SetCinemaCallback(m_mgr, XScriptArg::String("early"));
    EXPECT_TRUE(m_host.callbacks.empty());

    // With a count of 1 there is no callback argument, which clears the callback; this is the
    // first "<cleared>" in the list below.
    CameraScript::EnableCinemaMode(m_mgr, XScriptArg::Boolean(true), XScriptArg(), 1);
    EXPECT_TRUE(m_mgr.GetCurrentCamera()->IsCinemaOn());
    CameraScript::SetCinemaCallback(m_mgr, XScriptArg::String("onCinema"));
    // A callback that is not a string clears the one that was set.
    CameraScript::SetCinemaCallback(m_mgr, XScriptArg::Number(3));
    // The number 1 is not a boolean and so turns cinema mode off, yet the callback "done" is still
    // set.
    CameraScript::EnableCinemaMode(m_mgr, XScriptArg::Number(1), XScriptArg::String("done"), 2);
    EXPECT_EQ(m_host.callbacks, (std::vector<std::string>{"<cleared>", "onCinema", "<cleared>", "done"}));
    // The state is leaving rather than off, because no time has passed since the mode was turned
    // off.
    EXPECT_EQ(m_mgr.GetCurrentCamera()->GetCinemaState(), CINEMA_LEAVING);
}
