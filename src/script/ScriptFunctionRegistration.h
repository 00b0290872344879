#pragma once
// The registry of script functions: one static record per function that scripts can call,
// linked into one list as it is made, and exported into each new script state as globals of the
// same names. Each subsystem makes its records in a Register...ScriptFunctions function that the
// engine calls once at start-up, so a subsystem's functions are there exactly when it is built in;
// a script that calls a function not registered gets Lua's own error for a missing global.
//
// Every registered name is one of the table of script function names (XScriptFunctionTable.h).

#include "script/XScriptArgs.h"

struct lua_State;

using ScriptFunctionHandler = int (*)(lua_State* state);

class ScriptFunctionRegistration {
public:
    // Links the record at the head of the list; the help texts travel with it.
    ScriptFunctionRegistration(const char* name, ScriptFunctionHandler handler, const char* argumentHelp,
                               const char* helpText);
    ScriptFunctionRegistration(const ScriptFunctionRegistration&) = delete;
    ScriptFunctionRegistration& operator=(const ScriptFunctionRegistration&) = delete;

    static const ScriptFunctionRegistration* GetHead() { return s_head; }
    const ScriptFunctionRegistration* GetNext() const { return m_next; }
    const char* GetName() const { return m_name; }
    ScriptFunctionHandler GetHandler() const { return m_handler; }
    const char* GetArgumentHelp() const { return m_argumentHelp; }
    const char* GetHelpText() const { return m_helpText; }
    // The record of 'name', or null.
    static const ScriptFunctionRegistration* Find(const char* name);

private:
    static inline ScriptFunctionRegistration* s_head = nullptr;
    ScriptFunctionRegistration* m_next;
    const char* m_name;
    ScriptFunctionHandler m_handler;
    const char* m_argumentHelp;
    const char* m_helpText;
};

// The record of script function F (see ScriptThunk in XScriptArgs.h), made once, with the help
// texts of its row in the table of script function names. Registering a name outside the table
// is a programming error: it asserts and registers nothing.
template <class F>
void RegisterScriptFunction()
{
    static const ScriptFunctionRegistration* record = MakeRegistration(F::kName, &ScriptThunk<F>);
    (void)record;
}
const ScriptFunctionRegistration* MakeRegistration(const char* name, ScriptFunctionHandler handler);

// Exports every registered function into the state's globals (after its libraries are open, so a
// registered name replaces a library global of the same name).
void RegisterScriptFunctions(lua_State* state);
