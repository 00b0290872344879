#pragma once
// XCollisionObject, a primitive collision shape (box, sphere or capsule) placed in a level or
// made by a collision attachment. Its collidable is a kinematic body at the object's pose
// (behind its parent's when attached) with the extents of its scale, in the collision group of
// its behaviour; mesh shapes and "No Shape" make none. Activation builds it and deactivation
// releases it; a forced hide releases it and a forced show builds it again (an unforced change
// leaves it alone). A moveable object standing on its own takes the body's pose each
// post-update. Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "scene/XPlacedObject.h"
#include "scene/XSceneCollidable.h"

class XCollisionObject : public XPlacedObject {
    QDV_DECLARE_TYPE(XCollisionObject, TypeId::XCollisionObject)

public:
    XCollisionObject();
    ~XCollisionObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XCollidable* GetCollidable() const override { return m_collidable.Get(); }
    void Activate() override;
    void Deactivate() override;
    // Always answers true.
    bool SetVisible(bool visible, bool force) override;
    using XPlacedObject::SetVisible;
    void OnTransformChanged(bool flag) override;
    void PostUpdate() override;
    // The collidable's own segment test; false without a body.
    bool TestCollision(const Vec3& origin, const Vec3& delta, Vec3& point) const override;

    void BuildCollidable();
    void ReleaseCollidable() { m_collidable.Release(); }
    void UpdateCollidablePose(bool flag);

    int GetShape() const { return m_shape.Get(); }
    bool AllowsDecals() const { return m_allowDecals.Get(); }
    MATERIAL_TYPE GetMaterialType() const { return m_material.Get(); }
    void SetShape(int shape) { m_shape = EShapeType(shape); }
    int GetBehavior() const { return m_behavior.Get(); }
    void SetBehavior(int behavior) { m_behavior = COLLISION_BEHAVIOR(behavior); }
    // The collision group of each behaviour.
    static uint32_t GroupOfBehavior(int behavior);

private:
    XTraitEnum<EShapeType> m_shape;
    XTraitEnum<COLLISION_BEHAVIOR> m_behavior;
    XTraitEnum<MATERIAL_TYPE> m_material;
    XTraitbool m_allowDecals;
    XTraitbool m_noWaypoints;
    XSceneCollidable m_collidable;
};
