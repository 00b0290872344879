/*
 * Draws the sky cube around the camera's eye and sends fog density to the device. The sky box gets
 * its texture and vertex buffer in Activate and gives both up in Deactivate; Draw needs both and
 * skips the cube otherwise. Cube geometry comes from constant tables, turned to Z-up once when the
 * buffer is filled. The fog object works by a changed flag instead: trait changes and SetActive
 * raise it, and the next Draw with a graphics object sends the density and lowers it.
 */
#include "scene/XSkyBox.h"

#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XGraphics.h"
#include "render/XTexture.h"
#include "render/XVertexBuffer.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XScene.h"
#include "scene/XSceneBasicEffect.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"

#include <cstring>

namespace {

constexpr int kTexturesPathKind = RESOURCE_PATH_TEXTURES;
constexpr uint32_t kCullClockwise = 2;
constexpr uint32_t kAddressClamp = 3;
constexpr int kSkyRenderStateBlock = 2;

// Corners of each face before the turn to Z-up, each a strip of four.
constexpr float kFaceCorners[XSkyBox::kFaceCount][4][3] = {
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}, {-1, -1, 1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}, {1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}},
};
// Shared by the six faces and indexed by corner, so the corners of each face must keep the same
// strip order.
constexpr float kCornerUvs[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};
// The cube's z faces were authored swapped against the texture's.
constexpr int kTextureFaceOf[XSkyBox::kFaceCount] = {0, 1, 2, 3, 5, 4};

// Scales the unit corners to two units from the centre on each axis; the remaining elements keep
// Mat4's defaults.
Mat4 SkyScaling()
{
    Mat4 m;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 2.0f;
    return m;
}

}  // namespace

// ---- XSkyBox ----------------------------------------------------------------------------------

XSkyBox::XSkyBox()
    : m_skyMatrix(SkyScaling())
{
    SetTraitDefaults();
}

XSkyBox::~XSkyBox()
{
    // Covers an object destroyed while still active; after Deactivate both members are already
    // null.
    ReleaseTexture();
    delete m_vertexBuffer;
}

const XTraitAttributeLink& XSkyBox::ClassTraits()
{
    using C = XSkyBox;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TDefaultTraitAttributes{"SkyBox.Center", &C::m_center, Vec3(0.0f, 0.0f, 0.0f)},
        TDefaultTraitAttributes{"SkyBox.Texture", &C::m_textureName, nullptr},
        TColorTraitAttributes{"SkyBox.Color", &C::m_color, XColorDWord(0xFFFFFFFFu)},
    };
    return traits.Link();
}

void XSkyBox::PostLoad()
{
    XSceneObject::PostLoad();
    m_skyMatrix.SetTranslation(m_center);
}

void XSkyBox::Activate()
{
    XSceneObject::Activate();
    LoadTexture();
    // The colour is baked into the vertices here, so a new "SkyBox.Color" does not show until the
    // buffer is rebuilt by a Deactivate and Activate.
    if (!m_vertexBuffer) {
        XColoredTexturedVertex vertices[kVertexCount];
        BuildVertices(vertices, m_color.Get().value);
        m_vertexBuffer = new XVertexBuffer(sizeof(XColoredTexturedVertex), kVertexCount, g_pGfxDevice != nullptr);
        if (void* data = m_vertexBuffer->Lock()) {
            std::memcpy(data, vertices, sizeof(vertices));
            m_vertexBuffer->Unlock();
        }
    }
}

void XSkyBox::Deactivate()
{
    XSceneObject::Deactivate();
    ReleaseTexture();
    delete m_vertexBuffer;
    m_vertexBuffer = nullptr;
}

void XSkyBox::ReleaseTexture()
{
    // The resource is released by hash, not by pointer, so m_textureHash must stay paired with
    // m_texture. Both are reset together, which makes a second call harmless.
    if (m_texture)
        XResourceMgr::GetInstance().ReleaseResource(m_textureHash, false);
    m_texture = nullptr;
    m_textureHash = 0;
}

bool XSkyBox::LoadTexture()
{
    // The old texture goes first, so an empty name or a failed load leaves the sky box with none
    // rather than with the previous one.
    ReleaseTexture();
    const char* name = m_textureName.Get().GetText();
    if (!name || !*name)
        return false;
    uint32_t hash = 0;
    void* data = XResourceMgr::GetInstance().LoadResource(RESOURCE_SKYBOX_TEXTURE, name, kTexturesPathKind, "1", &hash);
    m_texture = static_cast<XTextureSkyBox*>(data);
    m_textureHash = m_texture ? hash : 0;
    return m_texture != nullptr;
}

void XSkyBox::FollowCamera(const XSceneCamera* camera)
{
    const Vec3 offset = camera ? camera->GetViewReferencePoint() : Vec3();
    // Sets the translation afresh from the centre each time, so repeated calls do not accumulate;
    // a null camera leaves the box at its centre.
    m_skyMatrix.SetTranslation(m_center.Get() + offset);
}

