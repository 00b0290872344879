// The AI manager: its publication, the current zone and the party's AI turns, incline tests
// and the sort of target candidates by distance.

#include "game/actors/ActorTestSupport.h"

#include "camera/XCombatZone.h"
#include "game/actors/XHumanoid.h"
#include "game/enemies/XAI.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(AIManagerTest, PublishesItselfAsTheCombatAIWhileItLives)
{
    XCombatAI* saved = g_pCombatAI;
    g_pCombatAI = nullptr;
    {
        XAI ai;
        EXPECT_EQ(g_pCombatAI, &ai);
        EXPECT_EQ(ai.GetCurrentCombatZone(), nullptr);
        EXPECT_FLOAT_EQ(ai.GetDistanceLimitSq(), 10000.0f);
        // Without a current area the set-up changes nothing.
        ai.SetupArea();
        EXPECT_EQ(ai.GetCurrentCombatZone(), nullptr);
        EXPECT_EQ(ai.GetCurrentNavGroup(), nullptr);
    }
    EXPECT_EQ(g_pCombatAI, nullptr);
    g_pCombatAI = saved;
}

TEST(AIManagerTest, EnteringAnotherZoneReplacesTheCurrentOneAndClearingForgetsIt)
{
    XCombatAI* saved = g_pCombatAI;
    g_pCombatAI = nullptr;
    {
        XAI ai;
        XCombatZone a;
        XCombatZone b;
        ai.SetCurrentCombatZone(&a);
        ai.SetCurrentCombatZone(&b);
        EXPECT_EQ(ai.GetCurrentCombatZone(), &b);
        ai.ClearCurrentCombatZone();
        EXPECT_EQ(ai.GetCurrentCombatZone(), nullptr);
    }
    g_pCombatAI = saved;
}

TEST(AIManagerTest, ClimbsUpToTheLimitPassAndDescentsAlways)
{
    const Vec3 from(0.0f, 0.0f, 0.0f);
    struct Case {
        Vec3 point;
        bool passes;
    } const cases[] = {
        {{10.0f, 0.0f, 5.0f}, true},     // about 26.6 degrees
        {{10.0f, 0.0f, 6.0f}, false},    // about 31 degrees
        {{10.0f, 0.0f, -50.0f}, true},   // a steep descent
        {{0.0f, 0.0f, -3.0f}, true},     // straight down
        {{0.0f, 0.0f, 3.0f}, false},     // straight up
        {{0.0f, 0.0f, 0.0f}, true},      // on the start point: no climb at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(XAI::IsWithinIncline(c.point, from, 30.0f), c.passes) << c.point.x << "," << c.point.z;
}

TEST(AIManagerTest, ReachableWithoutAPhysicsSceneTestsTheInclineAgainstTheDefault)
{
    ActorFixture fixture;
    Vec3 gentle(10.0f, 0.0f, 5.0f);
    Vec3 steep(10.0f, 0.0f, 6.0f);
    EXPECT_TRUE(XAI::IsReachableBySlope(gentle, Vec3{}, nullptr));
    EXPECT_FALSE(XAI::IsReachableBySlope(steep, Vec3{}, nullptr));
}

TEST(AIManagerTest, SortsByHorizontalDistanceKeepingEqualDistancesInTheirOrder)
{
    ActorFixture fixture;
    // More candidates than a monster's memory holds, several at the same horizontal distance
    // and different heights.
    const Vec3 places[] = {{5, 0, 0}, {0, 3, 9}, {3, 0, -4}, {0, -5, 2}, {4, 3, 0}, {1, 1, 0},
                           {-3, 0, 7}, {9, 9, 0}, {0, 0, 1}, {-5, 0, 0}};
    std::vector<std::unique_ptr<XHumanoid>> humanoids;
    TArray<XHumanoid*> list;
    for (const Vec3& p : places) {
        humanoids.push_back(std::make_unique<XHumanoid>());
        Mat4 m;
        m.MakeTranslation(p);
        humanoids.back()->SetTransform(m, false);
        list.Add(humanoids.back().get());
    }
    XAI::SortByDistance(list, Vec3(0.0f, 0.0f, 100.0f));
    ASSERT_EQ(list.GetCount(), 10);
    // 0; 1.41; 3 (0,3), 3 (3,0), 3 (-3,0) in list order; 5 (5,0), 5 (0,-5), 5 (4,3), 5 (-5,0); 12.7
    const int expected[] = {8, 5, 1, 2, 6, 0, 3, 4, 9, 7};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list[i], humanoids[expected[i]].get()) << i;
    // The comparison is a strict ordering: an object is never nearer than itself or its equal.
    EXPECT_FALSE(XAI::IsNearer(list[0], list[0], Vec3{}));
    EXPECT_FALSE(XAI::IsNearer(humanoids[1].get(), humanoids[2].get(), Vec3{}));
    EXPECT_FALSE(XAI::IsNearer(humanoids[2].get(), humanoids[1].get(), Vec3{}));
}

} // namespace
