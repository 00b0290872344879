// The option widgets over values held by the test: their steps and wraps, refusals that make no
// sound, reverting once, and the texts they show from the "Hud" table.
#include "HudTestSupport.h"

#include "hud/XOption.h"
#include "hud/XTextObject.h"
#include "platform/app/DisplayHeadless.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>

using namespace hudtest;

namespace {

// The options take a plain function as their callback, which cannot carry state, so the count is
// global. The fixture resets it for each test.
int g_callbacks = 0;
void Counted()
{
    ++g_callbacks;
}

// One text object named "Value" serves all options: Init finds it by name in the screen, and a
// later Init on the same name takes over what it shows.
class OptionWorld : public ::testing::Test {
protected:
    OptionWorld()
    {
        g_callbacks = 0;
        screen = world.AddMenu(new MenuScreen("Options"));
        text = new XTextObject();
        text->SetName("Value");
        screen->AddChild(text);
        // The percentage text is a format: %d takes the value and %% leaves one percent sign, so
        // 95 shows as "95%".
        world.uiHost.hudTexts["OptionsPercent"] = u"%d%%";
        world.uiHost.hudTexts["OptionsBooleanOff"] = u"Off";
        world.uiHost.hudTexts["OptionsBooleanOn"] = u"On";
        for (int i = 0; i < 7; ++i)
            world.uiHost.hudTexts["Entry" + std::to_string(i)] = std::u16string(u"E") + static_cast<char16_t>(u'0' + i);
    }
    // Narrows each UTF-16 unit to a char, which keeps the expectations readable but works only for
    // the plain ASCII texts used here. A null text gives an empty string.
    std::string Shown() const
    {
        std::string narrow;
        for (const char16_t* c = text->GetText(); c && *c; ++c)
            narrow.push_back(static_cast<char>(*c));
        return narrow;
    }

    InterfaceWorld world;
    MenuScreen* screen = nullptr;
    XTextObject* text = nullptr;
};

} // namespace

TEST_F(OptionWorld, PercentagesStayWithinTheirRangeAndRevertOnce)
{
    int volume = 95;
    XPercentageOption option(0, 5, volume);
    option.Init(screen, "Value", &volume, &Counted);
    EXPECT_EQ(option.GetValueText(), text);
    EXPECT_EQ(Shown(), "95%");
    // A step of 5 takes 95 to 100, the upper limit. Percentages stop at their ends, unlike the
    // increments and lists, which wrap.
    option.Change(true);
    EXPECT_EQ(volume, 100);
    option.Change(true);   // refused: no change, no callback
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(Shown(), "100%");
    option.Revert();
    EXPECT_EQ(volume, 95);
    option.Revert();
    // One callback came from the accepted step and one from the first revert. The second revert
    // finds nothing to undo and stays silent.
    EXPECT_EQ(g_callbacks, 2);

    int low = 0;
    XPercentageOption floor(0, 5, low);
    floor.Init(screen, "Value", &low, &Counted);
    floor.Change(false);
    EXPECT_EQ(low, 0);
}

TEST_F(OptionWorld, IncrementsAndListsWrapBothWays)
{
    int8_t players = 120;
    // The range runs from 65 to 120. A step up from 120 goes to 65 and a step down from 65 to 120.
    // The null callback passed to Init is allowed.
    XIncrementOption increment(120, 65);
    increment.Init(screen, "Value", &players, nullptr);
    increment.Change(true);
    EXPECT_EQ(players, 65);
    EXPECT_EQ(Shown(), "65");
    increment.Change(false);
    EXPECT_EQ(players, 120);
    increment.SetCanIncrease(false);
    increment.Change(true);
    EXPECT_EQ(players, 120);

    const char* keys[] = {"Entry0", "Entry1", "Entry2", "Entry3", "Entry4", "Entry5", "Entry6"};
    // Seven entries have the indices 0 to 6, so this starts on the last one and the first step
    // forward wraps to 0.
    uint8_t index = 6;
    XListOptionFixed list(keys, 7, index);
    list.Init(screen, "Value", &index, &Counted);
    EXPECT_EQ(Shown(), "E6");
    list.Change(true);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Shown(), "E0");
    list.Change(false);
    EXPECT_EQ(index, 6);

    // No entries: changes are ignored rather than wrapped over nothing.
    uint8_t none = 0;
    XListOptionFixed empty(keys, 0, none);
    empty.Init(screen, "Value", &none, &Counted);
    const int before = g_callbacks;
    empty.Change(true);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(g_callbacks, before);
}

TEST_F(OptionWorld, BooleansToggleWhenEnabledAndShowTheirKeys)
{
    uint8_t flag = 0;
    XBooleanOption option(0, flag);
    option.Init(screen, "Value", &flag, &Counted);
    EXPECT_EQ(Shown(), "Off");
    option.Change(true);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Shown(), "On");
    option.SetEnabled(false);
    option.Change(true);
    EXPECT_EQ(flag, 1);
    option.Revert();
    EXPECT_EQ(flag, 0);
    // One call for the toggle and one for the revert. The refused change adds none, and being
    // disabled does not keep the option from reverting.
    EXPECT_EQ(g_callbacks, 2);
}

