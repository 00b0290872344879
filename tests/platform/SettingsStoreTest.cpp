/*
 * Tests os::SettingsStore, which keeps sections of name=value lines in an INI file, by comparing
 * its answers with the bytes on disk. A store is opened by names under XDG_CONFIG_HOME or directly
 * by path, then read and written; a write that changes something rewrites the file at once unless
 * writes are held. Most checks concern what a rewrite must leave alone: foreign lines, line ends,
 * links, and files the store could not read. A second store on the same file often shows that a
 * value really reached the disk.
 */
#include "platform/os/LastError.h"
#include "platform/os/SettingsStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

TEST(SettingsStore, DefaultsWithoutAFileAndRoundTrip)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", folder.Path());
    os::SettingsStore store;
    ASSERT_TRUE(store.Open("QDV", "Kelsu"));
    EXPECT_EQ(store.GetPath(), folder.Path() + "/QDV/Kelsu.ini");
    EXPECT_EQ(store.GetInt("Settings", "MouseMult", 1), 1);
    // Opening and reading create no file; the first write does.
    EXPECT_FALSE(folder.Exists("QDV/Kelsu.ini"));

    ASSERT_TRUE(store.WriteInt("Settings", "MouseMult", 3));
    ASSERT_TRUE(store.WriteString("Settings", "TimeScale", "1"));
    // A fresh store knows only what is in the file, so its answers prove that both writes were
    // saved.
    os::SettingsStore again;
    again.Open("QDV", "Kelsu");
    EXPECT_EQ(again.GetInt("settings", "mousemult", 1), 3);  // names in any case
    EXPECT_EQ(again.GetString("Settings", "TimeScale", ""), "1");
    EXPECT_EQ(folder.ReadFile("QDV/Kelsu.ini"), "[Settings]\nMouseMult=3\nTimeScale=1\n");
}

TEST(SettingsStore, HeldWritesReplaceTheFileOnceAndOnlyForAChange)
{
    TempFolder folder;
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    // From here on writes change only the store's memory, until WriteHeld saves them together.
    store.HoldWrites();
    ASSERT_TRUE(store.WriteInt("Settings", "A", 1));
    ASSERT_TRUE(store.WriteInt("Settings", "B", 2));
    EXPECT_FALSE(folder.Exists("s.ini"));   // held
    ASSERT_TRUE(store.WriteHeld());
    EXPECT_EQ(folder.ReadFile("s.ini"), "[Settings]\nA=1\nB=2\n");

    // With the file gone, an unneeded save would show by bringing it back.
    std::filesystem::remove(folder.Posix("s.ini"));
    store.HoldWrites();
    // A is already 1, so WriteHeld has nothing to save and still succeeds.
    ASSERT_TRUE(store.WriteInt("Settings", "A", 1));
    ASSERT_TRUE(store.WriteHeld());
    // WriteHeld has ended the hold, so this write could go out at once, but "2" is the same text
    // that WriteInt stored for 2.
    EXPECT_TRUE(store.WriteString("Settings", "B", "2"));
    EXPECT_FALSE(folder.Exists("s.ini"));   // nothing changed: nothing written
    // A real change writes the whole content from memory, so A=1 returns as well.
    EXPECT_TRUE(store.WriteInt("Settings", "B", 3));
    EXPECT_EQ(folder.ReadFile("s.ini"), "[Settings]\nA=1\nB=3\n");
}

TEST(SettingsStore, BadLinesAndValuesFallBack)
{
    TempFolder folder;
    // The second line has no closing bracket, so X=1 below it belongs to no section. The others
    // are a number with a letter behind it, a value with spaces around it, an entry without a name
    // and a name without a value.
    folder.WriteFile("s.ini", "garbage\n[Settings\nX=1\n[Settings]\nA=12x\nB= -7 \n=5\nC\n[Other]\nA=9\n");
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    // 12x is not cut down to 12; the caller's default 4 comes back.
    EXPECT_EQ(store.GetInt("Settings", "A", 4), 4);     // not a whole number
    EXPECT_EQ(store.GetInt("Settings", "B", 0), -7);
    EXPECT_EQ(store.GetInt("Settings", "X", 0), 0);     // under a broken header
    EXPECT_EQ(store.GetInt("Other", "A", 0), 9);
    // Saved as it stands, the value would spread over two lines and turn up as an entry B=1 at the
    // next read.
    EXPECT_FALSE(store.WriteString("Settings", "Evil", "a\nB=1"));  // could not be read back
    // The line would read a=b=1, which is an entry a with the value b=1.
    EXPECT_FALSE(store.WriteString("Settings", "a=b", "1"));
    // A refused write leaves nothing in memory either.
    EXPECT_FALSE(store.Has("Settings", "Evil"));
}

