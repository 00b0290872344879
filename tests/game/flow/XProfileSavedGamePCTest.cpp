// Profiles over their files in a profiles folder of the test's own: the "QDV3" file, names
// that cannot become paths, and renames of the current profile and of another one.
#include "game/flow/XProfileSavedGamePC.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Stands in for the game's profile host: the name check runs over a list the tests fill, and the
// current profile is a plain field they can set or read directly.
class TestProfileHost : public XProfileHost {
public:
    // Names that differ only in case clash, so "oro" is taken once "Oro" is listed. The profile
    // passed in is skipped, so its own entry never blocks it.
    bool IsProfileNameFree(const XWString& name, const XProfileSavedGamePC* profile) const override
    {
        for (const XProfileSavedGamePC* other : profiles)
            if (other && other != profile && other->GetName().CompareNoCase(name.GetText()) == 0)
                return false;
        return true;
    }
    XProfileSavedGamePC* GetCurrentProfile() const override { return current; }
    void SetCurrentProfile(XProfileSavedGamePC* profile) override
    {
        current = profile;
        // Counted because a rename sets the same pointer again, which a look at current alone
        // would not show.
        ++currentSets;
    }

    // Not owned here; the fixture's m_owned keeps these profiles alive.
    std::vector<const XProfileSavedGamePC*> profiles;
    XProfileSavedGamePC* current = nullptr;
    int currentSets = 0;
};

class ProfileFileTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_folder.EnginePath("profiles"); }
    std::string File(const std::string& name) const { return m_folder.Posix("profiles/" + name + ".xsv"); }
    // A missing file reads as an empty string, so comparing with "QDV3" checks both that the file
    // exists and that it holds nothing else.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes a named profile with its file on disk. The host is set and the profile listed before
    // Create, and m_owned takes ownership at once, so the returned pointer is valid until the test
    // ends.
    XProfileSavedGamePC* Make(const char16_t* name)
    {
        auto* profile = new XProfileSavedGamePC(XWString(), XString(Folder().c_str()));
        m_owned.emplace_back(profile);
        profile->SetHost(&host);
        host.profiles.push_back(profile);
        EXPECT_TRUE(profile->Create(name, 0));
        return profile;
    }

    // Members are destroyed in reverse order: the profiles go first, while the host they point to
    // and the folder still exist.
    TempFolder m_folder;
    TestProfileHost host;
    std::vector<std::unique_ptr<XProfileSavedGamePC>> m_owned;
};

TEST_F(ProfileFileTest, ANewProfileFileHoldsTheMagic)
{
    XProfileSavedGamePC* profile = Make(u"Tavi");
    EXPECT_EQ(Read("Tavi"), "QDV3");
    EXPECT_TRUE(profile->GetName() == XWString(u"Tavi"));
    EXPECT_FALSE(profile->Read());   // the block comes from the user-data slots
    EXPECT_EQ(std::string(profile->GetReadMagic(), 4), "QDV3");

    // A file past 12288 bytes is not read.
    std::ofstream(File("Tavi"), std::ios::binary) << "ABCD" << std::string(12288, 'x');
    // The file is now 4 + 12288 = 12292 bytes, four past the limit.
    EXPECT_FALSE(profile->Read());
    // The failed read leaves four zero bytes, neither the earlier "QDV3" nor this file's "ABCD".
    // The length is given because a zero byte would otherwise end the string.
    EXPECT_EQ(std::string(profile->GetReadMagic(), 4), std::string(4, '\0'));
}

TEST_F(ProfileFileTest, NamesThatWouldNotBePlainFileNamesAreRefused)
{
    // Near misses sit beside the refused names: one inner dot passes but two in a row do not, and
    // a device name is refused even with an extension, while "COM0" and "CONSOLE" are ordinary
    // names.
    const struct {
        const char16_t* name;
        bool valid;
    } cases[] = {
        {u"Tavi", true},         {u"Player Two", true}, {u"Zoë", true},         {u"a.b", true},
        {u"", false},            {u"..", false},        {u"a..b", false},       {u"../up", false},
        {u"a/b", false},         {u"a\\b", false},      {u"C:x", false},        {u"a*", false},
        {u"a?", false},          {u"<a>", false},       {u"a|b", false},        {u"\"q\"", false},
        {u"tab\there", false},   {u"bell\a", false},    {u"end.", false},       {u"end ", false},
        {u"CON", false},         {u"nul.txt", false},   {u"Com3", false},       {u"LPT9", false},
        {u"COM0", true},         {u"CONSOLE", true},    {u"\u4e2d", false},     // no ANSI form
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(IsValidSavedGameName(c.name), c.valid) << "case " << i;
        // No host is set, so the result of Create depends on the name and the file alone.
        XProfileSavedGamePC profile(XWString(), XString(Folder().c_str()));
        EXPECT_EQ(profile.Create(c.name, 0), c.valid);
    }
    // The longest name allowed is 127 characters; 128 is refused.
    EXPECT_TRUE(IsValidSavedGameName(std::u16string(127, u'a').c_str()));
    EXPECT_FALSE(IsValidSavedGameName(std::u16string(128, u'a').c_str()));
    // Nothing was made outside the profiles folder.
    int entries = 0;
    // The iterator does not descend, so a file made by "../up" would show here as a second entry
    // beside "profiles".
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        EXPECT_EQ(entry.path().filename(), "profiles");
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileFileTest, RenamingTheCurrentProfileWritesTheNewFileAndDeletesTheOld)
{
    XProfileSavedGamePC* profile = Make(u"Tavi");
    // Set directly, not through SetCurrentProfile, so currentSets is still 0 and the 1 expected
    // below comes from Rename.
    host.current = profile;
    ASSERT_TRUE(profile->Rename(u"Kesh"));
    EXPECT_EQ(Read("Kesh"), "QDV3");
    EXPECT_FALSE(std::filesystem::exists(File("Tavi")));
    EXPECT_TRUE(profile->GetName() == XWString(u"Kesh"));
    EXPECT_EQ(host.current, profile);
    EXPECT_EQ(host.currentSets, 1);
}

