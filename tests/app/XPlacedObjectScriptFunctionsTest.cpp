// The placed meshes' script functions called from Lua: attachments by name, sub-mesh and
// collision switches, line of sight, waypoint suspension and the kinds each one accepts.

#include "app/XPlacedObjectScriptFunctions.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneStates.h"
#include "camera/XSpline.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "script/XScriptFunctionTable.h"
#include "support/ScriptCallState.h"

#include "support/ScriptFunctionHelp.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

namespace {

// Gives each test a parent mesh with the attachment "Lamp" and a plain placed object "Marker",
// bound to the Lua globals parent, child and other. The plain object shows which functions refuse
// anything but a mesh.
class PlacedObjectScriptFunctions : public testing::Test {
protected:
    PlacedObjectScriptFunctions()
    {
        // The engine clocks are a global pointer, so the previous one is kept for the destructor
        // to put back.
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
        // The attachment is what FindAttachment searches; being in the same object manager does
        // not make the lamp one.
        child->AttachTo(parent, nullptr);
        for (auto [name, object] : {std::pair<const char*, XSceneObject*>{"parent", parent}, {"child", child}, {"other", other}})
            lua.Bind(name, object);
    }
    // Runs before the members are destroyed, so the global no longer points at m_clocks when that
    // goes.
    ~PlacedObjectScriptFunctions() override { g_pEngineClocks = m_previousClocks; }

    // Returns the error text of the chunk, empty when it ran without one. Tests compare with ""
    // for success and expect anything else for a refused call.
    std::string Run(const char* chunk) { return lua.Run(chunk); }
    // Reads a Lua global as an object handle. Any value that is not light userdata, nil included,
    // gives a null handle, so numbers and booleans must be read from the state directly.
    XObjectHandle Global(const char* name)
    {
        lua_getglobal(L, name);
        const XObjectHandle handle = lua_islightuserdata(L, -1) ? ScriptValueToHandle(lua_touserdata(L, -1)) : XObjectHandle();
        lua_pop(L, 1);
        return handle;
    }

    // Members are built in this order and destroyed in reverse, so the registry exists before the
    // objects and outlives them.
    XObjectRegistry::Scope m_registry;
    XEngineClocks m_clocks;
    XObjectMgr objects;
    XPlacedObjectMesh* parent = nullptr;
    XPlacedObjectMesh* child = nullptr;
    XPlacedObject* other = nullptr;
    ScriptCallState lua;
    lua_State* const L = lua.L;

private:
    XEngineClocks* m_previousClocks = nullptr;
};

// The name is matched in any case: 'LAMP' finds the child named "Lamp".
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
    // A string in place of the boolean raises no error either.
    EXPECT_EQ(Run("EnableCollidable(parent, 'yes')"), "");
    // No scene: nothing can be seen.
    EXPECT_EQ(Run("seen = CheckLineOfSight(parent, child)"), "");
    lua_getglobal(L, "seen");
    // The type is checked first because lua_toboolean also gives false for nil, which a call
    // without a result would leave.
    EXPECT_TRUE(lua_isboolean(L, -1));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(PlacedObjectScriptFunctions, SuspendingAndResumingWaypointFollowing)
{
    EXPECT_EQ(Run("SuspendWaypointFollowing(parent)"), "");
    EXPECT_TRUE(parent->IsWaypointFollowingSuspended());
    // A suspended object counts as arrived.
    EXPECT_TRUE(parent->HasArrived());
    // Resuming is for actors only.
    EXPECT_NE(Run("ResumeWaypointFollowing(parent)"), "");
    // The refused call must leave the suspension as it was.
    EXPECT_TRUE(parent->IsWaypointFollowingSuspended());
}

TEST_F(PlacedObjectScriptFunctions, DistancesAndWaypointCallsOnAnyPlacedObject)
{
    Mat4 at;
    // The other object is still at the origin, so the distance is sqrt(3*3 + 4*4) = 5.
    at.SetTranslation(Vec3(3, 4, 0));
    parent->SetTransform(at, false);
    EXPECT_EQ(Run("d = GetDistance(other, parent)"), "");
    lua_getglobal(L, "d");
    EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), 5.0);
    lua_pop(L, 1);
    // No result when an object is missing.
    EXPECT_EQ(Run("n = 1; n = GetDistance(other, 'Nobody')"), "");
    lua_getglobal(L, "n");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(Run("ForceIdle(other)"), "");
    EXPECT_EQ(other->GetCurrentState(), STATE_IDLE);
    // No waypoint is called 'None', so after all three calls the object has no current waypoint,
    // which reads as -1.
    EXPECT_EQ(Run("ClearWaypoints(other); ClearPathWaypoints(other); SetWaypoints(other, 'None')"), "");
    EXPECT_EQ(other->GetCurrentWaypoint(), -1);
}

