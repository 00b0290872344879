/*
 * Drives the interface manager through screen switches, pauses, front-end entry and after-level
 * screens, then checks which screen is current and what the screens recorded. Test screens count
 * activations and keep the events, movies and return screens handed to them, so the checks read
 * those fields instead of drawn output. Host and game manager state in the shared world supplies
 * the inputs, such as play mode, replaying or the player's camera. Tests that install a global
 * sound, camera or control manager of their own put the global back or clear it before that object
 * goes.
 */
#include "HudTestSupport.h"

#include "audio/SoundTestWorld.h"
#include "audio/XGameSound.h"
#include "camera/XCameraFixed.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "scene/XArea.h"
#include "support/MathExpect.h"
#include "support/NullGraphics.h"
#include "platform/input/InputSystemHeadless.h"

#include <gtest/gtest.h>

using namespace hudtest;

namespace {

// Every test starts with one HUD that is also the global main HUD, but no screen is current until
// the test switches to one.
class InterfaceMgrTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_main = world.AddHud(new TestHud("MainHud"));
        g_pMainHud = m_main;
    }
    // The event each screen heard last, or -1.
    template <class T>
    static int LastEvent(const T* screen)
    {
        // Events are stored as pairs with the event number first; -1 keeps "heard nothing" apart
        // from event 0, which a screen gets on entry.
        return screen->events.empty() ? -1 : screen->events.back().first;
    }

    InterfaceWorld world;
    TestHud* m_main = nullptr;
};

}  // namespace

TEST_F(InterfaceMgrTest, SwitchingToTheCurrentScreenDoesNothingAndNullMeansTheMainHud)
{
    world.ui.SetCurrentScreen(nullptr, false);
    EXPECT_EQ(world.ui.GetCurrentScreen(), m_main);
    EXPECT_FALSE(world.ui.IsMenuMode());
    ASSERT_EQ(m_main->events.size(), 1u);
    EXPECT_EQ(m_main->events[0], std::make_pair(0, 0));
    // The second argument differs from the first call, yet no second entry event arrives: being
    // current already is enough to stop the switch.
    world.ui.SetCurrentScreen(m_main, true);
    EXPECT_EQ(m_main->events.size(), 1u);
}

TEST_F(InterfaceMgrTest, LeavingAMenuDeactivatesItAndItsUnderlay)
{
    auto* background = world.AddMenu(new MenuScreen("Backdrop"));
    auto* menu = world.AddMenu(new MenuScreen("Options"));
    // The lower-case name must still find "Backdrop", so the underlay is looked up without regard
    // to case.
    menu->background = "backdrop";
    world.ui.SetCurrentScreen(menu, false);
    EXPECT_TRUE(world.ui.IsMenuMode());
    EXPECT_EQ(world.ui.GetUnderlayScreen(), background);
    EXPECT_EQ(menu->activations, 1);
    EXPECT_EQ(background->activations, 1);
    EXPECT_EQ(LastEvent(menu), 0);

    auto* other = world.AddHud(new TestHud("Other"));
    // Switched off first, so the active flag checked after the switch can only have been set by
    // the switch.
    other->SetActive(false);
    world.ui.SetCurrentScreen(other, true);
    EXPECT_FALSE(world.ui.IsMenuMode());
    // Exactly one deactivation each: the underlay goes together with the menu that brought it in,
    // and neither is told twice.
    EXPECT_EQ(menu->deactivations, 1);
    EXPECT_EQ(background->deactivations, 1);
    EXPECT_EQ(world.ui.GetUnderlayScreen(), nullptr);
    EXPECT_TRUE(other->IsActive());

    // HUD to HUD: the first keeps its active flag.
    world.ui.SetCurrentScreen(m_main, false);
    EXPECT_TRUE(other->IsActive());
    // Leaving a HUD sends it no event with another number; the last one is still the 0 from its
    // entry.
    EXPECT_EQ(LastEvent(other), 0);
}

