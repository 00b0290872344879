// The game manager's cache of friends' leaderboard rows, read through the network manager's
// leaderboards (a double here) while the Steam services run on a test user folder; and the
// Steam services' promotion test over the game modes and the awards.
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "net/XNetworkLeaderboards.h"
#include "net/XNetworkManagerWin32.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectRegistry.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The leaderboards as the network manager sees them: the rows of the last answer, and a
// pending kind the test sets.
class FakeLeaderboards : public XNetworkLeaderboards {
public:
    // The arguments of one RequestEntries call, kept so a test can check what the game manager
    // asked for and how often.
    struct Request {
        int board, subBoard, mode, rangeStart;
    };
    std::vector<XLeaderboardRow> rows;
    std::vector<Request> requests;
    // Stands in for a running download: RequestEntries sets it to PENDING_ENTRIES and Answer sets
    // it back, so a test decides for how many checks the boards stay busy.
    int pending = PENDING_NONE;
    int playMode = 0;
    int64_t userScore = 0;

    int GetPendingKind() const override { return pending; }
    int GetPlayMode() const override { return playMode; }
    void UploadScore(int, int, int, const XPlayerStats&) override {}
    void RequestUserEntry(int, int) override {}
    // Records the call and marks the boards busy without touching the rows. Rows of an earlier
    // answer stay readable here, so the caller must look at the pending kind to know that they are
    // old.
    void RequestEntries(int board, int subBoard, int mode, int rangeStart) override
    {
        requests.push_back({board, subBoard, mode, rangeStart});
        pending = PENDING_ENTRIES;
    }
    bool CancelDownload() override { return true; }
    bool ShareAttachment(int, const int32_t (&)[kAttachmentInts]) override { return false; }
    bool DownloadAttachment(const XLeaderboardRow&) override { return false; }
    int GetEntryCount() const override { return static_cast<int>(rows.size()); }
    // Valid indices run from 0 to the row count less one; for others the output row is left as it
    // was.
    bool GetEntry(int index, XLeaderboardRow& out, bool) const override
    {
        if (index < 0 || index >= GetEntryCount())
            return false;
        out = rows[index];
        return true;
    }
    int GetBoardEntryCount() const override { return GetEntryCount(); }
    int GetFriendsCount() const override { return GetEntryCount(); }
    int64_t GetUserScore() const override { return userScore; }
    int64_t GetUserBoardScore(bool) const override { return 0; }
    bool IsUploadCompleted() const override { return true; }

    // Builds one row per score, in the order given, and makes the boards idle. Row i gets Steam id
    // 1000 + i and rank i + 1, so the third score has id 1002, rank 3 and the name "friend2". The
    // scores are not sorted: a test passes them best first if it wants a real board's order.
    void Answer(std::vector<int64_t> scores)
    {
        rows.clear();
        for (size_t i = 0; i < scores.size(); ++i) {
            XLeaderboardRow row;
            row.m_nSteamId = 1000 + i;
            row.m_nGlobalRank = static_cast<int32_t>(i + 1);
            row.m_nScore = scores[i];
            std::snprintf(row.m_szName, sizeof row.m_szName, "friend%d", static_cast<int>(i % 10));
            rows.push_back(row);
        }
        pending = PENDING_NONE;
    }
};

// The Steam services on the test's user folder, logged on unless told otherwise, and the
// network manager over the double, published for the game manager.
class SteamFixture : public ::testing::Test {
protected:
    // Points the documents folder at the temporary one before a test body can call StartSteam, and
    // publishes the network manager and the party through the globals the game manager reads.
    SteamFixture() : m_savedSteam(g_pSteamWorksMgr), m_savedNetwork(g_pNetworkMgr), m_savedParty(g_pParty)
    {
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path().c_str());
        network.SetLeaderboards(&boards);
        g_pNetworkMgr = &network;
        g_pParty = party.get();
    }
    // The party goes while its global still stands, then the globals get their former values back,
    // and the Steam services are destroyed only once no global points at them.
    ~SteamFixture() override
    {
        party.reset();
        g_pParty = m_savedParty;
        g_pNetworkMgr = m_savedNetwork;
        g_pSteamWorksMgr = m_savedSteam;
        steam.reset();
    }
    // Init must answer with the same flag it was given: a refused start is the expected result for
    // false. The manager is published in both cases, so a test can have services that are there
    // but not logged on.
    void StartSteam(bool enabled)
    {
        steam = std::make_unique<XSteamWorksMgr>();
        ASSERT_EQ(steam->Init(enabled), enabled);
        g_pSteamWorksMgr = steam.get();
    }
    XPlayerUser* AddLocalPlayer()
    {
        auto* player = new XPlayerUser(true);
        party->AddPlayer(player);  // the party's child
        return player;
    }

    // Declared before the network manager, which keeps a pointer to it, so the double is destroyed
    // after its user.
    FakeLeaderboards boards;
    XNetworkManagerWin32 network;
    std::unique_ptr<XSteamWorksMgr> steam;
    // Declared before the party so that it exists when the party and its players are made, and
    // outlives them.
    XObjectRegistry::Scope registry;
    std::unique_ptr<XParty> party = std::make_unique<XParty>();
    XGameMgrWin32 game;

