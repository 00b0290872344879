// Starting the resource manager: a refused or failed start leaves it not started, and a
// shut-down manager starts again, in archive mode with its streaming threads too.

#include "core/HashNameNoCase.h"
#include "core/XTrace.h"
#include "resources/ArchiveBuilder.h"
#include "resources/XResourceMgr.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

namespace {

// Checks how the manager moves between started and not started: a second start is refused, a
// failed one throws and leaves it stopped, and a shutdown allows another start in either mode. The
// fixture sends the trace log into the archive builder's folder, so tests can count messages as
// well as query state. The builder is declared before the manager and thus outlives it.
class ResourceMgrStart : public ::testing::Test {
protected:
    void SetUp() override { SetTraceLogFile(builder.folder.Posix("trace.log").c_str()); }
    void TearDown() override { SetTraceLogFile(nullptr); }

    int TraceLinesWith(const std::string& text) const
    {
        const std::string log = builder.folder.ReadFile("trace.log");
        // Counts occurrences, not lines: two matches on one line add two.
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    ArchiveBuilder builder;
    XResourceMgr manager{64 * 1024, 128 * 1024};
};

TEST_F(ResourceMgrStart, ASecondStartIsRefusedOnceAndChangesNothing)
{
    ASSERT_TRUE(manager.Start(false));
    // Asks for the other mode on purpose, so a refused call that still changed the mode would show
    // below.
    EXPECT_FALSE(manager.Start(true, "ignored.qdv"));
    EXPECT_TRUE(manager.IsStarted());
    EXPECT_FALSE(manager.IsArchiveMode());
    EXPECT_EQ(TraceLinesWith("started already"), 1);
}

TEST_F(ResourceMgrStart, AnArchiveThatCannotOpenLeavesTheManagerNotStarted)
{
    // A failed open is reported by an exception, not by a false result.
    EXPECT_EQ(ExceptionKindOf([&] { manager.Start(true, builder.folder.EnginePath("none.qdv").c_str()); }),
              QDV_EXCEPTION_FILE_ERROR);
    EXPECT_FALSE(manager.IsStarted());
    EXPECT_FALSE(manager.IsArchiveMode());

    // So the next start, on a real archive, streams.
    builder.Add("Startup", "boot", RESOURCE_RAW, TestBytes(5000, 1));
    ASSERT_TRUE(manager.Start(true, builder.Write().c_str()));
    EXPECT_TRUE(manager.IsArchiveMode());
    // No group was requested, so the start itself must have loaded "Startup".
    EXPECT_NE(manager.FindRecord(HashNameNoCase("boot")), nullptr);
}

TEST_F(ResourceMgrStart, AShutDownManagerStartsAgainAndStreamsAgain)
{
    builder.Add("Startup", "boot", RESOURCE_RAW, TestBytes(5000, 1));
    builder.Add("Global", "rock", RESOURCE_RAW, TestBytes(20000, 2));
    const std::string archive = builder.Write();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(manager.Start(true, archive.c_str())) << round;
        EXPECT_TRUE(manager.LoadGroupFromArchive("Global", XResourceMgr::ARCHIVE_MAIN)) << round;
        EXPECT_NE(manager.FindRecord(HashNameNoCase("rock")), nullptr) << round;
        EXPECT_TRUE(manager.Shutdown());
        EXPECT_FALSE(manager.IsStarted());
        // With the record gone, the next round can find "rock" only by loading it again.
        EXPECT_EQ(manager.FindRecord(HashNameNoCase("rock")), nullptr);
    }
    // Ends in loose mode to show that archive mode does not survive a shutdown.
    EXPECT_TRUE(manager.Start(false));
    EXPECT_FALSE(manager.IsArchiveMode());
}

} // namespace
