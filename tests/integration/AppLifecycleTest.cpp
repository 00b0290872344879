// The whole program in this process, headless: start, load on the game thread, a fixed number
// of frames with a fixed step, and a clean shutdown, checked through the trace log.

#include "core/XGlobalManagers.h"
#include "integration/SampleRun.h"

#include "platform/app/InstanceLock.h"
#include "platform/app/ProcessSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <thread>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The trace is the only witness here: creation and deletion lines are compared as whole ordered
// lists, so an extra, missing or moved manager fails as surely as a wrong one.
TEST(AppLifecycle, StartsLoadsRunsFixedFramesAndShutsDownInOrder)
{
    SampleRun run(12);
    run.Run();
    EXPECT_EQ(run.exitCode, 0);

    const std::vector<std::string> created = run.Lines("create ");
    const std::vector<std::string> expectedCreated = {
        "XGraphicsWin32", "XEngineWin32", "XSteamWorksMgr", "graphics device", "XMeshTable", "XParticleMgr",
        // first creation step
        "XCameraMgr", "XFontSystem", "XInterfaceMgr", "XPhysXSystem", "XSceneWin32", "XControlMgrWin32",
        "XGameMgrWin32",
        // second creation step
        "XSceneLightList", "XAI", "XAmmunitionMgr", "XDecalMgr", "XGameSound", "global Lua state", "XInventory",
        "XVarStore", "XDistributedObjectManager",
        // the rest of the load
        "XBinkMovieMgrWin32", "QuestionDatabase", "Win32UserDataSystem", "XNetworkManagerWin32",
    };
    EXPECT_EQ(created, expectedCreated);

    const std::vector<std::string> deleted = run.Lines("delete ");
    const std::vector<std::string> expectedDeleted = {
        "XSceneWin32", "XGameSound", "global Lua state", "XInventory", "XVarStore", "XSceneLightList",
        "XControlMgrWin32", "XCameraMgr", "XInterfaceMgr", "XGameMgrWin32", "XAmmunitionMgr", "XBinkMovieMgrWin32",
        "QuestionDatabase", "XAI", "XDecalMgr", "Win32UserDataSystem", "XNetworkManagerWin32", "XSteamWorksMgr",
        "XDistributedObjectManager", "XPhysXSystem", "XEngineWin32",
        // the services the engine does not own
        "XFontSystem", "XParticleMgr", "XMeshTable", "XGraphicsWin32",
    };
    EXPECT_EQ(deleted, expectedDeleted);

    // No frame before loading ended and the application switched the engine on.
    const size_t loaded = run.IndexOf("engine loaded");
    // IndexOf gives trace.size() for a line that never came, as the failing-load tests below rely
    // on. Asserting that the last index is inside the trace therefore also proves the two before
    // it, once the chain loaded < running < first holds.
    const size_t running = run.IndexOf("engine running");
    const size_t first = run.IndexOf("first frame");
    ASSERT_LT(first, run.trace.size());
    EXPECT_LT(loaded, running);
    EXPECT_LT(running, first);

    // The frames asked for, plus those the first level start's loading screen runs, each of
    // exactly the fixed step.
    const std::vector<std::string> ended = run.Lines("engine ended after ");
    ASSERT_EQ(ended.size(), 1u);
    int frames = 0;
    double gameTime = 0.0;
    // sscanf returns the number of fields it converted, so 2 means both the count and the time
    // were read. At the step of 0.05 a run of 12 frames must report a game time of 0.6; the
    // tolerance covers rounding in the sum and in the printed text.
    ASSERT_EQ(std::sscanf(ended[0].c_str(), "%d frames, game time %lf", &frames, &gameTime), 2) << ended[0];
    EXPECT_GE(frames, 12);
    EXPECT_NEAR(gameTime, frames * 0.05, 1e-4);
    EXPECT_TRUE(run.boxes.Boxes().empty());
    EXPECT_EQ(g_pEngine, nullptr);
    EXPECT_EQ(g_pGraphics, nullptr);
}

