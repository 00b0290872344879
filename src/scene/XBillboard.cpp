/*
 * Turns a textured quad toward the camera and draws it. Activate loads the texture and makes the
 * vertex buffer. SetupPrimitives then queues a draw record and rebuilds the four corners from the
 * camera as it stands, and Render later draws them through Draw. The two steps share the vertex
 * buffer, so Draw shows whatever SetupPrimitives wrote last. SetTexture and ReleaseTexture keep
 * the texture pointer, its hash and the has-texture flag in step; Deactivate gives the texture
 * back, while the buffer lives until the destructor.
 */
#include "scene/XBillboard.h"

#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "render/XGraphics.h"
#include "render/XRenderItem.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XScene.h"
#include "scene/XSceneBasicEffect.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kTexturesPathKind = RESOURCE_PATH_TEXTURES;
constexpr uint32_t kCullNone = 1;
constexpr uint32_t kAddressWrap = 1;
constexpr int kBillboardRenderStateBlock = 6;
constexpr float kAxisEpsilon = 0.0001f;
const Vec3 kWorldUp(0.0f, 0.0f, 1.0f);

// One UV per corner, in the order of BuildCorners: u is 0 on the +right side and 1 on the -right
// side, v is 0 on the +up edge and 1 on the -up edge. Both orders must change together.
constexpr float kCornerUvs[XBillboard::kVertexCount][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};

bool NearlyZero(const Vec3& v)
{
    // Tested per component: (0, 0.00005, 0) counts as zero, while (0, 0.001, 0) does not and can
    // still be normalized.
    return std::fabs(v.x) <= kAxisEpsilon && std::fabs(v.y) <= kAxisEpsilon && std::fabs(v.z) <= kAxisEpsilon;
}

}  // namespace

XBillboardAxes ComputeBillboardAxes(EALIGN_BILLBOARD_TYPE align, const Vec3& axis, const Vec3& position,
                                    const XSceneCamera& camera)
{
    const Vec3 eye = camera.GetEyePosition();
    Vec3 dir = (eye - position).Normalized();
    XBillboardAxes axes;
    switch (align) {
    case ALIGN_BILLBOARD_SAME_AS_CAMERA:
        // Taken from the camera alone, so the billboard's position plays no part and the quad
        // rolls with the view.
        axes.right = (-camera.GetViewAxis(0)).Normalized();
        axes.up = camera.GetViewAxis(1);
        break;
    case ALIGN_BILLBOARD_VERTICAL_PARALLEL_TO_CAMERA:
        // Replaces the direction to this billboard with the camera's own viewing line, so all
        // upright billboards of this kind stay parallel to each other.
        dir = (eye - camera.GetViewReferencePoint()).Normalized();
        axes.up = kWorldUp;
        axes.right = Cross(dir, axes.up).Normalized();
        break;
    case ALIGN_BILLBOARD_VERTICAL_FACE_TO_CAMERA:
        axes.up = kWorldUp;
        axes.right = Cross(dir, axes.up).Normalized();
        break;
    case ALIGN_BILLBOARD_ARBITRARY_AXIS:
        // A zero axis has no direction to normalize, so world up stands in for it.
        axes.up = NearlyZero(axis) ? kWorldUp : axis.Normalized();
        axes.right = Cross(dir, axes.up).Normalized();
        break;
    case ALIGN_BILLBOARD_FACE_TO_CAMERA:
    default:
        // With the eye along +x, dir is (1, 0, 0), right becomes (0, -1, 0) and up comes out as
        // (0, 0, 1). Above or below the eye's height, up tilts so that the quad stays square to
        // dir.
        axes.right = Cross(dir, kWorldUp).Normalized();
        axes.up = Cross(axes.right, dir);
        break;
    }
    return axes;
}

XBillboard::XBillboard()
{
    SetTraitDefaults();
}

XBillboard::~XBillboard()
{
    ReleaseTexture();
    delete m_vertexBuffer;
}

