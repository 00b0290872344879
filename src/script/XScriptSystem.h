#pragma once
// XScriptSystem, the scripting subsystem's own state: the global Lua state (opened with the base
// and string libraries; no script runs in it), the script bundles by folder, the factory that
// gives scene objects their scripts, and the host through which scripts reach the engine above
// (objects by name, the current area, the time scale, the main HUD's list of scripts waiting on
// dialog). The engine makes one in its second creation step and deletes it at teardown; while it
// lives it is published in g_pScriptSystem, g_pScriptFactory and g_pGlobalLuaState.
//
// Bundles: "<region>\<area>" for an area's scripts, "HudScreens" and "Interface" for the scene's;
// each read from "scene\<media folder>\<folder>\lua.bin" on its first lookup.
// Game thread only.

#include "core/XString.h"
#include "objects/XObjectScript.h"
#include "script/XScriptBundle.h"
#include "script/XScriptLimits.h"

#include <cstdint>
#include <memory>
#include <vector>

struct lua_State;
struct XResourcePathState;
class XScript;
class XSceneObject;

class XScriptHost {
public:
    virtual ~XScriptHost() = default;
    // The scene object of 'name' of kind 'typeId' (0: any), searched through the whole scene.
    virtual XSceneObject* FindObject(const char* name, int typeId) = 0;
    // The scene's current area, for objects that belong to no area of their own.
    virtual XSceneObject* GetCurrentArea() = 0;
    // The engine's time scale (already held to a sane range) and its message to the application.
    virtual void SetTimeScale(float scale) = 0;
    // The main HUD's list of scripts waiting on a dialog line.
    virtual void AddWaitingScript(XScript* script) = 0;
    virtual void RemoveWaitingScript(XScript* script) = 0;
};

// XAbsentScriptHost, the host of a script system that no engine owns (a tool's, a test's): no
// object is found, there is no area, the time scale and the waiting scripts reach no one. Tests
// derive their hosts from it and override what they look at.
class XAbsentScriptHost : public XScriptHost {
public:
    XSceneObject* FindObject(const char* /*name*/, int /*typeId*/) override { return nullptr; }
    XSceneObject* GetCurrentArea() override { return nullptr; }
    void SetTimeScale(float /*scale*/) override {}
    void AddWaitingScript(XScript* /*script*/) override {}
    void RemoveWaitingScript(XScript* /*script*/) override {}
};

class XScriptSystem final : public XScriptFactory {
public:
    // 'host' and 'paths' are not owned and outlive the system; null host: the absent one.
    XScriptSystem(XScriptHost* host, const XResourcePathState* paths);
    ~XScriptSystem();
    XScriptSystem(const XScriptSystem&) = delete;
    XScriptSystem& operator=(const XScriptSystem&) = delete;

    static constexpr size_t kDefaultMemoryLimit = size_t(8) << 20;

    XObjectScript* CreateScript() override;

    XScriptHost& Host() { return *m_host; }
    // The host stays the caller's; null returns to the absent one.
    void SetHost(XScriptHost* host) { m_host = host ? host : &m_defaultHost; }
    lua_State* GetGlobalState() const { return m_globalState; }
    XSceneObject* FindObject(const char* name, int typeId) { return m_host->FindObject(name, typeId); }

    // The bundle of a folder, read on first use; Free drops it (an area that unloads).
    XScriptBundle& GetBundle(const char* folder);
    void FreeBundle(const char* folder);

    // The script key and bundle folder of an object (false: it belongs to nothing with scripts).
    bool GetScriptKey(XSceneObject* owner, XString& key, XString& folder);

    // Instructions one engine call into scripts may run (with the handlers it calls on other
    // objects and the C work charged to it) before it is ended as a runaway.
    void SetInstructionBudget(int64_t instructions) { m_budget.SetLimit(instructions); }
    int64_t GetInstructionBudget() const { return m_budget.GetLimit(); }
    XScriptBudget& Budget() { return m_budget; }
    // Bytes each object script's state may hold; a state opened later takes the new limit.
    void SetMemoryLimit(size_t bytes) { m_memoryLimit = bytes; }
    size_t GetMemoryLimit() const { return m_memoryLimit; }

private:
    struct FolderBundle {
        XString folder;
        std::unique_ptr<XScriptBundle> bundle;
    };

    XAbsentScriptHost m_defaultHost;
    XScriptHost* m_host;
    const XResourcePathState* m_paths;
    lua_State* m_globalState = nullptr;
    std::vector<FolderBundle> m_bundles;
    XScriptBudget m_budget;
    size_t m_memoryLimit = kDefaultMemoryLimit;
};

// The engine's global script state: its second creation step opens it (making the script system
// over 'host' and 'paths'), its teardown closes it. Opening twice keeps the first; false when the
// Lua state cannot be made.
bool OpenGlobalScriptState(XScriptHost* host, const XResourcePathState* paths);
void CloseGlobalScriptState();
