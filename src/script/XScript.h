#pragma once
// XScript, the Lua script of one scene object: a Lua state of its own (base, string and math
// libraries, and every registered script function) and one coroutine, anchored in the state's
// registry so the collector keeps it, in which all of the object's handlers run.
//
// A top-level handler call first runs the script's chunk (its top-level statements, compiled at
// the first call and kept in the state) in the coroutine, then starts the handler with the object and at most one more argument. A handler
// may suspend in a Wait script function; it then refuses further calls until the main HUD asks
// for its resumption and the owner's event pass resumes it. A handler of a running script
// started from inside it (CallFunction on its own object) runs as a protected call.
//
// Scripts hold source text only and cannot load code: dofile, loadfile and load are removed, no
// io, os or package library is opened. Scripts run under the bounds of XScriptLimits (instruction
// budget, memory limit, no finalizers); a handler past one is ended. Every script error goes to
// the trace log with the script's key and Lua's message, and a top-level handler that fails
// leaves its script idle with a fresh coroutine.
// Game thread only.

#include "core/XString.h"
#include "objects/XObjectScript.h"
#include "script/XScriptHeap.h"
#include "script/XScriptLimits.h"

#include <cstdint>

struct lua_State;

class XScript final : public XObjectScript {
public:
    XScript() = default;
    ~XScript() override { Close(); }
    XScript(const XScript&) = delete;   // the state's allocator holds m_memory's address
    XScript& operator=(const XScript&) = delete;

    bool Init(XSceneObject* owner, bool closeIfMissing) override;
    // Finds the owner's key and answers whether its bundle holds it.
    bool Load(XSceneObject* owner);
    void Close() override;
    void Resume() override;
    bool IsOpen() const override { return m_state != nullptr; }

    bool CallHandler(const char* name) override;
    bool CallHandlerWithObject(const char* name, XSceneObject* object) override;
    bool CallHandlerWithNumber(const char* name, int32_t value) override;
    bool CallHandlerWithBool(const char* name, bool value) override;
    bool CallHandlerWithString(const char* name, const char* text) override;

    // suspension (the main HUD)
    void SetWaiting();
    void RequestResume();
    void RestartThread();

    bool IsRunning() const { return m_running; }
    bool IsWaiting() const { return m_waiting; }
    bool IsResumeRequested() const { return m_resumeRequested; }
    const char* GetKey() const { return m_key.GetText(); }
    XSceneObject* GetOwner() const { return m_owner; }
    lua_State* GetState() const { return m_state; }
    lua_State* GetThread() const { return m_thread; }

private:
    enum class Extra { None, Number, Bool, String };
    struct ExtraArg {
        Extra kind = Extra::None;
        int32_t number = 0;
        bool flag = false;
        const char* text = nullptr;
    };

    bool Call(const char* name, XSceneObject* object, const ExtraArg& extra);
    bool PrepareCall(const char* name, XSceneObject* object);
    bool CompileChunk();
    void Run(int extraArgCount);
    // After a resume: yielded values mean a Wait; an error ends the handler.
    void FinishResume(int status, int results);
    bool OpenState();
    void CreateThread();
    // Puts the thread's budget hook back when a spent budget may have changed it.
    void KeepWatchingThread()
    {
        if (m_watchStamp != ScriptHookStamp())
            WatchThreadAgain();
    }
    void WatchThreadAgain();
    void CloseThread();
    void LogError(const char* what, lua_State* from);
    void Reset();

    int m_savedTop = 0;
    bool m_running = false;
    lua_State* m_state = nullptr;
    lua_State* m_thread = nullptr;
    int m_threadRef = -2;   // LUA_NOREF
    uint32_t m_watchStamp = 0;   // ScriptHookStamp() when the thread's hook was last set
    int m_chunkRef = -2;    // the compiled chunk in the registry
    bool m_resumeRequested = false;
    bool m_waiting = false;
    XSceneObject* m_owner = nullptr;   // the object this script belongs to; it owns the script
    XString m_key;
    XString m_folder;
    XScriptHeap m_heap;   // the state's blocks; outlives it
    XScriptMemory m_memory;
};
