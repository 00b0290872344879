/*
 * Answers questions about actions, menus and sticks from a controller state. A state carries one
 * controlEvent, which is either a press or a flagged release, beside its held buttons. The menu
 * steppers take their direction from GetMenuDirection, whose repeat timer and delays live in the
 * manager, so a second call in the same frame can find the answer already used up. Player options,
 * control sets and rumble targets come from the host, which is never null.
 */
#include "input/XControlMgr.h"

#include "core/XTextConvert.h"
#include "input/XControlSet.h"
#include "input/XKeyNames.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMenuThreshold = 0.35f;
constexpr float kFirstRepeat = 0.6f;
constexpr float kNextRepeat = 0.2f;
constexpr float kFlickInterval = 0.6f;
constexpr float kTwoPi = 6.2831855f;

bool IsTrigger(int control)
{
    return control == XGAMEPAD_CONTROL_LEFT_TRIGGER || control == XGAMEPAD_CONTROL_RIGHT_TRIGGER;
}

} // namespace

XControlMgr::XControlMgr()
{
    m_repeatTimer.Reset();
    m_flickTimer.Reset();
}

void XControlMgr::SetHost(XInputHost* host)
{
    // Null puts the manager's own host back, so GetHost can dereference the pointer without a
    // test.
    m_host = host ? host : &m_noHost;
}

bool XControlMgr::IsActionOnTrigger(int action, const XControllerState& state) const
{
    return IsTrigger(state.GetActionControl(action));
}

bool XControlMgr::IsControlDown(int control, const XControllerState& state) const
{
    return state.IsControlBitDown(control);
}

void XControlMgr::SetControlEvent(int control, XControllerState& state)
{
    state.controlEvent = control;
}

void XControlMgr::GetLookAxes(int player, float& x, float& y) const
{
    x = m_globalState.lookX;
    y = m_globalState.lookY;
    if (GetHost().IsPlayerInvertX(player))
        x = -x;
    if (GetHost().IsPlayerInvertY(player))
        y = -y;
}

bool XControlMgr::IsActionDown(int action, const XControllerState& state) const
{
    // A control that has no button bit gives 0 here and counts as not down. The test reads
    // previousButtons, not buttons.
    const uint16_t bit = ControlButtonBit(state.GetActionControl(action));
    return bit != 0 && (state.previousButtons & bit) != 0;
}

int XControlMgr::GetPressedControl(const XControllerState& state) const
{
    // A release is the control number with kControlReleased added. It must not pass for a press,
    // so it reads as 0.
    return (state.controlEvent & kControlReleased) ? 0 : state.controlEvent;
}

bool XControlMgr::IsActionPressed(int action, const XControllerState& state) const
{
    const int control = state.GetActionControl(action);
    // An unbound action never counts as pressed, whatever the event holds.
    return control != XGAMEPAD_CONTROL_NONE && control == GetPressedControl(state);
}

int XControlMgr::GetReleasedAction(const XControllerState& state) const
{
    if (!(state.controlEvent & kControlReleased))
        return -1;
    // Taking the flag off leaves the plain control number, which is then looked up among the
    // state's actions.
    return state.FindAction(state.controlEvent - kControlReleased);
}

int XControlMgr::GetMenuDirection(bool horizontal, bool analog, bool useStick, XControllerState& state)
{
    // The digital way reads only the press event, so a held control does not repeat and the repeat
    // delays stay untouched.
    if (!analog) {
        const int pressed = GetPressedControl(state);
        if (pressed == (horizontal ? XGAMEPAD_CONTROL_DPAD_LEFT : XGAMEPAD_CONTROL_DPAD_UP))
            return 1;
        if (pressed == (horizontal ? XGAMEPAD_CONTROL_DPAD_RIGHT : XGAMEPAD_CONTROL_DPAD_DOWN))
            return -1;
        return 0;
    }
    // g is positive for right and up. A held D-pad direction overrules the stick.
    float g = 0.0f;
    if (IsControlDown(horizontal ? XGAMEPAD_CONTROL_DPAD_LEFT : XGAMEPAD_CONTROL_DPAD_DOWN, state))
        g = -1.0f;
    else if (IsControlDown(horizontal ? XGAMEPAD_CONTROL_DPAD_RIGHT : XGAMEPAD_CONTROL_DPAD_UP, state))
        g = 1.0f;
    else if (useStick)
        g = horizontal ? state.moveX : state.moveY;

    // Each axis has its own delay, but both measure it on the one m_repeatTimer, so a step on one
    // axis restarts the wait of the other.
    float& delay = horizontal ? m_fHorizontalRepeatDelay : m_fVerticalRepeatDelay;
    // Falling under the threshold sets the delay back to 0, which lets the next push answer at
    // once.
    if (std::fabs(g) < kMenuThreshold) {
        delay = 0.0f;
        return 0;
    }
    if (m_repeatTimer.GetElapsed() < delay)
        return 0;
    // A push held from 0 s answers at about 0, 0.6, 0.8 and 1.0 s.
    delay = delay == 0.0f ? kFirstRepeat : kNextRepeat;
    m_repeatTimer.Start();
    // Left must give 1 as up does, so the horizontal sign is turned: moveX of -0.5 gives 1, moveY
    // of -0.5 gives -1.
    return (horizontal ? -g : g) > 0.0f ? 1 : -1;
}

