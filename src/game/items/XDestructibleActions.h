#pragma once
// The concrete damage modifier and the actions destructible rules run (the bases are in
// objects/, the destructibles and their rules in scene/XDestructible.h). Names of sounds,
// states, messages and items are looked up when an action runs; a name that finds nothing
// makes that one action do nothing. Game thread only.

#include "core/XString.h"
#include "core/XVector.h"
#include "objects/XDestructibleAction.h"
#include "objects/XDestructibleModifier.h"
#include "objects/XObjectHandle.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"

#include <cstdint>
#include <initializer_list>

class XObjectScript;
class XParticleEmitter;
class XPlacedObject;
class XPlacedObjectMesh;

// Scales the damage of one ammunition kind.
class XDestructibleModifierDamageScale : public XDestructibleModifier {
    QDV_DECLARE_TYPE(XDestructibleModifierDamageScale, TypeId::XDestructibleModifierDamageScale)

public:
    XDestructibleModifierDamageScale();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    XDestructibleModifier* Clone() const override;
    // "Ammo Scale" for a shot of "Ammo Type"; 1 otherwise and without a shot.
    float GetDamageFactor(XSceneObject* target, XAmmunitionBase* ammunition, const XRayHit* hit) override;

    void SetAmmoType(int kind) { m_ammoType = static_cast<AMMO_TYPE>(kind); }
    void SetAmmoScale(float scale) { m_ammoScale = scale; }

private:
    XTraitEnum<AMMO_TYPE> m_ammoType;
    XTraitFloat m_ammoScale;
};

// What every concrete action shares: the record body (header, name, traits) and a Clone that
// copies traits and name.
template <class Derived>
class TDestructibleAction : public XDestructibleAction {
public:
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    XDestructibleAction* Clone() const override;
};

class XDestructibleActionSubmeshVisibility : public TDestructibleAction<XDestructibleActionSubmeshVisibility> {
    QDV_DECLARE_TYPE(XDestructibleActionSubmeshVisibility, TypeId::XDestructibleActionSubmeshVisibility)

public:
    XDestructibleActionSubmeshVisibility();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void Set(bool visible, bool removeOwnedCollidable, const char* additional)
    {
        m_visible = visible;
        m_removeOwnedCollidable = removeOwnedCollidable;
        m_additionalSubmesh = additional;
    }

private:
    // The sub-mesh, its levels of detail and its share of a per-sub-mesh collidable; false
    // when it already was so.
    bool SetSubMesh(XPlacedObjectMesh& target, XMesh& subMesh) const;

    XTraitbool m_visible;
    XTraitbool m_removeOwnedCollidable;
    XTraitString m_additionalSubmesh;
};

class XDestructibleActionEnableAttachment : public TDestructibleAction<XDestructibleActionEnableAttachment> {
    QDV_DECLARE_TYPE(XDestructibleActionEnableAttachment, TypeId::XDestructibleActionEnableAttachment)

public:
    XDestructibleActionEnableAttachment();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitbool m_enable;
    XTraitString m_attachmentName;
};

class XDestructibleActionEnableCollidable : public TDestructibleAction<XDestructibleActionEnableCollidable> {
    QDV_DECLARE_TYPE(XDestructibleActionEnableCollidable, TypeId::XDestructibleActionEnableCollidable)

public:
    XDestructibleActionEnableCollidable();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetCollidable(bool on) { m_collidable = on; }

private:
    XTraitbool m_collidable;
};

class XDestructibleActionPlayAnimation : public TDestructibleAction<XDestructibleActionPlayAnimation> {
    QDV_DECLARE_TYPE(XDestructibleActionPlayAnimation, TypeId::XDestructibleActionPlayAnimation)

public:
    XDestructibleActionPlayAnimation();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitString m_sequence;
    XTraitbool m_looping;
};

class XDestructibleActionScaleBone : public TDestructibleAction<XDestructibleActionScaleBone> {
    QDV_DECLARE_TYPE(XDestructibleActionScaleBone, TypeId::XDestructibleActionScaleBone)

public:
    XDestructibleActionScaleBone();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitString m_boneName;
    XTraitFloat m_boneScale;
};

