/*
 * Plays through the start, single-player and pause menus and checks where a choice leads and what
 * it asks of the host. A test builds its menus from named text entries, shows one and chooses
 * entries by name, and each press runs one frame of the current screen. Questions go to a shared
 * message box, where A answers yes and B no. The recording host counts loads, resets and close
 * requests, and its fields also script the conditions, such as whether the profile is loaded or
 * how many levels have progress.
 */
#include "MenuTestSupport.h"

#include "menus/XFrontEndMenus.h"
#include "menus/XMessageScreen.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

namespace {

// A difficulty screen stand-in that notes the new-game flag.
class DifficultyStandIn : public XMenuScreen, public XNewGameScreen {
public:
    // The new-game flag arrives through XNewGameScreen, while the menus open the screen as an
    // XMenuScreen. The parameter hides the member, so this-> is needed to set it.
    void SetNewGame(bool newGame) override { this->newGame = newGame; }
    bool newGame = false;
};

class FrontEndMenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The box has to exist before a menu asks anything, since the tests read and answer the
        // questions there.
        box = world.AddMessageBox();
    }

    template <class T>
    T* AddList(const char* name, std::initializer_list<const char*> entries)
    {
        // The entries become items in the order given, so the tests can address the second name as
        // index 1.
        T* screen = world.AddMenu(new T());
        screen->SetName(name);
        for (const char* entry : entries)
            MenuWorld::AddText(*screen, entry);
        return screen;
    }
    void Choose(XMenuListEx& list, const char* entry)
    {
        const int index = list.FindItem(entry);
        // The index is checked while still signed; cast first, a negative one would turn into a
        // huge item number. A failure returns from this helper only, without the press.
        ASSERT_GE(index, 0) << entry;
        list.SelectItem(static_cast<unsigned>(index));
        world.Press(XGAMEPAD_CONTROL_A);
    }

    MenuWorld world;
    XMessageScreen* box = nullptr;
};

}  // namespace

TEST_F(FrontEndMenusTest, TheStartMenuLoadsTheProfileBeforeTheSinglePlayerMenuAndAsksBeforeClosing)
{
    auto* start = AddList<XStartMenu>("Start_Menu", {"Main_Single", "Main_Leaderboards", "Main_Achievements",
                                                     "Main_Options", "Main_Arcade", "Disclaimer"});
    auto* single = AddList<XSinglePlayerMenu>("SinglePlayer_Screen", {"Option_New", "Option_WorldMap"});
    // The host starts with the profile loaded, so this first showing begins no load.
    world.ui.SetCurrentScreen(start, true);
    EXPECT_EQ(world.gameMgr.GetGameMode(), XGameMgr::MODE_MENU);
    EXPECT_FALSE(start->FindChild("Disclaimer", TypeId::XTextObject)->IsVisible());
    // Not logged on: the Steam entries are skipped.
    world.Frame();
    EXPECT_TRUE(start->GetItem(1)->IsDisabled());
    EXPECT_TRUE(start->GetItem(2)->IsDisabled());

    // Shown with the profile not read yet, the menu reads it before any entry is taken: the
    // options behind it save the settings from the profile.
    auto* options = AddList<XMenuListEx>("Options_screen", {"Options_Audio"});
    world.menuHost.profileLoaded = false;
    // Each step lowers this by one and the load ends on the step that reaches 0, so 2 takes two
    // steps.
    world.menuHost.profileSteps = 2;
    world.ui.SetCurrentScreen(options, true);
    // Going to the options and back makes the start menu open afresh, which is when it notices the
    // unread profile.
    world.ui.SetCurrentScreen(start, true);
    EXPECT_EQ(world.menuHost.profileLoads, 1);
    EXPECT_TRUE(start->IsProfileLoading());
    // The frame of this press takes the load from 2 to 1 and leaves the entry untaken; the frame
    // after it goes from 1 to 0 and ends the load.
    Choose(*start, "Main_Options");
    EXPECT_EQ(world.ui.GetCurrentScreen(), start);
    world.Frame();
    EXPECT_FALSE(start->IsProfileLoading());
    EXPECT_EQ(world.ui.GetCurrentScreen(), start) << "a load nobody asked the single-player menu for";
    Choose(*start, "Main_Options");
    EXPECT_EQ(world.ui.GetCurrentScreen(), options);
    EXPECT_EQ(world.menuHost.profileLoads, 1);

    // Asked for the single-player menu with the profile not read, it reads it first.
    world.menuHost.profileLoaded = true;
    // Shown while the profile counts as loaded and marked unread only afterwards, so that the
    // chosen entry starts the load and not the showing.
    world.ui.SetCurrentScreen(start, true);
    world.menuHost.profileLoaded = false;
    world.menuHost.profileSteps = 2;
    Choose(*start, "Main_Single");
    EXPECT_EQ(world.menuHost.profileLoads, 2);
    // The frame of the press begins the load without stepping it. The next two frames go from 2 to
    // 1 and from 1 to 0, and the second one opens the single-player menu.
    EXPECT_TRUE(start->IsProfileLoading());
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), start);
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), single);
    EXPECT_EQ(single->GetBackScreen(), start);

    world.ui.SetCurrentScreen(start, true);
    world.menuHost.cues.clear();
    Choose(*start, "Main_Arcade");
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kReturnArcade);
    // B declines, so the host gets no close request until the entry is chosen again and confirmed
    // with A.
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.menuHost.closeRequests, 0);
    Choose(*start, "Main_Arcade");
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.menuHost.closeRequests, 1);
}

