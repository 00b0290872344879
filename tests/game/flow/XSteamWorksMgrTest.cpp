// The Steam manager, achievements and leaderboards over the local Steam services, with a user
// folder of the test's own and other users seeded into the store.
#include "game/flow/XSteamWorksMgr.h"
#include "platform/steam/SteamServices.h"
#include "platform/steam/SteamTestApi.h"

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Areas 0 to 9; area 7 is the pier.
class TestAreas : public XLeaderboardAreas {
public:
    const char* GetAreaName(int index) const override
    {
        static const char* const kNames[] = {"Dock", "Market", "Bridge", "Tower", "Gate",
                                             "Cave", "Mill",   "Pier",   "Fort",  "Sky"};
        // An index outside 0 to 9 gives null, so area 20 has no name; the tests use it for a board
        // and an attachment that must not exist.
        return index >= 0 && index < 10 ? kNames[index] : nullptr;
    }
};

class SteamWorksMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable has to be set before the manager starts, because SummaryFile() expects what
        // the manager writes under this test's folder.
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path().c_str());
        Start("FRENCH");
    }
    void TearDown() override { m_mgr.reset(); }

    void Start(const char* language)
    {
        // The old manager is destroyed before the new one is built; assigning the new one straight
        // away would leave both alive for a moment.
        m_mgr.reset();
        m_mgr = std::make_unique<XSteamWorksMgr>();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with a manager whose Init failed.
        ASSERT_TRUE(m_mgr->Init(true, language, &m_areas));
    }
    XSteamLeaderboards& Boards() { return *m_mgr->GetLeaderboards(); }
    // Runs the callbacks until the leaderboards have no request left (a frame a run).
    int Settle()
    {
        int frames = 0;
        // The body runs at least once, so the callbacks get a turn even when nothing is pending
        // yet. The cap of 1000 frames ends the wait for a request that never completes instead of
        // hanging the run.
        do {
            m_mgr->RunCallbacks();
            ++frames;
        } while ((Boards().GetPendingKind() != XSteamLeaderboards::PENDING_NONE || Boards().IsSumming() ||
                  steam::PendingCallbackCount() > 0) &&
                 frames < 1000);
        return frames;
    }
    std::string SummaryFile() const { return m_folder.Posix("Kelsu/xlbd1.rpr"); }

    TempFolder m_folder;
    ScopedEnvironment m_environment;
    TestAreas m_areas;
    std::unique_ptr<XSteamWorksMgr> m_mgr;
};

TEST_F(SteamWorksMgrTest, TheUserAndTheLanguageComeFromTheServices)
{
    EXPECT_TRUE(m_mgr->IsLoggedOn());
    EXPECT_NE(m_mgr->GetSteamID(), 0u);
    EXPECT_EQ(m_mgr->GetGameLanguage(), 4);
    Start("portuguese");
    EXPECT_EQ(m_mgr->GetGameLanguage(), 0);
    Start("Italian");
    EXPECT_EQ(m_mgr->GetGameLanguage(), 7);

    // Start() can't be used here, since it asserts that Init succeeds. After the refused Init the
    // language is 0, the same number as Portuguese, so 0 alone doesn't tell a failed start.
    m_mgr = std::make_unique<XSteamWorksMgr>();
    EXPECT_FALSE(m_mgr->Init(false, "german", &m_areas));
    EXPECT_FALSE(m_mgr->IsLoggedOn());
    EXPECT_EQ(m_mgr->GetGameLanguage(), 0);
    // Both objects exist all the same, inert.
    ASSERT_NE(m_mgr->GetAchievements(), nullptr);
    ASSERT_NE(m_mgr->GetLeaderboards(), nullptr);
    EXPECT_FALSE(m_mgr->GetAchievements()->Unlock("ACHV_ID_JUMP_KILL"));
}

