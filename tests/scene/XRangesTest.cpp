// The two detection ranges: enabled by their maxima, switched by name, stored as six floats
// inside the owner's body, defaulted and copied through the owner's member; their tests on
// tables of positions, the closest-object searches and the target object's hooks.
#include "../objects/TraitTestSupport.h"

#include "objects/TTraitTable.h"
#include "objects/XSceneStates.h"
#include "objects/XTraitObjectAttributes.h"
#include "physics/XCollidable.h"
#include "scene/XRanges.h"
#include "scene/XTargetObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A minimal owner whose only trait of its own is the ranges member, so whatever its load, save,
// default and copy calls do to the ranges goes through the trait table below.
class XTestTarget : public XFileObject {
public:
    XTestTarget() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits()
    {
        using C = XTestTarget;
        // The table chains this class's attribute onto the base class's traits. It is static
        // because a reference obtained from it is returned and must outlive the call.
        static const TTraitTable traits{XFileObject::ClassTraits(),
            XTraitRangesAttributes{"Ranges", &C::m_ranges},
        };
        return traits.Link();
    }
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XRanges m_ranges;
};

// Three floats for each range, in the order maximum, minimum, angle: range 0 gets 100, 0 and a
// quarter turn, and range 1 is all zeros.
const std::string kBody = Bytes().Floats(100, 0, 1.5707964f, 0, 0, 0);

// The ranges read from their members' bytes, then told that their members changed.
void SetMaxima(XRanges& ranges, float sight, float interact)
{
    ReadFrom(Bytes().Floats(sight, 0, 0, interact, 0, 0), [&](XFile& in) { ranges.LoadTraits(in); });
    ranges.OnAllTraitsChanged();
}

TEST(XRanges, ARangeIsEnabledWhileItsMaximumIsNotZero)
{
    XRanges ranges;
    EXPECT_EQ(ranges.GetEnableMask(), 0);
    SetMaxima(ranges, 40, 60);
    // Bit 0 stands for Sight and bit 1 for Interact, so both together give 1 + 2 = 3.
    EXPECT_EQ(ranges.GetEnableMask(), 3);
    EXPECT_EQ(ranges.GetLargestRange(), 60.0f);
    EXPECT_EQ(ranges.GetRangeMax(0), 40.0f);

    // Names match regardless of case. A range switched off by name reports a maximum of 0 and
    // leaves the mask.
    ranges.EnableRange("INTERACT", false);
    EXPECT_EQ(ranges.GetRangeMax(1), 0.0f);
    EXPECT_EQ(ranges.GetEnableMask(), 1);
    // No range has this name, so the call must change nothing. Index 2 lies past the two ranges
    // and answers 0 instead of failing.
    ranges.EnableRange("Hearing", false);
    EXPECT_EQ(ranges.GetEnableMask(), 1);
    EXPECT_EQ(ranges.GetRangeMax(2), 0.0f);

    EXPECT_EQ(ranges.GetLargestRange(), 40.0f);  // of the enabled ranges only

    // The choice outlives member changes: Interact stays off, Sight follows its maximum.
    SetMaxima(ranges, 0, 60);
    // Sight drops out because its maximum is 0 and Interact because it was switched off, so the
    // loaded 60 counts neither in the mask nor in the largest range.
    EXPECT_EQ(ranges.GetEnableMask(), 0);
    EXPECT_EQ(ranges.GetLargestRange(), 0.0f);
    ranges.EnableRange("interact", true);
    SetMaxima(ranges, 0, 70);
    EXPECT_EQ(ranges.GetEnableMask(), 2);
    EXPECT_EQ(ranges.GetLargestRange(), 70.0f);
    ranges.ClearRuntimeState();
    SetMaxima(ranges, 10, 0);
    EXPECT_EQ(ranges.GetEnableMask(), 1);
}

