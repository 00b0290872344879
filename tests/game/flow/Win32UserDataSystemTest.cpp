// The user-data slots over files in a user folder of the test's own.
#include "game/flow/Win32UserDataSystem.h"

#include "support/ScopedEnvironment.h"
#include "support/ScopedTmpfs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// Points the documents folder at a temporary folder for each test, so the slots read and write
// Kelsu/<name>.dat inside it. The folder is declared first and therefore destroyed last, after the
// environment and the system.
class UserDataSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path());
        m_system.AddStandardSlots();
    }
    std::string File(const char* stem) const { return m_folder.Posix(std::string("Kelsu/") + stem + ".dat"); }
    // A file that cannot be opened reads as an empty string instead of failing the test.
    std::string Read(const char* stem) const
    {
        std::ifstream in(File(stem), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Plants a file without going through the slots. The stream is a temporary, so it is closed,
    // and the bytes are written out, by the end of its statement.
    void Write(const char* stem, const std::string& bytes) const
    {
        std::filesystem::create_directories(m_folder.Posix("Kelsu"));
        std::ofstream(File(stem), std::ios::binary) << bytes;
    }

    TempFolder m_folder;
    ScopedEnvironment m_environment;
    Win32UserDataSystem m_system;
};

TEST_F(UserDataSystemTest, TheStandardSlotsNameTheirFiles)
{
    ASSERT_EQ(m_system.GetSlotCount(), 4);
    const struct {
        int id;
        int size;
        const char* name;
    } expected[] = {{0, 5020, "Settings"}, {1, 8192, "Achievements"}, {2, 2048, "Attack Modes"},
                    {3, 65536, "Campaign Progress"}};
    for (const auto& slot : expected) {
        const UserDataItem* item = m_system.FindSlot(slot.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_nSize, slot.size);
        EXPECT_STREQ(item->m_strName.GetText(), slot.name);
        EXPECT_TRUE(item->m_bUseName);
    }
    EXPECT_EQ(m_system.FindSlot(4), nullptr);
}

TEST_F(UserDataSystemTest, ASaveTakesTwoPollsAndWritesTheWholeSlot)
{
    std::vector<uint8_t> record(2048, 0);
    record[0] = 7;
    record[10] = 9;
    // Without a task Poll answers busy, so a loop that waits for another answer would not end
    // until a task is given.
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_BUSY);  // no task yet
    // Save copies the record and only queues the task. The first Poll writes the file but still
    // answers busy; the second reports the outcome, which then repeats.
    m_system.Save(u"Attack Modes", 2, record.data());
    record[0] = 99;  // the caller may reuse its buffer at once
    EXPECT_FALSE(std::filesystem::exists(File("Attack Modes")));
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_BUSY);
    const std::string written = Read("Attack Modes");
    ASSERT_EQ(written.size(), 2048u);
    EXPECT_EQ(written[0], 7);
    EXPECT_EQ(written[10], 9);
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_SUCCEEDED);
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_SUCCEEDED);  // until the next task

    // Filled with another value, so that a 7 and a 9 can only have come from the file.
    std::vector<uint8_t> back(2048, 0xee);
    ASSERT_TRUE(m_system.LoadAndWait(u"Attack Modes", 2, back.data(), 0));
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[10], 9);
}

TEST_F(UserDataSystemTest, ALoadReplacesASaveThatHasNotRun)
{
    const std::vector<uint8_t> record(5020, 1);
    std::vector<uint8_t> destination(5020, 0);
    m_system.Save(u"Settings", 0, record.data());
    // There is room for one task only: the load takes the place of the waiting save, which is
    // dropped without an error and never creates its file.
    m_system.Load(u"Settings", 0, destination.data(), 0);
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_BUSY);
    EXPECT_EQ(m_system.Poll(), UserDataSystem::POLL_FAILED);  // nothing was there to load
    EXPECT_FALSE(std::filesystem::exists(File("Settings")));
}

TEST_F(UserDataSystemTest, AShortFileFailsWholeUntilTheSlotSizeFitsIt)
{
    // With a slot size of 5020 a file of 188 bytes is a failed load that leaves the buffer as it
    // was. Once the size is 188 the same file loads, and byte 188, the first past the record,
    // stays 0.
    Write("Settings", std::string(188, 'o'));
    std::vector<uint8_t> destination(5020, 0);
    EXPECT_FALSE(m_system.LoadAndWait(u"Settings", 0, destination.data(), 0));
    EXPECT_EQ(destination[0], 0);
    m_system.SetSlotSize(0, 188);
    EXPECT_TRUE(m_system.LoadAndWait(u"Settings", 0, destination.data(), 0));
    EXPECT_EQ(destination[0], 'o');
    EXPECT_EQ(destination[187], 'o');
    EXPECT_EQ(destination[188], 0);
}

