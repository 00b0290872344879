#pragma once
// XMesh, one drawable part (sub-mesh) of a mesh object: reference-counted shared data
// (XMeshShared: traits, name, geometry, bounding sphere, flags, skinning data, bone bindings),
// its materials by reference, an optional lightmap, corner limits for hit decals and an
// optional chained mesh drawn after it. Draw culls one placed instance and queues a render
// item in the scene's record queues (XRenderScene.h); RenderMaterials draws the part material
// by material through each material's effect.
//
// Sub-mesh stream (after the int32 type id 88, read by the creator):
//   shared data: trait list, string name, bounding sphere (4 floats), three flag bytes,
//                int32 count and that many int32 bone bindings, bool + geometry record
//                (XMeshGeometry.h);
//   materials: int32 count, int32 indices into the materials of the mesh object being read
//              (XMeshLoadScope) - negative ones are skipped, one past the mesh object's
//              materials fails the load;
//   skinned byte; when set: int32 shader variant, int32 palette size P, int32 N and N
//              matrices (64 bytes each), int32 L and L partition records of six int32, L × P
//              int32 bone indices, int32 count and that many bone name strings;
//   corner limits: int32 count and that many floats;
//   bool + chained mesh (a typed record).
// Bad counts, a truncated stream or a bad chained record throw QDV_EXCEPTION_TYPE 1.
// Game thread only.

#include "core/TArray.h"
#include "core/XRefCounted.h"
#include "core/XShapes.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectTyped.h"
#include "render/XMeshGeometry.h"
#include "render/XRenderableMesh.h"

#include <cstdint>

class XAnimationUV;
class XMaterial;
class XMeshObject;
class XSceneObject;
class XSkeleton;
class XTextureBase;
struct XRenderItem;

// A skinning partition: the six words of its record and, beside them, its bone indices.
struct XMeshPartition {
    int32_t words[6] = {};
    TArray<int32_t> boneIndices;
};

class XMeshShared : public XFileObject, public XRefCounted {
public:
    XMeshShared();
    XMeshShared(const XMeshShared&) = delete;
    XMeshShared& operator=(const XMeshShared&) = delete;
    ~XMeshShared() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // The skinning block of the sub-mesh stream.
    void LoadSkinning(XFile& stream);
    void SaveSkinning(XFileBuffer& buffer) const;

    XTraitbool collidable;
    XTraitbool drawFirst;
    XTraitFloat forceSortDistance;
    XTraitFloat mass;
    XTraitbool invisibleWall;
    XTraitbool phantom;
    XTraitInt lodLevel;

    XString name;
    XMeshGeometry* geometry = nullptr;
    XSphere bounds;
    bool hasVertexColors = false;
    bool translucent = false;
    bool thirdFlag = false;
    bool skinned = false;
    TArray<XString> boneNames;
    int32_t vertexShaderIndex = 0;
    TArray<XMeshPartition> partitions;
    TArray<Mat4> boneMatrices;
    int32_t paletteSize = 0;
    TArray<int32_t> boneBindings;
};

// While a mesh object reads its sub-meshes (or copies them), the materials their indices and
// names refer to. Scopes nest; the innermost one counts.
class XMeshLoadScope {
public:
    explicit XMeshLoadScope(const XMeshObject* meshObject);
    ~XMeshLoadScope();
    XMeshLoadScope(const XMeshLoadScope&) = delete;
    XMeshLoadScope& operator=(const XMeshLoadScope&) = delete;

    static const XMeshObject* Current();

private:
    const XMeshObject* m_previous;
};

class XMesh : public XFileObjectTyped, public XRenderableMesh {
    QDV_DECLARE_TYPE(XMesh, TypeId::XMesh)

public:
    XMesh();
    // Shares the shared data, looks each material up again by name in the mesh object of the
    // current XMeshLoadScope, clones the chained mesh; the lightmap and pose start empty.
    XMesh(const XMesh& other);
    XMesh& operator=(const XMesh&) = delete;
    ~XMesh() override;

