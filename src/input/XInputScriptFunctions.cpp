/*
 * Gives scripts the on-screen name of a binding and tells them whether gamepad mode is on. The
 * shared helpers turn the script's number into an index and a slot into a key name;
 * GetControlString uses them too, but in gamepad mode it reads the action's control from a
 * controller state instead. Nothing is cached, so the answers follow the manager's current
 * bindings and mode.
 */
#include "input/XInputScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "input/XControlMgrWin32.h"
#include "input/XKeyNames.h"
#include "script/ScriptFunctionRegistration.h"

#include <cmath>

namespace {

// The script's number as an integer, or -1 when it is not a finite number in int range.
int IndexArgument(const XScriptArgs& args)
{
    const double n = args.Number(1);
    // Tested before the cast, since converting NaN or a double outside int range is undefined. The
    // cast drops the fraction: 2.9 gives 2 and -0.5 gives 0, while -1 is refused by the callers'
    // range checks.
    if (!std::isfinite(n) || n <= -2147483648.0 || n >= 2147483648.0)
        return -1;
    return static_cast<int>(n);
}

const char* KeyNameOfSlot(int slot)
{
    if (!g_pControlMgr || slot < 0 || slot >= kBindingSlotCount)
        return "";
    return GetKeyName(g_pControlMgr->GetBinding(slot));
}

struct GetMouseKeyboardControlString {
    static constexpr const char* kName = "GetMouseKeyboardControlString";
    static int Body(XScriptArgs& args)
    {
        args.PushString(KeyNameOfSlot(IndexArgument(args)));
        return 1;
    }
};

struct GetControlString {
    static constexpr const char* kName = "GetControlString";
    static int Body(XScriptArgs& args)
    {
        // The same number is a binding slot (0..29) on the keyboard path and an action (0..12) on
        // the gamepad path.
        const int index = IndexArgument(args);
        if (!g_pControlMgr || !g_pControlMgr->IsGamepadActive()) {
            args.PushString(KeyNameOfSlot(index));
            return 1;
        }
        const XControllerState* state = nullptr;
        const int player = g_pControlMgr->GetLocalPlayer();
        if (player >= 0)
            state = g_pControlMgr->GetHost().GetPlayerState(player);
        if (!state)
            state = &g_pControlMgr->GetGlobalState();
        const char16_t* prompt = index >= 0 && index < kActionCount ? GetGamepadPromptName(state->actions[index]) : nullptr;
        // Zero-filled, so it is already the empty text when there is no prompt.
        char text[16] = {};
        if (prompt)
            WideToMultiByte(text, prompt, sizeof(text), CP_THREAD_ACP);
        args.PushString(text);
        return 1;
    }
};

struct IsUsingGamepad {
    static constexpr const char* kName = "IsUsingGamepad";
    static int Body(XScriptArgs& args)
    {
        args.PushBoolean(g_pControlMgr && g_pControlMgr->IsGamepadActive());
        return 1;
    }
};

} // namespace

void RegisterInputScriptFunctions()
{
    RegisterScriptFunction<GetMouseKeyboardControlString>();
    RegisterScriptFunction<GetControlString>();
    RegisterScriptFunction<IsUsingGamepad>();
}
