/*
 * Checks how a resource kind, a name, a sub-folder and a language become a path, and how the
 * helpers look up languages, create folders and search a tree. The path tests need only an
 * XResourcePathState. The tests that touch the disk use ResourceTreeTest, which makes a temporary
 * folder the root. Results come back with backslashes, while the tests create and inspect files
 * through forward-slash paths.
 */
#include "core/XResourcePaths.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// One row of inputs with the path expected from them. Where a kind uses subFolder, 1 gives design,
// 3 media\indep, 4 media\PC and 5 media\Xbox360, while 0 and 2 add nothing in these rows.
struct PathCase {
    int kind;
    const char* name;
    int subFolder;
    bool archive;
    int language;
    const char* path;
};

// The interface kind uses the language folder in both modes, but localized sound and the database
// use it only in archive mode: language 4 gives .\sound\fr\x there and .\sound\x otherwise. Some
// kinds ignore the sub-folder, as movies do with 4. RESOURCE_PATH_RTGBIN_FOLDER puts no separator
// before the name, hence rtgbinx.
const PathCase kPaths[] = {
    {RESOURCE_PATH_RTGBIN, "door", 4, false, 0, ".\\media\\PC\\rtgbin\\door.bin"},
    {RESOURCE_PATH_INTERFACE, "logo", 4, false, 3, ".\\media\\PC\\interface\\de\\logo.tga"},
    {RESOURCE_PATH_INTERFACE, "logo", 4, true, 3, ".\\media\\PC\\interface\\de\\logo.tga"},
    {RESOURCE_PATH_MOVIE, "intro", 4, false, 0, ".\\movies\\intro.bik"},
    {RESOURCE_PATH_LIGHTMAPS, "area1", 4, false, 0, ".\\media\\PC\\lightmaps\\area1"},
    {RESOURCE_PATH_SOUND, "x", 4, false, 0, ".\\sound\\x"},
    {RESOURCE_PATH_SOUND_LOCALIZED, "x", 4, true, 4, ".\\sound\\fr\\x"},
    {RESOURCE_PATH_SOUND_LOCALIZED, "x", 4, false, 4, ".\\sound\\x"},
    {RESOURCE_PATH_SEPARATOR, "rtg_cache.dat", 1, false, 0, ".\\design\\rtg_cache.dat"},
    {RESOURCE_PATH_DATABASE, "MarquilPuzzles.sql", 4, false, 2, ".\\database\\MarquilPuzzles.sql"},
    {RESOURCE_PATH_DATABASE, "MarquilPuzzles.sql", 4, true, 2, ".\\database\\jp\\MarquilPuzzles.sql"},
    {RESOURCE_PATH_TEXTURES, "wall", 3, false, 0, ".\\media\\indep\\textures\\wall.dds"},
    {RESOURCE_PATH_EFFECTS, "basic", 5, false, 0, ".\\media\\Xbox360\\effects\\basic.fx"},
    {RESOURCE_PATH_INTERFACE_COMMON, "cursor", 0, false, 0, ".\\interface\\common\\cursor.tga"},
    {RESOURCE_PATH_PARTICLES, "smoke", 2, false, 0, ".\\particles\\smoke.bin"},
    {RESOURCE_PATH_DIALOG, "Hud_English.bin", 4, false, 0, ".\\media\\PC\\dialog\\Hud_English.bin"},
    {RESOURCE_PATH_ROOT, "x", 4, false, 0, ".\\media\\PC\\x"},
    {RESOURCE_PATH_RTGBIN_FOLDER, "x", 4, false, 0, ".\\media\\PC\\rtgbinx"},
    // With no name: the folder alone.
    {RESOURCE_PATH_SCENE, nullptr, 4, false, 0, ".\\media\\PC\\scene\\"},
    {RESOURCE_PATH_INTERFACE, nullptr, 4, false, 11, ".\\media\\PC\\interface\\pt\\"},
    {RESOURCE_PATH_PROFILES, nullptr, 0, false, 0, ".\\profiles\\"},
    {RESOURCE_PATH_SEPARATOR, nullptr, 1, false, 0, ".\\design\\"},
    {RESOURCE_PATH_LIGHTMAPS, nullptr, 4, false, 0, ".\\media\\PC\\lightmaps"},
};

