#pragma once
// XParticle, a particle definition: the shared description of one particle system (how many
// particles it keeps alive, how they are born, move, collide and die, which systems they set
// off and how they are drawn), loaded once by name through the resource manager and named by
// every emitter that runs it.
//
// Particle files are read, never written: the magic "XPP5", a 32-bit version (38), the type
// id (not checked), the name string, then every trait below in table order in its binary
// form. ReadBinary refuses a wrong magic or an older version silently; a newer version shows
// a message and throws QDV_EXCEPTION_TYPE 3. A short file throws the engine's file error.
//
// Beside its traits a definition owns its particle-system effect (created with it) and one
// texture-coordinate animation that every emitter of the definition shares. Game thread only.

#include "core/XColor.h"
#include "core/XString.h"
#include "objects/TTrait.h"
#include "objects/XObjectHandle.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"
#include "render/XAnimationUV.h"

class XEffect_ParticleSystem;
class XObjectRegistry;

class XParticle : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XParticle, TypeId::XParticle)

public:
    static constexpr char kMagic[4] = {'X', 'P', 'P', '5'};
    static constexpr uint32_t kFileVersion = 38;
    static constexpr int kTraitCount = 108;
    // The message of a file newer than this program reads.
    static constexpr const char* kNewerVersionMessage =
        "Invalid particle binary file version (%d)! Expected (%d)..\n\nUpgrade to new engine.";
    // Particles whose life is this long or longer never fade.
    static constexpr float kEndlessLife = 9999.0f;

    XParticle();
    ~XParticle() override;
    XParticle(const XParticle&) = delete;
    XParticle& operator=(const XParticle&) = delete;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }

    // The header and, for version 38, the record (type id, Load, PostLoad). False for a wrong
    // magic (after its 4 bytes) or an older version.
    bool ReadBinary(XFile& stream);
    // The name, every trait in order, then the effect and texture-animation set-ups.
    void Load(XFile& stream) override;
    // A "ParticleSystem" effect (made when missing or of another kind) with both textures
    // loaded and the definition's draw flags.
    void SetupEffect();
    // Blend mode, back-face culling and the scroll flag (animation types 1 to 3).
    void ApplyEffectFlags();
    void SetupUVAnimation();
    // "Render.Refraction.Translucency factor" above 0: the refraction vertex layout and list.
    virtual bool UsesRefraction() const { return translucencyFactor.Get() > 0.0f; }

    XEffect_ParticleSystem* GetEffect() const { return m_effect; }
    XAnimationUV& GetUVAnimation() { return m_uvAnimation; }
    const XAnimationUV& GetUVAnimation() const { return m_uvAnimation; }

    // Cascade n of 0..2.
    const XString& GetDeathSystem(int n) const;
    float GetDeathTime(int n) const;
    const XString& GetAttachedSystem(int n) const;

    bool DeletesWhenDone() const
    {
        return deleteWhenDone.Get() && (oneShot.Get() || lifespan.Get() > 0.0f);
    }

    // The handle scripts hold for the definition: joined to the published object registry on
    // first use; null without one.
    XObjectHandle GetScriptHandle();

    // The definition of that name, loaded when needed; null when it cannot be loaded. The
    // manager's name goes to the resource handler along with it.
    static XParticle* LoadByName(const char* name, const char* managerName = nullptr);

    // the traits, in file order
    XTraitInt alphaRef;
    XTraitbool oneShot;
    XTraitbool deleteWhenDone;
    XTraitbool alwaysUpdate;
    XTraitbool spaceEvenly;
    XTraitbool startSpreadOut;
    XTraitbool spherical;
    XTraitEnum<PARTICLE_ORIENT> orient;
    XTraitVec3Angle flatAngle;
    XTraitVec3Angle flatSpread;
    XTraitInt spawnCount;
    XTraitbool drop;
    XTraitFloat dropVelocity;
    XTraitbool dropInterpolate;
    XTraitEnum<PARTICLE_BOUNCE> bouncePlane;
    XTraitFloat bounceZ;
    XTraitFloat bounceElasticity;
    XTraitVec3 bounceTumble;
    XTraitInt bounceMaxBounces;
    XTraitString bounceSystem;
    XTraitFloat spawnRadius;
    XTraitFloat spawnRadiusSpread;
    XTraitAngle spawnHeightAngle;
    XTraitVec3 spawnSpread;
    XTraitVec3Angle spawnAngleOffset;
    XTraitString deathSystem1;
    XTraitString deathSystem2;
    XTraitString deathSystem3;
    XTraitFloat deathTime1;
    XTraitFloat deathTime2;
    XTraitFloat deathTime3;
    XTraitString attachedSystem1;
    XTraitString attachedSystem2;
    XTraitString attachedSystem3;
    XTraitInt upgradeStrength;
    XTraitString upgradeParticle;
    XTraitFloat timeScale;
    XTraitFloat outward;
    XTraitFloat outwardSpread;
    XTraitVec3 velocity;
    XTraitVec3 velocitySpread;
    XTraitVec3 acceleration;
    XTraitVec3 accelerationFadeIn;
    XTraitVec3 spiral;
    XTraitVec3 spring;
    XTraitbool turbulenceLocalTime;
    XTraitFloat turbulenceInitialFactor;
    XTraitVec3 turbulenceSpatialFactor;
    XTraitVec3 turbulenceAmount;
    XTraitVec3 turbulenceFreq;
    XTraitVec3 vectorTurbulenceAmount;
    XTraitVec3 vectorTurbulenceFreq;
    XTraitAngle spin;
    XTraitAngle spinSpread;
    XTraitbool spinRandomize;
    XTraitAngle spinAngle;
    XTraitVec3 drag;
    XTraitFloat weight;
    XTraitVec3 tumble;
    XTraitVec3 tumbleSpread;
    XTraitFloat tumbleDrag;
    XTraitEnum<PARTICLE_ATTRACTOR> attractor;
    XTraitVec3 attractorPoint;
    XTraitFloat attractorGravity;
    XTraitEnum<PARTICLE_ATTRACT_FOCUS> attractorFocus;
    XTraitFloat lifespan;
    XTraitFloat lifespanSpread;
    XTraitFloat aspectRatio;
    XTraitFloat aspectVelocityFactor;
    XTraitFloat size;
    XTraitFloat sizeSpread;
    XTraitFloat grow;
    XTraitFloat growSpread;
    XTraitString texture;
    XTraitFloat cullDistance;
    XTraitbool cullBackface;
    XTraitFloat boundRadius;
    XTraitEnum<BLEND_MODE> blendMode;
    XTraitColorFloat color;
    XTraitbool colorEndUse;
    XTraitColorFloat colorEnd;
    XTraitFloat colorEndTime;
    XTraitFloat opacity;
    XTraitFloat opacitySpread;
    XTraitbool opacityInherited;
    XTraitbool fadeIn;
    XTraitFloat fadeInTime;
    XTraitbool fadeOut;
    XTraitFloat fadeOutTime;
    XTraitInt triggerParticlesTouching;
    XTraitString triggerScriptHandler;
    XTraitFloat triggerSecondsToNext;
    XTraitEnum<EAnimationUVType> uvType;
    XTraitFloat uvSpeed;
    XTraitbool uvScaled;
    XTraitbool uvRandomTile;
    XTraitInt uvTilesU;
    XTraitInt uvTilesV;
    XTraitbool uvTileBlend;
    XTraitFloat emitterLifespan;
    XTraitFloat emitterLifespanSpread;
    XTraitString refractionMap;
    XTraitFloat translucencyFactor;
    XTraitFloat refractionIndex;
    XTraitbool glowEnable;
    XTraitbool glowOcclusion;
    XTraitbool glowOnly;
    XTraitFloat glowBright;

private:
    XString m_name;
    XEffect_ParticleSystem* m_effect = nullptr;
    XAnimationUV m_uvAnimation;
    XObjectRegistry* m_registry = nullptr;  // the registry the script handle is of
    XObjectHandle m_scriptHandle;
};