int XControlMgr::StepMenuSelection(int index, int count, bool horizontal, bool wrap, bool analog, bool playSound,
                                   bool useStick, XControllerState& state)
{
    if (count < 2)
        return 0;
    const int direction = GetMenuDirection(horizontal, analog, useStick, state);
    int step = 0;
    if (direction == 1) {
        // With 5 entries and wrap on, index 0 going back steps by 4 to the last, and index 4 going
        // on steps by -4 to the first. Without wrap the event is cleared at either end, so later
        // queries of this state no longer see the press.
        if (index != 0)
            step = -1;
        else if (wrap)
            step = count - 1;
        else
            state.controlEvent = 0;
    } else if (direction == -1) {
        if (index != count - 1)
            step = 1;
        else if (wrap)
            step = 1 - count;
        else
            state.controlEvent = 0;
    }
    if (step != 0 && playSound)
        GetHost().PlayMenuMoveSound();
    return step;
}

int XControlMgr::MoveMenuSelection(int& index, int count, bool horizontal, bool useStick, XControllerState& state)
{
    // Wraps, repeats while held and plays no sound; a caller that wants the sound uses the
    // returned step.
    const int step = StepMenuSelection(index, count, horizontal, true, true, false, useStick, state);
    index += step;
    return step;
}

bool XControlMgr::StepScrollSelection(int& index, int& firstVisible, int count, int visibleRows, bool horizontal,
                                      bool playSound, bool useStick, XControllerState& state)
{
    if (count < 2)
        return false;
    if (!ScrollStep(GetMenuDirection(horizontal, true, useStick, state), index, firstVisible, count, visibleRows))
        return false;
    if (playSound)
        GetHost().PlayMenuMoveSound();
    return true;
}

bool XControlMgr::ScrollStep(int direction, int& index, int& firstVisible, int count, int visibleRows)
{
    if (count < 2)
        return false;
    if (direction == 1) {
        if (index == 0)
            return false;
        // The selection sits on the window's top row, so the window has to move up with it.
        if (count > visibleRows && index == firstVisible)
            --firstVisible;
        --index;
    } else if (direction == -1) {
        if (index == count - 1)
            return false;
        const int old = index;
        ++index;
        // With 5 rows, firstVisible 2 and the selection on 6, the bottom row, 6 - 2 + 1 reaches 5:
        // the window moves to 3 as the selection moves to 7.
        if (count > visibleRows && old - firstVisible + 1 >= visibleRows)
            ++firstVisible;
    } else {
        return false;
    }
    return true;
}

int XControlMgr::GetStickFlick(bool useLeftStick, const XControllerState& state)
{
    if (m_flickTimer.GetElapsed() < kFlickInterval)
        return 0;
    m_flickTimer.Reset();
    const float x = useLeftStick ? state.moveX : state.lookX;
    const float y = useLeftStick ? state.moveY : state.lookY;
    // The timer is started only for a reported flick, so a resting stick begins no new wait.
    if (std::fabs(x) <= kMenuThreshold && std::fabs(y) <= kMenuThreshold)
        return 0;
    // atan2 gives -pi to pi; negative angles are shifted by a full turn so that one range test is
    // enough.
    float angle = std::atan2(y, x);
    if (angle < 0.0f)
        angle += kTwoPi;
    m_flickTimer.Start();
    // The bounds are 135 and 315 degrees, which split the circle along a diagonal. Left (180) and
    // down (270) give -1, right (0) and up (90) give 1.
    return angle > 2.3561945f && angle <= 5.4977875f ? -1 : 1;
}

