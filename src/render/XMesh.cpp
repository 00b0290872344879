/*
 * Loads, saves, copies, culls and queues the drawable parts of a mesh object, and draws them
 * material by material. A part keeps its own state and material references, while geometry,
 * bounds, traits and skinning sit in an XMeshShared that copies of the part share. Loading, saving
 * and copying rely on an open XMeshLoadScope, because material indices and names are resolved
 * against the mesh object it holds. For drawing, Draw runs Cull, and Append turns a surviving
 * instance into a render item with a queue and a sort depth. RenderMaterials later runs the
 * materials' effects for such an item. Chained parts are loaded, saved, copied and drawn
 * recursively.
 */
#include "render/XMesh.h"

#include "anim/XSkeleton.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSceneObject.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderItem.h"
#include "render/XRenderScene.h"
#include "render/XTexture.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <cstring>

namespace {

// One plain static serves the whole program, so parts must be loaded, saved and copied on a single
// thread. It is null while no scope is open.
const XMeshObject* s_loadingMeshObject = nullptr;

} // namespace

// shared data

XMeshShared::XMeshShared()
{
    SetTraitDefaults();
}

XMeshShared::~XMeshShared()
{
    delete geometry;
}

const XTraitAttributeLink& XMeshShared::ClassTraits()
{
    using C = XMeshShared;
    // Built once, on the first call, and shared by all instances. The 0.0 default of the sort
    // distance means "not forced": Append uses the value only when it is above 0.
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"SubMesh.Collidable", &C::collidable, true},
        TDefaultTraitAttributes{"Transparent.Draw First", &C::drawFirst, false},
        TDefaultTraitAttributes{"Transparent.Force Sort Distance", &C::forceSortDistance, 0.0f},
        TDefaultTraitAttributes{"SubMesh.Mass", &C::mass, 1.0f},
        TDefaultTraitAttributes{"SubMesh.Invisible Wall", &C::invisibleWall, false},
        TDefaultTraitAttributes{"SubMesh.Phantom", &C::phantom, false},
        TDefaultTraitAttributes{"SubMesh.LOD Level", &C::lodLevel, 0},
    };
    return traits.Link();
}

// The fields have no markers between them, so a change of order or size here needs the same change
// in Save. The skinned flag is not part of this block; XMesh::Load reads it after the materials.
void XMeshShared::Load(XFile& stream)
{
    LoadTraits(stream);
    stream.ReadString(name);
    stream.ReadPod(bounds.centre.x);
    stream.ReadPod(bounds.centre.y);
    stream.ReadPod(bounds.centre.z);
    stream.ReadPod(bounds.radius);
    hasVertexColors = ReadMeshFlag(stream);
    translucent = ReadMeshFlag(stream);
    thirdFlag = ReadMeshFlag(stream);
    // The second argument of ReadMeshCount is the smallest number of stream bytes one element
    // takes: 4 for an int32 here, 64 for a matrix and 24 for six partition words in LoadSkinning.
    const int32_t bindings = ReadMeshCount(stream, 4);
    boneBindings.SetSize(bindings);
    for (int32_t& binding : boneBindings)
        stream.ReadPod(binding);
    // The pointer is cleared before the flag is read, because a truncated stream throws there and
    // the destructor would otherwise delete the old geometry a second time.
    delete geometry;
    geometry = nullptr;
    if (ReadMeshFlag(stream)) {
        geometry = new XMeshGeometry;
        // A failed read drops the half-filled geometry before the exception travels on, so the
        // pointer is either null or refers to a completely read record.
        try {
            geometry->Read(stream);
        } catch (...) {
            delete geometry;
            geometry = nullptr;
            throw;
        }
    }
}

void XMeshShared::Save(XFileBuffer& buffer) const
{
    SaveTraits(buffer);
    buffer.WriteString(name);
    buffer.WritePod(bounds.centre.x);
    buffer.WritePod(bounds.centre.y);
    buffer.WritePod(bounds.centre.z);
    buffer.WritePod(bounds.radius);
    buffer.WriteBool(hasVertexColors);
    buffer.WriteBool(translucent);
    buffer.WriteBool(thirdFlag);
    buffer.Write32(static_cast<uint32_t>(boneBindings.GetCount()));
    for (int32_t binding : boneBindings)
        buffer.Write32(static_cast<uint32_t>(binding));
    buffer.WriteBool(geometry != nullptr);
    if (geometry)
        geometry->Write(buffer);
}

