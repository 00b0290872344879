// The placed meshes' script functions called from Lua: attachments by name, sub-mesh and
// collision switches, line of sight, waypoint suspension and the kinds each one accepts.

#include "app/XPlacedObjectScriptFunctions.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "script/XScriptFunctionTable.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

namespace {

class PlacedObjectScriptFunctions : public testing::Test {
protected:
    PlacedObjectScriptFunctions()
    {
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        RegisterSceneTypes();
        RegisterPlacedObjectScriptFunctions();
        parent = new XPlacedObjectMesh;
        parent->SetName("Parent");
        child = new XPlacedObjectMesh;
        child->SetName("Lamp");
        other = new XPlacedObject;
        other->SetName("Marker");
        objects.AddChild(parent);
        objects.AddChild(child);
        objects.AddChild(other);
        child->AttachTo(parent, nullptr);
        L = luaL_newstate();
        RegisterScriptFunctions(L);
        for (auto [name, object] : {std::pair<const char*, XSceneObject*>{"parent", parent}, {"child", child}, {"other", other}}) {
            lua_pushlightuserdata(L, HandleToScriptValue(object->GetHandle()));
            lua_setglobal(L, name);
        }
    }
    ~PlacedObjectScriptFunctions() override
    {
        lua_close(L);
        g_pEngineClocks = m_previousClocks;
    }

    std::string Run(const char* chunk)
    {
        if (luaL_dostring(L, chunk) == LUA_OK)
            return "";
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    XObjectHandle Global(const char* name)
    {
        lua_getglobal(L, name);
        const XObjectHandle handle = lua_islightuserdata(L, -1) ? ScriptValueToHandle(lua_touserdata(L, -1)) : XObjectHandle();
        lua_pop(L, 1);
        return handle;
    }

    XObjectRegistry::Scope m_registry;
    XEngineClocks m_clocks;
    XObjectMgr objects;
    XPlacedObjectMesh* parent = nullptr;
    XPlacedObjectMesh* child = nullptr;
    XPlacedObject* other = nullptr;
    lua_State* L = nullptr;

private:
    XEngineClocks* m_previousClocks = nullptr;
};

TEST_F(PlacedObjectScriptFunctions, FindAttachmentAnswersTheObjectOrNil)
{
    EXPECT_EQ(Run("found = FindAttachment(parent, 'LAMP')"), "");
    EXPECT_EQ(Global("found"), child->GetHandle());
    EXPECT_EQ(Run("missing = FindAttachment(parent, 'Hat')"), "");
    EXPECT_TRUE(Global("missing").IsNull());
    // Only placed meshes answer.
    EXPECT_NE(Run("FindAttachment(other, 'Lamp')"), "");
}

TEST_F(PlacedObjectScriptFunctions, SwitchesAndLineOfSightWithoutMeshesOrPhysics)
{
    // Nothing to switch without a mesh or a collidable, and no error.
    EXPECT_EQ(Run("SetSubmeshVisible(parent, 'lid', true)"), "");
    EXPECT_EQ(Run("EnableCollidable(parent, 'yes')"), "");
    // No scene: nothing can be seen.
    EXPECT_EQ(Run("seen = CheckLineOfSight(parent, child)"), "");
    lua_getglobal(L, "seen");
    EXPECT_TRUE(lua_isboolean(L, -1));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(PlacedObjectScriptFunctions, SuspendingAndResumingWaypointFollowing)
{
    EXPECT_EQ(Run("SuspendWaypointFollowing(parent)"), "");
    EXPECT_TRUE(parent->IsWaypointFollowingSuspended());
    EXPECT_TRUE(parent->HasArrived());
    // Resuming is for actors only.
    EXPECT_NE(Run("ResumeWaypointFollowing(parent)"), "");
    EXPECT_TRUE(parent->IsWaypointFollowingSuspended());
}

TEST(PlacedObjectScriptTable, EveryRowCarriesItsHelp)
{
    for (const char* name : {"FindAttachment", "SetSubmeshVisible", "EnableCollidable", "CheckLineOfSight",
                             "SuspendWaypointFollowing", "ResumeWaypointFollowing", "SetLightEnvironment"}) {
        const int index = FindScriptFunctionIndex(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_NE(GetScriptFunctionInfo(index).argumentHelp, nullptr) << name;
    }
    EXPECT_STREQ(GetScriptFunctionInfo(FindScriptFunctionIndex("CheckLineOfSight")).helpText,
                 "Determine if there is line of sight between two objects.");
}

} // namespace
