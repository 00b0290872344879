/*
 * Holds a mesh object's materials, attachments and two sub-mesh lists over a reference-counted
 * shared part, and decides whether it is drawn and at which level. Load and Clone both build a
 * model instance and a skeleton, and point the skinned sub-meshes at that skeleton. A clone uses
 * the same shared part but has its own records, copied by saving and rereading them. PostLoad
 * links further levels as clones of objects found by name. PrepareDraw leaves the camera distance,
 * fade and level in the object, and IsVisible uses that distance again.
 */
#include "render/XMeshObject.h"

#include "anim/XSkeleton.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "objects/TBinaryForm.h"
#include "platform/anim/AnimModelFile.h"
#include "platform/anim/AnimModelInstance.h"
#include "render/FindMeshFile.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "render/XMeshView.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Level 0 is the object itself, so code that frees or clones levels starts at 1. The reference
// taken here is given back in the destructor, or in Clone when the shared part is replaced.
XMeshObject::XMeshObject() : m_shared(new XMeshObjectShared)
{
    m_shared->AddRef();
    m_lods[0] = this;
}

// The skeleton and model instance go before the shared part, whose model file the instance was
// made from.
XMeshObject::~XMeshObject()
{
    DeleteLevelClones();
    m_skeleton.Reset();
    m_modelInstance.Reset();
    ReleaseLists();
    m_shared->Release();
}

// Deletes just the levels that are instances, which is what Clone makes, and returns to a single
// level. Other entries are dropped without being deleted.
void XMeshObject::DeleteLevelClones()
{
    for (int level = 1; level < kMaxLods; ++level) {
        if (m_lods[level] && m_lods[level] != this && m_lods[level]->IsInstance())
            delete m_lods[level];
        m_lods[level] = nullptr;
    }
    m_lods[0] = this;
    m_lodCount = 1;
}

static void DeleteRecords(TArray<XFileObjectTyped*>& list)
{
    for (XFileObjectTyped* object : list)
        delete object;
    list.RemoveAll();
}

void XMeshObject::ReleaseLists()
{
    DeleteRecords(m_subMeshes);
    DeleteRecords(m_extraSubMeshes);
    // Materials are reference-counted and may outlive this list, so they are released rather than
    // deleted.
    ReleaseMaterials();
    DeleteRecords(m_attachments);
}

// Takes one reference per list entry, so it must run once for each filling of the list;
// ReleaseMaterials gives back one per entry.
void XMeshObject::HoldMaterials()
{
    for (XFileObjectTyped* object : m_materials)
        if (XMaterial* material = XCast<XMaterial>(object))
            material->AddRef();
}

void XMeshObject::ReleaseMaterials()
{
    for (XFileObjectTyped* object : m_materials) {
        XMaterial* material = XCast<XMaterial>(object);
        // One a failed read left without its reference is deleted outright.
        if (material && material->GetRefCount() > 0)
            material->Release();
        else
            delete object;
    }
    m_materials.RemoveAll();
}

// Takes a reference of its own, which ReleaseMaterials later returns. Null is ignored.
void XMeshObject::AddMaterial(XFileObjectTyped* material)
{
    if (!material)
        return;
    m_materials.Add(material);
    if (XMaterial* held = XCast<XMaterial>(material))
        held->AddRef();
}

// The object takes ownership: the sub-mesh is deleted with the list.
void XMeshObject::AddSubMesh(XFileObjectTyped* mesh)
{
    if (mesh)
        m_subMeshes.Add(mesh);
}

// --- reading ---

void XMeshObject::ReadRecordList(XFile& stream, int kindId, TArray<XFileObjectTyped*>& list)
{
    int32_t count = 0;
    stream.ReadPod(count);
    // Tested before the cast below, which would turn -1 into an enormous unsigned count.
    if (count < 0)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    // Every record begins with its 4-byte type id.
    CheckStreamCount(stream, static_cast<uint64_t>(count), 4);
    // Records are added one at a time, so if one throws, those before it are in the list and get
    // freed with it.
    for (int32_t i = 0; i < count; ++i)
        list.Add(XFileObjectTyped::CreateFromStream(stream, kindId));
}

void XMeshObject::ReadMaterials(XFile& stream)
{
    // The list has to be empty first, or HoldMaterials would take a second reference on the old
    // entries.
    ReleaseMaterials();
    try {
        ReadRecordList(stream, TypeId::XMaterial, m_materials);
    } catch (...) {
        // The materials read before the failure get their references too, so that a later release
        // balances.
        HoldMaterials();
        throw;
    }
    HoldMaterials();
}

