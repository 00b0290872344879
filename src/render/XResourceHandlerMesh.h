#pragma once
// XResourceHandlerMesh, the resource handler of mesh objects: an archive entry's bytes or a
// loose file (the name is its path) hold two 32-bit words that are not interpreted, then the
// mesh object's typed record, which is created, loaded and post-loaded and then entered in the
// mesh table. PostLoad links a mesh object's levels of detail (after the group it came with
// has loaded, so that its level meshes are in the table); Unload takes it out of the table and
// deletes it. Read errors are the engine's file error, thrown on to the resource manager; a
// loose file that cannot be opened gives null. Game thread only.

#include "resources/XResourceHandlerBase.h"

class XFile;
class XMeshTable;
class XResourceMgr;

class XResourceHandlerMesh : public XResourceHandlerBase {
public:
    // Null: the global table (g_pMeshTable) at the time of each call.
    explicit XResourceHandlerMesh(XMeshTable* table = nullptr) : m_table(table) {}

    void* CreateFromMemory(XFileBuffer& stream) override;
    void* LoadFromFile(const char* name, int pathKind, const char* extra, uint32_t* outHash) override;
    void PostLoad(void* resource) override;
    bool Unload(void* resource) override;

private:
    void* Read(XFile& stream);
    XMeshTable* Table() const;

    XMeshTable* m_table;
};

void InstallMeshHandler(XResourceMgr& manager);
