#pragma once
// How the script functions read their arguments and hand back results, and how a script error
// is raised without skipping a C++ destructor.
//
// Rules shared by every script function: a string argument that is neither a string nor a
// number reads as absent (null); a number argument that is not a number (or a numeric string)
// reads as 0; a boolean reads as true only for the boolean true. Objects travel as light user
// data holding their XObjectHandle, never a pointer, so an object destroyed since the script
// got it is refused when it comes back instead of being dereferenced.
//
// A script function's body is written as 'int Body(XScriptArgs&)' and registered through
// ScriptThunk (ScriptFunctionRegistration.h): the body answers the number of results it pushed, or Fail(...) with a
// message; the thunk raises the Lua error only after the body's frame (and every C++ object in
// it) is gone, because Lua's errors unwind with a long jump.

#include "objects/XObjectHandle.h"

#include <cstddef>
#include <cstdint>

struct lua_State;
class XFileObjectTyped;
class XSceneObject;

class XScriptArgs {
public:
    static constexpr size_t kMessageSize = 256;

    XScriptArgs(lua_State* state, const char* functionName, char* message, int* yieldCount)
        : m_state(state), m_function(functionName), m_message(message), m_yieldCount(yieldCount)
    {
    }

    lua_State* State() const { return m_state; }
    int Count() const;
    bool IsString(int index) const;   // a string or a number
    bool IsNumber(int index) const;   // a number or a numeric string
    bool IsBoolean(int index) const;
    bool IsObject(int index) const;   // light user data

    const char* String(int index) const;   // null unless a string or a number
    double Number(int index) const;        // 0 unless a number or a numeric string
    bool Boolean(int index) const;         // true only for the boolean true
    // An object value (a handle), or the null handle.
    XObjectHandle Handle(int index) const;

    // The object named or passed at 'index', of kind 'typeId' (0: any typed object); null with
    // the failure message set otherwise. A number is looked up as a name.
    XSceneObject* Object(int index, int typeId);

    // results
    void PushString(const char* text);
    void PushNumber(double value);
    void PushInteger(int64_t value);
    void PushBoolean(bool value);
    void PushObject(const XSceneObject* object);
    void PushHandle(XObjectHandle handle);

    // Sets the message (cut to 255 characters) and answers the thunk's failure code.
    int Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static constexpr int kFailed = -1;
    // Suspends the calling handler, handing its top 'results' values to whoever resumes it (the
    // dialog's Wait functions).
    int Yield(int results)
    {
        *m_yieldCount = results;
        return kYielded;
    }
    static constexpr int kYielded = -2;

private:
    lua_State* m_state;
    const char* m_function;
    char* m_message;
    int* m_yieldCount;
};

// The light user data that stands for a handle, and back. Inline: every handler call passes one.
inline void* HandleToScriptValue(XObjectHandle handle)
{
    const uint64_t packed = (uint64_t(handle.GetId()) << 32) | handle.GetGeneration();
    return reinterpret_cast<void*>(static_cast<uintptr_t>(packed));
}
inline XObjectHandle ScriptValueToHandle(const void* value)
{
    const uint64_t packed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
    return XObjectHandle(uint32_t(packed >> 32), uint32_t(packed & 0xFFFFFFFFu));
}

// Raises the script error 'message' on the state; never returns.
[[noreturn]] void RaiseScriptError(lua_State* state, const char* message);
// Yields the top 'results' values of the running coroutine.
int YieldScript(lua_State* state, int results);

// F names one script function: 'static constexpr const char* kName' and
// 'static int Body(XScriptArgs&)'.
template <class F>
int ScriptThunk(lua_State* state)
{
    char message[XScriptArgs::kMessageSize] = {};
    int yieldCount = 0;
    int results;
    {
        XScriptArgs args(state, F::kName, message, &yieldCount);
        results = F::Body(args);
    }
    if (results == XScriptArgs::kYielded)
        return YieldScript(state, yieldCount);
    if (results < 0)
        RaiseScriptError(state, message);
    return results;
}
