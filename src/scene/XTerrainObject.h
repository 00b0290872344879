#pragma once
// XTerrainObject, the terrain of an area: it shares the mesh table's mesh object of
// "Model.Name" (no instance of its own), draws its parts at the identity world matrix, and
// gives the physics scene one static triangle-mesh collidable in the terrain group, made when
// it activates and released when it deactivates. Its light environment is the area's of
// "Lighting.Environment". Without a model name it stays inert. Game thread only.

#include "objects/TTrait.h"
#include "objects/XSceneObject.h"
#include "scene/XSceneCollidable.h"

class XLightEnv;

class XTerrainObject : public XSceneObject {
    QDV_DECLARE_TYPE(XTerrainObject, TypeId::XTerrainObject)

public:
    static constexpr uint32_t kTerrainGroup = 1;

    XTerrainObject();
    ~XTerrainObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XMeshObject* GetMeshObject() const override { return m_mesh; }
    XCollidable* GetCollidable() const { return m_collidable.Get(); }
    XLightEnv* GetLightEnv() const { return m_lightEnv; }
    const char* GetModelName() const { return m_modelName.Get().GetText(); }

    void Activate() override;
    void Deactivate() override;
    // Its sub-meshes' records draw through their materials.
    void Render(XRenderItem* item, int pass) override;
    void SetupPrimitives() override;
    virtual void CreateCollidable();
    virtual void ReleaseCollidable() { m_collidable.Release(); }

private:
    XTraitString m_modelName;
    XTraitString m_lightEnvName;
    XMeshObject* m_mesh = nullptr;   // the mesh table's, not owned
    XLightEnv* m_lightEnv = nullptr;
    XSceneCollidable m_collidable;
};
