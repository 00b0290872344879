#pragma once
// The global Lua state every script shares: opened with its standard libraries by the
// engine's second creation step, closed at teardown. Game thread only.

// The state is published in g_pGlobalLuaState (core/XGlobalManagers.h).

#include "core/XGlobalManagers.h"

// False when the state cannot be made; nothing when it is open already.
bool OpenGlobalLuaState();
void CloseGlobalLuaState();