TEST(XRanges, TheOwnersBodyHoldsTheRangesMembersOnly)
{
    XTestTarget target;
    const size_t left = ReadFrom(kBody, [&](XFile& in) { target.LoadTraits(in); });
    // Nothing may be left over: the owner's whole body is the six floats, 24 bytes, with no count,
    // name or mask stored beside them.
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(target.m_ranges.GetRange(0).rangeMax, 100.0f);
    EXPECT_EQ(target.m_ranges.GetRange(0).angle, 1.5707964f);
    EXPECT_EQ(Written([&](XFileBuffer& out) { target.SaveTraits(out); }), kBody);
}

TEST(XRanges, DefaultingTheOwnerClearsTheEnabledRangesAndCopyingCopiesTheRanges)
{
    XTestTarget target;
    SetMaxima(target.m_ranges, 40, 0);
    XTestTarget copy;
    copy.CopyTraitsFrom(target);
    EXPECT_EQ(copy.m_ranges.GetRange(0).rangeMax, 40.0f);

    // Defaulting must also reset the derived mask and largest range, without a separate change
    // notification from the caller.
    target.SetTraitDefaults();
    EXPECT_EQ(target.m_ranges.GetRange(0).rangeMax, 0.0f);
    EXPECT_EQ(target.m_ranges.GetEnableMask(), 0);
    EXPECT_EQ(target.m_ranges.GetLargestRange(), 0.0f);
}

// A target object at the origin facing -y (the placement's forward is -row 1).
XPlacement At(const Vec3& position)
{
    return XPlacement(position);
}

TEST(XRanges, TestRangeMeasuresDistanceAndTheFacingCone)
{
    XTargetObject owner;
    // The qualified name calls the XPlacedObject version directly, bypassing any override further
    // down the class hierarchy.
    owner.XPlacedObject::ResetToPlacement(At(Vec3(0, 0, 0)));
    owner.GetRanges().SetRange(XRanges::RANGE_INTERACT, RANGE_DATA{0.2f, 0.0f, 6.2831853f});
    // The angle is the full width of the cone, so a quarter turn allows 45 degrees to either side.
    // At (30, -31) the bearing is about 44 degrees and passes; at (31, -30) it is about 46 and
    // fails.
    owner.GetRanges().SetRange(XRanges::RANGE_SIGHT, RANGE_DATA{100.0f, 5.0f, 1.5707964f});
    struct Case {
        int range;
        Vec3 other;
        // Added to the maximum for one test: 100 + 2 = 102 reaches a target at 101, which the
        // plain range misses.
        float extra;
        int result;
        float distance;
    };
    // The largest finite float, expected as the distance whenever the result is not IN_RANGE, so a
    // caller looking for the smallest distance never picks a rejected object.
    const float kFar = 3.4028235e38f;
    const Case kCases[] = {
        {0, {0, -50, 0}, 0, XRanges::IN_RANGE, 50},     // straight ahead
        {0, {50, 0, 0}, 0, XRanges::OUT_OF_RANGE, kFar},  // 90 degrees to the side
        {0, {30, -31, 0}, 0, XRanges::IN_RANGE, std::sqrt(30.0f * 30 + 31 * 31)},  // inside 45 degrees
        {0, {31, -30, 0}, 0, XRanges::OUT_OF_RANGE, kFar},  // just outside
        {0, {0, -50, 40}, 0, XRanges::IN_RANGE, std::sqrt(50.0f * 50 + 40 * 40)},  // height does not turn the cone
        {0, {0, -101, 0}, 0, XRanges::OUT_OF_RANGE, kFar},
        {0, {0, -101, 0}, 2, XRanges::IN_RANGE, 101},   // the extra reach
        {0, {0, -4, 0}, 0, XRanges::TOO_CLOSE, kFar},     // nearer than the minimum
        {1, {0, 0.9f, 0}, 0, XRanges::IN_RANGE, 0.9f},    // a reach never below 1
        {1, {0, 1.1f, 0}, 0, XRanges::OUT_OF_RANGE, kFar},
    };
    for (const Case& c : kCases) {
        XTargetObject other;
        other.XPlacedObject::ResetToPlacement(At(c.other));
        // Starting from 0 shows that a failed test writes the distance as well.
        float distance = 0.0f;
        EXPECT_EQ(owner.GetRanges().TestRange(c.range, other, distance, c.extra), c.result) << c.other.x << " " << c.other.y;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.other.x << " " << c.other.y;
    }

    XTargetObject other;
    // Ten units straight ahead satisfies distance and cone alike, so only the switched-off range,
    // and then the lack of an owner, can cause the rejections below.
    other.XPlacedObject::ResetToPlacement(At(Vec3(0, -10, 0)));
    owner.GetRanges().EnableRange("SIGHT", false);
    float distance = 0.0f;
    EXPECT_EQ(owner.GetRanges().TestRange(0, other, distance), XRanges::OUT_OF_RANGE);
    XRanges ownerless;
    ownerless.SetRange(0, RANGE_DATA{100.0f, 0.0f, 6.2831853f});
    EXPECT_EQ(ownerless.TestRange(0, other, distance), XRanges::OUT_OF_RANGE);
}