TEST(SettingsStore, RewriteKeepsCommentsUnknownLinesAndTheirOrder)
{
    TempFolder folder;
    const std::string original = "; written by hand\n"
                                 "stray line before any section\n"
                                 "[Settings]\n"
                                 "# mouse\n"
                                 "MouseMult = 2\n"
                                 "not a value\n"
                                 "Lighting=1\n"
                                 "\n"
                                 "[Broken\n"
                                 "Orphan=1\n"
                                 "[Other]\n"
                                 "A=9\r\n";
    folder.WriteFile("s.ini", original);
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    EXPECT_EQ(store.GetInt("Settings", "MouseMult", 0), 2);
    EXPECT_EQ(store.GetInt("Other", "A", 0), 9);

    // The entry is found without regard to case and keeps the file's spelling, but the line is
    // written anew: "MouseMult = 2" becomes "MouseMult=5", without the spaces.
    ASSERT_TRUE(store.WriteInt("settings", "mousemult", 5));   // changed in its place
    // Goes right after Lighting=1 and before the blank line, so the gap to the next header stays.
    ASSERT_TRUE(store.WriteInt("Settings", "TimeScale", 1));   // added after the last value
    ASSERT_TRUE(store.WriteInt("New", "X", 3));                // a new section at the end
    EXPECT_EQ(folder.ReadFile("s.ini"), "; written by hand\n"
                                        "stray line before any section\n"
                                        "[Settings]\n"
                                        "# mouse\n"
                                        "MouseMult=5\n"
                                        "not a value\n"
                                        "Lighting=1\n"
                                        "TimeScale=1\n"
                                        "\n"
                                        "[Broken\n"
                                        "Orphan=1\n"
                                        "[Other]\n"
                                        "A=9\r\n"
                                        "[New]\n"
                                        "X=3\n");
    os::SettingsStore again;
    again.OpenFile(folder.Posix("s.ini"));
    EXPECT_EQ(again.GetInt("Settings", "MouseMult", 0), 5);
    EXPECT_EQ(again.GetInt("Settings", "TimeScale", 0), 1);
    EXPECT_EQ(again.GetInt("New", "X", 0), 3);
    // Lines under a broken header are kept in the file but cannot be read as values.
    EXPECT_FALSE(again.Has("Broken", "Orphan"));
}

