/*
 * Creates the shared Lua state once and clears its pointer on closing, so a later open makes a
 * fresh one.
 */
#include "script/XScriptGlobalState.h"

#include <lua.hpp>


bool OpenGlobalLuaState()
{
    if (g_pGlobalLuaState)
        return true;
    g_pGlobalLuaState = luaL_newstate();
    if (!g_pGlobalLuaState)
        return false;
    luaL_openlibs(g_pGlobalLuaState);
    return true;
}

void CloseGlobalLuaState()
{
    if (g_pGlobalLuaState)
        lua_close(g_pGlobalLuaState);
    g_pGlobalLuaState = nullptr;
}
