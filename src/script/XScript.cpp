/*
 * Runs one object's script by turning engine events into handler calls on a Lua coroutine. Init
 * finds the script and opens the state and thread; each CallHandler variant then goes through
 * Call, where PrepareCall pushes the function and its object and Run starts it. m_running tells a
 * top-level call, which is resumed and may suspend, from a nested one, which runs under lua_pcall.
 * A suspended handler keeps m_running and m_waiting set until RequestResume and then Resume carry
 * it on. The coroutine's stack must be back at its earlier height after each call, because later
 * calls build on it.
 */
#include "script/XScript.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "objects/XSceneObject.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "script/XScriptSystem.h"

#include <lua.hpp>

namespace {

// The global of each name is removed: scripts hold source text and load nothing else.
void RemoveLoaders(lua_State* state)
{
    // Setting nil to a global that the Lua library does not define is harmless, so the list may
    // name more loaders than exist.
    for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
}

XScriptBundle* BundleOf(const XString& folder)
{
    return g_pScriptSystem && !folder.IsEmpty() ? &g_pScriptSystem->GetBundle(folder.GetText()) : nullptr;
}

// One engine call into scripts: the budget is counted from the outermost one.
class BudgetScope {
public:
    // Declared first in Call and Resume, so that the destructor pairs End with Begin on every
    // return path, early refusals included.
    BudgetScope()
    {
        if (g_pScriptSystem)
            g_pScriptSystem->Budget().Begin();
    }
    ~BudgetScope()
    {
        if (g_pScriptSystem)
            g_pScriptSystem->Budget().End();
    }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

}  // namespace

bool XScript::Load(XSceneObject* owner)
{
    // Copied first because GetScriptKey overwrites m_key, and the comparison below needs the old
    // value.
    const XString previousKey = m_key;
    if (!g_pScriptSystem || !g_pScriptSystem->GetScriptKey(owner, m_key, m_folder))
        return false;
    if (m_state && m_chunkRef != LUA_NOREF && m_key.Compare(previousKey.GetText()) != 0) {
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_chunkRef);   // compiled from another script
        m_chunkRef = LUA_NOREF;
    }
    m_owner = owner;
    XScriptBundle* bundle = BundleOf(m_folder);
    // The key, folder and owner are already stored when this answers false; only the bundle lacks
    // the script.
    return bundle && bundle->HasEntry(m_key.GetText());
}

bool XScript::Init(XSceneObject* owner, bool closeIfMissing)
{
    const bool exists = Load(owner);
    if (exists) {
        // A state and thread that already exist are kept, so calling Init again does not lose the
        // script's globals.
        if (!m_state && !OpenState())
            return false;
        if (!m_thread)
            CreateThread();
    } else if (closeIfMissing) {
        Close();
    }
    return exists;
}

bool XScript::OpenState()
{
    // The limits are filled in before the state is made, because the allocator works from this
    // record from the first block on.
    m_memory = XScriptMemory();
    m_memory.heap = &m_heap;
    m_memory.limit = g_pScriptSystem ? g_pScriptSystem->GetMemoryLimit() : XScriptSystem::kDefaultMemoryLimit;
    m_state = NewLimitedScriptState(&m_memory);
    if (!m_state)
        return false;
    luaL_requiref(m_state, LUA_GNAME, luaopen_base, 1);
    luaL_requiref(m_state, LUA_MATHLIBNAME, luaopen_math, 1);
    luaL_requiref(m_state, LUA_STRLIBNAME, luaopen_string, 1);
    // Each luaL_requiref leaves its module on the stack; this drops all three. Registration
    // follows the removal of the loaders, so a registered function may bear one of the removed
    // names.
    lua_settop(m_state, 0);
    RemoveLoaders(m_state);
    RegisterScriptFunctions(m_state);
    InstallScriptLimits(m_state);
    return true;
}

void XScript::CreateThread()
{
    // lua_newthread pushes the coroutine on the main stack and luaL_ref pops it again, so the main
    // stack does not grow when threads are replaced.
    m_thread = lua_newthread(m_state);
    m_threadRef = luaL_ref(m_state, LUA_REGISTRYINDEX);   // anchors the coroutine
    m_memory.thread = m_thread;
    WatchScriptThread(m_thread);
    m_watchStamp = ScriptHookStamp();
}

void XScript::WatchThreadAgain()
{
    WatchScriptThread(m_thread);
    m_watchStamp = ScriptHookStamp();
}