// The registered functions of the placed objects carry the arguments and help of their rows.
TEST(PlacedObjectScriptTable, RegisteredFunctionsCarryTheirRowsTexts)
{
    RegisterPlacedObjectScriptFunctions();
    struct Row {
        const char* name;
        const char* arguments;
        const char* help;
    };
    // These strings repeat the registered ones, so a change of wording there has to be made here
    // too.
    const Row kRows[] = {
        {"PlayAnimation", "(obj|name), animName", "Play an animation on the object."},
        {"SetPathWaypoints", "(obj|name), waypointName", "Set the object's path waypoints."},
        {"ClearPathWaypoints", "(obj|name)", "Clear the object's path waypoints."},
        {"ForceIdle", "(obj|name)", "Force the object into idle state."},
        {"MoveToWaypoint", "(obj|name), waypointName [, animName, bAlign]", "Set the object's next waypoint to move to."},
        {"SetPositionToFirstWaypoint", "(obj|name)",
         "Move the object instantly to the initial waypoint of it's current waypoints"},
        {"SetWaypoints", "(obj|name), wptobjName", "Set the object's waypoints."},
        {"ClearWaypoints", "(obj|name)", "Clear the object's waypoints."},
        {"EnableSpline", "(obj|name), enable, init", "Start or Stop a spline, and init if needed."},
        {"GetDistance", "(obj1|name1), (obj1|name2)", "Get the distance between two objects."},
        {"SetLightEnvironment", "(obj|name), lightenv", "Set the object's light environment."},
        {"FindAttachment", "(obj|name), attachmentName", "Get an attachment of an object."},
        {"SetSubmeshVisible", "(obj|name), submeshName, bVisible", "Set the visibility of the object's submesh."},
        {"EnableCollidable", "(obj|name), bEnable", "Enable an object's collidable."},
        {"CheckLineOfSight", "(obj1|name1), (obj1|name2)", "Determine if there is line of sight between two objects."},
        {"SuspendWaypointFollowing", "(obj|name)", "Suspend the object's waypoint following."},
        {"ResumeWaypointFollowing", "(obj|name)", "Resume the object's waypoint following"},
    };
    for (const Row& row : kRows)
        ExpectScriptFunctionHelp(row.name, row.arguments, row.help);
}

// An object of an area rides the area's spline it names; without a resolved spline the switch
// does nothing, and a switch that is not a boolean counts as off.
TEST_F(PlacedObjectScriptFunctions, EnableSplineSwitchesTheRideOnAResolvedSpline)
{
    // The spline and its rider share one area because the rider finds the spline by name among
    // that area's objects.
    XArea area;
    XSpline* spline = new XSpline;
    spline->SetName("Track");
    area.GetObjects().AddChild(spline);
    XPlacedObject* rider = new XPlacedObject;
    rider->SetName("Rider");
    rider->SetTraitText("Spline.Spline", "Track");
    area.GetObjects().AddChild(rider);
    // Must follow both AddChild calls and the trait, since it looks up the name the trait holds in
    // the area the rider belongs to.
    rider->ResolveSpline();
    ASSERT_EQ(rider->GetFollowedSpline(), spline);
    // The fixture binds only its own three objects, so the rider is handed to Lua here in the same
    // light userdata form that Global reads.
    lua_pushlightuserdata(L, HandleToScriptValue(rider->GetHandle()));
    lua_setglobal(L, "rider");

    EXPECT_EQ(Run("EnableSpline(rider, true, false)"), "");
    EXPECT_TRUE(rider->IsSplineEnabled());
    // Lua itself treats 1 as true, but the function accepts only a boolean. The ride was on from
    // the call before, so this shows it being switched off.
    EXPECT_EQ(Run("EnableSpline(rider, 1, false)"), "");
    EXPECT_FALSE(rider->IsSplineEnabled());
    EXPECT_EQ(Run("EnableSpline(other, true, false)"), "");  // no spline: nothing
    EXPECT_FALSE(other->IsSplineEnabled());
}

} // namespace
