/*
 * Runs the os file calls against real files in a temporary folder: opening, replacing, reading,
 * seeking, attributes and deleting. TempFolder makes the files, the tests address them through
 * engine paths whose letter case often differs from the name on disk, and the outcome is compared
 * with what the folder then holds. A failed call is judged by its return value and often by the
 * code from GetLastError, which has to be read before a later call can change it.
 */
#include "platform/os/File.h"

#include "platform/os/LastError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Reads once, from the current position and not from the start, and leaves the handle open for the
// caller. One call fetches at most 64 bytes, enough for the 3 and 4 byte contents expected here.
std::string ReadAll(os::FileHandle file)
{
    std::string bytes(64, '\0');
    size_t got = 0;
    EXPECT_TRUE(os::ReadFile(file, bytes.data(), bytes.size(), &got));
    bytes.resize(got);
    return bytes;
}

// Counts one folder without going into subfolders. The iterator skips "." and "..", so a lone file
// gives 1 and a forgotten temporary beside it would give 2.
size_t EntriesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(File, OpenFailuresSetTheirErrorCodes)
{
    TempFolder tree;
    tree.WriteFile("Sub/x.txt", "x");
    // A FIFO nobody writes to would block a plain open for ever.
    ASSERT_EQ(mkfifo(tree.Posix("Pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        os::FileMode mode;
        uint32_t error;
    };
    const Case cases[] = {
        {tree.EnginePath("missing.txt"), os::FileMode::Read, os::ERROR_FILE_NOT_FOUND},
        {tree.EnginePath("sub"), os::FileMode::Read, os::ERROR_ACCESS_DENIED},
        {tree.EnginePath("pipe"), os::FileMode::Read, os::ERROR_BAD_FILE_TYPE},
        {"/dev/null", os::FileMode::Read, os::ERROR_BAD_FILE_TYPE},
        {tree.EnginePath("sub"), os::FileMode::Replace, os::ERROR_ACCESS_DENIED},
        {tree.EnginePath("nofolder\\x.txt"), os::FileMode::Replace, os::ERROR_PATH_NOT_FOUND},
        {"", os::FileMode::Read, os::ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Cleared so that a code left by the previous row cannot pass for this one: the pipe and
        // /dev/null rows expect the same error in succession.
        os::SetLastError(0);
        EXPECT_EQ(os::OpenFile(c.path.c_str(), c.mode), os::kInvalidFile) << c.path;
        EXPECT_EQ(os::GetLastError(), c.error) << c.path;
    }
}

TEST(File, ReplacingTakesThePathOnlyWhenKept)
{
    TempFolder tree;
    tree.WriteFile("Save.dat", "old");
    // A mode that a newly created file would not normally get, so the check after the close shows
    // that the replacement took over the old file's permissions.
    chmod(tree.Posix("Save.dat").c_str(), 0640);

    os::FileHandle file = os::OpenFile(tree.EnginePath("SAVE.DAT").c_str(), os::FileMode::Replace);
    ASSERT_NE(file, os::kInvalidFile);
    ASSERT_TRUE(os::WriteFile(file, "new bytes", 9));
    EXPECT_EQ(tree.ReadFile("Save.dat"), "old");  // readers see the old file until the close
    ASSERT_TRUE(os::CloseFile(file, true));
    EXPECT_EQ(tree.ReadFile("Save.dat"), "new bytes");
    EXPECT_EQ(EntriesIn(tree.Path()), 1u);  // replaced in place under its own spelling
    struct stat info;
    ASSERT_EQ(stat(tree.Posix("Save.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    file = os::OpenFile(tree.EnginePath("save.dat").c_str(), os::FileMode::Replace);
    ASSERT_TRUE(os::WriteFile(file, "discarded", 9));
    // Closing with false drops the nine bytes just written, and the contents of the first
    // replacement stay.
    ASSERT_TRUE(os::CloseFile(file, false));
    EXPECT_EQ(tree.ReadFile("Save.dat"), "new bytes");
    EXPECT_EQ(EntriesIn(tree.Path()), 1u);  // no temporary left behind
}

TEST(File, ReadOnlyFilesRefuseReplacingAndDeleting)
{
    TempFolder tree;
    tree.WriteFile("Locked.txt", "keep");
    const std::string path = tree.EnginePath("locked.TXT");
    EXPECT_EQ(os::GetFileAttributes(path.c_str()), os::FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(os::SetFileAttributes(path.c_str(), os::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(os::GetFileAttributes(path.c_str()), os::FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(os::OpenFile(path.c_str(), os::FileMode::Replace), os::kInvalidFile);
    EXPECT_EQ(os::GetLastError(), os::ERROR_ACCESS_DENIED);
    EXPECT_FALSE(os::DeleteFile(path.c_str()));
    EXPECT_EQ(os::GetLastError(), os::ERROR_ACCESS_DENIED);
    os::FileHandle reader = os::OpenFile(path.c_str(), os::FileMode::Read);
    ASSERT_NE(reader, os::kInvalidFile);
    EXPECT_EQ(ReadAll(reader), "keep");
    os::CloseFile(reader, true);

    // Attributes of 0 lift the read-only mark, after which the same path can be deleted.
    ASSERT_TRUE(os::SetFileAttributes(path.c_str(), 0));
    EXPECT_TRUE(os::DeleteFile(path.c_str()));
    EXPECT_FALSE(tree.Exists("Locked.txt"));
    EXPECT_FALSE(os::DeleteFile(path.c_str()));
    EXPECT_EQ(os::GetLastError(), os::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(os::GetFileAttributes(path.c_str()), os::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(os::GetFileAttributes(tree.Path().c_str()), os::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(os::DeleteFile(tree.Path().c_str()));
}

TEST(File, SeeksAreSigned64Bit)
{
    TempFolder tree;
    // 5 * 2^30 + 3 is 5368709123. Cut to 32 bits it would become 1073741827, so a narrowed offset
    // shows up in the position check.
    const int64_t far = (int64_t{5} << 30) + 3;  // past 4 GiB; the file is sparse
    os::FileHandle file = os::OpenFile(tree.EnginePath("big.bin").c_str(), os::FileMode::Replace);
    ASSERT_NE(file, os::kInvalidFile);
    int64_t position = 0;
    ASSERT_TRUE(os::SetFilePointer(file, far, os::FILE_BEGIN, &position));
    EXPECT_EQ(position, far);
    ASSERT_TRUE(os::WriteFile(file, "END", 3));
    ASSERT_TRUE(os::CloseFile(file, true));

    file = os::OpenFile(tree.EnginePath("big.bin").c_str(), os::FileMode::Read);
    ASSERT_NE(file, os::kInvalidFile);
    int64_t size = 0;
    ASSERT_TRUE(os::GetFileSize(file, &size));
    EXPECT_EQ(size, far + 3);
    ASSERT_TRUE(os::SetFilePointer(file, -3, os::FILE_END, &position));
    EXPECT_EQ(position, far);
    EXPECT_EQ(ReadAll(file), "END");
    // Reading "END" left the position at far + 3, so going back by far lands on 3. The next seek,
    // by -4, would reach -1 and has to fail.
    ASSERT_TRUE(os::SetFilePointer(file, -far, os::FILE_CURRENT, &position));
    EXPECT_EQ(position, 3);
    EXPECT_FALSE(os::SetFilePointer(file, -4, os::FILE_CURRENT, &position));
    EXPECT_EQ(os::GetLastError(), os::ERROR_NEGATIVE_SEEK);
    EXPECT_FALSE(os::SetFilePointer(file, 0, 7, &position));
    EXPECT_EQ(os::GetLastError(), os::ERROR_INVALID_PARAMETER);
    os::CloseFile(file, true);
}

TEST(File, ReadsStopAtTheEnd)
{
    TempFolder tree;
    tree.WriteFile("six.bin", "123456");
    os::FileHandle file = os::OpenFile(tree.EnginePath("six.bin").c_str(), os::FileMode::Read);
    char bytes[10];
    // Starts at a value no read here can return, so a call that never stores its count is noticed.
    size_t got = 99;
    ASSERT_TRUE(os::ReadFile(file, bytes, sizeof(bytes), &got));
    EXPECT_EQ(got, 6u);
    // Reading at the end of the file is a success with a count of 0, not an error.
    ASSERT_TRUE(os::ReadFile(file, bytes, sizeof(bytes), &got));
    EXPECT_EQ(got, 0u);
    os::CloseFile(file, true);
    EXPECT_FALSE(os::ReadFile(os::kInvalidFile, bytes, 1, &got));
    EXPECT_EQ(os::GetLastError(), os::ERROR_INVALID_HANDLE);
}

} // namespace
