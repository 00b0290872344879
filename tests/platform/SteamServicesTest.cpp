/*
 * Checks the steam:: functions as a client uses them, and the byte format of the store in which
 * they keep their data. The fixture opens a session on a temporary folder; requests return a
 * handle and their answers come only when the callbacks run, so Await sets a handler first and
 * runs the callbacks next. Shutdown followed by Open on the same folder plays a restart and shows
 * what the store kept. The store tests need no session: they encode a sample, change bytes and
 * decode it again.
 */
#include "platform/steam/SteamServices.h"
#include "platform/steam/SteamStore.h"
#include "platform/steam/SteamTestApi.h"

#include "support/RecordingMessageSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Googletest builds a new fixture object for each test, so each has its own folder and store,
// while the steam:: session belongs to the whole process and has to be opened and closed around
// the test.
class SteamServicesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Open()); }
    void TearDown() override
    {
        // Shutdown comes first because it turns calls still waiting into failures, and the run
        // after it delivers them.
        steam::Shutdown();
        steam::RunCallbacks();  // nothing of this test reaches the next
    }

    bool Open(bool enabled = true)
    {
        steam::Options options;
        options.enabled = enabled;
        options.userFolder = m_folder.Path();
        options.personaName = "Tester";
        options.language = "german";
        return steam::Init(options);
    }
    std::string StorePath() const { return m_folder.Posix(steam::kStoreFileName); }

    // Runs the callbacks until the call's result arrives; its payload, or a default one.
    template <class T>
    T Await(steam::CallHandle call)
    {
        T got{};
        bool arrived = false;
        // The handler captures the locals by reference, so it counts on the single run below to
        // deliver the answer before Await returns. A payload whose own result code reports an
        // error still counts as arrived; only the failure flag does not.
        steam::SetCallResult<T>(call, [&](const T& result, bool failed) {
            arrived = !failed;
            got = result;
        });
        steam::RunCallbacks();
        EXPECT_TRUE(arrived);
        return got;
    }
    uint64_t Board(const char* name) { return Await<steam::LeaderboardFindResult>(steam::FindLeaderboard(name)).board; }

    TempFolder m_folder;
};

TEST_F(SteamServicesTest, TheLocalUserIsStableAcrossRunsAndTheLanguageIsASetting)
{
    EXPECT_TRUE(steam::IsUserLoggedOn());
    const uint64_t id = steam::GetSteamID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(steam::GetPersonaName(), "Tester");
    EXPECT_STREQ(steam::GetCurrentGameLanguage(), "german");
    EXPECT_NE(steam::GetAppID(), 0u);

    steam::Shutdown();
    EXPECT_FALSE(steam::IsUserLoggedOn());
    EXPECT_EQ(steam::GetSteamID(), 0u);
    // Open passes no id, so getting the old one back shows that it was kept in the folder.
    ASSERT_TRUE(Open());
    EXPECT_EQ(steam::GetSteamID(), id);
}

TEST_F(SteamServicesTest, TurnedOffOrWithoutAFolderNoUserIsLoggedOn)
{
    steam::Shutdown();
    EXPECT_FALSE(Open(false));
    EXPECT_FALSE(steam::IsUserLoggedOn());
    EXPECT_EQ(steam::FindLeaderboard("Dock"), steam::kInvalidCall);
    EXPECT_FALSE(steam::FileWrite("a", "x", 1));

    steam::Options options;
    options.userFolder = m_folder.Posix("missing");
    EXPECT_FALSE(steam::Init(options));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Posix("missing")));
    options.userFolder = "";
    EXPECT_FALSE(steam::Init(options));
}

