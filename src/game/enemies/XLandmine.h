#pragma once
// XLandmine, a mine: it waits until a member of the players' team comes within its detonation
// radius, plays its "Activate" sequence and dies when that ends. The blast is the mine's data
// (destructible rules on its state changes and the actor's death handling). It never counts as
// a living enemy. Game thread only.

#include "game/actors/XCombatant.h"

class XLandmine : public XCombatant {
    QDV_DECLARE_TYPE(XLandmine, TypeId::XLandmine)
    QDV_DECLARE_EVENT_TABLE()

public:
    XLandmine();
    ~XLandmine() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    bool IsInView() const override;
    bool IsAlive() const override { return false; }
    void AddFrameState(XFrameHasher& hasher) const override;

    // A player of team 0 lies strictly within the detonation radius (3D).
    bool IsPlayerNear() const;
    // Set once the mine went off; a destroyed mine that never did earns no award.
    bool IsTriggered() const { return m_triggered; }
    // Destroyed by damage after it was set off, before it went off by itself.
    bool IsDefused() const override { return m_triggered && GetHealth() <= 0.0f; }

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool OnSearch(XSceneEvent& event);
    bool OnAttack(XSceneEvent& event);
    bool OnCombatOverState(XSceneEvent& event);
    bool OnDeathState(XSceneEvent& event);

    XTraitFloat m_detonationRadius;
    bool m_triggered = false;
};