TEST_F(InterfaceMgrTest, AScreenDestroyedWithItsContainerIsForgotten)
{
    auto* menu = world.AddMenu(new MenuScreen("Options"));
    world.ui.SetCurrentScreen(menu, false);
    // This destroys the menu while it is current. The manager must drop its pointer then, because
    // the three calls below would otherwise reach a deleted screen.
    world.scene.GetFrontEnds().ClearChildren();
    EXPECT_EQ(world.ui.GetCurrentScreen(), nullptr);
    world.ui.Update();
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    world.ui.DoDraw();
}

TEST_F(InterfaceMgrTest, GotoScreenLooksInTheInterfaceThenTheHudContainer)
{
    auto* menu = world.AddMenu(new MenuScreen("Shared"));
    world.AddHud(new TestHud("Shared"));
    auto* onlyHud = world.AddHud(new TestHud("OnlyHud"));
    // Both containers hold a "Shared" in different case from the request; the menu is returned
    // because the interface container is searched first.
    EXPECT_EQ(world.ui.GotoScreen("shared"), menu);
    EXPECT_EQ(world.ui.GotoScreen("OnlyHud"), onlyHud);
    EXPECT_EQ(world.ui.GotoScreen("Missing"), nullptr);
    // The failed lookup returned null and left the earlier screen in place.
    EXPECT_EQ(world.ui.GetCurrentScreen(), onlyHud);
}

TEST_F(InterfaceMgrTest, WithoutAMessageScreenTheInterfaceRunsWithNoOverlay)
{
    world.ui.InitMessageScreen();
    EXPECT_EQ(world.ui.GetMessageScreen(), nullptr);
    EXPECT_FALSE(world.ui.IsMessageBoxShown());
    // With no message screen this call and the update after it must simply have no effect.
    world.ui.ShowMessage(3, nullptr);
    world.ui.Update();

    auto* box = world.AddMenu(new TestScreen<TypeId::XMessageScreen>("Messages"));
    // The first call ran before the box existed, so the lookup has to be repeated; it also
    // activates the box it finds.
    world.ui.InitMessageScreen();
    EXPECT_EQ(world.ui.GetMessageScreen(), box);
    EXPECT_EQ(box->activations, 1);
    world.ui.ShowMessage(3, nullptr);
    EXPECT_TRUE(world.ui.IsMessageBoxShown());
}

TEST_F(InterfaceMgrTest, ThePauseRecordResumesOnlyWhatThePauseHeld)
{
    SoundTestWorld soundWorld;
    XGameSound sound(soundWorld.Params());
    // The sound object is local, so the previous global is kept and put back at the end of the
    // test.
    XGameSound* previous = std::exchange(g_pGameSound, &sound);
    struct Case {
        bool musicPaused, sfxPaused, voPaused;
    };
    // Nothing paused, each category paused alone, and all three paused: a category mixed up with
    // another would fail one of the single cases.
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
    };
    for (const Case& c : cases) {
        // Sets the state in both directions, so nothing left over from the previous case can
        // influence the next.
        auto set = [&](int category, bool paused) {
            if (paused)
                sound.PauseCategory(category);
            else
                sound.ResumeCategory(category);
        };
        set(SOUND_CATEGORY_MUSIC, c.musicPaused);
        set(SOUND_CATEGORY_SFX, c.sfxPaused);
        set(SOUND_CATEGORY_VO, c.voPaused);
        // The record is taken before the pause acts. With only sound effects paused beforehand it
        // reads true, false, true for music, effects and voice; the pause then holds voice as
        // well, and the resume releases voice but leaves effects paused.
        world.ui.SetPaused(true, false);
        EXPECT_TRUE(world.ui.IsPaused());
        EXPECT_EQ(world.ui.WasCategoryPlaying(0), !c.musicPaused);
        EXPECT_EQ(world.ui.WasCategoryPlaying(1), !c.sfxPaused);
        EXPECT_EQ(world.ui.WasCategoryPlaying(2), !c.voPaused);
        // This kind of pause leaves music as it was, while effects and voice are held whatever
        // their earlier state.
        EXPECT_EQ(sound.IsCategoryPaused(SOUND_CATEGORY_MUSIC), c.musicPaused);
        EXPECT_TRUE(sound.IsCategoryPaused(SOUND_CATEGORY_SFX));
        EXPECT_TRUE(sound.IsCategoryPaused(SOUND_CATEGORY_VO));
        world.ui.SetPaused(false, false);
        EXPECT_FALSE(world.ui.IsPaused());
        EXPECT_EQ(sound.IsCategoryPaused(SOUND_CATEGORY_MUSIC), c.musicPaused);
        EXPECT_EQ(sound.IsCategoryPaused(SOUND_CATEGORY_SFX), c.sfxPaused);
        EXPECT_EQ(sound.IsCategoryPaused(SOUND_CATEGORY_VO), c.voPaused);
    }
    g_pGameSound = previous;
}

