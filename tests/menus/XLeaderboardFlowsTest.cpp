// The leaderboard screens and flows over the local Steam services: a logged-on user in the
// test's own user folder, other users and their entries seeded into the store, the network
// manager over the Steam leaderboards, and frames run in the engine's order (network update,
// Steam callbacks, interface).

#include "MenuTestSupport.h"

#include "game/flow/ProgressOwnerDouble.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamNetworkLeaderboards.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XMapImageObject.h"
#include "hud/XScrollBoxObject.h"
#include "menus/XAttackResultsHud.h"
#include "menus/XFrontEndMenus.h"
#include "menus/XGameModeScreen.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMapScreen.h"
#include "menus/XMessageScreen.h"
#include "menus/XResultsHud.h"
#include "net/XNetworkManagerWin32.h"
#include "platform/steam/SteamServices.h"
#include "platform/steam/SteamTestApi.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "core/XWideFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

using namespace hudtest;
using namespace menutest;

namespace {

// The boards are named after the scene's areas.
class SceneAreas : public XLeaderboardAreas {
public:
    const char* GetAreaName(int index) const override
    {
        XArea* area = g_pScene ? g_pScene->GetAreaByIndex(index) : nullptr;
        return area ? area->GetName() : nullptr;
    }
};

class LeaderboardFlows : public testing::Test {
protected:
    LeaderboardFlows()
    {
        // Regions R0 to R3 hold the 23 campaign areas A0..A22, R4 to R7 three areas each.
        const int sizes[8] = {6, 6, 6, 5, 3, 3, 3, 3};
        int index = 0;
        for (int r = 0; r < 8; ++r) {
            auto* region = new XRegion;
            region->SetName(("R" + std::to_string(r)).c_str());
            world.scene.GetRegions().AddChild(region);
            for (int i = 0; i < sizes[r]; ++i) {
                auto* area = new XArea;
                area->SetName(("A" + std::to_string(index++)).c_str());
                region->AddChild(area);
            }
        }
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path());
        m_saved = {g_pSteamWorksMgr, g_pNetworkMgr};
        g_pNetworkMgr = &network;
        world.gameMgr.SetGameMode(XGameMgr::MODE_MENU);
        world.uiHost.progress = &progress;
        box = world.AddMessageBox();
    }
    ~LeaderboardFlows() override
    {
        g_pSteamWorksMgr = m_saved.steam;
        g_pNetworkMgr = m_saved.network;
        network.SetLeaderboards(nullptr);
        world.scene.ReleaseArea();
        world.scene.GetRegions().ClearChildren();
    }
    void LogOn(bool on = true)
    {
        ASSERT_EQ(steam.Init(on, "english", &areas), on);
        g_pSteamWorksMgr = &steam;
        // The Steam manager makes its leaderboards as it starts.
        boards = std::make_unique<XSteamNetworkLeaderboards>(*steam.GetLeaderboards());
        network.SetLeaderboards(boards.get());
    }
    uint64_t User() const { return steam.GetSteamID(); }
    // Other users 1000 + i with 'count' entries on 'board' from 'best' down by 100.
    void Seed(const char* board, int count, int best, int friends = 0)
    {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(steam::test::SeedUser(1000 + i, ("player" + std::to_string(i)).c_str(), i < friends));
            ASSERT_TRUE(steam::test::SeedLeaderboardEntry(board, 1000 + i, best - 100 * i, {60000, 5000, 3, 2, 1}));
        }
    }
    // One frame in the engine's order, 'control' pressed on the interface's part.
    void Frame(int control = XGAMEPAD_CONTROL_NONE)
    {
        network.Update(1.0f / 30.0f);
        steam.RunCallbacks();
        if (control != XGAMEPAD_CONTROL_NONE)
            world.Press(control);
        else
            world.Frame();
    }
    // Frames of a results screen, updated by hand, until its leaderboard flow is done (at most 200).
    template <class Hud>
    void RunFlow(Hud& hud)
    {
        for (int i = 0; i < 200 && hud.IsFlowBusy(); ++i) {
            network.Update(1.0f / 30.0f);
            steam.RunCallbacks();
            hud.Update();
            world.Advance(1.0f / 30.0f);
        }
    }
    // Frames until the network manager and the boards are idle (and a few more).
    void Settle(XLeaderboardScreenBase* screen = nullptr)
    {
        for (int i = 0; i < 200; ++i) {
            Frame();
            const bool idle = !network.IsBusy() && steam::PendingCallbackCount() == 0 &&
                              steam.GetLeaderboards()->GetPendingKind() == XSteamLeaderboards::PENDING_NONE;
            if (idle && (!screen || (!screen->IsDownloadPending() && !screen->IsScoreRequestPending())))
                break;
        }
        // The cool-down after a download.
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    XScrollBoxObject* AddBox(XObjectMgr& screen, const char* name)
    {
        auto* list = new XScrollBoxObject();
        list->SetName(name);
        screen.AddChild(list);
        return list;
    }
    static std::string Key(XObjectMgr& screen, const char* name)
    {
        auto* text = XCast<XTextObject>(screen.FindObject(name, 0, TypeId::XTextObject));
        return text ? text->GetStringId() : "";
    }
    std::string Text(XObjectMgr& screen, const char* name)
    {
        auto* text = XCast<XTextObject>(screen.FindObject(name, 0, TypeId::XTextObject));
        std::string out;
        for (const char16_t* c = text ? text->GetText() : nullptr; c && *c; ++c)
            out.push_back(char(*c));
        return out;
    }
    XSingleLeaderboardScreen* AddSingle(const char* name)
    {
        auto* single = world.AddMenu(new XSingleLeaderboardScreen());
        single->SetName(name);
        AddBox(*single, "Leaderboard");
        for (const char* text : {"Totals", "Display", "Title", "Continue", "ClipGamertag", "TotalScore", "ScoreStars"})
            MenuWorld::AddText(*single, text);
        return single;
    }

    MenuWorld world;
    TempFolder m_folder;
    ScopedEnvironment m_environment;
    SceneAreas areas;
    XSteamWorksMgr steam;
    XNetworkManagerWin32 network;
    std::unique_ptr<XSteamNetworkLeaderboards> boards;
    ProgressOwnerDouble progress;
    XMessageScreen* box = nullptr;

private:
    struct Saved {
        XSteamWorksMgr* steam;
        XNetworkManager* network;
    } m_saved{};
};

