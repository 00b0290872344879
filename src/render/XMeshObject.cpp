#include "render/XMeshObject.h"

#include "render/XMaterial.h"

#include <cstring>

XMeshObject::~XMeshObject()
{
    for (XMaterial* material : m_materials)
        material->Release();
}

void XMeshObject::AddMaterial(XMaterial* material)
{
    if (!material)
        return;
    material->AddRef();
    m_materials.Add(material);
}

XMaterial* XMeshObject::GetMaterial(int index) const
{
    return index >= 0 && index < m_materials.GetCount() ? m_materials[index] : nullptr;
}

XMaterial* XMeshObject::FindMaterial(const char* name) const
{
    if (!name)
        return nullptr;
    for (XMaterial* material : m_materials)
        if (std::strcmp(material->GetName(), name) == 0)
            return material;
    return nullptr;
}
