/*
 * Builds the trait tables of the example classes that declare members. Each ClassTraits() makes
 * its table once, on the first call, and passes its base's link in first, so the base's table
 * exists before the derived one and the chain ends at XExampleRoot's empty link.
 */
#include "XTraitExampleClasses.h"

#include "objects/TTraitTable.h"

const XTraitAttributeLink& XExamplePlaced::ClassTraits()
{
    using C = XExamplePlaced;
    // The turn rate is held in radians although its key speaks of degrees: 2.6179938 is 150 * pi /
    // 180.
    static const TTraitTable traits{XExampleRoot::ClassTraits(),
        XboolTraitAttribute{"Visibility.Visible At Start", &C::m_visible, true},
        TDefaultTraitAttributes{"Waypoint.Velocity Units Sec", &C::m_velocity, 10.0f},
        TDefaultTraitAttributes{"Waypoint.Turn Degrees Sec", &C::m_turnRate, 2.6179938f},
        TDefaultTraitAttributes{"Waypoint.Object.Path", &C::m_path, ""},
        XEnumTraitAttribute{"Waypoint.Follow", &C::m_follow, WAYPOINT_FOLLOW_TYPE_SEQUENTIAL},
        XPlacementTraitAttribute{"Position.Placement", &C::m_placement},
    };
    return traits.Link();
}

const XTraitAttributeLink& XExampleLight::ClassTraits()
{
    using C = XExampleLight;
    // The "Settings." keys for colour and intensity belong to members of their own, not to fields
    // of the m_settings record.
    static const TTraitTable traits{XExamplePlaced::ClassTraits(),
        TStructTraitAttributes{"Settings", &C::m_settings},
        TColorTraitAttributes{"Settings.Diffuse", &C::m_diffuse, XColorFloat(1, 1, 1, 1)},
        TDefaultTraitAttributes{"Settings.Intensity", &C::m_intensity, 1.0f},
        XVec3TraitAttribute{"Shadow.Shadow Detail Target Offset", &C::m_shadowOffset, Vec3(), -15, 15},
        TColorTraitAttributes{"Ambient", &C::m_ambient, XColorDWord(0xFF202020u)},
        XUIMusicNamesTraitAttrib{"UI Music", &C::m_music, "Theme"},
        TArrayTraitAttributes{"Points", &C::m_points, Vec3(1, 2, 3)},
    };
    return traits.Link();
}

const XTraitAttributeLink& XExampleCounter::ClassTraits()
{
    using C = XExampleCounter;
    // A counter holds two members under the velocity key, m_velocity defaulting to 10 and
    // m_fastVelocity to 20.
    static const TTraitTable traits{XExamplePlaced::ClassTraits(),
        TRangeTraitAttributes{"Counter.Count", &C::m_count, 3, 0, 5},
        TDefaultTraitAttributes{"Counter.Flags", &C::m_flags, 0x80000001u},
        TDefaultTraitAttributes{"Waypoint.Velocity Units Sec", &C::m_fastVelocity, 20.0f},
    };
    return traits.Link();
}
