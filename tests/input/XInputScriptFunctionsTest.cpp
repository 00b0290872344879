/*
 * Calls the input script functions through a real Lua state, the way a script reaches them. The
 * fixture registers the functions and then binds them into a fresh state, and Call turns an answer
 * into text so that tests can compare strings. What the functions return depends on the control
 * manager, the global bindings and the host's player, which the tests change between calls.
 */
#include "ControlMgrFixture.h"

#include "input/XInputScriptFunctions.h"
#include "script/ScriptFunctionRegistration.h"

#include <lua.hpp>

#include <string>

namespace {

class ScriptFunctionsTest : public ControlMgrTest {
protected:
    void SetUp() override
    {
        ControlMgrTest::SetUp();
        // Comes before RegisterScriptFunctions so that the input functions are already registered
        // when the new state is filled.
        RegisterInputScriptFunctions();
        L = luaL_newstate();
        RegisterScriptFunctions(L);
    }
    void TearDown() override
    {
        lua_close(L);
        ControlMgrTest::TearDown();
    }

    // The two marker strings keep a missing function and a Lua error apart from a valid empty
    // answer. Each path pops what it pushed, so calls can follow one another on the same stack.
    std::string Call(const char* name, double argument)
    {
        lua_getglobal(L, name);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            return "<missing>";
        }
        lua_pushnumber(L, argument);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            lua_pop(L, 1);
            return "<error>";
        }
        // The result has to be a boolean, a string or a number, since lua_tostring gives null for
        // other types. The text is copied before the pop because Lua owns it only while it is on
        // the stack.
        std::string result = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : lua_tostring(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
};

} // namespace

TEST_F(ScriptFunctionsTest, KeyNamesOfSlots)
{
    EXPECT_EQ(Call("GetMouseKeyboardControlString", 11), "SPACE");
    EXPECT_EQ(Call("GetMouseKeyboardControlString", 29.9), "ESC");   // truncated
    EXPECT_EQ(Call("GetMouseKeyboardControlString", 30), "");
    EXPECT_EQ(Call("GetMouseKeyboardControlString", -1), "");
    // Far outside the range of int, where a plain cast would be undefined, so the number has to be
    // bounded before it is converted.
    EXPECT_EQ(Call("GetMouseKeyboardControlString", 1e300), "");
    EXPECT_EQ(Call("GetControlString", 3), "RIGHT CLICK");
    EXPECT_EQ(Call("IsUsingGamepad", 0), "false");
}

TEST_F(ScriptFunctionsTest, GamepadPromptsOfActions)
{
    manager->SetGamepadActive(true);
    Global().actions[2] = XGAMEPAD_CONTROL_RIGHT_TRIGGER;
    Global().actions[3] = XGAMEPAD_CONTROL_BIG_BUTTON;
    EXPECT_EQ(Call("GetControlString", 2), "[RT]");
    EXPECT_EQ(Call("GetControlString", 3), "");   // no prompt for Big Button
    EXPECT_EQ(Call("GetControlString", 0), "");   // bound to None
    EXPECT_EQ(Call("GetControlString", 13), "");
    EXPECT_EQ(Call("IsUsingGamepad", 0), "true");

    XControllerState playerState;
    playerState.actions[2] = XGAMEPAD_CONTROL_A;
    host.players = 1;
    host.playerState = &playerState;
    // Action 2 is still the right trigger in the global bindings, so "[A]" shows that a player's
    // own state takes precedence.
    EXPECT_EQ(Call("GetControlString", 2), "[A]");
}

TEST_F(ScriptFunctionsTest, RegisteredUnderTheirNames)
{
    for (const char* name : {"GetMouseKeyboardControlString", "GetControlString", "IsUsingGamepad"})
        EXPECT_NE(ScriptFunctionRegistration::Find(name), nullptr) << name;
    // Done by hand because Call can only pass a number.
    lua_getglobal(L, "GetMouseKeyboardControlString");
    lua_pushstring(L, "not a number");   // reads as 0
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), LUA_OK);
    EXPECT_STREQ(lua_tostring(L, -1), "");
    lua_pop(L, 1);
}

TEST_F(ScriptFunctionsTest, NoManagerNoAnswer)
{
    // The functions were bound while a manager existed, so these answers show that the pointer is
    // looked at on each call.
    g_pControlMgr = nullptr;
    EXPECT_EQ(Call("GetControlString", 2), "");
    EXPECT_EQ(Call("IsUsingGamepad", 0), "false");
}