// Called only when the skinned byte is set. The palette size is one number for the whole part, and
// each partition gets that many bone indices.
void XMeshShared::LoadSkinning(XFile& stream)
{
    stream.ReadPod(vertexShaderIndex);
    stream.ReadPod(paletteSize);
    if (paletteSize < 0)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    const int32_t matrices = ReadMeshCount(stream, 64);
    boneMatrices.SetSize(matrices);
    for (Mat4& m : boneMatrices)
        stream.Read(m.m, sizeof m.m);
    const int32_t count = ReadMeshCount(stream, 24);
    partitions.SetSize(count);
    // The words of all partitions come before the first bone index, so this loop and the one that
    // reads the indices cannot be merged.
    for (XMeshPartition& partition : partitions)
        for (int32_t& word : partition.words)
            stream.ReadPod(word);
    // Checked before the index arrays are allocated, so a corrupt palette size cannot ask for huge
    // memory. With a palette of 3 and 2 partitions, 3 * 2 * 4 = 24 bytes must remain. The cast
    // makes the product 64 bits wide, as it could overflow an int32.
    if (static_cast<int64_t>(paletteSize) * count * 4 > stream.Remaining())
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    for (XMeshPartition& partition : partitions) {
        partition.boneIndices.SetSize(paletteSize);
        for (int32_t& bone : partition.boneIndices)
            stream.ReadPod(bone);
    }
    const int32_t names = ReadMeshCount(stream, 2);  // the shortest string is its length word
    boneNames.SetSize(names);
    for (XString& bone : boneNames)
        stream.ReadString(bone);
}

void XMeshShared::SaveSkinning(XFileBuffer& buffer) const
{
    buffer.Write32(static_cast<uint32_t>(vertexShaderIndex));
    buffer.Write32(static_cast<uint32_t>(paletteSize));
    buffer.Write32(static_cast<uint32_t>(boneMatrices.GetCount()));
    for (const Mat4& m : boneMatrices)
        buffer.Write(m.m, sizeof m.m);
    buffer.Write32(static_cast<uint32_t>(partitions.GetCount()));
    for (const XMeshPartition& partition : partitions)
        for (int32_t word : partition.words)
            buffer.Write32(static_cast<uint32_t>(word));
    // LoadSkinning expects exactly paletteSize indices per partition, so a shorter list is padded
    // with zeros: with a palette of 4 and two indices, 0 and 0 follow them.
    for (const XMeshPartition& partition : partitions)
        for (int i = 0; i < paletteSize; ++i)
            buffer.Write32(static_cast<uint32_t>(i < partition.boneIndices.GetCount() ? partition.boneIndices[i] : 0));
    buffer.Write32(static_cast<uint32_t>(boneNames.GetCount()));
    for (const XString& bone : boneNames)
        buffer.WriteString(bone);
}

// load scope

XMeshLoadScope::XMeshLoadScope(const XMeshObject* meshObject)
    : m_previous(s_loadingMeshObject)
{
    s_loadingMeshObject = meshObject;
}

// Restoring the previous value makes nesting work, also when a load leaves by an exception. Scopes
// must therefore end in the reverse order of their creation.
XMeshLoadScope::~XMeshLoadScope() { s_loadingMeshObject = m_previous; }

const XMeshObject* XMeshLoadScope::Current() { return s_loadingMeshObject; }

// sub-mesh

XMesh::XMesh()
    : m_shared(new XMeshShared)
{
    m_shared->AddRef();
}

XMesh::XMesh(XMeshShared* shared)
    : m_shared(shared)
{
    m_shared->AddRef();
}