TEST_F(LeaderboardFlows, TheSelectionListHoldsTheTotalTheCampaignAndTheLaterRegionsAreas)
{
    LogOn();
    auto* list = world.AddMenu(new XLeaderboardSelect());
    list->SetName("LeaderboardSelect");
    AddBox(*list, "Leaderboards");
    XSingleLeaderboardScreen* single = AddSingle("LeaderboardSP");
    world.ui.SetCurrentScreen(list, true);
    ASSERT_EQ(list->GetBoards().size(), 35u);
    EXPECT_EQ(list->GetList()->GetRowCount(), 36u);   // 1 + 23 + 12
    EXPECT_EQ(list->GetBoards()[23], 23);              // the first area of region 4

    list->GetList()->SetSelectedRow(24);
    Frame(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), single);
    ASSERT_NE(single->GetArea(), nullptr);
    EXPECT_STREQ(single->GetArea()->GetName(), "A23");
    EXPECT_EQ(single->GetOrigin(), XSingleLeaderboardScreen::FROM_LIST);
    EXPECT_EQ(single->GetBackScreen(), list);
}

TEST_F(LeaderboardFlows, NotLoggedOnTheListTellsAndTheBoardsShowNothing)
{
    LogOn(false);
    auto* list = world.AddMenu(new XLeaderboardSelect());
    list->SetName("LeaderboardSelect");
    AddBox(*list, "Leaderboards");
    world.ui.SetCurrentScreen(list, true);
    list->ChooseBoard();
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kNoLeaderboard);
    EXPECT_EQ(world.ui.GetCurrentScreen(), list);

    XSingleLeaderboardScreen* single = AddSingle("LeaderboardSP");
    single->Prepare(world.scene.GetAreaByIndex(3), XSingleLeaderboardScreen::FROM_LIST, false, false);
    world.ui.SetCurrentScreen(single, true);
    EXPECT_FALSE(single->IsScoreRequestPending());
    Frame(XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    single->RenderHudObjs();
    EXPECT_EQ(single->GetBoard()->GetRowCount(), 0u);
    EXPECT_EQ(Text(*single, "Totals"), "splb_total");   // the key's text without a number in it
    EXPECT_FALSE(single->IsDownloadPending());
}

