/*
 * Runs small Lua handlers in a test world and checks what they leave in script variables, scene
 * objects, the host and the log. A test gives the world its script text, fetches the object of the
 * same name and calls handlers through that object's XScript. Each call runs the script's top
 * level and then the handler. A handler that yields in PlayDialogWait holds its script until a
 * resume is requested and the owner's UpdateEvents runs, or until RestartThread drops it. Other
 * tests cover the function table, the bounds on time scale, and whether repeated calls leave
 * registry entries or memory behind.
 */
#include "camera/XSpline.h"
#include "camera/XSuperCamera.h"
#include "scene/XPosition.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XCoreScriptFunctions.h"
#include "script/XScript.h"
#include "script/XScriptFunctionTable.h"

#include "ScriptTestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

namespace {

// The dialog's Wait function as the main HUD will give it: queue nothing, yield one value.
struct WaitDouble {
    static constexpr const char* kName = "PlayDialogWait";
    static int Body(XScriptArgs& args)
    {
        // Yield(1) gives up one value from the stack, so the push has to come first.
        args.PushNumber(0);
        return args.Yield(1);
    }
};

class ScriptTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite, before any test's world opens a state, so scripts can call
        // PlayDialogWait from their first run.
        RegisterCoreScriptFunctions();
        RegisterScriptFunction<WaitDouble>();
    }
    scripttest::World m_world;
};

}  // namespace

