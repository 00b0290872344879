// GetMeshObject called from Lua: the global mesh table's object comes back as a mesh handle,
// which resolves to it while the table holds it and never to a scene object; a missing or
// unknown name gives the script nothing.

#include "app/XRenderScriptFunctions.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

namespace {

class RenderScriptFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderScriptFunctions();
        m_savedTable = std::exchange(g_pMeshTable, &table);
        m_savedRegistry = std::exchange(g_pObjectRegistry, &registry);
        crate.SetName("crate");
        table.AddMeshObject(&crate);
        state = luaL_newstate();
        RegisterScriptFunctions(state);
    }
    void TearDown() override
    {
        lua_close(state);
        table.RemoveMeshObject(&crate);
        g_pObjectRegistry = m_savedRegistry;
        g_pMeshTable = m_savedTable;
    }
    // The results of the call, as many as it gave.
    int Call(const char* chunk)
    {
        const int top = lua_gettop(state);
        EXPECT_EQ(luaL_loadstring(state, chunk), LUA_OK);
        EXPECT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), LUA_OK);
        return lua_gettop(state) - top;
    }
    XObjectHandle Answer() const
    {
        return lua_islightuserdata(state, -1) ? ScriptValueToHandle(lua_touserdata(state, -1)) : XObjectHandle();
    }

    XMeshTable table;
    XObjectRegistry registry;
    XMeshObject crate;
    lua_State* state = nullptr;

private:
    XMeshLookup* m_savedTable = nullptr;
    XObjectRegistry* m_savedRegistry = nullptr;
};

TEST_F(RenderScriptFunctions, GetMeshObjectAnswersAMeshHandleThatResolvesWhileTheTableHoldsTheObject)
{
    // A scene object takes the registry's first id, which the mesh's handle must not reach.
    XSceneObject object;
    ASSERT_FALSE(XObjectHandle::Of(&object).IsNull());
    ASSERT_EQ(Call("return GetMeshObject('CRATE')"), 1);
    const XObjectHandle handle = Answer();
    lua_settop(state, 0);
    ASSERT_TRUE(handle.IsMeshHandle());
    EXPECT_EQ(handle.ResolveMesh(), &crate);
    EXPECT_EQ(handle.Resolve(), nullptr);
    EXPECT_EQ(XObjectHandle::Of(&object).ResolveMesh(), nullptr);

    // Once the table lets the object go, the handle resolves to nothing, even when the same
    // object comes back under a new serial.
    table.RemoveMeshObject(&crate);
    EXPECT_EQ(handle.ResolveMesh(), nullptr);
    table.AddMeshObject(&crate);
    EXPECT_EQ(handle.ResolveMesh(), nullptr);
    ASSERT_EQ(Call("return GetMeshObject('crate')"), 1);
    EXPECT_EQ(Answer().ResolveMesh(), &crate);
    EXPECT_NE(Answer(), handle);
}

TEST_F(RenderScriptFunctions, GetMeshObjectGivesNothingForAMissingOrUnknownName)
{
    for (const char* call : {"return GetMeshObject()", "return GetMeshObject('barrel')", "return GetMeshObject({})"}) {
        EXPECT_EQ(Call(call), 0) << call;
        lua_settop(state, 0);
    }
}

}  // namespace
