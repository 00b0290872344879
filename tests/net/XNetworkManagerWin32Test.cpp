// The program's network manager: its leaderboard requests keep their own state and never
// touch who hosts, the status follows the leaderboards' pending request, and the board and
// sub-board reach the leaderboards as asked.

#include "net/XNetworkLeaderboards.h"
#include "net/XMessageManager.h"
#include "net/XNetworkManagerWin32.h"
#include "net/XNetworkTransport.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the leaderboards behind the manager. Each request is written to calls as one line
// of text with its arguments in order, and the getters give fixed answers that the tests can
// recognise. The members pending, playMode and downloadStarts are set by a test to steer what the
// manager sees.
struct RecordingLeaderboards final : XNetworkLeaderboards {
    int GetPendingKind() const override { return pending; }
    int GetPlayMode() const override { return playMode; }
    void UploadScore(int board, int subBoard, int value, const XPlayerStats&) override
    {
        calls.push_back("upload " + std::to_string(board) + " " + std::to_string(subBoard) + " " +
                        std::to_string(value));
    }
    void RequestUserEntry(int board, int subBoard) override
    {
        calls.push_back("user " + std::to_string(board) + " " + std::to_string(subBoard));
    }
    void RequestEntries(int board, int subBoard, int mode, int rangeStart) override
    {
        calls.push_back("entries " + std::to_string(board) + " " + std::to_string(subBoard) + " " +
                        std::to_string(mode) + " " + std::to_string(rangeStart));
    }
    bool CancelDownload() override { return true; }
    bool ShareAttachment(int, const int32_t (&)[kAttachmentInts]) override { return true; }
    bool DownloadAttachment(const XLeaderboardRow&) override
    {
        // Returns true even when the download did not start, so the pending kind is the one sign
        // the manager has of whether anything is running.
        pending = downloadStarts ? PENDING_DOWNLOAD : PENDING_NONE;
        return true;
    }
    int GetEntryCount() const override { return 2; }
    bool GetEntry(int, XLeaderboardRow&, bool) const override { return true; }
    int GetBoardEntryCount() const override { return 40; }
    int GetFriendsCount() const override { return 3; }
    int64_t GetUserScore() const override { return 1234; }
    int64_t GetUserBoardScore(bool) const override { return -5; }
    bool IsUploadCompleted() const override { return true; }

    int pending = PENDING_NONE;
    bool downloadStarts = true;
    int playMode = 2;
    std::vector<std::string> calls;
};

class NetworkManagerWin32 : public ::testing::Test {
protected:
    void SetUp() override { manager.SetLeaderboards(&leaderboards); }

    // Declaration order matters: the transport is built from the socket, clock and pool, and the
    // manager from the transport, so each must already exist when the next is constructed.
    InMemoryNetwork network;
    ManualNetworkClock clock;
    XMessageManager pool;
    XNetworkTransport transport{network.CreateSocket(), clock, pool,
                                XNetworkTransport::Config{net::MakeIPv4(127, 0, 0, 1), kNetworkPort}};
    XNetworkManagerWin32 manager{&transport};
    RecordingLeaderboards leaderboards;
};

// Request state and session state are separate. A request made before any session leaves the
// session at SESSION_NONE, and one made while hosting leaves the host role alone, also after an
// Update has run.
TEST_F(NetworkManagerWin32, ALeaderboardRequestNeverMakesAHostAClient)
{
    EXPECT_FALSE(manager.IsHost() || manager.IsClient());
    ASSERT_TRUE(manager.RequestEntries(4, 0));
    EXPECT_EQ(manager.GetRequestState(), XNetworkManagerWin32::REQUEST_ENTRIES);
    EXPECT_EQ(manager.GetSessionState(), XNetworkManager::SESSION_NONE);
    EXPECT_FALSE(manager.IsClient());

    ASSERT_TRUE(manager.HostSession(0, 0));
    ASSERT_TRUE(manager.RequestUserEntry(4));
    EXPECT_EQ(manager.GetRequestState(), XNetworkManagerWin32::REQUEST_USER_ENTRY);
    EXPECT_TRUE(manager.IsHost());
    EXPECT_FALSE(manager.IsClient());
    manager.Update(0.05f);
    EXPECT_TRUE(manager.IsHost());
    EXPECT_TRUE(manager.IsSessionActive());
}

