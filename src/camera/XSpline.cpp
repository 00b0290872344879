/*
 * Turns control points into knots and world points and answers position queries from them. The
 * knots depend only on the number of control points; the world points also depend on the object's
 * matrix, so Evaluate and both searches refresh them first, while the const queries read what the
 * last refresh left. Points on the curve come from EvaluatePiece, which runs de Boor's recursion
 * on one span. The searches replace the curve with straight chords between the samples in
 * m_samples, pick a segment there and then evaluate the real curve at the parameter found.
 */
#include "camera/XSpline.h"

#include "core/XMatrix.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

#include <cmath>

namespace {

// The nearest point on a segment, as a squared distance (compared without a root) and a fraction:
// 0 at the first end, 1 at the second.
struct SegmentDistance {
    float distanceSq;
    float fraction;
};

// The squared distance from p to the segment a-b and the fraction of the nearest point; the
// ends take over a little before the projection leaves the segment.
SegmentDistance DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const Vec3 ab = b - a;
    // The margin of 0.1 also covers a segment of no length: its dot product is 0, so the first end
    // answers. Past both tests the two products add up to at least 0.2, which is the squared
    // length, so the division below never meets zero.
    if (Dot(p - a, ab) < 0.1f)
        return {DistanceSquared(p, a), 0.0f};
    if (Dot(ab, b - p) < 0.1f)
        return {DistanceSquared(p, b), 1.0f};
    const float fraction = Dot(p - a, ab) / ab.LengthSquared();
    return {DistanceSquared(p, a + ab * fraction), fraction};
}

// Where on a-b the distance to 'centre' equals 'radius': the first crossing when entering
// the circle, the second when leaving it; clamped to the segment.
float CircleCrossing(const Vec3& a, const Vec3& b, const Vec3& centre, float radius, bool entering)
{
    const Vec3 d = b - a;
    const float aa = d.LengthSquared();
    if (aa <= 1e-12f)
        return 0.0f;
    // Solves aa*t*t + 2*bb*t + cc = 0 for the crossing. With a at 0, b and the centre at x = 4 and
    // radius 1: aa = 16, bb = -16, cc = 15, root = 4, so entering gives t = 12 / 16 = 0.75, which
    // is x = 3.
    const float bb = Dot(a - centre, d);
    const float cc = DistanceSquared(a, centre) - radius * radius;
    // A line that misses the circle has a negative discriminant; taking 0 instead yields its
    // closest approach rather than a NaN.
    const float root = std::sqrt(std::fmax(bb * bb - aa * cc, 0.0f));
    const float t = (entering ? -bb - root : -bb + root) / aa;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

} // namespace

XSpline::XSpline()
{
    SetTraitDefaults();
    BuildKnots();
}

const XTraitAttributeLink& XSpline::ClassTraits()
{
    using C = XSpline;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Spline.Divisions", &C::m_divisions, 5u},
        TArrayTraitAttributes{"CtrlPts", &C::m_controlPoints, Vec3()},
    };
    return traits.Link();
}

// The knots are derived data and no trait, so a change of the control points has to rebuild them
// here. A null member names no trait and rebuilds as well.
void XSpline::OnTraitChanged(void* member)
{
    XPlacedObject::OnTraitChanged(member);
    if (!member || member == &m_controlPoints.Get())
        BuildKnots();
}

void XSpline::PostLoad()
{
    XPlacedObject::PostLoad();
    BuildKnots();
}

void XSpline::CopyLinksFrom(const XSceneObject& source)
{
    XPlacedObject::CopyLinksFrom(source);
    if (XCast<XSpline>(&source))
        BuildKnots();
}

void XSpline::SetControlPoints(const TArray<Vec3>& points)
{
    m_controlPoints.Get() = points;
    BuildKnots();
}

// Each span is shaped by four consecutive control points, so 6 points give 3 spans: 0 to 3, 1 to 4
// and 2 to 5.
int XSpline::GetSpanCount() const
{
    const int n = m_controlPoints.Get().GetCount();
    return n >= 4 ? n - 3 : 0;
}

