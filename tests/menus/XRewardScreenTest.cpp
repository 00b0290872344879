/*
 * Walks a reward screen with no player from its opening page to the upgrade screen, using Advance
 * alone.
 */
#include "MenuTestSupport.h"

#include "menus/XRewardScreen.h"
#include "scene/XArea.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

TEST(RewardScreenTest, NoExperienceNoRegionAndTwoRewardsLeaveOnTheSecondA)
{
    MenuWorld world;
    auto* reward = world.AddMenu(new XRewardScreen());
    reward->SetName("Reward_Screen");
    auto* upgrade = world.AddMenu(new XMenuScreen());
    upgrade->SetName("Upgrade_Screen");
    MenuWorld::AddText(*reward, "UpgradeName");
    XArea area;
    // Two rewards take two Advance calls: the first shows number 1 and stays on the reward screen,
    // the second hands over to Upgrade_Screen.
    ASSERT_TRUE(area.SetTraitText("Area.Number of Skill Rewards", "2"));
    reward->SetArea(&area);
    world.ui.SetCurrentScreen(reward, true);
    EXPECT_EQ(reward->GetPage(), 2);
    // Without a player no reward was granted: the index before the list shows nothing.
    EXPECT_EQ(reward->GetNextRewardIndex(), -1);
    reward->Advance();
    EXPECT_EQ(reward->GetShownNumber(), 1);
    EXPECT_EQ(world.ui.GetCurrentScreen(), reward);
    reward->Advance();
    EXPECT_EQ(world.ui.GetCurrentScreen(), upgrade);
}
