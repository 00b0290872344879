#include "scene/XPlacedObject.h"

#include "core/XFrameHash.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XPlacedObject::XPlacedObject()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XPlacedObject::ClassTraits()
{
    using C = XPlacedObject;
    static const TTraitTable traits{XSceneObject::ClassTraits(),
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        XboolTraitAttribute{"Position.Terrain Lock", &C::m_terrainLock, false},
        TDefaultTraitAttributes{"Position.Screen.X", &C::m_screenX, 0.0f},
        TDefaultTraitAttributes{"Position.Screen.Y", &C::m_screenY, 0.0f},
        XboolTraitAttribute{"Collision.Terrain.Collide", &C::m_collideWithTerrain, false},
        XboolTraitAttribute{"Animation.Object.Moveable", &C::m_moveable, false},
        XboolTraitAttribute{"Animation.Allow LOD", &C::m_allowLod, true},
        TDefaultTraitAttributes{"Animation.LOD.Allowed Pixel Error Override", &C::m_lodPixelErrorOverride, 0.0f},
        XPlacementTraitAttribute{"Position.Placement", &C::m_placement},
        TDefaultTraitAttributes{"Waypoint.Object.Waypoints", &C::m_waypoints, nullptr},
        TDefaultTraitAttributes{"Waypoint.Object.Path", &C::m_waypointPath, nullptr},
        XEnumTraitAttribute{"Waypoint.Follow", &C::m_follow, WAYPOINT_FOLLOW_TYPE(0)},
        XEnumTraitAttribute{"Waypoint.Follow Behavior", &C::m_followBehavior, WAYPOINT_BEHAVIOR_TYPE(0)},
        TDefaultTraitAttributes{"Waypoint.Turn Degrees Sec", &C::m_waypointTurnRate, 2.6179938f},
        TDefaultTraitAttributes{"Waypoint.Velocity Units Sec", &C::m_waypointVelocity, 10.0f},
        TDefaultTraitAttributes{"Waypoint.Distance Threshold", &C::m_waypointDistanceThreshold, 1.0f},
        TRangeTraitAttributes{"Waypoint.Pause.Chance", &C::m_pauseChance, 0.0f, 0.0f, 1.0f},
        TDefaultTraitAttributes{"Waypoint.Pause.Length", &C::m_pauseLength, 0.0f},
        XboolTraitAttribute{"Waypoint.3D Turn", &C::m_turn3D, false},
        XboolTraitAttribute{"Waypoint.2D Threshold", &C::m_threshold2D, true},
        XboolTraitAttribute{"Gadgets.Draw Override", &C::m_drawGadgets, false},
        TDefaultTraitAttributes{"Spline.Spline", &C::m_spline, nullptr},
        TDefaultTraitAttributes{"Spline.Interpolation.Scale", &C::m_splineInterpolationScale, 0.1f},
        XboolTraitAttribute{"Spline.OrientToSpline", &C::m_orientToSpline, false},
        XboolTraitAttribute{"Spline.IgnorePitch", &C::m_splineIgnoresPitch, true},
        TDefaultTraitAttributes{"Spline.Turn Degrees Sec", &C::m_splineTurnRate, 2.6179938f},
        TDefaultTraitAttributes{"Spline.Turn Rate Collapse Radius", &C::m_splineTurnCollapseRadius, 5.0f},
        XboolTraitAttribute{"Shadows.Shadow Caster", &C::m_castsShadows, true},
        XboolTraitAttribute{"Shadows.Shadow Receiver", &C::m_receivesShadows, true},
    };
    return traits.Link();
}

void XPlacedObject::AddFrameState(XFrameHasher& hasher) const
{
    XSceneObject::AddFrameState(hasher);
    const XPlacement& placement = m_placement.Get();
    for (const auto& row : placement.matrix.m)
        for (float value : row)
            hasher.AddFloat(value);
    for (float value : {placement.scale.x, placement.scale.y, placement.scale.z, placement.rotation.x,
                        placement.rotation.y, placement.rotation.z})
        hasher.AddFloat(value);
}

void XPlacedObject::SetPosition(const Vec3& position, bool /*flag*/)
{
    m_placement.Get().matrix.SetTranslation(position);
}

void XPlacedObject::SetTransform(const Mat4& transform, bool /*flag*/)
{
    m_placement.Get().matrix = transform;
}

void XPlacedObject::ResetToPlacement(const XPlacement& placement)
{
    RestoreDefaults();
    m_placement = placement;
}

void XPlacedObject::SetPlacementOrDefault(const XPlacement* placement)
{
    ResetToPlacement(placement ? *placement : XPlacement());
}
