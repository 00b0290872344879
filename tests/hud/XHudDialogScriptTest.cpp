// A level script waiting on the main HUD's dialog: its PlayDialogWait line is third in the
// queue, it resumes after the first advance, and a cancelled dialog never lets it continue.
#include "hud/XHudObjectMgr.h"
#include "hud/XHudScriptFunctions.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "platform/input/InputSystemHeadless.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XCoreScriptFunctions.h"
#include "script/ScriptTestWorld.h"

#include <gtest/gtest.h>

namespace {

class Guide : public XSceneObject {
    QDV_DECLARE_TYPE(Guide, TypeId::XActorObject)
};

class DialogScriptTest : public ::testing::Test {
protected:
    DialogScriptTest()
    {
        RegisterCoreScriptFunctions();
        RegisterHudScriptFunctions();
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(new input::InputSystemHeadless()));
        g_pControlMgr = controls;
        hud.SetName("MainHud");
        auto* box = new XTextObject();
        box->SetName("Continue");
        hud.AddChild(box);
        hud.Activate();
        g_pMainHud = &hud;
        guide.SetName("Guide");
        world.Name("Guide", &guide);
        world.SetScripts({{"Crane", R"(
            function handleTalk(self)
                PlayDialog("Guide", "L1")
                PlayDialog("Guide", "L2")
                PlayDialogWait("Guide", "L3", true)
                SetVar("step", "after")
            end
        )"}});
        crane = world.Object("Crane");
    }
    ~DialogScriptTest() override
    {
        g_pMainHud = nullptr;
        g_pControlMgr = nullptr;
        delete controls;
    }
    // One frame: the HUD's update (with A pressed first), then the crane's event pass.
    void Frame(bool pressA)
    {
        world.Clocks().m_fGameTime += 0.1f;
        world.Clocks().m_fRealTime += 0.1f;
        ++world.Clocks().m_nTickCount;
        if (pressA)
            controls->SimulateControlPress(1);
        hud.Update();
        if (crane)
            crane->UpdateEvents();
    }
    // What the engine's script host does with a script that waits.
    void HandOverWaiting()
    {
        for (XScript* script : world.Host().waiting)
            hud.AddWaitingScript(script);
    }

    scripttest::World world;
    XControlMgrWin32* controls = nullptr;
    XHudObjectMgr hud;
    Guide guide;
    XSceneObject* crane = nullptr;
};

}  // namespace

TEST_F(DialogScriptTest, TheWaitingScriptResumesAfterTheFirstAdvance)
{
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.CallHandler("handleTalk"));
    ASSERT_TRUE(script.IsWaiting());
    EXPECT_EQ(hud.GetDialogLineCount(), 3);
    HandOverWaiting();
    EXPECT_EQ(hud.GetWaitingCount(), 1);
    EXPECT_EQ(script.GetOwner(), crane);
    EXPECT_EQ(XObjectHandle::Of(crane).Resolve(), crane);
    Frame(false);
    EXPECT_TRUE(hud.IsLineShowing());
    EXPECT_EQ(world.String("step"), "<none>");
    Frame(true);
    EXPECT_TRUE(script.IsResumeRequested() || !script.IsWaiting());
    EXPECT_EQ(world.String("step"), "after") << world.Log();
    EXPECT_EQ(hud.GetDialogLineCount(), 2);
    EXPECT_FALSE(script.IsWaiting());
}

TEST_F(DialogScriptTest, ACancelledDialogNeverLetsTheScriptContinue)
{
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.CallHandler("handleTalk"));
    HandOverWaiting();
    Frame(false);
    hud.CancelDialog();
    EXPECT_EQ(hud.GetDialogLineCount(), 0);
    EXPECT_FALSE(script.IsWaiting());
    for (int i = 0; i < 5; ++i)
        Frame(true);
    EXPECT_EQ(world.String("step"), "<none>");
}

TEST_F(DialogScriptTest, AScriptDestroyedWhileWaitingLeavesTheList)
{
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.CallHandler("handleTalk"));
    HandOverWaiting();
    world.Destroy(crane);
    crane = nullptr;
    EXPECT_EQ(hud.GetWaitingCount(), 0);
    Frame(false);  // the line comes up
    Frame(true);   // and is read: nothing to resume, nothing touched
    EXPECT_EQ(hud.GetDialogLineCount(), 2);
}

TEST_F(DialogScriptTest, WithoutAMainHudTheWaitingLineGoesOnAtOnce)
{
    // No line can be queued, so nothing would ever resume a wait on it.
    g_pMainHud = nullptr;
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.CallHandler("handleTalk"));
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_EQ(world.String("step"), "after") << world.Log();
    EXPECT_EQ(hud.GetDialogLineCount(), 0);
}
