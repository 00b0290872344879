/*
 * Draws a material as fur: the mesh is drawn once per shell, and the strands come either from
 * shader parameters (programmatic) or from a strand texture made here on the CPU. The shared block
 * holds the traits, the textures and the strand texture, while each effect keeps its own motion
 * state. LoadTextures loads the pictures first and then makes the strands, which are coloured from
 * the diffuse texture. Render makes a missing strand texture, steps the motion and draws all
 * shells for each group of lights. RenderGlow draws the mask afterwards with the motion vector
 * that Render left, so it must not step the motion again.
 */
#include "render/XEffect_Fur.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "render/XEffectTraitRows.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XSceneObject.h"
#include "platform/gfx/GfxDevice.h"
#include "render/XEffectHandles.h"
#include "render/XEffectSteps.h"
#include "render/XEffectView.h"
#include "render/XGraphics.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "render/XRenderLight.h"
#include "render/XRenderableMesh.h"
#include "render/XTexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

XEffect_Fur_Shared::XEffect_Fur_Shared()
{
    SetTraitDefaults();
}

// The strand texture is the one texture this block creates itself, in EnsureStrandTexture, and the
// only one it releases here.
XEffect_Fur_Shared::~XEffect_Fur_Shared()
{
    GfxRelease(strandTexture);
}

XEffect_Fur_Shared& XEffect_Fur_Shared::operator=(const XEffect_Fur_Shared& other)
{
    // The strand texture is left out of the copied pointers: each block releases its own, so two
    // blocks holding the same one would release it twice.
    CopyBlock(other);
    texture = other.texture;
    glowTexture = other.glowTexture;
    // the strands are made again for the copy, which may change their settings
    GfxRelease(strandTexture);
    strandWidth = strandHeight = 0;
    boneIndex = other.boneIndex;
    return *this;
}

const XTraitAttributeLink& XEffect_Fur_Shared::ClassTraits()
{
    using C = XEffect_Fur_Shared;
    static const TTraitTable traits{XTraitAttributeLink::Empty(),
        TDefaultTraitAttributes{"Additive Blend", &C::additiveBlend, false},
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        QDV_EFFECT_TWO_SIDED_TRAIT,
        TDefaultTraitAttributes{"Lit", &C::lit, true},
        QDV_EFFECT_MIPMAP_TRAITS(1),
        TDefaultTraitAttributes{"Fur.Texture.Programmatic", &C::programmatic, true},
        TDefaultTraitAttributes{"Fur.Shell.Layers", &C::shellLayers, 8},
        TDefaultTraitAttributes{"Fur.Shell.Thickness", &C::shellThickness, 0.5f},
        TDefaultTraitAttributes{"Fur.Shell.Maximum LOD Distance", &C::shellMaxLodDistance, 5.0f},
        TDefaultTraitAttributes{"Fur.Strand.Radius", &C::strandRadius, 1.5f},
        TDefaultTraitAttributes{"Fur.Strand.Spacing", &C::strandSpacing, 10},
        TDefaultTraitAttributes{"Fur.Strand.Length Variation", &C::strandLengthVariation, 0.0f},
        TDefaultTraitAttributes{"Fur.Strand.Brightness Variation", &C::strandBrightnessVariation, 0.2f},
        TDefaultTraitAttributes{"Fur.Texture.Size.Width Power", &C::textureWidthPower, 8},
        TDefaultTraitAttributes{"Fur.Texture.Size.Height Power", &C::textureHeightPower, 8},
        TDefaultTraitAttributes{"Fur.Texture.Tiled.Horizontal", &C::tiledHorizontal, false},
        TDefaultTraitAttributes{"Fur.Texture.Tiled.Vertical", &C::tiledVertical, false},
        TDefaultTraitAttributes{"Fur.Texture.Sample Radius", &C::sampleRadius, 0.0f},
        TDefaultTraitAttributes{"Fur.Texture.Inner Darkness Ramp", &C::innerDarknessRamp, 0.5f},
        TColorTraitAttributes{"Fur.Texture.Default Color", &C::defaultColor, XColorDWord(0xFF808080u)},
        TDefaultTraitAttributes{"Fur.Motion.Enabled", &C::motionEnabled, false},
        TDefaultTraitAttributes{"Fur.Motion.Node", &C::motionNode, nullptr},
        TDefaultTraitAttributes{"Fur.Motion.Time Scale", &C::motionTimeScale, 1.0f},
        XVec3TraitAttribute{"Fur.Motion.Acceleration", &C::motionAcceleration, Vec3(0.0f, 0.0f, 0.0f),
                            Vec3(-10.0f, -10.0f, -10.0f), Vec3(10.0f, 10.0f, 10.0f)},
        TDefaultTraitAttributes{"Fur.Motion.Damping", &C::motionDamping, 0.75f},
        TDefaultTraitAttributes{"Fur.Motion.Stiffness", &C::motionStiffness, 0.5f},
        TDefaultTraitAttributes{"Fur.Motion.Drag.Positional", &C::dragPositional, 1.0f},
        TDefaultTraitAttributes{"Fur.Motion.Drag.Skeletal", &C::dragSkeletal, 1.0f},
        TDefaultTraitAttributes{"Glow.Texture filename", &C::glowTextureName, nullptr},
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
        TDefaultTraitAttributes{"Glow.Outer Shell Only", &C::glowOuterShellOnly, true},
        TDefaultTraitAttributes{"Fog.Scale", &C::fogScale, 1.0f},
    };
    return traits.Link();
}