// Only drops the anchor; the collector frees the coroutine later. It needs the state still open,
// so Close calls it before lua_close.
void XScript::CloseThread()
{
    if (m_thread) {
        luaL_unref(m_state, LUA_REGISTRYINDEX, m_threadRef);
        m_thread = nullptr;
        m_threadRef = LUA_NOREF;
        m_memory.thread = nullptr;
    }
}

void XScript::Close()
{
    // The host's list holds this script's address, so the script leaves it before Reset clears
    // m_waiting. The heap is released after lua_close, which still frees blocks through it.
    if (m_waiting && g_pScriptSystem)
        g_pScriptSystem->Host().RemoveWaitingScript(this);
    if (m_state) {
        CloseThread();
        // No finalizer can have been set (setmetatable refuses them), so closing runs no script.
        lua_close(m_state);
        m_heap.Release();
    }
    Reset();
}

// Forgets the pointers without freeing anything, so the state must be closed before this is
// called.
void XScript::Reset()
{
    m_savedTop = 0;
    m_running = false;
    m_state = nullptr;
    m_chunkRef = LUA_NOREF;
    m_thread = nullptr;
    m_threadRef = LUA_NOREF;
    m_resumeRequested = false;
    m_waiting = false;
    m_owner = nullptr;
    m_key.Assign("");
    m_folder.Assign("");
}

void XScript::LogError(const char* what, lua_State* from)
{
    // Reads the message without popping it; the caller clears the stack. An error value such as a
    // table, neither string nor number, is logged as "(no message)".
    const char* message = from && lua_isstring(from, -1) ? lua_tostring(from, -1) : "(no message)";
    TraceMessage("Script %s: %s: %s", m_key.GetText(), what, message);
}

bool XScript::PrepareCall(const char* name, XSceneObject* object)
{
    if (!m_thread || !name)
        return false;
    // The chunk runs again before each top-level call, so a top-level "count = 0" resets count
    // every time while "count = count or 0" keeps it. A nested call skips this, and so does one
    // made while a handler is suspended. A Wait in a top-level statement fails, because lua_pcall
    // cannot be yielded across.
    if (!m_running) {
        if (m_chunkRef == LUA_NOREF && !CompileChunk())
            return false;
        // Every call ends on an empty stack (FinishResume and each failure empty it), so the chunk
        // runs on one.
        m_memory.refused = false;
        KeepWatchingThread();
        lua_rawgeti(m_thread, LUA_REGISTRYINDEX, m_chunkRef);
        int status = LUA_OK;
        {
            XScriptRunScope running(m_memory);
            status = lua_pcall(m_thread, 0, 0, 0);
        }
        if (status != LUA_OK) {
            LogError("the script did not run", m_thread);
            lua_settop(m_thread, 0);
            return false;
        }
    }
    // A fresh call starts from the empty stack the chunk's re-run left.
    m_savedTop = m_running ? lua_gettop(m_thread) : 0;
    // The lookup pushes a value even when the call is refused, so the stack is cut back: with 3
    // values in use it grows to 4 and returns to 3. A missing handler is not logged as an error.
    if (lua_getglobal(m_thread, name) != LUA_TFUNCTION || m_waiting) {
        lua_settop(m_thread, m_savedTop);
        return false;
    }
    const XSceneObject* self = object ? object : m_owner;
    lua_pushlightuserdata(m_thread, HandleToScriptValue(self ? self->GetHandle() : XObjectHandle()));
    return true;
}

bool XScript::CompileChunk()
{
    XScriptBundle* bundle = BundleOf(m_folder);
    const char* chunk = nullptr;
    size_t size = 0;
    if (!bundle || !bundle->FindChunk(m_key.GetText(), chunk, size))
        return false;
    // The leading "=" makes Lua show the key as it stands in error messages.
    XString chunkName("=");
    chunkName.Append(m_key.GetText());
    // Text mode: the loader refuses precompiled chunks whatever the bundle holds.
    if (luaL_loadbufferx(m_state, chunk, size, chunkName.GetText(), "t") != LUA_OK) {
        LogError("the script did not run", m_state);
        lua_pop(m_state, 1);
        return false;
    }
    // Set only on success, so after a failed compile the next top-level call tries again.
    m_chunkRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
    return true;
}

void XScript::FinishResume(int status, int results)
{
    (void)results;
    // m_running stays true here: the suspended handler still occupies the coroutine, and a new
    // top-level call must not start on it.
    if (status == LUA_YIELD) {
        lua_settop(m_thread, 0);
        SetWaiting();
        return;
    }
    if (status != LUA_OK && status != LUA_YIELD) {
        // The message lies on the failed coroutine's stack, so it is logged before that thread is
        // given up.
        LogError("the handler failed", m_thread);
        // A dead coroutine cannot run again: the next event gets a fresh one.
        CloseThread();
        CreateThread();
        m_running = false;
        return;
    }
    lua_settop(m_thread, 0);
    m_running = false;
}