// Materials are not taken over by pointer: each name is looked up in the current scope's mesh
// object, and a name not found there is dropped. Without a scope the copy has no materials. The
// chained part is cloned inside the same scope, so it follows the same rule.
XMesh::XMesh(const XMesh& other)
    : XFileObjectTyped(other)
    , XRenderableMesh(other)
    , m_state(other.m_state)
    , m_shared(other.m_shared)
    , m_cornerLimits(other.m_cornerLimits)
{
    m_shared->AddRef();
    const XMeshObject* source = XMeshLoadScope::Current();
    for (XMaterial* material : other.m_materials) {
        XMaterial* found = source ? XCast<XMaterial>(source->FindMaterial(material->GetName(), true)) : nullptr;
        if (found)
            AddMaterial(found);
    }
    if (other.m_next)
        m_next = other.m_next->Clone();
}

XAnimationUV* XMesh::GetUVAnimation() const
{
    XMaterial* material = m_materials.IsEmpty() ? nullptr : m_materials[0];
    XEffect* effect = material ? material->GetEffect() : nullptr;
    return effect ? effect->GetUVAnimation() : nullptr;
}

// The state is stored even when there is no tiled animation to move. The animation belongs to the
// material's effect, so other parts that use the same material show the new cell too.
void XMesh::SetState(uint8_t state)
{
    m_state = state;
    if (XAnimationUV* animation = GetUVAnimation(); animation && animation->type == ANIMUV_TILED)
        animation->SelectCell(state, 0);
}

// The part owns its chained mesh, so deleting the first part deletes the whole chain. The lightmap
// is given back by its resource id, which LoadLightmap leaves at 0 when nothing was loaded.
XMesh::~XMesh()
{
    ReleaseMaterials();
    if (m_lightmapId)
        XResourceMgr::GetInstance().ReleaseResource(m_lightmapId, false);
    m_shared->Release();
    delete m_next;
}

// Null is refused here, and m_materials is filled nowhere else in this code, so the loops over it
// use the pointers without a test.
void XMesh::AddMaterial(XMaterial* material)
{
    if (!material)
        return;
    material->AddRef();
    m_materials.Add(material);
}

void XMesh::ReleaseMaterials()
{
    for (XMaterial* material : m_materials)
        material->Release();
    m_materials.RemoveAll();
}

// Skipped entries leave no gap: the indices 2, -1, 0 give two materials, the mesh object's number
// 2 and then its number 0. Without a scope, an index of 0 or more fails the load.
void XMesh::LoadMaterials(XFile& stream)
{
    ReleaseMaterials();
    const int32_t count = ReadMeshCount(stream, 4);
    const XMeshObject* source = XMeshLoadScope::Current();
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = -1;
        stream.ReadPod(index);
        if (index < 0)
            continue;
        XMaterial* material = source && index < source->GetMaterials().GetCount()
                                  ? XCast<XMaterial>(source->GetMaterials()[index])
                                  : nullptr;
        if (!material)
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        AddMaterial(material);
    }
}

// Needs the scope of the mesh object that owns the materials. A material not found in it is
// written as -1, which LoadMaterials skips, so saving without a scope loses the references.
void XMesh::SaveMaterials(XFileBuffer& buffer) const
{
    const XMeshObject* source = XMeshLoadScope::Current();
    buffer.Write32(static_cast<uint32_t>(m_materials.GetCount()));
    for (XMaterial* material : m_materials) {
        int32_t index = -1;
        for (int i = 0; source && i < source->GetMaterials().GetCount(); ++i)
            if (source->GetMaterials()[i] == material) {
                index = i;
                break;
            }
        buffer.Write32(static_cast<uint32_t>(index));
    }
}

void XMesh::LoadChained(XFile& stream)
{
    // Cleared before anything is read, so an exception from the stream does not leave a deleted
    // pointer for the destructor.
    delete m_next;
    m_next = nullptr;
    if (ReadMeshFlag(stream))
        m_next = static_cast<XMesh*>(XFileObjectTyped::CreateFromStream(stream, TypeId::XMesh));
}

void XMesh::SaveChained(XFileBuffer& buffer) const
{
    buffer.WriteBool(m_next != nullptr);
    if (m_next)
        m_next->Save(buffer);
}

