/*
 * Ties the keys, defaults and value kinds of the plain records to their struct members. A record's
 * list is a function-local static, built on the first call and shared by all later ones; its
 * entries hold member pointers, not objects, so one list serves any number of records. Loading,
 * saving, defaulting and field-by-field copying walk the returned table, so a field gets only what
 * its entry gives it. The binary form has no keys, just values in list order: reordering,
 * inserting or removing an entry changes how existing files are read, while renaming a key affects
 * text only.
 */
#include "objects/XTraitRecords.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XTraitVector.h"

namespace {

using XFloatField = TDefaultTraitAttributes<XTraitFloat>;
using XIntField = TDefaultTraitAttributes<XTraitInt>;
using XAngleField = TDefaultTraitAttributes<XTraitAngle>;
using XStringField = TDefaultTraitAttributes<XTraitString>;
using XVec3Field = XVec3TraitAttribute;
using XConnectionsField = TArrayTraitAttributes<XTraitArray<uint16_t>>;

}  // namespace

XTraitTable RumbleValues::TraitFields()
{
    using R = RumbleValues;
    static const TTraitFieldList fields{
        XFloatField{"Light Value", &R::lightValue, 0.0f},
        XFloatField{"Heavy Value", &R::heavyValue, 0.0f},
    };
    // Callers step through the table until a null entry, after this function has returned, so the
    // list behind it must be static.
    return fields.Table();
}

XTraitTable RECTEX::TraitFields()
{
    using R = RECTEX;
    static const TTraitFieldList fields{
        XIntField{"Left", &R::left, 0},
        XIntField{"Top", &R::top, 0},
        XIntField{"Width", &R::width, 0},
        XIntField{"Height", &R::height, 0},
    };
    return fields.Table();
}

XTraitTable XRectTextureDims::TraitFields()
{
    using R = XRectTextureDims;
    // Stores edges where RECTEX stores extents: a span from 10 to 30 is Left 10, Right 30 here,
    // but Left 10, Width 20 there. Both are four integers, so reading one as the other raises no
    // error.
    static const TTraitFieldList fields{
        XIntField{"Left", &R::left, 0},
        XIntField{"Top", &R::top, 0},
        XIntField{"Right", &R::right, 0},
        XIntField{"Bottom", &R::bottom, 0},
    };
    return fields.Table();
}

XTraitTable SCameraData::TraitFields()
{
    using R = SCameraData;
    static const TTraitFieldList fields{
        XFloatField{"Near Clip", &R::nearClip, 0.05f},
        XFloatField{"Far Clip", &R::farClip, 3000.0f},
    };
    return fields.Table();
}

XTraitTable XSoundArgs::TraitFields()
{
    using R = XSoundArgs;
    // Decibels are logarithmic and negative here: -7 is about 0.45 of full amplitude and -3 about
    // 0.71, so Min is the quieter end.
    static const TTraitFieldList fields{
        XFloatField{"Decibel.Min", &R::decibelMin, -7.0f},
        XFloatField{"Decibel.Max", &R::decibelMax, -3.0f},
        XFloatField{"Speed.Max", &R::speedMax, 5.0f},
    };
    return fields.Table();
}

XTraitTable CAMERA_VIEW::TraitFields()
{
    using R = CAMERA_VIEW;
    // Front, Up and Right are stored as three independent vectors; setting one by text does not
    // recompute the others.
    static const TTraitFieldList fields{
        XVec3Field{"Center", &R::center, Vec3()},
        XVec3Field{"At", &R::at, Vec3()},
        XVec3Field{"Front", &R::front, Vec3()},
        XVec3Field{"Up", &R::up, Vec3()},
        XVec3Field{"Right", &R::right, Vec3()},
    };
    return fields.Table();
}

XTraitTable D3DLIGHT8EX::TraitFields()
{
    using R = D3DLIGHT8EX;
    // With Direct3D's attenuation 1 / (A0 + A1*d + A2*d*d), the defaults halve the light at
    // distance 50 (1 + 0.0004 * 2500 = 2) and leave 1/26 at the range of 250. The outer cone
    // default is pi/4 radians, 45 degrees. A copy made through this list leaves the target's
    // diffuse, ambient, position and direction as they were.
    static const TTraitFieldList fields{
        XEnumTraitAttribute<XTraitEnum<_D3DLIGHTTYPE>>{"Type", &R::type, D3DLIGHT_DIRECTIONAL},
        TColorTraitAttributes<XTraitColorFloat>{"Color.Specular", &R::specular, XColorFloat(0.5f, 0.5f, 0.5f, 1.0f)},
        XFloatField{"Range", &R::range, 250.0f},
        XFloatField{"Range.Spot.Cone.Falloff", &R::falloff, 1.0f},
        XFloatField{"Falloff Curve.A0", &R::attenuation0, 1.0f},
        XFloatField{"Falloff Curve.A1", &R::attenuation1, 0.0f},
        XFloatField{"Falloff Curve.A2", &R::attenuation2, 0.0004f},
        XAngleField{"Range.Spot.Cone.Inner", &R::theta, 0.0f},
        XAngleField{"Range.Spot.Cone.Outer", &R::phi, 0.785398f},
    };
    return fields.Table();
}