void XScript::Run(int extraArgCount)
{
    // The object always takes one place, so a call with a number passes 2 arguments.
    const int argCount = 1 + extraArgCount;
    if (!m_running) {
        // Set before the resume, so that a call the handler makes back into this script takes the
        // nested path below.
        m_running = true;
        int results = 0;
        int status = LUA_OK;
        {
            XScriptRunScope running(m_memory);
            status = lua_resume(m_thread, m_state, argCount, &results);
        }
        if (status == LUA_OK) {   // the handler returned: the common case, kept short
            lua_settop(m_thread, 0);
            m_running = false;
            return;
        }
        FinishResume(status, results);
        return;
    }
    // A spent budget or a refused allocation fails the handler around this call as well: its
    // next instruction or protected call passes the failure on.
    int status = LUA_OK;
    {
        XScriptRunScope running(m_memory);
        status = lua_pcall(m_thread, argCount, 0, 0);
    }
    if (status != LUA_OK) {
        LogError("the handler failed", m_thread);
        // lua_pcall has replaced the function and its arguments with one message; popping it
        // leaves the outer handler's values untouched.
        lua_pop(m_thread, 1);
    }
}

bool XScript::Call(const char* name, XSceneObject* object, const ExtraArg& extra)
{
    BudgetScope budget;
    if (!PrepareCall(name, object))
        return false;
    switch (extra.kind) {
    case Extra::None:
        break;
    case Extra::Number:
        lua_pushinteger(m_thread, lua_Integer(extra.number));
        break;
    case Extra::Bool:
        lua_pushboolean(m_thread, extra.flag ? 1 : 0);
        break;
    case Extra::String:
        lua_pushstring(m_thread, extra.text ? extra.text : "");
        break;
    }
    Run(extra.kind == Extra::None ? 0 : 1);
    // True means that the handler was started, not that it succeeded; a failure inside it is only
    // logged.
    return true;
}

bool XScript::CallHandler(const char* name) { return Call(name, nullptr, {}); }

// The object replaces the owner as the handler's first argument; null falls back to the owner.
bool XScript::CallHandlerWithObject(const char* name, XSceneObject* object) { return Call(name, object, {}); }

bool XScript::CallHandlerWithNumber(const char* name, int32_t value)
{
    ExtraArg extra;
    extra.kind = Extra::Number;
    extra.number = value;
    return Call(name, nullptr, extra);
}

bool XScript::CallHandlerWithBool(const char* name, bool value)
{
    ExtraArg extra;
    extra.kind = Extra::Bool;
    extra.flag = value;
    return Call(name, nullptr, extra);
}

bool XScript::CallHandlerWithString(const char* name, const char* text)
{
    ExtraArg extra;
    extra.kind = Extra::String;
    extra.text = text;
    return Call(name, nullptr, extra);
}

void XScript::SetWaiting()
{
    if (g_pScriptSystem)
        g_pScriptSystem->Host().AddWaitingScript(this);
    m_waiting = true;
    // Drops an earlier request, so that it cannot end the new wait at once.
    m_resumeRequested = false;
}

void XScript::RequestResume()
{
    // Only marks the wish; Resume does the work. A request that comes while nothing waits is not
    // kept for a later Wait.
    if (m_waiting)
        m_resumeRequested = true;
}

void XScript::RestartThread()
{
    if (!m_state)
        return;
    // Abandons the suspended or running handler, while the state's globals and the compiled chunk
    // stay.
    CloseThread();
    CreateThread();
    m_waiting = false;
    m_running = false;
}

void XScript::Resume()
{
    if (!m_waiting || !m_resumeRequested || !m_thread)
        return;
    // All of this comes before lua_resume, because the handler may Wait again: FinishResume then
    // adds the script anew, and a later removal would undo that. The chunk is not run again, so
    // the handler goes on with its locals and globals as they were.
    m_waiting = false;
    m_resumeRequested = false;
    if (g_pScriptSystem)
        g_pScriptSystem->Host().RemoveWaitingScript(this);
    BudgetScope budget;
    m_memory.refused = false;
    KeepWatchingThread();
    int results = 0;
    int status = LUA_OK;
    {
        XScriptRunScope running(m_memory);
        status = lua_resume(m_thread, m_state, 0, &results);
    }
    FinishResume(status, results);
}
