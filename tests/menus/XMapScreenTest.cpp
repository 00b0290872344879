#include "MenuTestSupport.h"

#include "audio/RecordingGameSound.h"
#include "game/flow/ProgressOwnerDouble.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XProfileData.h"
#include "hud/XImageObject.h"
#include "hud/XMapImageObject.h"
#include "hud/XMenuObject.h"
#include "menus/XMapScreen.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// The Harbor's Dock, completed on hard with a best scab-attack time: the highlight shows the
// region, the area, its book and picture, its info line and the attack modes' best times.
TEST(MapScreenTest, TheHighlightedAreaShowsItsRegionBookInfoAndBestTimes)
{
    MenuWorld world;
    ProgressOwnerDouble progress;
    progress.difficulty = 2;
    world.uiHost.progress = &progress;
    XProfileData profile;
    world.menuHost.profile = &profile;
    world.uiHost.hudTexts = {{"map_info_complete", u"Par %d:%02d %s %s"}, {"co_diff_easy", u"Easy"},
                             {"map_info", u"Par %d:%02d for %.0f"}};
    auto* region = new XRegion;
    region->SetName("Harbor");
    ASSERT_TRUE(region->SetTraitText("Text.Region Name", "The Harbor"));
    auto* area = new XArea();
    area->SetName("Dock");
    for (const auto& [key, value] : {std::pair{"Text.Area Name", "The Dock"}, {"Text.Book Text", "dock_book"},
                                     {"Text.Book Description", "dock_desc"}, {"Area.Preview Image", "dock_preview"},
                                     {"Statistics.Time To Complete", "125"}, {"Area.Experience Points", "40"}})
        ASSERT_TRUE(area->SetTraitText(key, value)) << key;
    region->AddChild(area);
    world.scene.GetRegions().AddChild(region);

    auto* screen = world.AddMenu(new XMapScreen());
    screen->SetName("Map_Screen");
    auto* icon = new XMapImageObject();
    icon->SetName("DockIcon");
    ASSERT_TRUE(icon->SetTraitText("Map.Area", "Dock"));
    screen->AddChild(icon);
    std::map<std::string, XTextObject*> texts;
    for (const char* name : {"Region_selected", "Area_selected", "Area_book", "Area_Desc", "Rank", "AttackScabTime",
                             "AttackEssenceTime", "AttackBrainTime"})
        texts[name] = MenuWorld::AddText(*screen, name);
    auto* preview = new XImageObject();
    preview->SetName("PreviewImage");
    screen->AddChild(preview);
    auto* modes = new XMenuGroup();
    modes->SetName("AttackModes");
    screen->AddChild(modes);

    // Not completed: the par time and the points; no best times.
    world.ui.SetCurrentScreen(screen, true);
    ASSERT_EQ(screen->GetHighlighted(), icon);
    EXPECT_STREQ(texts["Region_selected"]->GetStringId(), "The Harbor");
    EXPECT_STREQ(texts["Area_selected"]->GetStringId(), "The Dock");
    EXPECT_STREQ(texts["Area_book"]->GetStringId(), "dock_book");
    EXPECT_TRUE(texts["Area_book"]->IsVisible());
    EXPECT_STREQ(texts["Area_Desc"]->GetStringId(), "dock_desc");
    EXPECT_FALSE(texts["Area_Desc"]->IsVisible());   // until the book opens
    EXPECT_STREQ(preview->GetImageName(), "dock_preview");
    EXPECT_EQ(std::u16string(texts["Rank"]->GetText()), u"Par 2:05 for 40");
    EXPECT_FALSE(modes->IsVisible());

    // Completed: the info line of a completed area and the three best times.
    progress.completed[0] = true;
    profile.GetAttackModes().StoreBestTime(0, 1, 75.5f);
    screen->Activate();
    EXPECT_EQ(std::u16string(texts["Rank"]->GetText()), u"Par 2:05  Easy");   // no record yet: no stars, its difficulty easy
    EXPECT_TRUE(modes->IsVisible());
    EXPECT_EQ(std::u16string(texts["AttackScabTime"]->GetText()), u"1:15.500");
    EXPECT_EQ(std::u16string(texts["AttackEssenceTime"]->GetText()), u"0:00.000");
    screen->ToggleBook();
    EXPECT_TRUE(texts["Area_Desc"]->IsVisible());
    EXPECT_TRUE(preview->IsVisible());
    screen->ToggleBook();

    // Y opens the book with the select sound and closes it with the back sound; B closes it too.
    soundtest::RecordingGameSound sound;
    struct Press {
        int control;
        bool open;
        int cue;
    } presses[] = {
        {XGAMEPAD_CONTROL_Y, true, XGameSound::kMenuSelectCue},
        {XGAMEPAD_CONTROL_Y, false, XGameSound::kMenuBackCue},
        {XGAMEPAD_CONTROL_Y, true, XGameSound::kMenuSelectCue},
        {XGAMEPAD_CONTROL_B, false, XGameSound::kMenuBackCue},
    };
    for (const Press& press : presses) {
        world.Press(press.control);
        EXPECT_EQ(texts["Area_Desc"]->IsVisible(), press.open) << press.control;
        EXPECT_EQ(sound.TakeUi(), std::vector<int>{press.cue}) << press.control;
        world.Frame();   // Y waits for the pad to be let go
    }
    EXPECT_EQ(world.ui.GetCurrentScreen(), screen);
}