// The shared data is filled in place, so loading into a part also changes the copies that share
// it. Only the materials, corner limits and chained mesh belong to this part alone.
void XMesh::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    m_shared->Load(stream);
    LoadMaterials(stream);
    m_shared->skinned = ReadMeshFlag(stream);
    if (m_shared->skinned)
        m_shared->LoadSkinning(stream);
    const int32_t corners = ReadMeshCount(stream, 4);
    m_cornerLimits.SetSize(corners);
    for (float& corner : m_cornerLimits)
        stream.ReadPod(corner);
    LoadChained(stream);
}

void XMesh::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    m_shared->Save(buffer);
    SaveMaterials(buffer);
    buffer.WriteBool(m_shared->skinned);
    if (m_shared->skinned)
        m_shared->SaveSkinning(buffer);
    buffer.Write32(static_cast<uint32_t>(m_cornerLimits.GetCount()));
    for (float corner : m_cornerLimits)
        buffer.WritePod(corner);
    SaveChained(buffer);
}

// Matrix i belongs to binding i, not to skeleton bone i. A negative binding, or a part without a
// pose, leaves its place in 'out' untouched, so the caller has to give those entries a value.
void XMesh::GetBoneMatrices(int, Mat4* out) const
{
    if (!out)
        return;
    for (int i = 0; i < m_shared->boneBindings.GetCount(); ++i) {
        const int bone = m_shared->boneBindings[i];
        if (bone >= 0 && m_pose)
            m_pose->GetCompositeMatrix(bone, out, i);
    }
}

void XMesh::BindGeometry()
{
    if (m_shared->geometry)
        m_shared->geometry->Bind();
}

void XMesh::DrawGeometry()
{
    if (m_shared->geometry)
        m_shared->geometry->Draw();
}

// Null means nothing was locked, either because there is no buffer or because the lock failed.
// Call UnlockVertexBuffer only after a non-null result.
void* XMesh::LockVertexBuffer(bool readOnly)
{
    GfxVertexBuffer* buffer = m_shared->geometry ? m_shared->geometry->buffers.vertexBuffer : nullptr;
    void* memory = nullptr;
    if (!buffer || GfxFailed(buffer->Lock(0, 0, &memory, readOnly ? GFX_LOCK_READONLY : 0)))
        return nullptr;
    return memory;
}

void XMesh::UnlockVertexBuffer()
{
    if (m_shared->geometry && m_shared->geometry->buffers.vertexBuffer)
        m_shared->geometry->buffers.vertexBuffer->Unlock();
}

int XMesh::GetVertexCount() const { return m_shared->geometry ? m_shared->geometry->buffers.vertexCount : 0; }

bool XMesh::Cull(XSceneObject* owner, const XMeshObject* meshObject, const Mat4& world, const XAABB* box,
                 XSphere& sphere) const
{
    const XRenderScene* scene = g_pRenderScene;
    if (!visible || !scene)
        return false;
    // The scale is applied to the local radius before the world transform, so the tests below and
    // the sphere handed back to the caller both use the enlarged bounds. When the part is
    // invisible or there is no scene, 'sphere' is left unset.
    sphere = m_shared->bounds;
    sphere.radius *= meshObject ? meshObject->GetShared().GetBoundingSphereScale() : 1.0f;
    sphere.Transform(world);
    const bool hudOwner = DynamicCast(owner, TypeId::XHudObject) != nullptr;
    const bool perMeshCulling = meshObject ? meshObject->GetShared().UsesPerMeshCulling() : true;
    // Menu mode, a HUD owner or a mesh object with per-mesh culling off skips only this frustum
    // test. Of these, just the HUD owner also skips the occluder test below.
    if (!scene->IsMenuMode() && perMeshCulling && !hudOwner &&
        (!scene->IsSphereInFrustum(sphere) || (box && !scene->IsBoxInFrustum(*box))))
        return false;
    if (scene->IsMainWorldPass() && !hudOwner && !scene->IgnoresOccluders(owner)) {
        if (scene->TestOccluders(sphere) == XOCCLUSION_FULL)
            return false;
        if (box && scene->TestOccluders(*box) == XOCCLUSION_FULL)
            return false;
    }
    return true;
}