class XDestructibleActionPlaySound : public TDestructibleAction<XDestructibleActionPlaySound> {
    QDV_DECLARE_TYPE(XDestructibleActionPlaySound, TypeId::XDestructibleActionPlaySound)

public:
    XDestructibleActionPlaySound();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetCue(const char* bank, const char* cue)
    {
        m_bank = bank;
        m_cue = cue;
    }
    // "UI", "VO", "Music", "SFX" in any case: 0 to 3; -1 for any other name.
    static int BankIndexOf(const char* name);

private:
    XTraitString m_bank;
    XTraitString m_cue;
    XTraitbool m_in3d;
};

class XDestructibleActionRunScript : public TDestructibleAction<XDestructibleActionRunScript> {
    QDV_DECLARE_TYPE(XDestructibleActionRunScript, TypeId::XDestructibleActionRunScript)

public:
    XDestructibleActionRunScript();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    // No argument when it is empty, a number when it is all decimal digits, a boolean for
    // exactly "true" or "false", else the text.
    static void CallWithArgument(XObjectScript& script, const char* name, const char* argument);

    void SetFunction(const char* name, const char* argument)
    {
        m_function = name;
        m_argument = argument;
    }

private:
    XTraitString m_function;
    XTraitString m_argument;
};

class XDestructibleActionSendMessage : public TDestructibleAction<XDestructibleActionSendMessage> {
    QDV_DECLARE_TYPE(XDestructibleActionSendMessage, TypeId::XDestructibleActionSendMessage)

public:
    XDestructibleActionSendMessage();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetMessage(int message, const char* userData, const char* object)
    {
        m_message = static_cast<MESSAGE_ENUM>(message);
        m_userData = userData;
        m_object = object;
    }

private:
    XTraitEnum<MESSAGE_ENUM> m_message;
    XTraitString m_userData;
    XTraitString m_object;
};

class XDestructibleActionSplashDamage : public TDestructibleAction<XDestructibleActionSplashDamage> {
    QDV_DECLARE_TYPE(XDestructibleActionSplashDamage, TypeId::XDestructibleActionSplashDamage)

public:
    XDestructibleActionSplashDamage();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // The victims are gathered first (by handle), then damaged: the rules they fire may add
    // or remove objects. An object whose rules run from a splash is not hit again by the
    // splashes those rules cause, so two exploding objects cannot set each other off forever.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void Set(float damage, float range, float force)
    {
        m_damage = damage;
        m_range = range;
        m_force = force;
    }

private:
    XTraitFloat m_damage;
    XTraitFloat m_range;
    XTraitFloat m_force;
};

class XDestructibleActionChangeState : public TDestructibleAction<XDestructibleActionChangeState> {
    QDV_DECLARE_TYPE(XDestructibleActionChangeState, TypeId::XDestructibleActionChangeState)

public:
    XDestructibleActionChangeState();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetStateName(const char* name) { m_state = name; }

private:
    XTraitString m_state;
};

class XDestructibleActionPlayFadeText : public TDestructibleAction<XDestructibleActionPlayFadeText> {
    QDV_DECLARE_TYPE(XDestructibleActionPlayFadeText, TypeId::XDestructibleActionPlayFadeText)

public:
    XDestructibleActionPlayFadeText();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // The main HUD shows the localized text as a fading text.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitString m_textId;
    XTraitFloat m_duration;
    XTraitFloat m_fadeTime;
};

class XDestructibleActionPostHudEvent : public TDestructibleAction<XDestructibleActionPostHudEvent> {
    QDV_DECLARE_TYPE(XDestructibleActionPostHudEvent, TypeId::XDestructibleActionPostHudEvent)

public:
    static constexpr int kCustomScriptEvent = 17;

    XDestructibleActionPostHudEvent();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetArgument(int argument) { m_argument = argument; }

private:
    XTraitInt m_argument;
};

class XDestructibleActionImpactEffect : public TDestructibleAction<XDestructibleActionImpactEffect> {
    QDV_DECLARE_TYPE(XDestructibleActionImpactEffect, TypeId::XDestructibleActionImpactEffect)

public:
    XDestructibleActionImpactEffect();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitString m_itemName;
};

class XDestructibleActionTimeEffect : public TDestructibleAction<XDestructibleActionTimeEffect> {
    QDV_DECLARE_TYPE(XDestructibleActionTimeEffect, TypeId::XDestructibleActionTimeEffect)

public:
    XDestructibleActionTimeEffect();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitFloat m_level;
    XTraitFloat m_duration;
    XTraitFloat m_easeIn;
    XTraitFloat m_easeOut;
    XTraitFloat m_maxDistance;
    XTraitString m_startCue;
    XTraitString m_endCue;
};