TEST(GetResourcePath, EveryKindInLooseAndArchiveMode)
{
    for (const PathCase& c : kPaths) {
        // A new state for each row keeps the archive mode and language of one row out of the next.
        XResourcePathState state;
        state.m_bArchiveMode = c.archive;
        state.m_nLanguage = c.language;
        XPath path;
        ASSERT_TRUE(GetResourcePath(state, path, c.kind, c.name, c.subFolder)) << c.path;
        EXPECT_STREQ(path.GetText(), c.path);
    }
}

TEST(GetResourcePath, TextureKindTakesTheCurrentExtension)
{
    XResourcePathState state;
    // The extension comes from the state; the table above shows .dds for a state left at its
    // defaults.
    state.m_strTextureExtension = ".tga";
    XPath path;
    ASSERT_TRUE(GetResourcePath(state, path, RESOURCE_PATH_TEXTURES, "wall", 4));
    EXPECT_STREQ(path.GetText(), ".\\media\\PC\\textures\\wall.tga");
}

TEST(GetResourcePath, RefusesNamesThatLeaveTheRootAndPathsThatDoNotFit)
{
    // Steps to the parent are refused with either slash and also in the middle of a name, as are
    // rooted names and drive letters.
    const char* const kRefused[] = {"..\\secret", "a/../../b", "..", "\\etc\\passwd", "/etc/passwd", "C:\\x"};
    XResourcePathState state;
    for (const char* name : kRefused) {
        // Starting with text shows that a refusal clears the output, so a caller cannot go on with
        // an old path.
        XPath path("stale");
        EXPECT_FALSE(GetResourcePath(state, path, RESOURCE_PATH_SCENE, name, 4)) << name;
        EXPECT_STREQ(path.GetText(), "") << name;
    }
    XPath path;
    EXPECT_TRUE(GetResourcePath(state, path, RESOURCE_PATH_SCENE, "a..b\\..c", 4));  // dots inside names are fine
    EXPECT_FALSE(GetResourcePath(state, path, 23, "x", 4));
    EXPECT_FALSE(GetResourcePath(state, path, RESOURCE_PATH_SCENE, "x", 6));
    // A path that is too long is refused and left empty, not cut to a shorter path that might name
    // something else.
    EXPECT_FALSE(GetResourcePath(state, path, RESOURCE_PATH_SCENE, std::string(300, 'n').c_str(), 4));
    EXPECT_STREQ(path.GetText(), "");
}

