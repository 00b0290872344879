/*
 * Turns a placed rectangle into the planes of the space hidden behind it and tests spheres and
 * boxes against them. BuildOcclusionPlanes has to run for the current camera before the queries,
 * which read nothing but m_planes up to m_planeCount. With a frustum, just the rectangle's edges
 * that show in the view give planes; without one all four do. A plane count of 0 stands for hiding
 * nothing, and the paths that give up leave it at 0.
 */
#include "scene/XOccluder.h"

#include "scene/XScene.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneHost.h"

#include <cfloat>
#include <cmath>

namespace {

// All four bits of OutCode set: a point inside the four side planes.
constexpr int kInsideAll = 15;
constexpr float kTwoPi = 6.2831853f;

float Value(const Plane& plane, const Vec3& p) { return plane.DistanceTo(p); }

// The point where the segment a-b crosses the plane (a when it runs along it).
Vec3 SegmentPlanePoint(const Plane& plane, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    const float denominator = Dot(plane.normal, ab);
    if (denominator == 0.0f)
        return a;
    // Value(a) = 2 and a denominator of -4 give 0.5, the midpoint of a-b.
    return a + ab * (-Value(plane, a) / denominator);
}

// Bit i is set when p is on the negative, inner side of sides[i]; despite the name, a full code
// means inside.
int OutCode(const Plane (&sides)[4], const Vec3& p)
{
    int code = 0;
    for (int i = 0; i < 4; ++i) {
        if (Value(sides[i], p) < 0.0f)
            code |= 1 << i;
    }
    return code;
}

// Equal codes other than 15 mean both ends lie outside a common side, so no part is in view.
// Otherwise the edge shows if its crossing with some side lies inside the other three.
bool EdgeVisible(const Plane (&sides)[4], const Vec3& a, int codeA, const Vec3& b, int codeB)
{
    if (codeA == kInsideAll || codeB == kInsideAll)
        return true;
    if (codeA == codeB)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (((codeA ^ codeB) & (1 << i)) == 0)
            continue;
        const Vec3 hit = SegmentPlanePoint(sides[i], a, b);
        bool inside = true;
        for (int j = 0; j < 4 && inside; ++j) {
            if (j != i && !(Value(sides[j], hit) < 0.0f))
                inside = false;
        }
        if (inside)
            return true;
    }
    return false;
}

}  // namespace

float RayPlaneDistance(const Plane& plane, const Vec3& origin, const Vec3& direction)
{
    const float along = Dot(plane.normal, direction);
    if (along == 0.0f)
        return FLT_MAX;
    return -Value(plane, origin) / along;
}

// ---- XOccluder --------------------------------------------------------------------------------

Vec3 XOccluder::GetCentre() const
{
    const XPlacedObject* root = this;
    while (root->GetParent())
        root = root->GetParent();
    return root->GetPosition();
}

// The corners run round the rectangle, so corners i and (i + 1) % 4 share an edge; the plane
// builders rely on that order.
void XOccluder::GetCorners(Vec3 (&corners)[4]) const
{
    const Mat4& world = GetPlacement().matrix;
    const Vec3 c = GetCentre();
    const Vec3 x = world.GetRow(0);
    const Vec3 y = world.GetRow(1);
    corners[0] = c - x - y;
    corners[1] = c - x + y;
    corners[2] = c + x + y;
    corners[3] = c + x - y;
}

// ---- XOccluderPlane ---------------------------------------------------------------------------

XOccluderPlane::XOccluderPlane()
{
    SetTraitDefaults();
}

bool XOccluderPlane::BuildFromFrustum(const XSceneCamera& camera, const Plane (&sides)[4], const Plane& nearPlane,
                                      const Vec3 (&corners)[4])
{
    bool anyInFront = false;
    for (const Vec3& corner : corners)
        anyInFront = anyInFront || Value(nearPlane, corner) < 0.0f;
    if (!anyInFront)
        return false;

    int codes[4];
    for (int i = 0; i < 4; ++i)
        codes[i] = OutCode(sides, corners[i]);
    const Vec3 eye = camera.GetPosition();
    int edges = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (EdgeVisible(sides, corners[i], codes[i], corners[j], codes[j]))
            m_planes[edges++] = Plane::FromPoints(eye, corners[i], corners[j]);
    }
    const Plane own = Plane::FromPoints(corners[0], corners[1], corners[2]);
    // Stored after the last edge plane, since BuildOcclusionPlanes takes the last plane to orient
    // the set.
    m_planes[edges] = own;
    if (edges > 0) {
        m_planeCount = edges + 1;
        return true;
    }
    // If all corners are inside one side, the rectangle does not reach past that side and cannot
    // fill the view.
    if ((codes[0] & codes[1] & codes[2] & codes[3]) != 0)
        return false;
    // No edge in view: the rectangle may cover the whole view; it does when the view ray
    // meets it inside its bounds.
    const Vec3 viewDirection = -nearPlane.normal;
    const float t = RayPlaneDistance(own, eye, viewDirection);
    if (!(t > 0.0f && t < FLT_MAX))
        return false;
    const Mat4& world = GetPlacement().matrix;
    const Vec3 x = world.GetRow(0);
    const Vec3 y = world.GetRow(1);
    const Vec3 offset = eye + viewDirection * t - GetCentre();
    // The dot product is compared with the squared half-axis: for a length of 15, an offset of 10
    // gives 150 against 225 and is inside, 20 gives 300 and is not.
    if (std::fabs(Dot(x, offset)) > x.LengthSquared() || std::fabs(Dot(y, offset)) > y.LengthSquared())
        return false;
    m_planes[0] = own;
    m_planeCount = 1;
    return true;
}

