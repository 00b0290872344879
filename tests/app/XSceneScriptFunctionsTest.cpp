// The scene's script functions called from Lua: GotoArea hands the name to the game manager's
// area change (refusing names that leave the scene folder) and GetCurrentArea answers nil
// without an area.

#include "app/XSceneScriptFunctions.h"
#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/NullSceneHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

struct AreaNameHost : NullSceneHost {
    std::string areaName = "Dock";
    int restarts = 0;
    const char* GetAreaName() const override { return areaName.c_str(); }
    void SetAreaName(const char* name) override { areaName = name; }
    void RestartAreaChangeTimer() override { ++restarts; }
    void ApplyImpactEffect(const char*, const Vec3&) override {}
    void StartTimeEffect(float, float, float, float, const char*, const char*) override {}
    void NotifySceneChanged() override {}
};

class SceneScriptFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSceneScriptFunctions();
        m_saved = g_pScene;
        g_pScene = &scene;
        scene.SetHost(&host);
        state = luaL_newstate();
        RegisterScriptFunctions(state);
    }
    void TearDown() override
    {
        lua_close(state);
        g_pScene = m_saved;
    }
    std::string Run(const char* chunk)
    {
        if (luaL_dostring(state, chunk) != LUA_OK) {
            std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            return error;
        }
        return "";
    }

    AreaNameHost host;
    XSceneWin32 scene;
    lua_State* state = nullptr;

private:
    XSceneWin32* m_saved = nullptr;
};

TEST_F(SceneScriptFunctions, GotoAreaHandsTheNameOnAndRefusesOnesOutsideTheSceneFolder)
{
    EXPECT_EQ(Run("GotoArea('Pier')"), "");
    EXPECT_EQ(host.areaName, "Pier");
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(Run("GotoArea('..\\\\..\\\\etc')"), "");
    EXPECT_EQ(host.areaName, "Pier");
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(Run("GotoArea()"), "");  // a missing name is the empty one
    EXPECT_EQ(host.areaName, "");
}

TEST_F(SceneScriptFunctions, GetCurrentAreaIsNilWithoutAnArea)
{
    EXPECT_EQ(Run("answer = GetCurrentArea()"), "");
    lua_getglobal(state, "answer");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
}

}  // namespace
