#include "render/XEffect.h"
#include "render/RenderSceneDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class LightSelection : public ::testing::Test {
protected:
    std::vector<const XRenderLight*> Collect(int maxCount, const Vec3& centre = {}, float radius = 1.0f)
    {
        TArray<const XRenderLight*> lights;
        XEffect::CollectLights(item, ambient, lights, maxCount, centre, radius);
        return std::vector<const XRenderLight*>(lights.begin(), lights.end());
    }
    using List = std::vector<const XRenderLight*>;

    RenderSceneDouble scene;
    TestLightEnv environment;
    XRenderItem item;
    XColorFloat ambient{9, 9, 9, 9};
};

TEST_F(LightSelection, HeaviestFirstWithStableTies)
{
    TestLight near(XLIGHT_POINT, {3, 0, 0}, 10);      // d = 2: 0.8
    TestLight tieA(XLIGHT_POINT, {0, 6, 0}, 10);      // d = 5: 0.5
    TestLight tieB(XLIGHT_POINT, {0, 0, 6}, 10);      // d = 5: 0.5, weighed later
    TestLight sun(XLIGHT_DIRECTIONAL, {0, 0, 0}, 0);  // 1
    TestLight off(XLIGHT_DIRECTIONAL, {0, 0, 0}, 0);
    off.enabled = false;
    environment.lights = {&tieA, &near, &off};
    scene.environment = &environment;
    scene.globals[1].Add(&tieB);
    scene.globals[0].Add(&sun);
    EXPECT_EQ(Collect(-1), (List{&sun, &near, &tieA, &tieB}));
    EXPECT_EQ(Collect(2), (List{&sun, &near}));
    // The ambient colour is the environment's times its intensity.
    EXPECT_EQ(ambient.r, 1.0f);
    EXPECT_EQ(ambient.g, 0.5f);
    EXPECT_EQ(ambient.a, 2.0f);
    scene.quadScreen = true;
    Collect(1);
    EXPECT_EQ(ambient.r, 2.0f);
    EXPECT_EQ(ambient.g, 0.0f);
}

TEST_F(LightSelection, MainLightAndRangeEdges)
{
    TestLight main(XLIGHT_POINT, {100, 0, 0}, 1);       // out of range, but the main light
    TestLight edge(XLIGHT_POINT, {11, 0, 0}, 10);       // d = 10 = range: weight 0
    TestLight beyond(XLIGHT_POINT, {12, 0, 0}, 10);     // d > range
    TestLight inside(XLIGHT_POINT, {0.5f, 0, 0}, 10);   // d < 0 counts as 0: weight 1
    scene.mainLight = &main;
    environment.lights = {&edge, &beyond, &inside, &main};
    scene.environment = &environment;
    EXPECT_EQ(Collect(-1), (List{&main, &inside}));
    main.enabled = false;
    EXPECT_EQ(Collect(-1), (List{&inside}));
}

TEST_F(LightSelection, FiveCandidatesTwoKept)
{
    TestLight a(XLIGHT_POINT, {2, 0, 0}, 10), b(XLIGHT_POINT, {3, 0, 0}, 10), c(XLIGHT_POINT, {4, 0, 0}, 10),
        d(XLIGHT_POINT, {5, 0, 0}, 10), e(XLIGHT_POINT, {6, 0, 0}, 10);
    environment.lights = {&e, &c, &a, &d, &b};
    scene.environment = &environment;
    EXPECT_EQ(Collect(2), (List{&a, &b}));
}

TEST_F(LightSelection, SpotConesMissOrHit)
{
    // A spot at (10, 0, 0) aiming along -X with a 30 degree outer cone; the sphere at the origin.
    TestLight hit(XLIGHT_SPOT, {10, 0, 0}, 20);
    hit.desc.direction = {-1, 0, 0};
    hit.desc.phi = 30.0f * kPi / 180.0f;
    TestLight miss = hit;
    miss.desc.direction = {0, 1, 0};  // aims 90 degrees away
    environment.lights = {&miss, &hit};
    scene.environment = &environment;
    EXPECT_EQ(Collect(-1), (List{&hit}));
    // The main light skips the cone test.
    scene.mainLight = &miss;
    EXPECT_EQ(Collect(-1), (List{&miss, &hit}));
}

TEST_F(LightSelection, NothingWithoutAScene)
{
    g_pRenderScene = nullptr;
    EXPECT_TRUE(Collect(-1).empty());
    EXPECT_EQ(ambient.r, 9.0f);
    g_pRenderScene = &scene;
    EXPECT_TRUE(Collect(-1).empty());  // no environment, no global lights
    EXPECT_EQ(ambient.r, 9.0f);        // left as it was
}

} // namespace
