#pragma once
// XPlacedObject, the base of every object that stands in the world with a placement: its
// record holds the position and visibility flags, the placement, the waypoint and spline
// settings and the shadow flags. Objects spawned at run time start from a placement
// (ResetToPlacement: every member back to its default, then the placement) and a definition
// (InitSpawned, which the placed kinds fill in). Game thread only.

#include "core/XPlacement.h"
#include "objects/TTrait.h"
#include "objects/XSceneObject.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitVector.h"

class XPlacedObject : public XSceneObject {
    QDV_DECLARE_TYPE(XPlacedObject, TypeId::XPlacedObject)

public:
    XPlacedObject();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The scene object's state, then the placement.
    void AddFrameState(XFrameHasher& hasher) const override;

    // spawning
    virtual void ResetToPlacement(const XPlacement& placement);
    // 'definition' is what the object is spawned from (a mesh object for placed meshes).
    virtual void InitSpawned(XFileObjectTyped* /*definition*/, const XPlacement* /*placement*/, bool /*applyTemplate*/) {}
    // ResetToPlacement with the placement, or with the default placement when there is none.
    void SetPlacementOrDefault(const XPlacement* placement);

    const XPlacement& GetPlacement() const { return m_placement.Get(); }
    Vec3 GetPosition() const override { return m_placement.Get().GetPosition(); }
    // The placement's translation row / whole matrix; scale and rotation stay as they are.
    void SetPosition(const Vec3& position, bool flag) override;
    void SetTransform(const Mat4& transform, bool flag) override;
    bool IsMoveable() const { return m_moveable; }
    void SetMoveable(bool moveable) { m_moveable = moveable; }

protected:
    XTraitbool m_terrainLock;
    XTraitFloat m_screenX;
    XTraitFloat m_screenY;
    XTraitbool m_collideWithTerrain;
    XTraitbool m_moveable;
    XTraitbool m_allowLod;
    XTraitFloat m_lodPixelErrorOverride;
    XTraitPlacement m_placement;
    XTraitString m_waypoints;
    XTraitString m_waypointPath;
    XTraitEnum<WAYPOINT_FOLLOW_TYPE> m_follow;
    XTraitEnum<WAYPOINT_BEHAVIOR_TYPE> m_followBehavior;
    XTraitAngle m_waypointTurnRate;
    XTraitFloat m_waypointVelocity;
    XTraitFloat m_waypointDistanceThreshold;
    XTraitFloat m_pauseChance;
    XTraitFloat m_pauseLength;
    XTraitbool m_turn3D;
    XTraitbool m_threshold2D;
    XTraitbool m_drawGadgets;
    XTraitString m_spline;
    XTraitFloat m_splineInterpolationScale;
    XTraitbool m_orientToSpline;
    XTraitbool m_splineIgnoresPitch;
    XTraitAngle m_splineTurnRate;
    XTraitFloat m_splineTurnCollapseRadius;
    XTraitbool m_castsShadows;
    XTraitbool m_receivesShadows;
};
