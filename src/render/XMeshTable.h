#pragma once
// XMeshTable keeps the loaded mesh objects in load order and by name (no case). It does not
// own them: whoever loaded a mesh object removes it before destroying it. The engine has one
// table (g_pMeshTable, core/XGlobalManagers.h). Particle definitions are loaded through the
// loader its owner gives it (the particle layer lies above this one); without one, no name
// names a particle definition. Game thread only.

#include "core/THashMap.h"
#include "core/TList.h"
#include "core/XString.h"
#include "objects/XMeshLookup.h"

class XFileObjectTyped;
class XMeshObject;

class XMeshTable final : public XMeshLookup {
public:
    // The particle definition of the name, loaded when first asked for; null when there is none.
    using ParticleLoader = XFileObjectTyped* (*)(const char* name, const char* managerName);

    XMeshTable() = default;
    explicit XMeshTable(ParticleLoader loader) : m_particleLoader(loader) {}
    void SetParticleLoader(ParticleLoader loader) { m_particleLoader = loader; }

    // Appends the mesh object and enters it under its name, replacing an entry of that name.
    void AddMeshObject(XMeshObject* mesh);
    void RemoveMeshObject(XMeshObject* mesh);
    // Null for a null or unknown name.
    XMeshObject* Find(const char* name) const;
    // The same lookup in the global table; null without one.
    static XMeshObject* FindMeshObject(const char* name);

    XFileObjectTyped* FindMesh(const char* name) const override;
    XFileObjectTyped* FindMeshObjectOrParticle(const char* name, const char* managerName) override;

    int GetCount() const { return m_meshes.GetCount(); }

private:
    XFileObjectTyped* LoadParticle(const char* name, const char* managerName) const
    {
        return m_particleLoader ? m_particleLoader(name, managerName) : nullptr;
    }

    ParticleLoader m_particleLoader = nullptr;
    TList<XMeshObject*> m_meshes;
    THashMap<XString, XMeshObject*> m_byName;
    THashMap<XString, bool> m_particleNamesAsked;
};
