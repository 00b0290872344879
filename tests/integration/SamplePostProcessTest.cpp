// The Dock's frames headless on the null device with the sample's settings: the sun draws the
// static and the dynamic shadow map (and the detail one), the lantern's glowing glass runs the
// glow pass once the intro camera has flown in far enough to see it, and the run traces each
// the first time it draws.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool Traced(const std::vector<std::string>& trace, const std::string& prefix)
{
    return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

} // namespace

TEST(SamplePostProcess, TheDockDrawsItsShadowMapsAndItsGlow)
{
    SampleRun run(60, "0.04", "loose");
    run.environment.Set("QDV_SEED", "7");
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Traced(run.trace, "XShadowMap static drawn"));
    EXPECT_TRUE(Traced(run.trace, "XShadowMap dynamic drawn"));
    EXPECT_TRUE(Traced(run.trace, "XShadowMap detail drawn"));
    EXPECT_TRUE(Traced(run.trace, "XGlow drawn"));
    EXPECT_FALSE(Traced(run.trace, "XGlow is off"));
}
