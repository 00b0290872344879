#pragma once
// XMeshObject, one loaded model: its materials, attachments and render sub-meshes (two lists),
// the shared part every clone of it refers to (XMeshObjectShared), an instance of the shared
// model with a skeleton of its own, and up to four levels of detail (level 0 is the object
// itself, levels 1-3 clones of the meshes "LOD.RtgName" names, found in the mesh table).
//
// Stream (after the type id): name string, the shared part, then four lists, each an i32 count
// followed by that many object records: materials (kind XMaterial), attachments (kind
// XAttachment), sub-meshes and extra sub-meshes (kind XMesh). Each list has its own reader;
// a record of another kind, or of a kind whose class is not registered, fails the load with
// the file error, and a count that cannot fit in the bytes left fails before anything is read.
// The object owns what it reads and deletes it with itself; materials, which its sub-meshes
// refer to by reference, it holds one reference on. Sub-meshes read, write and copy in the
// scope of their mesh object (XMeshLoadScope), whose materials their indices name.
//
// Drawing decides what to draw: the level by distance (SelectLod), the fade of the last level
// and of small objects, frustum and occluder culling through the view (XMeshView); the render
// sub-meshes of the chosen level are then handed to their own draw. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XMatrix.h"
#include "core/XShapes.h"
#include "core/XString.h"
#include "anim/XAnimMesh.h"
#include "objects/XFileObjectTyped.h"

class AnimModelInstance;
class XPath;
struct XResourcePathState;
class XTextureBase;
class XMeshObjectShared;
class XMeshView;
class XSkeleton;

// What the draw of a placed object tells its mesh object about the object.
struct XMeshDrawRequest {
    float fade = 1.0f;                 // the placed object's fade (1 for others)
    bool isHud = false;                // a HUD object: never culled, no distance
    bool exemptFromOcclusion = false;
};

class XMeshObject : public XFileObjectTyped, public XAnimMesh {
    QDV_DECLARE_TYPE(XMeshObject, TypeId::XMeshObject)

public:
    static constexpr int kMaxLods = 4;
    // Size culling on (radius / distance) squared: kept above kSizeKeep, faded between, culled
    // below kSizeCull. The fade runs from 0 at 2/1280 to 1 at 3/1280.
    static constexpr float kSizeKeep = 5.4931643e-6f;
    static constexpr float kSizeCull = 2.4414064e-6f;
    static constexpr float kSizeFadeTop = 0.00234375f;
    static constexpr float kSizeFadeSpan = 0.00078125007f;
    static constexpr float kNoLodCutoff = 999999.0f;

    XMeshObject();
    ~XMeshObject() override;
    XMeshObject(const XMeshObject&) = delete;
    XMeshObject& operator=(const XMeshObject&) = delete;

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // SetupLods, then BindCollisionMeshes.
    void PostLoad() override;

    // A new instance sharing the shared part, with its own model instance and skeleton. The
    // records of the lists are copied through their own record form (saved and read again);
    // level clones are cloned again.
    XMeshObject* Clone() const;
    bool IsInstance() const { return m_isInstance; }
    bool IsLoaded() const { return m_loaded; }

    XMeshObjectShared& GetShared() const { return *m_shared; }
    XSkeleton* GetSkeleton() const { return m_skeleton.Get(); }
    AnimModelInstance* GetModelInstance() const { return m_modelInstance.Get(); }

    // what the animation code reads of the mesh object
    AnimModelInstance* GetAnimInstance() const override { return m_modelInstance.Get(); }
    const AnimFile* GetAnimFile() const override;
    XAnimSequence* FindAnimSequence(const XAnimId& id) const override;
    XSkeleton* GetAnimSkeleton() const override { return m_skeleton.Get(); }
    // Set by the controller at each update: whether anything plays.
    void SetAnimating(bool animating) override { m_animating = animating; }
    bool IsAnimating() const override { return m_animating; }
    bool HasAnimatedCollision() const;

    // lists
    const TArray<XFileObjectTyped*>& GetMaterials() const { return m_materials; }
    const TArray<XFileObjectTyped*>& GetAttachments() const { return m_attachments; }
    const TArray<XFileObjectTyped*>& GetSubMeshes() const { return m_subMeshes; }
    const TArray<XFileObjectTyped*>& GetExtraSubMeshes() const { return m_extraSubMeshes; }
    void GetAllSubMeshes(TArray<XFileObjectTyped*>& out) const;
    int IndexOfSubMesh(const XFileObjectTyped* mesh) const;
    // 'subMeshes' first, then the extra list; without regard to case unless asked.
    XFileObjectTyped* FindSubMesh(const char* name, bool caseSensitive = false) const;
    // exact: the first whose name equals the text; else the first whose name contains it.
    XFileObjectTyped* FindMaterial(const char* name, bool exact) const;
    // Appends a material (writers and tests); the object holds one reference on each of its
    // materials, as on those it reads, so sub-meshes that refer to them can outlive the list.
    void AddMaterial(XFileObjectTyped* material);
    // Appends a render sub-mesh the object then owns (writers and tests).
    void AddSubMesh(XFileObjectTyped* mesh);
    XFileObjectTyped* FindAttachment(const char* name) const;

