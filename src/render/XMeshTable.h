#pragma once
// XMeshTable keeps the loaded mesh objects in load order and by name (no case). It does not
// own them: whoever loaded a mesh object removes it before destroying it. Adding a mesh object
// under a name that another one holds takes the other out of the table (list and name).
//
// Mesh files: i32 version (180), i32 (not used), then the mesh object's typed record (id 1).
// Another version, or a file that ends early, is the engine's file error, reported with the
// path and thrown on; a file that cannot be opened is reported and gives null. The engine has one
// table (g_pMeshTable, core/XGlobalManagers.h). Particle definitions are loaded through the
// loader its owner gives it (the particle layer lies above this one); without one, no name
// names a particle definition. Game thread only.

#include "core/TArray.h"
#include "core/THashMap.h"
#include "core/TList.h"
#include "core/XString.h"

#include <cstdint>
#include "objects/XMeshLookup.h"
#include "objects/XObjectHandle.h"

class XFile;
struct XResourcePathState;
class XFileBuffer;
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
    // Each object added gets a serial number of its own, which its handle carries; removing it
    // lets every handle to it go.
    XObjectHandle GetMeshHandle(const XFileObjectTyped* mesh) const override;
    XFileObjectTyped* ResolveMeshHandle(const XObjectHandle& handle) const override;

    int GetCount() const { return m_meshes.GetCount(); }
    // Load order, head first.
    const TList<XMeshObject*>& GetMeshObjects() const { return m_meshes; }

    // mesh files
    static constexpr int32_t kMeshFileVersion = 180;
    // Reads a mesh file from the open stream and adds the object; throws on a bad file.
    XMeshObject* LoadMeshObject(XFile& stream);
    // The file at the path, reported when it cannot be opened (null) or is bad (thrown on).
    XMeshObject* LoadMeshFile(const char* path);
    // Loads each file (as LoadMeshFile), then finishes every mesh object of the table.
    void LoadMeshFiles(const TArray<XString>& paths);
    // Every "*.bin" of the "rtgbin" folder; whether any was found.
    bool LoadAllMeshFiles(const XResourcePathState& paths);
    // Links the levels of detail of every mesh object, in load order (their finishing step).
    void FinishAll();
    // Reads an existing mesh object again from "rtgbin\<name>.bin" (a record of its own kind
    // only) and finishes it; a bad file is reported with the path and thrown on. False when
    // the file cannot be opened.
    bool ReloadMeshObject(XMeshObject& mesh, const XResourcePathState& paths);
    // Nothing for a loaded object; one whose data is there is only finished; else reloaded.
    bool EnsureLoaded(XMeshObject& mesh, const XResourcePathState& paths);
    // Writes the mesh file form of the object.
    static void SaveMeshFile(const XMeshObject& mesh, XFileBuffer& buffer);

private:
    XFileObjectTyped* LoadParticle(const char* name, const char* managerName) const
    {
        return m_particleLoader ? m_particleLoader(name, managerName) : nullptr;
    }

    ParticleLoader m_particleLoader = nullptr;
    TList<XMeshObject*> m_meshes;
    THashMap<XString, XMeshObject*> m_byName;
    THashMap<XString, bool> m_particleNamesAsked;
    THashMap<const XMeshObject*, uint32_t> m_serialOf;
    THashMap<uint32_t, XMeshObject*> m_bySerial;
    uint32_t m_nextSerial = 1;
};
