// PlayMovie from Lua: the name goes to the splash movie screen, and a call without a string
// plays with no name.
#include "HudTestSupport.h"

#include "hud/XInterfaceScriptFunctions.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>
#include <lua.hpp>

using namespace hudtest;

TEST(InterfaceScriptFunctions, PlayMovieShowsTheSplashScreenWithTheName)
{
    InterfaceWorld world;
    RegisterInterfaceScriptFunctions();
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    // Without the screen nothing happens.
    ASSERT_EQ(luaL_dostring(state, "PlayMovie('intro.bik')"), LUA_OK);
    EXPECT_EQ(world.ui.GetCurrentScreen(), nullptr);

    auto* splash = world.AddMenu(new TestScreen<TypeId::XSplashScreen>("Splash_movie"));
    ASSERT_EQ(luaL_dostring(state, "PlayMovie('intro.bik')"), LUA_OK);
    EXPECT_EQ(world.ui.GetCurrentScreen(), splash);
    EXPECT_EQ(splash->movie, "intro.bik");
    ASSERT_EQ(luaL_dostring(state, "PlayMovie({})"), LUA_OK);
    EXPECT_EQ(splash->movie, "");
    lua_close(state);
}
