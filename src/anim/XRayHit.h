#pragma once
// XRayHit: where a ray or sweep query met something. A plain record copied field by field;
// a fresh one reads as no hit (no object, bone -1) apart from its fraction.

#include "core/XVector.h"

#include <cstdint>

class XMesh;
class XPlacedObject;

struct XRayHit {
    explicit XRayHit(float fraction = 1.0f) : m_fraction(fraction) {}

    float m_fraction;                       // distance along the query / its length, at most 1
    Vec3 m_point;                           // world impact point
    Vec3 m_normal{0.0f, 0.0f, 1.0f};        // world surface normal
    uint32_t m_face = 0;                    // triangle of a mesh shape; 0 for other shapes
    float m_barycentric[3] = {0, 0, 0};     // u, v and w = 1 - u - v inside that triangle
    int32_t m_bone = -1;                    // skeleton bone of a skinned mesh hit; -1 otherwise
    XPlacedObject* m_object = nullptr;      // owner of the collidable hit
    XMesh* m_mesh = nullptr;                // render sub-mesh the hit shape was built from
};
