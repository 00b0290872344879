// Turning the living particles of one emitter into quads in the manager's shared arrays and
// drawing them through the definition's particle-system effect.

#include "fx/XEffect_ParticleSystem.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"

#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"
#include "render/XRenderItem.h"
#include "render/XVertexDecl.h"
#include "scene/XScene.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTiny = 1.1754944e-38f;

Vec3 Normal(const Vec3& v)
{
    return v * (1.0f / (v.Length() + kTiny));
}

bool IsDegenerate(const Vec3& v)
{
    return !(std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f || std::fabs(v.z) > 0.0001f);
}

// A channel as a byte; not a number counts as 0.
uint32_t ToByte(float x)
{
    if (x >= 1.0f)
        return 255;
    if (!(x > 0.0f))
        return 0;
    return static_cast<uint32_t>(x * 255.0f + 0.5f);
}

Vec3 Hadamard(const Vec3& a, const Vec3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// v turned by the angle whose cosine and sine are given about the unit axis k (Rodrigues).
Vec3 RotateAbout(const Vec3& v, const Vec3& k, float c, float s)
{
    return v * c + Cross(k, v) * s + k * (Dot(k, v) * (1.0f - c));
}

Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float angle)
{
    return RotateAbout(v, Normal(axis), std::cos(angle), std::sin(angle));
}

// The rectangle of tile k of an NU x NV grid.
XParticleRect TileRect(uint32_t k, int tilesU, int tilesV)
{
    if (tilesU <= 1 && tilesV <= 1)
        return XParticleRect();
    const int nu = std::max(tilesU, 1);
    const int nv = std::max(tilesV, 1);
    const unsigned index = k;
    const unsigned column = index % static_cast<unsigned>(nu);
    const unsigned row = (index / static_cast<unsigned>(nu)) % static_cast<unsigned>(nv);
    return {static_cast<float>(column) / static_cast<float>(nu), static_cast<float>(row) / static_cast<float>(nv),
            static_cast<float>(column + 1) / static_cast<float>(nu),
            static_cast<float>(row + 1) / static_cast<float>(nv)};
}

// A tile number from a float: negative or not a number gives tile 0.
uint32_t TileIndex(float k)
{
    return k > 0.0f && k < 4.0e9f ? static_cast<uint32_t>(k) : 0u;
}

} // namespace

Vec3 XParticleEmitter::ParentScale() const
{
    if (!GetParent())
        return Vec3(1.0f, 1.0f, 1.0f);
    const Mat4& m = GetParent()->GetWorldMatrix();
    return {m.GetRow(0).Length(), m.GetRow(1).Length(), m.GetRow(2).Length()};
}

uint32_t XParticleEmitter::ComputeParticleColor(XParticleRecord& p, bool boneTraversal)
{
    const XParticle& d = *m_definition;
    XColorFloat c = d.color.Get();
    float alpha;
    if (boneTraversal && p.boneIndex == 0) {
        alpha = 0.0f;
    } else if (p.life >= XParticle::kEndlessLife) {
        alpha = p.opacity;
    } else {
        const float f = p.age / p.life;
        const float endTime = d.colorEndTime.Get();
        if (d.colorEndUse.Get() && f > endTime) {
            const float t = endTime < 1.0f ? (f - endTime) / (1.0f - endTime) : 1.0f;
            const XColorFloat e = d.colorEnd.Get();
            c.r += (e.r - c.r) * t;
            c.g += (e.g - c.g) * t;
            c.b += (e.b - c.b) * t;
        }
        const float fadeInTime = d.fadeInTime.Get();
        const float fadeOutTime = d.fadeOutTime.Get();
        if (d.fadeIn.Get() && f < fadeInTime)
            alpha = p.opacity * f / fadeInTime;
        else if (d.fadeOut.Get() && f > fadeOutTime)
            alpha = fadeOutTime < 1.0f ? p.opacity * (1.0f - (f - fadeOutTime) / (1.0f - fadeOutTime)) : 0.0f;
        else
            alpha = p.opacity;
    }
    if (d.opacityInherited.Get())
        alpha *= m_inheritedOpacity;
    if (d.uvTileBlend.Get())
        alpha *= p.tileBlend;
    for (XParticleEmitter* attached : p.attached)
        if (attached)
            attached->SetInheritedOpacity(alpha);
    p.colour = ToByte(alpha) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
    return p.colour;
}

