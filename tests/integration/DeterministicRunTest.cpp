// Seeded runs repeat exactly: the program run twice headless with fixed steps and the same seed
// traces the same frame-state hash after every frame, whether the resources stream from the
// data archive on the streaming threads or are read from loose files on the game thread; a
// different seed changes the state from the first frame on.

#include "integration/SampleRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kFrames = 15;

enum class Streaming { ArchiveThreads, LooseFiles };

struct SeededRun {
    std::vector<std::string> states;   // "N state H", one a frame
    std::vector<std::string> trace;
};

SeededRun RunSeeded(Streaming streaming, const char* seed)
{
    // Archive mode: the sample's archive tree, whose "data.qdv" groups stream on the loader and
    // decompression threads while the engine loads and enters its first area.
    SampleRun run(kFrames, "0.04", streaming == Streaming::ArchiveThreads ? "archive" : "loose");
    run.environment.Set("QDV_SEED", seed);
    run.environment.Set("QDV_FRAME_HASH", "1");
    run.Run();
    EXPECT_EQ(run.exitCode, 0);
    return SeededRun{run.Lines("frame "), run.trace};
}

class DeterministicRun : public testing::TestWithParam<Streaming> {};

TEST_P(DeterministicRun, TwoRunsOfOneSeedAgreeAfterEveryFrame)
{
    const SeededRun first = RunSeeded(GetParam(), "12345");
    const SeededRun second = RunSeeded(GetParam(), "12345");
    // The level start's loading frames come before the world's and are traced as frames too;
    // their number follows from the data, so both runs have as many.
    ASSERT_GE(first.states.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(first.states.size(), second.states.size());
    for (int frame = 0; frame < static_cast<int>(first.states.size()); ++frame) {
        EXPECT_EQ(first.states[frame].rfind(std::to_string(frame + 1) + " state ", 0), 0u) << first.states[frame];
        EXPECT_EQ(first.states[frame], second.states[frame]) << "frame " << frame + 1;
    }
    // The frames differ from each other: the clocks moved.
    EXPECT_NE(first.states.front().substr(first.states.front().find(' ')),
              first.states.back().substr(first.states.back().find(' ')));
    if (GetParam() == Streaming::ArchiveThreads) {
        EXPECT_NE(std::find(first.trace.begin(), first.trace.end(), "start XResourceMgr"), first.trace.end());
    }
}

TEST_P(DeterministicRun, AnotherSeedChangesTheStateFromTheFirstFrame)
{
    const SeededRun one = RunSeeded(GetParam(), "1");
    const SeededRun other = RunSeeded(GetParam(), "0x2");
    ASSERT_FALSE(one.states.empty());
    ASSERT_FALSE(other.states.empty());
    EXPECT_NE(one.states.front(), other.states.front());
}

INSTANTIATE_TEST_SUITE_P(Streaming, DeterministicRun, testing::Values(Streaming::ArchiveThreads, Streaming::LooseFiles),
                         [](const testing::TestParamInfo<Streaming>& info) {
                             return info.param == Streaming::ArchiveThreads ? std::string("ArchiveThreads")
                                                                            : std::string("LooseFiles");
                         });

} // namespace