TEST_F(OptionWorld, ResolutionsListEachSizeOnceAndFindTheCurrentMode)
{
    app::DisplayHeadless display;
    // Repeated sizes are dropped and the order of first appearance is kept: 800x600 at index 0,
    // 1280x1024 at 1 and 1920x1080 at 2. A step back from 0 therefore shows 1920 x 1080.
    display.SetDisplayModes({{800, 600}, {1280, 1024}, {800, 600}, {1920, 1080}, {1280, 1024}});
    app::SetDisplay(&display);
    NullGraphics graphics;   // its desktop mode is 1280 x 1024
    uint8_t index = 0;
    XListOptionResolutions option(index);
    option.Init(screen, "Value", &index, &Counted);
    ASSERT_EQ(option.GetCount(), 3);
    EXPECT_EQ(Shown(), "800 x 600");
    option.Change(false);
    EXPECT_EQ(Shown(), "1920 x 1080");
    option.SelectCurrentMode();
    EXPECT_EQ(Shown(), "1280 x 1024");
    EXPECT_EQ(index, 1);
    option.Revert();
    EXPECT_EQ(index, 0);

    // A current mode that is not in the list: one full cycle, back where it started.
    display.SetDisplayModes({{640, 480}, {800, 600}});
    uint8_t other = 1;
    XListOptionResolutions small(other);
    small.Init(screen, "Value", &other, &Counted);
    g_callbacks = 0;
    small.SelectCurrentMode();
    EXPECT_EQ(other, 1);
    // Selecting steps through the list with ordinary changes. With two entries it goes from 1 to 0
    // and back to 1, and each step calls back.
    EXPECT_EQ(g_callbacks, 2);

    // An unreadable display offers nothing and ignores changes.
    display.SetDisplayModes({{640, 480}}, false);
    // The false passed above marks the modes as unreadable, so the list stays empty although a
    // size was given.
    uint8_t none = 0;
    XListOptionResolutions empty(none);
    empty.Init(screen, "Value", &none, &Counted);
    EXPECT_EQ(empty.GetCount(), 0);
    g_callbacks = 0;
    empty.Change(true);
    empty.SelectCurrentMode();
    EXPECT_EQ(none, 0);
    EXPECT_EQ(g_callbacks, 0);
    // The display is a local of this test, so the global pointer must be cleared before it goes
    // out of scope.
    app::SetDisplay(nullptr);
}

TEST_F(OptionWorld, LocationsWalkTheScenesAreasOfTheirKind)
{
    // Five areas in two regions, with the empty name ending the shorter row. Arena and Ring are
    // the multiplayer levels, which leaves Dock, Mill and Pier for single player.
    const char* names[2][3] = {{"Dock", "Arena", "Mill"}, {"Pier", "Ring", ""}};
    const bool multiplayer[2][3] = {{false, true, false}, {false, true, false}};
    for (int r = 0; r < 2; ++r) {
        auto* region = new XRegion;
        region->SetName(r == 0 ? "Harbor" : "Coast");
        world.scene.GetRegions().AddChild(region);
        for (int a = 0; a < 3 && *names[r][a]; ++a) {
            auto* area = new XArea;
            area->SetName(names[r][a]);
            ASSERT_TRUE(area->SetTraitText("Text.Area Name", (std::string("Name") + names[r][a]).c_str()));
            ASSERT_TRUE(area->SetTraitText("Area.Multiplayer Level", multiplayer[r][a] ? "true" : "false"));
            region->AddChild(area);
        }
    }
    world.uiHost.hudTexts["NameRing"] = u"Ring";
    world.uiHost.hudTexts["NameArena"] = u"Arena";

    struct Case {
        XListOptionLocation::Kind kind;
        int count;
    };
    for (const Case& c : {Case{XListOptionLocation::ALL_AREAS, 5}, Case{XListOptionLocation::SINGLE_PLAYER_AREAS, 3},
                          Case{XListOptionLocation::MULTIPLAYER_LEVELS, 2}}) {
        // The record starts at values no area here has, so the check below shows that the
        // constructor itself writes the first match.
        XLocationRecord record{9, 9};
        XListOptionLocation option(c.kind, &record);
        EXPECT_EQ(option.GetCount(), c.count) << c.kind;
        if (c.kind != XListOptionLocation::MULTIPLAYER_LEVELS)
            continue;
        EXPECT_EQ(record.region, 0);
        // The area number counts all areas of the region, not just those of the option's kind:
        // Arena is second in Harbor, so it is 1 although it is the first multiplayer level.
        EXPECT_EQ(record.area, 1);
        uint8_t index = 0;
        option.Init(screen, "Value", &index, &Counted);
        EXPECT_EQ(Shown(), "Arena");
        option.Change(true);
        EXPECT_EQ(Shown(), "Ring");
        EXPECT_EQ(record.region, 1);
        EXPECT_EQ(record.area, 1);
        option.Revert();   // locations do not revert
        EXPECT_EQ(index, 1);
    }
    world.scene.GetRegions().ClearChildren();
}