XParticleRect XParticleEmitter::GetParticleTileRect(XParticleRecord& p, bool secondDraw)
{
    const XParticle& d = *m_definition;
    const int nu = d.uvTilesU.Get();
    const int nv = d.uvTilesV.Get();
    if (d.uvRandomTile.Get())
        return TileRect(p.random, nu, nv);
    if (d.uvScaled.Get() && d.uvType.Get() == ANIMUV_TILED) {
        const float x = p.life > 0.0f ? p.age / p.life : 0.0f;
        if (d.uvTileBlend.Get()) {
            if (nu <= 1 && nv <= 1) {
                p.tileBlend = 1.0f;
                return XParticleRect();
            }
            const float y = x * (d.uvSpeed.Get() * static_cast<float>(nu) * static_cast<float>(nv) - 1.0f);
            p.tileBlend = 1.0f - (y - std::floor(y));
            return TileRect(TileIndex(secondDraw ? std::ceil(y) : std::floor(y)), nu, nv);
        }
        return TileRect(TileIndex(std::floor(x * static_cast<float>(nu) * static_cast<float>(nv))), nu, nv);
    }
    return m_definition->GetUVAnimation().tileRect;
}

bool XParticleEmitter::WriteQuad(const Vec3& c, const Vec3& s, const Vec3& normal, const Vec3& lPlusW,
                                 const Vec3& lMinusW, uint32_t colour, const XParticleRect& r)
{
    if (m_quadCount >= XParticleMgr::kMaxQuads)
        return false;
    XParticleMgr& manager = XParticleMgr::Instance();
    const Vec3 a = Hadamard(s, lMinusW);
    const Vec3 b = Hadamard(s, lPlusW);
    const Vec3 corners[4] = {c - a, c + b, c - b, c + a};
    const float us[4] = {r.u0, r.u1, r.u0, r.u1};
    const float vs[4] = {r.v0, r.v0, r.v1, r.v1};
    const int base = m_writePosition;
    for (int i = 0; i < 4; ++i) {
        if (m_normalLayout) {
            manager.GetNormalVertices()[base + i] = {corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y,
                                                     normal.z, colour, us[i], vs[i]};
        } else {
            manager.GetVertices()[base + i] = {corners[i].x, corners[i].y, corners[i].z, colour, us[i], vs[i]};
        }
    }
    ++m_quadCount;
    m_writePosition += 4;
    return true;
}

void XParticleEmitter::RewriteQuad(uint32_t colour, const XParticleRect& r)
{
    XParticleMgr& manager = XParticleMgr::Instance();
    const float us[4] = {r.u0, r.u1, r.u0, r.u1};
    const float vs[4] = {r.v0, r.v0, r.v1, r.v1};
    for (int i = 0; i < 4; ++i) {
        if (m_normalLayout) {
            XParticleVertexNormal& v = manager.GetNormalVertices()[m_writePosition + i];
            v.colour = colour;
            v.u = us[i];
            v.v = vs[i];
        } else {
            XParticleVertex& v = manager.GetVertices()[m_writePosition + i];
            v.colour = colour;
            v.u = us[i];
            v.v = vs[i];
        }
    }
    m_writePosition += 4;
}

