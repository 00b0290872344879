/*
 * Drives lights through text traits, fades and placements, then reads the resulting device light
 * to check attenuation, colour, flicker, fading and direction. Tests that depend on time go
 * through a fixture that puts its own clocks behind the global pointer, so game time moves only
 * when a test steps it. A last test, which needs no clocks, checks the ambient colour and
 * intensity of a light environment.
 */
#include "scene/XLight.h"

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "scene/XLightEnv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class LightFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clocks belong to the fixture, so the earlier pointer is kept and put back in
        // TearDown; otherwise the global would dangle once the fixture is destroyed.
        m_previous = g_pEngineClocks;
        g_pEngineClocks = &clocks;
        // A fixed seed makes the random sequence the same on each run, so the flicker bounds below
        // don't pass or fail by chance.
        SeedSharedRandomGenerators(7);
    }
    void TearDown() override { g_pEngineClocks = m_previous; }

    // Runs the light's update after moving the game time by 'step'.
    void Step(XLight& light, float step)
    {
        // Frame step and game time move together before the update, so the light sees a step and a
        // total that agree.
        clocks.m_fFrameStep = step;
        clocks.m_fGameTime += step;
        light.Update();
    }

    XEngineClocks clocks;
    XEngineClocks* m_previous = nullptr;
};

}  // namespace

TEST_F(LightFixture, RangeSetsTheAttenuation)
{
    struct Case {
        const char* range;
        float a0, a1, a2;
    };
    // The quadratic term is 0.1 / range: 0.1 / 50 = 0.002 and 0.1 / 250 = 0.0004. A zero or
    // negative range leaves only the constant term, so the light does not fall off.
    const Case cases[] = {{"50", 1, 0, 0.002f}, {"250", 1, 0, 0.0004f}, {"0", 1, 0, 0}, {"-5", 1, 0, 0}};
    for (const Case& c : cases) {
        XLight light;
        ASSERT_TRUE(light.SetTraitText("Settings.Range", c.range)) << c.range;
        const D3DLIGHT8EX& d = light.GetDeviceLight();
        EXPECT_FLOAT_EQ(d.attenuation0, c.a0) << c.range;
        EXPECT_FLOAT_EQ(d.attenuation1, c.a1) << c.range;
        EXPECT_FLOAT_EQ(d.attenuation2, c.a2) << c.range;
        EXPECT_TRUE(std::isfinite(d.attenuation2)) << c.range;
    }
}

