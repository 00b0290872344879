#pragma once
// Every function the game's scripts may call, by name, in registration order, with the help
// texts documented for script authors and the subsystem that owns it. A subsystem registers the
// functions of its rows once it is built; the table is how a registration is checked and how a
// tool can list what scripts may call.

constexpr int kScriptFunctionCount = 119;

struct XScriptFunctionInfo {
    const char* name;
    const char* argumentHelp;   // null: none registered
    const char* helpText;       // null: none registered
    const char* subsystem;
};

// 0 <= index < kScriptFunctionCount.
const XScriptFunctionInfo& GetScriptFunctionInfo(int index);
// -1 for a name that is not in the table.
int FindScriptFunctionIndex(const char* name);
