// The profiles on disk are known from the engine's own start: the sample game runs headless from
// a folder that holds the sample's data (linked) beside a profiles folder with two profiles and a
// sub-folder, and once the engine runs its profile list names the two, so that a new profile
// cannot take a name in use, whatever its case, while a free name is still taken.

#include "integration/SampleRun.h"

#include "app/XEngineLock.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

TEST(SampleProfiles, TheEnginesStartListsTheProfilesFolder)
{
    SampleRun run(0);
    // The sample's own folders, linked, so that the profiles folder lies beside them only here.
    TempFolder root;
    for (const auto& entry : std::filesystem::directory_iterator(run.workingFolder))
        std::filesystem::create_directory_symlink(entry.path(), root.Posix(entry.path().filename().string()));
    root.WriteFile("design/profiles/Ann.xsv", "QDV3");
    root.WriteFile("design/profiles/Zo\xC3\xAB.xsv", "QDV3");
    std::filesystem::create_directories(root.Posix("design/profiles/old.dir"));
    run.workingFolder = root.Path();

    bool running = false;
    std::set<std::u16string> names;
    XMenuHost::ProfileResult takenAnyCase = XMenuHost::PROFILE_CREATED;
    XMenuHost::ProfileResult free = XMenuHost::PROFILE_NAME_TAKEN;
    std::thread driver([&] {
        running = run.WaitForTraceLine("engine running", std::chrono::seconds(120));
        if (running) {
            XEngineLockScope lock;
            if (auto* engine = dynamic_cast<XEngineWin32*>(g_pEngine)) {
                for (auto* node = engine->m_Profiles.GetHead(); node; node = node->next)
                    names.insert(node->value->GetName().GetText());
                takenAnyCase = engine->GetMenuHost().CreateProfile(u"aNN");
                free = engine->GetMenuHost().CreateProfile(u"Bea");
            }
        }
        std::raise(SIGTERM);
    });
    run.Run();
    driver.join();
    ASSERT_TRUE(running) << "the engine did not start";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(names, (std::set<std::u16string>{u"Ann", u"Zo\u00EB"}));
    EXPECT_EQ(takenAnyCase, XMenuHost::PROFILE_NAME_TAKEN);
    EXPECT_EQ(free, XMenuHost::PROFILE_CREATED);
    EXPECT_FALSE(root.Exists("design/profiles/aNN.xsv"));
    EXPECT_EQ(root.ReadFile("design/profiles/Bea.xsv"), "QDV3");
}

}  // namespace

// A player without any profile names one at the first Start: "A" from the pad's grid (a
// capital, as the text is empty), "nn" typed on the keyboard, then Start on the pad. The
// profile's file is made, with the profiles folder and the folder above it that a fresh install
// lacks, and the start menu follows the keyboard.
TEST(SampleProfiles, APlayerWithoutAProfileNamesOneOnTheKeyboard)
{
    SampleRun run(50, "0.0333333");
    run.environment.Unset("QDV_START_AREA");
    run.LinkTree(nullptr);
    std::filesystem::remove_all(run.folder.Posix("data/design"));
    run.SetInputScript("10 Key RETURN\n"   // attract: start
                       "20 DPad Down\n"    // the grid: from "1" down to "A"
                       "22 A\n"
                       "30 Type n\n"
                       "31 Type n\n"
                       "40 Start\n");      // done
    run.Run();
    ASSERT_EQ(run.exitCode, 0) << run.TraceText();
    EXPECT_EQ(run.FrameOf("screen Keyboard"), 10);
    EXPECT_EQ(run.FrameOf("screen Start_Menu"), 40);
    EXPECT_TRUE(std::filesystem::exists(run.folder.Posix("data/design/profiles/Ann.xsv")));
}
