#include "input/XInputScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "input/XControlMgrWin32.h"
#include "input/XKeyNames.h"

#include <lua.hpp>

#include <cmath>

namespace {

// The script's number as an integer, or -1 when it is not a finite number in int range.
int IndexArgument(lua_State* L)
{
    const lua_Number n = luaL_checknumber(L, 1);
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

} // namespace

int GetMouseKeyboardControlString(lua_State* L)
{
    lua_pushstring(L, KeyNameOfSlot(IndexArgument(L)));
    return 1;
}

int GetControlString(lua_State* L)
{
    const int index = IndexArgument(L);
    if (!g_pControlMgr || !g_pControlMgr->IsGamepadActive()) {
        lua_pushstring(L, KeyNameOfSlot(index));
        return 1;
    }
    const XControllerState* state = nullptr;
    const int player = g_pControlMgr->GetLocalPlayer();
    if (player >= 0)
        state = g_pControlMgr->GetHost().GetPlayerState(player);
    if (!state)
        state = &g_pControlMgr->GetGlobalState();
    const char16_t* prompt = index >= 0 && index < kActionCount ? GetGamepadPromptName(state->actions[index]) : nullptr;
    char text[16] = {};
    if (prompt)
        WideToMultiByte(text, prompt, sizeof(text), CP_THREAD_ACP);
    lua_pushstring(L, text);
    return 1;
}

int IsUsingGamepad(lua_State* L)
{
    lua_pushboolean(L, g_pControlMgr && g_pControlMgr->IsGamepadActive());
    return 1;
}

const XInputScriptFunction kInputScriptFunctions[kInputScriptFunctionCount] = {
    {"GetMouseKeyboardControlString", &GetMouseKeyboardControlString},
    {"GetControlString", &GetControlString},
    {"IsUsingGamepad", &IsUsingGamepad},
};