TEST(AppLifecycle, TheSampleGameEntersItsFirstAreaFromEitherTree)
{
    for (const char* tree : {"loose", "archive"}) {
        SampleRun run(3, "0.05", tree);
        run.Run();
        EXPECT_EQ(run.exitCode, 0) << tree;
        // Each index is compared with the next milestone and the last with trace.size(), so the
        // area must be entered after the first frame and not during the load.
        const size_t scene = run.IndexOf("scene loaded: 1 regions");
        const size_t entered = run.IndexOf("entered area Dock");
        EXPECT_LT(scene, run.IndexOf("engine loaded")) << tree;
        EXPECT_LT(run.IndexOf("first frame"), entered) << tree;
        EXPECT_LT(entered, run.trace.size()) << tree;
    }
}

TEST(AppLifecycle, TheFirstAreaRunsItsScriptWithItsSoundBanksLoaded)
{
    for (const char* tree : {"loose", "archive"}) {
        // Forty frames of 0.05 s give the level 2 s of game time, enough for the script's own line
        // to follow the area's entry.
        SampleRun run(40, "0.05", tree);
        run.Run();
        EXPECT_EQ(run.exitCode, 0) << tree;
        const size_t sound = run.IndexOf("Sound: 7 categories, null output");
        const size_t entered = run.IndexOf("entered area Dock");
        const size_t script = run.IndexOf("lua: entered Dock");
        EXPECT_LT(sound, entered) << tree;
        EXPECT_LT(entered, script) << tree;
        EXPECT_LT(script, run.trace.size()) << tree;
        // rfind with position 0 can match only at the start of the line, so this rejects lines
        // that begin with "Script " and lets the word stand elsewhere.
        for (const std::string& line : run.trace)
            EXPECT_NE(line.rfind("Script ", 0), 0u) << tree << ": " << line;
    }
}

TEST(AppLifecycle, WithoutItsSceneFileTheLoadFailsWithTheLoadingErrorText)
{
    SampleRun run(3);
    // Only the effects, which the graphics device's creation loads before the scene.
    run.workingFolder = run.folder.Posix("empty");
    // The parent folders must exist first, because copy creates just the last folder of its
    // target. Without the recursive option it takes the files directly in effects and does not go
    // down into subfolders.
    std::filesystem::create_directories(run.workingFolder + "/media/PC");
    std::filesystem::copy(std::string(QDV_SAMPLE_DIR) + "/loose/media/PC/effects", run.workingFolder + "/media/PC/effects");
    run.Run();
    EXPECT_NE(run.IndexOf("the scene file cannot be loaded"), run.trace.size());
    EXPECT_EQ(run.IndexOf("first frame"), run.trace.size());
    ASSERT_EQ(run.boxes.Boxes().size(), 1u);
    EXPECT_EQ(run.boxes.Boxes()[0].text,
              "There were errors encountered during loading. Please fix them before continuing.");
}

TEST(AppLifecycle, WithoutItsItemStoreTheLoadStopsWithTheFileError)
{
    SampleRun run(3);
    run.workingFolder = run.folder.Posix("noitems");
    std::filesystem::copy(std::string(QDV_SAMPLE_DIR) + "/loose", run.workingFolder, std::filesystem::copy_options::recursive);
    // remove returns true only when the file was there, so the test stops here if the sample ever
    // loses or renames its item store, instead of passing for another reason.
    ASSERT_TRUE(std::filesystem::remove(run.workingFolder + "/media/PC/scene/Inventory.bin"));
    run.Run();
    EXPECT_NE(run.IndexOf("the item store cannot be loaded"), run.trace.size());
    EXPECT_EQ(run.IndexOf("first frame"), run.trace.size());
    ASSERT_FALSE(run.boxes.Boxes().empty());
    EXPECT_NE(run.exitCode, 0);
}

