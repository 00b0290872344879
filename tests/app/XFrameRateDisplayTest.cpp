// The frame-rate display: its reading over half a second of real time, the main frame's
// Ctrl+F command that shows and hides it and keeps the choice in the shell setting, and the
// render window's key hook that sends it for F pressed with Ctrl.

#include "app/CMainFrame.h"
#include "app/CPCApp.h"
#include "app/RenderWindowInputHook.h"
#include "app/XFrameRateDisplay.h"
#include "platform/app/ThreadMessages.h"
#include "platform/app/WindowMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRateDisplay, ReadsTheFramesOfEachHalfSecond)
{
    struct Case {
        double step;      // seconds between frames
        int frames;       // frames counted after the first
        double expected;  // the reading
    };
    const Case cases[] = {
        {1.0 / 60.0, 40, 60.0},
        {1.0 / 30.0, 20, 30.0},
        {0.2, 5, 5.0},       // slow frames: each reading spans more than the window
        {1.0 / 60.0, 10, 0.0},   // the window has not run yet
    };
    for (const Case& c : cases) {
        XFrameRateDisplay display;
        double now = 100.0;
        display.CountFrame(now);
        for (int i = 0; i < c.frames; ++i)
            display.CountFrame(now += c.step);
        EXPECT_NEAR(display.GetRate(), c.expected, 0.5) << c.step << " " << c.frames;
    }
    XFrameRateDisplay display;
    EXPECT_EQ(display.GetText(), u"-- fps");
    display.CountFrame(10.0);
    for (int i = 1; i <= 31; ++i)
        display.CountFrame(10.0 + i / 60.0);
    EXPECT_EQ(display.GetText(), u"60 fps");
    // A clock that goes back starts a new window rather than reading a negative span.
    display.CountFrame(5.0);
    display.CountFrame(5.1);
    EXPECT_NEAR(display.GetRate(), 60.0, 0.5);
}

TEST(FrameRateDisplay, CtrlFsCommandTogglesItAndTheSetting)
{
    CPCApp application;
    CMainFrame frame;
    XFrameRateDisplay::SetShown(false);
    frame.WindowProc(app::WM_COMMAND, kCommandToggleFrameRate, 0);
    EXPECT_TRUE(XFrameRateDisplay::IsShown());
    EXPECT_TRUE(application.GetShellSetting("FrameRate"));
    frame.WindowProc(app::WM_COMMAND, kCommandToggleFrameRate, 0);
    EXPECT_FALSE(XFrameRateDisplay::IsShown());
    EXPECT_FALSE(application.GetShellSetting("FrameRate"));
    // Ctrl+W's command is not the toggle.
    frame.WindowProc(app::WM_COMMAND, kCommandCtrlW, 0);
    EXPECT_FALSE(XFrameRateDisplay::IsShown());
}

// The key event's own modifiers decide: a tap of Ctrl+F whose Ctrl is up again before the
// game thread reads the key still toggles, and F alone does not.
TEST(FrameRateDisplay, TheKeyHookSendsTheToggleForFWithTheEventsCtrl)
{
    // The application's messages come to this thread, as its running loop's would.
    struct RunningApp : CPCApp {
        RunningApp() { m_threadId = app::GetCurrentThreadId(); }
    } application;
    struct Case {
        uintptr_t key;
        intptr_t modifiers;
        bool toggles;
    };
    const Case cases[] = {
        {'F', app::MK_CONTROL, true},
        {'f', app::MK_CONTROL | app::MK_SHIFT, true},
        {'F', 0, false},
        {'F', app::MK_SHIFT, false},
        {'G', app::MK_CONTROL, false},
    };
    for (const Case& c : cases) {
        intptr_t result = 0;
        RenderWindowInputHook(app::WindowHandle(), app::WM_KEYDOWN, c.key, c.modifiers, result);
        bool toggled = false;
        app::Message message;
        while (app::PeekMessage(message, true))
            toggled |= message.message == kMessageSendToMainFrame && message.wParam == app::WM_COMMAND &&
                       message.lParam == kCommandToggleFrameRate;
        EXPECT_EQ(toggled, c.toggles) << char(c.key) << " with modifiers " << c.modifiers;
    }
}

}  // namespace