TEST_F(SteamServicesTest, AnswersArriveOnlyWhenTheCallbacksRun)
{
    int received = 0;
    const steam::CallbackId id = steam::Listen<steam::UserStatsReceived>([&](const steam::UserStatsReceived& stats) {
        EXPECT_EQ(stats.gameId, steam::GetAppID());
        EXPECT_EQ(stats.result, steam::kResultOK);
        ++received;
    });
    ASSERT_TRUE(steam::RequestCurrentStats());
    EXPECT_EQ(received, 0);
    steam::RunCallbacks();
    EXPECT_EQ(received, 1);
    steam::RunCallbacks();
    EXPECT_EQ(received, 1);

    // An answer queued while the callbacks run waits for the next run.
    const steam::CallbackId again = steam::Listen<steam::UserStatsReceived>(
        [&](const steam::UserStatsReceived&) { steam::RequestCurrentStats(); });
    // Both listeners hear this answer: received goes to 2, and the second listener queues another
    // request. Delivering that one in the same run would let a listener that asks again keep the
    // run going without end. With it removed, the next run brings received to 3.
    steam::RequestCurrentStats();
    steam::RunCallbacks();
    EXPECT_EQ(received, 2);
    steam::Unlisten(again);
    steam::RunCallbacks();
    EXPECT_EQ(received, 3);
    // TearDown runs the callbacks after the locals of the test body are gone, so a listener that
    // captured them by reference has to be removed here.
    steam::Unlisten(id);
}

TEST_F(SteamServicesTest, AListenerRemovedByAnEarlierOneHearsNothing)
{
    int second = 0;
    steam::CallbackId secondId = 0;
    // The lambda takes secondId by reference because the id is assigned only after this listener
    // is registered. The first listener is called first and removes the second during the same
    // delivery, which must then skip it.
    const steam::CallbackId first =
        steam::Listen<steam::GameOverlayActivated>([&](const steam::GameOverlayActivated&) { steam::Unlisten(secondId); });
    secondId = steam::Listen<steam::GameOverlayActivated>([&](const steam::GameOverlayActivated&) { ++second; });
    steam::ActivateGameOverlay("Friends");
    steam::RunCallbacks();
    EXPECT_EQ(second, 0);
    steam::Unlisten(first);
}

TEST_F(SteamServicesTest, TheOverlayOpensAndClosesThroughItsCallback)
{
    std::vector<int> states;
    const steam::CallbackId id = steam::Listen<steam::GameOverlayActivated>(
        [&](const steam::GameOverlayActivated& overlay) { states.push_back(overlay.active); });
    // Opening and closing each queue one callback, so a single run delivers both in order, active
    // 1 and then 0.
    ASSERT_TRUE(steam::ActivateGameOverlay("Achievements"));
    EXPECT_EQ(steam::test::LastOverlayDialog(), "Achievements");
    steam::test::CloseOverlay();
    steam::RunCallbacks();
    EXPECT_EQ(states, (std::vector<int>{1, 0}));
    ASSERT_TRUE(steam::ActivateGameOverlayToUser("steamid", 42));
    EXPECT_EQ(steam::test::LastOverlayDialog(), "steamid:42");
    steam::Unlisten(id);
}

TEST_F(SteamServicesTest, AchievementsAndStatisticsAreKeptWhenStored)
{
    std::vector<std::string> stored;
    int statsStored = 0;
    const steam::CallbackId a = steam::Listen<steam::UserAchievementStored>(
        [&](const steam::UserAchievementStored& achievement) { stored.push_back(achievement.name); });
    const steam::CallbackId b =
        steam::Listen<steam::UserStatsStored>([&](const steam::UserStatsStored& s) { statsStored += s.result; });

    // Starts as true so that the check below proves the call wrote false.
    bool achieved = true;
    ASSERT_TRUE(steam::GetAchievement("ACHV_ID_JUMP_KILL", &achieved));
    EXPECT_FALSE(achieved);
    ASSERT_TRUE(steam::SetAchievement("ACHV_ID_JUMP_KILL"));
    // Setting it a second time succeeds but is not reported twice: the list of stored names gets
    // one entry.
    ASSERT_TRUE(steam::SetAchievement("ACHV_ID_JUMP_KILL"));
    ASSERT_TRUE(steam::SetStat("kills", 7));
    ASSERT_TRUE(steam::StoreStats());
    steam::RunCallbacks();
    EXPECT_EQ(stored, std::vector<std::string>{"ACHV_ID_JUMP_KILL"});
    EXPECT_EQ(statsStored, steam::kResultOK);

    steam::Shutdown();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(steam::GetAchievement("ACHV_ID_JUMP_KILL", &achieved));
    EXPECT_TRUE(achieved);
    int32_t kills = 0;
    ASSERT_TRUE(steam::GetStat("kills", &kills));
    EXPECT_EQ(kills, 7);
    steam::Unlisten(a);
    steam::Unlisten(b);
}

