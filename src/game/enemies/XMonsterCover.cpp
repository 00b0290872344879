// The monster's cover points: where to hide from a threat near a waypoint, the stance to take
// there and the ways out of it to shoot (the exposure bits).
//
// A corner seen exactly along a face, and a threat on the cover's centre, give no direction to
// hide along: they give no point rather than one of NaN coordinates.

#include "game/enemies/XMonster.h"

#include "camera/XCamera.h"
#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XRandom.h"
#include "game/actors/XTeam.h"
#include "game/enemies/XAI.h"
#include "physics/XCollidable.h"
#include "scene/XCollisionObject.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "scene/XPlacedObjectMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// IsCoverPointFree rejects by less-than distance tests, which a NaN never satisfies, so a point
// with a NaN coordinate has to be caught by this check instead.
bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The scene object a collidable stands for: a collision object counts as its parent.
XPlacedObject* CoverOwner(XCollidable* collidable)
{
    XPlacedObject* owner = collidable ? collidable->GetOwnerObject() : nullptr;
    if (XCast<XCollisionObject>(owner) && owner->GetParent())
        owner = owner->GetParent();
    return owner;
}

// Positive when b lies counterclockwise from a: (1, 0) and (0, 1) give 1. ChooseCoverAtEdge uses
// only the sign, to tell on which side of the line from cover to threat a point lies.
float Cross2(const Vec3& a, const Vec3& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

// Beyond 20 units of horizontal distance only the first 20 units of the line count, unless
// fullRange is set, so obstacles near a distant threat do not spoil a cover point.
Vec3 XMonster::ExposureRayEnd(const Vec3& start, const Vec3& threat, bool fullRange)
{
    const float dx = threat.x - start.x;
    const float dy = threat.y - start.y;
    const float horizontal = std::sqrt(dx * dx + dy * dy);
    if (fullRange || horizontal < 20.0f)
        return threat;
    // The 20 units run along the sloped line, and the end is then lifted to at least the start's
    // height so the test does not dive into the ground. From (0, 0, 5) toward (40, 0, -25) the
    // direction is (0.8, 0, -0.6), the raw end (16, 0, -7) and the result (16, 0, 5).
    const Vec3 direction = (threat - start).Normalized();
    Vec3 end = start + direction * 20.0f;
    end.z = std::max(end.z, start.z);
    return end;
}

bool XMonster::SegmentClearForCover(const Vec3& from, const Vec3& threat, bool fullRange)
{
    return RayCastBetween(from, ExposureRayEnd(from, threat, fullRange), GetTarget());
}

// Without a navigation group, or with a waypoint index outside it, the statics are null and
// ChooseCoverPoint answers with the monster's own position, not with the zero vector that means no
// cover was found.
Vec3 XMonster::ChooseCoverAtWaypoint(const Vec3& threat, const Vec3& avoid, bool fullRange)
{
    const XWaypointStatics* statics =
        (m_navGroup && m_navWaypoint >= 0 && m_navWaypoint < m_navGroup->GetCount()) ? m_navGroup->GetStatics(m_navWaypoint)
                                                                                     : nullptr;
    return ChooseCoverPoint(statics, threat, avoid, fullRange);
}

// Draws the collidables in random order without putting them back, so each entry is tried at most
// once and the loop ends. The zero vector means no point. The evaluation also writes m_coverStance
// and m_coverExposure, which fit the returned point only on success; after a failure they hold
// leftovers of the last attempt.
Vec3 XMonster::ChooseCoverPoint(const XWaypointStatics* statics, const Vec3& threat, const Vec3& avoid, bool fullRange)
{
    if (!statics)
        return GetPosition();
    // A statics record without a collidable gives no point, as when none of them gives one.
    TArray<XCollidable*> left;
    for (int i = 0; i < statics->collidables.GetCount(); ++i)
        if (statics->collidables[i])
            left.Add(statics->collidables[i]);
    XCombatZone* zone = GetOwnZone();
    while (!left.IsEmpty()) {
        const int index = int(NextRandom() % uint32_t(left.GetCount()));
        XCollidable* collidable = left[index];
        left.RemoveAt(index);
        const Vec3 point = EvaluateCover(collidable, threat, avoid, statics, fullRange);
        // Marked points skip IsCoverPointFree, so this is the only place where they are held to
        // the zone.
        if (!point.IsZero() && IsFinite(point) && (!zone || zone->ContainsPoint(point)))
            return point;
    }
    return Vec3{};
}

// The mesh's own setting wins over the size: 1 and 2 become the stance one higher, other values
// fall through. After that anything under 5.7 means crouching, and a box or capsule that is the
// waypoint's only collidable gets a one in three chance of it. The random number is drawn last, so
// reordering the condition would shift the random sequence.
int XMonster::CoverStance(XCollidable* collidable, float size, int count)
{
    XPlacedObject* owner = CoverOwner(collidable);
    if (!owner)
        return STANCE_STAND;
    if (const XMeshObject* mesh = owner->GetMeshObject()) {
        const int stance = mesh->GetShared().GetAIStance();
        if (stance == 1 || stance == 2)
            return stance + 1;
    }
    if (size < 5.7f)
        return STANCE_CROUCH;
    const int shape = collidable->GetShapeType();
    if ((shape == XCollidable::SHAPE_BOX || shape == XCollidable::SHAPE_CAPSULE) && count == 1 && NextRandom() % 3 == 1)
        return STANCE_CROUCH;
    return STANCE_STAND;
}

// The statics also list the cover being evaluated, so a point must keep the radius from its own
// cover as well as from the neighbours. A monster without a zone gets no free point.
bool XMonster::IsCoverPointFree(const Vec3& point, const XWaypointStatics* statics, float radius) const
{
    XCombatZone* zone = GetOwnZone();
    if (!zone || !zone->ContainsPoint(point))
        return false;
    if (const XPlacedObject* target = GetTarget())
        if (DistanceSquared(target->GetPosition(), GetPosition()) < radius * radius)
            return false;
    if (!statics)
        return true;
    for (int i = 0; i < statics->collidables.GetCount(); ++i) {
        XCollidable* collidable = statics->collidables[i];
        if (!collidable || XCast<XCamera>(collidable->GetOwnerObject()))
            continue;
        // Boxes are measured in three dimensions, other shapes only horizontally by their bounding
        // radius.
        if (collidable->GetShapeType() == XCollidable::SHAPE_BOX) {
            Mat4 box;
            collidable->GetBoxMatrix(box);
            const Vec3 c = box.GetRow(3);
            const Vec3 d = point - c;
            // The nearest point of the oriented box to the sphere's centre.
            Vec3 nearest = c;
            for (int axis = 0; axis < 3; ++axis) {
                const Vec3 a = box.GetRow(axis);
                const float lengthSq = a.LengthSquared();
                if (lengthSq <= 0.0f)
                    continue;
                // The matrix rows are half-extent axes, so t is the offset in units of the half
                // extent, and clamping it to -1..1 stops at the face. With an axis of length 4 and
                // an offset of 6 along it, t is 24 / 16 = 1.5, cut to 1, which leaves 2 units of
                // gap. Axes of zero length are skipped above to avoid dividing by zero.
                const float t = std::clamp(Dot(d, a) / lengthSq, -1.0f, 1.0f);
                nearest += a * t;
            }
            if (DistanceSquared(nearest, point) < radius * radius)
                return false;
        } else {
            const Vec3 c = collidable->GetPosition();
            const float reach = radius + collidable->GetBoundingRadius();
            if (HorizontalDistanceSq(c, point) < reach * reach)
                return false;
        }
    }
    return true;
}

// Marks placed on the object take precedence over computed points. The stance must be settled
// before the choosers run, because they derive the eye heights, the side step and the over-the-top
// bit from it. Each chooser resets the exposure first, so what a failed attempt left there does no
// harm.
Vec3 XMonster::EvaluateCover(XCollidable* collidable, const Vec3& threat, const Vec3& avoid,
                             const XWaypointStatics* statics, bool fullRange)
{
    if (!collidable || collidable->GetShapeType() == XCollidable::SHAPE_NONE)
        return Vec3{};
    const Vec3 marked = ChooseMarkedCoverPoint(collidable, threat, fullRange);
    if (!marked.IsZero())
        return marked;
    const int shape = collidable->GetShapeType();
    if (shape != XCollidable::SHAPE_BOX && shape != XCollidable::SHAPE_SPHERE && shape != XCollidable::SHAPE_CAPSULE)
        return Vec3{};
    const float r = collidable->GetRadius();
    float size = 2.0f * r;
    if (shape == XCollidable::SHAPE_SPHERE)
        size *= 0.5f;
    const int count = statics ? statics->collidables.GetCount() : 0;
    m_coverStance = CoverStance(collidable, size, count);
    const float s = m_shoulderLength;
    // A round cover narrower than the shoulder length cannot hide the monster at its edge, so the
    // point goes straight behind it, with both sides open for shooting.
    if (shape != XCollidable::SHAPE_BOX && r < s)
        return ChooseCoverBehind(collidable, threat, statics, fullRange);
    if (m_coverStance == STANCE_STAND)
        return ChooseCoverAtEdge(collidable, threat, avoid, statics, fullRange);
    // With no point to avoid, monsters above the first AI level try the place behind the cover
    // first about 35 percent of the time. In both orders the other chooser serves as the fallback.
    if (m_aiLevel.Get() > AI_LEVEL_1 && avoid.IsZero() && FastRandom::Random01() > 0.65f) {
        const Vec3 behind = ChooseCoverBehind(collidable, threat, statics, fullRange);
        return behind.IsZero() ? ChooseCoverAtEdge(collidable, threat, avoid, statics, fullRange) : behind;
    }
    const Vec3 edge = ChooseCoverAtEdge(collidable, threat, avoid, statics, fullRange);
    return edge.IsZero() ? ChooseCoverBehind(collidable, threat, statics, fullRange) : edge;
}

// Tries the attachments Pt0 to Pt4 in turn and stops at the first missing name, so a gap in the
// numbering hides the later marks. A mark counts only if it faces the threat within 0.8 radians
// and at least one way of shooting from it is clear.
Vec3 XMonster::ChooseMarkedCoverPoint(XCollidable* collidable, const Vec3& threat, bool fullRange)
{
    XPlacedObject* owner = CoverOwner(collidable);
    if (!owner)
        return Vec3{};
    char name[4] = {'P', 't', '0', 0};
    for (int digit = 0; digit < 5; ++digit) {
        name[2] = char('0' + digit);
        XPlacedObject* mark = owner->FindAttachment(name);
        if (!mark)
            break;
        const Vec3 q = mark->GetPosition();
        const Vec3 toThreat(threat.x - q.x, threat.y - q.y, 0.0f);
        float angle = mark->XPlacedObject::GetHeading() - std::atan2(toThreat.x, -toThreat.y);
        // Brings the difference into -pi..pi before comparing. A heading of 6.2 against a
        // direction of 0.1 differs by 6.1, which becomes about -0.18 and passes the limit.
        angle = std::fabs(std::remainder(angle, 6.2831855f));
        if (angle > 0.8f)
            continue;
        // The length of the mark's third matrix row serves as the cover size, so the mark's scale
        // can choose the stance. A count of 0 rules out the random crouch.
        m_coverStance = CoverStance(collidable, mark->GetWorldMatrix().GetRow(2).Length(), 0);
        m_coverExposure = 0;
        const Vec3 base(q.x, q.y, 0.0f);
        if (m_coverStance == STANCE_CROUCH &&
            SegmentClearForCover(Vec3(q.x, q.y, OverTheTopEyeHeight(m_coverStance)), threat, fullRange))
            m_coverExposure |= EXPOSE_OVER;
        const float h = SideEyeHeight(m_coverStance);
        const Vec3 d = threat - Vec3(q.x, q.y, h);
        const float length = d.Length();
        if (length > 0.0f) {
            // Horizontal and square to the line of sight, but divided by the full 3D length, so
            // the side step shrinks as the threat gets higher or lower. The step uses the same
            // sign as the exposure bit: plus along n, minus against it.
            const Vec3 n = Vec3(d.y, -d.x, 0.0f) * (1.0f / length);
            const float step = SideStep(m_coverStance);
            if (SegmentClearForCover(Vec3(q.x + n.x * step, q.y + n.y * step, h), threat, fullRange))
                m_coverExposure |= EXPOSE_PLUS_SIDE;
            if (SegmentClearForCover(Vec3(q.x - n.x * step, q.y - n.y * step, h), threat, fullRange))
                m_coverExposure |= EXPOSE_MINUS_SIDE;
        }
        if (m_coverExposure != 0)
            return base;
    }
    return Vec3{};
}

// Puts the point on the line from the threat through the cover's centre, the hide distance past
// the far surface. The exposure bits start as candidates and the ray tests below only remove them;
// a point with none left is refused.
Vec3 XMonster::ChooseCoverBehind(XCollidable* collidable, const Vec3& threat, const XWaypointStatics* statics,
                                 bool fullRange)
{
    m_coverExposure = m_coverStance == STANCE_CROUCH ? uint32_t(EXPOSE_OVER) : 0u;
    const Vec3 c = collidable->GetPosition();
    Vec3 d(c.x - threat.x, c.y - threat.y, 0.0f);
    if (d.x * d.x + d.y * d.y <= 0.0f)
        return Vec3{};   // the threat stands on the cover's centre: no behind
    d.Normalize();
    const float s = m_shoulderLength;
    const float h = m_hideDistance;
    Vec3 p;
    if (collidable->GetShapeType() == XCollidable::SHAPE_BOX) {
        Mat4 box;
        collidable->GetBoxMatrix(box);
        float best = FLT_MAX;
        Vec3 bestAxis;
        for (int axis = 0; axis < 2; ++axis) {
            Vec3 a = box.GetRow(axis);
            a.z = 0.0f;
            const float along = Dot(a, d);
            if (std::fabs(along) <= 0.0f)
                continue;
            if (along < 0.0f)
                a = -a;
            // Distance from the centre to this pair of faces along d; the smaller one is where the
            // line leaves the box. With d = (0.8, 0.6) and half axes (4, 0) and (0, 6) the
            // distances are 16 / 3.2 = 5 and 36 / 3.6 = 10, so it leaves through the first at 5.
            const float t = a.LengthSquared() / std::fabs(along);
            if (t < best) {
                best = t;
                bestAxis = a;
            }
        }
        if (best == FLT_MAX)
            return Vec3{};
        // tan(asin(x)) as x / sqrt(1 - x^2): a line leaving square through a face has no
        // lateral room at all (the float asin(1) lies past pi/2, where tan turns negative).
        const float ratio = std::clamp(bestAxis.Length() / best, 0.0f, 1.0f);
        const float cosine = std::sqrt(std::max(0.0f, 1.0f - ratio * ratio));
        // The sideways shift that remains from the shoulder length. In the example above the ratio
        // is 4 / 5 = 0.8 and the cosine 0.6, so a shoulder length of 2 and a hide distance of 1
        // leave 2 - 1.33 = 0.67. Without a positive rest the side exposures are not even
        // considered.
        const float lateral = cosine > 0.0f ? s - ratio / cosine * h : -FLT_MAX;
        p = c + d * (best + h);
        if (lateral > 0.0f) {
            Vec3 side(d.y, -d.x, 0.0f);
            if (Dot(side, bestAxis) > 0.0f)
                side = -side;
            p += side * lateral;
            m_coverExposure |= EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE;
        }
    } else {
        const float r = collidable->GetRadius();
        if (r < s)
            m_coverExposure |= EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE;
        p = c + d * (r + h);
    }
    // Points lie at height zero, and the eye heights used below count from there.
    p.z = 0.0f;
    if ((m_coverExposure & EXPOSE_OVER) &&
        !SegmentClearForCover(Vec3(p.x, p.y, OverTheTopEyeHeight(m_coverStance)), threat, fullRange))
        m_coverExposure &= ~EXPOSE_OVER;
    if (m_coverExposure & (EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE)) {
        const float eye = SideEyeHeight(m_coverStance);
        const Vec3 toThreat = threat - Vec3(p.x, p.y, eye);
        const float length = toThreat.Length();
        const Vec3 n = length > 0.0f ? Vec3(toThreat.y, -toThreat.x, 0.0f) * (1.0f / length) : Vec3{};
        const float step = SideStep(m_coverStance);
        if (!SegmentClearForCover(Vec3(p.x + n.x * step, p.y + n.y * step, eye), threat, fullRange))
            m_coverExposure &= ~EXPOSE_PLUS_SIDE;
        if (!SegmentClearForCover(Vec3(p.x - n.x * step, p.y - n.y * step, eye), threat, fullRange))
            m_coverExposure &= ~EXPOSE_MINUS_SIDE;
    }
    if (m_coverExposure != 0 && IsFinite(p) && IsCoverPointFree(p, statics, s))
        return p;
    return Vec3{};
}

Vec3 XMonster::ChooseCoverAtEdge(XCollidable* collidable, const Vec3& threat, const Vec3& avoid,
                                 const XWaypointStatics* statics, bool fullRange)
{
    m_coverExposure = m_coverStance == STANCE_CROUCH ? uint32_t(EXPOSE_OVER) : 0u;
    const Vec3 c = collidable->GetPosition();
    const Vec3 cFlat(c.x, c.y, 0.0f);
    const float s = m_shoulderLength;
    const float h = m_hideDistance;
    const float eye = SideEyeHeight(m_coverStance);
    const float step = SideStep(m_coverStance);
    bool f;
    if (avoid.IsZero() || NearlyEqual(avoid, threat, 0.001f))
        f = (NextRandom() & 1) != 0;
    else
        f = Cross2(avoid - c, threat - c) > 0.0f;

    // The step out past the edge must have a clear line to the threat, or the point fails.
    // Shooting over the top is optional: a blocked line only clears that bit, and only once the
    // point is otherwise accepted, so the next attempt still starts with it.
    auto finish = [&](const Vec3& p, const Vec3& n) -> bool {
        Vec3 point = p;
        if (!IsFinite(point) || !XAI::IsReachableBySlope(point, c, this) || !IsCoverPointFree(p, statics, s))
            return false;
        const Vec3 unit = n.Normalized();
        if (!SegmentClearForCover(Vec3(p.x - unit.x * step, p.y - unit.y * step, eye), threat, fullRange))
            return false;
        if ((m_coverExposure & EXPOSE_OVER) &&
            !SegmentClearForCover(Vec3(p.x, p.y, OverTheTopEyeHeight(m_coverStance)), threat, fullRange))
            m_coverExposure &= ~EXPOSE_OVER;
        return true;
    };

    if (collidable->GetShapeType() == XCollidable::SHAPE_BOX) {
        Mat4 box;
        collidable->GetBoxMatrix(box);
        Vec3 a0 = box.GetRow(0);
        Vec3 a1 = box.GetRow(1);
        a0.z = 0.0f;
        a1.z = 0.0f;
        const Vec3 toThreat = threat - c;
        int order[4];
        int front = 4;
        int sideCount = 0;
        // Corners on the side F does not name first (each put in front), then F's side in order.
        int fSide[4];
        for (int corner = 0; corner < 4; ++corner) {
            const Vec3 offset = ((corner & 1) ? -a0 : a0) + ((corner & 2) ? -a1 : a1);
            const bool positive = Cross2(offset, toThreat) > 0.0f;
            // Filling from the back reverses these corners. If f is false and corners 1 and 3 are
            // positive, the list becomes 3, 1, 0, 2.
            if (positive != f)
                order[--front] = corner;
            else
                fSide[sideCount++] = corner;
        }
        int list[4];
        int listCount = 0;
        for (int i = front; i < 4; ++i)
            list[listCount++] = order[i];
        for (int i = 0; i < sideCount; ++i)
            list[listCount++] = fSide[i];
        for (int i = 0; i < listCount; ++i) {
            const int corner = list[i];
            const Vec3 n0 = (corner & 1) ? -a0 : a0;
            const Vec3 n1 = (corner & 2) ? -a1 : a1;
            const Vec3 offset = n0 + n1;
            Vec3 u = Vec3(cFlat.x + offset.x - threat.x, cFlat.y + offset.y - threat.y, 0.0f).Normalized();
            const Vec3 h0 = n0.Normalized();
            const Vec3 h1 = n1.Normalized();
            const float d0 = Dot(u, h0);
            const float d1 = Dot(u, h1);
            // Only a silhouette corner hides anything: one of its two faces must look away from
            // the threat and the other toward it. e then runs from the corner along the face that
            // looks away, and 2 * l is that face's full length.
            if ((d0 >= 0.0f) == (d1 >= 0.0f))
                continue;
            const float sine = d0 >= 0.0f ? d0 : d1;
            const Vec3 e = d0 >= 0.0f ? -n1 : -n0;
            const float l = e.Length();
            // Seen edge-on the corner gives no hiding distance.
            if (sine <= 0.0f || l <= 0.0f)
                continue;
            // Going k along the face brings the point one shoulder length inside the sight line
            // past the corner, and m is the depth gained on the way. If m exceeds the hide
            // distance, the point moves further in, up to the face's end. With s = 3, sine 0.6 and
            // h = 2, k is 5, m is 4 and k grows to 6 * 5 / 4 = 7.5.
            float k = s / sine;
            const float m = std::sqrt(std::max(0.0f, k * k - s * s));
            if (m > h && m > 0.0f)
                k = std::min(((m - h) + m) * k / m, 2.0f * l);
            Vec3 n(u.y, -u.x, 0.0f);
            m_coverExposure &= EXPOSE_OVER;
            // u points away from the threat, so the way out lies against n. That makes plus and
            // minus agree with the two other choosers, which measure their side from the direction
            // toward the threat.
            if (Dot(n, e) >= 0.0f) {
                m_coverExposure |= EXPOSE_PLUS_SIDE;
            } else {
                m_coverExposure |= EXPOSE_MINUS_SIDE;
                n = -n;
            }
            Vec3 along;
            if (k <= 2.0f * l)
                along = offset + e * (k / l);
            else
                along = offset + e * 2.0f + n * (s - 2.0f * l * s / k);
            Vec3 p = cFlat + along + u * h;
            p.z = 0.0f;
            if (finish(p, n))
                return p;
            m_coverExposure &= EXPOSE_OVER;
        }
        return Vec3{};
    }

    // round covers
    const float r = collidable->GetRadius();
    const Vec3 d = threat - c;
    const float length = d.Length();
    if (r <= 0.0f || length <= 0.0f)
        return Vec3{};
    // Angles are measured from the y axis, hence sine for x and cosine for y.
    const float theta = std::atan2(d.x, d.y);
    const float alpha = std::acos(std::clamp(r / length, -1.0f, 1.0f));
    // alpha reaches the tangent point as seen from the threat, and the second term goes on round
    // until the point is one shoulder length inside that sight line. With r = 5, a distance of 10
    // and s = 1 this is 60 + 36.9 = 96.9 degrees. EvaluateCover sends round covers here only if r
    // is at least s, which keeps the ratio within 0..1.
    float beta = alpha + std::acos(std::clamp((r - s) / r, -1.0f, 1.0f));
    const Vec3 p0(c.x + r * std::sin(theta + alpha), c.y + r * std::cos(theta + alpha), 0.0f);
    const Vec3 u = Vec3(p0.x - threat.x, p0.y - threat.y, 0.0f).Normalized();
    if (f) {
        beta = -beta;
        m_coverExposure |= EXPOSE_MINUS_SIDE;
    } else {
        m_coverExposure |= EXPOSE_PLUS_SIDE;
    }
    Vec3 p;
    for (int attempt = 0; attempt < 2; ++attempt) {
        p = Vec3(c.x + r * std::sin(theta + beta) + u.x * h, c.y + r * std::cos(theta + beta) + u.y * h, 0.0f);
        const Vec3 n = (m_coverExposure & EXPOSE_PLUS_SIDE) ? Vec3(u.y, -u.x, 0.0f) : Vec3(-u.y, u.x, 0.0f);
        if (finish(p, n))
            return p;
        // Exactly one side bit is set here, so the exclusive or swaps them for the attempt on the
        // other side.
        m_coverExposure ^= EXPOSE_PLUS_SIDE | EXPOSE_MINUS_SIDE;
        beta = -beta;
    }
    // Last resort for a crouching monster: the second attempt's position with shooting over the
    // top as the only way out. A standing monster never has that bit and gets no point.
    m_coverExposure &= EXPOSE_OVER;
    if ((m_coverExposure & EXPOSE_OVER) && IsFinite(p) && IsCoverPointFree(p, statics, s) &&
        SegmentClearForCover(Vec3(p.x, p.y, OverTheTopEyeHeight(m_coverStance)), threat, fullRange))
        return p;
    return Vec3{};
}
