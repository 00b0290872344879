#include "MenuTestSupport.h"

#include "hud/XMapImageObject.h"
#include "menus/XMapScreen.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

TEST(MapScreenTest, TheStickMovesTheHighlightAndALockedAreaIsRefused)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XMapScreen());
    screen->SetName("Map_Screen");
    XMapImageObject* icons[3];
    const int tops[3] = {100, 50, 20};
    for (int i = 0; i < 3; ++i) {
        icons[i] = new XMapImageObject();
        icons[i]->SetName(("Icon" + std::to_string(i)).c_str());
        MenuWorld::Place(*icons[i], 100, tops[i], 20, 20);
        screen->AddChild(icons[i]);
    }
    world.ui.SetCurrentScreen(screen, true);
    ASSERT_EQ(screen->GetIcons().size(), 3u);
    // Without a player every area is locked: the first icon is highlighted.
    EXPECT_EQ(screen->GetHighlighted(), icons[0]);
    EXPECT_TRUE(icons[0]->IsSelected());
    screen->StepSelection(0);   // up: the nearest above
    EXPECT_EQ(screen->GetHighlighted(), icons[1]);
    EXPECT_FALSE(icons[0]->IsSelected());
    screen->StepSelection(3);   // down
    EXPECT_EQ(screen->GetHighlighted(), icons[0]);
    world.menuHost.cues.clear();
    EXPECT_FALSE(screen->ChooseArea());
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{11});
}
