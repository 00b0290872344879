/*
 * Checks the engine's settings text, both parsed from memory and read from a file in the working
 * directory. The parsing cases go through Parse, which starts a new engine for each text, so a
 * setting that the text leaves out shows its default. The file test changes the working directory
 * of the whole process and has to put it back.
 */
#include "app/XEngineWin32.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// Values copied out of the engine, which is gone once Parse returns.
struct Settings {
    bool archive;
    bool vsync;
    int displayMode;
    int cameraPassMode;
    std::string build;
};

Settings Parse(const std::string& text)
{
    XEngineWin32 engine;
    engine.ParseEngineSettings(text.data(), text.size());
    return {engine.IsArchiveMode(), engine.m_bVSync, engine.m_nDisplayMode, engine.m_nCameraPassMode,
            engine.m_strBuild.GetText()};
}

TEST(EngineSettings, TheScriptMemoryLimitIsASetting)
{
    XEngineWin32 engine;
    EXPECT_EQ(engine.m_nScriptMemoryMiB, 8);
    const std::string text = "QDV\n{\nScriptMemoryMiB = 3;\n}\n";
    engine.ParseEngineSettings(text.data(), text.size());
    EXPECT_EQ(engine.m_nScriptMemoryMiB, 3);
}

TEST(EngineSettings, KeysAndTheirRules)
{
    struct Case { const char* text; bool archive; bool vsync; int displayMode; int cameraPass; const char* build; };
    // Defaults are archive off, vsync on, both modes 0 and an empty build, so each row differs
    // from these only where its text had an effect.
    const Case kCases[] = {
        {"QDV\n{\nDVD=1;\n}\n", true, true, 0, 0, ""},
        {"QDV\n{\nDVD=2;\n}\n", false, true, 0, 0, ""},              // only exactly 1 is on
        {"QDV {\n  vsync=0;\n}\n", false, false, 0, 0, ""},            // any case, brace on the line
        {"QDV\n{\nDisplayMode = widescreen;\n}", false, true, 2, 0, ""},
        {"QDV\n{\nDisplayMode = StandardDef;\n}", false, true, 1, 0, ""},
        {"QDV\n{\nDisplayMode = Wide;\n}", false, true, 0, 0, ""},
        {"QDV\n{\nCameraPassMode = 2;\nBuild = r1234;\n}", false, true, 0, 2, "r1234"},
        {"Other\n{\nDVD=1;\n}\n", false, true, 0, 0, ""},              // another section
        {"QDV\n{\n{\nDVD=1;\n}\nVSync=0;\n}\n", true, false, 0, 0, ""},  // nested blocks
        {"QDV\n{\n}\nDVD=1;\n", false, true, 0, 0, ""},                // outside the block
        {"QDV\n{\nDVD=1;\n", true, true, 0, 0, ""},                    // unclosed: ends with the text
        {"QDV\n{\n}\nQDV\n{\nCameraPassMode=1;\n}\n", false, true, 0, 1, ""},  // a second block
        {"", false, true, 0, 0, ""},
    };
    for (const Case& c : kCases) {
        const Settings s = Parse(c.text);
        EXPECT_EQ(s.archive, c.archive) << c.text;
        EXPECT_EQ(s.vsync, c.vsync) << c.text;
        EXPECT_EQ(s.displayMode, c.displayMode) << c.text;
        EXPECT_EQ(s.cameraPassMode, c.cameraPass) << c.text;
        EXPECT_EQ(s.build, c.build) << c.text;
    }
}

// The checks between the two directory changes are EXPECTs, which carry on after a failure, so the
// old directory is still restored.
TEST(EngineSettings, ReadsQdv0BeforeQdvIniAndNothingWithoutEither)
{
    TempFolder folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    {
        XEngineWin32 engine;
        // Switched on beforehand to show that reading with neither file present turns archive mode
        // off.
        engine.GetPathState().m_bArchiveMode = true;
        engine.ReadEngineSettings();
        EXPECT_FALSE(engine.IsArchiveMode());
    }
    folder.WriteFile("qdv.ini", "QDV\n{\nDVD=1;\n}\n");
    {
        XEngineWin32 engine;
        engine.ReadEngineSettings();
        EXPECT_TRUE(engine.IsArchiveMode());
    }
    // qdv.ini is still there with DVD=1. Archive mode staying off shows that qdv.0 is read in its
    // place and the two are not merged.
    folder.WriteFile("qdv.0", "QDV\n{\nCameraPassMode=2;\n}\n");
    {
        XEngineWin32 engine;
        engine.ReadEngineSettings();
        EXPECT_FALSE(engine.IsArchiveMode());
        EXPECT_EQ(engine.m_nCameraPassMode, 2);
    }
    ASSERT_EQ(chdir(previous), 0);
}

} // namespace
