#pragma once
// XPlacedItem, a pickup lying in the world: it shows the model of an item definition of the
// inventory ("PlacedItem.Item"), plays the item's idle sound, is collected when a party member
// touches it (the touch is swept with the faster of the two velocities, so fast runners do not
// pass through) and, with a lifespan, fades out over the item's fade-out time before its end
// and is then marked for deletion. A fade-out time of 0 ends the item at once. Reset brings a
// collected or expired item back. An item whose definition is not in the inventory activates
// without model or sound. Game thread only.

#include "objects/TTrait.h"
#include "scene/XPlacedObjectLit.h"

class XMeshObject;
class XPickupItemInfo;

class XPlacedItem final : public XPlacedObjectLit {
    QDV_DECLARE_TYPE(XPlacedItem, TypeId::XPlacedItem)

public:
    static constexpr int kSfxBank = 3;
    static constexpr int kHudEventCustomScript = 17;

    XPlacedItem();
    ~XPlacedItem() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XMeshObject* GetMeshObject() const override { return m_mesh; }
    void Activate() override;
    void Deactivate() override;
    void Reset(bool keepVisibility = false) override;
    bool SetVisible(bool visible) override;
    void Update() override;
    bool IsInView() const override;
    // Draws the item's model where it lies, faded with it.
    void SetupPrimitives() override;

    void PlayIdleSound();
    // Called by the member that collected the item.
    void PlayPickupEffects(bool stopSounds);
    // Collected or timed out: fades when the item fades automatically, else hides at once.
    void Expire();
    // Starts the fade-out now (the game manager's removal of Time pickups).
    void FadeOut();
    // Stops the cues playing on the item's sound emitter.
    void StopEmitterCues();
    // The collector's wish that the pickup's particles fly to 'object' with that attractor mode
    // and gravity: given to the pickup emitter now when it runs, else when PlayPickupEffects
    // spawns it. Kept by handle; Reset forgets it.
    void SetEmitterAttractor(XPlacedObject* object, int mode, float gravity);
    // The emitter PlayPickupEffects spawned; null once it has gone.
    XSceneObject* GetPickupEmitter() const { return m_pickupEmitter.Resolve(); }

    const XPickupItemInfo* GetItem() const { return m_item; }
    bool IsCollected() const { return m_collected; }
    bool IsFading() const { return m_fadeStart > 0.0f; }
    float GetExpiryTime() const { return m_expiry; }
    float GetFadeAlpha() const override { return m_fadeAlpha; }
    void SetAutoFade(bool fades) { m_autoFade = fades; }
    bool IsLevelCritical() const { return m_levelCritical; }

private:
    void TestCollection();
    void UpdateExpiry(float now);
    void StartFade(float now);
    void ApplyEmitterAttractor();

    XTraitString m_itemName;
    XTraitbool m_levelCritical;

    const XPickupItemInfo* m_item = nullptr;  // not owned
    XMeshObject* m_mesh = nullptr;            // owned: a clone of the item's model
    // The spawned emitter deletes itself when done, so neither is held by pointer.
    XObjectHandle m_pickupEmitter;
    XObjectHandle m_attractor;
    int m_attractorMode = 1;
    float m_attractorGravity = 0.0f;
    bool m_hasAttractor = false;
    bool m_collected = true;
    bool m_autoFade = false;
    float m_expiry = 0.0f;     // game time; 0: none
    float m_fadeStart = 0.0f;  // game time; 0: not fading
    float m_fadeAlpha = 1.0f;
};