class XDestructibleActionCameraZoom : public TDestructibleAction<XDestructibleActionCameraZoom> {
    QDV_DECLARE_TYPE(XDestructibleActionCameraZoom, TypeId::XDestructibleActionCameraZoom)

public:
    XDestructibleActionCameraZoom();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitAngle m_fov;
    XTraitFloat m_duration;
    XTraitAngle m_rate;
};

// ---- the actions that place something -----------------------------------------------------

class XDestructibleActionPlaced : public XDestructibleAction {
    QDV_DECLARE_TYPE(XDestructibleActionPlaced, TypeId::XDestructibleActionPlaced)

public:
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Where the spawned thing goes: at the hit turned onto its normal, in the target's frame,
    // or the offset itself (from a bone); any other spawn type leaves 'out' as it is.
    void GetSpawnPlacement(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XPlacement& out) const;
    // The same with each axis row made unit length, so the spawned thing keeps its own size.
    void GetUnscaledPlacement(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XPlacement& out) const;

    void SetSpawn(int type, const XPlacement& offset)
    {
        m_spawnType = static_cast<SPAWN_PLACEMENT>(type);
        m_spawnOffset = offset;
    }

protected:
    XDestructibleActionPlaced();

    XTraitEnum<SPAWN_PLACEMENT> m_spawnType;
    XTraitPlacement m_spawnOffset;
    XTraitString m_spawnBone;
};

template <class Derived>
class TDestructibleActionPlaced : public XDestructibleActionPlaced {
public:
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    XDestructibleAction* Clone() const override;
};

class XDestructibleActionSpawnGibs : public TDestructibleActionPlaced<XDestructibleActionSpawnGibs> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnGibs, TypeId::XDestructibleActionSpawnGibs)

public:
    static constexpr int kNameCount = 5;

    XDestructibleActionSpawnGibs();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    // How many gibs the next burst makes: minimum plus a draw over the range; an inverted
    // range makes none.
    int DrawGibCount() const;
    // The mesh name of gib 'index' out of 'names' (non-empty): in order with "Spawn Gibs
    // Sequentially", cycling when there are more gibs than names; else drawn.
    static int NameIndexOf(int index, int names, bool sequential);

    void SetGibNames(std::initializer_list<const char*> names);
    // Indices outside the five names change nothing.
    void SetGibName(int index, const char* name)
    {
        if (index >= 0 && index < kNameCount)
            m_names[index] = XString(name ? name : "");
    }
    void SetGibCount(int minimum, int maximum)
    {
        m_minCount = minimum;
        m_maxCount = maximum;
    }
    void SetSequential(bool on) { m_sequential = on; }
    void SetLifespan(float seconds) { m_lifespan = seconds; }

private:
    XTraitStringArrayFixed<kNameCount> m_names;
    XTraitInt m_minCount;
    XTraitInt m_maxCount;
    XTraitFloat m_lifespan;
    XTraitFloat m_restitution;
    XTraitFloat m_dynamicFriction;
    XTraitFloat m_staticFriction;
    XTraitFloat m_verticalAssist;
    XTraitbool m_sequential;
    XTraitString m_collisionCue;
    XTraitFloat m_collisionThreshold;
};

class XDestructibleActionSpawnParticles : public TDestructibleActionPlaced<XDestructibleActionSpawnParticles> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnParticles, TypeId::XDestructibleActionSpawnParticles)

public:
    XDestructibleActionSpawnParticles();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void Preload() override;

    void SetParticle(const char* name) { m_particle = name; }

private:
    // Stops and detaches the owner's other emitters of that particle.
    static void DetachEmittersOf(XPlacedObject& owner, const char* particle, const XParticleEmitter* keep);

    XTraitString m_particle;
    XTraitbool m_attach;
    XTraitbool m_oneEmitterOnly;
    XTraitEnum<ATTACH_PARTICLE_BONE_TRAVERSAL> m_boneTraversal;
};

class XDestructibleActionSpawnPickup : public TDestructibleActionPlaced<XDestructibleActionSpawnPickup> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnPickup, TypeId::XDestructibleActionSpawnPickup)

