// The scene's script functions called from Lua: GotoArea hands the name to the game manager's
// area change (refusing names that leave the scene folder), GetCurrentArea answers nil
// without an area, MoveToObjectOffset places an object by another and PostEvent passes on
// only the attachment switches.

#include "app/XSceneScriptFunctions.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "scene/XPlacedObject.h"
#include "script/XScriptArgs.h"
#include "scene/XSceneWin32.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/NullSceneHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

// Stands behind the scene and keeps what the area functions pass on, so a test can read the name
// and the timer restarts afterwards. The pointer from GetAreaName goes into areaName and lasts
// only until the name is next set.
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
        // The script functions get no scene from the test, so the fixture's own is published in
        // the global and the earlier one put back in TearDown.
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
    // Gives the Lua error's text, or an empty string on success, so comparing with "" prints the
    // error when a chunk fails. The text is copied before the pop, since Lua may free the string
    // once it leaves the stack.
    std::string Run(const char* chunk)
    {
        if (luaL_dostring(state, chunk) != LUA_OK) {
            std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            return error;
        }
        return "";
    }

    // Declared before the scene, which is given its address, and so destroyed after it.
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
    // C++ halves the backslashes and Lua halves them again, so the function receives ..\..\etc.
    // Neither the name nor the restart count may move.
    EXPECT_EQ(Run("GotoArea('..\\\\..\\\\etc')"), "");
    EXPECT_EQ(host.areaName, "Pier");
    EXPECT_EQ(host.restarts, 1);
    EXPECT_EQ(Run("GotoArea()"), "");  // a missing name is the empty one
    EXPECT_EQ(host.areaName, "");
}

TEST_F(SceneScriptFunctions, GetCurrentAreaIsNilWithoutAnArea)
{
    // Run gives back only errors, so the chunk leaves its result in a global for the test to read.
    EXPECT_EQ(Run("answer = GetCurrentArea()"), "");
    lua_getglobal(state, "answer");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
}

// Objects the script names by handle: a crate with a lamp attached, and a marker.
class SceneObjectScriptFunctions : public SceneScriptFunctions {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the Lua state that the handles are stored in below.
        SceneScriptFunctions::SetUp();
        crate = new XPlacedObject;
        crate->SetName("Crate");
        lamp = new XPlacedObject;
        lamp->SetName("Lamp");
        marker = new XPlacedObject;
        marker->SetName("Marker");
        for (XPlacedObject* object : {crate, lamp, marker})
            objects.AddChild(object);
        // PostEvent is sent to the crate and names the lamp, which it can reach only as the
        // crate's attachment.
        lamp->AttachTo(crate, nullptr);
        lamp->SetVisible(true, true);
        for (auto [name, object] : {std::pair<const char*, XSceneObject*>{"crate", crate}, {"lamp", lamp}, {"marker", marker}}) {
            // Scripts hold an object as a light userdata made from its handle, not as a pointer to
            // the object.
            lua_pushlightuserdata(state, HandleToScriptValue(object->GetHandle()));
            lua_setglobal(state, name);
        }
    }

    // Declared before the object manager so that it is there before the objects and outlives them.
    XObjectRegistry::Scope registry;
    XObjectMgr objects;
    XPlacedObject* crate = nullptr;
    XPlacedObject* lamp = nullptr;
    XPlacedObject* marker = nullptr;
};

TEST_F(SceneObjectScriptFunctions, MoveToObjectOffsetPlacesTheObjectByTheOtherAndMissingOffsetsAreZero)
{
    marker->SetPosition(Vec3(10.0f, 20.0f, 30.0f), true);
    EXPECT_EQ(Run("MoveToObjectOffset(crate, marker, 1, -2, 3)"), "");
    EXPECT_EQ(crate->GetPosition(), Vec3(11.0f, 18.0f, 33.0f));
    // The offset counts from the marker, not from where the crate stood: x is 10 + 5 = 15, while y
    // and z return to the marker's 20 and 30.
    EXPECT_EQ(Run("MoveToObjectOffset(crate, marker, 5)"), "");
    EXPECT_EQ(crate->GetPosition(), Vec3(15.0f, 20.0f, 30.0f));
}

TEST_F(SceneObjectScriptFunctions, PostEventPassesOnTheAttachmentSwitchesAlone)
{
    // The rows share one lamp and run in order: it starts visible, the first message must leave it
    // so, the second hides it and the third shows it again.
    struct Case {
        const char* chunk;
        bool lampVisible;
    } const cases[] = {
        {"PostEvent(crate, 'MESSAGE_VISABILITY_OFF', 'Lamp')", true},   // not an attachment switch
        {"PostEvent(crate, 'MESSAGE_ATTACHMENT_DISABLE', 'Lamp')", false},
        {"PostEvent(crate, 'MESSAGE_ATTACHMENT_ENABLE', 'Lamp')", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.chunk), "") << c.chunk;
        EXPECT_EQ(lamp->IsVisible(), c.lampVisible) << c.chunk;
    }
}

}  // namespace

