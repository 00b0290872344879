#pragma once
// What a placed item reads of its item definition in the inventory, and asks of the party
// members that may collect it. The inventory and the actors implement these; the scene finds
// them through XSceneHost::FindPickupItem and GetPickupCollector. Game thread only.

#include "core/XVector.h"

class XPlacedItem;
class XSceneObject;

// What a game pickup gives the member that takes it: its PICKUP_TYPE and amount, and for a
// power-up or a skill item its kind, level and (power-ups) duration.
struct XPickupGrant {
    int type = -1;
    float amount = 0.0f;
    int kind = -1;
    int level = 0;
    float duration = 0.0f;
};

class XPickupItemInfo {
public:
    virtual ~XPickupItemInfo() = default;

    virtual const char* GetModelName() const = 0;            // "Item.RtgName"
    virtual float GetLifespan() const = 0;                   // seconds, 0 = forever
    virtual float GetFadeOutTime() const = 0;
    virtual float GetTriggerRadius() const = 0;
    virtual const char* GetSoundCue() const = 0;
    virtual const char* GetIdleSoundCue() const = 0;
    virtual const char* GetParticleEffect() const = 0;
    virtual int GetHudEventArgument() const = 0;
    virtual bool HasDynamicPhysics() const = 0;
    virtual float GetInitialVelocity() const = 0;
    // The dynamic body's material.
    virtual float GetRestitutionFactor() const = 0;
    virtual float GetDynamicFrictionFactor() const = 0;
    virtual float GetStaticFrictionFactor() const = 0;
    // What a game pickup ("Pickup.Type" and its amount, the power-up or skill it carries)
    // gives; false for an item that is no game pickup.
    virtual bool GetPickupGrant(XPickupGrant& out) const = 0;
    // The item's own handling once 'collector' took it; nothing for an item that keeps no count.
    virtual void OnCollected(XSceneObject& /*collector*/) const {}
};

class XPickupCollector {
public:
    virtual ~XPickupCollector() = default;

    virtual bool CanUsePickups() const = 0;
    virtual Vec3 GetPosition() const = 0;
    virtual Vec3 GetVelocity() const = 0;
    // The member's collision radius against this item.
    virtual float GetCollisionRadius(const XPickupItemInfo& item) const = 0;
    // True when the member took the item.
    virtual bool Collect(XPlacedItem& item) = 0;
};