void XOccluderPlane::BuildOcclusionPlanes(const XSceneCamera* camera)
{
    m_planeCount = 0;
    if (!camera)
        return;
    Vec3 corners[4];
    GetCorners(corners);
    const Vec3 eye = camera->GetPosition();
    Plane sides[XSceneCamera::kSidePlaneCount];
    Plane nearPlane;
    if (camera->GetFrustumPlanes(sides, nearPlane)) {
        if (!BuildFromFrustum(*camera, sides, nearPlane, corners))
            return;
    } else {
        for (int i = 0; i < 4; ++i)
            m_planes[i] = Plane::FromPoints(eye, corners[i], corners[(i + 1) % 4]);
        m_planes[4] = Plane::FromPoints(corners[0], corners[1], corners[2]);
        m_planeCount = kMaxPlanes;
    }

    // Positive s puts the eye on the negative side of the own plane. All planes share the corner
    // winding, so they are flipped together; at 0 the eye lies in the plane and nothing is hidden.
    const float s = Dot(m_planes[m_planeCount - 1].normal, corners[0] - eye);
    if (s > 0.0f) {
        for (int i = 0; i < m_planeCount; ++i)
            m_planes[i] = Plane(-m_planes[i].normal, -m_planes[i].d);
    } else if (s == 0.0f) {
        m_planeCount = 0;
    }
}

bool XOccluderPlane::IsSphereOccluded(const Vec3& centre, float radius) const
{
    if (m_planeCount == 0)
        return false;
    for (int i = 0; i < m_planeCount; ++i) {
        if (Value(m_planes[i], centre) + radius > 0.0f)
            return false;
    }
    return true;
}

int XOccluderPlane::TestBox(const Vec3& min, const Vec3& max) const
{
    if (m_planeCount == 0)
        return BOX_VISIBLE;
    int result = BOX_OCCLUDED;
    for (int i = 0; i < m_planeCount; ++i) {
        const Vec3& n = m_planes[i].normal;
        // The box corner lowest along the normal; pVertex is the highest. For normal (1, 0, -1) it
        // is (min.x, min.y, max.z).
        const Vec3 nVertex(n.x < 0.0f ? max.x : min.x, n.y < 0.0f ? max.y : min.y, n.z < 0.0f ? max.z : min.z);
        const Vec3 pVertex(n.x < 0.0f ? min.x : max.x, n.y < 0.0f ? min.y : max.y, n.z < 0.0f ? min.z : max.z);
        if (Value(m_planes[i], nVertex) > 0.0f)
            return BOX_VISIBLE;
        // A partly hidden result does not end the loop, as a later plane may still show the whole
        // box outside.
        if (Value(m_planes[i], pVertex) > 0.0f)
            result = BOX_PARTLY_OCCLUDED;
    }
    return result;
}

void XOccluderPlane::FaceCamera()
{
    const XSceneCamera* camera = XScene::Host().GetCurrentCamera();
    float heading = camera ? camera->GetHeading() : 0.0f;
    // fmod keeps the sign: -1 stays -1 and then becomes 5.2831853.
    heading = std::fmod(heading, kTwoPi);
    if (heading < 0.0f)
        heading += kTwoPi;
    XPlacement& placement = m_placement.Get();
    placement.rotation = Vec3(heading, 4.712389f, 0.0f);
    placement.scale = Vec3(15.0f, 15.0f, 15.0f);
    UpdatePlacement(true);
}

void XOccluderPlane::ResetToPlacement(const XPlacement& placement)
{
    XOccluder::ResetToPlacement(placement);
    // Runs last, replacing the rotation and scale of the given placement.
    FaceCamera();
}