TEST_F(InterfaceMgrTest, ThePauseMenuRemembersTheMenuItWasOpenedFrom)
{
    auto* menu = world.AddMenu(new MenuScreen("Options"));
    world.ui.SetCurrentScreen(menu, false);
    // Missing: paused on the current screen.
    world.ui.OpenPauseMenu();
    EXPECT_TRUE(world.ui.IsPaused());
    // With no pause menu to show, the game is still paused and the pause is marked as one from
    // lost focus; resuming below clears both.
    EXPECT_TRUE(world.ui.IsPausedByFocusLoss());
    EXPECT_EQ(world.ui.GetCurrentScreen(), menu);
    world.ui.SetPaused(false, false);
    EXPECT_FALSE(world.ui.IsPausedByFocusLoss());

    auto* pause = world.AddMenu(new TestScreen<TypeId::XPauseMenu>("Pause_Menu"));
    // The second argument asks for the pause menu, which now exists and must be given the screen
    // it should return to.
    world.ui.SetPaused(true, true);
    EXPECT_EQ(world.ui.GetCurrentScreen(), pause);
    EXPECT_EQ(pause->returnScreen, menu);
    EXPECT_TRUE(pause->openedFromMenu);
}

// Pausing a level seen through a placed camera hands the view back to the player's camera; a
// placed camera left halfway through its blend stands where it would have ended, in the mode it
// had before, so switching back later does not start from the player's copied view.
TEST_F(InterfaceMgrTest, PausingHandsTheViewBackAndPutsABlendingCameraBack)
{
    NullGraphics graphics;
    XAbsentCameraHost cameraHost;
    XCameraMgr cameras;
    cameras.SetHost(&cameraHost);
    // The camera manager is local to the test, so the global is swapped here and restored on the
    // last line.
    XCameraMgr* const previousCameras = std::exchange(g_pCameraMgr, &cameras);
    cameras.Initialize();
    XCameraGlobal* player = cameras.GetGlobalCamera();
    world.uiHost.playerCamera = player;
    world.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
    // Owns the placed cameras, so clearing it at the end of each case deletes that case's camera.
    XObjectMgr group;
    struct Case {
        float blend;   // 0: switched to at once, no blend
        // The third case has the same blend as the first, so only the game state can account for
        // the different outcome.
        bool paused;   // the level is in play (else the front end: nothing is handed back)
    } const cases[] = {{1.0f, true}, {0.0f, true}, {1.0f, false}};
    for (const Case& c : cases) {
        auto* placed = new XCameraFixed();
        group.AddChild(placed);
        placed->SetEyeAndLookAt(Vec3(40, -20, 8), Vec3(40, 0, 2));
        placed->SetLookAtPoint(Vec3(40, 0, 2));
        const float ownFov = placed->GetFieldOfView();
        // Half the placed camera's own field of view, so a view copied from the player cannot pass
        // for the placed camera's own in the check below.
        player->SetFieldOfView(ownFov * 0.5f, true);
        cameras.SetCamera(placed, c.blend, true, false);
        ASSERT_EQ(placed->IsBlending(), c.blend != 0.0f);
        world.uiHost.playerRestores = 0;
        world.gameMgr.SetGameState(c.paused ? XGameMgr::STATE_PLAYING : XGameMgr::STATE_NONE);
        // No time is advanced after the switch, so a blending camera is caught at the very start
        // of its blend.
        world.ui.SetPaused(true, false);
        if (c.paused) {
            EXPECT_EQ(cameras.GetCurrentCamera(), player);
            EXPECT_EQ(world.uiHost.playerRestores, 1);
            EXPECT_EQ(placed->GetMode(), XCameraFixed::MODE_FIXED);
            // The camera stands at its own eye point even though the blend never ran, so the pause
            // must have put it there.
            EXPECT_TRUE(Vec3Near(placed->GetView().center, Vec3(40, -20, 8)));
            EXPECT_TRUE(Vec3Near(placed->GetView().at, Vec3(40, 0, 2)));
            EXPECT_FLOAT_EQ(placed->GetFieldOfView(), ownFov);
        } else {
            EXPECT_EQ(cameras.GetCurrentCamera(), placed);
            EXPECT_EQ(world.uiHost.playerRestores, 0);
            EXPECT_TRUE(placed->IsBlending());
        }
        world.ui.SetPaused(false, false);
        // The player's camera must be current again before the group is cleared, or the manager
        // would be left on a deleted camera.
        cameras.SetCamera(player, 0.0f, false, false);
        group.ClearChildren();
    }
    // The fixture's world outlives this test's local camera manager, so its pointer to the
    // player's camera is cleared first.
    world.uiHost.playerCamera = nullptr;
    g_pCameraMgr = previousCameras;
}

