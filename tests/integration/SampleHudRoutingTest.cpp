// The sample's Dock HUD run headless with fixed steps and a seed: a custom event posted on
// frame 5 reaches the HUD's behaviours as the interface routes it (at once and after a delay
// on the real clock), and a pause and resume leave the sound categories as the pause found them.

#include "SampleWorld.h"

#include "audio/XGameSound.h"
#include "core/XRandom.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XTextObject.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

XSceneObject* Child(const XObjectMgr& manager, const char* name)
{
    for (const TAutoPtr<XSceneObject>& child : manager.GetChildren()) {
        if (std::strcmp(child->GetName(), name) == 0)
            return child.Get();
    }
    return nullptr;
}

XHudBehavior* Behavior(XMenuObject& element, const char* label)
{
    for (const TAutoPtr<XHudLogic>& logic : element.GetLogics())
        for (const TAutoPtr<XHudBehavior>& behavior : logic->GetBehaviors())
            if (std::strcmp(behavior->GetLabel(), label) == 0)
                return behavior.Get();
    return nullptr;
}

// The managers the engine publishes around the scene: the registry first, the game and
// interface managers after it.
struct HudWorld {
    HudWorld()
    {
        SeedSharedRandomGenerators(4242);
        g_pGameMgr = &gameMgr;
        g_pInterfaceMgr = &ui;
        ui.SetScene(&world.Scene());
    }
    ~HudWorld()
    {
        g_pInterfaceMgr = nullptr;
        g_pGameMgr = nullptr;
    }
    XObjectRegistry::Scope registry;
    SampleWorld world;
    XGameMgrWin32 gameMgr;
    XInterfaceMgr ui;
};

}  // namespace