// Turns the traits into the plain values the generator works on. The texture sizes are given as
// powers of two: 8 gives 256 texels, and a negative power is clamped to 0, which gives 1. Render
// takes its programmatic strand counts from here as well, so both ways of drawing share the same
// limits.
XFurStrandSettings XEffect_Fur_Shared::GetStrandSettings() const
{
    XFurStrandSettings s;
    // powers beyond 12 (4096 texels) would make textures no device takes
    s.width = 1 << std::clamp(textureWidthPower.Get(), 0, 12);
    s.height = 1 << std::clamp(textureHeightPower.Get(), 0, 12);
    s.spacing = strandSpacing;
    s.radius = strandRadius;
    s.lengthVariation = strandLengthVariation;
    s.brightnessVariation = strandBrightnessVariation;
    s.sampleRadius = sampleRadius;
    s.tiledHorizontal = tiledHorizontal;
    s.tiledVertical = tiledVertical;
    s.defaultColour = defaultColor.Get().value;
    return s;
}

void XEffect_Fur::SetTexture(XTextureBase* texture, int slot)
{
    // Only the pointer changes. A strand texture that already exists keeps the colours it was made
    // with until EnsureStrandTexture is called with force.
    if (slot == 0)
        shared->texture = texture;
}

void XEffect_Fur::LoadTextures(int pathKind)
{
    // The diffuse texture has to be in place before the strands are made, since the generator
    // reads strand colours and lengths from it.
    LoadTexture(&shared->texture, GetTextureName(0), pathKind);
    LoadTexture(&shared->glowTexture, shared->glowTextureName.Get().GetText(), pathKind);
    EnsureStrandTexture(false);
}

XEffectRecord& XEffect_Fur::Record()
{
    static const char* const techniques[] = {"FurTextured", "FurProgrammatic", "GlowMask", "Black"};
    static const char* const lightMembers[] = {"vPos", "vDir", "vAmbient", "vDiffuse", "vSpecular", "vAttenuation",
                                               "vSpot"};
    // Declares four lights of seven members each. Render fills at most kLightsPerPass of them, so
    // that constant must not grow past four.
    static const XEffectLightArray lights[] = {{"lights", 4, lightMembers, 7}};
    static XEffectRecord record("Fur", {}, NameList(techniques), lights, 1);
    return record;
}

// ---- shells and motion ------------------------------------------------------------------------

int XEffect_Fur::GetShellCount(float distance, float farClip) const
{
    // The layer count falls linearly with the distance beyond shellMaxLodDistance. With 8 layers,
    // a LOD distance of 5 and a far clip of 100, an item at 55 gives d = 50 and (100 - 50) * 8 /
    // 100 = 4 shells; up to 5 it keeps all 8. The result is at least 1, because callers divide by
    // it.
    const int layers = shared->shellLayers;
    if (farClip <= 0.0f)
        return std::max(1, layers);
    const float d = std::max(0.0f, distance - shared->shellMaxLodDistance);
    const int shells = static_cast<int>((farClip - d) * static_cast<float>(layers) / farClip);
    return std::max(1, shells);
}

