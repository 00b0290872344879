/*
 * Owns the shared Lua state and a cache of script bundles by folder, and works out which folder
 * and key belong to an object's script. The constructor publishes the instance and its state
 * through globals, and the destructor withdraws them. GetScriptKey builds the folder in the form
 * GetBundle looks up, and the key starts with that same folder.
 */
#include "script/XScriptSystem.h"

#include "core/XGlobalManagers.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XTrace.h"
#include "objects/XObjectMgr.h"
#include "objects/XSceneObject.h"
#include "objects/XTypeIds.h"
#include "script/XScript.h"

#include <lua.hpp>

namespace {

bool IsKind(const XSceneObject* object, int typeId) { return DynamicCast(object, typeId) != nullptr; }

}  // namespace

XScriptSystem::XScriptSystem(XScriptHost* host, const XResourcePathState* paths)
    : m_host(host ? host : &m_defaultHost), m_paths(paths)
{
    m_globalState = luaL_newstate();
    if (m_globalState) {
        // Only the base and string libraries are opened; each call leaves its module on the stack,
        // which lua_settop then clears.
        luaL_requiref(m_globalState, LUA_GNAME, luaopen_base, 1);
        luaL_requiref(m_globalState, LUA_STRLIBNAME, luaopen_string, 1);
        lua_settop(m_globalState, 0);
    }
    // Published even when null: OpenGlobalScriptState detects a failed state by this pointer.
    g_pGlobalLuaState = m_globalState;
    g_pScriptFactory = this;
    g_pScriptSystem = this;
}

XScriptSystem::~XScriptSystem()
{
    // Each global is cleared only while it still refers to this instance, so another instance's
    // registration survives.
    if (g_pScriptSystem == this)
        g_pScriptSystem = nullptr;
    if (g_pScriptFactory == this)
        g_pScriptFactory = nullptr;
    if (g_pGlobalLuaState == m_globalState)
        g_pGlobalLuaState = nullptr;
    if (m_globalState)
        lua_close(m_globalState);
}

XObjectScript* XScriptSystem::CreateScript() { return new XScript(); }

XScriptBundle& XScriptSystem::GetBundle(const char* folder)
{
    for (FolderBundle& entry : m_bundles)
        if (entry.folder.CompareNoCase(folder) == 0)
            return *entry.bundle;
    // Cached before loading, so a refused path or failed read leaves an empty bundle that later
    // calls return without retrying. The unique_ptr keeps returned references valid when the
    // vector grows; FreeBundle ends them.
    m_bundles.push_back({XString(folder), std::make_unique<XScriptBundle>()});
    XScriptBundle& bundle = *m_bundles.back().bundle;
    static const XResourcePathState kDefaultPaths;
    XPath path;
    if (GetResourcePath(m_paths ? *m_paths : kDefaultPaths, path, RESOURCE_PATH_SCENE, folder,
                        RESOURCE_SUBFOLDER_MEDIA_PC) &&
        path.Append("\\lua.bin"))
        bundle.Load(path.GetText());
    else
        TraceMessage("Script bundle of %s: the path is refused", folder);
    return bundle;
}

void XScriptSystem::FreeBundle(const char* folder)
{
    for (auto it = m_bundles.begin(); it != m_bundles.end(); ++it)
        if (it->folder.CompareNoCase(folder) == 0) {
            m_bundles.erase(it);
            return;
        }
}

bool XScriptSystem::GetScriptKey(XSceneObject* owner, XString& key, XString& folder)
{
    if (!owner)
        return false;
    if (IsKind(owner, TypeId::XHudObjectMgr)) {
        folder.Assign("HudScreens");
    } else if (IsKind(owner, TypeId::XMenuScreen)) {
        folder.Assign("Interface");
    } else {
        XSceneObject* area = IsKind(owner, TypeId::XAreaBase) ? owner : owner->FindParentOfType(TypeId::XAreaBase);
        if (!area)
            area = m_host->GetCurrentArea();
        XSceneObject* region = area ? area->GetParentMgr() : nullptr;
        if (!area || !region)
            return false;
        folder.Assign(region->GetName());
        folder.Append("\\");
        folder.Append(area->GetName());
    }
    // For example, an owner named Door in area Cave of region North gets the folder North\Cave and
    // the key North\Cave\Scripts\Door.lua.
    key = folder;
    key.Append("\\Scripts\\");
    key.Append(owner->GetName());
    key.Append(".lua");
    return true;
}

bool OpenGlobalScriptState(XScriptHost* host, const XResourcePathState* paths)
{
    if (!g_pScriptSystem)
        new XScriptSystem(host, paths);   // publishes itself; CloseGlobalScriptState deletes it
    if (!g_pGlobalLuaState) {
        CloseGlobalScriptState();
        return false;
    }
    return true;
}

// The destructor nulls g_pScriptSystem, so a second call deletes null and does nothing.
void CloseGlobalScriptState() { delete g_pScriptSystem; }
