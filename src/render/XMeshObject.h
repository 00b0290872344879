#pragma once
// XMeshObject, a loaded mesh with its name; the mesh table keeps them by name and placed
// meshes are spawned from them. Game thread only.

#include "core/XString.h"
#include "objects/XFileObjectTyped.h"

class XMeshObject : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XMeshObject, TypeId::XMeshObject)

public:
    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

private:
    XString m_name;
};