// A collidable of a fixed centre and bounding radius.
class BallCollidable : public XCollidable {
public:
    BallCollidable(const Vec3& centre, float radius) : XCollidable(nullptr), m_centre(centre), m_radius(radius) {}
    Vec3 GetPosition() const override { return m_centre; }
    float GetBoundingRadius() const override { return m_radius; }

private:
    Vec3 m_centre;
    float m_radius;
};

// A target object whose collidable (when it has one) stands apart from its position.
class BallTarget : public XTargetObject {
public:
    // Lends the pointer while the ball member keeps ownership. It is null when there is no ball,
    // and then the object's own position is what gets measured.
    XCollidable* GetCollidable() const override { return ball.get(); }
    std::unique_ptr<BallCollidable> ball;
};

TEST(XRanges, RangesMeasureBetweenCollidablesAndReachTheOthersEdge)
{
    BallTarget owner;
    owner.XPlacedObject::ResetToPlacement(At(Vec3(0, 0, 0)));
    // A full circle takes the cone out of play, leaving only the distance limits 2 and 10. With
    // radius 3, centres at 12.9, 13.1 and 4.9 have edges at 9.9, 10.1 and 1.9: in range, out of
    // range and too close.
    owner.GetRanges().SetRange(XRanges::RANGE_SIGHT, RANGE_DATA{10.0f, 2.0f, 6.2831853f});
    struct Case {
        const char* what;
        bool ownBall;   // the owner's collidable centre is 5 units ahead of its position
        Vec3 centre;    // the other's collidable centre (its position stays far away)
        float radius;
        int result;
        float distance;
    };
    const float kFar = 3.4028235e38f;
    const Case kCases[] = {
        {"the edge just inside the reach", false, {0, -12.9f, 0}, 3, XRanges::IN_RANGE, 9.9f},
        {"the edge just outside", false, {0, -13.1f, 0}, 3, XRanges::OUT_OF_RANGE, kFar},
        {"no radius: the centre counts", false, {0, -10.5f, 0}, 0, XRanges::OUT_OF_RANGE, kFar},
        {"too close once the radius counts", false, {0, -4.9f, 0}, 3, XRanges::TOO_CLOSE, kFar},
        {"from the owner's own collidable", true, {0, -17, 0}, 0, XRanges::IN_RANGE, 10},
    };
    for (const Case& c : kCases) {
        // Replaced for every row, so no ball carries over. In the last row 17 - 7 = 10 is still in
        // range: the maximum is inclusive, and the owner's own radius of 1 is not subtracted.
        owner.ball = c.ownBall ? std::make_unique<BallCollidable>(Vec3(0, -7, 0), 1.0f) : nullptr;
        BallTarget other;
        // Far beyond the reach, so a row can be in range only if the collidable's centre is used
        // instead of this position.
        other.XPlacedObject::ResetToPlacement(At(Vec3(0, -500, 0)));
        other.ball = std::make_unique<BallCollidable>(c.centre, c.radius);
        float distance = 0.0f;
        EXPECT_EQ(owner.GetRanges().TestRange(XRanges::RANGE_SIGHT, other, distance), c.result) << c.what;
        EXPECT_NEAR(distance, c.distance, 1e-4f) << c.what;
        EXPECT_EQ(other.GetCollidableRadius(), c.radius) << c.what;
    }
}