int XParticleEmitter::WriteQuads(const XSceneCamera* camera)
{
    m_quadCount = 0;
    m_writePosition = 0;
    if (!m_definition || !m_particles || !XParticleMgr::Instance().GetVertices())
        return 0;
    XParticle& d = *m_definition;
    m_normalLayout = d.UsesRefraction();
    XAnimationUV& animation = d.GetUVAnimation();
    const bool tiled = d.uvType.Get() == ANIMUV_TILED;
    const bool blendNext = tiled && d.uvTileBlend.Get() && !d.uvScaled.Get();
    if (animation.speed > 0.0f)
        animation.Update(m_frameTime, blendNext);
    const XParticleRect shared = animation.tileRect;
    const float w = animation.frameTime > 0.0f ? 1.0f - animation.timer / animation.frameTime : 1.0f;
    const bool perParticle = d.uvRandomTile.Get() || (d.uvScaled.Get() && tiled);
    const Vec3 s = ParentScale();
    const bool boneTraversal = m_boneTraversal != 0;
    const bool dropped = d.drop.Get();
    const float a = d.aspectRatio.Get();
    const float vf = d.aspectVelocityFactor.Get();

    Mat4 inverse;
    if (!dropped)
        GetInverseMatrix(inverse);
    Vec3 eye = camera ? camera->GetEyePosition() : Vec3();
    if (!dropped)
        eye = Vec3TransformCoord(eye, inverse);

    const int orient = d.orient.Get();
    // shared per-draw vectors
    Vec3 right(1.0f, 0.0f, 0.0f);
    Vec3 up(0.0f, 1.0f, 0.0f);
    Vec3 forward(0.0f, 0.0f, 1.0f);
    if (camera && !XScene::Host().IsInterfaceMenuMode()) {
        right = Normal(camera->GetViewAxis(0));
        up = Normal(camera->GetViewAxis(1));
        forward = Normal(Cross(up, right));
    }
    if (!dropped) {
        right = Normal(Vec3TransformNormal(right, inverse));
        up = Normal(Vec3TransformNormal(up, inverse));
        forward = Normal(Vec3TransformNormal(forward, inverse));
    }
    const Vec3 flatD = Normal(m_direction);
    const Vec3 g = (m_inheritedVelocity.x == 0.0f && m_inheritedVelocity.y == 0.0f && m_inheritedVelocity.z == 0.0f)
                       ? Vec3(0.1f, 0.0f, 0.0f)
                       : m_inheritedVelocity;
    const Vec3 flatA = Normal(Cross(flatD, Normal(g)));
    const Vec3 flatB = Normal(Cross(flatD, flatA));
    const Vec3 origin = dropped ? GetPosition() : Vec3();
    m_kiteSignSet = false;

    for (int i = 0; i < m_slotCount; ++i) {
        XParticleRecord& p = m_particles[i];
        if (!p.IsLiving())
            continue;
        const Vec3 c = boneTraversal ? p.bonePosition : p.position;
        const float size = p.size;
        Vec3 length;
        Vec3 width;
        Vec3 normal;
        if (orient == PARTICLE_ORIENT_VELOCITY) {
            const Vec3 dir = IsDegenerate(p.velocity) ? Vec3(0.0f, 0.0f, 1.0f) : Normal(p.velocity);
            length = dir * (a * size);
            width = Normal(Cross(dir, c - eye)) * size;
            normal = Normal(Cross(dir, width));
        } else if (d.spherical.Get()) {
            const Vec3 l = dropped ? c - GetPosition() : c;
            const Vec3 u = Normal(RotateAbout(Vec3(l.y, -l.x, 0.0f), l, p.spinAngle));
            length = u * (a * size);
            width = Normal(Cross(l, u)) * size;
            normal = Normal(Cross(length, width));
        } else if (orient == PARTICLE_ORIENT_BILLBOARD) {
            const float c = std::cos(p.spinAngle);
            const float sn = std::sin(p.spinAngle);
            length = RotateAbout(right, forward, c, sn) * (a * size);
            width = RotateAbout(up, forward, c, sn) * size;
            normal = forward;
        } else if (orient == PARTICLE_ORIENT_FAN || orient == PARTICLE_ORIENT_KITE ||
                   orient == PARTICLE_ORIENT_CYLINDER) {
            const Vec3 r = c - origin;
            const Vec3 m = IsDegenerate(r) ? Vec3(0.0f, 0.0f, 1.0f) : Normal(r);
            if (orient == PARTICLE_ORIENT_FAN) {
                length = m * (a * size);
                width = Normal(Cross(m, c - eye)) * size;
            } else {
                // The tangent's sign follows the previous quad of the draw, (m.y, -m.x) first.
                Vec3 t(m.y, -m.x, 0.0f);
                if (m_kiteSignSet && m_kiteSameSign)
                    t = Vec3(-m.y, m.x, 0.0f);
                length = t * (a * size);
                m_kiteSignSet = true;
                m_kiteSameSign = (length.x > 0.0f) == (length.y > 0.0f);
                width = orient == PARTICLE_ORIENT_KITE ? Normal(Cross(t, r)) * size : Vec3(0.0f, 0.0f, size);
            }
            normal = Normal(Cross(length, width));
        } else {
            Mat4 m;
            m.MakeRotationYawPitchRoll(p.flatAngles.x + p.tumbleAngles.x, p.flatAngles.y + p.tumbleAngles.y,
                                       p.flatAngles.z + p.tumbleAngles.z);
            length = Vec3TransformNormal(flatA * (a * size), m);
            width = Vec3TransformNormal(flatB * size, m);
            normal = Normal(Cross(length, width));
        }
        if (vf > 0.0f)
            length = length * (p.velocity.Length() * vf);
        XParticleRect rect = shared;
        if (perParticle)
            rect = GetParticleTileRect(p, false);
        else if (d.uvTileBlend.Get() && !d.uvScaled.Get())
            p.tileBlend = w;
        const uint32_t colour = ComputeParticleColor(p, boneTraversal);
        WriteQuad(c, s, normal, length + width, length - width, colour, rect);
    }
    return m_quadCount;
}

