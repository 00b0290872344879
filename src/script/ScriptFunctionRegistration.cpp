/*
 * Keeps a linked list of script functions and publishes it to Lua. Constructing a registration
 * puts it at the head of the list, and MakeRegistration takes its texts from the function table;
 * RegisterScriptFunctions then sets one global per entry, so entries must exist before it runs.
 */
#include "script/ScriptFunctionRegistration.h"

#include "script/XScriptFunctionTable.h"

#include <lua.hpp>

#include <cassert>

#include <cstring>

ScriptFunctionRegistration::ScriptFunctionRegistration(const char* name, ScriptFunctionHandler handler,
                                                       const char* argumentHelp, const char* helpText)
    : m_next(s_head), m_name(name), m_handler(handler), m_argumentHelp(argumentHelp), m_helpText(helpText)
{
    s_head = this;
}

const ScriptFunctionRegistration* ScriptFunctionRegistration::Find(const char* name)
{
    for (const ScriptFunctionRegistration* r = s_head; r; r = r->m_next)
        if (name && std::strcmp(r->m_name, name) == 0)
            return r;
    return nullptr;
}

const ScriptFunctionRegistration* MakeRegistration(const char* name, ScriptFunctionHandler handler)
{
    const int index = FindScriptFunctionIndex(name);
    assert(index >= 0 && "every script function has its row in the table");
    if (index < 0)
        return nullptr;
    const XScriptFunctionInfo& info = GetScriptFunctionInfo(index);
    // The new object has linked itself into the list, so it must stay alive as long as the list is
    // walked.
    return new ScriptFunctionRegistration(info.name, handler, info.argumentHelp, info.helpText);
}

void RegisterScriptFunctions(lua_State* state)
{
    for (const ScriptFunctionRegistration* r = ScriptFunctionRegistration::GetHead(); r; r = r->GetNext()) {
        lua_pushcfunction(state, r->GetHandler());
        lua_setglobal(state, r->GetName());
    }
}
