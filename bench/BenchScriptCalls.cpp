// Calling a script handler with its object and two more arguments, 100,000 times: through the
// binding (XScript::CallHandler... : a top-level call re-runs the script's kept compiled chunk,
// then resumes the handler in the script's coroutine) against the same work made directly
// through the Lua C API on a chunk compiled once (run the kept function, fetch the global, push
// the arguments, resume the coroutine). Shared: the chunk, its re-run before every call, the
// coroutine and a count hook every 1000 instructions (with one set, Lua stops at every
// instruction to count it, whatever the hook does). Only the engine's: the handler lookup, what
// its hook and its limiting allocator count, the object's handle. The baselines allocate through
// the system allocator as a plain state does; the engine's states take their small blocks from
// pools of their own. A second baseline, "bare", makes the same calls with no hook at all: what
// the bounds cost on top of the calls themselves.

#include "script/XCoreScriptFunctions.h"
#include "support/BaselineRatio.h"

#include "script/ScriptTestWorld.h"

#include <lua.hpp>

#include <cstring>

namespace {

constexpr int kCalls = 100000;
const char* const kSource = "count = 0\nfunction handleHit(self, amount, tag) count = count + amount end\n";

void HandlerCallsEngine(benchmark::State& state)
{
    RegisterCoreScriptFunctions();
    scripttest::World world;
    world.SetScripts({{"Target", kSource}});
    XObjectScript* script = world.Object("Target")->GetScript();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
            script->CallHandlerWithNumber("handleHit", i);
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void HandlerCalls(benchmark::State& state, bool hooked)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_State* thread = lua_newthread(L);
    if (hooked)
        lua_sethook(thread, [](lua_State*, lua_Debug*) {}, LUA_MASKCOUNT, 1000);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_loadbufferx(L, kSource, std::strlen(kSource), "=Target", "t");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    int dummy = 0;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            lua_rawgeti(thread, LUA_REGISTRYINDEX, chunk);
            lua_pcall(thread, 0, 0, 0);
            lua_getglobal(thread, "handleHit");
            lua_pushlightuserdata(thread, &dummy);
            lua_pushinteger(thread, i);
            int results = 0;
            lua_resume(thread, L, 2, &results);
            lua_settop(thread, 0);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_close(L);
}

void HandlerCallsBaseline(benchmark::State& state) { HandlerCalls(state, true); }
void HandlerCallsBare(benchmark::State& state) { HandlerCalls(state, false); }

}  // namespace

BENCHMARK(HandlerCallsEngine)->Name("script_handler_calls/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(HandlerCallsBaseline)->Name("script_handler_calls/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(HandlerCallsBare)->Name("script_handler_calls/baseline_bare")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