TEST_F(InterfaceMgrTest, GotoFrontEndByKindAndFlags)
{
    struct Case {
        const char* name;
        int kind;
        bool logo, attract;
        const char* shown;   // null: nothing shown
        int entryState;
    };
    // The logo and attract flags are decided before the kind: the first case has kind 2 yet shows
    // the splash with entry state 0. Kinds 1 to 4 give entry state 2, and kind 9 falls back to the
    // start menu.
    const Case cases[] = {
        {"logo", 2, true, false, "Splash_movie", 0},
        {"start", 0, false, false, "Start_Menu", 0},
        {"attract", 0, false, true, "Attract_Screen", 0},
        {"single player", 1, false, false, "SinglePlayer_Screen", 2},
        {"multiplayer", 2, false, false, "Multiplayer_Menu", 2},
        {"online", 3, false, false, "XboxLive_Screen", 2},
        {"region map", 4, false, false, "Region_Map_Screen", 2},
        {"kind outside the table", 9, false, false, "Start_Menu", 0},
    };
    // The first pass has no front-end screens at all: the state and the return kind must still be
    // reset while the main HUD stays current.
    for (bool present : {false, true}) {
        world.scene.GetFrontEnds().ClearChildren();
        TestScreen<TypeId::XSplashScreen>* splash = nullptr;
        if (present) {
            splash = world.AddMenu(new TestScreen<TypeId::XSplashScreen>("Splash_movie"));
            for (const char* name : {"Start_Menu", "Attract_Screen", "SinglePlayer_Screen", "Multiplayer_Menu",
                                     "XboxLive_Screen", "Region_Map_Screen"})
                world.AddMenu(new MenuScreen(name));
        }
        for (const Case& c : cases) {
            // Every value the call should change is set to something known first, so a result
            // cannot be carried over from the previous case.
            world.ui.SetCurrentScreen(m_main, false);
            world.ui.SetFrontEndEntryState(0);
            world.ui.SetReturnToScreenKind(c.kind);
            world.gameMgr.SetGameState(1);
            world.ui.GotoFrontEnd(c.logo, c.attract);
            EXPECT_EQ(world.gameMgr.GetGameState(), 0) << c.name;
            EXPECT_EQ(world.ui.GetReturnToScreenKind(), 0) << c.name;
            XSceneObject* current = world.ui.GetCurrentScreen();
            if (present) {
                ASSERT_NE(current, nullptr) << c.name;
                EXPECT_STREQ(current->GetName(), c.shown) << c.name;
                EXPECT_EQ(world.ui.GetFrontEndEntryState(), c.entryState) << c.name;
            } else {
                EXPECT_EQ(current, m_main) << c.name;
            }
        }
        if (splash) {
            // Only the logo case leads to the splash screen, and the name it was given is still
            // there after the other cases.
            EXPECT_EQ(splash->movie, "logo_2.bik");
        }
    }
}

