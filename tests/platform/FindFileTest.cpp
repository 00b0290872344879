/*
 * Checks wildcard matching on plain strings, then directory searches over a small tree that the
 * fixture writes anew for each test. A search starts with FindFirstFile, which already delivers
 * the first match, goes on with FindNextFile until that fails, and ends with FindClose. Searches
 * use engine paths in varying letter case, while the names that come back must be spelled as they
 * are on disk.
 */
#include "platform/os/FindFile.h"

#include "platform/os/File.h"
#include "platform/os/LastError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

TEST(MatchesWildcard, WindowsForms)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The last two rows hold the same letters in different order: both have an a and a b, but
    // "*a*b*" needs a b somewhere after the a, which "xxbxxaxx" lacks.
    const Case cases[] = {
        {"*.*", "readme", true},      // every name, with or without a dot
        {"*.*", "a.b.c", true},
        {"*.*", ".", true},
        {"*", "anything", true},
        {"*.txt", "A.TXT", true},     // no case
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "atxt", false},
        {"?.txt", "ab.txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"name.*", "name", true},     // a trailing ".*" may match nothing
        {"name.*", "name.bin", true},
        {"name.*", "names", false},
        {"*.", "noext", true},
        {"door.bin", "DOOR.BIN", true},
        {"door.bin", "door.bi", false},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

class FindFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.WriteFile("Folder/a.txt", "aaa");
        tree.WriteFile("Folder/B.TXT", "bb");
        tree.WriteFile("Folder/readme", "");
        tree.WriteFile("Folder/Sub/inner.txt", "x");
    }
    // Collects the names of a whole search in the order they arrive. A search that finds nothing
    // returns an empty list early, before the check for ERROR_NO_MORE_FILES, because no handle was
    // opened.
    std::vector<std::string> Find(const std::string& pattern) const
    {
        std::vector<std::string> names;
        os::FindData data;
        os::FindHandle find = os::FindFirstFile(tree.EnginePath(pattern).c_str(), &data);
        if (find == os::kInvalidFind)
            return names;
        do
            names.push_back(data.fileName);
        while (os::FindNextFile(find, &data));
        // Read before FindClose, which could otherwise change the last error.
        EXPECT_EQ(os::GetLastError(), os::ERROR_NO_MORE_FILES);
        os::FindClose(find);
        return names;
    }

    TempFolder tree;
};

TEST_F(FindFileTest, PatternsListMatchesInUpperCaseOrder)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* pattern;
        Names names;
    };
    // The order compares names as if in upper case, so "a.txt" precedes "B.TXT" and "readme"
    // precedes "Sub". Plain byte order would put both capitalised names ahead of "a.txt".
    const Case cases[] = {
        {"folder\\*.*", {".", "..", "a.txt", "B.TXT", "readme", "Sub"}},
        {"FOLDER\\*", {".", "..", "a.txt", "B.TXT", "readme", "Sub"}},
        {"folder\\*.txt", {"a.txt", "B.TXT"}},
        {"folder\\?.TXT", {"a.txt", "B.TXT"}},
        {"folder\\read*", {"readme"}},
        {"folder\\b.txt", {"B.TXT"}},       // one name: the entry's own spelling
        {"folder\\sub", {"Sub"}},
        {"folder\\sub\\*.txt", {"inner.txt"}},
        {"folder\\*.bin", {}},
        {"missing\\*.*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
}

TEST_F(FindFileTest, NothingFoundSetsFileNotFound)
{
    os::FindData data;
    EXPECT_EQ(os::FindFirstFile(tree.EnginePath("folder\\*.bin").c_str(), &data), os::kInvalidFind);
    EXPECT_EQ(os::GetLastError(), os::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(os::FindNextFile(os::kInvalidFind, &data));
}

TEST_F(FindFileTest, EntriesCarryAttributesSizeAndTime)
{
    os::FindData data;
    os::FindHandle find = os::FindFirstFile(tree.EnginePath("folder\\a.txt").c_str(), &data);
    ASSERT_NE(find, os::kInvalidFind);
    // The search can be closed before the checks, since they look only at the test's own FindData.
    os::FindClose(find);
    EXPECT_EQ(data.attributes, os::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.size, 3u);
    // Compares in seconds against the present clock and allows a minute either way, as the file
    // was written just before in SetUp.
    EXPECT_LE(std::abs(data.lastWriteTime - static_cast<int64_t>(std::time(nullptr))), 60);

    find = os::FindFirstFile(tree.EnginePath("folder\\SUB").c_str(), &data);
    ASSERT_NE(find, os::kInvalidFind);
    os::FindClose(find);
    EXPECT_EQ(data.attributes, os::FILE_ATTRIBUTE_DIRECTORY);

    ASSERT_TRUE(os::SetFileAttributes(tree.EnginePath("folder\\b.txt").c_str(), os::FILE_ATTRIBUTE_READONLY));
    find = os::FindFirstFile(tree.EnginePath("folder\\b.txt").c_str(), &data);
    ASSERT_NE(find, os::kInvalidFind);
    os::FindClose(find);
    EXPECT_EQ(data.attributes, os::FILE_ATTRIBUTE_READONLY);
}

} // namespace
