// Turning the living particles of one emitter into quads in the manager's shared arrays and
// drawing them through the definition's particle-system effect.

#include "fx/XEffect_ParticleSystem.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"

#include "core/XGlobalManagers.h"
#include "anim/XSkeleton.h"
#include "render/XGraphics.h"
#include "render/XMeshObject.h"
#include "render/XRenderItem.h"
#include "render/XVertexDecl.h"
#include "scene/XScene.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <emmintrin.h>  // SSE2, part of every x86-64 processor

namespace {

// Added to a length before dividing by it. A zero vector then gives 0 times a large but finite
// factor, which is 0, where a plain division would give not-a-number. Beside any ordinary length
// the addend is lost in rounding and changes nothing.
constexpr float kTiny = 1.1754944e-38f;

// Unit vector of v, or the zero vector when v is zero. Callers that need a usable direction in
// that case test with IsDegenerate first and put in an axis of their own.
Vec3 Normal(const Vec3& v)
{
    return v * (1.0f / (v.Length() + kTiny));
}

// True when no component exceeds 0.0001 in magnitude. The test is written as a negated "greater
// than", so a vector of not-a-number components also counts as degenerate and callers fall back to
// a fixed direction.
bool IsDegenerate(const Vec3& v)
{
    return !(std::fabs(v.x) > 0.0001f || std::fabs(v.y) > 0.0001f || std::fabs(v.z) > 0.0001f);
}

// A channel as a byte; not a number counts as 0. Clamped before the rounding, so that the
// loops over many particles take it without branches.
uint32_t ToByte(float x)
{
    // The first comparison fails for not-a-number and so does the second, which leads to 0. The
    // value is therefore inside 0..1 before the integer conversion, which would be undefined for
    // numbers out of range. As an example, 0.5 becomes 127.5 + 0.5 = 128.
    const float y = x >= 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f);
    return static_cast<uint32_t>(static_cast<int32_t>(y * 255.0f + 0.5f));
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

// Takes an axis of any length, as it is normalised here; the overload above needs a unit axis. A
// zero axis stays zero, and the result is then just v times the cosine.
Vec3 RotateAbout(const Vec3& v, const Vec3& axis, float angle)
{
    return RotateAbout(v, Normal(axis), std::cos(angle), std::sin(angle));
}

// The rectangle of tile k of an NU x NV grid.
XParticleRect TileRect(uint32_t k, int tilesU, int tilesV)
{
    // A grid of one tile takes the default rectangle. Counts below 1 in only one direction are
    // raised to 1 further down, so the divisions never see zero.
    if (tilesU <= 1 && tilesV <= 1)
        return XParticleRect();
    const int nu = std::max(tilesU, 1);
    const int nv = std::max(tilesV, 1);
    const unsigned index = k;
    // Tiles are numbered along the rows, and numbers past the grid wrap round. In a 4 x 2 grid,
    // tile 6 is column 2, row 1, giving u 0.5..0.75 and v 0.5..1; tile 9 is column 1, row 2 % 2 =
    // 0. The wrap lets callers pass any 32-bit number, such as a particle's random value.
    const unsigned column = index % static_cast<unsigned>(nu);
    const unsigned row = (index / static_cast<unsigned>(nu)) % static_cast<unsigned>(nv);
    return {static_cast<float>(column) / static_cast<float>(nu), static_cast<float>(row) / static_cast<float>(nv),
            static_cast<float>(column + 1) / static_cast<float>(nu),
            static_cast<float>(row + 1) / static_cast<float>(nv)};
}

// A tile number from a float: negative or not a number gives tile 0.
uint32_t TileIndex(float k)
{
    // The upper bound keeps the number within 32 unsigned bits, since converting a larger float
    // would be undefined; such numbers give tile 0 as well.
    return k > 0.0f && k < 4.0e9f ? static_cast<uint32_t>(k) : 0u;
}

// A spin that has not moved since the last draw keeps its cosine and sine.
inline void CacheSpin(int i, const float* spin, uint8_t* drawn, float* drawnSpin, float* cs, float* sn)
{
    const float angle = spin[i];
    // The angles are compared as bits, so an angle that is not a number still matches itself and
    // is not recomputed at each draw. The drawn flag covers a slot whose cached values have not
    // been filled yet. Callers must run this before they read cs[i] or sn[i].
    if (!drawn[i] || std::bit_cast<uint32_t>(drawnSpin[i]) != std::bit_cast<uint32_t>(angle)) {
        drawn[i] = 1;
        drawnSpin[i] = angle;
        cs[i] = std::cos(angle);
        sn[i] = std::sin(angle);
    }
}

// The slots a billboard draw takes (game thread only).
int s_drawn[XParticleMgr::kMaxQuads];

// The inputs and corners of a billboard draw's quads, one array per value.
struct QuadScratch {
    // Quads per chunk. Every array below has this length, so no function working on the scratch
    // may be given a larger n.
    static constexpr int kChunk = 128;
    // The arrays from here to the centres cx, cy, cz hold inputs gathered from scattered slots and
    // go unused for a run of consecutive slots. The exception is stretch, which is filled in both
    // cases whenever velocity stretching is on.
    uint32_t colour[kChunk];
    float age[kChunk], life[kChunk], opacity[kChunk], blend[kChunk];
    float cs[kChunk], sn[kChunk], size[kChunk], stretch[kChunk];
    float cx[kChunk], cy[kChunk], cz[kChunk];
    // Corners 0 to 3 of each quad, written by BillboardAxis one axis at a time and read by the two
    // vertex writers.
    float x0[kChunk], y0[kChunk], z0[kChunk];
    float x1[kChunk], y1[kChunk], z1[kChunk];
    float x2[kChunk], y2[kChunk], z2[kChunk];
    float x3[kChunk], y3[kChunk], z3[kChunk];
};
// One scratch for all emitters. Each chunk overwrites it, so its contents mean nothing once that
// chunk's vertices are written, and two draws must not run at the same time.
QuadScratch s_quad;

// One axis of the billboard corners: L = (R cs + FR sn + F (F.R (1 - cs))) a size, stretched,
// W = (U cs + FU sn + F (F.U (1 - cs))) size, and c -+ S(L -+ W) as the quad's vertices take them.
void BillboardAxis(int n, float a, bool stretched, float r, float fr, float f, float fdr, float u, float fu,
                   float fdu, float scale, const float* __restrict cs, const float* __restrict sn,
                   const float* __restrict size, const float* __restrict stretch, const float* __restrict c,
                   float* __restrict out0, float* __restrict out1, float* __restrict out2, float* __restrict out3)
{
    for (int k = 0; k < n; ++k) {
        // Rodrigues' rotation for one coordinate, with the cross and dot products already worked
        // out by the caller. Only the sine, cosine and size differ from quad to quad, which leaves
        // a loop of plain arithmetic over arrays.
        float length = (r * cs[k] + fr * sn[k] + f * (fdr * (1.0f - cs[k]))) * (a * size[k]);
        if (stretched)
            length = length * stretch[k];
        const float width = (u * cs[k] + fu * sn[k] + f * (fdu * (1.0f - cs[k]))) * size[k];
        // Length and width are half extents, so a quad is twice its size across. With L = (1, 0),
        // W = (0, 1), scale 1 and the centre at the origin, the corners come out as (-1, 1), (1,
        // 1), (-1, -1) and (1, -1). WriteQuad uses the same order, and the texture corners are
        // paired with it.
        const float minus = scale * (length - width);
        const float plus = scale * (length + width);
        out0[k] = c[k] - minus;
        out1[k] = c[k] + plus;
        out2[k] = c[k] - plus;
        out3[k] = c[k] + minus;
    }
}

// The corners into the scratch from spins, sizes and centres given as arrays: the scratch's
// own or, for a run of consecutive slots, the slot arrays themselves.
void BillboardCorners(int n, float a, bool stretched, const Vec3& r, const Vec3& u, const Vec3& f, const Vec3& fr,
                      float fdr, const Vec3& fu, float fdu, const Vec3& scale, const float* cs, const float* sn,
                      const float* size, const float* cx, const float* cy, const float* cz)
{
    QuadScratch& q = s_quad;
    BillboardAxis(n, a, stretched, r.x, fr.x, f.x, fdr, u.x, fu.x, fdu, scale.x, cs, sn, size, q.stretch, cx,
                  q.x0, q.x1, q.x2, q.x3);
    BillboardAxis(n, a, stretched, r.y, fr.y, f.y, fdr, u.y, fu.y, fdu, scale.y, cs, sn, size, q.stretch, cy,
                  q.y0, q.y1, q.y2, q.y3);
    BillboardAxis(n, a, stretched, r.z, fr.z, f.z, fdr, u.z, fu.z, fdu, scale.z, cs, sn, size, q.stretch, cz,
                  q.z0, q.z1, q.z2, q.z3);
}

// Two whole vertices and the start of a third as the plain layout holds them: the corners
// with the colour in their fourth lane, each followed by its texture coordinates.
void StorePlainQuad(XParticleVertex* out, __m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 uv0, __m128 uv1,
                    __m128 uv2, __m128 uv3)
{
    // The stores below lay out 24 floats for four vertices by hand, with x, y, z, colour, u, v in
    // each. A change to the vertex struct's size has to stop the build here, because the offsets
    // would no longer fit.
    static_assert(sizeof(XParticleVertex) == 6 * sizeof(float));
    float* f = reinterpret_cast<float*>(out);
    _mm_storeu_ps(f, p0);
    // Six stores cover the four vertices. This one holds u0, v0 of the first vertex and x, y of
    // the second; the next holds z and colour of the second, then its u and v. After 12 floats the
    // same pattern repeats for the other two vertices.
    _mm_storeu_ps(f + 4, _mm_movelh_ps(uv0, p1));
    _mm_storeu_ps(f + 8, _mm_shuffle_ps(p1, uv1, _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(f + 12, p2);
    _mm_storeu_ps(f + 16, _mm_movelh_ps(uv2, p3));
    _mm_storeu_ps(f + 20, _mm_shuffle_ps(p3, uv3, _MM_SHUFFLE(1, 0, 3, 2)));
}

// Corner j of quads k..k+3 from the scratch's arrays, one vector a quad: x, y, z, colour.
void CornerOfFour(const float* x, const float* y, const float* z, __m128 colour, int k, __m128& a, __m128& b,
                  __m128& c, __m128& d)
{
    a = _mm_loadu_ps(x + k);
    b = _mm_loadu_ps(y + k);
    c = _mm_loadu_ps(z + k);
    d = colour;
    // Before the transpose each register holds one value for four quads; after it each holds x, y,
    // z and colour of one quad. The colour travels as raw bits in a float lane and must not take
    // part in arithmetic, which could alter it.
    _MM_TRANSPOSE4_PS(a, b, c, d);
}

// The vertices of n quads of the scratch in the plain layout: four quads at a time turned from
// arrays into vertices in registers (the values are only moved, never computed) and written
// in whole 16-byte stores.
void WritePlainVertices(int n, const QuadScratch& q, const uint32_t* colours, const XParticleRect& r,
                        XParticleVertex* __restrict out)
{
    const float u0 = r.u0, u1 = r.u1, v0 = r.v0, v1 = r.v1;
    const __m128 uv0 = _mm_setr_ps(u0, v0, 0.0f, 0.0f);
    const __m128 uv1 = _mm_setr_ps(u1, v0, 0.0f, 0.0f);
    const __m128 uv2 = _mm_setr_ps(u0, v1, 0.0f, 0.0f);
    const __m128 uv3 = _mm_setr_ps(u1, v1, 0.0f, 0.0f);
    int k = 0;
    // Four quads are 16 vertices, hence the step of out. With n = 70 this loop handles 68 quads
    // and the scalar loop below the last 2, with the same corner order and texture coordinates.
    for (; k + 4 <= n; k += 4, out += 16) {
        const __m128 colour = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + k)));
        __m128 a0, b0, c0, d0, a1, b1, c1, d1, a2, b2, c2, d2, a3, b3, c3, d3;
        CornerOfFour(q.x0, q.y0, q.z0, colour, k, a0, b0, c0, d0);
        CornerOfFour(q.x1, q.y1, q.z1, colour, k, a1, b1, c1, d1);
        CornerOfFour(q.x2, q.y2, q.z2, colour, k, a2, b2, c2, d2);
        CornerOfFour(q.x3, q.y3, q.z3, colour, k, a3, b3, c3, d3);
        StorePlainQuad(out, a0, a1, a2, a3, uv0, uv1, uv2, uv3);
        StorePlainQuad(out + 4, b0, b1, b2, b3, uv0, uv1, uv2, uv3);
        StorePlainQuad(out + 8, c0, c1, c2, c3, uv0, uv1, uv2, uv3);
        StorePlainQuad(out + 12, d0, d1, d2, d3, uv0, uv1, uv2, uv3);
    }
    for (; k < n; ++k, out += 4) {
        const uint32_t colour = colours[k];
        out[0] = {q.x0[k], q.y0[k], q.z0[k], colour, u0, v0};
        out[1] = {q.x1[k], q.y1[k], q.z1[k], colour, u1, v0};
        out[2] = {q.x2[k], q.y2[k], q.z2[k], colour, u0, v1};
        out[3] = {q.x3[k], q.y3[k], q.z3[k], colour, u1, v1};
    }
}