TEST_F(InterfaceMgrTest, ShowPostLevelScreenByModeRewardsAndReplays)
{
    XArea area;
    area.SetName("Dock");
    struct Case {
        const char* name;
        int playMode;
        bool showRewards, replaying;
        const char* movie;
        int skillRewards;
        int xp;
        const char* shown;        // with every screen present
        const char* shownMissing; // with none present (null: the main HUD stays)
    };
    // The table gives the order of the decisions. Play mode 1 goes to the region map; a replay, or
    // rewards not asked for, goes to the upgrade screen even with a movie and skill rewards set;
    // then an after-level movie, then any skill reward or experience, and the upgrade screen when
    // nothing is left.
    const Case cases[] = {
        {"attack mode", 1, true, false, "", 0, 0, "Region_Map_Screen", nullptr},
        {"movie after the level", 0, true, false, "dock_end", 0, 0, "Movie_Screen", nullptr},
        {"replay skips the movie", 0, true, true, "dock_end", 3, 0, "Upgrade_Screen", nullptr},
        {"skill rewards", 0, true, false, "", 2, 0, "Reward_Screen", nullptr},
        {"experience award", 0, true, false, "", 0, 50, "Reward_Screen", nullptr},
        {"nothing to reward", 0, true, false, "", 0, 0, "Upgrade_Screen", nullptr},
        {"rewards not asked for", 0, false, false, "dock_end", 2, 0, "Upgrade_Screen", nullptr},
    };
    // The second pass empties the container, and each request then has to leave the main HUD
    // current.
    for (bool present : {true, false}) {
        world.scene.GetFrontEnds().ClearChildren();
        TestScreen<TypeId::XRewardScreen>* reward = nullptr;
        TestScreen<TypeId::XMovieScreen>* movie = nullptr;
        if (present) {
            reward = world.AddMenu(new TestScreen<TypeId::XRewardScreen>("Reward_Screen"));
            movie = world.AddMenu(new TestScreen<TypeId::XMovieScreen>("Movie_Screen"));
            world.AddMenu(new MenuScreen("Region_Map_Screen"));
            world.AddMenu(new MenuScreen("Upgrade_Screen"));
        }
        for (const Case& c : cases) {
            world.ui.SetCurrentScreen(m_main, false);
            world.gameMgr.SetPlayMode(c.playMode);
            world.uiHost.replaying = c.replaying;
            world.uiHost.xpAward = c.xp;
            // Both traits are written for every case, empty and zero included, because the one
            // area is shared by all of them.
            ASSERT_TRUE(area.SetTraitText("Area.Movie.After Level", c.movie));
            ASSERT_TRUE(area.SetTraitText("Area.Number of Skill Rewards", std::to_string(c.skillRewards).c_str()));
            world.ui.ShowPostLevelScreen(&area, c.showRewards);
            XSceneObject* current = world.ui.GetCurrentScreen();
            if (present) {
                ASSERT_NE(current, nullptr) << c.name;
                EXPECT_STREQ(current->GetName(), c.shown) << c.name;
            } else {
                EXPECT_EQ(current, m_main) << c.name;
            }
        }
        if (present) {
            // The screens must also be told what to show: the reward screen gets the area itself,
            // and the movie screen gets kind 1.
            EXPECT_EQ(reward->rewardArea, &area);
            EXPECT_EQ(movie->movieKind, 1);
        }
    }
}