TEST_F(SteamServicesTest, FindingABoardAlwaysSucceedsAndGivesTheSameBoardByName)
{
    const steam::CallHandle call = steam::FindLeaderboard("Dock");
    ASSERT_NE(call, steam::kInvalidCall);
    const steam::LeaderboardFindResult found = Await<steam::LeaderboardFindResult>(call);
    EXPECT_EQ(found.found, 1);
    EXPECT_NE(found.board, 0u);
    EXPECT_EQ(Board("Dock"), found.board);
    EXPECT_NE(Board("Dock-S"), found.board);
    EXPECT_EQ(steam::GetLeaderboardName(found.board), "Dock");
    EXPECT_EQ(steam::GetLeaderboardEntryCount(found.board), 0);
}

// 20 seeded users with scores 1000, 990, ...; every third a friend.
class SteamLeaderboardTest : public SteamServicesTest {
protected:
    // The base SetUp goes first because the seeds go into the session it opens. The entries take
    // ranks 1 to 20, from 1000 points for i = 0 down to 810 for i = 19.
    void SetUp() override
    {
        SteamServicesTest::SetUp();
        for (int i = 0; i < 20; ++i) {
            const uint64_t user = 1000 + i;
            ASSERT_TRUE(steam::test::SeedUser(user, ("user" + std::to_string(i)).c_str(), i % 3 == 0));
            ASSERT_TRUE(steam::test::SeedLeaderboardEntry("Dock", user, 1000 - 10 * i, {i, i * 2}));
        }
        m_board = Board("Dock");
    }

    // Start and end are ranks counted from 1 for Global and offsets from the user's row for
    // AroundUser, both ends included. Null and 0 for the details read the entry without them.
    std::vector<int32_t> Scores(steam::LeaderboardRequest request, int start, int end)
    {
        const steam::LeaderboardScoresDownloaded got =
            Await<steam::LeaderboardScoresDownloaded>(steam::DownloadLeaderboardEntries(m_board, request, start, end));
        std::vector<int32_t> scores;
        for (int i = 0; i < got.count; ++i) {
            steam::LeaderboardEntry entry;
            EXPECT_TRUE(steam::GetDownloadedLeaderboardEntry(got.entries, i, &entry, nullptr, 0));
            scores.push_back(entry.score);
        }
        return scores;
    }
    steam::LeaderboardScoreUploaded Upload(int32_t score, steam::LeaderboardUpload method)
    {
        const int32_t details[5] = {61000, 2500, 3, 2, 1};
        return Await<steam::LeaderboardScoreUploaded>(steam::UploadLeaderboardScore(m_board, method, score, details, 5));
    }

    uint64_t m_board = 0;
};

