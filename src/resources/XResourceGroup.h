#pragma once
// XResourceGroup, the handle with which a caller loads resources together and releases them
// together: {group id (0 = not created yet), group name}. It belongs to one resource manager
// (the process-wide one unless told otherwise) and releases its group when it goes.

#include "core/XString.h"

#include <cstdint>

class XResourceMgr;

class XResourceGroup {
public:
    XResourceGroup();
    explicit XResourceGroup(XResourceMgr& manager);
    ~XResourceGroup();
    XResourceGroup(const XResourceGroup&) = delete;
    XResourceGroup& operator=(const XResourceGroup&) = delete;

    // Creates the group when it has no id yet.
    void Create();
    // Creates the group under 'name' when it has no id yet, and makes it current.
    void Begin(const char* name);
    // No group is current afterwards.
    void End();
    // Loads into this group (created when needed), which is current only meanwhile.
    void* LoadResource(int kind, const char* name, int pathKind, const char* extra = nullptr);
    // Releases the group (not forced) and forgets its id.
    void Unload();
    // False when there is no group; the id is forgotten when the release succeeds.
    bool Release(bool force);
    bool HasResources() const;

    uint32_t GetId() const { return m_id; }
    const XString& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }

private:
    XResourceMgr& m_manager;
    uint32_t m_id = 0;
    XString m_name;
};