// The same in the refraction layout, with one normal for every vertex.
void WriteNormalVertices(int n, const QuadScratch& q, const uint32_t* colours, const XParticleRect& r,
                         const Vec3& normal, XParticleVertexNormal* __restrict out)
{
    const float u0 = r.u0, u1 = r.u1, v0 = r.v0, v1 = r.v1;
    const float nx = normal.x, ny = normal.y, nz = normal.z;
    for (int k = 0; k < n; ++k, out += 4) {
        const uint32_t colour = colours[k];
        out[0] = {q.x0[k], q.y0[k], q.z0[k], nx, ny, nz, colour, u0, v0};
        out[1] = {q.x1[k], q.y1[k], q.z1[k], nx, ny, nz, colour, u1, v0};
        out[2] = {q.x2[k], q.y2[k], q.z2[k], nx, ny, nz, colour, u0, v1};
        out[3] = {q.x3[k], q.y3[k], q.z3[k], nx, ny, nz, colour, u1, v1};
    }
}

// A particle's colour by its definition: the colour, its blend to the end colour, the fades,
// the inherited opacity and the tile-blend weight.
struct ColourRule {
    // The parameter has the same name as a member. Inside the initialisers the bare name means the
    // parameter, so inheritedOpacity receives the float passed in, while the member of that name
    // is the definition's flag.
    ColourRule(const XParticle& d, float inherited)
        : colour(d.color.Get()), endColour(d.colorEnd.Get()), endUse(d.colorEndUse.Get()),
          endTime(d.colorEndTime.Get()), fadeIn(d.fadeIn.Get()), fadeInTime(d.fadeInTime.Get()),
          fadeOut(d.fadeOut.Get()), fadeOutTime(d.fadeOutTime.Get()), inherited(d.opacityInherited.Get()),
          inheritedOpacity(inherited), tileBlend(d.uvTileBlend.Get()),
          rgb(ToByte(colour.r) << 16 | ToByte(colour.g) << 8 | ToByte(colour.b))
    {
    }

