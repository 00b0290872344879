#pragma once
// XMeshTable keeps the loaded mesh objects in load order and by name (no case). It does not
// own them: whoever loaded a mesh object removes it before destroying it. The engine has one
// table (g_pMeshTable, core/XGlobalManagers.h). Game thread only.

#include "core/THashMap.h"
#include "core/TList.h"
#include "core/XString.h"

class XFileObjectTyped;
class XMeshObject;

class XMeshTable {
public:
    XMeshTable() = default;
    XMeshTable(const XMeshTable&) = delete;
    XMeshTable& operator=(const XMeshTable&) = delete;

    // Appends the mesh object and enters it under its name, replacing an entry of that name.
    void AddMeshObject(XMeshObject* mesh);
    void RemoveMeshObject(XMeshObject* mesh);
    // Null for a null or unknown name.
    XMeshObject* Find(const char* name) const;
    // The same lookup in the global table; null without one.
    static XMeshObject* FindMeshObject(const char* name);
    // The mesh object of the name, whose particle definition of the same name is requested
    // too the first time the name is asked for here; otherwise the particle definition of the
    // name (null when there is none). 'managerName' goes along to the particle load.
    XFileObjectTyped* FindMeshObjectOrParticle(const char* name, const char* managerName);

    int GetCount() const { return m_meshes.GetCount(); }

private:
    TList<XMeshObject*> m_meshes;
    THashMap<XString, XMeshObject*> m_byName;
    THashMap<XString, bool> m_particleNamesAsked;
};
