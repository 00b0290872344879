#include "MenuTestSupport.h"

#include "hud/XImageObject.h"
#include "menus/XGameModeScreen.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

TEST(GameModeScreenTest, TheGridAndThePlayPurposeStartTheLevelAfterTheDelay)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XGameModeScreen());
    screen->SetName("GameModeScreen");
    XTextObject* name = MenuWorld::AddText(*screen, "ModeName");
    screen->SetPurpose(XGameModeScreen::PLAY);
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetSelectedMode(), 0);
    EXPECT_STREQ(name->GetStringId(), "gm_normal");
    screen->Step(true);
    EXPECT_EQ(screen->GetSelectedMode(), 1);
    screen->Step(false);
    EXPECT_EQ(screen->GetSelectedMode(), 3);
    EXPECT_STREQ(name->GetStringId(), "gm_brain");
    screen->Step(true);
    EXPECT_EQ(screen->GetSelectedMode(), 2);

    screen->Choose();
    EXPECT_EQ(world.gameMgr.GetPlayMode(), 2);
    EXPECT_TRUE(screen->IsStarting());
    for (int i = 0; i < 20; ++i)
        world.Frame();
    EXPECT_EQ(world.menuHost.levelStarts, 0);
    for (int i = 0; i < 10; ++i)
        world.Frame();
    EXPECT_EQ(world.menuHost.levelStarts, 1);
    EXPECT_FALSE(screen->IsStarting());
}

TEST(GameModeScreenTest, TheMouseSelectsTheModeItMovesOntoAndAClickOnTheSelectedOneChoosesIt)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XGameModeScreen());
    screen->SetName("GameModeScreen");
    XTextObject* name = MenuWorld::AddText(*screen, "ModeName");
    // The grid's hotspots as the screen file lays them out: 180 x 120 each, 40 apart.
    for (int mode = 0; mode < 4; ++mode) {
        auto* hotspot = new XImageObject();
        hotspot->SetName(("Hotspot" + std::to_string(mode + 1)).c_str());
        MenuWorld::Place(*hotspot, 440 + 220 * (mode % 2), 240 + 140 * (mode / 2), 180, 120);
        screen->AddChild(hotspot);
    }
    screen->SetPurpose(XGameModeScreen::PLAY);
    world.ui.SetCurrentScreen(screen, true);
    world.controls->SetGamepadActive(false);
    auto mouse = [&](int x, int y, bool moved, bool click) { world.MouseFrame(x, y, moved, click); };

    mouse(750, 440, true, false);   // onto the brain attack, below right
    EXPECT_EQ(screen->GetSelectedMode(), 3);
    EXPECT_STREQ(name->GetStringId(), "gm_brain");
    mouse(530, 300, false, true);   // a click on the campaign, the mouse not moved there: not selected
    EXPECT_EQ(screen->GetSelectedMode(), 3);
    EXPECT_FALSE(screen->IsStarting());
    mouse(530, 440, true, false);   // onto the essence attack; between the tiles nothing changes
    mouse(640, 440, true, false);
    EXPECT_EQ(screen->GetSelectedMode(), 2);

    // With the gamepad active the mouse points at nothing.
    world.controls->SetGamepadActive(true);
    mouse(750, 300, true, true);
    EXPECT_EQ(screen->GetSelectedMode(), 2);
    EXPECT_FALSE(screen->IsStarting());

    world.controls->SetGamepadActive(false);
    mouse(750, 300, true, true);    // onto the scab attack with a click: selected and chosen
    EXPECT_EQ(screen->GetSelectedMode(), 1);
    EXPECT_EQ(world.gameMgr.GetPlayMode(), 1);
    EXPECT_TRUE(screen->IsStarting());
}