TEST(SampleHudRouting, TheDockHudReactsToTheCustomEventOfFrameFive)
{
    HudWorld run;
    ASSERT_TRUE(run.world.loaded);
    auto* hud = XCast<XHudObjectMgrBase>(Child(run.world.Scene().GetHudScreens(), "DockHud"));
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsActive());
    auto* badge = XCast<XMenuObject>(Child(*hud, "Badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetScreenRect().y, 720 - 60);
    XHudBehavior* later = Behavior(*badge, "Later");
    ASSERT_NE(later, nullptr);

    run.world.Step(4);
    EXPECT_EQ(hud->GetQueuedCount(), 0);
    run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 71);
    // At once: "Now" entered the empty queue and ran; "Other" (72) did not.
    EXPECT_EQ(hud->GetQueuedCount(), 1);
    EXPECT_TRUE(later->GetDelayTimer().IsRunning());
    EXPECT_EQ(later->GetContext(), badge);
    run.world.Step(1);

    // "Later" fires 2 s of real clock after the event, within a frame's step.
    const float posted = run.world.Clocks().m_fRealTime - 1.0f / 30.0f;
    int frames = 0;
    while (later->GetDelayTimer().IsRunning() && frames < 200) {
        run.world.Step(1);
        ++frames;
    }
    EXPECT_FALSE(later->GetDelayTimer().IsRunning());
    EXPECT_NEAR(run.world.Clocks().m_fRealTime - posted, 2.0f, 1.0f / 30.0f + 1e-3f);
    // "Now" held the queue for its half second and left it.
    EXPECT_EQ(hud->GetQueuedCount(), 0);

    // A pause with SFX already paused: the pause holds VO, and the resume lets only VO go.
    XGameSound sound([&] {
        XSoundStartupParams params;
        params.m_pPaths = &run.world.Paths();
        params.m_output = XSoundOutput::Null;
        return params;
    }());
    g_pGameSound = &sound;
    sound.PauseCategory(SOUND_CATEGORY_SFX);
    run.gameMgr.SetGameState(1);
    run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 71);
    run.world.Step(3);
    run.ui.SetPaused(true, true);
    EXPECT_TRUE(run.ui.IsPaused());
    EXPECT_TRUE(run.ui.WasCategoryPlaying(0));
    EXPECT_FALSE(run.ui.WasCategoryPlaying(1));
    EXPECT_TRUE(run.ui.WasCategoryPlaying(2));
    EXPECT_TRUE(sound.IsCategoryPaused(SOUND_CATEGORY_VO));
    EXPECT_FALSE(sound.IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    EXPECT_TRUE(later->IsPaused());
    const float frozen = later->GetDelayTimer().GetElapsed();
    run.world.Step(90);
    EXPECT_FLOAT_EQ(later->GetDelayTimer().GetElapsed(), frozen);
    run.ui.SetPaused(false, false);
    EXPECT_FALSE(later->IsPaused());
    EXPECT_FALSE(sound.IsCategoryPaused(SOUND_CATEGORY_VO));
    EXPECT_TRUE(sound.IsCategoryPaused(SOUND_CATEGORY_SFX));
    EXPECT_FALSE(sound.IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    g_pGameSound = nullptr;
}

TEST(SampleHudRouting, TheDockHudKeepsItsBoxesOutOfTheDrawingAndEvent71RaisesTheBadge)
{
    HudWorld run;
    ASSERT_TRUE(run.world.loaded);
    auto* hud = XCast<XHudObjectMgr>(Child(run.world.Scene().GetHudScreens(), "DockHud"));
    ASSERT_NE(hud, nullptr);
    // The HUD's boxes are bound and kept out of the ordinary drawing.
    ASSERT_NE(hud->GetFadeText(false), nullptr);
    ASSERT_NE(hud->GetDialogText(), nullptr);
    ASSERT_NE(hud->GetContinueText(), nullptr);
    EXPECT_FALSE(hud->GetDialogText()->IsVisible());
    run.world.Step(1);   // a timer started at game time 0 reads as never started
    run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 71);
    run.world.Step(90);   // 3 s
    // The badge's "Now" behaviour slid it up from 120 units below back to where it stands.
    auto* badge = XCast<XMenuObject>(Child(*hud, "Badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetPlacement().top, 60);
    EXPECT_FALSE(badge->IsSliding());
}

// The area's title plate, title and notice: event 96 (the Dock posts it once the welcome is
// read) fades them out and hides them; event 95 (each level's start) shows them whole again.
TEST(SampleHudRouting, TheAreaPlateFadesOnNinetySixAndReturnsOnNinetyFive)
{
    HudWorld run;
    ASSERT_TRUE(run.world.loaded);
    auto* hud = XCast<XHudObjectMgr>(Child(run.world.Scene().GetHudScreens(), "DockHud"));
    ASSERT_NE(hud, nullptr);
    auto* title = XCast<XTextObject>(Child(*hud, "Title"));
    auto* notice = XCast<XTextObject>(Child(*hud, "Notice"));
    XSceneObject* plate = Child(*hud, "AreaPlate");
    ASSERT_TRUE(title && notice && plate);
    run.world.Step(1);   // a timer started at game time 0 reads as never started
    run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 96);
    run.world.Step(22);   // about 0.7 s: half faded, still shown
    EXPECT_TRUE(plate->IsVisible());
    EXPECT_GT(title->GetFadeAlpha(), 40);
    EXPECT_LT(title->GetFadeAlpha(), 215);
    run.world.Step(30);   // past 1.5 s
    for (XSceneObject* object : {plate, static_cast<XSceneObject*>(title), static_cast<XSceneObject*>(notice)})
        EXPECT_FALSE(object->IsVisible()) << object->GetName();
    run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 95);
    run.world.Step(1);
    for (XSceneObject* object : {plate, static_cast<XSceneObject*>(title), static_cast<XSceneObject*>(notice)})
        EXPECT_TRUE(object->IsVisible()) << object->GetName();
    EXPECT_EQ(title->GetFadeAlpha(), 255);
    EXPECT_EQ(notice->GetFadeAlpha(), 255);
}

// The score's label and the time's: an attack run's start (97, from its script) shows the time's
// label in place of the score's, and each level's start (95) the score's again.
TEST(SampleHudRouting, AnAttackRunsEventSwapsTheScoresLabelForTheTimes)
{
    HudWorld run;
    ASSERT_TRUE(run.world.loaded);
    auto* hud = XCast<XHudObjectMgr>(Child(run.world.Scene().GetHudScreens(), "DockHud"));
    ASSERT_NE(hud, nullptr);
    XSceneObject* score = Child(*hud, "ScoreLabel");
    XSceneObject* time = Child(*hud, "TimeLabel");
    ASSERT_TRUE(score && time);
    EXPECT_TRUE(score->IsVisible());
    EXPECT_FALSE(time->IsVisible());
    run.world.Step(1);
    const struct {
        int argument;
        bool scoreShown;
    } kSteps[] = {{97, false}, {95, true}, {97, false}};
    for (const auto& step : kSteps) {
        run.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, step.argument);
        run.world.Step(1);
        EXPECT_EQ(score->IsVisible(), step.scoreShown) << step.argument;
        EXPECT_EQ(time->IsVisible(), !step.scoreShown) << step.argument;
    }
}