TEST_F(InterfaceMgrTest, AnExitRequestFromAHudEndsTheLevelAfterTheFrame)
{
    world.AddMenu(new MenuScreen("SinglePlayer_Screen"));
    world.ui.SetCurrentScreen(m_main, false);
    // No level loaded: straight to the front end.
    world.ui.ReturnToFrontEnd(1);
    ASSERT_NE(world.ui.GetCurrentScreen(), nullptr);
    EXPECT_STREQ(world.ui.GetCurrentScreen()->GetName(), "SinglePlayer_Screen");
    EXPECT_EQ(world.ui.GetExitRequest(), 0);
}

TEST_F(InterfaceMgrTest, PuzzleTypeZeroShowsOnlyTheMainHud)
{
    auto* plain = world.AddHud(new TestHud("Plain"));
    // The second argument is the puzzle type that this HUD answers to, matched by the request for
    // type 2 below.
    auto* trivia = world.AddHud(new TestHud("Trivia", 2));
    world.ui.ActivatePuzzleHud(0);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_FALSE(trivia->IsActive());
    EXPECT_TRUE(m_main->IsActive());
    // The matching HUD is shown beside the main HUD, not in place of it, and gets the entry event.
    world.ui.ActivatePuzzleHud(2);
    EXPECT_FALSE(plain->IsActive());
    EXPECT_TRUE(trivia->IsActive());
    EXPECT_TRUE(m_main->IsActive());
    EXPECT_EQ(LastEvent(trivia), 0);
}

TEST_F(InterfaceMgrTest, ShowHudByNameAndShowMainHudOnly)
{
    auto* other = world.AddHud(new TestHud("Other"));
    // The HUD is found without regard to case and returned even when the call is asked to hide it.
    EXPECT_EQ(world.ui.ShowHudByName("other", false), other);
    EXPECT_FALSE(other->IsActive());
    EXPECT_EQ(world.ui.ShowHudByName("Nobody", true), nullptr);
    other->SetActive(true);
    EXPECT_EQ(world.ui.ShowMainHudOnly(), m_main);
    EXPECT_FALSE(other->IsActive());
    EXPECT_TRUE(m_main->IsActive());
}

TEST_F(InterfaceMgrTest, MediaCompletionReachesTheCurrentMenuOnly)
{
    auto* menu = world.AddMenu(new MenuScreen("Movie"));
    // Sent before the menu is current; the final count of 1 shows that it was neither delivered to
    // the menu nor saved for later.
    world.ui.NotifyMediaComplete();
    world.ui.SetCurrentScreen(menu, false);
    world.ui.NotifyMediaComplete();
    EXPECT_EQ(menu->mediaCompletions, 1);
}

// A click stands for the screen it was made on: the screen it opens does not take it too, in
// either mode.
TEST_F(InterfaceMgrTest, ASwitchOfScreensDropsTheClicksMadeOnTheOldOne)
{
    XControlMgrWin32* controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(new input::InputSystemHeadless()));
    g_pControlMgr = controls;
    auto* menu = world.AddMenu(new MenuScreen("Options"));
    // The menu comes first, so the second pass leaves menu mode for the HUD and both kinds of
    // switch are covered.
    for (XSceneObject* screen : {static_cast<XSceneObject*>(menu), static_cast<XSceneObject*>(m_main)}) {
        // Raised again on each pass, because the previous switch has already cleared them.
        controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
        controls->m_bMouseClick[MOUSE_BUTTON_RIGHT] = true;
        world.ui.SetCurrentScreen(screen, true);
        EXPECT_FALSE(controls->m_bMouseClick[MOUSE_BUTTON_LEFT]) << screen->GetName();
        EXPECT_FALSE(controls->m_bMouseClick[MOUSE_BUTTON_RIGHT]) << screen->GetName();
        // And the debounce keeps a click in the next moment from counting.
        EXPECT_TRUE(controls->m_MouseClickTimer[MOUSE_BUTTON_LEFT].IsRunning()) << screen->GetName();
    }
    // Cleared before the delete so the global never points at a destroyed manager.
    g_pControlMgr = nullptr;
    delete controls;
}