    // 'alpha' is the opacity before it became a byte.
    uint32_t Colour(float age, float life, float opacity, float blendWeight, bool noBone, float& alpha) const
    {
        // Works on a copy so that the rule itself stays unchanged from particle to particle. The
        // result is packed with alpha in the top byte, then red, green and blue.
        XColorFloat c = colour;
        bool blended = false;
        if (noBone) {
            // Particles without a bone stay in the draw as fully transparent quads. Since alpha is
            // handed on to attached emitters, those receive an opacity of 0 too.
            alpha = 0.0f;
        } else if (life >= XParticle::kEndlessLife) {
            // An endless particle has no meaningful fraction of its life, so fades and the end
            // colour are both skipped.
            alpha = opacity;
        } else {
            const float f = age / life;
            if (endUse && f > endTime) {
                // The blend runs from 0 at endTime to 1 at the end of life: with endTime 0.5 and f
                // = 0.75, t is 0.5. An endTime of 1 or more would make the divisor zero or
                // negative, so it takes the end colour whole.
                const float t = endTime < 1.0f ? (f - endTime) / (1.0f - endTime) : 1.0f;
                c.r += (endColour.r - c.r) * t;
                c.g += (endColour.g - c.g) * t;
                c.b += (endColour.b - c.b) * t;
                blended = true;
            }
            // The fade-in is tested first and wins where both spans overlap. With opacity 0.8,
            // fadeInTime 0.2 and f = 0.1, alpha is 0.4. With fadeOutTime 0.75 and f = 0.875, half
            // of the opacity is left. A fadeInTime of 0 never gets to the division, as f is not
            // below 0.
            if (fadeIn && f < fadeInTime)
                alpha = opacity * f / fadeInTime;
            else if (fadeOut && f > fadeOutTime)
                alpha = fadeOutTime < 1.0f ? opacity * (1.0f - (f - fadeOutTime) / (1.0f - fadeOutTime)) : 0.0f;
            else
                alpha = opacity;
        }
        if (inherited)
            alpha *= inheritedOpacity;
        if (tileBlend)
            alpha *= blendWeight;
        // Particles without a blend reuse the bytes computed once in the constructor, which saves
        // three conversions each.
        const uint32_t channels = blended ? ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b) : rgb;
        return ToByte(alpha) << 24 | channels;
    }

    // Colour() for n particles from arrays, every branch a selection, so that the divisions of
    // several particles run at once; the same figures bit for bit.
    void Colours(int n, const float* __restrict age, const float* __restrict life, const float* __restrict opacity,
                 const float* __restrict blend, uint32_t* __restrict out) const
    {
        // The choice is made once outside the loop, so a definition without an end colour runs a
        // loop that holds no mixing code at all. There is no bone argument here: the caller must
        // not use this path for bone traversal.
        if (endUse)
            Colours<true>(n, age, life, opacity, blend, out);
        else
            Colours<false>(n, age, life, opacity, blend, out);
    }

    template <bool kEndColour>
    void Colours(int n, const float* __restrict age, const float* __restrict life, const float* __restrict opacity,
                 const float* __restrict blend, uint32_t* __restrict out) const
    {
        // the rule's fields as locals: the loop reads no member
        const bool useFadeIn = fadeIn, useFadeOut = fadeOut, useTileBlend = tileBlend;
        const float inTime = fadeInTime, outTime = fadeOutTime, endAt = endTime;
        const uint32_t plain = rgb;
        const XColorFloat from = colour, to = endColour;
        // Factors that do not apply become 1 and values that do not apply are discarded by a
        // selection, so each particle goes through the same steps. Any change to the arithmetic in
        // Colour() has to be made here too, or the two paths would show different colours.
        const float inheritedFactor = inherited ? inheritedOpacity : 1.0f;
        const bool fadeOutSpan = outTime < 1.0f;
        const float fadeOutLength = 1.0f - outTime;
        const bool endSpan = endAt < 1.0f;
        const float endLength = 1.0f - endAt;
        for (int k = 0; k < n; ++k) {
            const float o = opacity[k];
            const float weight = blend[k];
            const bool endless = life[k] >= XParticle::kEndlessLife;
            // The quotients here and below are computed even where they do not apply, for example
            // with an inTime of 0 or an endless life. An infinite or undefined quotient does no
            // harm, as the selections further down pass over it.
            const float f = age[k] / life[k];
            const float in = o * f / inTime;
            const float fadingOut = o * (1.0f - (f - outTime) / fadeOutLength);
            const float faded = fadeOutSpan ? fadingOut : 0.0f;
            // The single & evaluates both sides and so adds no branch; && could bring one back
            // into the loop.
            const bool fadingIn = useFadeIn & (f < inTime);
            const bool fadedOut = useFadeOut & (f > outTime);
            float alpha = fadingIn ? in : (fadedOut ? faded : o);
            alpha = endless ? o : alpha;
            alpha = alpha * inheritedFactor;  // a factor of 1 changes no bit
            alpha = alpha * (useTileBlend ? weight : 1.0f);
            uint32_t channels = plain;
            if constexpr (kEndColour) {
                const float along = (f - endAt) / endLength;
                const float t = endSpan ? along : 1.0f;
                const float r = from.r + (to.r - from.r) * t;
                const float g = from.g + (to.g - from.g) * t;
                const float b = from.b + (to.b - from.b) * t;
                const uint32_t mixed = ToByte(r) << 16 | ToByte(g) << 8 | ToByte(b);
                // The mixed bytes may come from a meaningless t when the particle is endless or
                // has not reached endAt. ToByte clamps even those before converting, and this
                // selection then drops them.
                channels = (!endless && f > endAt) ? mixed : plain;
            }
            out[k] = ToByte(alpha) << 24 | channels;
        }
    }

    XColorFloat colour;
    XColorFloat endColour;
    bool endUse;
    float endTime;
    bool fadeIn;
    float fadeInTime;
    bool fadeOut;
    float fadeOutTime;
    bool inherited;
    float inheritedOpacity;
    bool tileBlend;
    // Must stay declared after the field 'colour'. Members are initialised in the order of their
    // declaration, and the constructor computes this value from that field.
    uint32_t rgb;  // the colour's bytes while it is not blended
};

} // namespace

