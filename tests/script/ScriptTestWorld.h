#pragma once
// A script system over a test host: an area "Dock" in a region "Harbor" as the current area, the
// objects the host finds by name, the waiting list the main HUD would keep, and a bundle for the
// area made from Lua sources given by the test. The engine's variable store, clocks and object
// registry are the test's own; the trace log goes to a file the test can read.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XVarStore.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "script/XScript.h"
#include "script/XScriptBundle.h"
#include "script/XScriptSystem.h"
#include "support/TempFolder.h"

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace scripttest {

// The bytes of a bundle: each entry's name and chunk.
inline std::vector<uint8_t> BundleBytes(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<uint8_t> bytes(4);
    uint32_t count = uint32_t(entries.size());
    std::memcpy(bytes.data(), &count, 4);
    for (const auto& [name, chunk] : entries) {
        uint8_t entry[XScriptBundle::kEntrySize] = {};
        uint32_t size = uint32_t(chunk.size());
        std::memcpy(entry, &size, 4);
        std::memcpy(entry + 4, name.data(), std::min(name.size(), XScriptBundle::kNameSize - 1));
        bytes.insert(bytes.end(), entry, entry + sizeof entry);
    }
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    return bytes;
}

class TestHost : public XScriptHost {
public:
    XSceneObject* FindObject(const char* name, int typeId) override
    {
        auto it = objects.find(name ? name : "");
        if (it == objects.end() || (typeId && !DynamicCast(it->second, typeId)))
            return nullptr;
        return it->second;
    }
    XSceneObject* GetCurrentArea() override { return area; }
    void SetTimeScale(float scale) override { timeScale = scale; }
    void AddWaitingScript(XScript* script) override { waiting.push_back(script); }
    void RemoveWaitingScript(XScript* script) override
    {
        for (auto it = waiting.begin(); it != waiting.end(); ++it)
            if (*it == script) {
                waiting.erase(it);
                return;
            }
    }

    std::map<std::string, XSceneObject*> objects;
    XSceneObject* area = nullptr;
    float timeScale = 1.0f;
    std::vector<XScript*> waiting;
};

class World {
public:
    World()
    {
        m_previousClocks = std::exchange(g_pEngineClocks, &m_clocks);
        m_clocks.m_fGameTime = 1.0f;
        m_previousStore = std::exchange(g_pVarStore, &m_store);
        m_store.Init(1024, 256, 512, 16);
        m_region.SetName("Harbor");
        m_area = std::make_unique<XObjectMgr>();
        m_area->SetName("Dock");
        m_area->SetParentMgr(&m_region);
        m_host.area = m_area.get();
        m_system = std::make_unique<XScriptSystem>(&m_host, nullptr);
        m_logPath = m_folder.Posix("trace.log");
        SetTraceLogFile(m_logPath.c_str());
    }
    ~World()
    {
        SetTraceLogFile(nullptr);
        m_objects.clear();
        m_system.reset();
        g_pVarStore = m_previousStore;
        g_pEngineClocks = m_previousClocks;
    }

    // The area's bundle, holding one script for each object name.
    void SetScripts(const std::vector<std::pair<std::string, std::string>>& scripts)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [object, source] : scripts)
            entries.push_back({"Harbor\\Dock\\Scripts\\" + object + ".lua", source});
        std::vector<uint8_t> bytes = BundleBytes(entries);
        m_system->GetBundle("Harbor\\Dock").LoadFromMemory(bytes.data(), bytes.size());
    }

    // A scene object of the area, found by name, its script started.
    XSceneObject* Object(const std::string& name)
    {
        m_objects.push_back(std::make_unique<XObjectMgr>());
        XSceneObject* object = m_objects.back().get();
        object->SetName(name.c_str());
        m_host.objects[name] = object;
        object->InitScript(false);
        return object;
    }
    // An object the test owns, found by name.
    void Name(const std::string& name, XSceneObject* object) { m_host.objects[name] = object; }
    void Destroy(XSceneObject* object)
    {
        m_host.objects.erase(object->GetName());
        for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
            if (it->get() == object) {
                m_objects.erase(it);
                return;
            }
    }

    static XScript& ScriptOf(XSceneObject* object) { return *static_cast<XScript*>(object->GetScript()); }

    float Float(const char* key)
    {
        XVarValue value;
        uint32_t size = 0;
        return m_store.GetValue(key, &value, &size) == 0 && value.type == XVAR_FLOAT ? value.value.f : -999.0f;
    }
    std::string String(const char* key)
    {
        char text[256] = {};
        XVarValue value;
        value.value.s = text;
        uint32_t size = sizeof text;
        return m_store.GetValue(key, &value, &size) == 0 && value.type == XVAR_STRING ? text : "<none>";
    }
    std::string Log()
    {
        std::ifstream in(m_logPath);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    TestHost& Host() { return m_host; }
    XScriptSystem& System() { return *m_system; }
    XEngineClocks& Clocks() { return m_clocks; }

private:
    XObjectRegistry::Scope m_registry;
    TempFolder m_folder;
    std::string m_logPath;
    XEngineClocks m_clocks;
    XEngineClocks* m_previousClocks = nullptr;
    XVarStore m_store;
    XVarStore* m_previousStore = nullptr;
    XObjectMgr m_region;
    std::unique_ptr<XObjectMgr> m_area;
    TestHost m_host;
    std::unique_ptr<XScriptSystem> m_system;
    std::vector<std::unique_ptr<XObjectMgr>> m_objects;
};

}  // namespace scripttest