TEST_F(SteamWorksMgrTest, TheOverlayOpensOnceAndTellsItsListener)
{
    struct Listener : XSteamOverlayListener {
        int opened = 0;
        void OnSteamOverlayOpened() override { ++opened; }
    } listener;
    m_mgr->SetOverlayListener(&listener);
    m_mgr->ActivateOverlay(5);
    EXPECT_EQ(steam::test::LastOverlayDialog(), "Achievements");
    // The dialog is on record as soon as it is asked for. The active flag and the listener's count
    // are brought up to date by the callbacks, which is why a run of them comes before each check
    // of the flag.
    m_mgr->RunCallbacks();
    EXPECT_TRUE(m_mgr->IsOverlayActive());
    m_mgr->ActivateOverlay(0);  // open already: nothing
    m_mgr->ActivateOverlayToUser(7);
    EXPECT_EQ(steam::test::LastOverlayDialog(), "Achievements");
    m_mgr->RunCallbacks();
    EXPECT_EQ(listener.opened, 1);
    steam::test::CloseOverlay();
    m_mgr->RunCallbacks();
    EXPECT_FALSE(m_mgr->IsOverlayActive());
    m_mgr->ActivateOverlayToUser(7);
    EXPECT_EQ(steam::test::LastOverlayDialog(), "steamid:7");
    // The listener is a local of this test while the manager lives until TearDown, so the pointer
    // is withdrawn before the listener goes.
    m_mgr->SetOverlayListener(nullptr);
}

TEST_F(SteamWorksMgrTest, AchievementsUnlockOnceTheStatisticsArrived)
{
    XSteamAchievements& achievements = *m_mgr->GetAchievements();
    const XAchievementRecord* first = achievements.GetRecord(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->m_pchApiName, "ACHV_ID_HOLOGRAM_RIDER");
    EXPECT_STREQ(first->m_szName, "Hologram Rider");
    // The 46 records sit at indexes 0 to 45. A record's number is not its index plus one: index 45
    // carries 47.
    ASSERT_NE(achievements.GetRecord(45), nullptr);
    EXPECT_EQ(achievements.GetRecord(45)->m_nNumber, 47);
    EXPECT_EQ(achievements.GetRecord(46), nullptr);

    // Refused because no callbacks have run yet; the statistics arrive with the RunCallbacks()
    // below, after which the same call succeeds.
    EXPECT_FALSE(achievements.Unlock("ACHV_ID_JUMP_KILL"));
    m_mgr->RunCallbacks();
    EXPECT_TRUE(achievements.HasReceivedStats());
    EXPECT_TRUE(achievements.Unlock("ACHV_ID_JUMP_KILL"));

    // The new manager starts with fresh records, so the flag it shows for record 2 has to come
    // back from the services, not from the Unlock() above.
    Start("english");
    m_mgr->RunCallbacks();
    EXPECT_TRUE(m_mgr->GetAchievements()->GetRecord(2)->m_bAchieved);  // ACHV_ID_JUMP_KILL
    EXPECT_FALSE(m_mgr->GetAchievements()->GetRecord(3)->m_bAchieved);
}

TEST_F(SteamWorksMgrTest, BoardsAreNamedByAreaAndMode)
{
    EXPECT_STREQ(Boards().GetBoardName(7, 2).GetText(), "Pier-E");
    // A slot is the area times four plus the mode: 7 * 4 + 2 = 30, and 35 * 4 + 0 = 140 for the
    // total board.
    EXPECT_EQ(XSteamLeaderboards::SlotOf(7, 2), 30);
    EXPECT_STREQ(Boards().GetBoardName(0, 0).GetText(), "Dock");
    EXPECT_STREQ(Boards().GetBoardName(0, 1).GetText(), "Dock-S");
    EXPECT_STREQ(Boards().GetBoardName(0, 3).GetText(), "Dock-B");
    EXPECT_STREQ(Boards().GetBoardName(35, 0).GetText(), "Global");
    EXPECT_EQ(XSteamLeaderboards::SlotOf(35, 0), 140);
    EXPECT_TRUE(Boards().GetBoardName(20, 0).IsEmpty());
    EXPECT_TRUE(Boards().GetBoardName(35, 1).IsEmpty());
}