// Takes the lengths of the first three rows of the parent's world matrix, which are its scale
// along each axis. WriteQuads applies them to the corner offsets, not to the quad's centre.
Vec3 XParticleEmitter::ParentScale() const
{
    if (!GetParent())
        return Vec3(1.0f, 1.0f, 1.0f);
    const Mat4& m = GetParent()->GetWorldMatrix();
    return {m.GetRow(0).Length(), m.GetRow(1).Length(), m.GetRow(2).Length()};
}

// Stores the packed colour in the slot and passes the opacity, before it is rounded to a byte, to
// the emitters attached to the particle. The slot's tile-blend weight goes into the result, so it
// has to be set before this call. WriteQuads calls it for the first draw and Render again for the
// blended second one.
uint32_t XParticleEmitter::ComputeParticleColor(int slot, bool boneTraversal)
{
    const XParticleRecord& p = m_particles[slot];
    const ColourRule rule(*m_definition, m_inheritedOpacity);
    float alpha = 0.0f;
    const uint32_t colour = rule.Colour(m_slots.age[slot], m_slots.life[slot], m_slots.opacity[slot],
                                        m_slots.tileBlend[slot], boneTraversal && p.boneIndex == 0, alpha);
    m_slots.colour[slot] = colour;
    for (XParticleEmitter* attached : p.attached)
        if (attached)
            attached->SetInheritedOpacity(alpha);
    return colour;
}

// Returns the texture rectangle for one particle and, for scaled tiles with blending, also stores
// the particle's blend weight as a side effect. It must therefore run before ComputeParticleColor.
XParticleRect XParticleEmitter::GetParticleTileRect(int slot, bool secondDraw)
{
    const XParticle& d = *m_definition;
    const XParticleRecord& p = m_particles[slot];
    float& tileBlend = m_slots.tileBlend[slot];
    const int nu = d.uvTilesU.Get();
    const int nv = d.uvTilesV.Get();
    // A random tile depends only on the number kept in the particle's record, so it stays the same
    // as long as that number does. TileRect reduces the number to the grid. The blend weight is
    // left alone here.
    if (d.uvRandomTile.Get())
        return TileRect(p.random, nu, nv);
    if (d.uvScaled.Get() && d.uvType.Get() == ANIMUV_TILED) {
        const float life = m_slots.life[slot];
        const float x = life > 0.0f ? m_slots.age[slot] / life : 0.0f;
        if (d.uvTileBlend.Get()) {
            if (nu <= 1 && nv <= 1) {
                // With a single tile there is nothing to blend to. A weight of 1 gives the first
                // draw the full opacity and leaves 0 for the second.
                tileBlend = 1.0f;
                return XParticleRect();
            }
            // The position on the strip of tiles runs from 0 to the last tile over the particle's
            // life. In a 4 x 4 grid at speed 1, x = 0.25 gives y = 0.25 * 15 = 3.75: the first
            // draw shows tile 3 with weight 0.25 and the second tile 4. When y is whole, both
            // draws pick the same tile and the first has weight 1.
            const float y = x * (d.uvSpeed.Get() * static_cast<float>(nu) * static_cast<float>(nv) - 1.0f);
            tileBlend = 1.0f - (y - std::floor(y));
            return TileRect(TileIndex(secondDraw ? std::ceil(y) : std::floor(y)), nu, nv);
        }
        // Without blending the life is divided evenly among the tiles: in a 4 x 4 grid, x = 0.5
        // gives tile 8.
        return TileRect(TileIndex(std::floor(x * static_cast<float>(nu) * static_cast<float>(nv))), nu, nv);
    }
    return m_definition->GetUVAnimation().tileRect;
}