TEST(AppLifecycle, ShellSettingsAreWrittenBackAtExit)
{
    SampleRun run(1);
    run.Run();
    // The file is read after Run has returned, since the settings reach it on the way out. The
    // searches include the line's end, so "TimeScale=1" cannot match a longer value such as 10.
    const std::string ini = run.folder.ReadFile("config/QDV/Kelsu.ini");
    EXPECT_NE(ini.find("TimeScale=1\n"), std::string::npos);
    EXPECT_NE(ini.find("MouseMult=1\n"), std::string::npos);
    EXPECT_NE(ini.find("Area-=Area\n"), std::string::npos);
    for (const char* unwritten : {"OutputViewLeft", "PropertiesRight", "ShowRTGStats", "GameWindow"})
        EXPECT_EQ(ini.find(unwritten), std::string::npos) << unwritten;
    // The written booleans come in their order, after MouseMult and TimeScale.
    EXPECT_LT(ini.find("MouseMult"), ini.find("TimeScale"));
    EXPECT_LT(ini.find("IsolateSel"), ini.find("FrameRate"));
    EXPECT_LT(ini.find("LookInvertY"), ini.find("Area-"));
}

TEST(AppLifecycle, AStopRequestEndsARunWithoutFrameLimit)
{
    // A limit of 0 means no frame limit, so Run would go on until something asks it to stop. Run
    // occupies this thread, which is why the request comes from a second one.
    SampleRun run(0);
    bool running = false;
    // The request comes once frames run, whatever the machine's speed.
    std::thread stopper([&run, &running] {
        // The result is kept and the signal raised even when the wait times out, so the failure is
        // reported by the check on running. That flag is read only after join, which makes the
        // write visible without a lock.
        running = run.WaitForTraceLine("first frame", std::chrono::seconds(60));
        std::raise(SIGTERM);
    });
    run.Run();
    stopper.join();
    EXPECT_TRUE(running);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.IndexOf("delete XGraphicsWin32"), run.trace.size());
}

TEST(AppLifecycle, ASecondStartGivesUpAndAsksTheFirstToComeForward)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", folder.Posix("runtime"));
    app::InstanceLock first;
    // The first lock is held until the test ends and both sides must use the same runtime folder,
    // or the second start would not meet it. Taking a request now discards one left from earlier,
    // so the true result below comes from the second start.
    ASSERT_EQ(first.Acquire("KelsuGameWindow"), app::InstanceLock::Result::Acquired);
    app::TakeRaiseRequest();

    SampleRun run(5);
    run.environment.Set("XDG_RUNTIME_DIR", folder.Posix("runtime"));
    run.Run();
    EXPECT_EQ(run.Lines("create ").size(), 0u);  // nothing was made
    EXPECT_TRUE(app::TakeRaiseRequest());
    EXPECT_NE(run.exitCode, 0);
}

TEST(AppLifecycle, VideoSizesFromTheConfigAreClampedToTheScreen)
{
    struct Case {
        int32_t width, height;
        int clampedWidth, clampedHeight;
    };
    const Case kCases[] = {
        {INT32_MAX, INT32_MAX, 1280, 720},  // the frame's sums would overflow
        {INT32_MAX, 480, 1280, 480},
        {640, 480, 640, 480},
    };
    for (const Case& c : kCases) {
        SampleRun run(1);
        // The config is nine bytes: width at offset 0, height at offset 4, each a 32-bit integer
        // in the machine's byte order, and a zero byte for windowed. Width and height are clamped
        // separately, so INT32_MAX by 480 becomes 1280 by 480.
        std::string bytes(9, '\0');
        std::memcpy(bytes.data(), &c.width, 4);
        std::memcpy(bytes.data() + 4, &c.height, 4);  // the last byte: windowed
        run.folder.WriteFile("documents/Kelsu/kelsu.cfg", bytes);
        run.Run();
        EXPECT_EQ(run.exitCode, 0) << c.width << "x" << c.height;
        EXPECT_EQ(g_nClientWidth, c.clampedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(g_nClientHeight, c.clampedHeight) << c.width << "x" << c.height;
    }
}

} // namespace
