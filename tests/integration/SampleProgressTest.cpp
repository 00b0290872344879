// The Dock played to its end and its progress kept: the sample loaded headless, the local player
// scores, the level ends through the rules' EndLevel, and its result goes into the player's
// profile block. The four user-data slots are saved by polling and the score goes to the Dock's
// board and then to "Global"; a second start over the same user folder (a new profile block, a
// new Steam manager) reads back the same progress, settings and award.

#include "SampleWorld.h"

#include "app/XEngineLeaderboardAreas.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XGameRules.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamWorksMgr.h"
#include "objects/XObjectRegistry.h"
#include "platform/steam/SteamServices.h"
#include "platform/steam/SteamTestApi.h"
#include "support/NullActorHost.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>

namespace {

constexpr int kScore = 1250;

// The Steam manager published as the engine publishes it, with the scene's areas as boards.
struct PublishedSteam {
    PublishedSteam() : previous(std::exchange(g_pSteamWorksMgr, &mgr)) { ok = mgr.Init(true, "english", &areas); }
    ~PublishedSteam() { g_pSteamWorksMgr = previous; }
    XSteamLeaderboards& Boards() { return *mgr.GetLeaderboards(); }
    // Frames of callbacks until the boards have nothing left to do.
    void Settle()
    {
        for (int frame = 0; frame < 1000; ++frame) {
            mgr.RunCallbacks();
            if (Boards().GetPendingKind() == XSteamLeaderboards::PENDING_NONE && !Boards().IsSumming() &&
                steam::PendingCallbackCount() == 0)
                return;
        }
        ADD_FAILURE() << "the boards never settled";
    }

    XEngineLeaderboardAreas areas;
    XSteamWorksMgr mgr;
    XSteamWorksMgr* previous;
    bool ok = false;
};

// A local player in a party of its own with the profile block as its profile, and the game
// manager of a campaign level in play.
struct Campaign {
    Campaign()
    {
        host.gameMode = XActorHost::kSinglePlayer;
        g_pParty = &party;
        g_pGameMgr = &game;
        g_pUserDataSystem = &slots;
        slots.AddStandardSlots();
        player = new XPlayerUser(true);
        party.AddPlayer(player);   // the party's child
        block.Initialize(true);
        block.SetOwner(player);
        player->SetProfile(&block);
        game.SetGameMode(XGameMgr::MODE_SINGLE);
        game.CreateRules();
        game.SetGameState(XGameMgr::STATE_PLAYING);
    }
    ~Campaign()
    {
        player->SetProfile(nullptr);
        block.SetOwner(nullptr);
        party.RemovePlayer(player);
        g_pUserDataSystem = nullptr;
        g_pGameMgr = nullptr;
        g_pParty = nullptr;
    }
    // Polls each slot's save to its end: the settings, then the player's three progress steps.
    void SaveAll()
    {
        ASSERT_TRUE(block.StartSave(XProfileData::SLOT_SETTINGS));
        bool saved = false;
        while (!block.FinishSave(&saved)) {
        }
        EXPECT_TRUE(saved);
        XPlayerUser::BeginProfileSave();
        int polls = 0;
        while (!XPlayerUser::StepProfileSave() && polls < 100)
            ++polls;
        EXPECT_GE(polls, 3);   // each step waits at least one poll
        EXPECT_LT(polls, 100);
    }
    void LoadAll()
    {
        block.StartLoad(XProfileData::SLOT_SETTINGS);
        while (!block.FinishLoad()) {
        }
        XPlayerUser::BeginProfileLoad();
        int polls = 0;
        while (!XPlayerUser::StepProfileLoad() && polls < 100)
            ++polls;
        EXPECT_LT(polls, 100);
    }

    NullActorHost host;
    XParty party;
    XGameMgrWin32 game;
    Win32UserDataSystem slots;
    XProfileData block;
    XPlayerUser* player = nullptr;
};

}  // namespace

