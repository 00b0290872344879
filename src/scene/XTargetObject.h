#pragma once
// XTargetObject, a placed mesh that can be aimed at, hit and killed, and the base of every
// actor: it carries the two detection ranges ("Sight" by default 100 units in a 90-degree
// cone, "Interact" off), a target point for aiming, and the target, hit and death hooks that
// actors fill in. Hiding a target object forgets its target. Game thread only.

#include "scene/XPlacedObjectMesh.h"
#include "scene/XRanges.h"

class XTargetObject : public XPlacedObjectMesh {
    QDV_DECLARE_TYPE(XTargetObject, TypeId::XTargetObject)

public:
    static constexpr int kRangeListCapacity = 16;

    XTargetObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void SetTraitDefaults() override;
    void OnTraitChanged(void* member) override;

    void Activate() override;
    void Deactivate() override;
    XAnimController* CreateAnimController() override { return CreateComplexAnimController(); }
    // Hiding, forced or not, forgets the target.
    bool SetVisible(bool visible, bool force) override;
    using XPlacedObjectMesh::SetVisible;

    // hooks of the actors
    virtual void ClearTarget() {}
    virtual void ForgetObject(int /*key*/) {}
    virtual bool IsAttackable() const { return false; }
    // True while the top of the state stack is STATE_DEATH.
    virtual bool IsDead() const;
    // One of this object's shots damaged the target.
    virtual void OnHitTarget(XSceneObject* /*target*/, XAmmunitionBase* /*shot*/) {}
    virtual void OnShotExpired(XSceneObject* /*shot*/) {}

    // The aiming point: the position raised by 0.4 x the height and, with a collidable, by the
    // height of its placement (the object's own for a shape of its own, else the mesh's).
    Vec3 GetTargetPoint() const override;
    // The collidable's bounding radius, 0 without one.
    float GetCollidableRadius() const;

    XRanges& GetRanges() { return m_ranges; }
    const XRanges& GetRanges() const { return m_ranges; }

private:
    XRanges m_ranges;
};