void XSkyBox::BuildVertices(XColoredTexturedVertex (&out)[kVertexCount], uint32_t colour)
{
    for (int face = 0; face < kFaceCount; ++face) {
        for (int corner = 0; corner < 4; ++corner) {
            const float* p = kFaceCorners[face][corner];
            XColoredTexturedVertex& v = out[face * 4 + corner];
            // +90 degrees about X: Y-up to Z-up.
            v.x = p[0];
            // The turn maps (x, y, z) to (x, -z, y): the first corner (-1, 1, -1) becomes (-1, 1,
            // 1), so the old up axis y ends in z.
            v.y = -p[2];
            v.z = p[1];
            v.colour = colour;
            v.u = kCornerUvs[corner][0];
            v.v = kCornerUvs[corner][1];
        }
    }
}

int XSkyBox::TextureFaceOf(int face)
{
    // Faces 4 and 5 trade places, the others map to themselves, and an index out of range falls
    // back to face 0.
    return face >= 0 && face < kFaceCount ? kTextureFaceOf[face] : 0;
}

void XSkyBox::Draw()
{
    XGraphics* graphics = g_pGraphics;
    if (!m_texture || !m_vertexBuffer || !graphics)
        return;
    XSceneHost& host = XScene::Host();
    const XSceneCamera* camera = host.GetCurrentCamera();
    XSceneBasicEffect* effect = host.GetBasicEffect();
    graphics->SetRenderStateBlock(kSkyRenderStateBlock);
    if (effect)
        effect->SelectTechnique();
    graphics->SetRenderState(XRS_CULLMODE, kCullClockwise);
    // Without the depth test the cube paints over whatever is already in the target, so the sky
    // has to be drawn before the world.
    graphics->SetRenderState(XRS_ZENABLE, 0);
    graphics->SetBlendMode(-1, false);
    // Clamping stops filtering at a face's border from blending in texels of the opposite edge,
    // which would show as seams along the cube.
    graphics->SetSamplerAddressMode(0, kAddressClamp, false);
    // Checked only after the states are set, so a call without a camera or effect still changes
    // the device state.
    if (!camera || !effect)
        return;

    Mat4 world = m_skyMatrix;
    // Replaces the translation in a copy, so only the scaling of m_skyMatrix reaches the picture.
    // Moving with the eye keeps the faces at a constant distance, with no parallax.
    world.SetTranslation(camera->GetPosition());
    graphics->SetStreamSource(0, m_vertexBuffer);
    graphics->SetFVF(XColoredTexturedVertex::kFvf);
    effect->SetMatrices(world, world * camera->GetViewProjection());
    effect->Begin(true, true, false);
    for (int face = 0; face < kFaceCount; ++face) {
        effect->SetDiffuseTexture(m_texture->GetD3DTexture(TextureFaceOf(face)));
        // The texture changes between Begin and End, so it must be committed before each draw to
        // take effect.
        effect->CommitChanges();
        // Four strip vertices make two triangles; face 3, for example, starts at vertex 12.
        graphics->DrawPrimitive(GFX_PT_TRIANGLESTRIP, face * 4, 2);
    }
    effect->End();
    // Unbinds the buffer so that the stream does not keep referring to it once Deactivate deletes
    // it.
    graphics->SetStreamSource(0, nullptr);
}

// ---- XFogObject -------------------------------------------------------------------------------

XFogObject::XFogObject()
{
    SetTraitDefaults();
    // Cleared after the defaults are written, so a new fog object sends nothing until a trait
    // changes or SetActive(true) is called.
    m_changed = false;
}

XFogObject::~XFogObject() = default;

const XTraitAttributeLink& XFogObject::ClassTraits()
{
    using C = XFogObject;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        TDefaultTraitAttributes{"Fog.Density", &C::m_density, 0.5f},
        TColorTraitAttributes{"Fog.Color", &C::m_color, XColorDWord(0xFF808080u)},
        TDefaultTraitAttributes{"Fog.Near", &C::m_near, 10.0f},
        TDefaultTraitAttributes{"Fog.Far", &C::m_far, 100.0f},
    };
    return traits.Link();
}

void XFogObject::OnTraitChanged(void* member)
{
    XSceneObject::OnTraitChanged(member);
    m_changed = true;
}

void XFogObject::SetActive(bool active)
{
    m_active = active;
    // The device may hold another fog object's density by now, so becoming current forces a resend
    // even with unchanged settings.
    if (active)
        m_changed = true;
}

void XFogObject::Draw()
{
    // The flag survives a call without graphics, so the settings go out on a later Draw. The
    // default density 0.5 gives 0.0005 for the point-size state, before negation.
    if (!m_changed || !g_pGraphics)
        return;
    m_changed = false;
    g_pGraphics->SetRenderStateFloat(XRS_FOGDENSITY, m_density);
    g_pGraphics->SetNegatedPointSize(m_density / 1000.0f);
}