namespace {

// The resting displacement is almost, but not exactly, zero. It is used while motion is disabled,
// on the first step with an owner, and by RenderGlow.
constexpr float kRestZ = -0.00001f;
// The smallest normal float. Added to an axis length, it vanishes by rounding for ordinary axes
// but keeps a zero-length axis from dividing by zero.
constexpr float kAxisEpsilon = 1.1754944e-38f;

Vec3 Scaled(const Vec3& v, float k) { return Vec3(v.x * k, v.y * k, v.z * k); }

// The world-to-local rotation of 'world': its axis rows normalised, the translation cleared,
// inverted.
Mat4 LocalRotation(const Mat4& world)
{
    Mat4 rotation = world;
    for (int row = 0; row < 3; ++row) {
        const float length = std::sqrt(rotation.m[row][0] * rotation.m[row][0] + rotation.m[row][1] * rotation.m[row][1] +
                                       rotation.m[row][2] * rotation.m[row][2]) +
                             kAxisEpsilon;
        for (int c = 0; c < 3; ++c)
            rotation.m[row][c] /= length;
    }
    // Only directions are turned with this matrix, so the object's position must not take part.
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    Mat4 inverse;
    // A zero-length axis leaves a row of zeros, and such a matrix has no inverse; a default Mat4
    // is used instead.
    if (!Mat4::Inverse(inverse, rotation))
        return Mat4();
    return inverse;
}

// Multiplies a row vector by the upper 3x3 part only, so a translation in the matrix has no
// effect.
Vec3 Rotate(const Vec3& v, const Mat4& m)
{
    return Vec3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

} // namespace

// Advances a damped spring by one step: pushes are gathered in 'a' as a change of velocity, the
// velocity is damped, and the displacement follows it. Every call moves the state by a full frame
// step, so an extra call makes the fur move faster.
void XEffect_Fur::UpdateMotion(const XSceneObject* owner, const Mat4& world, float frameStep, float gameTime)
{
    XEffect_Fur_Shared& b = *shared;
    Motion& m = m_motion;
    // Velocity and displacement are put back to rest, so that motion enabled later does not carry
    // on with an old swing.
    if (!b.motionEnabled) {
        m.velocity = Vec3();
        m.displacement = Vec3(0.0f, 0.0f, kRestZ);
        m.vector = m.displacement;
        return;
    }
    // The step is scaled once here, and everything that depends on time below uses t. A time scale
    // of 2 with a frame step of 0.02 gives t = 0.04.
    const float t = b.motionTimeScale * frameStep;
    Vec3 a;
    Mat4 toLocal;
    if (owner) {
        toLocal = LocalRotation(world);
        const Vec3 position = owner->GetPosition();
        Vec3 p;
        // Previous minus current position makes the strands lag behind: an owner that moved by
        // +0.2 in x pushes them by -0.2 at a drag of 1. The distance moved is used as it is,
        // without t.
        if (b.dragPositional != 0.0f)
            p = Scaled(m.previousOwnerPosition - position, b.dragPositional);
        // Recorded even when the drag is 0; otherwise switching the drag on later would see all
        // the movement since then as one jump.
        m.previousOwnerPosition = position;
        Vec3 s;
        if (b.dragSkeletal != 0.0f && !b.motionNode.Get().IsEmpty()) {
            Vec3 bone;
            int index = b.boneIndex;
            // The lookup works on a local copy of the bone index, which is stored back only on
            // success. When the bone is not found, the index and the last bone position stay as
            // they were and the skeletal push is zero.
            if (XEffectSteps::View().GetBonePosition(owner, b.motionNode.Get().GetText(), index, bone)) {
                b.boneIndex = index;
                s = Scaled(bone - m.previousBonePosition, 10.0f * b.dragSkeletal);
                m.previousBonePosition = bone;
            }
        }
        // On the first step there is no meaningful previous position, so the drags computed above
        // are dropped and the fur starts at rest. The positions recorded above serve the next
        // step. Wind, acceleration and stiffness still act on this one.
        if (!m.initialised) {
            m.velocity = Vec3();
            m.displacement = Vec3(0.0f, 0.0f, kRestZ);
            m.vector = m.displacement;
            m.initialised = true;
        } else {
            a = p + s;
        }
        a = a + Scaled(XEffectSteps::View().GetWindForce(position, gameTime * b.motionTimeScale), t);
    }
    a = a + Scaled(b.motionAcceleration.Get(), t);
    // The spring pulls the displacement back towards zero, more strongly the further it has moved.
    a = a + Scaled(m.displacement, -b.motionStiffness * t);
    m.velocity = m.velocity + a;
    // Damping acts on the velocity that already includes this step's push: at 0.75 and t = 0.02
    // the velocity is multiplied by 0.985. The displacement then uses the new velocity; updating
    // it first would make the spring less stable.
    m.velocity = m.velocity - Scaled(m.velocity, b.motionDamping * t);
    m.displacement = m.displacement + Scaled(m.velocity, t);
    // The displacement is kept in world space, so turning the object does not swing the fur round
    // with it; only the vector given to the shader is turned into the object's space. Without an
    // owner no rotation was computed, and the vector is passed on unturned.
    m.vector = owner ? Rotate(m.displacement, toLocal) : m.displacement;
}

// ---- the strand texture -----------------------------------------------------------------------

namespace {

// One strand as the generator placed it: its centre, colour and length.
struct PlacedStrand {
    // The centre is in texels of the strand texture, with a fraction.
    float x, y;
    // The top byte is zero, because LayStrandTexel puts the coverage there with an OR.
    uint32_t rgb;
    // A factor on the coverage, so a shorter strand ends up as lower alpha.
    float length;
};

int PlaceTexel(int c, int size, bool tiled)
{
    // The remainder is taken twice because % keeps the sign of a negative number: -3 in 256 gives
    // -3, then 253. Without tiling, -3 becomes 0. The size must be above zero.
    return tiled ? ((c % size) + size) % size : std::clamp(c, 0, size - 1);
}

// A strand's coverage 'na' at one texel laid over what the texel holds: a texel not yet covered,
// or fully covered, takes the strand's colour; otherwise each channel keeps the darker of the two
// and the coverages add up.
inline void LayStrandTexel(uint32_t& texel, uint32_t na, uint32_t rgb)
{
    const uint32_t oa = texel >> 24;
    if (oa == 0 || na == 255) {
        // A full coverage replaces whatever was there, so the result depends on the order in which
        // strands arrive. The banded drawing in GenerateStrands has to keep that order.
        texel = (na << 24) | rgb;
    } else if (na != 0) {
        uint32_t mixed = 0;
        for (int shift : {16, 8, 0})
            mixed |= std::min((texel >> shift) & 0xFFu, (rgb >> shift) & 0xFFu) << shift;
        // The new coverage fills its share of what is still open: 100 laid over 100 gives 100 +
        // 155 * 100 / 255 = 160.
        const uint32_t a = std::min(255u, oa + (255u - oa) * na / 255u);
        texel = (a << 24) | mixed;
    }
}

// Draws the part of 'strand' that falls on rows [rowBegin, rowEnd) of the texture, texels in
// the same order as drawing it whole would, so a texel sees its strands in the same sequence.
void DrawStrandRows(const XFurStrandSettings& s, const PlacedStrand& strand, int rowBegin, int rowEnd,
                    uint32_t* out)
{
    const int w = s.width, h = s.height;
    const float r = s.radius, x = strand.x, y = strand.y;
    // The box of texels around the strand, rounded outwards; texels in its corners are rejected by
    // the distance test. forEachBand in GenerateStrands computes the same rows and must change
    // together with this.
    const int x0 = static_cast<int>(std::floor(x - r)), x1 = static_cast<int>(std::ceil(x + r));
    const int y0 = static_cast<int>(std::floor(y - r)), y1 = static_cast<int>(std::ceil(y + r));
    if (!s.tiledHorizontal && !s.tiledVertical) {
        // Not tiled, the usual case: rows and columns clamped, the strand's figures in registers.
        if (!(r > 0.0f))
            return;
        // From here on the radius is above zero, which the division by r below relies on.
        const float length = strand.length, r2 = r * r;
        const uint32_t rgb = strand.rgb;
        for (int Y = y0; Y <= y1; ++Y) {
            // Clamped rows only grow with Y: past the band's end nothing more falls in it.
            const int row = std::clamp(Y, 0, h - 1);
            if (row >= rowEnd)
                break;
            if (row < rowBegin)
                continue;
            uint32_t* line = out + static_cast<size_t>(row) * static_cast<size_t>(w);
            // The distance is taken from the unclamped Y. Rows beyond the edge all land on the
            // edge row, each with its own fainter coverage.
            const float dy = static_cast<float>(Y) - y;
            for (int X = x0; X <= x1; ++X) {
                const float dx = static_cast<float>(X) - x;
                const float q = dx * dx + dy * dy;
                if (q > r2)
                    continue;
                // Coverage falls linearly from the centre to the rim. With a radius of 2 and a
                // length of 1, a texel 1 away gets 0.5 * 255 = 127.5, stored as 127.
                const float alpha = (1.0f - std::sqrt(q) / r) * length * 255.0f;
                LayStrandTexel(line[std::clamp(X, 0, w - 1)], static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)), rgb);
            }
        }
        return;
    }
    for (int Y = y0; Y <= y1; ++Y) {
        // A wrapped row can come back into the band after leaving it, so rows outside are skipped
        // and the loop does not end early as it does above.
        const int row = PlaceTexel(Y, h, s.tiledVertical);
        if (row < rowBegin || row >= rowEnd)
            continue;
        uint32_t* line = out + static_cast<size_t>(row) * static_cast<size_t>(w);
        const float dy = static_cast<float>(Y) - y;
        // The column follows X along the row: wrapped once, then stepped (no division a texel).
        int column = PlaceTexel(x0, w, s.tiledHorizontal) - 1;
        for (int X = x0; X <= x1; ++X) {
            // The loop steps before it draws, so the column starts one to the left: an x0 of -2 in
            // a width of 256 belongs at 254, and the column starts at 253.
            if (s.tiledHorizontal)
                column = column + 1 == w ? 0 : column + 1;
            else
                column = std::clamp(X, 0, w - 1);
            const float dx = static_cast<float>(X) - x;
            const float q = dx * dx + dy * dy;
            if (q > r * r || r <= 0.0f)
                continue;
            const float alpha = (1.0f - std::sqrt(q) / r) * strand.length * 255.0f;
            LayStrandTexel(line[column], static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)), strand.rgb);
        }
    }
}

} // namespace

