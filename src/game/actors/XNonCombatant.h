#pragma once
// XNonCombatant, an actor that does not fight: passive creatures and props. It is immune until
// its first update, takes damage only when "Damage.Attackable" is set and, with "Damage.Player
// Only", only from the local player's shots, and counts its collisions with things that are no
// actors. It is no combatant: the AI and the HUD count it as nothing. Game thread only.

#include "game/actors/XActorObject.h"

class XNonCombatant : public XActorObject {
    QDV_DECLARE_TYPE(XNonCombatant, TypeId::XNonCombatant)

public:
    XNonCombatant();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Update() override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    void PlayCollisionSound(XPlacedObject* other, float force) override;
    bool IsCombatant() const override { return false; }
    bool IsAttackable() const override { return m_attackable; }
    // The nearest actor of its ranges' objects is found before its events run.
    void PreEventUpdate() override;
    XPlacedObject* GetNearestActor() const { return m_nearest.GetClosest(); }

    bool IsImmune() const { return m_immune; }
    int GetCollisionCount() const { return m_collisionCount; }

private:
    XTraitbool m_attackable;
    XTraitbool m_playerOnly;
    int m_collisionCount = 0;
    bool m_immune = true;
    XClosestSearch m_nearest;
};
