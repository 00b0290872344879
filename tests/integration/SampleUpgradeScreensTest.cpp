// After the Dock the program leaves its results for the upgrade screen; from there the keyboard
// reaches the region map the way a player without a gamepad does: Escape (the B control)
// returns to the single-player menu at once, the Dock's points still unspent, which comes back with its world map entry selected once a
// level has progress, and Return opens the region map. The screens' texts all come from the
// sample's "Hud" table, the region's name included.

#include "integration/SampleRun.h"

#include "app/XStringTable.h"
#include "core/XResourcePaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The Dock played to its end, the results, the Dock's board, the experience it earned and its
// ten rewards accepted: the upgrade screen opens at about frame 500.
constexpr const char* kToUpgrade = "100 Key RETURN\n110 Key RETURN\n120 Key RETURN\n160 Hold Key W 110\n"
                                   "300 Key RETURN\n320 Key RETURN\n340 Key RETURN\n420 Key RETURN\n450 Key RETURN\n"
                                   "455 Key RETURN\n460 Key RETURN\n465 Key RETURN\n470 Key RETURN\n475 Key RETURN\n480 Key RETURN\n485 Key RETURN\n490 Key RETURN\n495 Key RETURN\n500 Key RETURN\n";

}  // namespace

TEST(SampleUpgradeScreens, TheKeyboardGoesFromTheUpgradeScreenToTheRegionMap)
{
    SampleRun run(630, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    const std::string path = run.folder.Posix("input.txt");
    std::ofstream(path) << kToUpgrade << "540 Key ESC\n580 Key RETURN\n";
    run.environment.Set("QDV_INPUT_SCRIPT", path);
    run.Run();
    ASSERT_EQ(run.exitCode, 0);

    const size_t reward = run.IndexOf("screen Reward_Screen");
    const size_t upgrade = run.IndexOf("screen Upgrade_Screen");
    const size_t menu = run.IndexOf("screen SinglePlayer_Screen");
    const size_t map = run.IndexOf("screen Region_Map_Screen");
    ASSERT_LT(reward, run.trace.size()) << "the Dock's experience was not shown";
    ASSERT_LT(upgrade, run.trace.size());
    EXPECT_LT(reward, upgrade);
    ASSERT_LT(menu, run.trace.size()) << "Escape did not leave the upgrade screen";
    ASSERT_LT(map, run.trace.size()) << "Return did not open the world map";
    EXPECT_LT(upgrade, menu);
    EXPECT_LT(menu, map);
}

TEST(SampleUpgradeScreens, EveryTextOfTheUpgradeRewardAndRegionScreensIsInTheHudTable)
{
    XResourcePathState paths;
    paths.m_strRootPath = QDV_SAMPLE_DIR "/loose";
    XStringTable hud;
    ASSERT_TRUE(hud.Load(paths, "Hud", "English"));
    // The keys the three screens set, and the Harbor's "Text.Region Name".
    const char* const kKeys[] = {
        "upg_exp", "upg_xp", "upg_owned", "upg_lock", "upg_nsf", "upg_prompt_acquire", "upg_prompt_return_trees",
        "upg_prompt_select_tree", "upg_prompt_select_skill", "upg_prompt_view_tree", "upg_secondary_info_lt",
        "upg_secondary_info_rt", "upg_secondary_info_rb", "upg_secondary_info_lb", "upg_secondary_info_wild",
        "rew_xp", "rew_region", "rew_upgrade", "rew_points", "map_reg_locked", "Back", "Select", "The Harbor",
    };
    for (const char* key : kKeys) {
        ASSERT_GE(hud.FindIndex(key), 0) << key;
        EXPECT_GT(hud.GetString(key).GetLength(), 0) << key;
    }
    // The formatted ones take the player's points.
    for (const char* key : {"upg_exp", "upg_xp", "rew_points"})
        EXPECT_NE(std::u16string(hud.GetString(key).GetText()).find(u"%d"), std::u16string::npos) << key;
}
