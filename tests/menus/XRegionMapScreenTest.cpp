#include "MenuTestSupport.h"

#include "menus/XRegionMapScreen.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

TEST(RegionMapScreenTest, StepsWrapAndTheSelectionIsKeptOnlyWhenAsked)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XRegionMapScreen());
    screen->SetName("Region_Map_Screen");
    auto* other = world.AddMenu(new XMenuScreen());
    other->SetName("Other");
    world.ui.SetCurrentScreen(screen, true);
    screen->StepRegion(+1);
    EXPECT_EQ(screen->GetSelection().region, 7);
    EXPECT_EQ(screen->GetSelection().offset, 4);
    EXPECT_EQ(screen->GetSelection().Slot(), 3);

    world.ui.SetCurrentScreen(other, true);
    screen->SetKeepSelection(true);
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetSelection().region, 7);
    world.ui.SetCurrentScreen(other, true);
    screen->SetKeepSelection(false);
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetSelection().region, 0);
    // Without a map screen A opens nothing.
    EXPECT_FALSE(screen->ChooseRegion());
    EXPECT_EQ(world.ui.GetCurrentScreen(), screen);
}