void XMeshObject::ReadAttachments(XFile& stream)
{
    DeleteRecords(m_attachments);
    ReadRecordList(stream, TypeId::XAttachment, m_attachments);
}

void XMeshObject::ReadSubMeshes(XFile& stream, TArray<XFileObjectTyped*>& list)
{
    DeleteRecords(list);
    ReadRecordList(stream, TypeId::XMesh, list);
}

// Replaces both the instance and the skeleton. The instance comes first because the skeleton is
// built from this object. Without a model file there is still a plain skeleton, so skinned
// sub-meshes have one to point at.
void XMeshObject::MakeModelInstance()
{
    m_skeleton.Reset();
    m_modelInstance.Reset();
    if (const AnimFile* model = m_shared->GetModelFile()) {
        m_modelInstance.Reset(new AnimModelInstance(model->model));
        m_skeleton.Reset(new XSkeleton(this));
    } else {
        m_skeleton.Reset(new XSkeleton);
    }
    // The sub-meshes were given the old skeleton's pointer, so they must be pointed at the new
    // one.
    BindSkinnedSubMeshes();
}

void XMeshObject::BindSkinnedSubMeshes()
{
    for (const TArray<XFileObjectTyped*>* list : {&m_subMeshes, &m_extraSubMeshes})
        for (XFileObjectTyped* object : *list)
            if (XMesh* mesh = XCast<XMesh>(object); mesh && mesh->HasBones())
                mesh->SetPose(m_skeleton.Get());
}

const AnimFile* XMeshObject::GetAnimFile() const
{
    return m_shared->GetModelFile();
}

XAnimSequence* XMeshObject::FindAnimSequence(const XAnimId& id) const
{
    return m_shared->FindAnimSequence(id);
}

// Order matters: the shared part supplies the model file for MakeModelInstance, and the lists
// follow in the order Save writes them.
void XMeshObject::Load(XFile& stream)
{
    stream.ReadString(m_name);
    m_skeleton.Reset();
    m_modelInstance.Reset();
    m_shared->Load(stream);
    m_shared->SetName(m_name.GetText());
    MakeModelInstance();
    ReadMaterials(stream);
    ReadAttachments(stream);
    m_loaded = true;
    // Names this object as the current one while its sub-meshes are read; Save and CopyRecordList
    // open the same scope around theirs.
    XMeshLoadScope scope(this);
    ReadSubMeshes(stream, m_subMeshes);
    ReadSubMeshes(stream, m_extraSubMeshes);
    // MakeModelInstance ran before these sub-meshes were read, so they still need the skeleton.
    BindSkinnedSubMeshes();
}

// The count goes first, as ReadRecordList expects. Entries must not be null.
void XMeshObject::WriteRecordList(XFileBuffer& buffer, const TArray<XFileObjectTyped*>& list)
{
    buffer.WritePod(static_cast<int32_t>(list.GetCount()));
    for (const XFileObjectTyped* object : list)
        object->Save(buffer);
}

void XMeshObject::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_name);
    m_shared->Save(buffer);
    WriteRecordList(buffer, m_materials);
    WriteRecordList(buffer, m_attachments);
    XMeshLoadScope scope(this);
    WriteRecordList(buffer, m_subMeshes);
    WriteRecordList(buffer, m_extraSubMeshes);
}

void XMeshObject::PostLoad()
{
    // Done here rather than in Load because the levels are other mesh objects, looked up by name
    // in XMeshTable.
    SetupLods();
    // Collision meshes are bound to their sub-meshes by name on the physics side, which cooks
    // the shared part's records.
}

bool XMeshObject::HasAnimatedCollision() const
{
    return m_shared->HasAnimatedCollision();
}

// --- copies ---

void XMeshObject::CopyRecordList(const TArray<XFileObjectTyped*>& from, TArray<XFileObjectTyped*>& to,
                                 const XMeshObject* source, const XMeshObject* target)
{
    // Copies each record by saving it to memory and creating a new object from those bytes, so a
    // copy has what Save writes and nothing more.
    for (const XFileObjectTyped* object : from) {
        XFileBuffer buffer;
        {
            // The record is saved in the scope of its source and read in that of its target, so
            // the two scopes are kept apart.
            XMeshLoadScope scope(source);
            object->Save(buffer);
        }
        XFileBuffer reader;
        // The write position is the number of bytes saved, and so the length to read.
        reader.OpenMemory(buffer.GetBuffer(), buffer.GetPosition());
        XMeshLoadScope scope(target);
        to.Add(XFileObjectTyped::CreateFromStream(reader));
    }
}

