// Splines: knots, de Boor evaluation, the searches and the stored control points.

#include "CameraTestFixture.h"
#include "camera/XSpline.h"
#include "core/XFileBuffer.h"
#include "objects/XObjectMgr.h"
#include "scene/XPosition.h"
#include "support/MathExpect.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small splines whose shape can be worked out by hand and compares evaluation, the searches
// and the stored form against them. SetPoints or Straight must fill the fixture's spline first,
// since the later calls work on its control points and the knots made from them. Evaluate takes a
// fraction of the whole curve, while EvaluateSpan takes a span index and a parameter local to it,
// and the searches answer in that second form. The last test leaves the fixture's spline aside and
// lets a placed object follow a curve held by an area.
class XSplineTest : public CameraTest {
protected:
    void SetPoints(const std::vector<Vec3>& points)
    {
        TArray<Vec3> array;
        for (const Vec3& p : points)
            array.Add(p);
        spline.SetControlPoints(array);
    }
    // Evenly spaced points along X: a straight curve from 0 to 10 (n - 1).
    void Straight(int n)
    {
        std::vector<Vec3> points;
        for (int i = 0; i < n; ++i)
            points.push_back(Vec3(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        SetPoints(points);
    }
    // Copied into a std::vector so that a whole knot list can be compared with a literal in one
    // EXPECT_EQ.
    std::vector<float> Knots() const
    {
        return std::vector<float>(spline.GetKnots().begin(), spline.GetKnots().end());
    }

    // GoogleTest builds a new fixture for each test, so no points, divisions or transform carry
    // over between tests.
    XSpline spline;
};

// Adds nothing to XObjectMgr but the area type id, so that the manager passes for an area.
class AreaDouble : public XObjectMgr {
    QDV_DECLARE_TYPE(AreaDouble, TypeId::XAreaBase)
};

// Seven points make four spans. X rises by 10 a point while Y and Z swing both ways, so the curve
// really bends, and the two ends differ and can be told apart.
const std::vector<Vec3> kBent = {{0, 0, 0}, {10, 5, 0}, {20, -5, 2}, {30, 0, 4}, {40, 8, 0}, {50, 0, -3}, {60, 2, 0}};

} // namespace

TEST_F(XSplineTest, KnotsAndEndsForFourAndSevenPoints)
{
    // The smallest curve: n points give n - 3 spans and n + 2 knots, here 1 and 6. The end knots
    // are tripled, which pins the curve to its first and last control points.
    SetPoints({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
    EXPECT_EQ(Knots(), (std::vector<float>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(spline.GetSpanCount(), 1);
    EXPECT_TRUE(Vec3Near(spline.Evaluate(0.0f), Vec3(0, 0, 0)));
    EXPECT_TRUE(Vec3Near(spline.Evaluate(1.0f), Vec3(4, 0, 0)));

    SetPoints(kBent);
    EXPECT_EQ(Knots(), (std::vector<float>{0, 0, 0, 1, 2, 3, 4, 4, 4}));
    EXPECT_EQ(spline.GetSpanCount(), 4);
    EXPECT_TRUE(Vec3Near(spline.Evaluate(0.0f), kBent.front()));
    EXPECT_TRUE(Vec3Near(spline.Evaluate(1.0f), kBent.back(), 1e-4f));
    // 0.5 of four spans is 2.0, which is the very start of span 2.
    EXPECT_TRUE(Vec3Near(spline.Evaluate(0.5f), spline.EvaluateSpan(0.0f, 2)));
    // Spans meet: the end of one is the start of the next.
    for (int span = 0; span < 3; ++span)
        EXPECT_TRUE(Vec3Near(spline.EvaluateSpan(1.0f, span), spline.EvaluateSpan(0.0f, span + 1), 1e-4f)) << span;
}

TEST_F(XSplineTest, TheTangentPointsAlongTheCurve)
{
    SetPoints(kBent);
    // Scaled by the four spans these are 0.2, 1.2, 2.48 and 3.6, one sample in each span. The step
    // of 0.001 never crosses into the next span, and only directions are compared, not the
    // tangent's length.
    for (float t : {0.05f, 0.3f, 0.62f, 0.9f}) {
        Vec3 tangent;
        const Vec3 p = spline.Evaluate(t, &tangent);
        const Vec3 ahead = spline.Evaluate(t + 0.001f);
        EXPECT_GT(Dot((ahead - p).Normalized(), tangent.Normalized()), 0.999f) << t;
    }
}

TEST_F(XSplineTest, FewerThanFourPointsEvaluateToZeroAndFindNothing)
{
    SetPoints({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    // Starts non-zero, so the check below proves that Evaluate clears the tangent instead of
    // leaving it untouched.
    Vec3 tangent(1, 1, 1);
    EXPECT_EQ(spline.Evaluate(0.5f, &tangent), Vec3());
    EXPECT_EQ(tangent, Vec3());
    float parameter = 0.3f;
    EXPECT_EQ(spline.FindNearestPoint(Vec3(1, 1, 1), 0.0f, parameter), -1);
    EXPECT_EQ(spline.IntersectPlane(Vec3(), Vec3(1, 0, 0), 0.0f, parameter), -1);
}

TEST_F(XSplineTest, MovingTheObjectMovesEveryPoint)
{
    SetPoints(kBent);
    // Sampled before SetTransform, because afterwards the spline answers only with the moved
    // curve.
    std::vector<Vec3> before;
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f})
        before.push_back(spline.Evaluate(t));
    Mat4 turn, move;
    turn.MakeRotationZ(0.7f);
    move.MakeTranslation(Vec3(5, -3, 2));
    // The same product feeds SetTransform and the expected values, so the check holds whichever
    // factor applies first. A B-spline of transformed points equals the transformed curve, which
    // is why samples between the control points can be compared too.
    const Mat4 transform = turn * move;
    spline.SetTransform(transform, false);
    int i = 0;
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f})
        EXPECT_TRUE(Vec3Near(spline.Evaluate(t), Vec3TransformCoord(before[i++], transform), 1e-3f)) << t;
}

TEST_F(XSplineTest, OutsideTheRadiusTheNearestPointWins)
{
    SetPoints(kBent);
    // No control point has Y above 8 and the curve stays within their hull, so it is at least 2
    // away from Y = 10 and cannot reach the radius of 1.
    const Vec3 position(33, 10, 1);
    float parameter = 0.0f;
    Vec3 point;
    const int span = spline.FindNearestPoint(position, 1.0f, parameter, &point);
    ASSERT_GE(span, 0);
    EXPECT_TRUE(Vec3Near(point, spline.EvaluateSpan(parameter, span)));
    // No finely sampled point of the curve is much nearer than the one found.
    float best = INFINITY;
    // 4001 samples, about 1000 a span, serve as the reference. Squared distances suffice for
    // finding the smallest; the roots are taken afterwards so that the 0.5 of slack is a plain
    // distance.
    for (int k = 0; k <= 4000; ++k)
        best = std::fmin(best, DistanceSquared(spline.Evaluate(static_cast<float>(k) / 4000.0f), position));
    EXPECT_LT(std::sqrt(DistanceSquared(point, position)) - std::sqrt(best), 0.5f);
}

TEST_F(XSplineTest, InsideTheRadiusTheCrossingNearerInParameterWins)
{
    Straight(7);   // x from 0 to 60 over global parameters 0 .. 4
    const Vec3 centre(30, 1, 0);
    const float radius = 5.0f;
    // The centre lies 1 off the line, so half the chord is sqrt(25 - 1), about 4.9, and the curve
    // crosses the sphere near x = 25.1 and x = 34.9.
    const float crossing = std::sqrt(radius * radius - 1.0f);
    const struct {
        float passedIn;
        float expectedX;
    } cases[] = {{0.0f, 30 - crossing}, {4.0f, 30 + crossing}};
    for (const auto& c : cases) {
        // Goes in as a global parameter, 0 to 4 here, and comes back local to the returned span,
        // hence the 0 to 1 range checked below. 0 picks the crossing on the start side, 4 the one
        // on the end side.
        float parameter = c.passedIn;
        Vec3 point;
        const int span = spline.FindNearestPoint(centre, radius, parameter, &point);
        ASSERT_GE(span, 0);
        EXPECT_NEAR(point.x, c.expectedX, 0.6f) << c.passedIn;
        EXPECT_GE(parameter, 0.0f);
        EXPECT_LE(parameter, 1.0f);
    }
}

TEST_F(XSplineTest, ACurveWhollyInsideTheRadiusAnswersItsNearestPoint)
{
    // X runs from 0 to 40 in two spans, far inside the radius of 1000, so there is no crossing to
    // choose. The nearest point, x = 20, is where the spans meet, so the span is only checked for
    // range.
    Straight(5);
    float parameter = 0.5f;
    Vec3 point;
    const int span = spline.FindNearestPoint(Vec3(20, 3, 0), 1000.0f, parameter, &point);
    ASSERT_GE(span, 0);
    ASSERT_LT(span, spline.GetSpanCount());
    EXPECT_GE(parameter, 0.0f);
    EXPECT_LE(parameter, 1.0f);
    EXPECT_NEAR(point.x, 20.0f, 0.6f);
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
}

TEST_F(XSplineTest, DivisionsBelowTwoCountAsTwo)
{
    Straight(6);
    // A count of 0 or 1 is raised to 2, and the search must still give a span and finite numbers,
    // which a division by zero would spoil.
    for (uint32_t divisions : {0u, 1u, 2u}) {
        spline.SetDivisions(divisions);
        EXPECT_EQ(spline.GetDivisions(), 2);
        float parameter = 0.0f;
        Vec3 point;
        const int span = spline.FindNearestPoint(Vec3(25, 4, 0), 0.0f, parameter, &point);
        EXPECT_GE(span, 0) << divisions;
        EXPECT_TRUE(std::isfinite(parameter)) << divisions;
        EXPECT_TRUE(std::isfinite(point.x)) << divisions;
    }
}

TEST_F(XSplineTest, PlaneCrossingsAndTheFallbackToTheNearestPoint)
{
    SetPoints(kBent);
    float parameter = 0.0f;
    Vec3 point;
    int span = spline.IntersectPlane(Vec3(25, 0, 0), Vec3(1, 0, 0), 0.0f, parameter, &point);
    ASSERT_GE(span, 0);
    EXPECT_NEAR(point.x, 25.0f, 0.5f);
    EXPECT_TRUE(Vec3Near(point, spline.EvaluateSpan(parameter, span)));

    // A plane the curve never crosses: the point nearest the plane point.
    parameter = 0.0f;
    // The curve ends at x = 60, well short of 200, so its last point is the nearest.
    span = spline.IntersectPlane(Vec3(200, 0, 0), Vec3(1, 0, 0), 0.0f, parameter, &point);
    ASSERT_GE(span, 0);
    EXPECT_TRUE(Vec3Near(point, kBent.back(), 0.5f));
}

TEST_F(XSplineTest, ControlPointsRoundTripAndABadCountIsRefusedBeforeAllocation)
{
    SetPoints(kBent);
    spline.SetName("Dock Intro");
    XFileBuffer written;
    spline.Save(written);
    const std::string bytes(reinterpret_cast<const char*>(written.GetBuffer()), written.GetPosition());

    // A writable copy for the reader; bytes itself stays intact for the damaged variant below.
    std::string copy = bytes;
    XFileBuffer reading;
    reading.OpenMemory(copy.data(), copy.size());
    std::unique_ptr<XSpline> loaded(XSpline::CreateFromStream(reading));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetControlPoints().GetCount(), 7);
    EXPECT_EQ(loaded->GetSpanCount(), 4);
    EXPECT_TRUE(Vec3Near(loaded->Evaluate(0.37f), spline.Evaluate(0.37f)));

    // The control-point count sits right before the 7 x 12 bytes of points; a count far beyond
    // what the file holds fails the load.
    std::string pattern(4 + 12, '\0');
    // The low byte of a little-endian count of 7, followed by twelve zero bytes for the first
    // point (0, 0, 0). The second point is appended because a 7 and zeros alone could match
    // elsewhere in the file.
    pattern[0] = 7;
    const float second[3] = {10, 5, 0};
    pattern.append(reinterpret_cast<const char*>(second), sizeof(second));
    const size_t countAt = bytes.find(pattern);
    ASSERT_NE(countAt, std::string::npos);
    std::string damaged = bytes;
    // Still positive as a signed 32-bit number, so a test for negative counts would not stop it;
    // at 12 bytes a point it asks for about 25.8 billion bytes.
    const uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(damaged.data() + countAt, &huge, 4);
    XFileBuffer bad;
    bad.OpenMemory(damaged.data(), damaged.size());
    EXPECT_ANY_THROW(std::unique_ptr<XSpline>(XSpline::CreateFromStream(bad)));
}

TEST_F(XSplineTest, APlacedObjectRidesTheNamedSplineOfItsArea)
{
    AreaDouble area;
    auto* curve = new XSpline();
    curve->SetName("Track");
    TArray<Vec3> points;
    for (const Vec3& p : kBent)
        points.Add(p);
    curve->SetControlPoints(points);
    // The curve is named and in the area before the rider's trait names it, so the lookup has
    // something to find.
    area.AddChild(curve);
    auto* rider = new XPosition();
    area.AddChild(rider);
    rider->SetTraitText("Spline.Spline", "Track");
    rider->SetTraitText("Spline.OrientToSpline", "true");
    ASSERT_EQ(rider->GetFollowedSpline(), curve);

    rider->SetSplineEnabled(true, true);
    EXPECT_EQ(rider->GetSplineProgress(), 0.0f);
    // 0.1 of the curve a second by default.
    for (int i = 0; i < 30; ++i) {
        // The clock moves before Update, which turns the elapsed time into progress: 30 steps of
        // 1/30 s at 0.1 a second give 0.1.
        Advance(1.0f / 30.0f);
        rider->Update();
    }
    EXPECT_NEAR(rider->GetSplineProgress(), 0.1f, 1e-4f);
    EXPECT_TRUE(Vec3Near(rider->GetPosition(), curve->Evaluate(rider->GetSplineProgress()), 1e-4f));
    Vec3 tangent;
    curve->Evaluate(rider->GetSplineProgress(), &tangent);
    tangent.z = 0.0f;   // the pitch is ignored by default
    EXPECT_GT(Dot(rider->GetForwardVectorNormalized(), tangent.Normalized()), 0.99f);

    // A name that finds no spline leaves the object where it is.
    rider->SetTraitText("Spline.Spline", "Nothing");
    // Taken after the name changes; one more frame would move a rider that still followed the
    // track.
    const Vec3 stopped = rider->GetPosition();
    Advance(1.0f / 30.0f);
    rider->Update();
    EXPECT_EQ(rider->GetPosition(), stopped);
}