// Uses the scene without a null test, so it must follow a successful Cull, which returns false
// when there is no scene.
void XMesh::Append(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world, const XSphere& sphere)
{
    XRenderScene* scene = g_pRenderScene;

    const float fadeAlpha = meshObject ? meshObject->GetFade() : 1.0f;
    // Any one cause makes the whole part translucent: the shared flag, a fade below 1, or a single
    // material with an alpha texture. A fade of 0.5 therefore moves an otherwise opaque part out
    // of the opaque queue.
    bool translucent = m_shared->translucent || fadeAlpha < 1.0f;
    bool refractive = false;
    for (XMaterial* material : m_materials) {
        const XEffect* effect = material->GetEffect();
        if (!effect)
            continue;
        translucent = translucent || effect->HasAlphaTexture();
        refractive = refractive || effect->IsScreenRefraction();
    }
    // The order of the tests is the priority. A part that is both refractive and translucent goes
    // to Deferred, but to Small while the small queue is active.
    XRecordQueue queue = XRecordQueue::Opaque;
    // A HUD object's records go to the current queue: its HUD draw makes that its own overlay
    // list and draws it at once.
    if (DynamicCast(owner, TypeId::XHudObject) != nullptr)
        queue = XRecordQueue::Current;
    else if (scene->IsSmallQueueActive())
        queue = XRecordQueue::Small;
    else if (refractive)
        queue = XRecordQueue::Deferred;
    else if (translucent)
        queue = XRecordQueue::Current;

    XRenderItem& item = *scene->GetRecordQueue(queue).AddNew();
    item.world = world;
    item.owner = owner;
    item.meshObject = meshObject;
    item.mesh = this;
    item.translucent = translucent;
    item.firstInOrder = m_shared->drawFirst;
    item.hud = scene->IsOrthographic(owner);
    item.centre = sphere.centre;
    item.radius = sphere.radius;
    item.fadeAlpha = fadeAlpha;
    // The item names only the first material and its effect. The others are reached through
    // item.mesh, as RenderMaterials walks the full list.
    if (!m_materials.IsEmpty()) {
        item.material = m_materials[0];
        item.effect = m_materials[0]->GetEffect();
        item.effectCount = item.effect ? 1 : 0;
    }
    // Depths are squared distances, which saves a square root, so a forced distance is squared
    // too: 10 becomes 100 and sorts like a part 10 units from the camera. The forced value counts
    // for translucent parts only, and orthographic ones use the square of their z instead.
    const float force = m_shared->forceSortDistance;
    if (translucent && item.hud) {
        item.depth = sphere.centre.z * sphere.centre.z;
    } else if (translucent && force > 0.0f) {
        item.depth = force * force;
    } else {
        item.depth = (scene->GetCameraPosition() - sphere.centre).LengthSquared();
    }
}

// A culled part still passes the call on, because each chained part has its own bounds and is
// tested separately.
void XMesh::Draw(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world)
{
    XSphere sphere;
    if (Cull(owner, meshObject, world, nullptr, sphere))
        Append(owner, meshObject, world, sphere);
    if (m_next)
        m_next->Draw(owner, meshObject, world);
}

// A phantom part stops here and not in Cull, so it can be queued but draws nothing. The index i
// goes to the effect along with the mesh, and a kind outside 0 to 3 draws nothing.
void XMesh::RenderMaterials(XRenderItem& item, int kind)
{
    if (!visible || m_shared->phantom)
        return;
    const int count = m_materials.GetCount();
    for (int i = 0; i < count; ++i) {
        XMaterial* material = m_materials[i];
        if (g_pGraphics) {
            auto blockOf = [&](int j) -> const void* {
                const XEffect* effect = m_materials[j]->GetEffect();
                return effect ? effect->GetShared() : nullptr;
            };
            if (i > 0)
                g_pGraphics->previousEffectBlock = blockOf(i - 1);
            if (i + 1 < count)
                g_pGraphics->nextEffectBlock = blockOf(i + 1);
        }
        XEffect* effect = material->GetEffect();
        if (!effect)
            continue;
        switch (kind) {
        case 0: effect->Render(item, *this, i); break;
        case 1: effect->RenderGlow(item, *this, i); break;
        case 2: effect->RenderDepth(item, *this, i); break;
        case 3: effect->RenderShadow(item, *this, i); break;
        default: break;
        }
    }
}

