/*
 * Checks the application object, the engine lock and the writer of the tools batch file with no
 * main window or running engine. Settings and files go to a temporary folder, so what a call
 * wrote, or left alone, can be read back from disk. The refusal tests start from a known state and
 * compare it afterwards: a refused input must leave the project name, the stored area and an
 * existing batch file as they were.
 */
#include "app/CPCApp.h"
#include "app/XEngineLock.h"
#include "app/XToolsBatchFile.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

TEST(CPCApp, AFailedLoadTellsTheUser)
{
    // The sink is passed to nobody: constructing it is enough to catch the boxes, so it has to
    // exist before OnEngineReady.
    RecordingMessageSink boxes;
    CPCApp application;
    application.OnEngineReady(true);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "There were errors encountered during loading. Please fix them before continuing.");
    EXPECT_TRUE(application.m_bLoadFailed);
}

TEST(EngineLock, NestedUseEntersOnceAndShutsTheGameThreadOut)
{
    LockEngine();
    LockEngine();
    EXPECT_EQ(g_nEngineLockDepth.load(), 2);
    // Starts as true so the first check fails unless the probe thread really wrote false. Each
    // probe is joined before the flag is read and leaves the lock again if it got in.
    bool gameThreadGotIt = true;
    std::thread([&] { gameThreadGotIt = GetEngineLock().TryEnter(); if (gameThreadGotIt) GetEngineLock().Leave(); }).join();
    EXPECT_FALSE(gameThreadGotIt);
    UnlockEngine();
    std::thread([&] { gameThreadGotIt = GetEngineLock().TryEnter(); if (gameThreadGotIt) GetEngineLock().Leave(); }).join();
    EXPECT_FALSE(gameThreadGotIt);  // still held: only the outermost unlock leaves
    UnlockEngine();
    EXPECT_EQ(g_nEngineLockDepth.load(), 0);
    std::thread([&] { gameThreadGotIt = GetEngineLock().TryEnter(); if (gameThreadGotIt) GetEngineLock().Leave(); }).join();
    EXPECT_TRUE(gameThreadGotIt);
}

TEST(CPCApp, ProjectReloadTakesOnlyNewProjectFilesAndARefusalChangesNothing)
{
    TempFolder folder;
    ScopedEnvironment environment;
    // Has to come before Open, which would otherwise look for the settings in the user's own
    // configuration folder.
    environment.Set("XDG_CONFIG_HOME", folder.Posix("config"));
    CPCApp application;
    ASSERT_TRUE(application.GetSettings().Open("QDV", "Kelsu"));
    // Path, game name and extension make up games\demo.prj, which the second refused name matches
    // in all but case.
    application.m_strProjectPath = "games\\";
    application.m_strGameName = "demo";
    application.m_strAreaName = "Docks";
    for (const char* refused : {"level.txt", "GAMES\\DEMO.PRJ" /* the current project */,
                                "other.prj" /* no main window, so no engine to re-create */}) {
        EXPECT_FALSE(application.OpenDocumentFile(refused)) << refused;
        EXPECT_STREQ(application.m_strProjectFile.GetText(), "") << refused;
        EXPECT_EQ(application.GetSettings().GetString("Settings", "Area-demo", "none"), "none") << refused;
    }
}

TEST(ToolsBatchFile, WritesTheLinesWithCrLf)
{
    TempFolder folder;
    XToolsBatchValues values;
    values.gameName = "Demo Game";
    // The last component is dropped: for projects/current the file goes to projects/Tools, and
    // QDV_PROJECT_PATH becomes projects.
    values.projectPath = (folder.Path() + "/projects/current").c_str();
    values.serverPath = "C:\\Program Files (x86)\\server";
    values.gameId = "42";
    std::filesystem::create_directories(folder.Posix("projects/Tools"));
    ASSERT_TRUE(WriteToolsBatchFile(values));
    EXPECT_EQ(folder.ReadFile("projects/Tools/QdvVars.bat"),
              "set QDV_GAME_NAME=Demo Game\r\n"
              "set QDV_PROJECT_PATH=" + folder.Path() + "/projects\r\n"
              "set QDV_GAME_PATH=%QDV_PROJECT_PATH%\\%QDV_GAME_NAME%\r\n"
              "set QDV_SERVER_PATH=C:\\Program Files (x86)\\server\r\n"
              "set QDV_GAME_ID=42\r\n"
              "set QDV_RESOURCES=Local\r\n");
}

TEST(ToolsBatchFile, RefusesValuesThatChangeWhatItRuns)
{
    // Characters that cmd treats as syntax, plus quotes, line breaks and tabs, which could end the
    // set line or add a command to it.
    const char* kRefused[] = {"a & del x", "a|b", "a>b", "a<b", "a^b", "%PATH%", "a!b!", "say \"hi\"", "a\r\nb",
                              "tab\there"};
    for (const char* value : kRefused) {
        EXPECT_FALSE(IsSafeBatchValue(value)) << value;
        TempFolder folder;
        std::filesystem::create_directories(folder.Posix("Tools"));
        folder.WriteFile("Tools/QdvVars.bat", "old");
        XToolsBatchValues values;
        values.projectPath = (folder.Path() + "/project").c_str();
        values.gameId = value;
        EXPECT_FALSE(WriteToolsBatchFile(values)) << value;
        // The old text survives, so the values are checked before the file is opened for writing.
        EXPECT_EQ(folder.ReadFile("Tools/QdvVars.bat"), "old") << value;
    }
    EXPECT_TRUE(IsSafeBatchValue("C:\\Games\\Kelsu (copy) v1.2"));
}

} // namespace
