/*
 * Checks how engine paths, with either separator and any case, become the real names on a
 * case-sensitive disk. The fixture writes a small tree, and Resolve passes a name below it to
 * os::ToPosixPath. Lookups go through cached folder listings, which have to notice changes made
 * outside the resolver. SplitPosixPath is tested on its own, without a disk.
 */
#include "platform/os/PathResolver.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.WriteFile("Media/PC/RtgBin/Door.BIN", "door");
        tree.WriteFile("Media/PC/interface/de/Logo.tga", "logo");
        // Two names that differ only in case, for the rule on which one wins.
        tree.WriteFile("Saves/Save.dat", "upper");
        tree.WriteFile("Saves/save.DAT", "lower");
    }
    std::string Resolve(const std::string& relative) const { return os::ToPosixPath(tree.EnginePath(relative).c_str()); }

    TempFolder tree;
};

TEST_F(PathResolverTest, EachComponentResolvesWithoutRegardToCase)
{
    struct Case {
        const char* engine;
        const char* posix;
    };
    // A part that is not found keeps its spelling while the parts before it are still resolved, so
    // a new file lands in the existing folder. For "SAVE.DAT" neither file matches exactly, and
    // 'S' (0x53) sorts before 's' (0x73), so Save.dat is taken.
    const Case cases[] = {
        {"media\\pc\\rtgbin\\door.bin", "Media/PC/RtgBin/Door.BIN"},
        {"MEDIA\\PC\\INTERFACE\\DE\\LOGO.TGA", "Media/PC/interface/de/Logo.tga"},
        {"Media/pc\\RtgBin/DOOR.bin", "Media/PC/RtgBin/Door.BIN"},          // either separator
        {"media\\\\pc\\\\rtgbin\\", "Media/PC/RtgBin/"},                     // repeated and trailing
        {"media\\pc\\.\\rtgbin\\door.bin", "Media/PC/./RtgBin/Door.BIN"},
        {"media\\pc\\new\\File.txt", "Media/PC/new/File.txt"},              // missing: kept as written
        {"media\\pc\\rtgbin\\door.bin\\x", "Media/PC/RtgBin/Door.BIN/x"},
        {"saves\\save.DAT", "Saves/save.DAT"},                               // the exact spelling wins
        {"saves\\SAVE.DAT", "Saves/Save.dat"},                               // else the first in byte order
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.engine), tree.Posix(c.posix)) << c.engine;
}

TEST_F(PathResolverTest, EdgeForms)
{
    EXPECT_EQ(os::ToPosixPath(""), "");
    EXPECT_EQ(os::ToPosixPath(nullptr), "");
    // A lone separator is the root and must not be dropped as a trailing one.
    EXPECT_EQ(os::ToPosixPath("\\"), "/");
    EXPECT_EQ(os::ToPosixPath("relative\\name.txt"), "relative/name.txt");
}

TEST_F(PathResolverTest, ListingsAreCachedUntilTheFolderChanges)
{
    ASSERT_EQ(Resolve("media\\pc\\rtgbin\\door.bin"), tree.Posix("Media/PC/RtgBin/Door.BIN"));
    // The counter also holds reads made earlier, so only its growth is checked.
    const size_t reads = os::FolderListingReads();
    // Spelled differently from the first lookup, so remembering whole query strings would not be
    // enough.
    EXPECT_EQ(Resolve("MEDIA\\pc\\RTGBIN\\DOOR.BIN"), tree.Posix("Media/PC/RtgBin/Door.BIN"));
    EXPECT_EQ(os::FolderListingReads(), reads);

    // Changed behind the layer's back: the next lookup sees the new names.
    std::filesystem::rename(tree.Posix("Media/PC/RtgBin/Door.BIN"), tree.Posix("Media/PC/RtgBin/Gate.Bin"));
    tree.WriteFile("Media/PC/RtgBin/Added.BIN", "new");
    EXPECT_EQ(Resolve("media\\pc\\rtgbin\\gate.bin"), tree.Posix("Media/PC/RtgBin/Gate.Bin"));
    EXPECT_EQ(Resolve("media\\pc\\rtgbin\\added.bin"), tree.Posix("Media/PC/RtgBin/Added.BIN"));
    // Door.BIN is gone, so the name comes back as it was asked for; an outdated listing would
    // still give Door.BIN.
    EXPECT_EQ(Resolve("media\\pc\\rtgbin\\door.bin"), tree.Posix("Media/PC/RtgBin/door.bin"));
}

TEST(SplitPosixPath, FolderAndName)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // Without a slash the folder is ".", directly below the root it stays "/", and a trailing
    // slash leaves the name empty.
    const Case cases[] = {
        {"a/b/c.txt", "a/b", "c.txt"}, {"c.txt", ".", "c.txt"}, {"/c.txt", "/", "c.txt"}, {"a/", "a", ""},
    };
    for (const Case& c : cases) {
        std::string folder;
        std::string name;
        os::SplitPosixPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

} // namespace