TEST_F(FrontEndMenusTest, ANewGameWithoutProgressGoesStraightToTheDifficultyScreen)
{
    auto* single = AddList<XSinglePlayerMenu>("SinglePlayer_Screen",
                                              {"Option_New", "Option_WorldMap", "Option_Upgrade", "Option_Tutorial"});
    auto* difficulty = world.AddMenu(new DifficultyStandIn());
    difficulty->SetName("DifficultyScreen");
    world.ui.SetCurrentScreen(single, true);
    EXPECT_EQ(world.gameMgr.GetGameMode(), XGameMgr::MODE_SINGLE);
    // The entries that need progress are off, so the world map's selection falls on "New".
    EXPECT_EQ(single->GetSelection(), 0u);
    EXPECT_TRUE(single->GetItem(1)->IsDisabled());
    EXPECT_FALSE(single->FindChild("Option_Tutorial", TypeId::XTextObject)->IsVisible());

    // "New" is already selected, so A alone starts the game.
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_FALSE(box->HasPendingMessages());
    EXPECT_EQ(world.menuHost.startArea, "TU1");
    // The reset is requested even with no progress to lose, just as after a confirmed question.
    EXPECT_EQ(world.menuHost.progressResets, 1);
    EXPECT_EQ(world.ui.GetCurrentScreen(), difficulty);
    EXPECT_TRUE(difficulty->newGame);
}

TEST_F(FrontEndMenusTest, ANewGameOverProgressAsksFirstAndTheAnsweringPressIsNotTakenAgain)
{
    // Set before the menu is shown, because its opening selection depends on it.
    world.menuHost.levelsWithProgress = 2;
    auto* single = AddList<XSinglePlayerMenu>("SinglePlayer_Screen",
                                              {"Option_New", "Option_WorldMap", "Option_Upgrade", "Option_Tutorial"});
    auto* difficulty = world.AddMenu(new DifficultyStandIn());
    difficulty->SetName("DifficultyScreen");
    world.ui.SetCurrentScreen(single, true);
    // With progress the world map entry, index 1, is enabled and the selection starts there
    // instead of falling on "New".
    EXPECT_EQ(single->GetSelection(), 1u);
    Choose(*single, "Option_New");
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kNewGame);
    EXPECT_TRUE(single->IsMessagePending());
    world.Press(XGAMEPAD_CONTROL_B);   // "No"
    EXPECT_EQ(world.ui.GetCurrentScreen(), single);
    EXPECT_EQ(world.menuHost.progressResets, 0);
    // A frame without a press lets the menu drop its pending question, after which it takes
    // entries again.
    world.Frame();
    EXPECT_FALSE(single->IsMessagePending());

    Choose(*single, "Option_New");
    world.Press(XGAMEPAD_CONTROL_A);   // "Yes"
    // One reset for one "Yes": the confirming A must not choose "New" a second time.
    EXPECT_EQ(world.menuHost.progressResets, 1);
    EXPECT_EQ(world.ui.GetCurrentScreen(), difficulty);
}