const XTraitAttributeLink& XBillboard::ClassTraits()
{
    using C = XBillboard;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Billboard.Texture filename", &C::m_textureName, nullptr},
        XEnumTraitAttribute{"Billboard.Align", &C::m_align, ALIGN_BILLBOARD_FACE_TO_CAMERA},
        XVec2TraitAttribute{"Billboard.Size", &C::m_size, Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f), Vec2(100.0f, 100.0f)},
        XVec3TraitAttribute{"Billboard.Axis", &C::m_axis, Vec3(0.0f, 0.0f, 1.0f), Vec3(-1.0f, -1.0f, -1.0f),
                            Vec3(1.0f, 1.0f, 1.0f)},
        XEnumTraitAttribute{"Render.Blend Mode", &C::m_blendMode, BLEND_MODE_NONE},
        XEnumTraitAttribute{"AnimationUV.Type", &C::m_uvType, ANIMUV_NONE},
        TDefaultTraitAttributes{"AnimationUV.Speed", &C::m_uvSpeed, 0.0f},
        TDefaultTraitAttributes{"AnimationUV.NumTilesU", &C::m_uvTilesU, 1},
        TDefaultTraitAttributes{"AnimationUV.NumTilesV", &C::m_uvTilesV, 1},
    };
    return traits.Link();
}

void XBillboard::Load(XFile& stream)
{
    XPlacedObject::Load(stream);
    // The animation settings are copied after the base load, once the traits hold the loaded
    // values; later trait changes do not reach the copies.
    m_uvAnimType = m_uvType;
    m_uvAnimSpeed = m_uvSpeed;
    m_uvAnimTilesU = m_uvTilesU;
    m_uvAnimTilesV = m_uvTilesV;
}

void XBillboard::Activate()
{
    XPlacedObject::Activate();
    const char* name = m_textureName.Get().GetText();
    if (name && *name)
        SetTexture(name, true);
    // Made once and kept through deactivation, so a second activation uses the same buffer again.
    if (!m_vertexBuffer)
        m_vertexBuffer = new XVertexBuffer(sizeof(XColoredTexturedVertex), kVertexCount, g_pGfxDevice != nullptr);
    // Zero means not started; the next SetupPrimitives that finds a camera takes a new start time.
    m_uvStartTime = 0.0f;
}

void XBillboard::Deactivate()
{
    XPlacedObject::Deactivate();
    ReleaseTexture();
    // Without dropping the name, the next Activate would find it equal in SetTexture and return
    // with no texture loaded.
    m_textureInUse = "";
}

void XBillboard::ReleaseTexture()
{
    if (m_texture)
        XResourceMgr::GetInstance().ReleaseResource(m_textureHash, false);
    m_texture = nullptr;
    m_textureHash = 0;
    m_hasTexture = false;
}

void XBillboard::SetTexture(const char* name, bool)
{
    if (!name)
        name = "";
    if (std::strcmp(name, m_textureInUse.GetText() ? m_textureInUse.GetText() : "") == 0)
        return;
    // Only the texture changes: the billboard stays active with its buffer and animation.
    ReleaseTexture();
    // Stored before the load, so a name that fails to load is not tried again on each call, only
    // after another name or a deactivation.
    m_textureInUse = name;
    if (!*name)
        return;
    uint32_t hash = 0;
    void* data = XResourceMgr::GetInstance().LoadResource(RESOURCE_TEXTURE, name, kTexturesPathKind, nullptr, &hash);
    m_texture = static_cast<XTexture*>(data);
    m_textureHash = m_texture ? hash : 0;
    m_hasTexture = m_texture != nullptr;
}

void XBillboard::BuildCorners(const XBillboardAxes& axes, const Vec2& size, Vec3 (&out)[kVertexCount])
{
    // Half extents: size (2, 1) with right (0, -1, 0) and up (0, 0, 1) gives w = (0, -1, 0) and h
    // = (0, 0, 0.5), so corner 0 is (0, -1, -0.5).
    const Vec3 w = axes.right * (size.x * 0.5f);
    const Vec3 h = axes.up * (size.y * 0.5f);
    out[0] = w - h;
    out[1] = -w - h;
    out[2] = w + h;
    out[3] = -w + h;
}