// Fills 'out', which must hold width * height texels, with randomly placed strands. 'source' is
// optional and must have rows without padding; without it the strands take the default colour at
// full strength. The texture is drawn strand by strand when it is small and in bands of rows when
// it is large, with the same result.
void XEffect_Fur::GenerateStrands(const XFurStrandSettings& s, const uint32_t* source, int sourceWidth,
                                  int sourceHeight, uint32_t* out)
{
    const int w = s.width, h = s.height;
    if (!out || w <= 0 || h <= 0)
        return;
    // Zero alpha marks a texel as not yet covered, which LayStrandTexel tests for.
    std::fill(out, out + static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    const long long texels = static_cast<long long>(w) * h;
    // Spacing is the number of texels per strand: 256 x 256 texels at a spacing of 10 give 6553
    // strands. A spacing of zero or less gives one strand per texel.
    const long long count = s.spacing > 0 ? texels / s.spacing : texels;
    const float r = s.radius;
    const float v = s.brightnessVariation;
    const bool sampled = source && sourceWidth > 0 && sourceHeight > 0;

    // Every strand is placed drawing from the generator in its fixed order, and handed on.
    const auto placeStrands = [&](auto&& take) {
        for (long long i = 0; i < count; ++i) {
            const float ux = FastRandom::Random01();
            // Without tiling, the centre keeps one radius away from the edges: with a width of 256
            // and a radius of 1.5 it lies between 1.5 and 254.5. A tiled strand may sit anywhere,
            // since its overhang wraps to the other side.
            const float x = s.tiledHorizontal ? ux * static_cast<float>(w) : r + ux * (static_cast<float>(w) - 2.0f * r);
            const float uy = FastRandom::Random01();
            const float y = s.tiledVertical ? uy * static_cast<float>(h) : r + uy * (static_cast<float>(h) - 2.0f * r);
            // Strands are only ever darkened for a variation from 0 to 1: 0.2 gives factors
            // between 0.8 and 1.
            const float brightness = (1.0f - v) + FastRandom::Random01() * v;
            uint32_t colour = s.defaultColour;
            float strength = 1.0f;
            if (sampled) {
                // The source is read at the same relative position, so its size may differ from
                // that of the strand texture.
                int sx = static_cast<int>(static_cast<float>(sourceWidth) * x / static_cast<float>(w));
                int sy = static_cast<int>(static_cast<float>(sourceHeight) * y / static_cast<float>(h));
                if (s.sampleRadius > 0.0f) {
                    const float angle = FastRandom::Random01() * 6.2831853f - 3.1415927f;
                    const float first = FastRandom::Random01() * s.sampleRadius;
                    const float second = FastRandom::Random01() * s.sampleRadius;
                    // The offset is cut to whole source texels, so a sample radius below 1 shifts
                    // nothing. Each axis has its own random reach, limited by the sample radius.
                    sx += static_cast<int>(std::cos(angle) * first);
                    sy += static_cast<int>(std::sin(angle) * second);
                }
                // The random offset can leave the source picture, so the position is wrapped or
                // clamped before it is used as an index.
                sx = PlaceTexel(sx, sourceWidth, s.tiledHorizontal);
                sy = PlaceTexel(sy, sourceHeight, s.tiledVertical);
                colour = source[static_cast<size_t>(sy) * static_cast<size_t>(sourceWidth) + static_cast<size_t>(sx)];
                // The source's alpha sets the strand length: 128 gives about half length, and 0
                // gives no strand at all. The default colour's own alpha is not used this way.
                strength = static_cast<float>(colour >> 24) / 255.0f;
            }
            // This skip comes before the length is drawn, so a bald spot takes one random number
            // fewer. Moving it would change every strand that follows.
            if (strength <= 0.0f)
                continue;
            const auto channel = [&](int shift) {
                const float c = static_cast<float>((colour >> shift) & 0xFFu) * brightness;
                return static_cast<uint32_t>(std::clamp(c, 0.0f, 255.0f)) << shift;
            };
            const uint32_t rgb = channel(16) | channel(8) | channel(0);
            const float length = (1.0f - FastRandom::Random01() * s.lengthVariation) * strength;
            take(PlacedStrand{x, y, rgb, length});
        }
    };

    // A texture that fits in one band of rows (below) is in the cache whatever the order: each
    // strand is drawn as it is placed.
    const int bandRows = std::clamp(static_cast<int>((256 * 1024) / (static_cast<long long>(w) * 4)), 1, h);
    if (bandRows >= h) {
        placeStrands([&](const PlacedStrand& strand) { DrawStrandRows(s, strand, 0, h, out); });
        return;
    }
    std::vector<PlacedStrand> strands;
    strands.reserve(static_cast<size_t>(count));
    placeStrands([&](const PlacedStrand& strand) { strands.push_back(strand); });

    // Then they are drawn a band of rows at a time, each band small enough to stay in the cache
    // (strands scattered over a large texture otherwise miss it on every row they touch). A band
    // takes its strands in the order they were placed, which keeps every texel's result.
    const int bands = (h + bandRows - 1) / bandRows;
    // Counts are stored one place further on, so that the running sum below turns them into start
    // positions: bands with 3, 1 and 2 strands become 0, 3, 4, 6. The extra entry at the end is
    // the total.
    std::vector<uint32_t> firstOfBand(static_cast<size_t>(bands) + 1, 0);
    const auto forEachBand = [&](const PlacedStrand& strand, auto&& visit) {
        // These rows must match the ones DrawStrandRows touches; a band missed here would lose its
        // part of the strand.
        const int y0 = static_cast<int>(std::floor(strand.y - r)), y1 = static_cast<int>(std::ceil(strand.y + r));
        if (!s.tiledVertical) {
            // Clamped rows only grow with Y: the bands are those from the first row's to the last's.
            const int first = std::clamp(y0, 0, h - 1) / bandRows, last = std::clamp(y1, 0, h - 1) / bandRows;
            for (int band = first; band <= last; ++band)
                visit(band);
            return;
        }
        int last = -1;
        for (int Y = y0; Y <= y1; ++Y) {
            const int band = PlaceTexel(Y, h, s.tiledVertical) / bandRows;
            // Joins neighbouring rows of the same band. A wrap can still return to a band visited
            // earlier, which the 'seen' test of the callers catches.
            if (band != last) {
                visit(band);
                last = band;
            }
            if (Y - y0 >= h)
                break;   // a radius past the texture's height wraps over every band already
        }
    };
    // A strand is listed once in each band it reaches, however often a wrap brings it back:
    // drawing it there covers all of its rows in that band.
    std::vector<uint32_t> seen(static_cast<size_t>(bands), UINT32_MAX);
    for (uint32_t i = 0; i < strands.size(); ++i)
        forEachBand(strands[i], [&](int band) {
            // The strand's index serves as the mark, so nothing has to be cleared between strands.
            if (seen[static_cast<size_t>(band)] != i) {
                seen[static_cast<size_t>(band)] = i;
                ++firstOfBand[static_cast<size_t>(band) + 1];
            }
        });
    for (int b = 0; b < bands; ++b)
        firstOfBand[static_cast<size_t>(b) + 1] += firstOfBand[static_cast<size_t>(b)];
    // Copies, not indices: a band then reads its strands in one sweep.
    std::vector<PlacedStrand> listed(firstOfBand.back());
    // The write position of each band, starting at the band's first entry; firstOfBand itself
    // stays unchanged for the drawing loop.
    std::vector<uint32_t> next(firstOfBand.begin(), firstOfBand.end() - 1);
    // The second walk uses the same indices as marks. Without this reset, a band reached by a
    // single strand would still hold that strand's mark and drop it.
    std::fill(seen.begin(), seen.end(), UINT32_MAX);
    // Walking the strands in placing order again is what keeps each band's list in that order.
    for (uint32_t i = 0; i < strands.size(); ++i)
        forEachBand(strands[i], [&](int band) {
            if (seen[static_cast<size_t>(band)] != i) {
                seen[static_cast<size_t>(band)] = i;
                listed[next[static_cast<size_t>(band)]++] = strands[i];
            }
        });
    for (int b = 0; b < bands; ++b) {
        // The last band may have fewer rows than the others, so its end is limited to the height.
        const int rowBegin = b * bandRows, rowEnd = std::min(h, rowBegin + bandRows);
        for (uint32_t k = firstOfBand[static_cast<size_t>(b)]; k < firstOfBand[static_cast<size_t>(b) + 1]; ++k)
            DrawStrandRows(s, listed[k], rowBegin, rowEnd, out);
    }
}

namespace {

// The first level of 'texture' as A8R8G8B8 texels; false when it cannot be read.
bool ReadSource(const XTextureBase* texture, std::vector<uint32_t>& out, int& width, int& height)
{
    GfxBaseTexture* base = texture ? texture->GetD3DTexture(0) : nullptr;
    // The type is checked before the cast, because a base texture of another type has no 2D level
    // to lock.
    auto* plain = base && base->GetType() == GFX_RTYPE_TEXTURE ? static_cast<GfxTexture*>(base) : nullptr;
    GfxSurfaceDesc desc;
    // Only this format is accepted, since the rows are copied as four bytes per texel without
    // conversion.
    if (!plain || GfxFailed(plain->GetLevelDesc(0, desc)) || desc.format != GFX_FMT_A8R8G8B8 || desc.width == 0 ||
        desc.height == 0)
        return false;
    GfxLockedRect locked;
    if (GfxFailed(plain->LockRect(0, locked, nullptr, GFX_LOCK_READONLY)) || !locked.bits)
        return false;
    width = static_cast<int>(desc.width);
    height = static_cast<int>(desc.height);
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Copied row by row because the locked pitch may be larger than width * 4, while 'out' has no
    // padding.
    for (int y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    static_cast<size_t>(width) * 4);
    plain->UnlockRect(0);
    return true;
}

} // namespace

// Creates and fills the strand texture if it is missing; with 'force' an existing one is filled
// again. It does nothing for programmatic fur or without a device.
void XEffect_Fur::EnsureStrandTexture(bool force)
{
    XEffect_Fur_Shared& b = *shared;
    if (b.programmatic || !g_pGfxDevice)
        return;
    const XFurStrandSettings settings = b.GetStrandSettings();
    bool created = false;
    if (!b.strandTexture) {
        if (GfxFailed(g_pGfxDevice->CreateTexture(static_cast<uint32_t>(settings.width),
                                                  static_cast<uint32_t>(settings.height), 1, GFX_USAGE_DYNAMIC,
                                                  GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &b.strandTexture)) ||
            !b.strandTexture) {
            b.strandTexture = nullptr;
            return;
        }
        // The size is remembered because the size traits may change while the texture stays as it
        // was created.
        b.strandWidth = settings.width;
        b.strandHeight = settings.height;
        created = true;
    }
    // This makes the call in Render cheap: once the texture exists, it returns here.
    if (!created && !force)
        return;
    std::vector<uint32_t> source;
    int sourceWidth = 0, sourceHeight = 0;
    const bool sampled = b.texture && ReadSource(b.texture, source, sourceWidth, sourceHeight);
    if (b.texture && !sampled)
        return;  // an unreadable diffuse texture ends the generation
    XFurStrandSettings made = settings;
    // A refill keeps the size the texture was created with. Rows made for a larger size would run
    // past the locked memory.
    made.width = b.strandWidth;
    made.height = b.strandHeight;
    std::vector<uint32_t> texels(static_cast<size_t>(made.width) * static_cast<size_t>(made.height));
    GenerateStrands(made, sampled ? source.data() : nullptr, sourceWidth, sourceHeight, texels.data());
    GfxLockedRect locked;
    if (GfxFailed(b.strandTexture->LockRect(0, locked, nullptr, GFX_LOCK_DISCARD)) || !locked.bits)
        return;
    for (int y = 0; y < made.height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch,
                    &texels[static_cast<size_t>(y) * static_cast<size_t>(made.width)],
                    static_cast<size_t>(made.width) * 4);
    b.strandTexture->UnlockRect(0);
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// These are indices into the technique names in Record, so the two lists must keep the same order.
enum Technique { kFurTextured, kFurProgrammatic, kGlowMask, kBlack };
// Render steps through the collected lights by this number, so the pass count has to be based on
// the same one.
constexpr int kLightsPerPass = 3;

GfxBaseTexture* Device(const XTextureBase* texture) { return texture ? texture->GetD3DTexture(0) : nullptr; }

// The handles are bound on use and shared by all fur effects. After a failed bind they are
// cleared, so no old handle survives, and the callers draw nothing.
XEffectHandles* Handles()
{
    static XEffectHandles handles;
    if (!handles.Bind(XEffect_Fur::Record())) {
        handles = XEffectHandles{};
        return nullptr;
    }
    return &handles;
}

void SetVec3(GfxEffect* e, GfxEffectHandle handle, const Vec3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    e->SetFloatArray(handle, f, 3);
}

float Distance(const XRenderItem& item)
{
    const Vec3 position = item.owner ? item.owner->GetPosition() : item.centre;
    return std::sqrt((position - XEffectSteps::View().GetCameraPosition()).LengthSquared());
}

// The effect is shared by all fur draws, so textures left in it would carry over into the next
// draw, which may not set the same ones.
void Unbind(const XEffectHandles& h)
{
    for (GfxEffectHandle texture :
         {h.textureDiffuse, h.textureShadow, h.textureShadowStatic, h.textureShadowDetail, h.glowTexture})
        h.effect->SetTexture(texture, nullptr);
}

} // namespace

void XEffect_Fur::Render(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles* bound = Handles();
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    XEffect_Fur_Shared& b = *shared;
    const XEffectView& view = XEffectSteps::View();

    // 1.
    const bool alphaTest = b.alphaRef > 0;
    if (b.glowEnable)
        XEffectSteps::View().NoteGlowingObjects();
    XEffectSteps::SetFog(h, b.fogScale, true);
    XColorFloat ambient(0.0f, 0.0f, 0.0f, 1.0f);
    TArray<const XRenderLight*> lights;
    CollectLights(item, ambient, lights, -1, item.centre, item.radius);
    // Only the first collected light is considered for shadows. It lies in slot 0 of the first
    // pass, which the pass loop below relies on.
    const bool shadowed = lights.GetCount() > 0 && XEffectSteps::UsesShadows(item.owner, lights[0]);
    XEffectSteps::SetTransforms(h, item, mesh, part);

    // 2, 3.
    if (b.programmatic) {
        e->SetTexture(h.textureDiffuse, Device(b.texture));
    } else {
        // The strand texture takes the place of the diffuse texture; the diffuse colours are
        // already worked into its strands.
        EnsureStrandTexture(false);
        e->SetTexture(h.textureDiffuse, b.strandTexture);
        e->SetBool(h.textureEnable, true);
    }
    if (view.IsGlowEnabled() && !b.additiveBlend) {
        e->SetBool(h.glowEnable, true);
        XEffectSteps::SetTextureParameter(e, h.glowTexture, h.glowTextured, b.glowTexture);
    } else {
        e->SetBool(h.glowEnable, false);
    }

    // 4, 5.
    XEffectSteps::SetFilters(h, b.minFilter, b.magFilter, b.mipFilter, b.lodBias);
    SetVec3(e, h.cameraPosition, view.GetCameraPosition());
    // The directional and point ranges stay empty. The pass loop counts its lights through the
    // spot range, whatever their type.
    for (GfxEffectHandle handle : {h.lightDirIni, h.lightDirNum, h.lightPointIni, h.lightPointNum})
        e->SetInt(handle, 0);
    XEffectSteps::SetColour3(e, h.ambient, ambient);
    e->SetFloat(h.opacity, item.fadeAlpha);
    // The effect's own material goes before the item's; with neither, the fallback colours below
    // are used.
    const XMaterial* owning = owner ? owner : item.material;
    const XMaterialParameters* material = owning ? &owning->GetShared().parameters : nullptr;
    if (b.lit) {
        XEffectSteps::SetColour3(e, h.materialEmissive, material ? material->emissive : XColorFloat());
        XEffectSteps::SetColour3(e, h.materialDiffuse, material ? material->diffuse : XColorFloat(1, 1, 1, 1));
        XEffectSteps::SetColour3(e, h.materialSpecular, material ? material->specular : XColorFloat());
        e->SetFloat(h.materialPower, std::max(0.01f, material ? material->power : 0.0f));
    } else {
        // Unlit fur has black diffuse and specular colours, so lights have nothing to act on, and
        // the white emissive colour replaces them.
        XEffectSteps::SetColour3(e, h.materialEmissive, XColorFloat(1, 1, 1, 1));
        XEffectSteps::SetColour3(e, h.materialDiffuse, XColorFloat(0, 0, 0, 1));
        XEffectSteps::SetColour3(e, h.materialSpecular, XColorFloat(0, 0, 0, 1));
        e->SetFloat(h.materialPower, 0.001f);
    }

    // 6.
    const int skinning = mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0;
    int vertexTechnique = skinning + (shadowed ? 5 : 0);
    // The shared flag replaces the whole choice, including the shadow offset. For a skinned mesh
    // with shader index 2 the technique is 2, with shadows 7, and with the flag 11.
    if (b.GetSharedFlag())
        vertexTechnique = mesh.IsSkinned() ? 9 + skinning : 10;
    e->SetInt(h.vsTechnique, vertexTechnique);
    e->SetTechnique(Record().Technique(b.programmatic ? kFurProgrammatic : kFurTextured));
    if (shadowed)
        XEffectSteps::SetShadows(h, *lights[0]);

    // 7.
    UpdateMotion(item.owner, item.world, g_pEngineClocks ? g_pEngineClocks->m_fFrameStep : 0.0f,
                 g_pEngineClocks ? g_pEngineClocks->m_fGameTime : 0.0f);
    SetVec3(e, h.furMotion, m_motion.vector);
    const int shells = GetShellCount(Distance(item), view.GetFarClip());
    e->SetInt(h.furLayers, shells);
    // The thickness is divided among the shells, so the fur stays as deep when distance removes
    // layers: 0.5 over 8 shells is 0.0625 each, over 4 shells 0.125.
    e->SetFloat(h.furSpacing, b.shellThickness / static_cast<float>(shells));
    if (b.programmatic) {
        e->SetFloat(h.furRadius, b.strandRadius * 0.5f);
        e->SetFloat(h.furUCount, static_cast<float>(b.GetStrandSettings().width));
        e->SetFloat(h.furVCount, static_cast<float>(b.GetStrandSettings().height));
        e->SetFloat(h.furLenVar, b.strandLengthVariation);
        e->SetFloat(h.furSampleRadius, b.sampleRadius / 256.0f);
    }

    // 8.
    XEffectSteps::SetSurfaceStates(h, alphaTest, false, b.twoSided, mesh);
    if (XGraphics* graphics = g_pGraphics) {
        graphics->SetBlendMode(b.additiveBlend ? 1 : 0, false);
        if (alphaTest)
            XEffectSteps::SetAlphaTest(b.alphaRef);
    }

    // 9, 10.
    const int passes = GetPassCount(lights.GetCount());
    e->SetInt(h.passesTotal, passes);
    // With this flag, End does not restore the device states, so what the passes set stays set
    // afterwards.
    if (passes > 0 && GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        const float k = b.innerDarknessRamp;
        for (int pass = 0; pass < passes; ++pass) {
            const int first = pass * kLightsPerPass;
            // Seven lights, for example, give groups starting at 0, 3 and 6 with 3, 3 and 1
            // lights.
            const int count = std::min(kLightsPerPass, lights.GetCount() - first);
            e->SetInt(h.lightCount, count);
            for (int j = 0; j < count; ++j) {
                const XRenderLight* light = lights[first + j];
                XEffectSteps::SetLight(h, j, light, -10000.0f);
                const XRenderLightDesc& desc = light->GetLightDesc();
                // These lights are split among the shells so that the shares add up to the light's
                // own colour at any shell count: 0.8 over 8 shells is 0.1 each. This has to follow
                // SetLight so that the divided colours are the ones that remain.
                if (desc.type != XLIGHT_DIRECTIONAL) {
                    const float n = static_cast<float>(shells);
                    const XColorFloat& d = desc.diffuse;
                    const XColorFloat& s = desc.specular;
                    XEffectSteps::SetColour4(e, h.lights[j][XEffectHandles::kDiffuse],
                                             XColorFloat(d.r / n, d.g / n, d.b / n, d.a / n));
                    XEffectSteps::SetColour4(e, h.lights[j][XEffectHandles::kSpecular],
                                             XColorFloat(s.r / n, s.g / n, s.b / n, s.a / n));
                }
            }
            const bool shadowPass = pass == 0 && shadowed;
            e->SetInt(h.psTechnique, shadowPass ? 1 : 0);
            // In the shadowed pass light 0 is left out of the spot range and handled by the pixel
            // technique chosen above; of three lights, the range covers 1 and 2.
            e->SetInt(h.lightSpotIni, shadowPass ? 1 : 0);
            e->SetInt(h.lightSpotNum, shadowPass ? count - 1 : count);
            // Further groups of lights are added to what the first pass drew, overriding the blend
            // mode set before the loop.
            if (pass > 0)
                XEffectSteps::SetBlendFactors(GFX_BLEND_ONE, GFX_BLEND_ONE);
            for (int shell = 0; shell < shells; ++shell) {
                // The ramp brightens from the innermost shell outwards: with k = 0.5 and 8 shells,
                // shell 0 gets 0.5 and shell 7 gets 1. A single shell would divide by zero, hence
                // the separate case.
                e->SetInt(h.furLayerNow, shell);
                // a single shell takes the innermost darkness
                e->SetFloat(h.furDarkRamp, shells > 1 ? k + (1.0f - k) * static_cast<float>(shell) /
                                                                 static_cast<float>(shells - 1)
                                                      : k);
                if (!b.programmatic)
                    e->SetFloat(h.furShelf, static_cast<float>(shell) / static_cast<float>(shells));
                XEffectSteps::DrawPass(e, pass == 0 ? 0 : 1, mesh);
            }
        }
        e->End();
    }
    Unbind(h);
}

void XEffect_Fur::RenderGlow(XRenderItem& item, XRenderableMesh& mesh, int part)
{
    XEffectHandles* bound = Handles();
    if (!bound)
        return;
    const XEffectHandles& h = *bound;
    GfxEffect* e = h.effect;
    const XEffect_Fur_Shared& b = *shared;
    const XEffectView& view = XEffectSteps::View();
    const bool glowing = b.glowEnable;
    const float range = view.GetGlowRange();
    // The depth is compared with the square of the range, so it is taken as a squared distance. A
    // part that only occludes is drawn only when the view asks for transparent occlusion.
    if ((!glowing && !b.glowOcclusion) || item.depth > range * range ||
        (!glowing && !view.IsGlowTransparentOcclusion()))
        return;
    // A glow texture alone is enough to make the part count as translucent here.
    const bool translucent = item.fadeAlpha < 1.0f || mesh.IsTranslucent() ||
                             (b.texture && b.texture->HasAlpha()) || b.glowTexture;
    const bool alphaTest = translucent && b.alphaRef >= 1;

    XEffectSteps::SetFog(h, b.fogScale, false);
    XEffectSteps::SetTransforms(h, item, mesh, part);
    e->SetBool(h.glowEnable, glowing);
    if (glowing) {
        XEffectSteps::SetTextureParameter(e, h.glowTexture, h.glowTextured, b.glowTexture);
        e->SetFloat(h.glowBright, b.glowBright);
        XEffectSteps::SetTextureParameter(e, h.textureDiffuse, h.textureEnable, b.texture);
    }
    e->SetFloat(h.opacity, item.fadeAlpha);
    const XMaterial* owning = owner ? owner : item.material;
    XEffectSteps::SetColour3(e, h.materialDiffuse,
                             owning ? owning->GetShared().parameters.diffuse : XColorFloat(1, 1, 1, 1));
    e->SetInt(h.vsTechnique, mesh.IsSkinned() ? mesh.GetVertexShaderIndex() : 0);
    e->SetTechnique(Record().Technique(glowing ? kGlowMask : kBlack));
    // Uses the vector from the last Render, so the mask lines up with the drawn fur. With motion
    // disabled, the rest vector is used directly and does not depend on Render having reset it.
    SetVec3(e, h.furMotion, b.motionEnabled ? m_motion.vector : Vec3(0.0f, 0.0f, kRestZ));
    const int shells = GetShellCount(Distance(item), view.GetFarClip());
    e->SetInt(h.furLayers, shells);
    e->SetFloat(h.furSpacing, b.shellThickness / static_cast<float>(shells));
    e->SetInt(h.furLayerNow, 1);

    XEffectSteps::SetSurfaceStates(h, glowing && alphaTest, false, b.twoSided, mesh);
    if (XGraphics* graphics = g_pGraphics) {
        if (!glowing)
            graphics->SetBlendMode(0, false);
        else if (b.additiveBlend)
            graphics->SetBlendMode(1, false);
        else if (translucent) {
            // A translucent glow is added like an additive one, except when the material also
            // occludes; then it uses the same mode as a pure occluder.
            graphics->SetBlendMode(b.glowOcclusion ? 0 : 1, false);
            if (alphaTest)
                XEffectSteps::SetAlphaTest(b.alphaRef);
        } else
            graphics->SetBlendMode(-1, false);
    }
    if (GfxSucceeded(e->Begin(nullptr, GFX_FX_DONOTSAVESTATE))) {
        if (glowing && b.glowOuterShellOnly) {
            // The single shell drawn is not the last one but about two thirds of the way out: 8
            // shells give 14 / 3 = 4, and 1 shell gives 0.
            e->SetInt(h.furLayerNow, (2 * shells - 2) / 3);
            XEffectSteps::DrawPass(e, 0, mesh);
        } else {
            // Occluders always come this way, whatever the outer shell setting, and are drawn with
            // every shell.
            for (int shell = 0; shell < shells; ++shell) {
                e->SetInt(h.furLayerNow, shell);
                XEffectSteps::DrawPass(e, 0, mesh);
            }
        }
        e->End();
    }
    Unbind(h);
}
