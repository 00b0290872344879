#pragma once
// A script function registered with the argument help and help text of its row in the table
// of script functions, as tools list them for script authors.

#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptFunctionTable.h"

#include <gtest/gtest.h>

inline void ExpectScriptFunctionHelp(const char* name, const char* arguments, const char* help)
{
    const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find(name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_STREQ(record->GetArgumentHelp(), arguments) << name;
    EXPECT_STREQ(record->GetHelpText(), help) << name;
    const int index = FindScriptFunctionIndex(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_STREQ(GetScriptFunctionInfo(index).argumentHelp, arguments) << name;
    EXPECT_STREQ(GetScriptFunctionInfo(index).helpText, help) << name;
}
