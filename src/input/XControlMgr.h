#pragma once
// XControlMgr and XControlMgrGame, the gamepad half of the control manager and its game
// defaults. Gameplay asks about numbered actions; in gamepad mode the answers come from the
// controller state handed in (normally the global one), whose actions name the gamepad
// control each is bound to. XControlMgrWin32 adds the devices and the keyboard-and-mouse
// bindings and answers the same questions in that mode. Queries with an index outside its
// range answer as for an unbound action. Game thread.

#include "core/XTimer.h"
#include "input/XControllerState.h"
#include "input/XAbsentInputHost.h"

#include <cstddef>

class XControlMgr {
public:
    virtual ~XControlMgr() = default;
    XControlMgr(const XControlMgr&) = delete;
    XControlMgr& operator=(const XControlMgr&) = delete;

    // The frame's poll, the first step of every engine frame.
    virtual void Update() = 0;

    // queries: an action 0..12 (or, with the keyboard, a binding slot) and a state
    virtual bool IsActionOnTrigger(int action, const XControllerState& state) const;
    virtual bool IsControlDown(int control, const XControllerState& state) const;
    virtual void SetControlEvent(int control, XControllerState& state);
    // The look axes, each negated when the player inverts it.
    virtual void GetLookAxes(int player, float& x, float& y) const;
    virtual bool IsActionDown(int action, const XControllerState& state) const;
    virtual int GetPressedControl(const XControllerState& state) const;
    virtual bool IsActionPressed(int action, const XControllerState& state) const;
    virtual int GetReleasedAction(const XControllerState& state) const;
    virtual int GetWheelDirection() const { return 0; }
    virtual bool HasGamepad() const = 0;
    virtual bool IsGamepadActive() const = 0;
    virtual void SetGamepadActive(bool active) = 0;

    // menus
    // +1 (up or left), -1 (down or right) or 0; analog directions repeat after 0.6 s, then
    // every 0.2 s while held.
    int GetMenuDirection(bool horizontal, bool analog, bool useStick, XControllerState& state);
    // The step to add to 'index' in a list of 'count'.
    int StepMenuSelection(int index, int count, bool horizontal, bool wrap, bool analog, bool playSound,
                          bool useStick, XControllerState& state);
    int MoveMenuSelection(int& index, int count, bool horizontal, bool useStick, XControllerState& state);
    bool StepScrollSelection(int& index, int& firstVisible, int count, int visibleRows, bool horizontal,
                             bool playSound, bool useStick, XControllerState& state);
    // One row up (+1) or down (-1) in a scrolling list, the window following the selection; no
    // wrap-around. False when nothing moves.
    static bool ScrollStep(int direction, int& index, int& firstVisible, int count, int visibleRows);

    // sticks
    int GetStickFlick(bool useLeftStick, const XControllerState& state);
    // The sector (0..count-1, 0 straight up, growing towards +X) the left stick points into,
    // or -1 when it rests or is shorter than the minimum.
    int GetStickSector(int sectorCount, float minimumSquaredLength, float angleOffset,
                       const XControllerState& state) const;
    bool IsAnyDirectionDown(const XControllerState& state) const;
    // The global state reports a press of the control.
    void SimulateControlPress(int control);

    XControllerState& GetGlobalState() { return m_globalState; }
    const XControllerState& GetGlobalState() const { return m_globalState; }
    XInputHost& GetHost() const { return *m_host; }
    // The host stays the caller's; null returns to the one that answers for no engine.
    void SetHost(XInputHost* host);

    bool m_bVibrationEnabled = true;

protected:
    XControlMgr();

    XControllerState m_globalState;
    XRealTimer m_repeatTimer;
    float m_fHorizontalRepeatDelay = 0.0f;
    float m_fVerticalRepeatDelay = 0.0f;
    XRealTimer m_flickTimer;

private:
    XAbsentInputHost m_noHost;
    XInputHost* m_host = &m_noHost;
};

class XControlMgrGame : public XControlMgr {
public:
    // Clears the global state and the mouse click flags (and, with the keyboard, resets the
    // devices).
    virtual void ResetInput();
    virtual void ClearState();
    virtual bool HasPairedActions() const;
    virtual bool IsStartPressed() const;
    // The key name of the slot's binding as wide text into 'buffer' of 'length' characters;
    // empty for a slot out of range.
    virtual void GetControlName(int slot, char16_t* buffer, int length) const;
    virtual int GetBinding(int) const { return 0; }
    virtual void Unused(int, int) {}
    virtual int GetFirstKeyDown() const { return 0; }
    virtual int GetDefaultBinding(int slot) const;
    virtual void RestoreDefaults();
    // The party's first member, or -1 without a party.
    virtual int GetLocalPlayer() const;

    // Writes the motor speeds into the player's state when its vibration option is on; a
    // player of -1 means every party member.
    void SetRumble(float left, float right, int player);
    // One motor's speed the same way, the other motor left as it is.
    void SetMotorSpeed(bool leftMotor, uint16_t speed, int player);
    // The window's mouse clicks are spent: a click belongs to the screen and the frame it came in.
    virtual void ClearClicks() {}

protected:
    XControlMgrGame() = default;
    // 'apply' on the state of the player (every party member for -1) whose vibration is on.
    template <class Apply>
    void ForEachRumblingPlayer(int player, Apply apply);
};