// Values are read in place from the file's text: each ends where its line does, the last
// one where the file does.
TEST(SettingsStore, ValuesEndWithTheirLines)
{
    TempFolder folder;
    folder.WriteFile("s.ini", "[S]\nA=12\nB=-7 \t\r\nC=\nD=5\n6\nE=99999999999\nF=  two words \nG=3");
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    const struct {
        const char* entry;
        int number;
        const char* text;
    } cases[] = {
        {"A", 12, "12"}, {"b", -7, "-7"}, {"C", -1, ""}, {"D", 5, "5"},
        {"E", -1, "99999999999"}, {"F", -1, "two words"}, {"G", 3, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(store.GetInt("s", c.entry, -1), c.number);
        EXPECT_EQ(store.GetString("S", c.entry, "missing"), c.text);
    }
}

// A rewrite after reading gives back every line it did not change byte for byte, line ends
// and spacing included; a value written twice keeps its place and its entry's spelling.
TEST(SettingsStore, RewriteAfterReadingKeepsEveryUntouchedByte)
{
    TempFolder folder;
    folder.WriteFile("s.ini", "; comment\r\n"
                              "\r\n"
                              "[Video]\r\n"
                              "  Width = 640 \r\n"
                              "Height=480\r\n"
                              "height=600\r\n"   // the later of two counts
                              "\t\r\n"
                              "[Broken\r\n"
                              "Width=1\r\n"
                              "[video]\r\n"      // the section again: new values go here
                              "Depth=16");       // no line break at the end
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    EXPECT_EQ(store.GetInt("VIDEO", "HEIGHT", 0), 600);
    EXPECT_EQ(store.GetInt("Video", "Width", 0), 640);
    EXPECT_EQ(store.GetInt("Video", "Depth", 0), 16);

    // The later height line counts, so that one changes and Height=480 stays. The new line keeps
    // the spelling "height" but ends in a plain line feed instead of its former CR LF.
    ASSERT_TRUE(store.WriteInt("Video", "Height", 768));
    // Changes the same line once more instead of adding another.
    ASSERT_TRUE(store.WriteInt("Video", "Height", 1024));
    // Writing the value it already has must not touch the line, so "  Width = 640 " keeps its
    // spaces and its CR LF.
    ASSERT_TRUE(store.WriteInt("Video", "Width", 640));   // as it is
    // Added at the end of the last [video] section. Depth=16 closed the file without a line break,
    // so it has to get one first, or the two entries would run together.
    ASSERT_TRUE(store.WriteInt("Video", "Bits", 32));
    ASSERT_TRUE(store.WriteInt("New", "X", 1));
    // Finds the entry added just before, still unread from disk, and keeps its spelling: one line,
    // X=2.
    ASSERT_TRUE(store.WriteInt("new", "x", 2));
    const std::string expected = "; comment\r\n"
                                 "\r\n"
                                 "[Video]\r\n"
                                 "  Width = 640 \r\n"
                                 "Height=480\r\n"
                                 "height=1024\n"
                                 "\t\r\n"
                                 "[Broken\r\n"
                                 "Width=1\r\n"
                                 "[video]\r\n"
                                 "Depth=16\n"
                                 "Bits=32\n"
                                 "[New]\n"
                                 "X=2\n";
    EXPECT_EQ(folder.ReadFile("s.ini"), expected);
    // The store that did the writing must answer with the new values too, not with the text it
    // first read.
    EXPECT_EQ(store.GetInt("Video", "Height", 0), 1024);
    EXPECT_EQ(store.GetInt("New", "X", 0), 2);

    // Read back, written again unchanged, and once more changed.
    os::SettingsStore again;
    again.OpenFile(folder.Posix("s.ini"));
    EXPECT_EQ(again.GetInt("Video", "Height", 0), 1024);
    EXPECT_EQ(again.GetInt("Video", "Bits", 0), 32);
    ASSERT_TRUE(again.WriteInt("New", "X", 3));
    // The last four bytes are "X=2" and its line break; all before them must come back unchanged.
    EXPECT_EQ(folder.ReadFile("s.ini"), expected.substr(0, expected.size() - 4) + "X=3\n");
}

TEST(SettingsStore, WritesThroughALinkAndRemovesTemporariesOfAKilledSave)
{
    TempFolder folder;
    folder.WriteFile("real/Kelsu.ini", "[Settings]\nA=1\n");
    std::filesystem::create_directories(folder.Posix("QDV"));
    // The configured name is a link to a file in another folder, so a save has to replace the
    // target and leave the link.
    ASSERT_EQ(symlink(folder.Posix("real/Kelsu.ini").c_str(), folder.Posix("QDV/Kelsu.ini").c_str()), 0);
    // What a save killed before its rename leaves, from a process that no longer runs, and
    // one of a save running now in this process.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // Once reaped, the child's id no longer names a process, which marks the file below as a
    // leftover.
    waitpid(gone, nullptr, 0);
    // The name is the file's own, then ".~", the process id and a number: for process 4711,
    // Kelsu.ini.~4711-0.
    const std::string stale = "QDV/Kelsu.ini.~" + std::to_string(gone) + "-0";
    folder.WriteFile(stale, "[Settings]\nA=half");
    // Looks similar, but x is no process id, so the file must stay.
    folder.WriteFile("QDV/Kelsu.ini.~x-0", "not ours");

    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", folder.Path());
    os::SettingsStore store;
    ASSERT_TRUE(store.Open("QDV", "Kelsu"));
    // Opening alone clears the leftover; no write is needed.
    EXPECT_FALSE(folder.Exists(stale));
    EXPECT_TRUE(folder.Exists("QDV/Kelsu.ini.~x-0"));
    EXPECT_EQ(store.GetInt("Settings", "A", 0), 1);
    ASSERT_TRUE(store.WriteInt("Settings", "A", 2));
    struct stat info;
    // lstat looks at the link itself. A rename onto this path would have put a regular file in its
    // place.
    ASSERT_EQ(lstat(folder.Posix("QDV/Kelsu.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(folder.ReadFile("real/Kelsu.ini"), "[Settings]\nA=2\n");
}

TEST(SettingsStore, RefusesNamesThatLeaveTheFolder)
{
    os::SettingsStore store;
    // A parent folder, a name with a slash and an empty name: all three are refused by Open's
    // result.
    EXPECT_FALSE(store.Open("..", "Kelsu"));
    EXPECT_FALSE(store.Open("QDV", "a/b"));
    EXPECT_FALSE(store.Open("", "Kelsu"));
}

// A file that is there but not read (too large, unreadable, no regular file) leaves the store
// at its defaults and is never replaced by what little the store holds.
TEST(SettingsStore, AFileThatWasNotReadIsNeverWrittenOver)
{
    TempFolder folder;
    const std::string path = folder.Posix("s.ini");
    // The expected error also chooses which kind of file is built below.
    const struct {
        const char* name;
        uint32_t error;
    } cases[] = {{"too large", os::ERROR_FILE_TOO_LARGE}, {"a FIFO", os::ERROR_BAD_FILE_TYPE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; mkfifo fails if the name exists.
        std::filesystem::remove(path);
        if (c.error == os::ERROR_FILE_TOO_LARGE) {
            folder.WriteFile("s.ini", "[Settings]\nMouseMult=3\n");
            // Growing the file adds zero bytes after the text, so the valid settings still stand
            // at its start and only the size is wrong, by one byte.
            std::filesystem::resize_file(path, os::SettingsStore::kMaxFileSize + 1);   // sparse
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        os::SettingsStore store;
        // Nobody writes to the FIFO, so an ordinary blocking open for reading would wait here for
        // ever.
        store.OpenFile(path);
        EXPECT_EQ(store.GetReadError(), c.error);
        // The default 1 comes back although the large file says 3: nothing is taken from a file
        // that was refused.
        EXPECT_EQ(store.GetInt("Settings", "MouseMult", 1), 1);
        EXPECT_FALSE(store.WriteInt("Settings", "MouseMult", 4));
        EXPECT_EQ(os::GetLastError(), c.error) << "a failed write gives the reason the file was not read";
        if (c.error == os::ERROR_FILE_TOO_LARGE) {
            EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(os::SettingsStore::kMaxFileSize + 1));
            // 22 characters cover the header, its line break and MouseMult=3; the size check above
            // and this start show the file was left as it was.
            EXPECT_EQ(folder.ReadFile("s.ini").substr(0, 22), "[Settings]\nMouseMult=3");
        } else {
            EXPECT_TRUE(std::filesystem::is_fifo(path));
        }
    }
    // At the limit it is read.
    std::filesystem::remove(path);
    folder.WriteFile("s.ini", "[Settings]\nMouseMult=3\n");
    // Exactly the limit, one byte less than the refused case. The zero bytes form a last line
    // without "=", so they do not disturb the value above.
    std::filesystem::resize_file(path, os::SettingsStore::kMaxFileSize);
    os::SettingsStore store;
    store.OpenFile(path);
    EXPECT_EQ(store.GetReadError(), 0u);
    EXPECT_EQ(store.GetInt("Settings", "MouseMult", 1), 3);
}

} // namespace