TEST_F(SteamLeaderboardTest, RequestsAnswerTheirRanges)
{
    EXPECT_EQ(Scores(steam::LeaderboardRequest::Global, 1, 3), (std::vector<int32_t>{1000, 990, 980}));
    // The range is cut to the entries there are: ranks 19 and 20 hold 820 and 810. A range that
    // starts past rank 20 gives an empty answer, not a failed call.
    EXPECT_EQ(Scores(steam::LeaderboardRequest::Global, 19, 40), (std::vector<int32_t>{820, 810}));
    EXPECT_TRUE(Scores(steam::LeaderboardRequest::Global, 30, 40).empty());
    // Without an entry of the user, there is nothing around it.
    EXPECT_TRUE(Scores(steam::LeaderboardRequest::AroundUser, -6, 5).empty());

    const steam::LeaderboardScoreUploaded uploaded = Upload(905, steam::LeaderboardUpload::KeepBest);
    EXPECT_EQ(uploaded.success, 1);
    EXPECT_EQ(uploaded.scoreChanged, 1);
    // A previous rank of 0 means the user had no entry. Ten seeded scores, 1000 to 910, are above
    // 905, which makes the new rank 11.
    EXPECT_EQ(uploaded.globalRankPrevious, 0);
    EXPECT_EQ(uploaded.globalRankNew, 11);
    // Rank 11: six above, five below, twelve rows.
    const std::vector<int32_t> around = Scores(steam::LeaderboardRequest::AroundUser, -6, 5);
    // Offsets -6 to 5 around rank 11 cover ranks 5 to 16. Rank 5 is 960, index 6 is the user's own
    // row, and 860 is at rank 16 because the new entry moved it down by one.
    ASSERT_EQ(around.size(), 12u);
    EXPECT_EQ(around.front(), 960);
    EXPECT_EQ(around[6], 905);
    EXPECT_EQ(around.back(), 860);
    // The user and the seven friends (users 0, 3, ..., 18).
    EXPECT_EQ(Scores(steam::LeaderboardRequest::Friends, 0, 0),
              (std::vector<int32_t>{1000, 970, 940, 910, 905, 880, 850, 820}));
}

TEST_F(SteamLeaderboardTest, UploadsKeepTheBestUnlessForcedAndSurviveARestart)
{
    EXPECT_EQ(Upload(905, steam::LeaderboardUpload::KeepBest).scoreChanged, 1);
    // With KeepBest a lower score is a success that changes nothing: the entry stays at 905 and
    // the answer gives its rank.
    const steam::LeaderboardScoreUploaded lower = Upload(100, steam::LeaderboardUpload::KeepBest);
    EXPECT_EQ(lower.success, 1);
    EXPECT_EQ(lower.scoreChanged, 0);
    EXPECT_EQ(lower.globalRankNew, 11);
    // An equal score set later ranks below the one that was there first.
    EXPECT_EQ(Upload(990, steam::LeaderboardUpload::KeepBest).globalRankNew, 3);
    EXPECT_EQ(Upload(100, steam::LeaderboardUpload::ForceUpdate).globalRankNew, 21);

    steam::Shutdown();
    ASSERT_TRUE(Open());
    m_board = Board("Dock");
    EXPECT_EQ(steam::GetLeaderboardEntryCount(m_board), 21);
    const steam::LeaderboardScoresDownloaded got = Await<steam::LeaderboardScoresDownloaded>(
        steam::DownloadLeaderboardEntries(m_board, steam::LeaderboardRequest::AroundUser, 0, 0));
    ASSERT_EQ(got.count, 1);
    steam::LeaderboardEntry entry;
    // Room for three details while the entry has five: the call fills these three and still
    // reports detailCount 5, so a caller can tell that its buffer was short.
    int32_t details[3] = {};
    ASSERT_TRUE(steam::GetDownloadedLeaderboardEntry(got.entries, 0, &entry, details, 3));
    EXPECT_EQ(entry.user, steam::GetSteamID());
    EXPECT_EQ(entry.score, 100);
    EXPECT_EQ(entry.globalRank, 21);
    EXPECT_EQ(entry.detailCount, 5);
    EXPECT_EQ(details[0], 61000);
    EXPECT_EQ(details[2], 3);
    EXPECT_FALSE(steam::GetDownloadedLeaderboardEntry(got.entries, 1, &entry, details, 3));
    EXPECT_FALSE(steam::GetDownloadedLeaderboardEntry(got.entries, -1, &entry, details, 3));
}