TEST_F(SteamWorksMgrTest, FindingAllBoardsSumsTheUsersCampaignScoresIntoTheTotal)
{
    const uint64_t me = m_mgr->GetSteamID();
    // The sum takes the user's own scores on mode 0 boards and counts a negative one as nothing:
    // 100 from Market and 0 from Tower make 100, where adding -5 would give 95.
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Market", me, 100, {}));
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Tower", me, -5, {}));
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Dock-S", me, 999, {}));  // not a campaign board
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Dock", 77, 500, {}));     // somebody else's

    Boards().FindAllBoards();
    EXPECT_FALSE(Boards().AreBoardsReady());
    EXPECT_TRUE(Boards().IsSumming());
    Settle();
    EXPECT_TRUE(Boards().AreBoardsReady());
    EXPECT_FALSE(Boards().IsSumming());
    // Every area board has its handle, boards past the areas none, and the total board one.
    for (int slot = 0; slot < 40; ++slot)
        EXPECT_NE(Boards().GetBoardHandle(slot), 0u) << slot;
    EXPECT_EQ(Boards().GetBoardHandle(40), 0u);
    const uint64_t global = Boards().GetBoardHandle(140);
    ASSERT_NE(global, 0u);

    ASSERT_EQ(steam::GetLeaderboardEntryCount(global), 1);
    Boards().RequestUserEntry(35, 0);
    Settle();
    EXPECT_EQ(Boards().GetUserBoardScore(false), 100);
    std::ifstream summary(SummaryFile(), std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(summary)), std::istreambuf_iterator<char>());
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first byte.
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00", 4));
}

TEST_F(SteamWorksMgrTest, AUserWithoutCampaignScoresPostsNothing)
{
    // The user's only score is negative, so the sum is 0: the total board gets no entry and no
    // summary file is written.
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Market", m_mgr->GetSteamID(), -5, {}));
    Boards().FindAllBoards();
    Settle();
    EXPECT_TRUE(Boards().AreBoardsReady());
    EXPECT_EQ(steam::GetLeaderboardEntryCount(Boards().GetBoardHandle(140)), 0);
    EXPECT_FALSE(std::filesystem::exists(SummaryFile()));
}

TEST_F(SteamWorksMgrTest, ACampaignUploadAlsoPostsTheTotalBoardValue)
{
    Boards().FindTotalBoard();
    Settle();
    XLeaderboardUploadDetails details;
    details.m_nTotalScore = 4200;
    details.m_nTimeMs = 61000;
    details.m_nScabRatio = 7500;
    details.m_nCombo = 9;
    details.m_nStars = 3;
    details.m_nDifficulty = 2;
    // The area board is found for the request first.
    Boards().RequestUserEntry(0, 0);
    Settle();
    // On a campaign board the entry's score is m_nTotalScore, 4200, and the third argument, 9000,
    // goes to the total board. In mode 2 the third argument, 333, is itself the board's score.
    Boards().UploadScore(0, 0, 9000, details);
    EXPECT_EQ(Boards().GetPendingKind(), XSteamLeaderboards::PENDING_UPLOAD);
    Settle();
    Boards().RequestUserEntry(7, 2);
    Settle();
    Boards().UploadScore(7, 2, 333, details);  // an attack-mode upload goes to its board only
    Settle();

    Boards().RequestEntries(0, 0, 1, 1);
    Settle();
    ASSERT_EQ(Boards().GetRowCount(), 1);
    XLeaderboardRow row;
    ASSERT_TRUE(Boards().GetEntry(0, row));
    EXPECT_EQ(row.m_nScore, 4200);
    EXPECT_EQ(row.m_fTime, 61000.0);
    // The upload's ratio counts ten-thousandths, so 7500 reads back as 0.75; the time stays in
    // milliseconds.
    EXPECT_DOUBLE_EQ(row.m_fScabRatio, 0.75);
    EXPECT_EQ(row.m_nCombo, 9);
    EXPECT_EQ(row.m_nStars, 3);
    EXPECT_EQ(row.m_nDifficulty, 2);
    EXPECT_FALSE(Boards().GetEntry(1, row));

    Boards().RequestUserEntry(0, 0);  // the board's entry, then the total board's
    Settle();
    EXPECT_EQ(Boards().GetUserBoardScore(true), 4200);
    EXPECT_EQ(Boards().GetUserBoardScore(false), 9000);
    Boards().RequestUserEntry(7, 2);
    Settle();
    EXPECT_EQ(Boards().GetUserBoardScore(true), 333);
    EXPECT_EQ(Boards().GetUserBoardScore(false), 9000);  // sub-board 2 reads its board only
}