XTraitTable XHitEffect::TraitFields()
{
    using R = XHitEffect;
    using XPrecedentField = XEnumTraitAttribute<XTraitEnum<HIT_FX_PRECEDENT>>;
    // The glow decal has a name but no precedent entry of its own.
    static const TTraitFieldList fields{
        XStringField{"Particle Name", &R::particleName, nullptr},
        XStringField{"Sound Name", &R::soundName, nullptr},
        XStringField{"Decal Name", &R::decalName, nullptr},
        XStringField{"Decal Glow Name", &R::decalGlowName, nullptr},
        XPrecedentField{"Particle Precedent", &R::particlePrecedent, HIT_FX_PRECEDENT_MATERIAL},
        XPrecedentField{"Sound Precedent", &R::soundPrecedent, HIT_FX_PRECEDENT_MATERIAL},
        XPrecedentField{"Decal Precedent", &R::decalPrecedent, HIT_FX_PRECEDENT_MATERIAL},
    };
    return fields.Table();
}

XTraitTable CameraShakeInfo::TraitFields()
{
    using R = CameraShakeInfo;
    // Max comes before Min, the reverse of the decibel pair in XSoundArgs; swapping them would
    // exchange the two values in existing files.
    static const TTraitFieldList fields{
        XFloatField{"Max Shake Amount", &R::maxShakeAmount, 0.2f},
        XFloatField{"Min Shake Amount", &R::minShakeAmount, 0.1f},
        XFloatField{"Oscillation Step", &R::oscillationStep, 0.05f},
        XFloatField{"Step Amount", &R::stepAmount, 2.5f},
        XFloatField{"Peak Shake Time", &R::peakShakeTime, 0.25f},
    };
    return fields.Table();
}

XTraitTable RANGE_DATA::TraitFields()
{
    using R = RANGE_DATA;
    static const TTraitFieldList fields{
        XFloatField{"Range.Max", &R::rangeMax, 0.0f},
        XFloatField{"Range.Min", &R::rangeMin, 0.0f},
        XAngleField{"Angle", &R::angle, 0.0f},
    };
    return fields.Table();
}

XTraitTable PopupScoreInfo::TraitFields()
{
    using R = PopupScoreInfo;
    static const TTraitFieldList fields{
        XStringField{"Particle", &R::particle, nullptr},
        XIntField{"Points", &R::points, 0},
    };
    return fields.Table();
}

XTraitTable SPAWN_INFO::TraitFields()
{
    using R = SPAWN_INFO;
    // "Any" is the one text default here that is not null, so code testing for an unset position
    // must compare with that word.
    static const TTraitFieldList fields{
        XStringField{"Template Name", &R::templateName, nullptr},
        XStringField{"Pickup Item Name", &R::pickupItemName, nullptr},
        XStringField{"Position Name", &R::positionName, "Any"},
        XFloatField{"Probability", &R::probability, 0.0f},
        XIntField{"Maximum Instances", &R::maximumInstances, 0},
    };
    return fields.Table();
}

XTraitTable AREA_POS_DATA::TraitFields()
{
    using R = AREA_POS_DATA;
    // The dots are part of the keys: the five View entries are direct fields of this record, in
    // CAMERA_VIEW's order, not a nested record. The matrix entry takes no default argument.
    static const TTraitFieldList fields{
        XStringField{"Name", &R::name, nullptr},
        XMat4TraitAttribute<XTraitMat4>{"Position", &R::position},
        XVec3Field{"View.Center", &R::viewCenter, Vec3()},
        XVec3Field{"View.At", &R::viewAt, Vec3()},
        XVec3Field{"View.Front", &R::viewFront, Vec3()},
        XVec3Field{"View.Up", &R::viewUp, Vec3()},
        XVec3Field{"View.Right", &R::viewRight, Vec3()},
    };
    return fields.Table();
}

XTraitTable XWaypoint::TraitFields()
{
    using R = XWaypoint;
    // Connections are 16-bit, so an element cannot exceed 65535.
    static const TTraitFieldList fields{
        XPlacementTraitAttribute{"WptPos", &R::position},
        XConnectionsField{"Connections", &R::connections, 0},
    };
    return fields.Table();
}

XTraitTable XWaypointSimple::TraitFields()
{
    using R = XWaypointSimple;
    // The last two entries match XWaypoint's, but the two strings come first, so the binary forms
    // are not interchangeable.
    static const TTraitFieldList fields{
        XStringField{"WptName", &R::name, nullptr},
        XStringField{"WptScript", &R::script, nullptr},
        XPlacementTraitAttribute{"WptPos", &R::position},
        XConnectionsField{"Connections", &R::connections, 0},
    };
    return fields.Table();
}
