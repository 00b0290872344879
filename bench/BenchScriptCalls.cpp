// Calling a script handler with its object and two more arguments, 100,000 times: through the
// binding (XScript::CallHandler... : a top-level call re-runs the script's chunk, then resumes the
// handler in the script's coroutine) against the same work made directly through the Lua C API
// (load and run the chunk, fetch the global, push the arguments, resume the coroutine).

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

void HandlerCallsBaseline(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_State* thread = lua_newthread(L);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    const size_t length = std::strlen(kSource);
    int dummy = 0;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            luaL_loadbufferx(thread, kSource, length, "=Target", "t");
            lua_pcall(thread, 0, 0, 0);
            lua_getglobal(thread, "handleHit");
            lua_pushlightuserdata(thread, &dummy);
            lua_pushinteger(thread, i);
            int results = 0;
            lua_resume(thread, L, 2, &results);
            lua_settop(thread, 0);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    lua_close(L);
}

}  // namespace

BENCHMARK(HandlerCallsEngine)->Name("script_handler_calls/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(HandlerCallsBaseline)->Name("script_handler_calls/baseline")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