// Bad arguments are refused in the call itself, so no handler would ever hear of them and callers
// have to test for kInvalidCall. The pending count of 0 shows that nothing was queued; SetUp has
// already consumed its own answer.
TEST_F(SteamLeaderboardTest, MisuseIsRefusedWithoutAnAnswer)
{
    const int32_t details[65] = {};
    EXPECT_EQ(steam::UploadLeaderboardScore(m_board, steam::LeaderboardUpload::KeepBest, 1, details, 65),
              steam::kInvalidCall);
    EXPECT_EQ(steam::UploadLeaderboardScore(m_board, steam::LeaderboardUpload::KeepBest, 1, nullptr, 2),
              steam::kInvalidCall);
    EXPECT_EQ(steam::UploadLeaderboardScore(999, steam::LeaderboardUpload::KeepBest, 1, nullptr, 0),
              steam::kInvalidCall);
    EXPECT_EQ(steam::DownloadLeaderboardEntries(0, steam::LeaderboardRequest::Global, 1, 10), steam::kInvalidCall);
    EXPECT_EQ(steam::FindLeaderboard(""), steam::kInvalidCall);
    EXPECT_EQ(steam::PendingCallbackCount(), 0u);
}

TEST_F(SteamServicesTest, SharedFilesDownloadAndAttachToEntries)
{
    const std::string clip(140, 'c');
    // A name is a key inside the store, never a path on this machine.
    ASSERT_TRUE(steam::FileWrite("..\\..\\Dock.clip", clip.data(), static_cast<int32_t>(clip.size())));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Posix("Dock.clip")));
    EXPECT_TRUE(steam::FileExists("..\\..\\Dock.clip"));

    uint64_t total = 0;
    uint64_t available = 0;
    ASSERT_TRUE(steam::GetQuota(&total, &available));
    // Only the content counts against the quota, not the name.
    EXPECT_EQ(total - available, 140u);

    const steam::RemoteStorageFileShareResult shared =
        Await<steam::RemoteStorageFileShareResult>(steam::FileShare("..\\..\\Dock.clip"));
    ASSERT_EQ(shared.result, steam::kResultOK);
    // An unknown name still gives a valid call; the error comes in the payload, with no I/O
    // failure.
    EXPECT_EQ(Await<steam::RemoteStorageFileShareResult>(steam::FileShare("missing")).result, steam::kResultFileNotFound);

    const uint64_t board = Board("Dock");
    EXPECT_FALSE(steam::AttachLeaderboardUGC(board, shared.file));  // no entry of the user yet
    Await<steam::LeaderboardScoreUploaded>(
        steam::UploadLeaderboardScore(board, steam::LeaderboardUpload::KeepBest, 5, nullptr, 0));
    ASSERT_TRUE(steam::AttachLeaderboardUGC(board, shared.file));

    const steam::LeaderboardScoresDownloaded got = Await<steam::LeaderboardScoresDownloaded>(
        steam::DownloadLeaderboardEntries(board, steam::LeaderboardRequest::Global, 1, 1));
    steam::LeaderboardEntry entry;
    ASSERT_TRUE(steam::GetDownloadedLeaderboardEntry(got.entries, 0, &entry, nullptr, 0));
    EXPECT_EQ(entry.file, shared.file);
    const steam::RemoteStorageDownloadUGCResult download =
        Await<steam::RemoteStorageDownloadUGCResult>(steam::UGCDownload(entry.file));
    ASSERT_EQ(download.result, steam::kResultOK);
    EXPECT_EQ(download.size, 140);
    char read[200] = {};
    // Reads stop at the end of the file: from offset 100, 40 of the 140 bytes are left although
    // the buffer holds 200, and from offset 140 there are none.
    EXPECT_EQ(steam::UGCRead(entry.file, read, sizeof(read), 100), 40);
    EXPECT_EQ(std::string(read, 40), std::string(40, 'c'));
    EXPECT_EQ(steam::UGCRead(entry.file, read, sizeof(read), 140), 0);
    EXPECT_EQ(Await<steam::RemoteStorageDownloadUGCResult>(steam::UGCDownload(12345)).result,
              steam::kResultFileNotFound);

    // As large as the whole quota, so it cannot fit beside the 140 bytes already stored.
    const std::string big(steam::kRemoteStorageQuota, 'b');
    EXPECT_FALSE(steam::FileWrite("big", big.data(), static_cast<int32_t>(big.size())));
}