TEST(SampleProgress, TheDocksResultIsSavedUploadedAndReadBackByASecondStart)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_DOCUMENTS_DIR", folder.Posix("documents"));
    std::filesystem::create_directories(folder.Posix("documents"));
    XObjectRegistry::Scope registry;
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    const int dock = world.Scene().FindAreaIndex("Dock");
    ASSERT_GE(dock, 0);

    {
        PublishedSteam steam;
        ASSERT_TRUE(steam.ok);
        steam.mgr.RunCallbacks();   // the statistics arrive: awards can unlock
        Campaign run;
        run.player->AddScore(SCORE_CATEGORY_TIME, kScore, false);
        ASSERT_EQ(run.player->GetStats().totalScore, kScore);
        world.Step(3);

        // The level ends through its rules, as the script function EndLevel ends it.
        run.game.GetRules()->EndLevel();
        EXPECT_EQ(run.game.GetGameState(), XGameMgr::STATE_LEVEL_OVER);
        EXPECT_TRUE(run.party.IsLevelOver());
        run.block.GetSinglePlayer().StoreLevelResult(dock);
        run.block.GetSettings().fieldOfView = 95;
        XAward* award = run.block.GetAwards().FindAward(AWARD_ACHV_DOUBLE_KILL);
        ASSERT_NE(award, nullptr);
        award->AddProgress(1, false);
        ASSERT_TRUE(award->IsEarned());
        bool achieved = false;
        ASSERT_TRUE(steam::GetAchievement("AWARD_ACHV_DOUBLE_KILL", &achieved));
        EXPECT_TRUE(achieved);
        run.SaveAll();
        for (const char* stem : {"Settings.dat", "Achievements.dat", "Attack Modes.dat", "Campaign Progress.dat"})
            EXPECT_TRUE(std::filesystem::exists(folder.Posix(std::string("documents/Kelsu/") + stem))) << stem;

        // The score to the Dock's board; the campaign upload carries the total to "Global".
        steam.Boards().FindTotalBoard();
        steam.Settle();
        steam.Boards().RequestUserEntry(dock, 0);
        steam.Settle();
        XLeaderboardUploadDetails details;
        details.m_nTotalScore = kScore;
        steam.Boards().UploadScore(dock, 0, kScore, details);
        steam.Settle();
        steam.Boards().RequestUserEntry(dock, 0);
        steam.Settle();
        EXPECT_EQ(steam.Boards().GetUserBoardScore(false), kScore);
        EXPECT_EQ(steam.Boards().GetUserBoardScore(true), kScore);
    }

    // The second start: nothing carried over but the user folder.
    PublishedSteam steam;
    ASSERT_TRUE(steam.ok);
    steam.mgr.RunCallbacks();
    Campaign again;
    ASSERT_EQ(again.player->GetStats().totalScore, 0);
    again.LoadAll();
    EXPECT_TRUE(again.block.GetRefusalMessage().IsEmpty());
    EXPECT_EQ(again.block.GetSettings().fieldOfView, 95);
    EXPECT_FLOAT_EQ(again.player->GetFieldOfView(), 95.0f);
    const XPlayerStats& record = again.block.GetSinglePlayer().GetLevelRecord(dock);
    EXPECT_EQ(record.totalScore, kScore);
    EXPECT_EQ(record.levelFlag, 1);
    EXPECT_TRUE(again.block.GetAwards().FindAward(AWARD_ACHV_DOUBLE_KILL)->IsEarned());
    EXPECT_FALSE(again.block.GetAwards().FindAward(AWARD_ACHV_JUMP_KILL)->IsEarned());
    // The boards kept the upload: the Dock's entry and the total of "Global".
    steam.Boards().FindTotalBoard();
    steam.Settle();
    steam.Boards().RequestUserEntry(dock, 0);
    steam.Settle();
    EXPECT_EQ(steam.Boards().GetUserBoardScore(false), kScore);
    EXPECT_EQ(steam.Boards().GetUserBoardScore(true), kScore);
}
