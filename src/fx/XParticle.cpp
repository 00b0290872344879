/*
 * Holds the definition of a particle system as a table of named traits and keeps two things
 * derived from them: the effect that draws the particles and the texture animation settings. The
 * constructor derives both from the defaults, and Load derives them again once the stored traits
 * are in. LoadByName is the way in by name through the resource manager, while ReadBinary checks a
 * stream's header before the object is read. The derived parts are copies, so a trait changed
 * later reaches them only when the matching setup method runs again.
 */
#include "fx/XParticle.h"

#include "core/XFile.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectRegistry.h"
#include "core/XMessageBox.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "fx/XEffect_ParticleSystem.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <cstring>

namespace {

const Vec3 kZero(0.0f, 0.0f, 0.0f);
// Bounds for the vector traits, used as -kBig to kBig, so each component may run from minus to
// plus one million.
const Vec3 kBig(1.0e6f, 1.0e6f, 1.0e6f);

} // namespace

// The defaults must come first, since both setup calls read traits. A new definition therefore
// already asks for the default textures, before anything is loaded into it.
XParticle::XParticle()
{
    SetTraitDefaults();
    SetupEffect();
    SetupUVAnimation();
}

XParticle::~XParticle()
{
    // Only a registry still published is known to be alive; it outlives the definitions in
    // the engine.
    if (m_registry && m_registry == g_pObjectRegistry)
        m_registry->LeaveTyped(this, m_scriptHandle);
    // The definition owns its effect. The pointer is still null when the effect could not be
    // created, which delete accepts.
    delete m_effect;
}

// Joins the registry at the first request instead of at construction, and keeps the handle for
// later calls. A handle belongs to the registry that gave it, so when another registry has been
// published since, the definition joins that one and gets a new handle.
XObjectHandle XParticle::GetScriptHandle()
{
    if (m_registry != g_pObjectRegistry || !m_scriptHandle) {
        // The old registry is left only if it is still the published one; a replaced registry may
        // already be gone, so its pointer is compared but not followed.
        if (m_registry && m_registry == g_pObjectRegistry)
            m_registry->LeaveTyped(this, m_scriptHandle);
        m_registry = g_pObjectRegistry;
        // With no registry published the result is a default handle and m_registry is null, so a
        // registry published later differs from it and the next call joins.
        m_scriptHandle = m_registry ? m_registry->JoinTyped(this) : XObjectHandle();
    }
    return m_scriptHandle;
}

