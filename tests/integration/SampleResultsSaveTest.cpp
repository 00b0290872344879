// The whole program, headless with 1/30 s steps and a seed, plays the Dock to its end and
// keeps the result: the walk through the gate and the trivia's answer end the level, the
// results screen uploads the run to the Dock's board, tallies (Return skips it) and Return
// accepts, which stores the level's result, saves the progress and shows the Dock's board. The
// campaign slot in the run's own documents folder then holds the Dock's record, read back by
// a profile block of the test's.

#include "integration/ProgramPicture.h"
#include "integration/SampleRun.h"

#include "game/flow/ProgressOwnerDouble.h"
#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XProfileData.h"
#include "support/ScopedTmpfs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The welcome dialog's three lines, then W held through the gate; three Returns answer the
// trivia.
constexpr const char* kWalkToTheEnd =
    "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n300 Key RETURN\n320 Key RETURN\n"
    "340 Key RETURN\n";

// The campaign slot of 'documents' read back as a second start would read it, into 'owner'.
bool ReadCampaign(const std::string& documents, ProgressOwnerDouble& owner, XProfileData& block)
{
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", documents);
    Win32UserDataSystem system;
    system.AddStandardSlots();
    block.SetUserDataSystem(&system);
    block.SetOwner(&owner);
    block.Initialize(true);
    block.StartLoad(XProfileData::SLOT_CAMPAIGN);
    int polls = 0;
    while (!block.FinishLoad() && polls < 100)
        ++polls;
    block.SetUserDataSystem(nullptr);
    return polls < 100 && block.GetRefusalMessage().IsEmpty();
}

// The Dock to its end, a Return every half second from before the results on.
void RunDockToItsEnd(SampleRun& run)
{
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream script(path);
    script << kWalkToTheEnd;
    for (int frame = 380; frame < 540; frame += 15)
        script << frame << " Key RETURN\n";
    script.close();
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
}

TEST(SampleResultsSave, AcceptOnTheResultsSavesTheDocksResultInTheCampaignSlot)
{
    SampleRun run(560, "0.0333333");
    // Returns every half second from before the results on: one skips the tally once it has
    // started, the next accepts.
    RunDockToItsEnd(run);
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
    ProgressOwnerDouble owner;
    XProfileData block;
    ASSERT_TRUE(ReadCampaign(run.folder.Posix("documents"), owner, block));
    const XPlayerStats& dock = block.GetSinglePlayer().GetLevelRecord(0);
    EXPECT_EQ(dock.levelFlag, 1) << "the Dock's result was stored";
    EXPECT_TRUE(owner.completed[0]) << "the Dock is complete";
    EXPECT_GT(dock.levelTimeMs, 0u);
    EXPECT_EQ(block.GetSinglePlayer().GetExperience(), 5.0f) << "the Dock's experience was stored";
}

// A level started by the run option reads the stored campaign before it can save: the save at
// its end keeps what an earlier game stored (another area done, its experience) beside the Dock.
TEST(SampleResultsSave, AStartedAreaReadsTheStoredCampaignAndItsSaveKeepsIt)
{
    SampleRun run(560, "0.0333333");
    const std::string documents = run.folder.Posix("documents");
    {
        ScopedEnvironment environment;
        environment.Set("XDG_DOCUMENTS_DIR", documents);
        std::filesystem::create_directories(documents + "/Kelsu");
        Win32UserDataSystem system;
        system.AddStandardSlots();
        ProgressOwnerDouble earlier;
        XProfileData block;
        block.SetUserDataSystem(&system);
        block.SetOwner(&earlier);
        block.Initialize(true);
        earlier.experience = 40.0f;
        earlier.completed[5] = true;
        ASSERT_TRUE(block.StartSave(XProfileData::SLOT_CAMPAIGN));
        bool saved = false;
        int polls = 0;
        while (!block.FinishSave(&saved) && polls < 100)
            ++polls;
        ASSERT_TRUE(saved);
    }
    RunDockToItsEnd(run);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_LT(run.IndexOf("profile read before the level"), run.IndexOf("results accepted")) << run.TraceText();

    ProgressOwnerDouble owner;
    XProfileData block;
    ASSERT_TRUE(ReadCampaign(documents, owner, block));
    EXPECT_TRUE(owner.completed[5]) << "the stored campaign was saved over";
    EXPECT_TRUE(owner.completed[0]) << "the Dock is complete";
    EXPECT_EQ(owner.experience, 45.0f) << "the Dock's experience is added to the stored experience";
}

