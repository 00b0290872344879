#include "render/XMeshTable.h"

#include "core/XGlobalManagers.h"
#include "render/XMeshObject.h"

void XMeshTable::AddMeshObject(XMeshObject* mesh)
{
    if (!mesh)
        return;
    m_meshes.AddTail(mesh);
    m_byName[mesh->GetName()] = mesh;
}

void XMeshTable::RemoveMeshObject(XMeshObject* mesh)
{
    if (!mesh)
        return;
    XMeshObject* named = nullptr;
    if (m_byName.Lookup(mesh->GetName(), named) && named == mesh)
        m_byName.RemoveKey(mesh->GetName());
    for (auto* node = m_meshes.GetHead(); node; node = node->next) {
        if (node->value == mesh) {
            m_meshes.RemoveNode(node);
            return;
        }
    }
}

XMeshObject* XMeshTable::Find(const char* name) const
{
    XMeshObject* mesh = nullptr;
    if (name)
        m_byName.Lookup(name, mesh);
    return mesh;
}

XMeshObject* XMeshTable::FindMeshObject(const char* name)
{
    return g_pMeshTable ? XCast<XMeshObject>(g_pMeshTable->FindMesh(name)) : nullptr;
}

XFileObjectTyped* XMeshTable::FindMesh(const char* name) const
{
    return Find(name);
}

XFileObjectTyped* XMeshTable::FindMeshObjectOrParticle(const char* name, const char* managerName)
{
    if (XMeshObject* mesh = Find(name)) {
        bool asked = false;
        if (!m_particleNamesAsked.Lookup(name, asked)) {
            m_particleNamesAsked[name] = true;
            LoadParticle(name, managerName);
        }
        return mesh;
    }
    return LoadParticle(name, managerName);
}