// Until Detach the clone is held by an auto pointer, so a throw from any copy deletes it along
// with what it has so far.
XMeshObject* XMeshObject::Clone() const
{
    TAutoPtr<XMeshObject> clone(new XMeshObject);
    // Drops the empty shared part the constructor made and joins this object's, with a reference
    // of its own.
    clone->m_shared->Release();
    clone->m_shared = m_shared;
    m_shared->AddRef();
    clone->m_name = m_name;
    // Marks the clone as one that DeleteLevelClones may delete when it serves as a level.
    clone->m_isInstance = true;
    clone->m_loaded = m_loaded;
    CopyRecordList(m_materials, clone->m_materials);
    // CopyRecordList just adds the new materials, so their references are taken here.
    clone->HoldMaterials();
    CopyRecordList(m_attachments, clone->m_attachments);
    CopyRecordList(m_subMeshes, clone->m_subMeshes, this, clone.Get());
    CopyRecordList(m_extraSubMeshes, clone->m_extraSubMeshes, this, clone.Get());
    // Runs after the sub-meshes are copied, so that they are bound to the clone's skeleton and not
    // to this object's.
    clone->MakeModelInstance();
    clone->m_lodCount = m_lodCount;
    // Further levels are cloned in turn, so the two objects do not share or delete each other's.
    // Slot 0 keeps the clone itself from the constructor.
    for (int level = 1; level < m_lodCount; ++level)
        clone->m_lods[level] = (m_lods[level] && m_lods[level] != this) ? m_lods[level]->Clone() : nullptr;
    clone->m_cameraDistanceSq = m_cameraDistanceSq;
    clone->m_fade = m_fade;
    clone->m_lodIndex = m_lodIndex;
    return clone.Detach();
}

// --- lookups ---

void XMeshObject::GetAllSubMeshes(TArray<XFileObjectTyped*>& out) const
{
    // Replaces the contents of 'out', main sub-meshes first. The pointers stay owned by this
    // object.
    out.RemoveAll();
    for (XFileObjectTyped* mesh : m_subMeshes)
        out.Add(mesh);
    for (XFileObjectTyped* mesh : m_extraSubMeshes)
        out.Add(mesh);
}

// Searches the main list alone; an extra sub-mesh gives -1.
int XMeshObject::IndexOfSubMesh(const XFileObjectTyped* mesh) const
{
    for (int i = 0; i < m_subMeshes.GetCount(); ++i) {
        if (m_subMeshes[i] == mesh)
            return i;
    }
    return -1;
}

// A missing name matches nothing, not even another missing name.
static bool NamesEqual(const char* a, const char* b, bool caseSensitive)
{
    if (!a || !b)
        return false;
    return caseSensitive ? std::strcmp(a, b) == 0 : strcasecmp(a, b) == 0;
}

// The main list is searched first, so on duplicate names its sub-mesh wins over an extra one.
XFileObjectTyped* XMeshObject::FindSubMesh(const char* name, bool caseSensitive) const
{
    for (const TArray<XFileObjectTyped*>* list : {&m_subMeshes, &m_extraSubMeshes}) {
        for (XFileObjectTyped* mesh : *list) {
            if (NamesEqual(mesh->GetName(), name, caseSensitive))
                return mesh;
        }
    }
    return nullptr;
}

XFileObjectTyped* XMeshObject::FindMaterial(const char* name, bool exact) const
{
    if (!name)
        return nullptr;
    for (XFileObjectTyped* material : m_materials) {
        const char* own = material->GetName();
        if (!own)
            continue;
        // Without 'exact' a part of the name is enough: "metal" finds "rusty_metal", and the first
        // match in list order is returned. Both forms respect case.
        if (exact ? std::strcmp(own, name) == 0 : std::strstr(own, name) != nullptr)
            return material;
    }
    return nullptr;
}

XFileObjectTyped* XMeshObject::FindAttachment(const char* name) const
{
    for (XFileObjectTyped* attachment : m_attachments) {
        if (NamesEqual(attachment->GetName(), name, false))
            return attachment;
    }
    return nullptr;
}

// --- materials and sub-meshes ---