// A name beyond ASCII is the file's name in UTF-8; a file an older build named in the code
// page's bytes is still the profile's own: a rename replaces it.
TEST_F(ProfileFileTest, FileNamesAreUtf8AndAnOlderCodePageFileStillRenames)
{
    Make(u"Zo\u00EB");
    EXPECT_EQ(Read("Zo\xC3\xAB"), "QDV3");
    EXPECT_FALSE(std::filesystem::exists(File("Zo\xEB")));

    // The literal is split because a hex escape takes in as many hex digits as follow: "\xEFa"
    // would be read as one escape.
    std::ofstream(File("Ma\xEF" "a"), std::ios::binary) << "QDV3";
    // Named through the constructor, without Create, so the code-page file written above is the
    // one file this profile has.
    auto* older = new XProfileSavedGamePC(XWString(u"Ma\u00EF" "a"), XString(Folder().c_str()));
    m_owned.emplace_back(older);
    older->SetHost(&host);
    host.profiles.push_back(older);
    host.current = older;
    ASSERT_TRUE(older->Rename(u"Maya"));
    EXPECT_FALSE(std::filesystem::exists(File("Ma\xEF" "a")));
    EXPECT_EQ(Read("Maya"), "QDV3");
}

TEST_F(ProfileFileTest, ARenameThatCannotHappenChangesNothing)
{
    XProfileSavedGamePC* current = Make(u"Tavi");
    XProfileSavedGamePC* other = Make(u"Oro");
    host.current = current;
    // Each case has one reason to fail. "Vey", for instance, is a valid and free name, so what
    // stops it is that its profile is not the current one.
    const struct {
        XProfileSavedGamePC* profile;
        const char16_t* name;
        const char* why;
    } cases[] = {
        {current, u"TAVI", "same name but for case"},
        {current, u"oro", "taken"},
        {current, u"../Tavi2", "not a file name"},
        {other, u"Vey", "not the current profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(c.profile->Rename(c.name));
    }
    EXPECT_EQ(Read("Tavi"), "QDV3");
    EXPECT_EQ(Read("Oro"), "QDV3");
    EXPECT_FALSE(std::filesystem::exists(File("Vey")));
    EXPECT_TRUE(other->GetName() == XWString(u"Oro"));
    EXPECT_EQ(host.currentSets, 0);
}

TEST_F(ProfileFileTest, ARenameWhoseNewFileCannotBeWrittenKeepsTheOldOne)
{
    XProfileSavedGamePC* profile = Make(u"Tavi");
    host.current = profile;
    // The name is valid and free and the profile is current, so the write is the one step that can
    // fail. The old file must still be there afterwards, which means it may not be deleted before
    // the new one is written.
    std::filesystem::create_directories(File("Kesh"));   // a folder where the file would go
    EXPECT_FALSE(profile->Rename(u"Kesh"));
    EXPECT_EQ(Read("Tavi"), "QDV3");
    EXPECT_TRUE(profile->GetName() == XWString(u"Tavi"));
}

TEST_F(ProfileFileTest, AProfileWithoutAFileOnlyTakesItsName)
{
    XProfileSavedGamePC profile(XWString(), XString(Folder().c_str()));
    // Must come before Create, which otherwise writes the file.
    profile.SetHasFile(false);
    EXPECT_TRUE(profile.Create(u"Guest", 0));
    EXPECT_TRUE(profile.GetName() == XWString(u"Guest"));
    EXPECT_FALSE(std::filesystem::exists(File("Guest")));
}

} // namespace
