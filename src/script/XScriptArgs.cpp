/*
 * Translates between Lua's stack and the C++ values that script functions use. The reading methods
 * do not raise errors for a wrong type but answer a neutral value, whereas Object writes a message
 * through Fail and answers null. That message lives in ScriptThunk's frame, which passes it to
 * RaiseScriptError once the body has returned.
 */
#include "script/XScriptArgs.h"

#include "core/XGlobalManagers.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XSceneObject.h"
#include "script/XScriptSystem.h"

#include <lua.hpp>

#include <cstdarg>
#include <cstdio>

void RaiseScriptError(lua_State* state, const char* message)
{
    // lua_pushstring copies the message, which matters because lua_error jumps out of the frame
    // that holds it.
    lua_pushstring(state, message);
    lua_error(state);
    __builtin_unreachable();
}

int YieldScript(lua_State* state, int results) { return lua_yield(state, results); }

int XScriptArgs::Count() const { return lua_gettop(m_state); }

bool XScriptArgs::IsString(int index) const { return lua_isstring(m_state, index) != 0; }

bool XScriptArgs::IsNumber(int index) const { return lua_isnumber(m_state, index) != 0; }

bool XScriptArgs::IsBoolean(int index) const { return lua_isboolean(m_state, index); }

bool XScriptArgs::IsObject(int index) const { return lua_islightuserdata(m_state, index); }

const char* XScriptArgs::String(int index) const
{
    // lua_tostring turns a number into a string in its stack slot, so 7 becomes "7" there. The
    // pointer holds only while the value stays on the stack.
    return lua_isstring(m_state, index) ? lua_tostring(m_state, index) : nullptr;
}

double XScriptArgs::Number(int index) const
{
    return lua_isnumber(m_state, index) ? double(lua_tonumber(m_state, index)) : 0.0;
}

bool XScriptArgs::Boolean(int index) const
{
    // Stricter than Lua's own truth test: 1 and "yes" read as false.
    return lua_isboolean(m_state, index) && lua_toboolean(m_state, index);
}

XObjectHandle XScriptArgs::Handle(int index) const
{
    return lua_islightuserdata(m_state, index) ? ScriptValueToHandle(lua_touserdata(m_state, index)) : XObjectHandle();
}

XSceneObject* XScriptArgs::Object(int index, int typeId)
{
    // Tested first, and true for numbers too, so 5 is looked up as the name "5".
    if (lua_isstring(m_state, index)) {
        const char* name = lua_tostring(m_state, index);
        XSceneObject* found = g_pScriptSystem ? g_pScriptSystem->FindObject(name, typeId) : nullptr;
        if (!found)
            Fail("%s(\"%s\"): Failed to find object!", m_function, name);
        return found;
    }
    if (lua_islightuserdata(m_state, index)) {
        XSceneObject* object = Handle(index).Resolve();
        if (!object) {
            Fail("%s: Failed to find object!", m_function);
            return nullptr;
        }
        // The cast serves only as a test; the resolved pointer itself is returned.
        if (typeId != 0 && !DynamicCast(object, typeId)) {
            Fail("%s(obj): Object pointer is not correct type!", m_function);
            return nullptr;
        }
        return object;
    }
    Fail("%s(obj|\"name\"): Invalid first argument!", m_function);
    return nullptr;
}

void XScriptArgs::PushString(const char* text) { lua_pushstring(m_state, text ? text : ""); }

void XScriptArgs::PushNumber(double value) { lua_pushnumber(m_state, lua_Number(value)); }

void XScriptArgs::PushInteger(int64_t value) { lua_pushinteger(m_state, lua_Integer(value)); }

void XScriptArgs::PushBoolean(bool value) { lua_pushboolean(m_state, value ? 1 : 0); }

void XScriptArgs::PushObject(const XSceneObject* object) { PushHandle(XObjectHandle::Of(object)); }

void XScriptArgs::PushHandle(XObjectHandle handle)
{
    // Light user data counts as true in Lua even when null, so nil is pushed to let scripts write
    // "if object then".
    if (handle.IsNull())
        lua_pushnil(m_state);
    else
        lua_pushlightuserdata(m_state, HandleToScriptValue(handle));
}

int XScriptArgs::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Cuts a long message and still ends it with a null; a later Fail overwrites an earlier one.
    std::vsnprintf(m_message, kMessageSize, format, args);
    va_end(args);
    return kFailed;
}
