#pragma once
// A Lua state with every registered script function, the objects a test names bound as globals
// (their handles, as the engine passes objects to scripts), and chunks run from text. The
// functions are exported at the first Bind or Run, so a fixture may register its own in its
// constructor's body.

#include "objects/XSceneObject.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

#include <lua.hpp>

#include <string>

class ScriptCallState {
public:
    ScriptCallState() : L(luaL_newstate()) {}
    ~ScriptCallState() { lua_close(L); }
    ScriptCallState(const ScriptCallState&) = delete;
    ScriptCallState& operator=(const ScriptCallState&) = delete;

    void Bind(const char* name, const XSceneObject* object)
    {
        Export();
        lua_pushlightuserdata(L, HandleToScriptValue(object->GetHandle()));
        lua_setglobal(L, name);
    }
    // Empty when the chunk ran; else Lua's message.
    std::string Run(const char* chunk)
    {
        Export();
        if (luaL_dostring(L, chunk) == LUA_OK)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }

    lua_State* const L;

private:
    void Export()
    {
        if (m_exported)
            return;
        RegisterScriptFunctions(L);
        m_exported = true;
    }
    bool m_exported = false;
};
