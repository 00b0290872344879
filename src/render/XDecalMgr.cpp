/*
 * Keeps decals in two rings, each with its own write index and wrap flag, and draws them from one
 * small vertex buffer filled at construction. AddDecal claims the next record and builds its
 * matrix in the space of whatever the decal sticks to. At draw time GetDrawMatrix decides whether
 * the record shows and brings that matrix into the world through the object's or bone's current
 * frame, so a decal follows its object without being updated. Removal just marks records inactive;
 * their slots are reused when the ring comes round.
 */
#include "render/XDecalMgr.h"

#include "anim/XSkeleton.h"
#include "core/XGlobalManagers.h"
#include "core/XQuaternion.h"
#include "core/XRandom.h"
#include "objects/XSceneObject.h"
#include "render/XEffectView.h"
#include "render/XEffectSteps.h"
#include "render/XEffect_Basic.h"
#include "render/XGraphics.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"

#include <cmath>
#include <cstring>

namespace {

// Field order and size must match kDecalFvf and the stride, since the device reads these bytes
// directly.
struct DecalVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(DecalVertex) == XDecalMgr::kVertexStride);

constexpr uint32_t kDecalFvf = GFX_FVF_XYZ | GFX_FVF_DIFFUSE | GFX_FVF_TEX1;
constexpr float kRadiansPerDegree = 0.017453292f;
// The immediate pass takes its colour from the vertices, so they are white: the texture's
// own colour and alpha show unchanged.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

int RandomVariant() { return static_cast<int>(NextRandom() & 7u); }

float RandomAngle() { return static_cast<float>(NextRandom() % 360u) * kRadiansPerDegree; }

// Whether the sub-mesh is drawn this frame: visible, and of the level the object draws.
bool IsSubMeshDrawn(const XMesh* subMesh, const XMeshObject* meshObject)
{
    if (!subMesh->IsVisible())
        return false;
    // Without a mesh object, or without a drawn level, visibility alone decides.
    if (!meshObject)
        return true;
    const XMeshObject* level = meshObject->GetDrawnLevel();
    return !level || level->IndexOfSubMesh(subMesh) >= 0;
}

} // namespace

// The matrix keeps its old value; AddDecal overwrites it before the record gets a texture again.
void XDecal::Reset()
{
    texture = nullptr;
    object = XObjectHandle();
    subMesh = nullptr;
    bone = -1;
    active = true;
    twoSided = false;
    firstVertex = 4 * RandomVariant();
}

XDecalMgr::XDecalMgr()
{
    m_vertexBuffer = new XVertexBuffer(kVertexStride, 4 * kVariants, true);
    FillVertexBuffer();
    for (XDecal& decal : m_modulated)
        decal.firstVertex = 4 * RandomVariant();
}

XDecalMgr::~XDecalMgr() { delete m_vertexBuffer; }