// Appends one quad at the write position, in the layout chosen by m_normalLayout, and moves both
// counters on. It returns false and writes nothing once kMaxQuads is reached, which keeps the
// shared arrays from overrunning.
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
    // Counts vertices, not quads, so it moves by 4 for each quad.
    const int base = m_writePosition;
    if (m_normalLayout) {
        XParticleVertexNormal* out = manager.GetNormalVertices() + base;
        for (int i = 0; i < 4; ++i)
            out[i] = {corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z, colour, us[i], vs[i]};
    } else {
        XParticleVertex* out = manager.GetVertices() + base;
        for (int i = 0; i < 4; ++i)
            out[i] = {corners[i].x, corners[i].y, corners[i].z, colour, us[i], vs[i]};
    }
    ++m_quadCount;
    m_writePosition += 4;
    return true;
}

// Replaces only colour and texture coordinates at the write position; corners and normals stay as
// WriteQuads left them. The caller must first set m_writePosition to 0 and then visit the living
// slots in the same order as WriteQuads, or a quad would get another particle's colour. The quad
// count does not change.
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

// Fills the shared vertex arrays for the living particles and returns the number of quads. Plain
// billboards go through a chunked path over arrays; every other case takes the loop at the end,
// one particle at a time. Both must leave the same counters and slot colours behind, since Render
// and DrawGeometry read them afterwards.
int XParticleEmitter::WriteQuads(const XSceneCamera* camera)
{
    // Cleared before the early return, so that DrawGeometry finds no quads from a previous draw
    // when there is nothing to write.
    m_quadCount = 0;
    m_writePosition = 0;
    if (!m_definition || !m_particles || !XParticleMgr::Instance().GetVertices())
        return 0;
    XParticle& d = *m_definition;
    m_normalLayout = d.UsesRefraction();
    XAnimationUV& animation = d.GetUVAnimation();
    const bool tiled = d.uvType.Get() == ANIMUV_TILED;
    const bool blendNext = tiled && d.uvTileBlend.Get() && !d.uvScaled.Get();
    // Has to come before the tile rectangle and the weight are read below, so that they belong to
    // the current frame.
    if (animation.speed > 0.0f)
        animation.Update(m_frameTime, blendNext);
    const XParticleRect shared = animation.tileRect;
    // Share of the current tile while it blends into the next: with a timer of 0.03 in a frame
    // time of 0.1 it is 0.7, and the second draw in Render uses the remaining 0.3. Without a frame
    // time the current tile has the full weight.
    const float w = animation.frameTime > 0.0f ? 1.0f - animation.timer / animation.frameTime : 1.0f;
    const bool perParticle = d.uvRandomTile.Get() || (d.uvScaled.Get() && tiled);
    const Vec3 s = ParentScale();
    const bool boneTraversal = m_boneTraversal != 0;
    const bool dropped = d.drop.Get();
    const float a = d.aspectRatio.Get();
    const float vf = d.aspectVelocityFactor.Get();

    Mat4 inverse;
    // Particles that are not dropped hold positions relative to the emitter, so the eye and the
    // view axes are brought into the emitter's space. Dropped ones stay in world space and the
    // matrix is never read for them.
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
    // Without a camera, or in the interface's menu mode, quads are laid along the fixed axes
    // above.
    if (camera && !XScene::Host().IsInterfaceMenuMode()) {
        right = Normal(camera->GetViewAxis(0));
        up = Normal(camera->GetViewAxis(1));
        forward = Normal(Cross(up, right));
    }
    if (!dropped) {
        // Normalised again after the transform, because the inverse matrix may carry a scale that
        // would otherwise change the size of the quads.
        right = Normal(Vec3TransformNormal(right, inverse));
        up = Normal(Vec3TransformNormal(up, inverse));
        forward = Normal(Vec3TransformNormal(forward, inverse));
    }
    const Vec3 flatD = Normal(m_direction);
    // The cross product below needs a second direction, so a zero velocity is replaced by a short
    // vector along x. With m_direction along z and no velocity, flatA becomes the y axis and flatB
    // the negative x axis: two unit vectors that span the plane at right angles to the direction.
    const Vec3 g = (m_inheritedVelocity.x == 0.0f && m_inheritedVelocity.y == 0.0f && m_inheritedVelocity.z == 0.0f)
                       ? Vec3(0.1f, 0.0f, 0.0f)
                       : m_inheritedVelocity;
    const Vec3 flatA = Normal(Cross(flatD, Normal(g)));
    const Vec3 flatB = Normal(Cross(flatD, flatA));
    const Vec3 origin = dropped ? GetPosition() : Vec3();
    const XMeshObject* parentMesh = boneTraversal && GetParent() ? GetParent()->GetMeshObject() : nullptr;
    const XSkeleton* boneSkeleton = parentMesh ? parentMesh->GetSkeleton() : nullptr;
    // The tangent's sign in the loop below depends on the quad before it. Clearing the flag makes
    // each draw begin with the same sign, whatever the last draw ended with.
    m_kiteSignSet = false;

    // The billboard's turn about the view direction: the cross and dot products with the
    // axes are the same for every particle.
    const Vec3 forwardRight = Cross(forward, right);
    const float forwardDotRight = Dot(forward, right);
    const Vec3 forwardUp = Cross(forward, up);
    const float forwardDotUp = Dot(forward, up);
    // One weight for all particles, taken from the shared animation. ColourRule multiplies by the
    // slot's weight whenever uvTileBlend is set, so the weight must be in the slots before their
    // colours are computed.
    const bool blendShared = d.uvTileBlend.Get() && !d.uvScaled.Get();
    const XParticleSlots& slots = m_slots;

    // Each excluded case needs something particle by particle: an orientation of its own, its own
    // tile, its bone's position, or its opacity passed on to attached emitters. A new feature of
    // that kind has to be added to this condition as well.
    if (orient == PARTICLE_ORIENT_BILLBOARD && !d.spherical.Get() && !perParticle && !boneTraversal &&
        !m_attachedInUse) {
        // The common case in one tight loop: the same figures as the loop below, with the
        // colour's rule taken once.
        const ColourRule rule(d, m_inheritedOpacity);
        XParticleMgr& manager = XParticleMgr::Instance();
        XParticleVertex* const plain = manager.GetVertices();
        XParticleVertexNormal* const withNormal = manager.GetNormalVertices();
        const bool normalLayout = m_normalLayout;
        // the slots drawn, then their colours, then their quads: short loops that keep the
        // processor busy (the colour's divisions of one particle overlap the next one's)
        // The slots drawn, then in chunks that stay in the first-level cache: their colours,
        // the spin's cosine and sine, size and centre of each quad, one array each, the corners
        // from them on whole vectors, and the vertices.
        // Without branches: every slot is written and the count moves on for the living.
        int quads = 0;
        {
            const uint8_t* __restrict born = slots.born;
            const uint8_t* __restrict active = slots.active;
            const float* __restrict age = slots.age;
            const float* __restrict life = slots.life;
            const int slotCount = m_slotCount;
            // sixteen slots at a time while sixteen more quads fit: one bit a living slot
            int i = 0;
            const __m128i zero = _mm_setzero_si128();
            // Room for 16 more quads is checked up front, so the inner loop can add indices
            // without testing the limit each time. The loop after it takes the remaining slots, or
            // the last places, one at a time.
            for (; i + 16 <= slotCount && quads + 16 <= XParticleMgr::kMaxQuads; i += 16) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(born + i));
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(active + i));
                // Comparing with zero marks bytes that are unset, so a bit here means a slot to
                // leave out, and any nonzero flag counts as set. The result is inverted before it
                // is combined with the age test.
                const int unborn = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, zero), _mm_cmpeq_epi8(a, zero)));
                int young = 0;
                for (int j = 0; j < 16; j += 4)
                    young |= _mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(age + i + j), _mm_loadu_ps(life + i + j))) << j;
                // Takes the lowest set bit first and then clears it, so the indices are stored in
                // rising order. With i = 32 and bits 0 and 3 set, slots 32 and 35 are stored. The
                // run test further down relies on that order.
                for (unsigned living = static_cast<unsigned>(young & ~unborn) & 0xFFFFu; living; living &= living - 1)
                    s_drawn[quads++] = i + std::countr_zero(living);
            }
            for (; i < slotCount && quads < XParticleMgr::kMaxQuads; ++i) {
                // Written before it is known whether the slot lives; a dead slot's entry is
                // overwritten by the next one. The loop condition keeps this store inside the
                // array even when the count does not move.
                s_drawn[quads] = i;
                quads += (born[i] != 0) & (active[i] != 0) & (age[i] < life[i]);
            }
        }
        QuadScratch& q = s_quad;
        const XParticleRect& r = shared;
        // the slot arrays as locals, so that the scratch's stores are not taken to move them
        const float* __restrict age = slots.age;
        const float* __restrict life = slots.life;
        const float* __restrict size = slots.size;
        const float* __restrict spin = slots.spinAngle;
        const float* __restrict px = slots.px;
        const float* __restrict py = slots.py;
        const float* __restrict pz = slots.pz;
        const float* __restrict vx = slots.vx;
        const float* __restrict vy = slots.vy;
        const float* __restrict vz = slots.vz;
        const float* __restrict opacity = slots.opacity;
        uint32_t* __restrict colour = slots.colour;
        float* __restrict tileBlend = slots.tileBlend;
        uint8_t* __restrict spinDrawn = slots.spinDrawn;
        float* __restrict drawnSpin = slots.drawnSpin;
        float* __restrict spinCos = slots.spinCos;
        float* __restrict spinSin = slots.spinSin;
        // For 300 quads the chunks hold 128, 128 and 44. Quad number 'first' starts at vertex 4 *
        // first, so the chunks fill the vertex array without gaps.
        for (int first = 0; first < quads; first += QuadScratch::kChunk) {
            const int n = std::min(QuadScratch::kChunk, quads - first);
            const int* __restrict drawn = s_drawn + first;
            // A spin that has not moved since the last draw keeps its cosine and sine.
            for (int k = 0; k < n; ++k)
                CacheSpin(drawn[k], spin, spinDrawn, drawnSpin, spinCos, spinSin);
            // A run of consecutive slots (the indices rise, so first and last tell) is read
            // and its colours written where they lie; otherwise its fields are gathered into
            // the scratch and its colours scattered back.
            const int at = drawn[0];
            const bool run = drawn[n - 1] - at == n - 1;
            // Must come before the gather below, which copies the weights, and before the colours,
            // which use them.
            if (blendShared) {
                if (run)
                    std::fill(tileBlend + at, tileBlend + at + n, w);
                else
                    for (int k = 0; k < n; ++k)
                        tileBlend[drawn[k]] = w;
            }
            // These pointers assume consecutive slots, where element k belongs to slot at + k. For
            // scattered slots all of them are turned to the scratch below, so a new input needs
            // both an entry here and one in the gather.
            const float* ages = age + at;
            const float* lives = life + at;
            const float* sizes = size + at;
            const float* cx = px + at;
            const float* cy = py + at;
            const float* cz = pz + at;
            const float* opacities = opacity + at;
            const float* blends = tileBlend + at;
            const float* cs = spinCos + at;
            const float* sn = spinSin + at;
            uint32_t* colours = colour + at;
            if (!run) {
                for (int k = 0; k < n; ++k) {
                    const int i = drawn[k];
                    q.age[k] = age[i];
                    q.life[k] = life[i];
                    q.size[k] = size[i];
                    q.cx[k] = px[i];
                    q.cy[k] = py[i];
                    q.cz[k] = pz[i];
                    q.opacity[k] = opacity[i];
                    q.blend[k] = tileBlend[i];
                    q.cs[k] = spinCos[i];
                    q.sn[k] = spinSin[i];
                }
                ages = q.age;
                lives = q.life;
                sizes = q.size;
                cx = q.cx;
                cy = q.cy;
                cz = q.cz;
                opacities = q.opacity;
                blends = q.blend;
                cs = q.cs;
                sn = q.sn;
                colours = q.colour;
            }
            if (vf > 0.0f)
                for (int k = 0; k < n; ++k) {
                    const int i = drawn[k];
                    // Filled for runs too, because the speed is not stored in a slot array of its
                    // own. A particle at rest gets a stretch of 0, and its quad collapses to a
                    // line.
                    q.stretch[k] = Vec3(vx[i], vy[i], vz[i]).Length() * vf;
                }
            rule.Colours(n, ages, lives, opacities, blends, colours);
            // The vertices are written from the scratch colours; this copy keeps the slots' own
            // colours up to date, as ComputeParticleColor does in the other path.
            if (!run)
                for (int k = 0; k < n; ++k)
                    colour[drawn[k]] = q.colour[k];
            BillboardCorners(n, a, vf > 0.0f, right, up, forward, forwardRight, forwardDotRight, forwardUp,
                             forwardDotUp, s, cs, sn, sizes, cx, cy, cz);
            if (normalLayout)
                WriteNormalVertices(n, q, colours, r, forward, withNormal + 4 * first);
            else
                WritePlainVertices(n, q, colours, r, plain + 4 * first);
        }
        // Leaves the same state as the same number of WriteQuad calls would.
        m_quadCount = quads;
        m_writePosition = 4 * quads;
        return m_quadCount;
    }

    for (int i = 0; i < m_slotCount; ++i) {
        if (!slots.IsLiving(i))
            continue;
        // Past the last quad nothing is written; only attached systems still want the opacity.
        if (m_quadCount >= XParticleMgr::kMaxQuads && !m_attachedInUse)
            break;
        XParticleRecord& p = m_particles[i];
        const Vec3 position(slots.px[i], slots.py[i], slots.pz[i]);
        const Vec3 velocity(slots.vx[i], slots.vy[i], slots.vz[i]);
        const float spinAngle = slots.spinAngle[i];
        // In a bone traversal the centre comes from the particle's record, while speed, size and
        // spin still come from the slot.
        const Vec3 c = boneTraversal ? p.bonePosition : position;
        const float size = slots.size[i];
        Vec3 length;
        Vec3 width;
        Vec3 normal;
        // The length follows the velocity, and the width is at right angles to both the velocity
        // and the line from the eye, so the quad turns about its direction of travel to face the
        // viewer. This test comes before the spherical one, so velocity orientation wins when both
        // are set.
        if (orient == PARTICLE_ORIENT_VELOCITY) {
            const Vec3 dir = IsDegenerate(velocity) ? Vec3(0.0f, 0.0f, 1.0f) : Normal(velocity);
            length = dir * (a * size);
            width = Normal(Cross(dir, c - eye)) * size;
            normal = Normal(Cross(dir, width));
        } else if (d.spherical.Get()) {
            // The quad lies flat against a sphere around the emitter. The vector (l.y, -l.x, 0) is
            // at right angles to l, since its dot product with l cancels; turning it about l by
            // the spin keeps it so. The width completes the tangent plane, and for a positive
            // aspect ratio the normal points outwards.
            const Vec3 l = dropped ? c - GetPosition() : c;
            const Vec3 u = Normal(RotateAbout(Vec3(l.y, -l.x, 0.0f), l, spinAngle));
            length = u * (a * size);
            width = Normal(Cross(l, u)) * size;
            normal = Normal(Cross(length, width));
        } else if (orient == PARTICLE_ORIENT_BILLBOARD) {
            // The same formula and the same cached values as the chunked path, so a billboard
            // looks the same whichever path draws it.
            CacheSpin(i, slots.spinAngle, slots.spinDrawn, slots.drawnSpin, slots.spinCos, slots.spinSin);
            const float cs = slots.spinCos[i];
            const float sn = slots.spinSin[i];
            length = (right * cs + forwardRight * sn + forward * (forwardDotRight * (1.0f - cs))) * (a * size);
            width = (up * cs + forwardUp * sn + forward * (forwardDotUp * (1.0f - cs))) * size;
            normal = forward;
        } else if (orient == PARTICLE_ORIENT_FAN || orient == PARTICLE_ORIENT_KITE ||
                   orient == PARTICLE_ORIENT_CYLINDER) {
            // With bone traversal on a skeleton the quads point away from their own bones.
            const Vec3 r = c - (boneSkeleton ? boneSkeleton->GetBonePosition(p.boneIndex) : origin);
            const Vec3 m = IsDegenerate(r) ? Vec3(0.0f, 0.0f, 1.0f) : Normal(r);
            if (orient == PARTICLE_ORIENT_FAN) {
                // The fan's length points straight out from the centre and its width lies across
                // the line of sight.
                length = m * (a * size);
                width = Normal(Cross(m, c - eye)) * size;
            } else {
                // The tangent's sign follows the previous quad of the draw, (m.y, -m.x) first.
                Vec3 t(m.y, -m.x, 0.0f);
                if (m_kiteSignSet && m_kiteSameSign)
                    t = Vec3(-m.y, m.x, 0.0f);
                length = t * (a * size);
                m_kiteSignSet = true;
                // Records whether x and y of the length fall on the same side of zero. For m =
                // (0.6, 0.8, 0) the tangent is (0.8, -0.6), the sides differ and the next quad
                // keeps the usual sign. For m = (0.6, -0.8, 0) it is (-0.8, -0.6), and the next
                // quad takes the opposite one. The outcome therefore depends on the order of the
                // slots.
                m_kiteSameSign = (length.x > 0.0f) == (length.y > 0.0f);
                // A kite's width is at right angles to both its tangent and the outward direction;
                // a cylinder's always runs along z.
                width = orient == PARTICLE_ORIENT_KITE ? Normal(Cross(t, r)) * size : Vec3(0.0f, 0.0f, size);
            }
            normal = Normal(Cross(length, width));
        } else {
            // Flat quads lie in the plane of flatA and flatB and are then turned by the particle's
            // fixed angles plus what its tumbling has added.
            Mat4 m;
            m.MakeRotationYawPitchRoll(p.flatAngles.x + slots.tumbleAngleX[i], p.flatAngles.y + slots.tumbleAngleY[i],
                                       p.flatAngles.z + slots.tumbleAngleZ[i]);
            length = Vec3TransformNormal(flatA * (a * size), m);
            width = Vec3TransformNormal(flatB * size, m);
            normal = Normal(Cross(length, width));
        }
        // Applied after the normal is computed, so a particle at rest loses its length but still
        // has a proper normal.
        if (vf > 0.0f)
            length = length * (velocity.Length() * vf);
        XParticleRect rect = shared;
        if (perParticle)
            rect = GetParticleTileRect(i, false);
        else if (blendShared)
            slots.tileBlend[i] = w;
        const uint32_t colour = ComputeParticleColor(i, boneTraversal);
        // The result is ignored: when the arrays are full the loop goes on only for the colour
        // call above, which hands the opacity to attached emitters.
        WriteQuad(c, s, normal, length + width, length - width, colour, rect);
    }
    return m_quadCount;
}

