// The option widgets over values held by the test: their steps and wraps, refusals that make no
// sound, reverting once, and the texts they show from the "Hud" table.
#include "HudTestSupport.h"

#include "hud/XOption.h"
#include "hud/XTextObject.h"

#include <gtest/gtest.h>

#include <string>

using namespace hudtest;

namespace {

int g_callbacks = 0;
void Counted()
{
    ++g_callbacks;
}

class OptionWorld : public ::testing::Test {
protected:
    OptionWorld()
    {
        g_callbacks = 0;
        screen = world.AddMenu(new MenuScreen("Options"));
        text = new XTextObject();
        text->SetName("Value");
        screen->AddChild(text);
        world.uiHost.hudTexts["OptionsPercent"] = u"%d%%";
        world.uiHost.hudTexts["OptionsBooleanOff"] = u"Off";
        world.uiHost.hudTexts["OptionsBooleanOn"] = u"On";
        for (int i = 0; i < 7; ++i)
            world.uiHost.hudTexts["Entry" + std::to_string(i)] = std::u16string(u"E") + static_cast<char16_t>(u'0' + i);
    }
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
    option.Change(true);
    EXPECT_EQ(volume, 100);
    option.Change(true);   // refused: no change, no callback
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_EQ(Shown(), "100%");
    option.Revert();
    EXPECT_EQ(volume, 95);
    option.Revert();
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
    EXPECT_EQ(g_callbacks, 2);
}