void XDecalMgr::FillVertexBuffer()
{
    auto* vertices = static_cast<DecalVertex*>(m_vertexBuffer->Lock());
    if (!vertices)
        return;
    // Bit 0 of the corner number means right and bit 1 bottom, the zigzag order a four-vertex
    // strip needs.
    const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
    const float quarters[4][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    for (int variant = 0; variant < kVariants; ++variant) {
        const float u = quarters[variant & 3][0];
        const float v = quarters[variant & 3][1];
        const bool mirrored = variant >= 4;
        for (int corner = 0; corner < 4; ++corner) {
            const bool right = (corner & 1) != 0;
            const bool bottom = (corner & 2) != 0;
            DecalVertex& out = vertices[4 * variant + corner];
            out.x = corners[corner][0];
            out.y = 0.0f;
            out.z = corners[corner][1];
            out.colour = kWhite;
            // Mirroring swaps the U of left and right. Variant 5 uses the quarter starting at u
            // 0.5, so its left corners get 1.0 and its right ones 0.5.
            out.u = (right != mirrored) ? u + 0.5f : u;
            out.v = bottom ? v + 0.5f : v;
        }
    }
    m_vertexBuffer->Unlock();
}

void XDecalMgr::AddDecal(const Vec3& position, const Vec3& normal, XTextureBase* texture, bool additive,
                         float size, bool twoSided, XSceneObject* object, XMesh* subMesh, int bone)
{
    if (!texture)
        return;
    const XObjectHandle handle = XObjectHandle::Of(object);
    if (object) {
        // A decal follows its object by handle, so it never reaches an object destroyed since.
        if (!handle)
            return;
        // Placed meshes honour their mesh's setting as collision objects honour their own.
        const XMeshObject* meshObject = object->GetMeshObject();
        if (meshObject && !meshObject->GetShared().AllowsDecals())
            return;
        if (m_objects && !m_objects->AllowsDecals(object))
            return;
    }
    const int r = additive ? 1 : 0;
    // The wrap is put off until the next decal arrives: the 500th fills the last record, and the
    // 501st finds the index at 500 and takes record 0.
    if (m_writeIndex[r] >= kRingSize) {
        m_writeIndex[r] = 0;
        m_wrapped[r] = true;
    }
    XDecal& decal = Ring(additive)[m_writeIndex[r]];
    // Resetting a reused record also draws a new variant for it.
    if (m_wrapped[r])
        decal.Reset();
    ++m_writeIndex[r];

    Vec3 right;
    constexpr float kFlat = 0.001f;
    // For a normal along +z the vector built in the other branch would shrink to almost nothing
    // and could not be normalised, so 'right' is taken straight from the angle in the xy plane.
    if (std::fabs(normal.x) <= kFlat && std::fabs(normal.y) <= kFlat && std::fabs(normal.z - 1.0f) <= kFlat) {
        const float angle = RandomAngle();
        right = Vec3(std::cos(angle), std::sin(angle), 0.0f);
    } else {
        // This vector is perpendicular to the normal (their dot product is 0), and turning it
        // about the normal keeps it so.
        right = Vec3(normal.y, -normal.x, 0.0f);
        right.Rotate(QuaternionRotationAxis(normal, RandomAngle()));
    }
    Vec3 rows[3] = {right, normal, Cross(right, normal)};
    decal.matrix = Mat4();
    for (int i = 0; i < 3; ++i)
        decal.matrix.SetRow(i, rows[i].Normalize() * size);
    // The lift does not scale with size, but it does with the normal's length, so a unit normal is
    // expected. With an object given, position and normal must be in the space of the object, or
    // of the bone if one is used, because GetDrawMatrix applies that frame on top.
    decal.matrix.SetTranslation(position + normal * kLift);

    decal.texture = texture;
    decal.object = handle;
    decal.subMesh = subMesh;
    decal.bone = bone;
    decal.twoSided = twoSided;
    decal.active = true;
}

int XDecalMgr::GetLiveCount(bool additive) const
{
    const int r = additive ? 1 : 0;
    return m_wrapped[r] ? kRingSize : m_writeIndex[r];
}

const XDecal& XDecalMgr::GetDecal(bool additive, int index) const
{
    static const XDecal kEmpty;
    return index >= 0 && index < kRingSize ? Ring(additive)[index] : kEmpty;
}

// On false 'out' may be left unset, so callers must skip the record.
bool XDecalMgr::GetDrawMatrix(const XDecal& decal, Mat4& out) const
{
    if (!decal.active || !decal.texture)
        return false;
    if (!decal.object) {
        if (decal.subMesh && !IsSubMeshDrawn(decal.subMesh, nullptr))
            return false;
        out = decal.matrix;
        return true;
    }
    // The handle is resolved anew on each call; an object that is gone yields null and the decal
    // is not drawn.
    const XSceneObject* object = decal.object.Resolve();
    if (!object || !object->IsVisible())
        return false;
    const XMeshObject* meshObject = object->GetMeshObject();
    if (decal.subMesh && !IsSubMeshDrawn(decal.subMesh, meshObject))
        return false;
    Mat4 frame;
    const XSkeleton* skeleton = meshObject ? meshObject->GetSkeleton() : nullptr;
    // A failed bone lookup hides the decal rather than falling back to the object's matrix, whose
    // space its own matrix was not built in.
    if (skeleton && decal.bone != -1) {
        if (!skeleton->GetBoneWorldMatrix(decal.bone, frame))
            return false;
    } else if (!m_objects || !m_objects->GetWorldMatrix(object, frame)) {
        return false;
    }
    // Row-vector order: the decal's placement first, then the frame it sticks to.
    out = decal.matrix * frame;
    return true;
}

void XDecalMgr::RenderDecals(bool additive)
{
    const int live = GetLiveCount(additive);
    XGraphics* graphics = g_pGraphics;
    if (live == 0 || !graphics || !XEffect_Basic::Record().GetEffect())
        return;
    graphics->SetRenderStateBlock(0);
    XEffect_Basic::SelectTechnique();
    graphics->SetRenderState(XRS_ZENABLE, 1);
    graphics->SetBlendMode(additive ? 1 : 0, false);
    graphics->SetSamplerAddressMode(0, GFX_TADDRESS_CLAMP, false);
    graphics->SetStreamSourceOffset(0, m_vertexBuffer, 0, kVertexStride);
    graphics->SetFVF(kDecalFvf);
    XEffect_Basic::BeginDraw(true, true, false);
    // Forgets the texture of the previous call, so the first decal drawn sets its own. After that,
    // runs of decals with the same texture skip the change.
    m_lastTexture = nullptr;

    const Mat4 viewProjection = XEffectSteps::View().GetViewProjection();
    const XDecal* ring = Ring(additive);
    for (int i = 0; i < live; ++i) {
        const XDecal& decal = ring[i];
        Mat4 world;
        if (!GetDrawMatrix(decal, world))
            continue;
        XEffect_Basic::SetTransforms(world * viewProjection, world);
        graphics->SetRenderState(XRS_CULLMODE, decal.twoSided ? GFX_CULL_NONE : GFX_CULL_CCW);
        if (decal.texture != m_lastTexture) {
            XEffect_Basic::SetTexture(decal.texture ? decal.texture->GetD3DTexture(0) : nullptr);
            m_lastTexture = decal.texture;
        }
        // Transforms and texture were changed after BeginDraw, so they must be committed before
        // the draw.
        XEffect_Basic::CommitChanges();
        // Two strip triangles use the variant's four vertices, for variant 5 those from 20 to 23.
        graphics->DrawPrimitive(GFX_PT_TRIANGLESTRIP, decal.firstVertex, 2);
    }
    XEffect_Basic::EndDraw();
    graphics->SetStreamSource(0, nullptr);
}

// Must run while the object still has a handle, as records are matched by it. The live count does
// not shrink; inactive records are skipped when drawing.
void XDecalMgr::RemoveObjectDecals(const XSceneObject* object)
{
    const XObjectHandle handle = XObjectHandle::Of(object);
    if (!handle)
        return;
    for (int r = 0; r < 2; ++r) {
        XDecal* ring = Ring(r == 1);
        const int live = GetLiveCount(r == 1);
        for (int i = 0; i < live; ++i)
            if (ring[i].object == handle)
                ring[i].active = false;
    }
}

// Resetting every record, not just the indices, drops the texture, object and sub-mesh references
// they held.
void XDecalMgr::Clear()
{
    for (int r = 0; r < 2; ++r) {
        m_writeIndex[r] = 0;
        m_wrapped[r] = false;
    }
    for (XDecal& decal : m_modulated)
        decal.Reset();
    for (XDecal& decal : m_additive)
        decal.Reset();
}
