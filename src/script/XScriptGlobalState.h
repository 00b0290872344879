#pragma once
// The global Lua state every script shares: opened with its standard libraries by the
// engine's second creation step, closed at teardown. Game thread only.

struct lua_State;

extern lua_State* g_pGlobalLuaState;

// False when the state cannot be made; nothing when it is open already.
bool OpenGlobalLuaState();
void CloseGlobalLuaState();
