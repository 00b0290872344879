/*
 * Checks how the engine turns the files of design/profiles under its root path into its profile
 * list, and how a name is tested against that list. Each test sets the root path to a temporary
 * folder before LoadProfiles, then walks the list from its head. Names are gathered in a set, so
 * the order of the list does not matter.
 */
#include "app/XEngineWin32.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Keeps the low byte of each UTF-16 unit, so the result is exact for ASCII names only.
std::string Narrow(const XWString& wide)
{
    std::string out;
    for (const char16_t* c = wide.GetText(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

TEST(EngineProfiles, FilesBecomeProfilesAndFoldersAreSkipped)
{
    TempFolder folder;
    folder.WriteFile("design/profiles/a.sav", "1");
    folder.WriteFile("design/profiles/b.sav", "2");
    // The dot makes the folder's name look like a file with an extension, so only its being a
    // folder can exclude it.
    std::filesystem::create_directories(folder.Posix("design/profiles/sub.dir"));
    XEngineWin32 engine;
    engine.GetPathState().m_strRootPath = folder.Path().c_str();
    engine.LoadProfiles();
    std::set<std::string> names;
    for (auto* node = engine.m_Profiles.GetHead(); node; node = node->next)
        names.insert(Narrow(node->value->GetName()));
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));

    const XProfileSavedGamePC* first = engine.m_Profiles.GetHead()->value.Get();
    EXPECT_TRUE(engine.IsProfileNameFree(first->GetName(), first));   // its own name
    EXPECT_FALSE(engine.IsProfileNameFree(first->GetName(), nullptr));
    const char16_t upper[] = {static_cast<char16_t>(std::toupper(Narrow(first->GetName())[0])), 0};
    EXPECT_FALSE(engine.IsProfileNameFree(XWString(upper), nullptr));  // any case
    EXPECT_TRUE(engine.IsProfileNameFree(XWString(u"c"), nullptr));
}

// File names are read as UTF-8; one that is not UTF-8 was written in the code page.
TEST(EngineProfiles, NamesAreReadAsUtf8OrElseInTheCodePage)
{
    TempFolder folder;
    folder.WriteFile("design/profiles/Zo\xC3\xAB.xsv", "QDV3");
    // 0xEF would have to start a three-byte UTF-8 sequence, and 'a' cannot continue one. The
    // literal is split because the 'a' would otherwise be read as another hex digit.
    folder.WriteFile("design/profiles/Ma\xEF" "a.xsv", "QDV3");
    XEngineWin32 engine;
    engine.GetPathState().m_strRootPath = folder.Path().c_str();
    engine.LoadProfiles();
    std::set<std::u16string> names;
    for (auto* node = engine.m_Profiles.GetHead(); node; node = node->next)
        names.insert(node->value->GetName().GetText());
    EXPECT_EQ(names, (std::set<std::u16string>{u"Zo\u00EB", u"Ma\u00EF" "a"}));
}

TEST(EngineProfiles, MissingFolderGivesNoProfiles)
{
    TempFolder folder;
    XEngineWin32 engine;
    engine.GetPathState().m_strRootPath = folder.Path().c_str();
    engine.LoadProfiles();
    EXPECT_TRUE(engine.m_Profiles.IsEmpty());
}

} // namespace
