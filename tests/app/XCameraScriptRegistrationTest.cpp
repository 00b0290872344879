// The camera script functions called from Lua reach the camera operations with their
// arguments read by the binding's rules.

#include "app/XCameraScriptRegistration.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XWaypointsSimple.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "support/ScriptCallState.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

namespace {

// Publishes its own clocks and camera manager as the globals the script functions work on, then
// binds a placed camera and the global camera to the Lua names cam and main. Tests run a chunk and
// look at the C++ objects afterwards.
class CameraScriptRegistration : public testing::Test {
protected:
    CameraScriptRegistration()
    {
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        m_clocks.m_fGameTime = 1.0f;
        // The manager is published before Initialize, and both exist before the functions are
        // registered and the cameras bound.
        m_previousMgr = std::exchange(g_pCameraMgr, &m_mgr);
        m_mgr.Initialize();
        m_placed.SetName("cam_1");
        m_placed.SetEyeAndLookAt(Vec3(0, 0, 1), Vec3(0, 10, 1));
        RegisterCameraScriptFunctions();
        lua.Bind("cam", &m_placed);
        lua.Bind("main", m_mgr.GetGlobalCamera());
    }
    ~CameraScriptRegistration() override
    {
        // The destructor body runs before the members are destroyed, so the globals stop pointing
        // at m_mgr and m_clocks while those still exist.
        g_pCameraMgr = m_previousMgr;
        g_pEngineClocks = m_previousClocks;
    }

    // Runs the chunk; its error message, or "" when it ran.
    std::string Run(const char* chunk) { return lua.Run(chunk); }

    // Declared first, so the registry scope is there before the cameras are built and goes after
    // them.
    XObjectRegistry::Scope m_registry;
    XEngineClocks m_clocks;
    XCameraMgr m_mgr;
    XCameraFixed m_placed;
    ScriptCallState lua;
    // Must stay below lua, since members are initialised in declaration order and this one copies
    // its state pointer.
    lua_State* const L = lua.L;

private:
    XEngineClocks* m_previousClocks = nullptr;
    XCameraMgr* m_previousMgr = nullptr;
};

} // namespace

TEST_F(CameraScriptRegistration, SwitchesFadesAndTheActiveCamera)
{
    EXPECT_EQ(Run("SetCamera(cam, 1.5)"), "");
    EXPECT_EQ(m_mgr.GetCurrentCamera(), &m_placed);
    EXPECT_EQ(Run("active = GetActiveCamera()"), "");
    lua_getglobal(L, "active");
    // Lua holds an object as light userdata with the handle packed into the pointer value, so it
    // is unpacked and compared as a handle, not as an address.
    EXPECT_EQ(ScriptValueToHandle(lua_touserdata(L, -1)), m_placed.GetHandle());
    lua_pop(L, 1);
    EXPECT_EQ(Run("SetMainCamera()"), "");
    EXPECT_EQ(m_mgr.GetCurrentCamera(), m_mgr.GetGlobalCamera());
    // The fade also makes cam current again after SetMainCamera, and the byte is at 255 without
    // the test moving the clock.
    EXPECT_EQ(Run("CameraFade(cam, true, true)"), "");
    EXPECT_EQ(m_mgr.GetCurrentCamera(), &m_placed);
    EXPECT_EQ(m_placed.GetFadeByte(), 255);
    EXPECT_EQ(Run("CameraFade(cam, 1, true)"), "");   // not a boolean: fades in
    EXPECT_FALSE(m_placed.IsFadeActive());
}

TEST_F(CameraScriptRegistration, ShakeRollAndCinema)
{
    EXPECT_EQ(Run("ShakeCamera(cam, 'f', 4, 1, 0.25, 0.1, 2)"), "");
    // There are three shake slots after a single call: 'f' fills slot 2, and 'u' below fills slot
    // 1. Lower-case letters are accepted.
    ASSERT_EQ(m_placed.GetShakes().GetCount(), 3);
    EXPECT_EQ(m_placed.GetShakes()[2].timeAtMax, 2.0f);
    // With an eighth argument the seventh is no longer taken: timeAtMax is 0 although 2 was
    // passed.
    EXPECT_EQ(Run("ShakeCamera(cam, 'u', 4, 1, 0.25, 0.1, 2, 'extra')"), "");
    EXPECT_EQ(m_placed.GetShakes()[1].timeAtMax, 0.0f);
    EXPECT_EQ(Run("CameraRoll(cam, 45, 1)"), "");
    EXPECT_TRUE(m_placed.IsRollActive());
    EXPECT_EQ(Run("EnableCinemaMode(true)"), "");
    EXPECT_TRUE(m_placed.IsCinemaOn());
}

TEST_F(CameraScriptRegistration, AnObjectThatIsNoCameraEndsTheCall)
{
    // A well-formed handle with no object behind it. The call must end in a Lua error, which Run
    // returns as text.
    lua_pushlightuserdata(L, HandleToScriptValue(XObjectHandle(9999, 1)));
    lua_setglobal(L, "gone");
    EXPECT_NE(Run("ShakeCamera(gone, 'R', 1, 1, 1, 1)"), "");
    EXPECT_NE(Run("SetCamera(nil)"), "");
}

namespace {

// An area as far as placed objects look for their waypoint lists.
class ScriptAreaDouble : public XObjectMgr {
    // Carrying the area's type id is what lets a lookup by type accept this double as an area.
    QDV_DECLARE_TYPE(ScriptAreaDouble, TypeId::XAreaBase)
};

} // namespace

TEST_F(CameraScriptRegistration, TheClosestReachableWaypointOfAnObjectsList)
{
    ScriptAreaDouble area;
    auto* list = new XWaypointsSimple;
    list->SetName("Route");
    // The test has no ground, so the waypoints must not require any to count as reachable.
    ASSERT_TRUE(list->SetTraitText("Waypoint.Require Ground", "false"));
    // Seen from the origin, where the walker is left, the points are 10 and 5 away, so the second
    // wins and the script gets index 1, counted from zero.
    for (Vec3 at : {Vec3(10, 0, 0), Vec3(3, 4, 0)})
        list->GetWaypoints().AddZeroed()->position = XPlacement(at);
    area.AddChild(list);
    auto* walker = new XPlacedObjectMesh;
    walker->SetName("Walker");
    area.AddChild(walker);
    auto* idle = new XPlacedObjectMesh;
    area.AddChild(idle);
    ASSERT_TRUE(walker->SetTraitText("Waypoint.Object.Waypoints", "Route"));
    // No list is handed over directly, so the walker has to find it in the area by the name Route.
    walker->SetWaypoints(nullptr);
    for (auto [name, object] : {std::pair{"walker", walker}, std::pair{"idle", idle}}) {
        lua_pushlightuserdata(L, HandleToScriptValue(object->GetHandle()));
        lua_setglobal(L, name);
    }
    EXPECT_EQ(Run("near = FindClosestReachableWaypoint(walker); none = FindClosestReachableWaypoint(idle)"), "");
    lua_getglobal(L, "near");
    EXPECT_EQ(lua_tointeger(L, -1), 1);
    lua_getglobal(L, "none");
    // The idle object names no list, and the answer is -1 rather than an error.
    EXPECT_EQ(lua_tointeger(L, -1), -1);
    lua_pop(L, 2);
    // A camera is no placed mesh object: the call ends.
    EXPECT_NE(Run("FindClosestReachableWaypoint(cam)"), "");
}
