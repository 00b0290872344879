#pragma once
// The script functions of the control manager, ready for the script function registry:
//   GetMouseKeyboardControlString(nControl) -> the key name of binding slot nControl
//   GetControlString(nControl) -> in gamepad mode the prompt of the control bound to action
//       nControl in the local player's state (the global state without a player), else the
//       key name of that slot
//   IsUsingGamepad() -> whether gamepad mode is on
// The number is truncated to an integer. A number outside the actions 0..12 (gamepad mode) or
// the slots 0..29, and an action bound to a control without a prompt, give the empty text.
// They answer through g_pControlMgr; without it they give the empty text and false.

struct lua_State;

int GetMouseKeyboardControlString(lua_State* L);
int GetControlString(lua_State* L);
int IsUsingGamepad(lua_State* L);

struct XInputScriptFunction {
    const char* name;
    int (*function)(lua_State*);
};

constexpr int kInputScriptFunctionCount = 3;
extern const XInputScriptFunction kInputScriptFunctions[kInputScriptFunctionCount];