// A board of 30 rows without the user: the screen shows all rows from the first, 12 at a
// time; the window pages by its own rows; friends come all at once and page locally.
TEST_F(LeaderboardFlows, TheSingleBoardPagesItsRowsAndItsFriends)
{
    LogOn();
    Seed("A3", 30, 10000, 6);
    XSingleLeaderboardScreen* single = AddSingle("LeaderboardSP");
    single->Prepare(world.scene.GetAreaByIndex(3), XSingleLeaderboardScreen::FROM_MAP, false, false);
    world.ui.SetCurrentScreen(single, true);
    EXPECT_EQ(single->GetBoardIndex(), 3);
    EXPECT_TRUE(single->IsScoreRequestPending());
    Settle(single);
    // No score of the user's own: all rows from rank 1.
    EXPECT_EQ(single->GetDisplayKind(), leaderboard::ALL);
    EXPECT_EQ(single->GetRangeStart(), 1);
    EXPECT_EQ(network.GetBoardEntryCount(), 30);
    single->RenderHudObjs();
    EXPECT_EQ(single->GetBoard()->GetRowCount(), 12u);
    EXPECT_EQ(Text(*single, "Totals"), "splb_total");
    XLeaderboardRow row;
    ASSERT_TRUE(network.GetEntry(0, row));
    EXPECT_EQ(row.m_nGlobalRank, 1);
    EXPECT_EQ(row.m_nScore, 10000);

    // Right shoulder: the next page starts after the rows shown.
    Frame(XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    EXPECT_EQ(single->GetRangeStart(), 13);
    Settle(single);
    ASSERT_TRUE(network.GetEntry(0, row));
    EXPECT_EQ(row.m_nGlobalRank, 13);
    // Left shoulder goes back by a window (5) and selects the page's last row.
    Frame(XGAMEPAD_CONTROL_LEFT_SHOULDER);
    EXPECT_EQ(single->GetRangeStart(), 8);
    Settle(single);
    EXPECT_EQ(single->GetBoard()->GetSelectedRow(), 4u);

    // DPad Right from all: friends, six of them, five to a page.
    Frame(XGAMEPAD_CONTROL_DPAD_RIGHT);
    EXPECT_EQ(single->GetDisplayKind(), leaderboard::FRIENDS);
    EXPECT_EQ(Key(*single, "Display"), "splb_showfriends");
    Settle(single);
    EXPECT_EQ(network.GetFriendsEntryCount(), 6);
    single->RenderHudObjs();
    EXPECT_EQ(single->GetBoard()->GetRowCount(), 5u);
    Frame(XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    EXPECT_EQ(single->GetRangeStart(), 6);
    Settle(single);
    single->RenderHudObjs();
    EXPECT_EQ(single->GetBoard()->GetRowCount(), 1u);
    // No page past the last friend.
    Frame(XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    EXPECT_EQ(single->GetRangeStart(), 6);

    // B from the map's board goes back to the map screen in campaign mode.
    auto* map = world.AddMenu(new MenuScreen("Map_Screen"));
    world.gameMgr.SetPlayMode(2);
    Settle(single);
    Frame(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.ui.GetCurrentScreen(), map);
    EXPECT_EQ(world.gameMgr.GetPlayMode(), 0);
}

// The campaign results, logged on: the run is a new personal best, goes to the board with its
// clip, the friends' rows arrive and the tally starts; Accept saves and leaves for the area's
// board, where X on the user's own row shows the clip uploaded.
TEST_F(LeaderboardFlows, TheResultsUploadTheRunAndItsClipAndTheBoardShowsIt)
{
    LogOn();
    Seed("A3", 3, 900, 3);
    world.scene.SetCurrentArea(world.scene.GetAreaByIndex(3), 0);
    XSingleLeaderboardScreen* single = AddSingle("LeaderboardSP");
    auto* hud = world.AddHud(new XResultsHud());
    hud->SetName("ResultsHud");
    hud->SetActive(true);
    auto* friends = AddBox(*hud, "Friends");
    MenuWorld::AddText(*hud, "PersonalBest");
    hud->Activate();

    XResultsRules rules;
    rules.success = true;
    rules.areaIndex = 3;
    XPlayerStats stats {};
    stats.totalScore = 1500;
    stats.scores[0] = 1200;
    stats.scores[5] = 300;
    // The friends' scores the game mode screen asked for before the level.
    ASSERT_TRUE(world.gameMgr.RequestLeaderboardScores(3));
    for (int i = 0; i < 50 && !world.gameMgr.CheckLeaderboardScores(); ++i)
        Frame();
    ASSERT_EQ(world.gameMgr.GetFirstRowValue(), 900);
    hud->SetLoggedOn(true);
    hud->Begin(rules, stats);
    const int total = hud->GetOutcome().total;
    ASSERT_GT(total, 900);
    EXPECT_TRUE(hud->IsFlowBusy());
    EXPECT_EQ(hud->GetFlowStep(), XResultsHud::FLOW_USER_ENTRY);
    EXPECT_EQ(hud->GetTallyStep(), -1);   // the tally waits for the boards
    RunFlow(*hud);
    ASSERT_FALSE(hud->IsFlowBusy());
    EXPECT_TRUE(hud->IsNewPersonalBest());
    EXPECT_TRUE(hud->IsFriendsBestBeaten());   // 900 led the friends
    EXPECT_EQ(hud->GetTallyStep(), 0);
    EXPECT_EQ(Text(*hud, "PersonalBest"), "0");   // the previous best, without a text table
    EXPECT_EQ(friends->GetRowCount(), unsigned(XGameMgrWin32::kMaxRows));
    XLeaderboardRow first;
    ASSERT_TRUE(world.gameMgr.GetLeaderboardRow(0, first));
    EXPECT_EQ(first.m_nSteamId, User());
    EXPECT_EQ(first.m_nScore, total);

    // Accept: the save is the host's; then the area's board with the level's outcome.
    hud->Skip();
    hud->Accept();
    for (int i = 0; i < 3; ++i)
        hud->Update();
    EXPECT_EQ(world.ui.GetCurrentScreen(), single);
    EXPECT_EQ(single->GetOrigin(), XSingleLeaderboardScreen::FROM_RESULTS);
    Settle(single);
    // The user has a score here: the rows around the user, the user's row selected.
    EXPECT_EQ(single->GetDisplayKind(), leaderboard::AROUND_USER);
    XLeaderboardRow selected;
    ASSERT_TRUE(network.GetEntry(int(single->GetBoard()->GetSelectedRow()), selected));
    EXPECT_EQ(selected.m_nSteamId, User());

    Frame(XGAMEPAD_CONTROL_X);
    EXPECT_TRUE(single->IsClipDownloadPending());
    for (int i = 0; i < 50 && single->IsClipDownloadPending(); ++i)
        Frame();
    ASSERT_TRUE(single->IsClipShown());
    char16_t shown[32];
    FormatNumberWithCommas(shown, total);
    EXPECT_EQ(Text(*single, "TotalScore"), std::string(shown, shown + std::char_traits<char16_t>::length(shown)));
    EXPECT_EQ(Key(*single, "Continue"), "Back");
    ASSERT_EQ(single->GetBreakdown().GetCount(), 44);
    // The points of category 5 are the breakdown's 18th text.
    EXPECT_EQ(std::u16string(single->GetBreakdown()[17].GetText()), u"300");
    Frame(XGAMEPAD_CONTROL_B);   // B hides the clip first
    EXPECT_FALSE(single->IsClipShown());
    EXPECT_EQ(world.ui.GetCurrentScreen(), single);
}

// An attack level: a time better than the stored one is a personal best, uploaded in
// milliseconds; the friends' times then arrive and Accept keeps the time as the area's best.
TEST_F(LeaderboardFlows, TheAttackResultsUploadANewBestTimeAndAcceptKeepsIt)
{
    LogOn();
    world.gameMgr.SetPlayMode(1);
    ASSERT_TRUE(steam::test::SeedUser(1000, "rival", true));
    ASSERT_TRUE(steam::test::SeedLeaderboardEntry("A3-S", 1000, 90000, {}));
    XProfileData profile;
    profile.SetUserDataSystem(nullptr);
    profile.Initialize(true);
    world.menuHost.profile = &profile;
    profile.GetAttackModes().StoreBestTime(7, 1, 50.0f);   // another area with a time: browsable
    world.scene.SetCurrentArea(world.scene.GetAreaByIndex(3), 0);
    auto* hud = world.AddHud(new XAttackResultsHud());
    hud->SetName("AttackResultsHud");
    hud->SetActive(true);
    auto* friends = AddBox(*hud, "Friends");
    for (const char* name : {"Time", "PersonalBest", "AreaStatusVal"})
        MenuWorld::AddText(*hud, name);
    hud->Activate();

    ASSERT_TRUE(world.gameMgr.RequestLeaderboardScores(3));
    for (int i = 0; i < 50 && !world.gameMgr.CheckLeaderboardScores(); ++i)
        Frame();
    hud->SetLoggedOn(true);
    hud->Begin(true, 3, 83.25f);
    EXPECT_EQ(Text(*hud, "Time"), "1:23.250");
    EXPECT_EQ(hud->GetBrowseList(), (std::vector<int>{3, 7}));
    ASSERT_TRUE(hud->IsFlowBusy());
    RunFlow(*hud);
    ASSERT_FALSE(hud->IsFlowBusy());
    EXPECT_TRUE(hud->IsNewPersonalBest());   // no time of the user's before
    EXPECT_TRUE(hud->IsFriendsBestBeaten());  // the rival's 90 s led the friends
    EXPECT_EQ(friends->GetRowCount(), 2u);
    XLeaderboardRow row;
    ASSERT_TRUE(world.gameMgr.GetLeaderboardRow(0, row));
    EXPECT_EQ(row.m_nScore, 90000);
    ASSERT_TRUE(world.gameMgr.GetLeaderboardRow(1, row));
    EXPECT_EQ(row.m_nSteamId, User());
    EXPECT_EQ(row.m_nScore, 83250);

    hud->Browse(-1);
    EXPECT_EQ(hud->GetShownArea(), 7);
    EXPECT_EQ(Text(*hud, "Time"), "0:50.000");
    EXPECT_EQ(Key(*hud, "AreaStatusVal"), "res_status_completed");
    hud->Browse(-1);
    hud->Accept();
    EXPECT_TRUE(hud->IsWaitingForSave());
    EXPECT_FLOAT_EQ(profile.GetAttackModes().GetBestTime(3, 1), 83.25f);
    // A slower time later keeps the better one.
    hud->Begin(true, 3, 99.0f);
    RunFlow(*hud);
    EXPECT_FALSE(hud->IsNewPersonalBest());
    hud->Accept();
    EXPECT_FLOAT_EQ(profile.GetAttackModes().GetBestTime(3, 1), 83.25f);
    world.menuHost.profile = nullptr;
}

// The map screen: a completed area asks for its friends' scores; X prepares both boards of
// the area and opens the game mode screen for them.
TEST_F(LeaderboardFlows, TheMapShowsACompletedAreasFriendsAndOpensItsBoards)
{
    LogOn();
    Seed("A2", 2, 700, 2);
    progress.completed[2] = true;
    auto* map = world.AddMenu(new XMapScreen());
    map->SetName("Map_Screen");
    auto* icon = new XMapImageObject();
    icon->SetName("Icon");
    ASSERT_TRUE(icon->SetTraitText("Map.Area", "A2"));
    map->AddChild(icon);
    auto* friends = AddBox(*map, "Friends");
    XSingleLeaderboardScreen* campaign = AddSingle("LeaderboardSP");
    XSingleLeaderboardScreen* attack = AddSingle("LeaderboardAttack");
    auto* modes = world.AddMenu(new XGameModeScreen());
    modes->SetName("GameModeScreen");
    world.ui.SetCurrentScreen(map, true);
    ASSERT_EQ(map->GetHighlighted(), icon);
    EXPECT_TRUE(map->IsFriendsRequestPending());
    for (int i = 0; i < 100 && map->IsFriendsRequestPending(); ++i)
        Frame();
    EXPECT_TRUE(map->HasFriendsRows());
    EXPECT_EQ(friends->GetRowCount(), 2u);
    EXPECT_EQ(world.gameMgr.GetFirstRowValue(), 700);

    Frame(XGAMEPAD_CONTROL_X);
    EXPECT_EQ(world.ui.GetCurrentScreen(), modes);
    EXPECT_EQ(modes->GetPurpose(), XGameModeScreen::AREA_LEADERBOARDS);
    for (XSingleLeaderboardScreen* board : {campaign, attack}) {
        ASSERT_NE(board->GetArea(), nullptr);
        EXPECT_STREQ(board->GetArea()->GetName(), "A2");
        EXPECT_EQ(board->GetOrigin(), XSingleLeaderboardScreen::FROM_MAP);
    }
    // A in the game mode screen opens the campaign board of the area.
    Frame(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), campaign);
}

}  // namespace

namespace {

// The start menu's entry opens the game mode screen in its leaderboard mode whatever it was
// last used for; A there takes the chosen mode to the board list. The pause menu's entry
// opens the current area's board.
TEST_F(LeaderboardFlows, TheMenusEntriesOpenTheBoardsForTheModeAndTheCurrentArea)
{
    LogOn();
    auto* start = world.AddMenu(new XStartMenu());
    start->SetName("Start_Menu");
    for (const char* entry : {"Main_Single", "Main_Leaderboards", "Main_Achievements", "Main_Options", "Main_Arcade"})
        MenuWorld::AddText(*start, entry);
    auto* modes = world.AddMenu(new XGameModeScreen());
    modes->SetName("GameModeScreen");
    modes->SetPurpose(XGameModeScreen::PLAY);   // as the map screen left it
    auto* list = world.AddMenu(new XLeaderboardSelect());
    list->SetName("LeaderboardSelect");
    world.ui.SetCurrentScreen(start, true);
    Frame();
    start->SelectItem(unsigned(start->FindItem("Main_Leaderboards")));
    Frame(XGAMEPAD_CONTROL_A);
    ASSERT_EQ(world.ui.GetCurrentScreen(), modes);
    EXPECT_EQ(modes->GetPurpose(), XGameModeScreen::LEADERBOARDS);
    modes->Step(true);   // the scab attack
    Frame(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), list);
    EXPECT_EQ(world.gameMgr.GetPlayMode(), 1);

    world.gameMgr.SetPlayMode(0);
    world.scene.SetCurrentArea(world.scene.GetAreaByIndex(5), 0);
    XSingleLeaderboardScreen* single = AddSingle("LeaderboardSP");
    auto* pause = world.AddMenu(new XPauseMenu());
    pause->SetName("Pause_Menu");
    for (const char* entry : {"Option_Resume", "Option_Retry", "Option_Progress", "Option_Options", "Option_Leaderboards",
                              "Option_Achievements", "Option_Quit"})
        MenuWorld::AddText(*pause, entry);
    world.ui.SetCurrentScreen(pause, true);
    Frame();
    // The entry needs rows to show: the game manager's cache of the friends' scores.
    Seed("A5", 1, 400, 1);
    ASSERT_TRUE(world.gameMgr.RequestLeaderboardScores(5));
    for (int i = 0; i < 50 && !world.gameMgr.CheckLeaderboardScores(); ++i)
        Frame();
    pause->SelectItem(unsigned(pause->FindItem("Option_Leaderboards")));
    Frame(XGAMEPAD_CONTROL_A);
    ASSERT_EQ(world.ui.GetCurrentScreen(), single);
    ASSERT_NE(single->GetArea(), nullptr);
    EXPECT_STREQ(single->GetArea()->GetName(), "A5");
    EXPECT_EQ(single->GetOrigin(), XSingleLeaderboardScreen::FROM_LIST);
}

}  // namespace