int XControlMgr::GetStickSector(int sectorCount, float minimumSquaredLength, float angleOffset,
                                const XControllerState& state) const
{
    const float x = state.moveX;
    const float y = state.moveY;
    const float lengthSquared = x * x + y * y;
    // The minimum is compared as a square, so a caller wanting a length of 0.5 passes 0.25.
    if (sectorCount <= 0 || (x == 0.0f && y == 0.0f) || lengthSquared < minimumSquaredLength)
        return -1;
    const float length = std::sqrt(lengthSquared);
    // x comes first on purpose: this measures the angle from straight up towards +X, not from the
    // X axis.
    const float angle = std::atan2(x / length, y / length);
    // Adding 0.5 before the floor centres each sector on its direction. With 8 sectors, no offset
    // and the stick full left, the angle of -pi/2 gives -2, which the next line turns into 6.
    const int sector = static_cast<int>(std::floor((angle + angleOffset) * static_cast<float>(sectorCount) / kTwoPi + 0.5f));
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again.
    return ((sector % sectorCount) + sectorCount) % sectorCount;
}

bool XControlMgr::IsAnyDirectionDown(const XControllerState& state) const
{
    for (int control : {XGAMEPAD_CONTROL_DPAD_LEFT, XGAMEPAD_CONTROL_DPAD_RIGHT, XGAMEPAD_CONTROL_DPAD_UP,
                        XGAMEPAD_CONTROL_DPAD_DOWN, XGAMEPAD_CONTROL_BIG_BUTTON}) {
        if (IsControlDown(control, state))
            return true;
    }
    return false;
}

void XControlMgr::SimulateControlPress(int control)
{
    m_globalState.controlEvent = control;
    m_globalState.SetControl(control, true);
}

// ---- XControlMgrGame --------------------------------------------------------------------------

void XControlMgrGame::ResetInput()
{
    m_globalState.Clear();
    ClearClicks();
}

void XControlMgrGame::ClearState()
{
    m_globalState.Clear();
}

bool XControlMgrGame::HasPairedActions() const
{
    // Actions 5 and 6 count as a pair only while action 4 is unbound.
    return m_globalState.actions[4] == XGAMEPAD_CONTROL_NONE && m_globalState.actions[5] != XGAMEPAD_CONTROL_NONE
        && m_globalState.actions[6] != XGAMEPAD_CONTROL_NONE;
}

bool XControlMgrGame::IsStartPressed() const
{
    return GetPressedControl(m_globalState) == XGAMEPAD_CONTROL_START;
}

void XControlMgrGame::GetControlName(int slot, char16_t* buffer, int length) const
{
    if (!buffer || length <= 0)
        return;
    // Emptied first, so a slot out of range leaves a valid empty string.
    buffer[0] = 0;
    if (slot < 0 || slot >= kBindingSlotCount)
        return;
    MultiByteToWide(buffer, GetKeyName(GetBinding(slot)), length, CP_THREAD_ACP);
}

int XControlMgrGame::GetDefaultBinding(int slot) const
{
    const XControlSet* set = GetHost().GetControlSet(0);
    return set ? set->GetControl(slot) : 0;
}

void XControlMgrGame::RestoreDefaults()
{
    // Without a control set 0 the current actions stay as they are.
    if (const XControlSet* set = GetHost().GetControlSet(0))
        m_globalState.LoadControlSet(*set);
}

int XControlMgrGame::GetLocalPlayer() const
{
    return GetHost().GetPlayerCount() > 0 ? 0 : -1;
}

template <class Apply>
void XControlMgrGame::ForEachRumblingPlayer(int player, Apply apply)
{
    auto one = [&](int member) {
        XControllerState* state = GetHost().GetPlayerState(member);
        if (state && GetHost().IsPlayerVibrationOn(member))
            apply(*state);
    };
    // Any negative player takes the loop below, not just -1.
    if (player >= 0) {
        one(player);
        return;
    }
    for (int member = 0; member < GetHost().GetPlayerCount(); ++member)
        one(member);
}

void XControlMgrGame::SetRumble(float left, float right, int player)
{
    ForEachRumblingPlayer(player, [&](XControllerState& state) {
        // Clamped first, because a value above 1 would not fit the 16 bits. 0.5 becomes 32767, the
        // fraction being cut off.
        state.leftMotor = static_cast<uint16_t>(std::clamp(left, 0.0f, 1.0f) * 65535.0f);
        state.rightMotor = static_cast<uint16_t>(std::clamp(right, 0.0f, 1.0f) * 65535.0f);
    });
}

void XControlMgrGame::SetMotorSpeed(bool leftMotor, uint16_t speed, int player)
{
    ForEachRumblingPlayer(player, [&](XControllerState& state) { (leftMotor ? state.leftMotor : state.rightMotor) = speed; });
}