    // A copy of the most-derived kind (the copy constructor's rules).
    virtual XMesh* Clone() const { return new XMesh(*this); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    const char* GetName() const override { return m_shared->name.GetText(); }
    void SetName(const char* name) override { m_shared->name.Assign(name); }

    // XRenderableMesh
    bool IsSkinned() const override { return m_shared->skinned; }
    bool HasVertexColors() const override { return m_shared->hasVertexColors; }
    bool IsTranslucent() const override { return m_shared->translucent; }
    void GetBoneMatrices(int part, Mat4* out) const override;
    int GetBoneCount() const override { return m_shared->boneBindings.GetCount(); }
    int GetVertexShaderIndex() const override { return m_shared->vertexShaderIndex; }
    void BindGeometry() override;
    void DrawGeometry() override;

    // The whole vertex buffer (read-only lock when asked); null without one.
    virtual void* LockVertexBuffer(bool readOnly);
    virtual void UnlockVertexBuffer();
    // Culls the instance and queues a render item, then its chained mesh.
    virtual void Draw(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world);
    // Draws every material's part with the render kind's effect operation (0 to 3).
    virtual void RenderMaterials(XRenderItem& item, int kind);
    virtual bool HasBones() const { return !m_shared->boneBindings.IsEmpty(); }
    virtual int GetVertexCount() const;
    // Loads "\area\prefix_mesh.dds" once (see BuildLightmapName).
    virtual void LoadLightmap(const char* prefix);

    // The skeleton bone of the first binding, -1 without bindings.
    int GetFirstBoneIndex() const;
    // The smallest corner value × weight of the triangle's corners (values outside the list or
    // below 0 ignored), -1 when none counts.
    float GetCornerLimit(int triangle, float w0, float w1, float w2) const;

    XMeshShared& GetShared() const { return *m_shared; }
    const TArray<XMaterial*>& GetMaterials() const { return m_materials; }
    XMesh* GetNext() const { return m_next; }
    // The skeleton of the owning mesh object instance, whose composite matrices skin the part.
    void SetPose(const XSkeleton* pose) { m_pose = pose; }
    const XSkeleton* GetPose() const { return m_pose; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }
    // The UV animation of the first material's effect; null without one.
    XAnimationUV* GetUVAnimation() const;
    // The part's shown state (an indicator's): the cell of that column in the first row of
    // its first material's tile grid, kept for a material without one.
    void SetState(uint8_t state);
    uint8_t GetState() const { return m_state; }
    XTextureBase* GetLightmap() const { return m_lightmap; }
    uint32_t GetLightmapId() const { return m_lightmapId; }
    TArray<float>& GetCornerLimits() { return m_cornerLimits; }
    // Appends a material with a reference (for writers and tests).
    void AddMaterial(XMaterial* material);

protected:
    void LoadMaterials(XFile& stream);
    void SaveMaterials(XFileBuffer& buffer) const;
    void LoadChained(XFile& stream);
    void SaveChained(XFileBuffer& buffer) const;
    void ReleaseMaterials();
    // Takes over one reference to 'shared' (a kind's own shared data).
    explicit XMesh(XMeshShared* shared);
    // Culling shared by sub-meshes and KD trees ('box' is tested too when given): false when
    // the instance is not drawn; otherwise 'sphere' is its world bounding sphere.
    bool Cull(XSceneObject* owner, const XMeshObject* meshObject, const Mat4& world, const XAABB* box,
              XSphere& sphere) const;
    // Appends the render item to the queue the scene and the materials choose.
    void Append(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world, const XSphere& sphere);

    uint8_t visible = 1;
    uint8_t secondFlag = 1;
    uint8_t m_state = 0;
    uint32_t m_lightmapId = 0;
    XTextureBase* m_lightmap = nullptr;
    XMeshShared* m_shared;
    TArray<XMaterial*> m_materials;
    XMesh* m_next = nullptr;
    const XSkeleton* m_pose = nullptr;
    TArray<float> m_cornerLimits;
};

// "\<area>\<prefix>_<mesh>.dds" with every ':' and '|' made '_'; the prefix and its "_" go when
// the prefix is empty. A separator inside a name, or a name of only dots, becomes '_' too, so
// the path never leaves the lightmap folder. False without an area.
bool BuildLightmapName(const char* area, const char* prefix, const char* mesh, XString& out);
