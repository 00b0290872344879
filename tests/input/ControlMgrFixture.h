/*
 * Lets a test play both sides of the control manager: it scripts devices on the input layer, flips
 * plain fields on the host double, calls Frame() and then reads the manager's answers. SetUp
 * installs the clocks before it creates the manager, and TearDown takes things down in the
 * opposite order. Time moves before each poll, so timers checked in Update() already see the new
 * frame's time.
 */
#pragma once
// A control manager over the headless input layer for one test, with its own clocks (real time
// starts at 100 s so that timers started now count as started), a host double with one player
// and the manager published as g_pControlMgr.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "input/XControlMgrWin32.h"
#include "input/XControlSet.h"
#include "input/XControllerRumble.h"
#include "platform/input/InputSystemHeadless.h"

#include <gtest/gtest.h>

class TestInputHost : public XAbsentInputHost {
public:
    bool IsInputDisabled() const override { return inputDisabled; }
    bool IsApplicationActive() const override { return active; }
    bool IsOverlayActive() const override { return overlay; }
    bool IsFrontEndShown() const override { return frontEnd; }
    bool IsControlEditorShown() const override { return controlEditor; }
    void PlayMenuMoveSound() override { ++moveSounds; }
    void ActivateMainWindow() override { ++activations; }
    int GetPlayerCount() const override { return players; }
    // Player 0 exists only once a test raises players to 1, and its state stays null until
    // playerState is set as well.
    XControllerState* GetPlayerState(int player) override { return player == 0 && players > 0 ? playerState : nullptr; }
    XControllerRumble* GetPlayerRumble(int player) override { return player == 0 && players > 0 ? &rumble : nullptr; }
    bool IsPlayerVibrationOn(int) const override { return vibrationOption; }
    bool IsPlayerInvertY(int) const override { return invertY; }
    int GetControlSetCount() const override { return controlSet ? 1 : 0; }
    const XControlSet* GetControlSet(int index) const override { return index == 0 ? controlSet : nullptr; }

    bool inputDisabled = false;
    bool active = true;
    bool overlay = false;
    bool frontEnd = false;
    bool controlEditor = false;
    int moveSounds = 0;
    int activations = 0;
    int players = 0;
    XControllerState* playerState = nullptr;
    XControllerRumble rumble{0};
    bool vibrationOption = true;
    bool invertY = false;
    const XControlSet* controlSet = nullptr;
};

class ControlMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedClocks = g_pEngineClocks;
        clocks.m_fRealTime = 100.0f;
        clocks.m_fFrameStep = 1.0f / 30.0f;
        g_pEngineClocks = &clocks;
        auto* layer = new input::InputSystemHeadless();
        // The manager is given the layer to keep; this pointer only borrows it for scripting, and
        // TearDown deletes just the manager.
        input = layer;
        manager = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
        manager->SetHost(&host);
        m_savedManager = g_pControlMgr;
        g_pControlMgr = manager;
    }
    void TearDown() override
    {
        // The global is put back before the manager goes, so it never points at a deleted one. The
        // clocks are put back last, so the manager's destructor still runs with the clocks it was
        // created under.
        g_pControlMgr = m_savedManager;
        delete manager;
        g_pEngineClocks = m_savedClocks;
    }

    // One frame: the clocks move on, then the manager polls.
    void Frame(float seconds = 1.0f / 30.0f)
    {
        // Real time and frame step move by the same amount, so timers and per-frame countdowns
        // agree.
        clocks.m_fRealTime += seconds;
        clocks.m_fFrameStep = seconds;
        manager->Update();
    }

    XControllerState& Global() { return manager->GetGlobalState(); }

    XEngineClocks clocks;
    TestInputHost host;
    input::InputSystemHeadless* input = nullptr;
    XControlMgrWin32* manager = nullptr;

private:
    XEngineClocks* m_savedClocks = nullptr;
    XControlMgrWin32* m_savedManager = nullptr;
};