TEST_F(SteamWorksMgrTest, EntryRequestsCutTheirRowsAndNameTheUsers)
{
    for (int i = 0; i < 120; ++i) {
        const uint64_t user = 5000 + i;
        const std::string name = i == 0 ? "ABCDEFGHIJKLMNOPQRST" : "user" + std::to_string(i);
        ASSERT_TRUE(steam::test::SeedUser(user, name.c_str(), true));
        // User i holds rank i + 1 with score 10000 - i, so rank 40 is i = 39 with 9961. The
        // manager's own user, at -20, comes last at rank 121.
        ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Dock", user, 10000 - i, {1, 2, 3, 4}));
    }
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Dock", m_mgr->GetSteamID(), -20, {}));

    Boards().RequestEntries(0, 0, 1, 40);  // ranks 40 to 51
    Settle();
    ASSERT_EQ(Boards().GetRowCount(), 12);
    XLeaderboardRow row;
    ASSERT_TRUE(Boards().GetEntry(0, row));
    EXPECT_EQ(row.m_nGlobalRank, 40);
    EXPECT_EQ(row.m_nScore, 10000 - 39);
    EXPECT_EQ(row.m_fTime, 0.0);  // four details: not a campaign record
    ASSERT_TRUE(Boards().GetEntry(11, row));
    EXPECT_EQ(row.m_nGlobalRank, 51);

    Boards().RequestEntries(0, 0, 2, 0);
    Settle();
    // The count takes in the 120 seeded users and the user's own entry, while the rows stop at
    // 100.
    EXPECT_EQ(Boards().GetFriendsCount(), 121);
    EXPECT_EQ(Boards().GetRowCount(), 100);
    ASSERT_TRUE(Boards().GetEntry(0, row));
    EXPECT_STREQ(row.m_szName, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(Boards().GetUserScore(), 0);  // the user's row is past the hundred

    Boards().RequestEntries(0, 0, 0, 0);  // around the user: the last twelve
    Settle();
    // The user is last, so no rows can follow theirs, and the page holds 7 where the ranked page
    // above held 12.
    EXPECT_EQ(Boards().GetRowCount(), 7);
    EXPECT_EQ(Boards().GetUserScore(), -20);
    Boards().RequestUserEntry(0, 0);
    Settle();
    EXPECT_EQ(Boards().GetUserBoardScore(true), 0);  // negative scores read as 0
}

TEST_F(SteamWorksMgrTest, AttachmentsShareAndDownloadAsTheirRecord)
{
    Boards().RequestUserEntry(7, 0);
    Settle();
    XLeaderboardUploadDetails details;
    details.m_nTotalScore = 10;
    Boards().UploadScore(7, 0, 10, details);
    Settle();
    int32_t record[35];
    // The values run from -7 to 33993 and no two are equal, so a lost, swapped or cut-off number
    // shows at its index.
    for (int i = 0; i < 35; ++i)
        record[i] = i * 1000 - 7;
    ASSERT_TRUE(Boards().HasCloudSpace());
    ASSERT_TRUE(Boards().ShareAttachment(7, record));
    EXPECT_EQ(Boards().GetPendingKind(), XSteamLeaderboards::PENDING_SHARE);
    Settle();
    EXPECT_FALSE(Boards().ShareAttachment(20, record));  // no area, no file
    EXPECT_FALSE(std::filesystem::exists(m_folder.Posix("Kelsu/Pier")));

    Boards().RequestEntries(7, 0, 1, 1);
    Settle();
    XLeaderboardRow row;
    ASSERT_TRUE(Boards().GetEntry(0, row));
    ASSERT_NE(row.m_nAttachment, 0u);
    ASSERT_TRUE(Boards().DownloadAttachment(row.m_nAttachment));
    Settle();
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(Boards().GetAttachmentRecord()[i], i * 1000 - 7) << i;
}

} // namespace