TEST_F(FrontEndMenusTest, ALostFocusOpensThePauseMenuAndBResumesBackToTheMenuItCameFrom)
{
    auto* pause = AddList<XPauseMenu>("Pause_Menu", {"Option_Resume", "Option_Retry", "Option_Progress",
                                                    "Option_Options", "Option_Leaderboards", "Option_Achievements",
                                                    "Option_SkipTutorial", "Option_Quit"});
    auto* menu = world.AddMenu(new XMenuScreen());
    menu->SetName("Somewhere");
    // Shown first so that resuming has a screen to go back to.
    world.ui.SetCurrentScreen(menu, true);
    world.ui.OpenPauseMenu();
    EXPECT_EQ(world.ui.GetCurrentScreen(), pause);
    EXPECT_TRUE(world.ui.IsPaused());
    EXPECT_EQ(world.menuHost.timeEffectCancels, 1);
    EXPECT_TRUE(world.menuHost.cursorShown);
    EXPECT_EQ(pause->GetSelection(), 0u);
    // Outside the tutorial the skip entry is hidden and passed over.
    auto* skip = XCast<XTextObject>(pause->FindChild("Option_SkipTutorial", TypeId::XTextObject));
    EXPECT_FALSE(skip->IsVisible());
    EXPECT_TRUE(skip->IsDisabled());

    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_FALSE(world.ui.IsPaused());
    EXPECT_EQ(world.ui.GetCurrentScreen(), menu);
    // The whole list is compared, so opening the pause menu and resuming may add no cue besides
    // this one.
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueBack});
}

// Resumed over the game, the pause hands back single-player play, except in a network match,
// which goes on as one.
TEST_F(FrontEndMenusTest, ResumingOverTheGameKeepsANetworkMatchsGameMode)
{
    auto* pause = AddList<XPauseMenu>("Pause_Menu", {"Option_Resume", "Option_Retry", "Option_Quit"});
    // The MODE_MENU row shows that resuming sets the mode and does not merely keep it; the
    // MODE_LAN and MODE_LIVE rows are the exception.
    const struct {
        int before, after;
    } cases[] = {
        {XGameMgr::MODE_MENU, XGameMgr::MODE_SINGLE},
        {XGameMgr::MODE_SINGLE, XGameMgr::MODE_SINGLE},
        {XGameMgr::MODE_LAN, XGameMgr::MODE_LAN},
        {XGameMgr::MODE_LIVE, XGameMgr::MODE_LIVE},
    };
    // The cases share one world, so each pass has to end unpaused before the next one opens the
    // pause menu again.
    for (const auto& c : cases) {
        world.gameMgr.SetGameMode(c.before);
        world.ui.OpenPauseMenu();
        // An ASSERT, because with another screen up the B below would not be a resume and the mode
        // check would mean nothing.
        ASSERT_EQ(world.ui.GetCurrentScreen(), pause);
        world.Press(XGAMEPAD_CONTROL_B);
        EXPECT_FALSE(world.ui.IsPaused());
        EXPECT_EQ(world.gameMgr.GetGameMode(), c.after) << "from mode " << c.before;
    }
}

TEST_F(FrontEndMenusTest, QuitAndRetryAskFirstAndLeavingThePauseMenuTakesTheQuitWarningAway)
{
    auto* pause = AddList<XPauseMenu>("Pause_Menu", {"Option_Resume", "Option_Retry", "Option_Quit"});
    auto* menu = world.AddMenu(new XMenuScreen());
    menu->SetName("Somewhere");
    world.ui.SetCurrentScreen(menu, true);
    // Pausing brings up the pause menu, so the choices below reach it.
    world.ui.SetPaused(true, true);
    Choose(*pause, "Option_Retry");
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kRetryLevel);
    world.Press(XGAMEPAD_CONTROL_B);
    // "No" was the answer, so the player is not reset for a retry.
    EXPECT_EQ(world.menuHost.retryResets, 0);

    Choose(*pause, "Option_Quit");
    EXPECT_EQ(box->GetTopKind(), 0);
    // Closes the menu without answering; no message of it may be left in the box for the next
    // screen.
    pause->Deactivate();
    EXPECT_FALSE(box->HasPendingMessages());
}
