/*
 * Checks the text list that tells the packer which files go into which group, from parsing to an
 * archive that the resource manager loads. Bad lines must be refused with an exact message and
 * line number. Listed files must be regular ones that stay inside the given folder, even when
 * reached through a link.
 */
#include "archivepacker/GroupList.h"

#include "core/HashNameNoCase.h"
#include "resources/RecordingHandler.h"
#include "resources/XResourceHandlerRaw.h"
#include "resources/XResourceMgr.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kPackFolder = QDV_FIXTURES_DIR "/resources/pack";

TEST(GroupList, PacksAnArchiveTheEngineLoads)
{
    packer::ArchivePacker packer;
    std::string error;
    ASSERT_TRUE(packer::ReadGroupListFile(kPackFolder + "/groups.txt", kPackFolder, packer, &error)) << error;
    ASSERT_EQ(packer.GetGroups().size(), 2u);
    const packer::Group& textures = packer.GetGroups()[1];
    EXPECT_EQ(textures.name, "Global_Tex");
    ASSERT_EQ(textures.entries.size(), 2u);
    // The sky box entry is hashed under "sky.sky", and the later request for plain "sky" has to
    // arrive at the same hash.
    EXPECT_EQ(packer::ArchivePacker::EntryHash(textures.entries[1]), HashNameNoCase("sky.sky"));
    EXPECT_EQ(packer.GetGroups()[0].entries[0].name, "boot.lua");

    TempFolder folder;
    const std::string archive = folder.EnginePath("data.qdv");
    ASSERT_TRUE(packer.Write(archive, &error)) << error;
    // The handlers keep a reference to this log, so it is declared before the manager and outlives
    // it.
    HandlerLog log;
    XResourceMgr manager;
    manager.SetHandler(RESOURCE_TEXTURE, new RecordingHandler(RESOURCE_TEXTURE, log));
    manager.SetHandler(RESOURCE_SKYBOX_TEXTURE, new RecordingHandler(RESOURCE_SKYBOX_TEXTURE, log));
    ASSERT_TRUE(manager.Start(true, archive.c_str()));
    // The record is there straight after Start, before the test asks for a group.
    const XResourceRecord* boot = manager.FindRecord(HashNameNoCase("boot.lua"));
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(static_cast<const XRawResource*>(boot->data)->size, 14u);
    EXPECT_TRUE(manager.LoadGroupFromArchive("global_tex", XResourceMgr::ARCHIVE_MAIN));
    EXPECT_NE(manager.FindRecord(HashNameNoCase("ROCK")), nullptr);
    // The sky box is found by the name the game asks for.
    EXPECT_NE(manager.LoadResource(RESOURCE_SKYBOX_TEXTURE, "sky", 9), nullptr);
    // One call for each of the two entries in the group; falling back to LoadFromFile for "sky"
    // would have logged a third.
    EXPECT_EQ(log.calls.size(), 2u) << "from the archive, not from a file";
    manager.Shutdown();
}

TEST(GroupList, RefusesBadLines)
{
    struct Case {
        const char* list;
        const char* error;
    };
    // Blank lines count towards the line number, and paths are reported with backslashes. The path
    // ../pack/boot.lua leads back into the pack folder and is still refused, so the written path
    // is judged and not just where it ends up.
    const Case kCases[] = {
        {"raw boot.lua\n", "line 1: an entry before the first group header"},
        {"[G]\nmodel boot.lua\n", "line 2: unknown kind model"},
        {"[G]\nraw\n", "line 2: an entry names a kind and a file"},
        {"[G\n", "line 1: a group header is written [name]"},
        {"[G]\n\nraw ../pack/boot.lua\n", "line 3: the file ..\\pack\\boot.lua is not inside the folder"},
        {"[G]\nraw /etc/passwd\n", "line 2: the file \\etc\\passwd is not inside the folder"},
        {"[G]\nraw none.lua\n", "line 2: cannot read none.lua: no such file"},
        {"[G]\nraw boot.lua\nraw BOOT.LUA\n", "line 3: entry BOOT.LUA: group G has an entry of that name already"},
    };
    for (const Case& c : kCases) {
        packer::ArchivePacker packer;
        std::string error;
        EXPECT_FALSE(packer::ReadGroupList(c.list, kPackFolder, packer, &error)) << c.list;
        EXPECT_EQ(error, c.error) << c.list;
    }
    // A kind may be given as a number or as a name; one that is not accepted gives -1.
    EXPECT_EQ(packer::KindFromText("6"), RESOURCE_RAW);
    EXPECT_EQ(packer::KindFromText("interface_texture"), RESOURCE_INTERFACE_TEXTURE);
    EXPECT_EQ(packer::KindFromText("8"), -1);
}

TEST(GroupList, RefusesLinksOutOfTheFolderAndFilesThatAreNotRegular)
{
    TempFolder outside;
    outside.WriteFile("secret.txt", "not for the archive");
    TempFolder folder;
    folder.WriteFile("in/inner.txt", "inside");
    ASSERT_EQ(symlink(outside.Posix("secret.txt").c_str(), folder.Posix("out.txt").c_str()), 0);
    ASSERT_EQ(symlink(folder.Posix("in").c_str(), folder.Posix("alias").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so the file type has to
    // be checked before a plain open or this test would hang.
    ASSERT_EQ(mkfifo(folder.Posix("pipe").c_str(), 0600), 0);
    struct Case {
        const char* list;
        const char* error;  // null: packed
    };
    const Case kCases[] = {
        {"[G]\nraw out.txt\n", "line 2: the file out.txt leads outside the folder through a link"},
        {"[G]\nraw pipe\n", "line 2: cannot read pipe: not a regular file"},
        {"[G]\nraw in\n", "line 2: cannot read in: access denied (or a folder)"},
        {"[G]\nraw alias/inner.txt\n", nullptr},  // a link that stays inside is followed
    };
    for (const Case& c : kCases) {
        // A new packer for each case, since group G and its entries from an earlier list would
        // otherwise still be there.
        packer::ArchivePacker packer;
        std::string error;
        EXPECT_EQ(packer::ReadGroupList(c.list, folder.Path(), packer, &error), c.error == nullptr) << c.list;
        EXPECT_EQ(error, c.error ? c.error : "") << c.list;
    }
}

} // namespace
