#pragma once
// The plain records that members hold as values, each with its one field list (the keys, kinds
// and defaults of its fields, in file order). They belong to the subsystems whose classes hold
// them; their layouts and field lists are data of the object files and live here so that every
// subsystem reads them the same way. A field is set by text under its member's key, a point and
// the field's key ("Settings.Range"). Fields a list does not name (the light's diffuse,
// ambient, position and direction) are neither stored nor defaulted through it.

#include "core/TArray.h"
#include "core/XColor.h"
#include "core/XMatrix.h"
#include "core/XPlacement.h"
#include "core/XString.h"
#include "core/XVector.h"
#include "objects/TTraitAttributes.h"
#include "objects/XTraitEnums.h"

#include <cstdint>

struct RumbleValues {
    float lightValue;
    float heavyValue;

    static XTraitTable TraitFields();
};

struct RECTEX {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;

    static XTraitTable TraitFields();
};

struct XRectTextureDims {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    static XTraitTable TraitFields();
};

struct SCameraData {
    float nearClip;
    float farClip;

    static XTraitTable TraitFields();
};

// The sound arguments of an animation request; XAnimArgs names this type XAnimArgs::XSoundArgs.
struct XSoundArgs {
    float decibelMin;
    float decibelMax;
    float speedMax;

    static XTraitTable TraitFields();
};

struct CAMERA_VIEW {
    Vec3 center;
    Vec3 at;
    Vec3 front;
    Vec3 up;
    Vec3 right;

    static XTraitTable TraitFields();
};

// The light description, laid out as the device's light record.
struct D3DLIGHT8EX {
    _D3DLIGHTTYPE type;
    XColorFloat diffuse;
    XColorFloat specular;
    XColorFloat ambient;
    Vec3 position;
    Vec3 direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;   // inner cone angle, radians
    float phi;     // outer cone angle, radians

    static XTraitTable TraitFields();
};

struct XHitEffect {
    XString particleName;
    XString soundName;
    XString decalName;
    XString decalGlowName;
    HIT_FX_PRECEDENT particlePrecedent;
    HIT_FX_PRECEDENT soundPrecedent;
    HIT_FX_PRECEDENT decalPrecedent;

    static XTraitTable TraitFields();
};

struct CameraShakeInfo {
    float maxShakeAmount;
    float minShakeAmount;
    float oscillationStep;
    float stepAmount;
    float peakShakeTime;

    static XTraitTable TraitFields();
};

struct RANGE_DATA {
    float rangeMax;
    float rangeMin;
    float angle;   // radians

    static XTraitTable TraitFields();
};

struct PopupScoreInfo {
    XString particle;
    int32_t points;

    static XTraitTable TraitFields();
};

struct SPAWN_INFO {
    XString templateName;
    XString pickupItemName;
    XString positionName;
    float probability;
    int32_t maximumInstances;

    static XTraitTable TraitFields();
};

struct AREA_POS_DATA {
    XString name;
    Mat4 position;
    Vec3 viewCenter;
    Vec3 viewAt;
    Vec3 viewFront;
    Vec3 viewUp;
    Vec3 viewRight;

    static XTraitTable TraitFields();
};

struct XWaypoint {
    XPlacement position;
    TArray<uint16_t> connections;

    static XTraitTable TraitFields();
};

struct XWaypointSimple {
    XString name;
    XString script;
    XPlacement position;
    TArray<uint16_t> connections;

    static XTraitTable TraitFields();
};
