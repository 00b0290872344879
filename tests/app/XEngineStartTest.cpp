// The engine's start with the window: a resource manager that does not start stops it there,
// before the graphics device, the mesh table and the particle manager. The engine's own
// registrations give a new script state every script function.
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "resources/XResourceMgr.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptFunctionTable.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <utility>

namespace {

TEST(EngineStart, AResourceManagerThatDoesNotStartStopsTheStart)
{
    XResourceMgr resources;
    XResourceMgr* const previous = std::exchange(g_pResourceMgr, &resources);
    ASSERT_TRUE(resources.Start(false));   // started already: the engine's start is refused
    {
        XEngineWin32 engine;
        EXPECT_FALSE(engine.InitWithWindow(XGraphicsWindow{{}, 640, 480}));
        EXPECT_EQ(g_pMeshTable, nullptr);
        EXPECT_EQ(g_pParticleMgr, nullptr);
        EXPECT_EQ(g_pGfxDevice, nullptr);
    }
    resources.Shutdown();
    g_pResourceMgr = previous;
}

TEST(EngineStart, ANewScriptStateHoldsEveryScriptFunctionOfTheEnginesRegistrations)
{
    XResourceMgr resources;
    XResourceMgr* const previous = std::exchange(g_pResourceMgr, &resources);
    {
        XEngineWin32 engine;
        // As a script's own state is opened: the base library first, then the registrations.
        lua_State* state = luaL_newstate();
        luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
        lua_settop(state, 0);
        RegisterScriptFunctions(state);
        for (int i = 0; i < kScriptFunctionCount; ++i) {
            const XScriptFunctionInfo& row = GetScriptFunctionInfo(i);
            const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find(row.name);
            ASSERT_NE(record, nullptr) << row.name << " is not registered";
            EXPECT_STREQ(record->GetArgumentHelp(), row.argumentHelp) << row.name;
            EXPECT_STREQ(record->GetHelpText(), row.helpText) << row.name;
            ASSERT_EQ(lua_getglobal(state, row.name), LUA_TFUNCTION) << row.name;
            // The registered handler, not a library function of the same name.
            EXPECT_EQ(lua_tocfunction(state, -1), record->GetHandler()) << row.name;
            lua_pop(state, 1);
        }
        lua_close(state);
    }
    g_pResourceMgr = previous;
}

} // namespace