// Each activation reports the areas won on hard with five stars to the champion's award, and
// a best time in all three attack modes of every campaign area to the completionist's.
TEST(MapScreenTest, ActivatingReportsTheChampionsAreasAndTheCompletionistsTimes)
{
    MenuWorld world;
    ProgressOwnerDouble progress;
    world.uiHost.progress = &progress;
    XProfileData profile;
    profile.SetOwner(&progress);
    world.menuHost.profile = &profile;
    struct Record {
        int area;
        bool completed;
        int stars, difficulty;
        bool earned;
    } records[] = {
        {0, true, 5, 2, true},
        {1, true, 5, 1, false},    // medium
        {2, true, 4, 2, false},    // a star short
        {3, false, 5, 2, false},   // its record kept, the area not completed
        {22, true, 5, 2, true},    // the last campaign area
    };
    for (const Record& r : records) {
        progress.stats.Clear();
        progress.stats.totalScore = 1000;
        progress.stats.difficulty = r.difficulty;
        for (int star = 0; star < r.stars; ++star)
            progress.stats.stars[star] = 1;
        profile.GetSinglePlayer().StoreLevelResult(r.area);
        progress.completed[r.area] = r.completed;
    }
    for (int area = 0; area < XMapScreen::kCampaignAreas; ++area) {
        for (int mode = 1; mode <= 3; ++mode) {
            if (area == 22 && mode == 3)
                continue;
            ASSERT_TRUE(profile.GetAttackModes().StoreBestTime(area, mode, 60.0f));
        }
    }

    auto* screen = world.AddMenu(new XMapScreen());
    screen->SetName("Map_Screen");
    world.ui.SetCurrentScreen(screen, true);
    const XAward* champion = profile.GetAwards().FindAward(AWARD_ACHV_EPIC_CHAMPION);
    const XAward* completionist = profile.GetAwards().FindAward(AWARD_ACHV_COMPLETIONIST);
    ASSERT_NE(champion, nullptr);
    ASSERT_NE(completionist, nullptr);
    for (const Record& r : records)
        EXPECT_EQ(champion->IsPartEarned(r.area), r.earned) << r.area;
    EXPECT_FALSE(completionist->IsEarned()) << "one attack time is missing";

    ASSERT_TRUE(profile.GetAttackModes().StoreBestTime(22, 3, 60.0f));
    screen->Activate();
    EXPECT_TRUE(completionist->IsEarned());
}
