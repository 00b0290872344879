/*
 * Starts real programs through os::StartDetachedProcess and looks for what they leave on disk. The
 * child runs on its own and the call does not wait for it to finish, so results are polled for up
 * to about five seconds. Failures to start are expected straight from the call's return value and
 * error text.
 */
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Owns a temporary folder. The path is empty if it could not be made; removal ignores errors, so
// the destructor does not throw on them.
struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "qdv-process-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in the string's own buffer, so
        // pattern then holds the real path.
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
};

// The file's content once it holds 'size' bytes (the child runs on its own), else what it has.
std::string WaitFor(const fs::path& file, size_t size)
{
    std::string content;
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        content = text.str();
        if (content.size() >= size)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return content;
}

}  // namespace

TEST(Process, TheInputReachesTheChildOnItsStandardInput)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const fs::path out = fs::path(folder.path) / "secret.txt";
    // tee copies its standard input into the file: 16 digits and a line break, 17 bytes.
    ASSERT_TRUE(os::StartDetachedProcess({"tee", out.string()}, "0123456789abcdef\n"));
    EXPECT_EQ(WaitFor(out, 17), "0123456789abcdef\n");
}

TEST(Process, ArgumentsPassAsTheyStandWithoutAShell)
{
    Folder folder;
    // Quotes, a semicolon and command substitutions: a shell would split or expand them, while a
    // direct start leaves one file of exactly this name.
    const std::string name = "it's \"quoted\"; $(echo no) `x`";
    ASSERT_TRUE(os::StartDetachedProcess({"touch", (fs::path(folder.path) / name).string()}, ""));
    bool made = false;
    for (int i = 0; i < 500 && !made; ++i) {
        made = fs::exists(fs::path(folder.path) / name);
        if (!made)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_FALSE(fs::exists(fs::path(folder.path) / "no"));
}

TEST(Process, AMissingProgramOrAnEmptyVectorFails)
{
    std::string error;
    // The program fails only at exec, yet the call itself reports it.
    EXPECT_FALSE(os::StartDetachedProcess({"/nonexistent/qdv-no-such-program"}, "", &error));
    EXPECT_NE(error.find("exec"), std::string::npos) << error;
    EXPECT_FALSE(os::StartDetachedProcess({}, "", &error));
    EXPECT_FALSE(os::StartDetachedProcess({""}, "", &error));
    // tee exists, so the input is what gets refused: 70000 bytes are more than the 65536 a Linux
    // pipe holds by default.
    EXPECT_FALSE(os::StartDetachedProcess({"tee"}, std::string(70000, 'x'), &error));
}
