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
