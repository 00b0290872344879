// The whole program fires the player's gun by scripted input, headless with 1/30 s steps and a
// seed: in the Dock, once the welcome dialog is read and the intro has handed control over, a
// left click launches one shot of the player's first barrel on that frame, and holding the
// button fires no second one; without the click, nothing leaves the gun.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The welcome dialog's three lines are read first: it holds the player's control until then.
constexpr const char* kReadDialog = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n";

std::vector<std::string> PlayerShots(const char* script, int frames)
{
    SampleRun run(frames, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kReadDialog << script;
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    EXPECT_EQ(run.exitCode, 0);
    // Only the launches: a shot that strikes something traces its hit on a "shot " line too.
    std::vector<std::string> launched;
    for (const std::string& line : run.Lines("shot "))
        if (line.find(" launched by ") != std::string::npos)
            launched.push_back(line);
    return launched;
}

TEST(SampleFire, AClickLaunchesOneShotOfThePlayersGun)
{
    const std::vector<std::string> clicked = PlayerShots("170 MouseClick Left\n", 200);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], "Bullet Rounds launched by Player") << "the first barrel the player owns";

    // Held for a second: still the one shot.
    const std::vector<std::string> held = PlayerShots("170 Hold MouseClick Left 30\n", 220);
    EXPECT_EQ(held.size(), 1u);

    const std::vector<std::string> none = PlayerShots("", 200);
    EXPECT_TRUE(none.empty());
}

}  // namespace
