#pragma once
// Objects that carry a mesh with one material, "Board", standing in for 3D HUD objects and
// placed meshes as projection targets; the board's slot-0 texture shows what was projected.

#include "objects/XSceneObject.h"
#include "render/XEffect_Simple.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"

namespace hudtest {

// An object of kind Id carrying the board.
template <int Id>
class MeshCarrier : public XSceneObject {
    QDV_DECLARE_TYPE(MeshCarrier, Id)

public:
    explicit MeshCarrier(const char* name)
    {
        SetName(name);
        auto* material = new XMaterial;
        material->SetName("Board");
        mesh.AddMaterial(material);   // the mesh holds the one reference
    }
    XMeshObject* GetMeshObject() const override { return const_cast<XMeshObject*>(&mesh); }
    XTextureBase* BoardTexture() const
    {
        auto* material = XCast<XMaterial>(mesh.FindMaterial("Board", true));
        return static_cast<XEffect_Simple*>(material->GetEffect())->GetBlock().diffuseTexture;
    }

    XMeshObject mesh;
};
using TestHudObject = MeshCarrier<TypeId::XHudObject>;
using TestPlacedMesh = MeshCarrier<TypeId::XPlacedObjectMesh>;

} // namespace hudtest
