// GetParticle from Lua: a definition comes back as a checked handle that resolves to it while
// it lives; nothing comes back for a missing definition or an argument that is not a name.
#include "app/XParticleScriptFunctions.h"
#include "fx/FxTestSupport.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>
#include <lua.hpp>

class ParticleScriptFunctions : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        RegisterParticleScriptFunctions();
        state = luaL_newstate();
        RegisterScriptFunctions(state);
        Define("Spark", [](XParticle&) {});
        Define("5", [](XParticle&) {});
    }
    void TearDown() override
    {
        lua_close(state);
        ParticleTest::TearDown();
    }
    // The number of results of the call, the first left on the stack.
    int Call(const char* chunk)
    {
        lua_settop(state, 0);
        EXPECT_EQ(luaL_loadstring(state, chunk), LUA_OK);
        EXPECT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), LUA_OK) << lua_tostring(state, -1);
        return lua_gettop(state);
    }

    lua_State* state = nullptr;
};

TEST_F(ParticleScriptFunctions, GetParticleHandsOutACheckedHandle)
{
    ASSERT_EQ(Call("return GetParticle('Spark')"), 1);
    ASSERT_TRUE(lua_islightuserdata(state, 1));
    const XObjectHandle handle = ScriptValueToHandle(lua_touserdata(state, 1));
    XParticle* spark = XParticle::LoadByName("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(handle.ResolveTyped(), spark);
    EXPECT_EQ(handle.Resolve(), nullptr);  // not a scene object
    ASSERT_EQ(Call("return GetParticle('Spark')"), 1);
    EXPECT_EQ(ScriptValueToHandle(lua_touserdata(state, 1)), handle);  // the same handle again

    EXPECT_EQ(Call("return GetParticle(5)"), 1);  // a number is taken as its name
    EXPECT_EQ(Call("return GetParticle('Missing')"), 0);
    EXPECT_EQ(Call("return GetParticle({})"), 0);
    EXPECT_EQ(Call("return GetParticle()"), 0);

    // Once the definition is gone its handle resolves to nothing.
    XResourceMgr::GetInstance().Shutdown();
    EXPECT_EQ(handle.ResolveTyped(), nullptr);
}
