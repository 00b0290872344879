// The whole program, headless with 1/30 s steps and a seed, plays the Dock to its end and
// stays on the results: behind them the showcase walks the cameras of the Dock's combat zones
// that the player entered (the quay on the way, the yard past the gate), one every five seconds
// ("Results.Camera Cycle Time"), and wraps.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// The welcome dialog's three lines, then W held through the gate; a Return answers the trivia.
// Nothing is pressed on the results.
constexpr const char* kWalkToTheEnd =
    "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n300 Key RETURN\n";

TEST(SampleResultsShowcase, TheDocksResultsShowTheZonesThePlayerEnteredInTurn)
{
    SampleRun run(640, "0.0333333");
    run.SetInputScript(kWalkToTheEnd);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    // Each camera switch from the results on, with the frame it came in.
    const int results = run.FrameOf("screen ResultsHud requested");
    ASSERT_GT(results, 0);
    std::vector<std::pair<int, std::string>> switches;
    int frame = 1;
    for (const std::string& line : run.trace) {
        int done = 0;
        if (std::sscanf(line.c_str(), "frame %d state", &done) == 1)
            frame = done + 1;
        else if (frame >= results && line.rfind("camera ", 0) == 0)
            switches.emplace_back(frame, line.substr(7));
    }
    // The yard's zone comes first, seen from DockCam_1, the quay's from DockCam_2: the showcase
    // starts on the first and steps every 150 frames.
    const std::vector<std::pair<int, std::string>> expected = {
        {results, "DockCam_1"}, {results + 150, "DockCam_2"}, {results + 300, "DockCam_1"}};
    std::string seenText;
    for (const auto& [when, name] : switches)
        seenText += " " + name + "@" + std::to_string(when);
    for (const auto& [at, camera] : expected) {
        bool seen = false;
        for (const auto& [when, name] : switches)
            seen |= name == camera && when >= at && when <= at + 3;   // the cycle restarts on the frame it stepped
        EXPECT_TRUE(seen) << camera << " near frame " << at << "; seen:" << seenText;
    }
    for (const auto& [when, name] : switches)
        EXPECT_TRUE(name == "DockCam_1" || name == "DockCam_2") << name << " at " << when;
}

}  // namespace