TEST_F(LightFixture, DiffuseAndIntensityReachTheDeviceLight)
{
    XLight light;
    ASSERT_TRUE(light.SetTraitText("Settings.Diffuse", "0.5 0.25 1 1"));
    ASSERT_TRUE(light.SetTraitText("Settings.Intensity", "2"));
    const D3DLIGHT8EX& d = light.GetDeviceLight();
    // Each channel is multiplied by the intensity without an upper clamp: 0.5 * 2 = 1, and blue
    // reaches 2.
    EXPECT_FLOAT_EQ(d.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(d.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(d.diffuse.b, 2.0f);
    EXPECT_FLOAT_EQ(d.ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(d.ambient.r, 0.0f);
    // a negative colour never reaches the device
    ASSERT_TRUE(light.SetTraitText("Settings.Diffuse", "-1 0.5 0.5 1"));
    EXPECT_FLOAT_EQ(light.GetDeviceLight().diffuse.r, 0.0f);
}

TEST_F(LightFixture, FlickerStaysBetweenTheColourAndTwiceTheAmplitudeBelow)
{
    struct Case {
        float amplitude, intensity, colour;
    };
    // Expected bottom and top: 0.8 to 1 for the first case, (0.5 - 0.4) * 2 = 0.2 to 1 for the
    // second, and 0 to 0.3 for the third, where 0.3 - 1 is negative and is held at zero.
    const Case cases[] = {{0.1f, 1.0f, 1.0f}, {0.2f, 2.0f, 0.5f}, {0.5f, 1.0f, 0.3f}};
    for (const Case& c : cases) {
        XLight light;
        light.SetTraitText("Flicker.Amplitude", std::to_string(c.amplitude).c_str());
        light.SetTraitText("Settings.Intensity", std::to_string(c.intensity).c_str());
        const std::string colour = std::to_string(c.colour);
        light.SetTraitText("Settings.Diffuse", (colour + " " + colour + " " + colour + " 1").c_str());
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 400; ++i) {
            Step(light, 1.0f / 60.0f);
            const float r = light.GetDeviceLight().diffuse.r;
            low = std::fmin(low, r);
            high = std::fmax(high, r);
            EXPECT_GE(r, 0.0f);
        }
        const float top = c.colour * c.intensity;
        const float bottom = std::fmax(0.0f, (c.colour - 2.0f * c.amplitude) * c.intensity);
        EXPECT_LE(high, top + 1e-4f) << c.amplitude;
        EXPECT_GE(low, bottom - 1e-4f) << c.amplitude;
        // The bounds alone would also pass for a light that never flickers, so the lowest value
        // must fall below the middle of the span and the highest must come within a fifth of the
        // top.
        EXPECT_LT(low, top - 0.5f * (top - bottom)) << c.amplitude;
        EXPECT_GT(high, top - 0.2f * (top - bottom)) << c.amplitude;
    }
    XLight steady;
    Step(steady, 0.1f);
    EXPECT_FLOAT_EQ(steady.GetDeviceLight().diffuse.r, 1.0f);
}

TEST_F(LightFixture, FadesInAndOutOverGameTime)
{
    XLight light;
    light.StartFade(2.0f, true, false, false);
    EXPECT_TRUE(light.IsVisible());
    Step(light, 1.0f);
    EXPECT_FLOAT_EQ(light.GetDeviceLight().diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(light.GetDeviceLight().specular.r, 0.25f);
    Step(light, 1.0f);
    EXPECT_FLOAT_EQ(light.GetDeviceLight().diffuse.r, 1.0f);
    EXPECT_FALSE(light.IsFading());

    // The same light, now at full brightness, fades out: after 0.5 of 2 seconds three quarters
    // remain. The third argument leaves it pending deletion at the end.
    light.StartFade(2.0f, false, true, false);
    Step(light, 0.5f);
    EXPECT_FLOAT_EQ(light.GetDeviceLight().diffuse.r, 0.75f);
    Step(light, 1.5f);
    EXPECT_FLOAT_EQ(light.GetDeviceLight().diffuse.r, 0.0f);
    EXPECT_TRUE(light.IsDeletePending());
    EXPECT_FALSE(light.IsFading());

    XLight hidden;
    hidden.StartFade(1.0f, false, false, true);
    Step(hidden, 0.1f);  // the instant-off frame: dark, the fade goes on
    EXPECT_FLOAT_EQ(hidden.GetDeviceLight().diffuse.g, 0.0f);
    EXPECT_TRUE(hidden.IsFading());
    // The total of 1.1 seconds passes the 1-second fade, which ends by hiding the light and not by
    // deleting it.
    Step(hidden, 1.0f);
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_FALSE(hidden.IsDeletePending());
}

TEST_F(LightFixture, FollowsItsPlacementAlongMinusZ)
{
    XLight light;
    XPlacement placement(Vec3(1, 2, 3));
    placement.rotation = Vec3(0, 1.5707964f, 0);
    // The matrix must be rebuilt after the rotation is changed, because the expected direction
    // below is read from its third row.
    placement.UpdateMatrix();
    light.Setup(placement, D3DLIGHT_SPOT);
    EXPECT_EQ(light.GetLightType(), D3DLIGHT_SPOT);
    const D3DLIGHT8EX& d = light.GetDeviceLight();
    EXPECT_FLOAT_EQ(d.position.y, 2.0f);
    const Vec3 z = placement.matrix.GetRow(2);
    EXPECT_FLOAT_EQ(d.direction.x, -z.x);
    EXPECT_FLOAT_EQ(d.direction.y, -z.y);
    EXPECT_FLOAT_EQ(d.direction.z, -z.z);
    // Guards the test itself: the quarter turn must really have tipped the z axis over, or the
    // direction checks would only cover an unrotated placement.
    EXPECT_GT(std::fabs(z.x) + std::fabs(z.y), 0.5f);
}

TEST(XLightEnv, AmbientColourAndItsIntensity)
{
    XLightEnv env;
    ASSERT_TRUE(env.SetTraitText("Ambient.Intensity", "2"));
    ASSERT_TRUE(env.SetTraitText("Ambient", "128 64 32 255"));
    // The colour as floats; lit objects multiply it by the intensity.
    const XColorFloat a = env.GetAmbientColour(false);
    // Red stays at 128 / 255, about 0.5, although the intensity is 2; a multiplied colour would
    // give about 1.
    EXPECT_NEAR(a.r, 128.0f / 255, 1e-5);
    EXPECT_NEAR(a.b, 32.0f / 255, 1e-5);
    EXPECT_NEAR(a.a, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(env.GetAmbientIntensity(), 2.0f);
    EXPECT_FLOAT_EQ(env.GetAmbientColour(true).r, 0.0f);
}