void XParticleEmitter::Render(XRenderItem* item, int pass)
{
    if (!m_definition || !item)
        return;
    XParticle& d = *m_definition;
    if (pass == 1 && !d.glowOcclusion.Get())
        return;
    if (CountLiving() == 0)
        return;
    if (g_pGraphics)
        g_pGraphics->SetStreamSource(0, nullptr);
    const XSceneCamera* camera = XScene::Host().GetCurrentCamera();
    const int written = WriteQuads(camera);
    XEffect_ParticleSystem* effect = d.GetEffect();
    if (effect) {
        XParticleDrawSettings& s = effect->Settings();
        s.offsetU = d.GetUVAnimation().offsetU;
        s.offsetV = d.GetUVAnimation().offsetV;
        s.refractionIndex = d.refractionIndex.Get();
        s.translucencyFactor = d.translucencyFactor.Get();
        s.alphaRef = d.alphaRef.Get();
        s.refraction = m_normalLayout;
        s.noFog = m_inInterface;
        s.glowEnable = d.glowEnable.Get();
        s.glowOnly = d.glowOnly.Get();
        s.glowOcclusion = d.glowOcclusion.Get();
        s.glowBright = d.glowBright.Get();
        s.parent = GetParent();
        switch (pass) {
        case 0: effect->Render(*item, *this, 0); break;
        case 1: effect->RenderGlow(*item, *this, 0); break;
        case 2: effect->RenderDepth(*item, *this, 0); break;
        default: effect->RenderShadow(*item, *this, 0); break;
        }
    }
    XPlacedObject::Render(item, pass);

    if (d.uvType.Get() == ANIMUV_TILED && d.uvTileBlend.Get()) {
        const XParticleRect next = d.GetUVAnimation().nextTileRect;
        const bool perParticle = d.uvRandomTile.Get() || d.uvScaled.Get();
        m_writePosition = 0;
        int rewritten = 0;
        for (int i = 0; i < m_slotCount && rewritten < written; ++i) {
            XParticleRecord& p = m_particles[i];
            if (!p.IsLiving())
                continue;
            const float w2 = 1.0f - p.tileBlend;
            XParticleRect rect = perParticle ? GetParticleTileRect(p, true) : d.GetUVAnimation().tileRect;
            p.tileBlend = w2;
            const uint32_t colour = ComputeParticleColor(p, m_boneTraversal != 0);
            if (!d.uvScaled.Get())
                rect = next;
            RewriteQuad(colour, rect);
            ++rewritten;
        }
        if (effect)
            effect->Render(*item, *this, 0);
        XPlacedObject::Render(item, pass);
    }
}

void XParticleEmitter::DrawGeometry()
{
    XGraphics* graphics = g_pGraphics;
    if (!graphics || m_quadCount <= 0)
        return;
    XParticleMgr& manager = XParticleMgr::Instance();
    const int format = m_normalLayout ? 3 : 2;
    if (XVertexDecl* decl = GetVertexDecl(format))
        graphics->SetVertexDeclaration(decl->GetDeclaration());
    const void* vertices = m_normalLayout ? static_cast<const void*>(manager.GetNormalVertices())
                                          : static_cast<const void*>(manager.GetVertices());
    const int stride = m_normalLayout ? static_cast<int>(sizeof(XParticleVertexNormal))
                                      : static_cast<int>(sizeof(XParticleVertex));
    graphics->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4 * m_quadCount, 2 * m_quadCount, manager.GetIndices(),
                                     GFX_FMT_INDEX16, vertices, stride);
}
