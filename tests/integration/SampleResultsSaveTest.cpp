// The whole program, headless with 1/30 s steps and a seed, plays the Dock to its end and
// keeps the result: the walk through the gate and the trivia's answer end the level, the
// results screen uploads the run to the Dock's board, tallies (Return skips it) and Return
// accepts, which stores the level's result, saves the progress and shows the Dock's board. The
// campaign slot in the run's own documents folder then holds the Dock's record, read back by
// a profile block of the test's.

#include "integration/SampleRun.h"

#include "game/flow/ProgressOwnerDouble.h"
#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XProfileData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The welcome dialog's three lines, then W held through the gate; three Returns answer the
// trivia.
constexpr const char* kWalkToTheEnd =
    "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n300 Key RETURN\n320 Key RETURN\n"
    "340 Key RETURN\n";

TEST(SampleResultsSave, AcceptOnTheResultsSavesTheDocksResultInTheCampaignSlot)
{
    SampleRun run(560, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    // Returns every half second from before the results on: one skips the tally once it has
    // started, the next accepts.
    std::ofstream script(path);
    script << kWalkToTheEnd;
    for (int frame = 380; frame < 540; frame += 15)
        script << frame << " Key RETURN\n";
    script.close();
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t over = run.IndexOf("game state 2");
    const size_t results = run.IndexOf("screen ResultsHud requested");
    const size_t left = run.IndexOf("game state 3");
    ASSERT_LT(over, run.trace.size());
    ASSERT_LT(results, run.trace.size());
    EXPECT_LT(over, results);
    const size_t accepted = run.IndexOf("results accepted");
    ASSERT_LT(accepted, run.trace.size()) << "the results never took Accept";
    EXPECT_LT(results, accepted);
    EXPECT_EQ(run.Lines("results of area 0: won").size(), 1u);
    ASSERT_LT(left, run.trace.size()) << "the results were never left";
    EXPECT_LT(accepted, left);
    // Logged on to the local Steam store, the results uploaded the run and then show the
    // Dock's board: the user's own row alone, around the user.
    const size_t board = run.IndexOf("screen LeaderboardSP");
    ASSERT_LT(board, run.trace.size());
    EXPECT_LT(left, board);
    EXPECT_EQ(run.Lines("LeaderboardSP: 1 rows of 1 from rank 1").size(), 1u);

    const std::string slot = run.folder.Posix("documents/Kelsu/Campaign Progress.dat");
    ASSERT_TRUE(std::filesystem::exists(slot));

    // The saved slot read back as a second start would read it.
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", run.folder.Posix("documents"));
    Win32UserDataSystem system;
    system.AddStandardSlots();
    ProgressOwnerDouble owner;
    XProfileData block;
    block.SetUserDataSystem(&system);
    block.SetOwner(&owner);
    block.Initialize(true);
    block.StartLoad(XProfileData::SLOT_CAMPAIGN);
    int polls = 0;
    while (!block.FinishLoad() && polls < 100)
        ++polls;
    ASSERT_LT(polls, 100);
    EXPECT_TRUE(block.GetRefusalMessage().IsEmpty());
    const XPlayerStats& dock = block.GetSinglePlayer().GetLevelRecord(0);
    EXPECT_EQ(dock.levelFlag, 1) << "the Dock's result was stored";
    EXPECT_TRUE(owner.completed[0]) << "the Dock is complete";
    EXPECT_GT(dock.levelTimeMs, 0u);
}

}  // namespace