private:
    // Declared before the environment and so destroyed after it: the variable is put back while
    // the folder still exists.
    TempFolder m_folder;
    ScopedEnvironment m_environment;
    XSteamWorksMgr* m_savedSteam;
    XNetworkManager* m_savedNetwork;
    XParty* m_savedParty;
};

using LeaderboardRowCacheTest = SteamFixture;

// Follows one request through its whole life: sent, pending, answered, read once, and then wiped
// by the next request.
TEST_F(LeaderboardRowCacheTest, ARequestAsksForTheFriendsEntriesAndAnswersOnceTheBoardsAreIdle)
{
    StartSteam(true);
    // Set on the leaderboards and not on the game manager, so the sub-board 2 checked below can
    // only have come from there.
    boards.playMode = 2;
    XPlayerUser* player = AddLocalPlayer();
    // A value that none of the answered rows holds, so the player's own score cannot be mistaken
    // for a row's.
    boards.userScore = 777;

    ASSERT_TRUE(game.RequestLeaderboardScores(7));
    ASSERT_EQ(boards.requests.size(), 1u);
    EXPECT_EQ(boards.requests[0].board, 7);
    EXPECT_EQ(boards.requests[0].subBoard, 2);  // the play mode
    EXPECT_EQ(boards.requests[0].mode, XNetworkLeaderboards::ENTRIES_FRIENDS);
    EXPECT_TRUE(game.IsRequestPending());

    // Still downloading: nothing is read.
    EXPECT_FALSE(game.CheckLeaderboardScores());
    EXPECT_EQ(game.GetLeaderboardRowCount(), 0);

    // Five rows are offered but the cache stops at kMaxRows: rows 0 to 2 can be read and index 3
    // is refused, so the scores 100 and 50 are dropped.
    boards.Answer({900, 500, 300, 100, 50});
    ASSERT_TRUE(game.CheckLeaderboardScores());
    EXPECT_FALSE(game.IsRequestPending());
    EXPECT_FALSE(game.CheckLeaderboardScores());  // answered once
    EXPECT_EQ(game.GetLeaderboardRowCount(), XGameMgrWin32::kMaxRows);
    EXPECT_EQ(game.GetFirstRowValue(), 900);
    EXPECT_EQ(player->GetOwnBoardValue(), 777);

    XLeaderboardRow row;
    ASSERT_TRUE(game.GetLeaderboardRow(2, row));
    EXPECT_EQ(row.m_nScore, 300);
    EXPECT_EQ(row.m_nSteamId, 1002u);
    EXPECT_EQ(row.m_nGlobalRank, 3);
    EXPECT_STREQ(row.m_szName, "friend2");
    for (int index : {-1, 3, 100})
        EXPECT_FALSE(game.GetLeaderboardRow(index, row)) << index;

    // A new request clears the cache until it answers.
    ASSERT_TRUE(game.RequestLeaderboardScores(8));
    // The old rows go when the request is made and not when its answer comes, so the rows of board
    // 7 are never shown as those of board 8.
    EXPECT_EQ(game.GetLeaderboardRowCount(), 0);
    EXPECT_FALSE(game.GetLeaderboardRow(0, row));
}

TEST_F(LeaderboardRowCacheTest, RequestsAreRefusedWithoutTheServicesTheNetworkManagerOrABoard)
{
    StartSteam(false);  // not logged on
    EXPECT_FALSE(game.RequestLeaderboardScores(3));
    EXPECT_FALSE(game.IsRequestPending());

    steam.reset();
    StartSteam(true);
    EXPECT_FALSE(game.RequestLeaderboardScores(-1));  // an area not found
    EXPECT_FALSE(game.RequestAreaLeaderboardScores(nullptr));
    g_pNetworkMgr = nullptr;
    EXPECT_FALSE(game.RequestLeaderboardScores(3));
    // None of the four refused requests got as far as the leaderboards.
    EXPECT_TRUE(boards.requests.empty());

    // A pending request is not read while the network manager is gone.
    g_pNetworkMgr = &network;
    ASSERT_TRUE(game.RequestLeaderboardScores(3));
    boards.Answer({10});
    g_pNetworkMgr = nullptr;
    // The failed check must leave the request pending; if it dropped it, the check after the
    // network manager's return would find nothing to read.
    EXPECT_FALSE(game.CheckLeaderboardScores());
    g_pNetworkMgr = &network;
    EXPECT_TRUE(game.CheckLeaderboardScores());
    EXPECT_EQ(game.GetLeaderboardRowCount(), 1);
}