int XSpline::GetDivisions() const { return m_divisions.Get() < 2 ? 2 : static_cast<int>(m_divisions.Get()); }

// Six points give 0, 0, 0, 1, 2, 3, 3, 3. The triple end knots make the curve start at the first
// control point and end at the last. With four points or fewer the list is the fixed six knots of
// a single span, though below four points no span uses them.
void XSpline::BuildKnots()
{
    const int n = m_controlPoints.Get().GetCount();
    m_knots.RemoveAll();
    if (n <= 4) {
        for (float k : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
            m_knots.Add(k);
        return;
    }
    m_knots.Reserve(n + 2);
    for (int i = 0; i < 3; ++i)
        m_knots.Add(0.0f);
    for (int i = 1; i <= n - 4; ++i)
        m_knots.Add(static_cast<float>(i));
    for (int i = 0; i < 3; ++i)
        m_knots.Add(static_cast<float>(n - 3));
}

void XSpline::RefreshWorldPoints()
{
    const TArray<Vec3>& points = m_controlPoints.Get();
    // A control-point list changed through its trait directly still gets matching knots.
    const int n = points.GetCount();
    // Comparing counts is enough, because the knot values follow from the number of points alone;
    // moved points need no new knots.
    if (m_knots.GetCount() != (n > 4 ? n + 2 : 6))
        BuildKnots();
    m_worldPoints.SetSize(n);
    const Mat4& world = GetWorldMatrix();
    for (int i = 0; i < n; ++i)
        m_worldPoints[i] = Vec3TransformCoord(points[i], world);
}

// The ranges tested overlap, and the first match decides: with 6 points, u = 1.5 fails span 0 (0
// to 1) and passes span 1 (0 to 2). The curve's end, u = 3, lies below no upper knot and falls
// through to the last span.
int XSpline::FindSpan(float u) const
{
    const int spans = GetSpanCount();
    for (int i = 0; i < spans; ++i) {
        if (m_knots[i] <= u && u < m_knots[i + 3])
            return i;
    }
    return spans - 1;
}

Vec3 XSpline::EvaluatePiece(float u, int span, Vec3* tangent) const
{
    if (tangent)
        *tangent = Vec3();
    // The recursion reads control points up to span + 3 and knots up to span + 5; anything short
    // of that gives the zero vector, with the tangent already zeroed.
    if (span < 0 || span >= GetSpanCount() || m_worldPoints.GetCount() < span + 4
        || m_knots.GetCount() < span + 6)
        return Vec3();
    // de Boor's recursion for degree 3 over control points span .. span + 3; the knot vector
    // lacks the outermost clamped knot at each end, hence the index shift.
    Vec3 d[4];
    for (int j = 0; j < 4; ++j)
        d[j] = m_worldPoints[span + j];
    Vec3 before[2];
    for (int r = 1; r <= 3; ++r) {
        // The last round blends these two points, and their difference is the direction of the
        // curve. With knots one apart it is a third of the derivative by u, so use it as a
        // direction, not as a speed.
        if (r == 3) {
            before[0] = d[2];
            before[1] = d[3];
        }
        // Runs downwards because d[j] needs d[j - 1] from the previous round; upwards it would
        // read a value already overwritten.
        for (int j = 3; j >= r; --j) {
            const float lo = m_knots[span + j - 1];
            const float hi = m_knots[span + j + 3 - r];
            const float alpha = hi > lo ? (u - lo) / (hi - lo) : 0.0f;
            d[j] = d[j - 1] * (1.0f - alpha) + d[j] * alpha;
        }
    }
    if (tangent)
        *tangent = before[1] - before[0];
    return d[3];
}

Vec3 XSpline::Evaluate(float t, Vec3* tangent)
{
    RefreshWorldPoints();
    if (GetSpanCount() == 0) {
        if (tangent)
            *tangent = Vec3();
        return Vec3();
    }
    const int k = m_knots.GetCount();
    // The third knot from either end bounds the usable range. With 6 points that is 0 to 3, so t =
    // 0.5 gives u = 1.5, the middle of span 1.
    const float u = m_knots[2] + t * (m_knots[k - 3] - m_knots[2]);
    return EvaluatePiece(u, FindSpan(u), tangent);
}

bool XSpline::EvaluatePath(float t, Vec3& point)
{
    if (GetSpanCount() == 0)
        return false;
    point = Evaluate(t);
    return true;
}

// Inside a span the knots at span + 2 and span + 3 are its ends, so s = 0.25 in span 1 becomes u =
// 1.25. The world points are not refreshed here; call RefreshWorldPoints first if the object or
// its points may have changed.
Vec3 XSpline::EvaluateSpan(float s, int span, Vec3* tangent) const
{
    if (span < 0 || span >= GetSpanCount() || m_knots.GetCount() < span + 4) {
        if (tangent)
            *tangent = Vec3();
        return Vec3();
    }
    const float u = m_knots[span + 2] + s * (m_knots[span + 3] - m_knots[span + 2]);
    return EvaluatePiece(u, span, tangent);
}

void XSpline::SampleSpan(int count, int span, TArray<Vec3>& out) const
{
    out.RemoveAll();
    for (int i = 0; i < count; ++i) {
        const float s = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        out.Add(EvaluateSpan(s, span));
    }
}

// Both ends of each span are sampled, so neighbouring spans store their common point twice and
// sample k belongs to span k / divisions. Needs at least 2 divisions, which GetDivisions ensures,
// or the step would divide by zero.
void XSpline::SampleCurve(int divisions)
{
    const int spans = GetSpanCount();
    m_samples.SetSize(spans * divisions);
    for (int span = 0; span < spans; ++span) {
        for (int i = 0; i < divisions; ++i)
            m_samples[span * divisions + i] =
                EvaluateSpan(static_cast<float>(i) / static_cast<float>(divisions - 1), span);
    }
}

int XSpline::FindNearestPoint(const Vec3& position, float radius, float& parameter, Vec3* point)
{
    RefreshWorldPoints();
    const int spans = GetSpanCount();
    if (spans == 0) {
        if (point)
            *point = Vec3();
        return -1;
    }
    const int d = GetDivisions();
    SampleCurve(d);
    const float step = 1.0f / static_cast<float>(d - 1);

    int bestSpan = 0, bestSegment = 0;
    float bestFraction = 0.0f, bestSq = INFINITY;
    for (int span = 0; span < spans; ++span) {
        // Stops before a span's last sample: the pair formed with the next span's first sample is
        // the same point twice and has no length. On equal distances the earlier segment stays.
        for (int j = 0; j + 1 < d; ++j) {
            const int k = span * d + j;
            const SegmentDistance s = DistanceToSegment(position, m_samples[k], m_samples[k + 1]);
            if (s.distanceSq < bestSq) {
                bestSq = s.distanceSq;
                bestSpan = span;
                bestSegment = j;
                bestFraction = s.fraction;
            }
        }
    }

    int resultSpan = bestSpan, resultSegment = bestSegment;
    float resultFraction = bestFraction;
    if (radius * radius > bestSq) {
        // The curve passes within the radius: take where it crosses the circle, before or
        // after the nearest segment, whichever is nearer in parameter to the one passed in.
        const float radiusSq = radius * radius;
        const int last = spans * d - 1;
        const int first = bestSpan * d + bestSegment;
        int backward = -1, forward = -1;
        float backFraction = 0.0f, forwardFraction = 0.0f;
        // Walks back from the start of the nearest segment to the first sample on or outside the
        // circle; the curve enters the circle between that sample and the next.
        for (int k = first; k >= 0; --k) {
            if (DistanceSquared(m_samples[k], position) >= radiusSq) {
                backward = k;
                backFraction = k < last ? CircleCrossing(m_samples[k], m_samples[k + 1], position, radius, true) : 0.0f;
                break;
            }
        }
        for (int k = first + 1; k <= last - 1; ++k) {
            if (DistanceSquared(m_samples[k], position) >= radiusSq) {
                forward = k - 1;
                forwardFraction = CircleCrossing(m_samples[k - 1], m_samples[k], position, radius, false);
                break;
            }
        }
        // Sample index and fraction as a parameter over the whole curve: with d = 5 (step 0.25), k
        // = 7 and fraction 0.5 this is span 1, sample 2, hence 2.5 * 0.25 + 1 = 1.625.
        auto globalOf = [&](int k, float fraction) {
            return (static_cast<float>(k % d) + fraction) * step + static_cast<float>(k / d);
        };
        int chosen = -1;
        float chosenFraction = 0.0f;
        if (backward >= 0 && forward >= 0) {
            const float back = std::fabs(globalOf(backward, backFraction) - parameter);
            const float ahead = std::fabs(globalOf(forward, forwardFraction) - parameter);
            const bool takeBack = back < ahead;
            chosen = takeBack ? backward : forward;
            chosenFraction = takeBack ? backFraction : forwardFraction;
        } else if (backward >= 0) {
            chosen = backward;
            chosenFraction = backFraction;
        } else if (forward >= 0) {
            chosen = forward;
            chosenFraction = forwardFraction;
        }
        // With the whole examined curve inside the circle there is no crossing: the nearest
        // point stands.
        if (chosen >= 0) {
            resultSpan = chosen / d;
            resultSegment = chosen % d;
            resultFraction = chosenFraction;
            // Sample d - 1 starts no segment of its own span, so the result moves to the start of
            // the next. After the last span there is none, and the result becomes the curve's end:
            // segment d - 2 with fraction 1, parameter 1.
            if (resultSegment == d - 1) {
                // A span's last sample is the next span's first.
                resultSegment = 0;
                ++resultSpan;
                if (resultSpan >= spans) {
                    resultSpan = spans - 1;
                    resultSegment = d - 2;
                    resultFraction = 1.0f;
                }
            }
        }
    }
    parameter = (static_cast<float>(resultSegment) + resultFraction) * step;
    // Evaluated on the curve rather than on the chord, so the point can lie slightly off the
    // circle that the chord was cut with.
    if (point)
        *point = EvaluateSpan(parameter, resultSpan);
    return resultSpan;
}

int XSpline::IntersectPlane(const Vec3& planePoint, const Vec3& planeNormal, float radius, float& parameter,
                            Vec3* point)
{
    RefreshWorldPoints();
    const int spans = GetSpanCount();
    if (spans == 0) {
        if (point)
            *point = Vec3();
        return -1;
    }
    const int d = GetDivisions();
    SampleCurve(d);
    const float step = 1.0f / static_cast<float>(d - 1);
    for (int span = 0; span < spans; ++span) {
        for (int j = 0; j + 1 < d; ++j) {
            const int k = span * d + j;
            const float a = Dot(m_samples[k] - planePoint, planeNormal);
            const float b = Dot(m_samples[k + 1] - planePoint, planeNormal);
            // A segment is skipped when both ends lie strictly on one side, or when a equals b,
            // which would divide by zero below. An end exactly on the plane counts as a crossing.
            if ((a < 0.0f && b < 0.0f) || (a > 0.0f && b > 0.0f) || a == b)
                continue;
            // Signed distances a = 3 and b = -1 cross at 3 / 4 = 0.75 of the segment.
            const float c = a / (a - b);
            parameter = (static_cast<float>(j) + c) * step;
            if (point)
                *point = EvaluateSpan(parameter, span);
            return span;
        }
    }
    // No crossing has written the parameter yet, so the fallback still receives the caller's
    // value.
    return FindNearestPoint(planePoint, radius, parameter, point);
}