TEST(XRanges, TwoClosestSearchesDoNotMix)
{
    XTargetObject a;
    a.XPlacedObject::ResetToPlacement(At(Vec3(0, 0, 0)));
    XTargetObject b;
    b.XPlacedObject::ResetToPlacement(At(Vec3(0, -200, 0)));
    XTargetObject candidates[3];
    // From a these lie 30, 150 and 180 away, from b 170, 50 and 20. The best candidate comes first
    // for one search and last for the other, which covers both keeping and replacing a result.
    const float ys[] = {-30, -150, -180};
    for (int i = 0; i < 3; ++i)
        candidates[i].XPlacedObject::ResetToPlacement(At(Vec3(0, ys[i], 0)));

    XClosestSearch nearA;
    XClosestSearch nearB;
    EXPECT_EQ(nearA.GetClosest(), nullptr);
    // An empty search starts at the largest float, so any candidate in range is closer.
    EXPECT_EQ(nearA.GetBestDistance(), 3.4028235e38f);
    // b faces -y too: turn it around so that it looks back at the candidates.
    XPlacement turned = b.GetPlacement();
    // Negating rows 0 and 1 together is a half turn about the vertical axis. Forward, being minus
    // row 1, becomes +y, where the candidates lie.
    turned.matrix.SetRow(1, Vec3(0, -1, 0));
    turned.matrix.SetRow(0, Vec3(-1, 0, 0));
    b.XPlacedObject::ResetToPlacement(turned);
    for (XTargetObject& candidate : candidates) {
        // The two searches alternate on each candidate, so any state shared between them would
        // spoil one of the results.
        nearA.Track(a.GetRanges(), XRanges::RANGE_SIGHT, candidate);
        nearB.Track(b.GetRanges(), XRanges::RANGE_SIGHT, candidate);
    }
    EXPECT_EQ(nearA.GetClosest(), &candidates[0]);
    EXPECT_EQ(nearB.GetClosest(), &candidates[2]);
    EXPECT_FLOAT_EQ(nearB.GetBestDistance(), 20.0f);
    nearA.Reset();
    EXPECT_EQ(nearA.GetClosest(), nullptr);
}

class TargetWithTarget : public XTargetObject {
public:
    // Counts the ClearTarget calls, which makes the hook visible to the test.
    int cleared = 0;
    void ClearTarget() override { ++cleared; }
};

TEST(XTargetObject, HidingClearsTheTargetAndDeathIsTheTopState)
{
    TargetWithTarget target;
    target.SetVisible(true);
    EXPECT_EQ(target.cleared, 0);
    target.SetVisible(false);
    EXPECT_EQ(target.cleared, 1);
    // Forced hiding forgets the target too.
    target.SetVisible(true, true);
    target.SetVisible(false, true);
    // One more than before, so hiding added a call and the forced showing added none.
    EXPECT_EQ(target.cleared, 2);
    EXPECT_FALSE(target.IsDead());
    ASSERT_TRUE(target.PushState(STATE_DEATH));
    EXPECT_TRUE(target.IsDead());
    target.PushState(STATE_WAYPOINTS);
    // Only the top state counts: the death state was not popped, merely covered by the one pushed
    // after it.
    EXPECT_FALSE(target.IsDead());
    target.Activate();
    EXPECT_EQ(target.GetRanges().GetObjectList().GetCount(), 0);
    target.Deactivate();
    // With no override in this class, the target point is simply the object's position.
    EXPECT_EQ(target.GetTargetPoint(), target.GetPosition());
}

}  // namespace