namespace {

// Calls 'function' on every material of exactly that name (parts may each hold a copy of one);
// whether there was one.
template <class Function>
bool ForEachExactMaterial(const TArray<XFileObjectTyped*>& list, const char* name, Function function)
{
    bool found = false;
    for (XFileObjectTyped* object : list) {
        XMaterial* material = XCast<XMaterial>(object);
        const char* own = material ? material->GetName() : nullptr;
        if (!name || !own || std::strcmp(own, name) != 0)
            continue;
        found = true;
        function(*material);
    }
    return found;
}

template <class Function>
void ForEachMesh(const TArray<XFileObjectTyped*>& list, Function function)
{
    for (XFileObjectTyped* object : list)
        if (XMesh* mesh = XCast<XMesh>(object))
            function(*mesh);
}

} // namespace

bool XMeshObject::SetMaterialTextureName(const char* materialName, const char* textureName, int pathKind, int slot)
{
    bool set = false;
    const bool found = ForEachExactMaterial(m_materials, materialName, [&](XMaterial& material) {
        // The call stands before '|| set' so that it runs for every matching material; the other
        // way round, the first success would stop the rest from being changed.
        set = material.SetTextureName(textureName, pathKind, slot) || set;
    });
    return found && set;
}

bool XMeshObject::SetMaterialTexture(const char* materialName, XTextureBase* texture, int slot)
{
    bool set = false;
    const bool found = ForEachExactMaterial(m_materials, materialName, [&](XMaterial& material) {
        set = material.SetTexture(texture, slot) || set;
    });
    return found && set;
}

void XMeshObject::LoadLightmaps(const char* objectName)
{
    const char* prefix = objectName ? objectName : "";
    ForEachMesh(m_subMeshes, [&](XMesh& mesh) { mesh.LoadLightmap(prefix); });
    // The other levels get lightmaps just when they are whole objects, with the same prefix as
    // this one.
    if (m_shared->GetLodType() != LOD_TYPE_OBJECT)
        return;
    for (int level = 1; level < m_lodCount; ++level)
        if (m_lods[level])
            ForEachMesh(m_lods[level]->m_subMeshes, [&](XMesh& mesh) { mesh.LoadLightmap(prefix); });
}

void XMeshObject::ResetSubMeshVisibility()
{
    ForEachMesh(m_subMeshes, [](XMesh& mesh) { mesh.SetVisible(true); });
    ForEachMesh(m_extraSubMeshes, [](XMesh& mesh) { mesh.SetVisible(true); });
}

void XMeshObject::GetSubMeshGeometryTotals(int& indexCount, int& vertexCount) const
{
    indexCount = vertexCount = 0;
    // Counts the main sub-meshes at this level and passes over those without geometry. The counts
    // come from the records, so they hold without device buffers.
    ForEachMesh(m_subMeshes, [&](XMesh& mesh) {
        if (const XMeshGeometry* geometry = mesh.GetShared().geometry) {
            indexCount += geometry->buffers.indexCount;
            vertexCount += geometry->buffers.vertexCount;
        }
    });
}

bool XMeshObject::GetRelativeSourcePath(const XResourcePathState& paths, XPath& out) const
{
    return FindRelativeMeshFile(paths, GetName(), out);
}

// --- levels of detail ---

void XMeshObject::SetupLods()
{
    // Linking runs again after every area load: the clones of the last run go first.
    DeleteLevelClones();
    if (m_shared->GetLodType() == LOD_TYPE_SUBMESH)
        return;   // sub-mesh levels come from the render sub-meshes' own level settings
    // Found levels are packed without gaps: if names 1 and 3 are found and 2 is empty, they go to
    // slots 1 and 2, and m_lodCount ends at 3.
    for (int level = 1; level < kMaxLods && m_lodCount < kMaxLods; ++level) {
        const char* name = m_shared->GetLodName(level);
        if (!name || !*name)
            continue;
        XMeshObject* found = XMeshTable::FindMeshObject(name);
        // An object naming itself is passed over, as is a name that is not found. A clone is
        // stored, so this object can delete it without touching the one in the table.
        if (found && found != this)
            m_lods[m_lodCount++] = found->Clone();
    }
}

XSphere XMeshObject::GetWorldSphere(const Mat4& world) const
{
    const XSphere& shared = m_shared->GetBoundingSphere();
    // The radius is scaled before the transform: a radius of 2 with a scale of 1.5 goes in as 3.
    XSphere sphere(shared.centre, shared.radius * m_shared->GetBoundingSphereScale());
    sphere.Transform(world);
    return sphere;
}