TEST_F(NetworkManagerWin32, TheStatusFollowsThePendingRequestOnceOneWasMade)
{
    leaderboards.pending = XNetworkLeaderboards::PENDING_ENTRIES;
    manager.Update(0.05f);
    EXPECT_EQ(manager.GetStatus(), 0);  // no request made yet: nothing is polled
    // This first request switches the polling on; from here each Update translates the pending
    // kind into a status.
    ASSERT_TRUE(manager.RequestTotalEntries(0));
    // Pending kinds 1 and 2 count as busy and give 9 and 10; kinds 3, 4 and 5 give 15, 13 and 14
    // without being busy. Kind 6 comes right after a status of 14, so it shows that an old status
    // is cleared to 0 and does not linger.
    const struct {
        int pending;
        int status;
        bool busy;
    } cases[] = {{1, 9, true}, {2, 10, true}, {3, 15, false}, {4, 13, false}, {5, 14, false}, {6, 0, false},
                 {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pending);
        leaderboards.pending = c.pending;
        manager.Update(0.05f);
        EXPECT_EQ(manager.GetStatus(), c.status);
        EXPECT_EQ(manager.IsBusy(), c.busy);
    }
}

// The clip download reports its status at once, before any poll and without an earlier
// request; one that could not start reports none.
TEST_F(NetworkManagerWin32, AnAttachmentDownloadShowsItsStatusAtOnce)
{
    // The row is the game's and passes through untouched: any storage stands for it here.
    alignas(8) const unsigned char storage[64] = {};
    const auto& row = *reinterpret_cast<const XLeaderboardRow*>(storage);
    ASSERT_TRUE(manager.DownloadEntryAttachment(row));
    EXPECT_EQ(manager.GetStatus(), XNetworkManagerWin32::STATUS_DOWNLOAD);
    EXPECT_FALSE(manager.IsBusy());

    // Brings the status back to idle through an ordinary request and a poll, so that the idle
    // status after the failed start cannot be confused with the download status left from above.
    leaderboards.pending = XNetworkLeaderboards::PENDING_NONE;
    ASSERT_TRUE(manager.RequestEntries(4, 0));
    manager.Update(0.05f);
    ASSERT_EQ(manager.GetStatus(), XNetworkManagerWin32::STATUS_IDLE);
    leaderboards.downloadStarts = false;
    // The call still returns true, because the fake does; the missing start shows in the status
    // alone.
    EXPECT_TRUE(manager.DownloadEntryAttachment(row));
    EXPECT_EQ(manager.GetStatus(), XNetworkManagerWin32::STATUS_IDLE);
}

// The sub-board 2 in the expected lines is the fake's play mode. The 99 given to RequestEntries
// and RequestTotalEntries does not reach the leaderboards: their range start is 0 and their mode
// 2. The ByMode calls pass mode 0 for false with start 0, but mode 1 for false with start 13 and
// for true with start 0. Total entries go to board 35, sub-board 0.
TEST_F(NetworkManagerWin32, RequestsNameTheBoardThePlayModeAndTheRange)
{
    manager.RequestUserEntry(7);
    manager.RequestEntries(7, 99);
    manager.RequestTotalEntries(99);
    manager.RequestEntriesByMode(7, false, 0);
    manager.RequestEntriesByMode(7, false, 13);
    manager.RequestTotalEntriesByMode(true, 0);
    EXPECT_EQ(leaderboards.calls,
              (std::vector<std::string>{"user 7 2", "entries 7 2 2 0", "entries 35 0 2 0", "entries 7 2 0 0",
                                        "entries 7 2 1 13", "entries 35 0 1 0"}));
    // The fake answers -5 here.
    EXPECT_EQ(manager.GetUserBoardScore(true), 0);  // a negative score reads as none
    EXPECT_EQ(manager.GetFriendsEntryCount(), 3);

    // With no leaderboards set, requests are refused and counts read as 0, so callers need no
    // check of their own.
    manager.SetLeaderboards(nullptr);
    EXPECT_FALSE(manager.RequestEntries(1, 0));
    EXPECT_EQ(manager.GetEntryCount(), 0);
}

} // namespace
