#pragma once
// The pickup items: what the world's placed items show and the party collects.
// - XItemPickup: the placed item's look, lifetime, sounds and physics (read by the scene through
//   XPickupItemInfo), and the count the player holds of it (not a trait: -1 means unlimited and
//   never changes; otherwise it stays within 0 and "Pickup.Count.Max"). Changing the count tells
//   the owner's script through its "handleInventoryModified" handler.
// - XItemPickupGame: what collecting it gives (kind, amount, experience, score).
// - XItemUpgrade: a change applied to a value, the base of the skill and power-up levels.
// Game thread only.

#include "game/items/XItem.h"
#include "objects/XTraitEnums.h"
#include "scene/XPickupItem.h"

class XSceneObject;

class XItemPickup : public XItemRTG, public XPickupItemInfo {
    QDV_DECLARE_TYPE(XItemPickup, TypeId::XItemPickup)

public:
    static constexpr const char* kInventoryHandler = "handleInventoryModified";

    XItemPickup();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_PICKUP; }
    // Clears the held count.
    virtual void ResetState() { m_count = 0; }

    // the held count
    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }
    int GetMaxCount() const { return m_maxCount; }
    // Adds n (nothing for 0), then tells the owner's script while the scene has a current area.
    void AddToInventory(int n, XSceneObject* owner);
    // Removes n, not below 0 (nothing for 0), then tells the owner's script.
    void RemoveFromInventory(int n, XSceneObject* owner);

    // what the placed item reads
    const char* GetModelName() const override { return GetRtgName(); }
    float GetLifespan() const override { return m_lifespan; }
    float GetFadeOutTime() const override { return m_fadeOutTime; }
    float GetTriggerRadius() const override { return m_triggerRadius; }
    const char* GetSoundCue() const override { return m_soundCue.Get().GetText(); }
    const char* GetIdleSoundCue() const override { return m_idleSoundCue.Get().GetText(); }
    const char* GetParticleEffect() const override { return m_particleEffect.Get().GetText(); }
    int GetHudEventArgument() const override { return m_hudEventArgument; }
    bool HasDynamicPhysics() const override { return m_dynamicPhysics; }
    float GetInitialVelocity() const override { return m_initialVelocity; }
    float GetRestitutionFactor() const override { return m_restitution; }
    float GetDynamicFrictionFactor() const override { return m_dynamicFriction; }
    float GetStaticFrictionFactor() const override { return m_staticFriction; }
    // A plain pickup gives nothing; the game pickups say what they give.
    bool GetPickupGrant(XPickupGrant& /*out*/) const override { return false; }
    // A taken pickup adds one to the held count, with the collector as owner.
    void OnCollected(XSceneObject& collector) const override;

private:
    void NotifyOwner(XSceneObject* owner) const;

    int m_count = 0;
    XTraitInt m_maxCount;
    XTraitFloat m_lifespan;
    XTraitFloat m_fadeOutTime;
    XTraitFloat m_triggerRadius;
    XTraitString m_soundCue;
    XTraitString m_idleSoundCue;
    XTraitString m_particleEffect;
    XTraitInt m_hudEventArgument;
    XTraitbool m_dynamicPhysics;
    XTraitFloat m_initialVelocity;
    XTraitFloat m_restitution;
    XTraitFloat m_dynamicFriction;
    XTraitFloat m_staticFriction;
};

class XItemPickupGame : public XItemPickup {
    QDV_DECLARE_TYPE(XItemPickupGame, TypeId::XItemPickupGame)

public:
    XItemPickupGame();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    PICKUP_TYPE GetPickupType() const { return m_type; }
    int GetAmount() const { return m_amount; }
    float GetExperiencePoints() const { return m_experiencePoints; }
    int GetScorePoints() const { return m_scorePoints; }
    SCORE_CATEGORY GetScoreCategory() const { return m_scoreCategory; }
    bool IsEssenceAttackModeOnly() const { return m_essenceAttackOnly; }
    bool GetPickupGrant(XPickupGrant& out) const override;

private:
    XTraitEnum<PICKUP_TYPE> m_type;
    XTraitInt m_amount;
    XTraitFloat m_experiencePoints;
    XTraitInt m_scorePoints;
    XTraitEnum<SCORE_CATEGORY> m_scoreCategory;
    XTraitbool m_essenceAttackOnly;
};

class XItemUpgrade : public XItemPickupGame {
    QDV_DECLARE_TYPE(XItemUpgrade, TypeId::XItemUpgrade)

public:
    XItemUpgrade();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    const char* GetTitleKey() const override { return TextOrNull(m_title); }
    const char* GetDescriptionKey() const override { return TextOrNull(m_description); }

    UPGRADE_METHOD GetMethod() const { return m_method; }
    float GetUpgradeAmount() const { return m_upgradeAmount; }
    // The value with the upgrade applied: method 0 adds the amount, method 1 that percentage of
    // the value. For integers the added part is cut toward zero.
    float ApplyTo(float value) const;
    int ApplyTo(int value) const;

private:
    float AddedPart(float value) const;

    XTraitEnum<UPGRADE_METHOD> m_method;
    XTraitFloat m_upgradeAmount;
    XTraitString m_title;
    XTraitString m_description;
};