namespace {

// Logged on, the game mode screen starts the level only once the friends' scores of the start
// area's board have come (the results compare the run with them); B meanwhile cancels and goes
// back.
TEST_F(LeaderboardFlows, PlayWaitsForTheStartAreasFriendsScoresAndBCancels)
{
    LogOn();
    Seed("A4", 2, 800, 2);
    auto* from = world.AddMenu(new MenuScreen("Map_Screen"));
    auto* modes = world.AddMenu(new XGameModeScreen());
    modes->SetName("GameModeScreen");
    world.menuHost.startArea = "A4";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "waited for");
        world.ui.SetCurrentScreen(from, true);
        modes->SetPurpose(XGameModeScreen::PLAY);
        world.ui.SetCurrentScreen(modes, true);
        modes->SetBackScreen(from);
        Frame(XGAMEPAD_CONTROL_A);
        ASSERT_TRUE(modes->IsWaitingForScores());
        EXPECT_FALSE(modes->IsStarting());
        if (cancel) {
            Frame(XGAMEPAD_CONTROL_B);
            EXPECT_FALSE(modes->IsWaitingForScores());
            EXPECT_EQ(world.ui.GetCurrentScreen(), from);
            continue;
        }
        for (int i = 0; i < 100 && modes->IsWaitingForScores(); ++i)
            Frame();
        EXPECT_TRUE(modes->IsStarting());
        EXPECT_EQ(world.gameMgr.GetFirstRowValue(), 800);
        for (int i = 0; i < 40 && world.menuHost.levelStarts == 0; ++i)
            Frame();
        EXPECT_EQ(world.menuHost.levelStarts, 1);
    }
}

}  // namespace