TEST_F(LeaderboardRowCacheTest, TheFirstRowIsEmptyWithoutRowsOrWithOneRowOfNothing)
{
    StartSteam(true);
    struct Case {
        std::vector<int64_t> scores;
        int count;
        int64_t first;
        bool empty;
    };
    // The first row counts as empty with no rows at all, or with a single row whose score is 0.
    // One row of 40 is enough to make it count, and so is a second row, even if both hold 0.
    const Case cases[] = {
        {{}, 0, 0, true},
        {{0}, 1, 0, true},
        {{40}, 1, 40, false},
        {{0, 0}, 2, 0, false},  // two rows are never empty, whatever they hold
        {{5, 4, 3}, 3, 5, false},
    };
    EXPECT_TRUE(game.IsFirstRowEmpty());  // nothing read yet
    EXPECT_EQ(game.GetFirstRowValue(), 0);
    for (const Case& c : cases) {
        // A check succeeds once for each request, so every case has to ask again before it
        // answers.
        ASSERT_TRUE(game.RequestLeaderboardScores(1));
        boards.Answer(c.scores);
        ASSERT_TRUE(game.CheckLeaderboardScores());
        EXPECT_EQ(game.GetLeaderboardRowCount(), c.count) << c.scores.size();
        EXPECT_EQ(game.GetFirstRowValue(), c.first) << c.scores.size();
        EXPECT_EQ(game.IsFirstRowEmpty(), c.empty) << c.scores.size();
    }
}

// ---- the promotion test ----------------------------------------------------------------------

using HolidaySaleTest = SteamFixture;

// Changes one condition at a time from a state where the promotion is active: the modes, the two
// managers, the award, and the log-on.
TEST_F(HolidaySaleTest, NeedsTheUserACampaignAndBrainFreezeNotYetEarned)
{
    XAwardMgr awards;
    awards.CreateAwards(nullptr);
    // CreateAwards is not called on this one, so looking up the award in it finds nothing.
    XAwardMgr noAwards;

    StartSteam(true);
    struct Case {
        int gameMode, playMode;
        bool active;
    };
    // Active needs play mode 0 together with the single player or the menu mode; either one alone
    // is not enough.
    const Case modes[] = {
        {XGameMgr::MODE_SINGLE, 0, true}, {XGameMgr::MODE_MENU, 0, true},  {XGameMgr::MODE_SINGLE, 1, false},
        {XGameMgr::MODE_MENU, 3, false},  {XGameMgr::MODE_NONE, 0, false}, {XGameMgr::MODE_LAN, 0, false},
        {XGameMgr::MODE_LIVE, 0, false},
    };
    for (const Case& c : modes) {
        game.SetGameMode(c.gameMode);
        game.SetPlayMode(c.playMode);
        EXPECT_EQ(steam->IsHolidaySaleActive(&game, &awards), c.active) << c.gameMode << " " << c.playMode;
    }

    game.SetGameMode(XGameMgr::MODE_SINGLE);
    game.SetPlayMode(0);
    EXPECT_FALSE(steam->IsHolidaySaleActive(nullptr, &awards));
    EXPECT_FALSE(steam->IsHolidaySaleActive(&game, nullptr));
    EXPECT_FALSE(steam->IsHolidaySaleActive(&game, &noAwards));  // award 45 does not exist

    awards.FindAward(AWARD_ACHV_BRAIN_FREEZE)->AddProgress(1, false);
    ASSERT_TRUE(awards.FindAward(AWARD_ACHV_BRAIN_FREEZE)->IsEarned());
    EXPECT_FALSE(steam->IsHolidaySaleActive(&game, &awards));
    // Taking the award back makes the promotion active again, so the answer comes from the award's
    // present state and is not remembered.
    awards.FindAward(AWARD_ACHV_BRAIN_FREEZE)->Reset(true);
    EXPECT_TRUE(steam->IsHolidaySaleActive(&game, &awards));

    steam.reset();
    // The modes and awards are still those that gave true just above, so only the missing log-on
    // can turn the answer.
    StartSteam(false);  // not logged on
    EXPECT_FALSE(steam->IsHolidaySaleActive(&game, &awards));
}

} // namespace