// Writes the quads, sets up the definition's effect, and draws through the entry for the pass: 0
// the normal one, 1 the glow, 2 the depth and all others the shadow. With tile blending it then
// recolours the same quads and draws them a second time with the next tile.
void XParticleEmitter::Render(XRenderItem* item, int pass)
{
    if (!m_definition || !item)
        return;
    XParticle& d = *m_definition;
    if (pass == 1 && !d.glowOcclusion.Get())
        return;
    // Leaves before WriteQuads, so the tile animation is not advanced from here while no particle
    // lives.
    if (CountLiving() == 0)
        return;
    if (g_pGraphics)
        g_pGraphics->SetStreamSource(0, nullptr);
    const XSceneCamera* camera = XScene::Host().GetCurrentCamera();
    // Has to come before the settings are filled in: it decides m_normalLayout and advances the
    // animation whose offsets are copied below.
    const int written = WriteQuads(camera);
    XEffect_ParticleSystem* effect = d.GetEffect();
    if (effect) {
        // The effect comes from the definition, not from the emitter, so values that belong to
        // this emitter, such as its parent and layout, are set again before each draw.
        XParticleDrawSettings& s = effect->Settings();
        s.offsetU = d.GetUVAnimation().offsetU;
        s.offsetV = d.GetUVAnimation().offsetV;
        s.refractionIndex = d.refractionIndex.Get();
        s.translucencyFactor = d.translucencyFactor.Get();
        s.alphaRef = d.alphaRef.Get();
        s.refraction = m_normalLayout;
        s.noFog = m_inInterface;
        s.proportionalY = m_proportionalY;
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

    // The second half of a cross-fade: the quads just drawn with the current tile are drawn again
    // with the next one, at the weight that is left. It relies on the corners still lying in the
    // shared arrays.
    if (d.uvType.Get() == ANIMUV_TILED && d.uvTileBlend.Get()) {
        const XParticleRect next = d.GetUVAnimation().nextTileRect;
        const bool perParticle = d.uvRandomTile.Get() || d.uvScaled.Get();
        m_writePosition = 0;
        int rewritten = 0;
        // Stopping at the number of quads written matters when the limit cut the draw short, as
        // the living slots beyond it have no quad to rewrite.
        for (int i = 0; i < m_slotCount && rewritten < written; ++i) {
            if (!m_slots.IsLiving(i))
                continue;
            // Read before GetParticleTileRect, which stores the first draw's weight in the slot
            // again for scaled tiles. The remainder is put in afterwards, and the colour is
            // computed last from it: a first weight of 0.25 gives 0.75 here.
            const float w2 = 1.0f - m_slots.tileBlend[i];
            XParticleRect rect = perParticle ? GetParticleTileRect(i, true) : d.GetUVAnimation().tileRect;
            m_slots.tileBlend[i] = w2;
            const uint32_t colour = ComputeParticleColor(i, m_boneTraversal != 0);
            // Only scaled tiles choose their next tile by the particle's age; the others share the
            // animation's next rectangle.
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

// Submits the quads as the last WriteQuads left them, with RewriteQuad's changes if there were
// any. It reads the count and the layout from that call, so neither may change between writing and
// drawing.
void XParticleEmitter::DrawGeometry()
{
    XGraphics* graphics = g_pGraphics;
    if (!graphics || m_quadCount <= 0)
        return;
    XParticleMgr& manager = XParticleMgr::Instance();
    // The declaration, the vertex pointer and the stride all follow the same flag and must agree,
    // or the graphics card would read the vertices at wrong offsets.
    const int format = m_normalLayout ? 3 : 2;
    if (XVertexDecl* decl = GetVertexDecl(format))
        graphics->SetVertexDeclaration(decl->GetDeclaration());
    const void* vertices = m_normalLayout ? static_cast<const void*>(manager.GetNormalVertices())
                                          : static_cast<const void*>(manager.GetVertices());
    const int stride = m_normalLayout ? static_cast<int>(sizeof(XParticleVertexNormal))
                                      : static_cast<int>(sizeof(XParticleVertex));
    // Each quad is four vertices and two triangles, so 10 quads give 40 vertices and 20 triangles.
    // The indices have 16 bits and reach vertex 65535 at most, which limits a single draw to 16384
    // quads.
    graphics->DrawIndexedPrimitiveUP(GFX_PT_TRIANGLELIST, 0, 4 * m_quadCount, 2 * m_quadCount, manager.GetIndices(),
                                     GFX_FMT_INDEX16, vertices, stride);
}