// A lightmap already present is kept, even if the prefix differs. A failed load leaves both the
// pointer and the id empty, so a later call tries again.
void XMesh::LoadLightmap(const char* prefix)
{
    const char* area = g_pRenderScene ? g_pRenderScene->GetCurrentAreaName() : nullptr;
    XString name;
    if (!BuildLightmapName(area, prefix, m_shared->name.GetText(), name) || m_lightmap)
        return;
    uint32_t hash = 0;
    m_lightmap = static_cast<XTextureBase*>(
        XResourceMgr::GetInstance().LoadResource(RESOURCE_TEXTURE, name.GetText(), RESOURCE_PATH_LIGHTMAPS, nullptr, &hash));
    m_lightmapId = m_lightmap ? hash : 0;
}

int XMesh::GetFirstBoneIndex() const
{
    return m_shared->boneBindings.IsEmpty() ? -1 : m_shared->boneBindings[0];
}

// Weights are paired with the stored corners in reverse: for triangle 1, w0 goes with entry 5, w1
// with 4 and w2 with 3. If entries 3 to 5 hold 4, -1 and 2 and the weights are 0.5, 0.2 and 0.3,
// the products are 2 * 0.5 = 1.0 and 4 * 0.3 = 1.2, entry 4 is ignored, and the result is 1.0.
float XMesh::GetCornerLimit(int triangle, float w0, float w1, float w2) const
{
    static const int kOrder[3] = {2, 1, 0};
    const float weights[3] = {w0, w1, w2};
    float result = -1.0f;
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        const int64_t index = 3 * static_cast<int64_t>(triangle) + kOrder[k];
        if (index < 0 || index >= m_cornerLimits.GetCount())
            continue;
        const float c = m_cornerLimits[static_cast<int>(index)];
        if (c < 0.0f)
            continue;
        const float value = c * weights[k];
        // The 'any' flag lets the first valid product replace the starting -1, which would
        // otherwise stay the smallest value.
        if (!any || value < result)
            result = value;
        any = true;
    }
    return result;
}

namespace {

// One name part: ':' '|' and separators become '_', and a part of only dots is made harmless.
void AppendPart(XString& out, const char* part)
{
    // Dots need a pass over the whole part first, since they are replaced only when nothing else
    // is in it: ".." becomes "__", while "a.b" stays as it is.
    bool onlyDots = *part != '\0';
    for (const char* c = part; *c; ++c)
        onlyDots = onlyDots && *c == '.';
    for (const char* c = part; *c; ++c) {
        char ch = *c;
        if (ch == ':' || ch == '|' || ch == '\\' || ch == '/' || (onlyDots && ch == '.'))
            ch = '_';
        const char text[2] = {ch, '\0'};
        out.Append(text);
    }
}

} // namespace

// Area "town:1", prefix "day" and mesh "wall|a" give "\town_1\day_wall_a.dds". 'out' is emptied
// first, so it holds no old path when the result is false.
bool BuildLightmapName(const char* area, const char* prefix, const char* mesh, XString& out)
{
    out.Assign("");
    if (!area)
        return false;
    out.Append("\\");
    AppendPart(out, area);
    out.Append("\\");
    XString file;
    if (prefix && *prefix) {
        file.Assign(prefix);
        file.Append("_");
    }
    // Prefix and mesh name are joined before AppendPart sees them, so the dots rule judges the
    // complete file name. A null mesh name counts as empty.
    file.Append(mesh ? mesh : "");
    AppendPart(out, file.GetText());
    out.Append(".dds");
    return true;
}