TEST_F(UserDataSystemTest, TasksThatCannotBePlacedFailAndTouchNothing)
{
    // As large as the biggest slot, so it can serve every save below.
    const std::vector<uint8_t> record(65536, 3);
    // An unknown slot never falls back to another slot's file.
    EXPECT_FALSE(m_system.SaveAndWait(u"Nothing", 9, record.data()));
    EXPECT_FALSE(std::filesystem::exists(File("Settings")));

    // A slot named after a display name that climbs out of the folder.
    UserDataItem climbing;
    climbing.m_nId = 8;
    // With this off, the file takes its name from the text passed with the task, so "Plain"
    // becomes Plain.dat. That text must then be a bare file name: both kinds of slash are refused,
    // even where the path would stay inside the folder.
    climbing.m_bUseName = false;
    climbing.m_nSize = 4;
    m_system.AddSlot(climbing);
    EXPECT_FALSE(m_system.SaveAndWait(u"..\\outside", 8, record.data()));
    EXPECT_FALSE(m_system.SaveAndWait(u"sub/inside", 8, record.data()));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Posix("outside.dat")));
    EXPECT_TRUE(m_system.SaveAndWait(u"Plain", 8, record.data()));
    EXPECT_EQ(Read("Plain").size(), 4u);

    // No documents folder to be had: no file anywhere.
    std::ofstream(m_folder.Posix("not-a-folder")) << "x";
    // The change takes effect on an existing system, so the folder is looked up again and not kept
    // from the earlier saves.
    m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Posix("not-a-folder"));
    EXPECT_FALSE(m_system.SaveAndWait(u"Campaign Progress", 3, record.data()));
}

TEST_F(UserDataSystemTest, WaitingFormsCallTheWaitCallbackAndNeedATask)
{
    // Static so that a lambda without captures can reach it, and set to zero because it outlives a
    // single run of the test.
    static int waits = 0;
    waits = 0;
    m_system.SetWaitCallback([] { ++waits; });
    EXPECT_FALSE(m_system.OpenAndWait());  // no task: false without waiting
    EXPECT_EQ(waits, 0);
    const std::vector<uint8_t> record(8192, 5);
    EXPECT_TRUE(m_system.SaveAndWait(u"Achievements", 1, record.data()));
    // Matches the two polls that a save takes.
    EXPECT_EQ(waits, 2);
}

// A process killed while it saves leaves the old file or the new one, whole.
TEST_F(UserDataSystemTest, ASaverKilledAtAnyMomentLeavesAWholeFile)
{
    // The fixed seed repeats the same delays on every run, though where in a save the kill lands
    // still depends on scheduling.
    std::mt19937 moments(1219);
    int saved = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<uint8_t> record(65536);
            // The child never leaves this loop, so it cannot run on into the rest of the test.
            // Each save fills the record with a single value, so a file mixed from two saves would
            // show two different bytes.
            for (uint8_t i = 1;; ++i) {
                std::fill(record.begin(), record.end(), i);
                m_system.SaveAndWait(u"Campaign Progress", 3, record.data());
            }
        }
        usleep(std::uniform_int_distribution<int>(500, 40000)(moments));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing is still writing when the file is read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string bytes = Read("Campaign Progress");
        if (bytes.empty())
            continue;  // killed before the first save
        ASSERT_EQ(bytes.size(), 65536u) << "round " << round;
        // Every byte must equal the first one; which save it came from does not matter.
        EXPECT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << "round " << round;
        ++saved;
    }
    EXPECT_GT(saved, 0);  // the kills did fall among saves
}

// A save into a folder full to its last block, or one that is read-only for everyone, fails
// and says which file and why; the file that was there stays whole.
TEST_F(UserDataSystemTest, ASaveThatCannotBeWrittenFailsNamingItsFileAndWhy)
{
    for (const RefusingFolderCase& c : kRefusingFolderCases) {
        SCOPED_TRACE(c.name);
        // Mounted over the slots' own folder, and anew for each case. Where mounting is not
        // possible the whole test is skipped, including the successful save at the end.
        ScopedTmpfs folder(m_folder.Posix("Kelsu"), 96);
        if (!folder.IsMounted())
            GTEST_SKIP() << folder.Why();
        // Has to come before the folder is filled or made read-only, as it could not be written
        // afterwards.
        Write("Attack Modes", std::string(2048, 'o'));
        // The comma expression fills the folder and yields false, so only a failed change to
        // read-only leads to the skip.
        if (c.readOnly ? !folder.MakeReadOnly() : (folder.Fill(), false))
            GTEST_SKIP() << folder.Why();
        const std::vector<uint8_t> record(2048, 7);
        EXPECT_FALSE(m_system.SaveAndWait(u"Attack Modes", 2, record.data()));
        XString path, why;
        ASSERT_TRUE(m_system.GetFailure(path, why));
        // "Attack Modes.dat" is 16 characters long; the part before it is the temporary folder,
        // which differs between runs.
        EXPECT_EQ(std::string(path.GetText()).substr(std::string(path.GetText()).size() - 16), "Attack Modes.dat");
        EXPECT_STREQ(why.GetText(), c.why);
        EXPECT_EQ(Read("Attack Modes"), std::string(2048, 'o'));
    }
    // A save that succeeds leaves no failure to report.
    const std::vector<uint8_t> record(2048, 7);
    EXPECT_TRUE(m_system.SaveAndWait(u"Attack Modes", 2, record.data()));
    XString path, why;
    EXPECT_FALSE(m_system.GetFailure(path, why));
}

} // namespace
