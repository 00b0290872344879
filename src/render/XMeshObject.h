#pragma once
// XMeshObject, a loaded mesh with its name; the mesh table keeps them by name and placed
// meshes are spawned from them. So far it holds what its sub-meshes ask of it while they load,
// cull and queue: its materials by position (each held with a reference), the bounding-sphere
// scale, per-mesh culling and the fade alpha. Loading mesh objects comes with the mesh
// handler. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "objects/XFileObjectTyped.h"

class XMaterial;

class XMeshObject : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XMeshObject, TypeId::XMeshObject)

public:
    XMeshObject() = default;
    XMeshObject(const XMeshObject&) = delete;
    XMeshObject& operator=(const XMeshObject&) = delete;
    ~XMeshObject() override;

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    // Appends the material and takes a reference.
    void AddMaterial(XMaterial* material);
    int GetMaterialCount() const { return m_materials.GetCount(); }
    // Null outside 0 .. count - 1.
    XMaterial* GetMaterial(int index) const;
    // The first material of exactly that name, or null.
    XMaterial* FindMaterial(const char* name) const;

    // "Render.Bounding Sphere Scale"
    float GetBoundingSphereScale() const { return m_boundingSphereScale; }
    void SetBoundingSphereScale(float scale) { m_boundingSphereScale = scale; }
    // "Per Mesh Culling"
    bool IsPerMeshCulling() const { return m_perMeshCulling; }
    void SetPerMeshCulling(bool on) { m_perMeshCulling = on; }
    float GetFadeAlpha() const { return m_fadeAlpha; }
    void SetFadeAlpha(float alpha) { m_fadeAlpha = alpha; }

private:
    XString m_name;
    TArray<XMaterial*> m_materials;
    float m_boundingSphereScale = 1.0f;
    bool m_perMeshCulling = true;
    float m_fadeAlpha = 1.0f;
};
