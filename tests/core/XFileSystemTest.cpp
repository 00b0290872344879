/*
 * Runs the file helpers and XFindFile on real files in a temporary folder. EnginePath supplies the
 * backslash paths that the tested functions take, while Posix supplies paths for direct system
 * calls. Names are often looked up in another letter case than they were created in, so matching
 * has to ignore case. Most failures show in the return value; a failed deletion shows as a
 * recorded message box.
 */
#include "core/XFileSystem.h"

#include "core/XFindFile.h"
#include "support/RecordingMessageSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

TEST(ComputeChecksum, KnownValues)
{
    struct Case {
        std::string bytes;
        uint32_t checksum;
    };
    // In the spelled-out sums the first terms are the byte count and eight times that count, so
    // "a" gives 1 + 8 + 97 = 106.
    const Case cases[] = {
        {"", 0},
        {"abc", 11025},
        {"abcd", 4u + 32u + 0x64636261u},  // one whole little-endian word
        {"a", 1u + 8u + 97u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeChecksum(c.bytes.data(), c.bytes.size()), c.checksum) << c.bytes;
}

TEST(ComputeFileChecksum, MatchesTheChecksumOfTheBytes)
{
    TempFolder tree;
    // Covers an empty file, whole words (65536) and tails of three and one byte (65539 and
    // 200001), where a file read in pieces could differ from one pass over memory.
    for (size_t size : {size_t{0}, size_t{3}, size_t{65536}, size_t{65539}, size_t{200001}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 7919) >> 3);
        tree.WriteFile("File.bin", bytes);
        uint32_t checksum = 0;
        ASSERT_TRUE(ComputeFileChecksum(tree.EnginePath("file.BIN").c_str(), checksum)) << size;
        EXPECT_EQ(checksum, ComputeChecksum(bytes.data(), bytes.size())) << size;
    }
    uint32_t untouched = 5;
    EXPECT_FALSE(ComputeFileChecksum(tree.EnginePath("missing.bin").c_str(), untouched));
    // A failed call must leave the caller's value alone.
    EXPECT_EQ(untouched, 5u);
}

TEST(FileExists, FilesFoldersAndPatterns)
{
    TempFolder tree;
    tree.WriteFile("Data/Scene.bin", "x");
    struct Case {
        const char* path;
        bool exists;
    };
    // Folders count as existing, and a pattern does when at least one entry matches it.
    const Case cases[] = {
        {"data\\scene.bin", true}, {"DATA", true}, {"data\\*.bin", true},
        {"data\\*.txt", false},    {"data\\other.bin", false}, {"nothing\\scene.bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileExists(tree.EnginePath(c.path).c_str()), c.exists) << c.path;
}

TEST(ForceDeleteFile, DeletesReadOnlyFilesAndWarnsOnFailure)
{
    TempFolder tree;
    RecordingMessageSink sink;
    // A file that is already gone is no failure, so no box appears.
    ForceDeleteFile(tree.EnginePath("missing.txt").c_str());
    EXPECT_TRUE(sink.Boxes().empty());

    tree.WriteFile("Locked.txt", "x");
    chmod(tree.Posix("Locked.txt").c_str(), 0444);
    ForceDeleteFile(tree.EnginePath("locked.txt").c_str());
    EXPECT_FALSE(tree.Exists("Locked.txt"));
    EXPECT_TRUE(sink.Boxes().empty());

    tree.WriteFile("Folder/inner.txt", "x");
    // A folder cannot be deleted as a file, which provokes the one warning.
    ForceDeleteFile(tree.EnginePath("folder").c_str());
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_EQ(sink.Boxes()[0].text, "Failed to delete \"" + tree.EnginePath("folder") + "\". Error = 0x00000005");
    EXPECT_EQ(sink.Boxes()[0].style, os::MB_ICONEXCLAMATION | os::MB_OK);
}

TEST(GetFileLastWriteTime, CalendarTimeOfTheLastWrite)
{
    TempFolder tree;
    tree.WriteFile("Source.scn", "x");
    // Noon in the middle of January: far from any daylight-saving change.
    tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 0 is January.
    when.tm_year = 2008 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 15;
    when.tm_hour = 12;
    // A negative value lets mktime work out whether daylight saving applies.
    when.tm_isdst = -1;
    const time_t stamp = mktime(&when);
    // The second entry is the modification time. Its extra half second must be dropped, as the
    // result is in whole seconds.
    const timespec times[2] = {{stamp, 0}, {stamp, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Posix("Source.scn").c_str(), times, 0), 0);
    EXPECT_EQ(GetFileLastWriteTime(tree.EnginePath("source.SCN").c_str()), static_cast<int64_t>(stamp));
    EXPECT_EQ(GetFileLastWriteTime(tree.EnginePath("missing.scn").c_str()), 0);
}

TEST(XFindFile, WalksAFolder)
{
    TempFolder tree;
    tree.WriteFile("Area/b.ARE", "");
    tree.WriteFile("Area/A.are", "");
    tree.WriteFile("Area/Sub/c.are", "");
    XFindFile find;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // FindFirst already stands on a match, so FindNext runs only after the body, also after
    // continue.
    for (bool more = find.FindFirst(tree.EnginePath("area\\*.*").c_str()); more; more = find.FindNext()) {
        if (find.IsDots())
            continue;
        (find.IsDirectory() ? folders : files).push_back(find.GetFileName());
    }
    // b.ARE was created first, so the expected order is by name. The file inside Sub is absent
    // because the walk does not descend.
    EXPECT_EQ(files, (std::vector<std::string>{"A.are", "b.ARE"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"Sub"}));
    find.Close();
    EXPECT_FALSE(find.FindNext());
    EXPECT_FALSE(find.FindFirst(tree.EnginePath("area\\*.bin").c_str()));
    // The same object can search again after Close and after a search without matches.
    EXPECT_TRUE(find.FindFirst(tree.EnginePath("area\\sub\\*.are").c_str()));
    EXPECT_STREQ(find.GetFileName(), "c.are");
    EXPECT_FALSE(find.IsReadOnly());
}

} // namespace