TEST_F(SteamServicesTest, CallsStillWaitingAtShutdownHearAnIoFailure)
{
    // Two flags tell a handler that never ran from one that ran without the failure flag.
    bool failed = false;
    bool heard = false;
    steam::SetCallResult<steam::LeaderboardFindResult>(steam::FindLeaderboard("Dock"),
                                                       [&](const steam::LeaderboardFindResult&, bool ioFailure) {
                                                           heard = true;
                                                           failed = ioFailure;
                                                       });
    steam::Shutdown();
    steam::RunCallbacks();
    EXPECT_TRUE(heard);
    EXPECT_TRUE(failed);
}

TEST_F(SteamServicesTest, ACancelledCallsResultIsDropped)
{
    bool heard = false;
    const steam::CallHandle call = steam::FindLeaderboard("Dock");
    steam::SetCallResult<steam::LeaderboardFindResult>(call,
                                                       [&](const steam::LeaderboardFindResult&, bool) { heard = true; });
    // Cancelling between the request and the run has to drop the handler, which matters to callers
    // whose captured state ends before the answer comes.
    steam::CancelCallResult(call);
    steam::RunCallbacks();
    EXPECT_FALSE(heard);
}

// A store with one field of each kind, as bytes.
std::string SampleStore()
{
    steam::StoreData data;
    data.userId = 0x0110000100000042ull;
    data.personaName = "Tester";
    data.users.push_back({7, "seven", true});
    data.achievements.push_back({"ACHV_ID_JUMP_KILL", true});
    data.stats.push_back({"kills", -3});
    steam::StoreBoard board;
    board.name = "Dock";
    board.entries.push_back({7, 99, {1, 2, 3}, 0, 4});
    data.boards.push_back(board);
    data.files.push_back({"Dock.clip", std::string(140, 'x'), 3});
    data.nextShare = 4;
    data.nextOrder = 5;
    return steam::EncodeStore(data);
}

// Replaces the payload's check so that a change inside it reaches the payload's own checks.
std::string Rechecked(std::string bytes)
{
    // The payload begins at byte 16, after a four-byte mark, the version at 4, the payload size at
    // 8 and the check at 12. The CRC-32 covers the payload alone and is written lowest byte first:
    // 0x11223344 becomes 44 33 22 11.
    const uint32_t check = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 16), static_cast<uInt>(bytes.size() - 16)));
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = static_cast<char>(check >> (8 * i));
    return bytes;
}