public:
    XDestructibleActionSpawnPickup();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // A placed item of the inventory item at the unscaled placement, in the current area.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetItemName(const char* name) { m_itemName = name; }

private:
    XTraitString m_itemName;
};

class XDestructibleActionSpawnObject : public TDestructibleActionPlaced<XDestructibleActionSpawnObject> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnObject, TypeId::XDestructibleActionSpawnObject)

public:
    XDestructibleActionSpawnObject();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // A copy of the scene's template of that name (else a plain mesh of "Mesh Object Name",
    // without collision) at the placement, in the current area; thrown when it is dynamic,
    // faded out after its lifespan and faded in over "Fade In Time".
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetNames(const char* mesh, const char* templ)
    {
        m_meshName = mesh;
        m_templateName = templ;
    }
    void SetTimes(float fadeIn, float lifespan)
    {
        m_fadeInTime = fadeIn;
        m_lifespan = lifespan;
    }

private:
    XTraitString m_meshName;
    XTraitString m_templateName;
    XTraitString m_startAnimation;
    XTraitbool m_randomStart;
    XTraitFloat m_randomRate;
    XTraitFloat m_fadeInTime;
    XTraitFloat m_lifespan;
    XTraitFloat m_initialVelocity;
};

// The level of a score popup or combo pickup from the local player's streak count c: c + 1
// below 5 gives 0, below 10 gives 1, below 25 gives 2, else 3.
int StreakLevelOf(int streakCount);

class XDestructibleActionPopupScore : public TDestructibleActionPlaced<XDestructibleActionPopupScore> {
    QDV_DECLARE_TYPE(XDestructibleActionPopupScore, TypeId::XDestructibleActionPopupScore)

public:
    static constexpr int kLevelCount = 4;

    XDestructibleActionPopupScore();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // In campaign play: the level's points to the local player's score and its particles at
    // the unscaled placement, with the multiplier's particle after them.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetLevel(int index, const char* particle, int points)
    {
        if (index < 0 || index >= kLevelCount)
            return;
        m_levels[index].particle = particle ? particle : "";
        m_levels[index].points = points;
    }
    void SetMultiplierParticles(const char* twice, const char* thrice)
    {
        m_doubleParticle = twice;
        m_tripleParticle = thrice;
    }
    void SetLevelBased(bool on) { m_levelBased = on; }
    void SetPlayerCantTrigger(bool on) { m_playerCantTrigger = on; }
    void SetCategory(int category) { m_category = static_cast<SCORE_CATEGORY>(category); }

private:
    XTraitStructArrayFixed<PopupScoreInfo, kLevelCount> m_levels;
    XTraitString m_doubleParticle;
    XTraitString m_tripleParticle;
    XTraitbool m_levelBased;
    XTraitbool m_playerCantTrigger;
    XTraitEnum<SCORE_CATEGORY> m_category;
};

class XDestructibleActionSpawnComboPickup : public TDestructibleActionPlaced<XDestructibleActionSpawnComboPickup> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnComboPickup, TypeId::XDestructibleActionSpawnComboPickup)

public:
    static constexpr int kLevelCount = 4;

    XDestructibleActionSpawnComboPickup();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // The pickup of the streak's level in the scene's own objects, at the unscaled placement.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

    void SetItemName(int level, const char* name)
    {
        if (level >= 0 && level < kLevelCount)
            m_itemNames[level] = XString(name ? name : "");
    }

private:
    XTraitStringArrayFixed<kLevelCount> m_itemNames;
};

class XDestructibleActionSpawnDynLight : public TDestructibleActionPlaced<XDestructibleActionSpawnDynLight> {
    QDV_DECLARE_TYPE(XDestructibleActionSpawnDynLight, TypeId::XDestructibleActionSpawnDynLight)

public:
    XDestructibleActionSpawnDynLight();
    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // A light of the scene's own objects at the placement that fades out and is removed.
    void Execute(XSceneObject* target, XMesh* subMesh, const XRayHit* hit, XAmmunitionBase* ammunition) override;

private:
    XTraitStruct<D3DLIGHT8EX> m_parms;
    XTraitFloat m_flicker;
    XTraitFloat m_flickerSpeed;
    XTraitFloat m_intensity;
    XTraitFloat m_fadeOutTime;
    XTraitbool m_shadowCaster;
};

void RegisterDestructibleTypes();