TEST_F(ScriptTest, HandlersGetTheirObjectAndOneArgumentOfEachKind)
{
    m_world.SetScripts({{"Crane", R"(
        function handleObject(self) SetVar("name", GetName(self)) end
        function handleNumber(self, n) SetVar("number", n) end
        function handleBool(self, b) if b == true then SetVar("bool", "yes") else SetVar("bool", "no") end end
        function handleString(self, s) SetVar("string", s) end
        function handleOther(other) SetVar("other", GetName(other)) end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    XSceneObject* hook = m_world.Object("Hook");
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.IsOpen());
    EXPECT_STREQ(script.GetKey(), "Harbor\\Dock\\Scripts\\Crane.lua");
    EXPECT_TRUE(script.CallHandler("handleObject"));
    EXPECT_EQ(m_world.String("name"), "Crane");
    // The owner stays the first argument and the value comes second, as in the bool and string
    // calls below.
    EXPECT_TRUE(script.CallHandlerWithNumber("handleNumber", -42));
    EXPECT_FLOAT_EQ(m_world.Float("number"), -42.0f);
    EXPECT_TRUE(script.CallHandlerWithBool("handleBool", true));
    EXPECT_EQ(m_world.String("bool"), "yes");
    EXPECT_TRUE(script.CallHandlerWithString("handleString", "rope"));
    EXPECT_EQ(m_world.String("string"), "rope");
    // Here the given object takes the first place instead of the owner: handleOther has a single
    // parameter and reads the name "Hook" from it.
    EXPECT_TRUE(script.CallHandlerWithObject("handleOther", hook));
    EXPECT_EQ(m_world.String("other"), "Hook");
    // No such function exists in the script, so nothing is started and the script is idle
    // afterwards.
    EXPECT_FALSE(script.CallHandler("handleMissing"));
    EXPECT_FALSE(script.IsRunning());
    // Hook has no script in the bundle.
    EXPECT_FALSE(hook->GetScript()->IsOpen());
}

TEST_F(ScriptTest, EveryCallRunsTheTopLevelAgainButHandlerGlobalsStay)
{
    // "top" is set back to 0 before each handler, so it reads 1 after both calls. "kept" is
    // touched only in the handler: nil counts as 0 the first time, then it goes 1, 2.
    m_world.SetScripts({{"Crane", R"(
        top = 0
        function handleCount(self)
            top = top + 1
            kept = (kept or 0) + 1
            SetVar("top", top) SetVar("kept", kept)
        end
    )"}});
    XScript& script = scripttest::World::ScriptOf(m_world.Object("Crane"));
    script.CallHandler("handleCount");
    script.CallHandler("handleCount");
    EXPECT_FLOAT_EQ(m_world.Float("top"), 1.0f);
    EXPECT_FLOAT_EQ(m_world.Float("kept"), 2.0f);
}

TEST_F(ScriptTest, WaitHoldsTheHandlerUntilResumedAndRestartDropsIt)
{
    m_world.SetScripts({{"Crane", R"(
        function handleTalk(self)
            SetVar("step", "before")
            PlayDialogWait()
            SetVar("step", "after")
        end
        function handleOther(self) SetVar("other", "ran") end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    XScript& script = scripttest::World::ScriptOf(crane);
    // True although the handler has only reached its wait; the result does not say that it
    // finished.
    EXPECT_TRUE(script.CallHandler("handleTalk"));
    EXPECT_EQ(m_world.String("step"), "before");
    EXPECT_TRUE(script.IsWaiting());
    ASSERT_EQ(m_world.Host().waiting.size(), 1u);
    // A waiting script takes no other handler; this call is refused, not queued.
    EXPECT_FALSE(script.CallHandler("handleOther"));
    script.Resume();   // nothing asked for it yet
    EXPECT_EQ(m_world.String("step"), "before");
    // The request only marks the script. The handler goes on in the owner's next event pass, which
    // also takes the script off the host's waiting list.
    script.RequestResume();
    crane->UpdateEvents();   // the owner's event pass resumes it
    EXPECT_EQ(m_world.String("step"), "after");
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_FALSE(script.IsRunning());
    EXPECT_TRUE(m_world.Host().waiting.empty());

    // Cancelled dialog: the handler never finishes and the next event gets a fresh coroutine.
    EXPECT_TRUE(script.CallHandler("handleTalk"));
    // Drops the suspended coroutine, so the lines after PlayDialogWait() are not run and the
    // script can take a new handler at once.
    script.RestartThread();
    EXPECT_FALSE(script.IsWaiting());
    EXPECT_TRUE(script.CallHandler("handleOther"));
    EXPECT_EQ(m_world.String("other"), "ran");
    // The second handleTalk set "step" back to "before"; "after" here would mean that the dropped
    // handler had gone on.
    EXPECT_EQ(m_world.String("step"), "before");
}

TEST_F(ScriptTest, ArgumentRules)
{
    // Edge cases of argument reading. The number 1 is true to Lua, yet SetVisible hides the object
    // for it. CompareObjects with two missing arguments reports them equal. A string of 200
    // characters cannot be read back through GetVar, which gives nil.
    m_world.SetScripts({{"Crane", R"(
        function handleRules(self)
            SetVisible(self, 1)
            if CompareObjects() then SetVar("compare", "equal") end
            if CompareObjects(self, GetObject("Crane")) then SetVar("same", "yes") end
            SetVar("long", string.rep("x", 200))
            if GetVar("long") == nil then SetVar("longRead", "nothing") end
            SetVar("numberText", "12")
            CreateTimer(self, "handleTimer", 5, 0)
            CreateTimer(self, "handleTimer", 5)
        end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    // Shown first, so that the script's SetVisible(self, 1) has something to change.
    crane->SetVisible(true);
    EXPECT_TRUE(scripttest::World::ScriptOf(crane).CallHandler("handleRules"));
    EXPECT_FALSE(crane->IsVisible());   // only the boolean true shows
    EXPECT_EQ(m_world.String("compare"), "equal");
    EXPECT_EQ(m_world.String("same"), "yes");
    EXPECT_EQ(m_world.String("longRead"), "nothing");
    EXPECT_FLOAT_EQ(m_world.Float("numberText"), 12.0f);   // a numeric string is a number
    // No event pass has run, so both timers are still pending. The one made without a fourth
    // argument is the one RemoveIGCTimers takes away.
    ASSERT_EQ(crane->GetTimedCallbackCount(), 2);
    crane->RemoveIGCTimers();
    EXPECT_EQ(crane->GetTimedCallbackCount(), 1);   // the one with 0 as its flag is not a cinematic's
}

TEST_F(ScriptTest, TimersFireOnePerEventPassWhenDue)
{
    // Both timers are due at once, yet a pass fires only one: ticks goes from nil, counted as 0,
    // to 1 and then 2, and the list is empty after two passes.
    m_world.SetScripts({{"Crane", R"(
        function handleStart(self)
            CreateTimer(self, "handleTick", 0)
            CreateTimer(self, "handleTick", 0)
        end
        function handleTick(self) SetVar("ticks", (GetVar("ticks") or 0) + 1) end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    crane->SetHasBehavior(true);
    scripttest::World::ScriptOf(crane).CallHandler("handleStart");
    crane->UpdateEvents();
    EXPECT_FLOAT_EQ(m_world.Float("ticks"), 1.0f);
    crane->UpdateEvents();
    EXPECT_FLOAT_EQ(m_world.Float("ticks"), 2.0f);
    EXPECT_EQ(crane->GetTimedCallbackCount(), 0);
}

TEST_F(ScriptTest, ADeletedObjectPassedBackIsRefusedNotDereferenced)
{
    // "kept" holds a reference to Hook across two calls, and Hook is destroyed between them. Using
    // the old reference must neither reach freed memory nor find the object made afterwards.
    m_world.SetScripts({{"Crane", R"(
        function handleKeep(self) SetVar("kept", GetObject("Hook")) end
        function handleUse(self)
            local hook = GetVar("kept")
            if GetName(hook) == nil then SetVar("name", "gone") end
            SetVisible(hook, true)
            SetVar("after", "reached")
        end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    XSceneObject* hook = m_world.Object("Hook");
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.CallHandler("handleKeep"));
    m_world.Destroy(hook);
    XSceneObject* reused = m_world.Object("Other");   // may take the freed id under a new generation
    // The two functions refuse differently: GetName gives nil and lets the handler go on, while
    // SetVisible raises an error and ends it before "after" is set. CallHandler returns true all
    // the same.
    ASSERT_TRUE(script.CallHandler("handleUse"));
    EXPECT_EQ(m_world.String("name"), "gone");
    EXPECT_EQ(m_world.String("after"), "<none>");   // the failed object argument ended the handler
    EXPECT_TRUE(reused->IsVisible());
    EXPECT_NE(m_world.Log().find("SetVisible: Failed to find object!"), std::string::npos) << m_world.Log();
    EXPECT_FALSE(script.IsRunning());
    EXPECT_FALSE(script.IsWaiting());
}

TEST_F(ScriptTest, ErrorsAreLoggedWithTheScriptAndLeaveItIdle)
{
    m_world.SetScripts({{"Crane", R"(
        function handleMissing(self) GotoArea("Pier") end
        function handleName(self) SetVisible("Nobody", true) end
        function handleLoop(self) while true do end end
        function handleFine(self) SetVar("fine", "yes") end
    )"}});
    // Small enough for handleLoop to end quickly.
    m_world.System().SetInstructionBudget(200000);
    XScript& script = scripttest::World::ScriptOf(m_world.Object("Crane"));
    // True means that the handler was found and started. That it failed shows only in the log,
    // which is read once at the end for all three errors.
    EXPECT_TRUE(script.CallHandler("handleMissing"));
    EXPECT_TRUE(script.CallHandler("handleName"));
    EXPECT_TRUE(script.CallHandler("handleLoop"));
    EXPECT_FALSE(script.IsRunning());
    EXPECT_TRUE(script.CallHandler("handleFine"));
    EXPECT_EQ(m_world.String("fine"), "yes");
    const std::string log = m_world.Log();
    EXPECT_NE(log.find("Script Harbor\\Dock\\Scripts\\Crane.lua"), std::string::npos) << log;
    EXPECT_NE(log.find("GotoArea"), std::string::npos) << log;
    EXPECT_NE(log.find("SetVisible(\"Nobody\"): Failed to find object!"), std::string::npos) << log;
    EXPECT_NE(log.find("instruction budget"), std::string::npos) << log;
}

TEST_F(ScriptTest, StatesHoldTheRegisteredFunctionsAndNoLoaders)
{
    // Despite its name, "missing" counts the loaders that are still present, so 0 is the wanted
    // result. The handler then overwrites TraceOutput in its own globals, to show that Hook's
    // state has a separate copy.
    m_world.SetScripts({{"Crane", R"(
        function handleInspect(self)
            local missing = 0
            for _, name in ipairs({"dofile", "loadfile", "load", "require", "io", "os", "package", "debug"}) do
                if _G[name] ~= nil then missing = missing + 1 end
            end
            SetVar("loaders", missing)
            if type(TraceOutput) == "function" and type(_ERRORMESSAGE) == "function" then SetVar("registered", "yes") end
            TraceOutput = 5
        end
        function handleAfter(self) SetVar("trace", type(TraceOutput)) end
    )"},
                        {"Hook", R"(function handleAfter(self) SetVar("hookTrace", type(TraceOutput)) end)"}});
    XScript& crane = scripttest::World::ScriptOf(m_world.Object("Crane"));
    XScript& hook = scripttest::World::ScriptOf(m_world.Object("Hook"));
    ASSERT_TRUE(crane.CallHandler("handleInspect"));
    EXPECT_FLOAT_EQ(m_world.Float("loaders"), 0.0f);
    EXPECT_EQ(m_world.String("registered"), "yes");
    crane.CallHandler("handleAfter");
    EXPECT_EQ(m_world.String("trace"), "number");   // replaced in that state only
    hook.CallHandler("handleAfter");
    EXPECT_EQ(m_world.String("hookTrace"), "function");

    // Every registered function is exported and named in the table.
    lua_State* state = crane.GetState();
    for (const ScriptFunctionRegistration* r = ScriptFunctionRegistration::GetHead(); r; r = r->GetNext()) {
        EXPECT_GE(FindScriptFunctionIndex(r->GetName()), 0) << r->GetName();
        // Crane's state holds the number 5 under this name since handleInspect, so the check for a
        // C function would fail.
        if (std::string(r->GetName()) == "TraceOutput")
            continue;
        lua_getglobal(state, r->GetName());
        EXPECT_TRUE(lua_iscfunction(state, -1)) << r->GetName();
        // Takes off the value lua_getglobal pushed, so the loop leaves the stack as it found it.
        lua_pop(state, 1);
    }
}

TEST_F(ScriptTest, CallFunctionOnItsOwnObjectRunsInsideTheRunningHandler)
{
    // handleInner runs to its end before CallFunction returns, so "order" is first "inner7" and
    // then gets "outer" appended. The 7.9 arrives as 7: the fraction is lost on the way.
    m_world.SetScripts({{"Crane", R"(
        function handleOuter(self)
            CallFunction(self, "handleInner", 7.9)
            SetVar("order", GetVar("order") .. "outer")
        end
        function handleInner(self, n) SetVar("order", "inner" .. n) end
    )"}});
    XScript& script = scripttest::World::ScriptOf(m_world.Object("Crane"));
    ASSERT_TRUE(script.CallHandler("handleOuter"));
    EXPECT_EQ(m_world.String("order"), "inner7outer");
}

// A script lives as long as its area, so no way through a call may leave anything behind: the
// registry (the coroutine's and the chunk's anchors) and the state's memory, once collected, must
// stay as they are over many calls of each kind.
TEST_F(ScriptTest, ManyCallsLeaveTheRegistryAndMemoryAsTheyWere)
{
    // The top level makes a new table and string on each call, so the top level's own garbage is
    // measured along with the handlers'.
    m_world.SetScripts({{"Crane", R"(
        seen = (seen or 0) + 1
        local scratch = {seen, tostring(seen)}
        function handleFine(self, n) local t = {n, "x" .. n} end
        function handleFail(self) error("broken") end
        function handleSpin(self) while true do end end
        function handleGreedy(self) local s = "x" while true do s = s .. s end end
        function handleWait(self) PlayDialogWait() end
        function handleOuter(self) CallFunction(self, "handleFine", 3) CallFunction(self, "handleFail") end
    )"}});
    // Kept low because handleSpin uses up its whole budget 520 times.
    m_world.System().SetInstructionBudget(20000);
    // 262144 bytes. handleGreedy starts with one byte and doubles it, so 18 doublings would fill
    // the limit alone; it is refused memory long before its instructions run out.
    m_world.System().SetMemoryLimit(size_t(256) << 10);
    XSceneObject* crane = m_world.Object("Crane");
    XScript& script = scripttest::World::ScriptOf(crane);
    ASSERT_TRUE(script.IsOpen());
    lua_State* state = script.GetState();
    const auto registrySize = [&] {
        lua_pushvalue(state, LUA_REGISTRYINDEX);
        // The raw length covers the integer keys, where a reference made with luaL_ref and not
        // released would stay. The pushed copy of the registry is popped again so that measuring
        // changes nothing.
        const lua_Unsigned size = lua_rawlen(state, -1);
        lua_pop(state, 1);
        return size;
    };
    const auto collectedBytes = [&] {
        // A full collection comes first, so that garbage waiting to be freed does not count as a
        // leak.
        lua_gc(state, LUA_GCCOLLECT);
        // Lua gives the size in two parts, whole kilobytes and the remaining bytes: 40 and 100
        // mean 41060.
        return lua_gc(state, LUA_GCCOUNT) * 1024 + lua_gc(state, LUA_GCCOUNTB);
    };

    // One entry for each way a call can end. The lambdas capture nothing, which lets them be
    // stored as plain function pointers, and each one leaves the script idle for the next turn.
    const struct {
        const char* name;
        void (*call)(XScript&, XSceneObject*);
    } kinds[] = {
        {"returns", [](XScript& s, XSceneObject*) { s.CallHandlerWithNumber("handleFine", 7); }},
        {"fails", [](XScript& s, XSceneObject*) { s.CallHandler("handleFail"); }},
        {"spends its budget", [](XScript& s, XSceneObject*) { s.CallHandler("handleSpin"); }},
        {"is refused memory", [](XScript& s, XSceneObject*) { s.CallHandler("handleGreedy"); }},
        {"calls its own handlers", [](XScript& s, XSceneObject*) { s.CallHandler("handleOuter"); }},
        {"waits and resumes",
         [](XScript& s, XSceneObject* owner) {
             s.CallHandler("handleWait");
             s.RequestResume();
             // Without this pass the handler would stay suspended and the next handleWait would be
             // refused.
             owner->UpdateEvents();
         }},
        {"waits and is restarted",
         [](XScript& s, XSceneObject*) {
             s.CallHandler("handleWait");
             s.RestartThread();
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Warming up: tables and buffers that grow once and are then reused reach their size
        // before the first measurement.
        for (int i = 0; i < 20; ++i)
            kind.call(script, crane);
        const lua_Unsigned registry = registrySize();
        const int bytes = collectedBytes();
        // Losing only 16 bytes a call would add 8000 here, well past the 2048 allowed below.
        for (int i = 0; i < 500; ++i)
            kind.call(script, crane);
        EXPECT_EQ(registrySize(), registry);
        // A leak of one small block a call would show as 500 of them.
        EXPECT_LE(collectedBytes(), bytes + 2048);
        EXPECT_FALSE(script.IsRunning());
        EXPECT_FALSE(script.IsWaiting());
    }
}

TEST_F(ScriptTest, TimeScaleIsHeldToASaneRange)
{
    m_world.SetScripts({{"Crane", R"(
        function handleSlow(self, n) SetTimeScale(n) end
    )"}});
    XScript& script = scripttest::World::ScriptOf(m_world.Object("Crane"));
    // Values at or below zero are raised to 0.01 and 1000 is cut to 10, while 2 lies inside the
    // range and passes unchanged.
    const struct {
        int32_t given;
        float held;
    } cases[] = {{0, 0.01f}, {-5, 0.01f}, {2, 2.0f}, {1000, 10.0f}};
    for (auto c : cases) {
        script.CallHandlerWithNumber("handleSlow", c.given);
        EXPECT_FLOAT_EQ(m_world.Host().timeScale, c.held) << c.given;
    }
}

TEST(ScriptFunctionTable, HoldsEveryNameOnceInOrder)
{
    EXPECT_STREQ(GetScriptFunctionInfo(0).name, "TraceOutput");
    EXPECT_STREQ(GetScriptFunctionInfo(14).name, "_ERRORMESSAGE");
    EXPECT_STREQ(GetScriptFunctionInfo(kScriptFunctionCount - 1).name, "GetParticle");
    // Looking up each entry's name must lead back to the same index. If a name stood in the table
    // twice, one of the two would get the other's index and fail.
    for (int i = 0; i < kScriptFunctionCount; ++i)
        EXPECT_EQ(FindScriptFunctionIndex(GetScriptFunctionInfo(i).name), i) << i;
    const XScriptFunctionInfo& play = GetScriptFunctionInfo(FindScriptFunctionIndex("PlaySound"));
    EXPECT_STREQ(play.argumentHelp, "soundCueName, soundBankName, [, (emitterObj|emitterName)]");
    EXPECT_STREQ(play.helpText, "Play a sound cue");
    // A function without argument help has a null pointer here, not an empty string, so users of
    // the table must check for it.
    EXPECT_EQ(GetScriptFunctionInfo(FindScriptFunctionIndex("GetVar")).argumentHelp, nullptr);
    EXPECT_EQ(FindScriptFunctionIndex("NotAFunction"), -1);
}

TEST_F(ScriptTest, SetTraitReachesASuperCamerasSubObjectsByTheirExactNames)
{
    XSuperCamera camera;
    // Gives the camera the name under which the script's GetObject finds it.
    m_world.Name("Pier Super", &camera);
    m_world.SetScripts({{"Crane", R"(
        function handleTraits(self)
            local camera = GetObject("Pier Super")
            SetTrait(camera, "Spline.Divisions", "9", "Spline")
            SetTrait(camera, "Spline.Divisions", "3", "spline")
            SetTrait(camera, "CamF.Spline.Interp Speed", "0.5", "Camera")
        end
    )"}});
    XSceneObject* crane = m_world.Object("Crane");
    EXPECT_TRUE(scripttest::World::ScriptOf(crane).CallHandler("handleTraits"));
    // The call with "spline" in lower case comes after the one that set 9; had it matched the
    // sub-object, the value would now be 3.
    EXPECT_EQ(camera.GetOwnSpline().GetDivisions(), 9) << "names are compared exactly";
}
