/*
 * Connects mesh objects to the resource manager and the mesh table. Both load paths end in Read,
 * which creates the object and enters it in the table, and Unload undoes the two steps in reverse.
 */
#include "render/XResourceHandlerMesh.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

XMeshTable* XResourceHandlerMesh::Table() const
{
    // The global lookup is the renderer's mesh table.
    return m_table ? m_table : static_cast<XMeshTable*>(g_pMeshTable);
}

void* XResourceHandlerMesh::Read(XFile& stream)
{
    // The typed record starts after these words, so they have to be read first although their
    // values are unused.
    uint32_t words[2];
    stream.ReadPod(words);
    XMeshObject* mesh = XMeshObject::CreateFromStream(stream);
    if (mesh && Table())
        Table()->AddMeshObject(mesh);
    // Without a table the mesh is still returned, just not registered.
    return mesh;
}

void* XResourceHandlerMesh::CreateFromMemory(XFileBuffer& stream)
{
    return Read(stream);
}

void* XResourceHandlerMesh::LoadFromFile(const char* name, int, const char*, uint32_t*)
{
    XFile file;
    if (!name || !file.Open(name, true, true))
        return nullptr;
    return Read(file);
}

void XResourceHandlerMesh::PostLoad(void* resource)
{
    if (resource)
        static_cast<XMeshObject*>(resource)->SetupLods();
}

bool XResourceHandlerMesh::Unload(void* resource)
{
    auto* mesh = static_cast<XMeshObject*>(resource);
    // Taken out before the delete, so the table never keeps a pointer to a freed mesh.
    if (mesh && Table())
        Table()->RemoveMeshObject(mesh);
    delete mesh;
    return true;
}

void InstallMeshHandler(XResourceMgr& manager)
{
    manager.SetHandler(RESOURCE_MESH, new XResourceHandlerMesh);
}