// A campaign save that fails (its folder full to the last block, or read-only) names the file
// and why, and the results show the storage error and wait for it before they leave; the old
// slot stays as it was.
TEST(SampleResultsSave, AFailedCampaignSaveSaysWhyAndTheResultsShowTheStorageError)
{
    for (const RefusingFolderCase& c : kRefusingFolderCases) {
        SCOPED_TRACE(c.name);
        SampleRun run(560, "0.0333333");
        ScopedTmpfs folder(run.folder.Posix("documents/Kelsu"), 96);
        if (!folder.IsMounted())
            GTEST_SKIP() << folder.Why();
        if (c.readOnly) {
            if (!folder.MakeReadOnly())
                GTEST_SKIP() << folder.Why();
        } else {
            folder.Fill();
        }
        RunDockToItsEnd(run);
        ASSERT_EQ(run.exitCode, 0) << run.TraceText();
        const size_t accepted = run.IndexOf("results accepted");
        ASSERT_LT(accepted, run.trace.size()) << run.TraceText();
        const std::vector<std::string> failed = run.Lines("the Campaign Progress could not be saved to");
        ASSERT_EQ(failed.size(), 1u) << run.TraceText();
        EXPECT_NE(failed[0].find("Campaign Progress.dat"), std::string::npos) << failed[0];
        EXPECT_NE(failed[0].find(c.why), std::string::npos) << failed[0];
        const size_t shown = run.IndexOf("the save failed: the storage error is shown");
        EXPECT_LT(accepted, shown);
        // The next screen after the results comes once the message is answered.
        size_t next = accepted + 1;
        while (next < run.trace.size() && run.trace[next].rfind("screen ", 0) != 0)
            ++next;
        ASSERT_LT(next, run.trace.size()) << "the results were never left\n" << run.TraceText();
        EXPECT_LT(shown, next) << "the results left before the storage error was answered: " << run.trace[next];
        EXPECT_FALSE(std::filesystem::exists(run.folder.Posix("documents/Kelsu/Campaign Progress.dat")));
    }
}

}  // namespace

// On OpenGL without a display (EGL): the Dock's board after the results shows the run it just
// uploaded, its row's cells and the entry count drawn where the screen file places them.
TEST(SampleResultsSave, TheDocksBoardDrawsTheUploadedRunsRow)
{
    SampleRun run(410, "0.0333333");
    const std::string picturePath = run.folder.Posix("board.tga");
    run.environment.Set("QDV_GRAPHICS", "gl");
    run.environment.Set("QDV_PICTURE", picturePath);
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kWalkToTheEnd;
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL";
    ASSERT_LT(run.IndexOf("screen LeaderboardSP"), run.trace.size());
    ASSERT_EQ(run.Lines("LeaderboardSP: 1 rows of 1 from rank 1").size(), 1u);
    ASSERT_EQ(run.IndexOf("screen Upgrade_Screen"), run.trace.size()) << "the board was left too early";
    WrittenPicture picture;
    ASSERT_TRUE(picture.Read(picturePath));
    ASSERT_EQ(picture.width, 1280u);
    ASSERT_EQ(picture.height, 720u);
    picture.Keep("sample-dock-board.png");

    // The row under the totals (y 180 on): rank, name, score, time, scab ratio, combo and stars,
    // each cell where its column starts.
    const struct {
        const char* cell;
        int left, width;
    } kCells[] = {{"rank", 240, 60},  {"name", 340, 120}, {"score", 560, 100}, {"time", 700, 110},
                  {"scab", 820, 60},  {"combo", 900, 40}, {"stars", 960, 60}};
    for (const auto& cell : kCells) {
        EXPECT_GT(WhitePixels(picture, cell.left, 180, cell.width, 30), 10) << "the row's " << cell.cell;
        // Over each column its heading, in the board's pale blue.
        EXPECT_GT(PaleIn(picture, cell.left, 154, cell.left + cell.width, 178, 190), 10) << "the heading of " << cell.cell;
    }
    // Below the one row the board is empty.
    EXPECT_EQ(WhitePixels(picture, 240, 230, 800, 240), 0);

    // The level starts at a score of 0: the first frames of the Dock show no points.
    const std::vector<std::string> hud = run.Lines("main hud DockHud: health");
    ASSERT_FALSE(hud.empty());
    EXPECT_NE(hud.front().find(" score 0 "), std::string::npos) << hud.front();
    if (hud.size() > 1) {
        EXPECT_NE(hud[1].find(" score 0 "), std::string::npos) << hud[1];
    }
}