TEST(SteamStore, RoundTripsEveryField)
{
    const std::string bytes = SampleStore();
    steam::StoreData data;
    std::string why;
    ASSERT_TRUE(steam::DecodeStore(bytes, data, why)) << why;
    EXPECT_EQ(data.userId, 0x0110000100000042ull);
    ASSERT_EQ(data.boards.size(), 1u);
    EXPECT_EQ(data.boards[0].entries[0].details, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(data.stats[0].value, -3);
    EXPECT_EQ(data.files[0].shared, 3u);
    // Encoding again has to give the same bytes, which also covers the fields not compared above,
    // such as names and flags.
    EXPECT_EQ(steam::EncodeStore(data), bytes);
}

TEST(SteamStore, RefusesDamagedStoresAndLeavesTheOutputAlone)
{
    const std::string good = SampleStore();
    std::string wrongVersion = good;
    wrongVersion[4] = 2;
    std::string flipped = good;
    // This byte lies in the payload, and the check is left as it was, so it no longer matches.
    flipped[good.size() - 20] ^= 0x40;
    std::string bigCount = good;
    // Byte 34: 16 of header, 8 of id, 4 of name length and the 6 letters of Tester. The count
    // becomes at least 127 while the bytes of one user follow.
    bigCount[16 + 8 + 4 + 6] = '\x7f';  // the user count, after the id and the persona name
    std::string longer = good + "z";
    longer[8] = static_cast<char>(longer[8] + 1);  // the payload size takes the extra byte
    std::string badFlag = good;
    // Byte 55: from the count at 34, go past 4 bytes of count, 8 of id, 4 of name length and the 5
    // letters of seven.
    badFlag[16 + 8 + 4 + 6 + 4 + 8 + 4 + 5] = 2;  // the first user's friend flag
    // Changes to the header need no new check, as it does not cover them. The last three cases get
    // one, or the check would refuse them before the rule they are meant to reach.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 10)},
        {"not a store", "XSTO" + good.substr(4)},
        {"another version", wrongVersion},
        {"cut short", good.substr(0, good.size() - 1)},
        {"bytes after it", good + "x"},
        {"a changed byte", flipped},
        {"a count past the store", Rechecked(bigCount)},
        {"a flag that is not 0 or 1", Rechecked(badFlag)},
        {"bytes after the payload", Rechecked(longer)},
    };
    for (const auto& c : cases) {
        steam::StoreData data;
        // A value already in the output shows that a refused decode does not write over it.
        data.personaName = "kept";
        std::string why;
        EXPECT_FALSE(steam::DecodeStore(c.bytes, data, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(data.personaName, "kept") << c.what;
    }
}

TEST_F(SteamServicesTest, ADamagedStoreIsRefusedWithAMessageAndLeftUntouched)
{
    // Closed so that the next Open has to read the altered file. A size above 16 means there is a
    // payload; changing its last byte leaves the header intact, so the message must speak of the
    // check.
    steam::Shutdown();
    std::string bytes = ReadBytes(StorePath());
    ASSERT_GT(bytes.size(), 16u);
    bytes[bytes.size() - 1] ^= 1;
    WriteBytes(StorePath(), bytes);

    RecordingMessageSink sink;
    EXPECT_FALSE(Open());
    EXPECT_FALSE(steam::IsUserLoggedOn());
    ASSERT_EQ(sink.Boxes().size(), 1u);
    EXPECT_NE(sink.Boxes()[0].text.find(steam::kStoreFileName), std::string::npos);
    EXPECT_NE(sink.Boxes()[0].text.find("check"), std::string::npos);
    EXPECT_FALSE(steam::SetAchievement("ACHV_ID_JUMP_KILL"));
    EXPECT_EQ(ReadBytes(StorePath()), bytes);
}

// A process killed while it writes the store leaves the old store or the new one, whole.
TEST_F(SteamServicesTest, AStoreWriterKilledAtAnyMomentLeavesAWholeStore)
{
    std::mt19937 moments(20261219);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop and so never returns into googletest; only the kill
            // ends it. The two contents differ in length and letter, so a mixed or cut file
            // matches neither.
            for (uint32_t i = 0;; ++i) {
                const std::string clip((i % 2) ? 3000 : 1000, (i % 2) ? 'b' : 'a');
                steam::FileWrite("clip", clip.data(), static_cast<int32_t>(clip.size()));
            }
        }
        usleep(std::uniform_int_distribution<int>(200, 30000)(moments));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the store is read, or it could still be writing.
        ASSERT_EQ(waitpid(child, &status, 0), child);

        steam::StoreData data;
        std::string why;
        ASSERT_TRUE(steam::DecodeStore(ReadBytes(StorePath()), data, why)) << "round " << round << ": " << why;
        // A child killed before its first write in the first round leaves no clip; the loop then
        // has nothing to compare, and the decode above is the whole test.
        for (const steam::StoreFile& file : data.files) {
            const bool old = file.data == std::string(1000, 'a');
            const bool fresh = file.data == std::string(3000, 'b');
            EXPECT_TRUE(old || fresh) << "round " << round;
        }
    }
    steam::Shutdown();
    ASSERT_TRUE(Open());  // and the next run opens it, leaving no temporaries behind
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

} // namespace