    // materials and sub-meshes
    // Every material of exactly that name (parts may each hold a copy of one) takes a texture
    // name (loaded from 'pathKind') or a texture for slot 0-3; false when there is no such
    // material or every one refuses.
    bool SetMaterialTextureName(const char* materialName, const char* textureName, int pathKind, int slot);
    bool SetMaterialTexture(const char* materialName, XTextureBase* texture, int slot);
    // Every sub-mesh loads its lightmap for the object's name, and with object levels of
    // detail every sub-mesh of the other levels too.
    void LoadLightmaps(const char* objectName);
    // Every sub-mesh of both lists is drawn again.
    void ResetSubMeshVisibility();
    // The index and vertex counts of the sub-meshes' geometry, summed.
    void GetSubMeshGeometryTotals(int& indexCount, int& vertexCount) const;
    // The path of the object's source model below the "rtg" folder (its sub-folder and file
    // name, as the mesh files are found there); false when the tree holds none.
    bool GetRelativeSourcePath(const XResourcePathState& paths, XPath& out) const;
    // Appends an attachment definition, which the object then owns (writers and tests).
    void AddAttachment(XFileObjectTyped* attachment) { m_attachments.Add(attachment); }

    // levels of detail
    void SetupLods();
    int GetLodCount() const { return m_lodCount; }
    XMeshObject* GetLod(int level) const { return (level >= 0 && level < m_lodCount) ? m_lods[level] : nullptr; }
    int GetLodIndex() const { return m_lodIndex; }
    float GetFade() const { return m_fade; }
    float GetCameraDistanceSq() const { return m_cameraDistanceSq; }

    // The world bounding sphere: the shared centre moved by 'world', the radius times
    // "Render.Bounding Sphere Scale" scaled by the matrix.
    XSphere GetWorldSphere(const Mat4& world) const;
    // Chooses the level from 'lodIndex' on for the sphere at the last draw's distance and
    // culls; false when nothing is to be drawn. Writes the fade.
    bool SelectLod(const XMeshDrawRequest& request, const XMeshView& view, const XSphere& sphere, int& lodIndex);
    // Everything of a draw but the sub-meshes' own: distance, fade, level. False when nothing
    // is to be drawn; otherwise GetDrawnLevel is the level whose sub-meshes draw.
    bool PrepareDraw(const XMeshDrawRequest& request, const Mat4& world, const XMeshView* view, bool skipCulling);
    XMeshObject* GetDrawnLevel() const { return GetLod(m_lodIndex); }
    // Once per frame of the view: frustum, occluders and the size limit.
    bool IsVisible(const Mat4& world, const XMeshView& view);

    // The size fade for (radius / distance) squared: 1 when kept whole, 0 < f < 1 fading, and
    // -1 when culled.
    static float SizeFade(float radiusOverDistanceSq);

private:
    void ReleaseLists();
    void ReadMaterials(XFile& stream);
    void ReadAttachments(XFile& stream);
    static void ReadSubMeshes(XFile& stream, TArray<XFileObjectTyped*>& list);
    // Count then records of one kind, appended to 'list'.
    static void ReadRecordList(XFile& stream, int kindId, TArray<XFileObjectTyped*>& list);
    static void WriteRecordList(XFileBuffer& buffer, const TArray<XFileObjectTyped*>& list);
    // Sub-mesh records are written in the scope of their source and read in that of the copy,
    // so their material indices name the copy's materials.
    static void CopyRecordList(const TArray<XFileObjectTyped*>& from, TArray<XFileObjectTyped*>& to,
                               const XMeshObject* source = nullptr, const XMeshObject* target = nullptr);
    void HoldMaterials();
    void ReleaseMaterials();
    // Creates the model instance and the skeleton, then binds the sub-meshes to it.
    void MakeModelInstance();
    // Every sub-mesh with bone bindings takes this object's skeleton as its pose.
    void BindSkinnedSubMeshes();
    void DeleteLevelClones();

    XString m_name;
    bool m_isInstance = false;
    bool m_loaded = false;
    TArray<XFileObjectTyped*> m_subMeshes;
    TArray<XFileObjectTyped*> m_extraSubMeshes;
    TArray<XFileObjectTyped*> m_materials;
    XMeshObjectShared* m_shared = nullptr;   // one reference held
    TArray<XFileObjectTyped*> m_attachments;
    int m_lodCount = 1;
    XMeshObject* m_lods[kMaxLods] = {};
    float m_cameraDistanceSq = 0.0f;
    float m_fade = 1.0f;
    int m_lodIndex = 0;
    TAutoPtr<AnimModelInstance> m_modelInstance;
    TAutoPtr<XSkeleton> m_skeleton;
    bool m_animating = false;
    bool m_visibleCached = false;
    int m_visibleFrame = -1;
};