TEST(Languages, NamesCodesAndSteamNames)
{
    EXPECT_STREQ(GetLanguageNameOf(10), "Chinese (Simplified)");
    EXPECT_STREQ(GetLanguageCodeOf(10), "cn-s");
    // Language 5 has a code of its own but shares the name French with language 4.
    EXPECT_STREQ(GetLanguageCodeOf(5), "ca");
    EXPECT_STREQ(GetLanguageNameOf(5), "French");
    // Numbers outside the table, here 12 and -1, fall back to English.
    EXPECT_STREQ(GetLanguageNameOf(12), "English");
    EXPECT_STREQ(GetLanguageCodeOf(-1), "en");
    struct Case { const char* steam; int language; };
    // Steam names match in any letter case. Unknown, empty and null names give 0, and so does
    // japanese, although language 2 has the code jp.
    const Case kCases[] = {{"english", 0}, {"French", 4}, {"GERMAN", 3}, {"italian", 7}, {"spanish", 6},
                           {"japanese", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(LanguageFromSteamName(c.steam), c.language) << (c.steam ? c.steam : "null");
}

// Gives each test an empty temporary folder as root and a state that points to it.
class ResourceTreeTest : public ::testing::Test {
protected:
    void SetUp() override { state.m_strRootPath = root.Path().c_str(); }

    void AddHudTable(const char* language)
    {
        // ProbeLanguage looks for these files; the tests depend on their presence, not on the
        // single letter inside.
        root.WriteFile(std::string("media/PC/dialog/Hud_") + language + ".bin", "x");
    }

    TempFolder root;
    XResourcePathState state;
};

TEST_F(ResourceTreeTest, ProbeLanguage)
{
    // The second argument says whether Steam is present and the third which language it asks for.
    EXPECT_EQ(ProbeLanguage(state, false, 3), 0);  // no tables at all
    AddHudTable("English");
    EXPECT_EQ(ProbeLanguage(state, true, 3), 0);   // German asked, only English there
    AddHudTable("German");
    AddHudTable("Spanish");
    EXPECT_EQ(ProbeLanguage(state, true, 3), 3);
    EXPECT_EQ(ProbeLanguage(state, false, 3), 0);  // without Steam it is English whatever exists
    EXPECT_EQ(ProbeLanguage(state, true, 7), 0);   // Italian missing: the first that exists
    std::filesystem::remove(root.Posix("media/PC/dialog/Hud_English.bin"));
    // With English gone, the lowest language that has a table wins: German, 3, comes before
    // Spanish, 6.
    EXPECT_EQ(ProbeLanguage(state, true, 7), 3);
    // The English table was removed above, so this 0 is the fixed answer without Steam and not a
    // table that was found.
    EXPECT_EQ(ProbeLanguage(state), 0);  // this machine has no Steam client
}

TEST_F(ResourceTreeTest, CreateResourceFolderCreatesOneLevel)
{
    // The parent has to exist beforehand, because only the last level is created.
    std::filesystem::create_directories(root.Posix("media/PC"));
    XPath path;
    ASSERT_TRUE(CreateResourceFolder(state, path, RESOURCE_PATH_PROFILES, "player1", 4));
    // The path includes the name, while the folder checked next is that of the kind, profiles.
    EXPECT_EQ(std::string(path.GetText()), std::string(root.Path()) + "\\media\\PC\\profiles\\player1");
    EXPECT_TRUE(std::filesystem::is_directory(root.Posix("media/PC/profiles")));
    ASSERT_TRUE(CreateResourceFolder(state, path, RESOURCE_PATH_PROFILES, "player1", 4));  // exists: fine
    // Two missing levels: only the last would be created, and its parent is missing.
    ASSERT_TRUE(CreateResourceFolder(state, path, RESOURCE_PATH_INTERFACE_COMMON, "x", 4));
    EXPECT_FALSE(std::filesystem::is_directory(root.Posix("media/PC/interface/common")));
}

TEST(MakeResourceRelative, KeepsThePartBelowTheKindsFolder)
{
    XResourcePathState state;
    state.m_strRootPath = "C:\\Game";
    XString path("C:\\Game\\DESIGN\\scene\\Level1");
    MakeResourceRelative(state, path, RESOURCE_PATH_SCENE);
    EXPECT_STREQ(path.GetText(), "level1");
    XString elsewhere("D:\\Other\\Scene\\X");
    MakeResourceRelative(state, elsewhere, RESOURCE_PATH_SCENE);
    // A path outside the root keeps all its parts but is lowered all the same.
    EXPECT_STREQ(elsewhere.GetText(), "d:\\other\\scene\\x");
}

TEST_F(ResourceTreeTest, FindFileInTreeSearchesDepthFirstWithoutFollowingLinks)
{
    root.WriteFile("tree/a/b/Target.TXT", "t");
    root.WriteFile("tree/c/other.txt", "o");
    // A link back up the tree would loop forever if followed.
    ASSERT_EQ(symlink(root.Path().c_str(), (root.Path() + "/tree/c/loop").c_str()), 0);
    XString relative;
    const std::string mask = root.Path() + "\\tree\\*.*";
    // The mask is the start folder plus a wildcard. The file is found although its name on disk is
    // Target.TXT, and the result is its folder relative to the start, without the file name.
    ASSERT_TRUE(FindFileInTree(relative, mask.c_str(), "target.txt"));
    EXPECT_STREQ(relative.GetText(), "a\\b");
    XString none;
    // A failing search has to walk the whole tree, tree/c/loop included, so this call is the one
    // sure to meet the link.
    EXPECT_FALSE(FindFileInTree(none, mask.c_str(), "missing.txt"));
    EXPECT_STREQ(none.GetText(), "");
}

} // namespace