void XBillboard::SetupPrimitives()
{
    XScene* scene = XScene::Current();
    if (!IsVisible() || !scene)
        return;
    XSceneHost& host = scene->GetHost();
    const XSceneCamera* camera = host.GetCurrentCamera();
    if (!camera)
        return;
    // Latched ahead of the distance and texture tests, so the clock starts even while nothing is
    // drawn. The lower bound keeps a start at game time 0 from reading as not started.
    if (!(m_uvStartTime > 0.0f))
        m_uvStartTime = std::fmax(host.GetGameTime(), 1e-6f);

    const Vec3 position = GetPosition();
    const float d2 = DistanceSquared(position, camera->GetEyePosition());
    // Squared values save a root: an offset of (60, 80, 0) gives 3600 + 6400 = 10000 and is
    // already too far.
    if (d2 >= kDrawDistanceSquared && !host.IsInterfaceDrawOverride())
        return;
    if (!m_hasTexture)
        return;

    XSceneDrawQueues& queues = scene->GetQueues();
    queues.objects.Add(this);
    XRenderItem record;
    record.owner = this;
    record.texture = m_texture ? m_texture->GetD3DTexture(0) : nullptr;
    record.depth = d2;
    record.firstInOrder = m_hasTexture;
    queues.Add(record);

    // The corners are offsets from the billboard's origin; the world matrix set in Draw places
    // them.
    const XBillboardAxes axes = ComputeBillboardAxes(m_align, m_axis, position, *camera);
    Vec3 corners[kVertexCount];
    BuildCorners(axes, m_size, corners);
    for (int i = 0; i < kVertexCount; ++i) {
        m_vertices[i] = {corners[i].x, corners[i].y, corners[i].z, 0xFFFFFFFFu, kCornerUvs[i][0], kCornerUvs[i][1]};
    }
    WriteVertexBuffer();
}

void XBillboard::WriteVertexBuffer()
{
    if (!m_vertexBuffer)
        return;
    // When the lock gives no memory, the buffer keeps its earlier corners.
    if (void* data = m_vertexBuffer->Lock()) {
        std::memcpy(data, m_vertices, sizeof(m_vertices));
        m_vertexBuffer->Unlock();
    }
}

void XBillboard::Render(XRenderItem*, int)
{
    Draw();
}

void XBillboard::Draw()
{
    XGraphics* graphics = g_pGraphics;
    if (!m_texture || !graphics)
        return;
    XSceneHost& host = XScene::Host();
    const XSceneCamera* camera = host.GetCurrentCamera();
    XSceneBasicEffect* effect = host.GetBasicEffect();
    graphics->SetRenderStateBlock(kBillboardRenderStateBlock);
    if (effect)
        effect->SelectTechnique();
    graphics->SetRenderState(XRS_CULLMODE, kCullNone);
    graphics->SetRenderState(XRS_ZENABLE, 1);
    graphics->SetBlendMode(m_blendMode, false);
    graphics->SetSamplerAddressMode(0, kAddressWrap, false);
    // The render states above are set even when this returns without drawing.
    if (!camera || !effect || !m_vertexBuffer)
        return;

    const Mat4& world = GetPlacement().matrix;
    graphics->SetStreamSource(0, m_vertexBuffer);
    graphics->SetFVF(XColoredTexturedVertex::kFvf);
    effect->SetMatrices(world, world * camera->GetViewProjection());
    effect->SetDiffuseTexture(m_texture->GetD3DTexture(0));
    // The UV animation's transform comes with the animated-UV records; until then it is fixed.
    effect->SetTextureTransform(Mat4());
    effect->Begin(true, true, true);
    // Four strip vertices make two triangles, 0-1-2 and 1-2-3, which share the edge between
    // corners 1 and 2.
    graphics->DrawPrimitive(GFX_PT_TRIANGLESTRIP, 0, 2);
    effect->End();
    // Unbinds the buffer, which belongs to this billboard and is deleted with it.
    graphics->SetStreamSource(0, nullptr);
}