// Links the base class's traits with the ones below. Each row ties a trait name to a member and
// its default value, and the vector rows add a lower and an upper bound.
const XTraitAttributeLink& XParticle::ClassTraits()
{
    using C = XParticle;
    // Static, so the table is built once, at the first call, and the reference returned stays good
    // afterwards. A new trait needs its row here as well as its member; for example
    // "Motion.Turbulence.Freq" starts at 5 on each axis within the kBig bounds.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        TDefaultTraitAttributes{"Alpha Ref", &C::alphaRef, 0},
        TDefaultTraitAttributes{"Spawn.One Shot", &C::oneShot, false},
        TDefaultTraitAttributes{"Spawn.Delete When Done", &C::deleteWhenDone, false},
        TDefaultTraitAttributes{"Render.Always Update", &C::alwaysUpdate, true},
        TDefaultTraitAttributes{"Spawn.Space Evenly", &C::spaceEvenly, true},
        TDefaultTraitAttributes{"Spawn.Start Spread Out", &C::startSpreadOut, false},
        TDefaultTraitAttributes{"Spawn.Spherical", &C::spherical, false},
        XEnumTraitAttribute{"Orient.Particle", &C::orient, PARTICLE_ORIENT_BILLBOARD},
        XVec3AngleTraitAttribute{"Orient.Particle.Flat.Angle", &C::flatAngle, kZero, -kBig, kBig},
        XVec3AngleTraitAttribute{"Orient.Particle.Flat.Spread", &C::flatSpread, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Spawn.Count", &C::spawnCount, 5},
        TDefaultTraitAttributes{"Motion.Drop", &C::drop, true},
        TDefaultTraitAttributes{"Motion.Drop.Velocity", &C::dropVelocity, 1.0f},
        TDefaultTraitAttributes{"Motion.Drop.Interpolate", &C::dropInterpolate, true},
        XEnumTraitAttribute{"Motion.Bounce.Plane", &C::bouncePlane, PARTICLE_BOUNCE_NONE},
        TDefaultTraitAttributes{"Motion.Bounce.Z", &C::bounceZ, 0.0f},
        TDefaultTraitAttributes{"Motion.Bounce.Elasticity", &C::bounceElasticity, 0.5f},
        XVec3TraitAttribute{"Motion.Bounce.Tumble", &C::bounceTumble, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Motion.Bounce.Max Bounces", &C::bounceMaxBounces, 0},
        TDefaultTraitAttributes{"Motion.Bounce.System", &C::bounceSystem, nullptr},
        TDefaultTraitAttributes{"Spawn.Radius", &C::spawnRadius, 0.0f},
        TDefaultTraitAttributes{"Spawn.Radius.Spread", &C::spawnRadiusSpread, 0.0f},
        TDefaultTraitAttributes{"Spawn.Radius.Height.Angle", &C::spawnHeightAngle, 0.0f},
        XVec3TraitAttribute{"Spawn.Spread", &C::spawnSpread, kZero, -kBig, kBig},
        XVec3AngleTraitAttribute{"Spawn.Angle.Offset", &C::spawnAngleOffset, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Cascade.Death.System 1", &C::deathSystem1, nullptr},
        TDefaultTraitAttributes{"Cascade.Death.System 2", &C::deathSystem2, nullptr},
        TDefaultTraitAttributes{"Cascade.Death.System 3", &C::deathSystem3, nullptr},
        TDefaultTraitAttributes{"Cascade.Death.Time 1", &C::deathTime1, 1.0f},
        TDefaultTraitAttributes{"Cascade.Death.Time 2", &C::deathTime2, 1.0f},
        TDefaultTraitAttributes{"Cascade.Death.Time 3", &C::deathTime3, 1.0f},
        TDefaultTraitAttributes{"Cascade.Attached.System 1", &C::attachedSystem1, nullptr},
        TDefaultTraitAttributes{"Cascade.Attached.System 2", &C::attachedSystem2, nullptr},
        TDefaultTraitAttributes{"Cascade.Attached.System 3", &C::attachedSystem3, nullptr},
        TDefaultTraitAttributes{"Upgrade.Strength", &C::upgradeStrength, 0},
        TDefaultTraitAttributes{"Upgrade.Particle", &C::upgradeParticle, nullptr},
        TDefaultTraitAttributes{"Time Scale", &C::timeScale, 2.0f},
        TDefaultTraitAttributes{"Motion.Velocity.Initial.Outward", &C::outward, 0.0f},
        TDefaultTraitAttributes{"Motion.Velocity.Initial.Outward.Spread", &C::outwardSpread, 0.0f},
        XVec3TraitAttribute{"Motion.Velocity.Initial", &C::velocity, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Velocity.Initial.Spread", &C::velocitySpread, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Acceleration", &C::acceleration, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Acceleration.Fade In", &C::accelerationFadeIn, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Spiral", &C::spiral, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Spring", &C::spring, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Motion.Turbulence.Time.Local", &C::turbulenceLocalTime, true},
        TDefaultTraitAttributes{"Motion.Turbulence.Initial Factor", &C::turbulenceInitialFactor, 1.0f},
        XVec3TraitAttribute{"Motion.Turbulence.Spatial Offset Factor", &C::turbulenceSpatialFactor, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Turbulence.Amount", &C::turbulenceAmount, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Turbulence.Freq", &C::turbulenceFreq, Vec3(5.0f, 5.0f, 5.0f), -kBig, kBig},
        XVec3TraitAttribute{"Motion.Vector Turbulence.Amount", &C::vectorTurbulenceAmount, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Vector Turbulence.Freq", &C::vectorTurbulenceFreq, Vec3(5.0f, 5.0f, 5.0f), -kBig,
                            kBig},
        TDefaultTraitAttributes{"Motion.Spin", &C::spin, 0.0f},
        TDefaultTraitAttributes{"Motion.Spin.Spread", &C::spinSpread, 0.0f},
        TDefaultTraitAttributes{"Motion.Spin.Initial Orient.Randomize", &C::spinRandomize, true},
        TDefaultTraitAttributes{"Motion.Spin.Initial Orient.Angle", &C::spinAngle, 0.0f},
        XVec3TraitAttribute{"Motion.Drag", &C::drag, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Motion.Weight", &C::weight, 0.0f},
        XVec3TraitAttribute{"Motion.Tumble", &C::tumble, kZero, -kBig, kBig},
        XVec3TraitAttribute{"Motion.Tumble.Spread", &C::tumbleSpread, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Motion.Tumble.Drag", &C::tumbleDrag, 0.0f},
        XEnumTraitAttribute{"Motion.Attractor", &C::attractor, PARTICLE_ATTRACTOR_NONE},
        XVec3TraitAttribute{"Motion.Attractor.Point", &C::attractorPoint, kZero, -kBig, kBig},
        TDefaultTraitAttributes{"Motion.Attractor.Gravity", &C::attractorGravity, 0.0f},
        XEnumTraitAttribute{"Motion.Attractor.Focus", &C::attractorFocus, PARTICLE_ATTRACT_FOCUS_GLOBAL},
        TDefaultTraitAttributes{"Spawn.Lifespan", &C::lifespan, 1.0f},
        TDefaultTraitAttributes{"Spawn.Lifespan.Spread", &C::lifespanSpread, 0.0f},
        TDefaultTraitAttributes{"Size.Aspect Ratio", &C::aspectRatio, 1.0f},
        TDefaultTraitAttributes{"Size.Aspect Ratio.Velocity Factor", &C::aspectVelocityFactor, 0.0f},
        TDefaultTraitAttributes{"Size", &C::size, 1.0f},
        TDefaultTraitAttributes{"Size.Spread", &C::sizeSpread, 0.0f},
        TDefaultTraitAttributes{"Size.Grow", &C::grow, 0.0f},
        TDefaultTraitAttributes{"Size.Grow.Spread", &C::growSpread, 0.0f},
        TDefaultTraitAttributes{"Render.Texture", &C::texture, "particles\\flare_1"},
        TDefaultTraitAttributes{"Render.Cull.Distance", &C::cullDistance, 300.0f},
        TDefaultTraitAttributes{"Render.Cull.Backface", &C::cullBackface, false},
        TDefaultTraitAttributes{"Render.Bound Radius", &C::boundRadius, 5.0f},
        XEnumTraitAttribute{"Render.Blend Mode", &C::blendMode, BLEND_MODE_ADDITIVE},
        TColorTraitAttributes{"Render.Color", &C::color, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
        TDefaultTraitAttributes{"Render.Color.End.Use", &C::colorEndUse, false},
        TColorTraitAttributes{"Render.Color.End", &C::colorEnd, XColorFloat(1.0f, 1.0f, 1.0f, 1.0f)},
        TDefaultTraitAttributes{"Render.Color.End.Time", &C::colorEndTime, 0.0f},
        TDefaultTraitAttributes{"Render.Opacity", &C::opacity, 1.0f},
        TDefaultTraitAttributes{"Render.Opacity.Spread", &C::opacitySpread, 0.0f},
        TDefaultTraitAttributes{"Render.Opacity.Inherited", &C::opacityInherited, false},
        TDefaultTraitAttributes{"Render.Fade In", &C::fadeIn, true},
        TDefaultTraitAttributes{"Render.Fade In.Time", &C::fadeInTime, 0.1f},
        TDefaultTraitAttributes{"Render.Fade Out", &C::fadeOut, true},
        TDefaultTraitAttributes{"Render.Fade Out.Time", &C::fadeOutTime, 0.5f},
        TDefaultTraitAttributes{"Collision.Trigger.Particles Touching", &C::triggerParticlesTouching, 0},
        TDefaultTraitAttributes{"Collision.Trigger.Script Handler", &C::triggerScriptHandler, "handleParticlesTouching"},
        TDefaultTraitAttributes{"Collision.Trigger.Seconds to Next", &C::triggerSecondsToNext, 0.0f},
        XEnumTraitAttribute{"AnimationUV.Type", &C::uvType, ANIMUV_NONE},
        TDefaultTraitAttributes{"AnimationUV.Speed", &C::uvSpeed, 0.0f},
        TDefaultTraitAttributes{"AnimationUV.Scaled", &C::uvScaled, false},
        TDefaultTraitAttributes{"AnimationUV.Random Tile", &C::uvRandomTile, false},
        TDefaultTraitAttributes{"AnimationUV.NumTilesU", &C::uvTilesU, 1},
        TDefaultTraitAttributes{"AnimationUV.NumTilesV", &C::uvTilesV, 1},
        TDefaultTraitAttributes{"AnimationUV.Tile Blend", &C::uvTileBlend, false},
        TDefaultTraitAttributes{"Emitter.Lifespan", &C::emitterLifespan, 0.0f},
        TDefaultTraitAttributes{"Emitter.Lifespan.Spread", &C::emitterLifespanSpread, 0.0f},
        TDefaultTraitAttributes{"Render.Refraction.Map", &C::refractionMap, "particles\\flare_1"},
        TDefaultTraitAttributes{"Render.Refraction.Translucency factor", &C::translucencyFactor, 0.0f},
        TDefaultTraitAttributes{"Render.Refraction.Refraction Index", &C::refractionIndex, 1.0f},
        TDefaultTraitAttributes{"Glow.Enable", &C::glowEnable, false},
        TDefaultTraitAttributes{"Glow.Occlusion", &C::glowOcclusion, false},
        TDefaultTraitAttributes{"Glow.Only", &C::glowOnly, false},
        TDefaultTraitAttributes{"Glow.Bright", &C::glowBright, 1.0f},
    };
    return traits.Link();
}

// Counts from 0 while the trait names count from 1: n = 0 gives "Cascade.Death.System 1" and n = 2
// gives "Cascade.Death.System 3". The index is not checked, so the caller must keep it from 0 to
// 2.
const XString& XParticle::GetDeathSystem(int n) const
{
    const XTraitString* systems[3] = {&deathSystem1, &deathSystem2, &deathSystem3};
    return systems[n]->Get();
}

float XParticle::GetDeathTime(int n) const
{
    const XTraitFloat* times[3] = {&deathTime1, &deathTime2, &deathTime3};
    return times[n]->Get();
}

// Takes n from 0 to 2, like the death systems, but there is no time to go with an attached system.
const XString& XParticle::GetAttachedSystem(int n) const
{
    const XTraitString* systems[3] = {&attachedSystem1, &attachedSystem2, &attachedSystem3};
    return systems[n]->Get();
}

// Expects four magic bytes, a 32-bit version and then the object. Returns false for foreign data
// or an older version, before any member is touched; the stream has then already moved past the
// bytes read, so a caller wanting to try another format must go back first.
bool XParticle::ReadBinary(XFile& stream)
{
    char magic[4];
    stream.Read(magic, sizeof magic);
    if (std::memcmp(magic, kMagic, sizeof magic) != 0)
        return false;
    uint32_t version = 0;
    stream.ReadPod(version);
    if (version < kFileVersion)
        return false;
    // A newer version is an error rather than a plain false: the user is told both version numbers
    // and the exception stops the load, as the layout of the rest is not known here. Only an exact
    // match gets past this point.
    if (version > kFileVersion) {
        ErrorMessageBox(kNewerVersionMessage, static_cast<int>(version), static_cast<int>(kFileVersion));
        ThrowEngineException(QDV_EXCEPTION_WRONG_VERSION);
    }
    XFileObjectTyped::LoadFromStream(*this, stream);
    return true;
}

// The reads must keep the order in which the data was stored: the base part, the name, then the
// traits.
void XParticle::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_name);
    LoadTraits(stream);
    // The constructor set these up from the defaults, so they have to be redone now that the
    // traits hold the loaded values.
    SetupEffect();
    SetupUVAnimation();
}

// Can be called repeatedly: the effect is created once, and later calls only give it the current
// textures and flags.
void XParticle::SetupEffect()
{
    if (!m_effect) {
        m_effect = XEffect_ParticleSystem::Create();
    }
    // Creation gives null while the effect kind is not registered. The definition then goes on
    // without an effect, and the next call tries again.
    if (!m_effect)
        return;
    // Index 0 is the diffuse map and index 1 the normal map, here the refraction map. Both names
    // must be set before LoadTextures, which works from them.
    m_effect->SetTextureName(texture.Get().GetText(), 0);
    m_effect->SetTextureName(refractionMap.Get().GetText(), 1);
    m_effect->LoadTextures(RESOURCE_PATH_TEXTURES);
    ApplyEffectFlags();
}

// Copies only the blend mode, the culling and the scroll flag, leaving the other draw settings
// alone because the emitter writes those before a draw. Needs no texture loading, so it suits a
// change of just these traits.
void XParticle::ApplyEffectFlags()
{
    if (!m_effect)
        return;
    XParticleDrawSettings& settings = m_effect->Settings();
    settings.blendMode = blendMode.Get();
    settings.cullBackface = cullBackface.Get();
    const int type = uvType.Get();
    // The test relies on the offset types lying together in the enum, from ANIMUV_OFFSETU to
    // ANIMUV_OFFSETUV. A type outside that range, such as one added after it, does not scroll.
    settings.scrolling = type >= ANIMUV_OFFSETU && type <= ANIMUV_OFFSETUV;
}

// Copies the animation traits into the form kept in m_uvAnimation. Speed goes through its setter,
// unlike the plain fields.
void XParticle::SetupUVAnimation()
{
    m_uvAnimation.type = uvType.Get();
    // Tile counts are raised to at least 1 before the cast: 0 and -3 both become 1, whereas
    // casting -3 directly would give 4294967293 tiles. A count of 4 stays 4.
    m_uvAnimation.tilesU = static_cast<uint32_t>(uvTilesU.Get() > 0 ? uvTilesU.Get() : 1);
    m_uvAnimation.tilesV = static_cast<uint32_t>(uvTilesV.Get() > 0 ? uvTilesV.Get() : 1);
    m_uvAnimation.SetSpeed(uvSpeed.Get());
}

// Builds the resource name that fits the current mode and asks the resource manager for it.
// Returns null for a null or empty name, and for a loose file whose path cannot be resolved.
XParticle* XParticle::LoadByName(const char* name, const char* managerName)
{
    if (!name || !*name)
        return nullptr;
    XResourceMgr& resources = XResourceMgr::GetInstance();
    // The resource's name: the archive entry's, or the loose file's path (as the resource
    // lists load it, so both find the one definition).
    XString resourceName;
    // The archive name is put together without looking anything up: "smoke" becomes
    // "particles\smoke.bin". Whether such an entry exists shows only in LoadResource.
    if (resources.IsArchiveMode()) {
        resourceName = "particles\\";
        resourceName += name;
        resourceName += ".bin";
    } else {
        // Stands in when the manager has no path state of its own. It is static because paths is a
        // reference that may be bound to it.
        static const XResourcePathState kDefaultPaths;
        const XResourcePathState& paths = resources.GetPathState() ? *resources.GetPathState() : kDefaultPaths;
        XPath path;
        if (!GetResourcePath(paths, path, RESOURCE_PATH_PARTICLES, name, RESOURCE_SUBFOLDER_MEDIA_PC))
            return nullptr;
        resourceName = path.GetText();
    }
    // The cast is unchecked and relies on RESOURCE_PARTICLE resources being XParticle objects. A
    // null from the manager stays null, so callers must test the result.
    return static_cast<XParticle*>(
        resources.LoadResource(RESOURCE_PARTICLE, resourceName.GetText(), RESOURCE_PATH_PARTICLES, managerName));
}
