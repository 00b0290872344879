#include "MenuTestSupport.h"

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