// 'r' is the squared ratio of radius to distance, so the root is needed just inside the fade band.
// Returns 1 for full size, less within the band, and -1 when too small to draw, which SelectLod
// tests for.
float XMeshObject::SizeFade(float r)
{
    if (r >= kSizeKeep)
        return 1.0f;
    if (r >= kSizeCull)
        return 1.0f - (kSizeFadeTop - std::sqrt(r)) / kSizeFadeSpan;
    return -1.0f;
}

// Picks the first level from 'lodIndex' on whose cutoff lies beyond the near side of the sphere,
// then tests that level's visibility. If all are passed, lodIndex ends at m_lodCount and the
// result is false.
bool XMeshObject::SelectLod(const XMeshDrawRequest& request, const XMeshView& view, const XSphere& sphere,
                            int& lodIndex)
{
    const float distance = std::sqrt(m_cameraDistanceSq);
    for (int i = lodIndex; i < m_lodCount; ++i) {
        const float cutoff = view.IsLodEnabled() ? m_shared->GetLodCutoff(i) : kNoLodCutoff;
        // At distance 60 with radius 5 the near side is at 55: a cutoff of 50 leaves -5 and moves
        // on, and a cutoff of 100 leaves 45 and is taken.
        const float remaining = cutoff - (distance - sphere.radius);
        if (remaining <= 0.0f) {
            lodIndex = i + 1;
            continue;
        }
        lodIndex = i;
        // Just the last level fades towards its cutoff, as nothing takes over from it. With a fade
        // distance of 20 and 5 remaining, the fade is 0.25. A fade distance of 0 fails the test,
        // so there is no division by it.
        if (i == m_lodCount - 1 && m_shared->GetFadeDistance() > remaining)
            m_fade = remaining / m_shared->GetFadeDistance();
        // A HUD mesh is drawn with the HUD's own projection: the camera's frustum says nothing.
        if (request.isHud)
            return true;
        bool visible = view.IsSphereInFrustum(sphere.centre, sphere.radius);
        if (!visible)
            return false;
        if (view.IsOcclusionEnabled() && !request.exemptFromOcclusion &&
            view.IsSphereOccluded(sphere.centre, sphere.radius))
            visible = false;
        // A zero distance, with the eye at the sphere's centre, would divide by zero below; such a
        // mesh needs no size test.
        if (!visible || m_cameraDistanceSq == 0.0f)
            return visible;
        const float size = SizeFade(sphere.radius * sphere.radius / m_cameraDistanceSq);
        if (size < 0.0f)
            return false;
        if (size < 1.0f)
            m_fade = size;
        return true;
    }
    return false;
}

// Sets the distance, fade and level anew for this draw. With skipCulling it stays at level 0 with
// the requested fade, and nothing is tested.
bool XMeshObject::PrepareDraw(const XMeshDrawRequest& request, const Mat4& world, const XMeshView* view,
                              bool skipCulling)
{
    if (!view)
        return false;
    const XSphere sphere = GetWorldSphere(world);
    const Vec3 offset = sphere.centre - view->GetEyePosition();
    // Set before SelectLod, which reads it. A HUD mesh counts as distance 0, so distance does not
    // push it to a lower level.
    m_cameraDistanceSq = request.isHud ? 0.0f : offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    m_fade = request.fade;
    m_lodIndex = 0;
    if (!skipCulling && !SelectLod(request, *view, sphere, m_lodIndex))
        return false;
    return GetLod(m_lodIndex) != nullptr;
}

// Answers once per frame and repeats that answer until the frame number changes, even if 'world'
// differs between calls.
bool XMeshObject::IsVisible(const Mat4& world, const XMeshView& view)
{
    if (m_visibleFrame == view.GetFrameNumber())
        return m_visibleCached;
    m_visibleFrame = view.GetFrameNumber();
    const XSphere sphere = GetWorldSphere(world);
    bool visible = view.IsSphereInFrustum(sphere.centre, sphere.radius);
    if (visible && view.IsOcclusionEnabled() && view.IsSphereOccluded(sphere.centre, sphere.radius))
        visible = false;
    // Uses the distance left by the last PrepareDraw instead of working it out from 'view'; 0
    // skips the size test. Both sides are squared ratios, so no root is needed.
    if (visible && m_cameraDistanceSq != 0.0f && sphere.radius * sphere.radius / m_cameraDistanceSq < kSizeCull)
        visible = false;
    m_visibleCached = visible;
    return visible;
}
