/*
 * Checks the screens that inform the player: the progress counts, the how-to-play pages and the
 * splash movies. Each test fills the host texts or statistics first, opens the screen, and reads
 * back the shown text, the visible page or the movie name. Most steps are driven by pad presses,
 * with an extra frame where a screen has to see the control released. The splash test instead
 * follows one chain of movies until the front end takes over.
 */
#include "MenuTestSupport.h"

#include "game/actors/XPlayerStats.h"
#include "hud/XMovieObject.h"
#include "input/XKeyNames.h"
#include "menus/XHelpScreens.h"

#include <gtest/gtest.h>

#include <string>

using namespace hudtest;
using namespace menutest;

namespace {

// Null, for the object or for its text, becomes an empty string, so a screen that fills nothing in
// fails a comparison and does not crash the test.
std::u16string Shown(const XTextObject* text)
{
    return text && text->GetText() ? std::u16string(text->GetText()) : std::u16string();
}

}  // namespace

TEST(ProgressScreenTest, ShowsTheCountsOfTheRunningLevel)
{
    MenuWorld world;
    world.uiHost.hudTexts["prg_damage"] = u"Hits taken: %d";
    XPlayerStats stats{};
    // The index picks the shown line: entry 18 feeds "Scabs", giving "12 / 40", and entry 21 feeds
    // "Brains". Essence has fields of its own.
    stats.trackedCount[18] = 12;
    stats.trackedTotal[18] = 40;
    stats.essenceCollected = 3;
    stats.essenceTotal = 9;
    // A count of zero must still be written out, as "0 / 5", and not left blank.
    stats.trackedCount[21] = 0;
    stats.trackedTotal[21] = 5;
    stats.timesDamaged = 7;
    world.menuHost.stats = &stats;
    auto* from = world.AddMenu(new XMenuScreen());
    auto* screen = world.AddMenu(new XProgressScreen());
    screen->SetName("ProgressScreen");
    XTextObject* damage = MenuWorld::AddText(*screen, "Damage");
    XTextObject* scabs = MenuWorld::AddText(*screen, "Scabs");
    XTextObject* essence = MenuWorld::AddText(*screen, "Essence");
    XTextObject* brains = MenuWorld::AddText(*screen, "Brains");
    world.ui.SetCurrentScreen(from, true);
    from->OpenScreen(screen, false);
    EXPECT_EQ(Shown(scabs), u"12 / 40");
    EXPECT_EQ(Shown(essence), u"3 / 9");
    EXPECT_EQ(Shown(brains), u"0 / 5");
    EXPECT_EQ(Shown(damage), u"Hits taken: 7");
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
}

namespace {

// A how-to-play screen with three pages and the two texts it changes. The pages are kept in the
// order they were added, which is the order VisiblePage counts them in.
class HowToPlayTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both places take the same binding, so the text needs two %s. The "ch_unused" text stands
        // in for a control that is not bound.
        world.uiHost.hudTexts["how_hologram_desc_alt"] = u"Deploy with %s, recall with %s";
        world.uiHost.hudTexts["ch_unused"] = u"(none)";
        from = world.AddMenu(new XMenuScreen());
        screen = world.AddMenu(new XHowToPlayScreen());
        hologram = MenuWorld::AddText(*screen, "HologramDesc");
        next = MenuWorld::AddText(*screen, "Continue");
        for (const char* name : {"Page1", "Page2", "Page3"}) {
            auto* page = new XMenuGroup();
            page->SetName(name);
            screen->AddChild(page);
            pages.push_back(page);
        }
        world.ui.SetCurrentScreen(from, true);
    }
    void Open()
    {
        from->OpenScreen(screen, false);
        world.Frame();
    }
    // Returns the index of the one visible page, -1 when none is visible and 99 when several are.
    // With pages 0 and 2 both visible the result is 99, so a page left showing by mistake cannot
    // pass for a correct one.
    int VisiblePage() const
    {
        int shown = -1;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->IsVisible())
                shown = shown == -1 ? static_cast<int>(i) : 99;
        return shown;
    }

    MenuWorld world;
    XMenuScreen* from = nullptr;
    XHowToPlayScreen* screen = nullptr;
    XTextObject* hologram = nullptr;
    XTextObject* next = nullptr;
    std::vector<XMenuGroup*> pages;
};

}  // namespace

TEST_F(HowToPlayTest, TheHologramTextQuotesTheBindingOfTheActiveDevice)
{
    struct Case {
        bool gamepad;
        int control;
        const char16_t* shown;
    };
    // Action 12 gets a key here and a pad control in the loop, so each case has both and the
    // active device decides which is quoted.
    world.controls->SetBinding(12, 'H');
    // The key name is widened one character at a time to match the 16-bit texts. Taking it from
    // GetKeyName spares the test from fixing the name's spelling.
    std::u16string key;
    for (const char* c = GetKeyName('H'); *c; ++c)
        key += static_cast<char16_t>(*c);
    // Kept in a variable that outlives the loop, because the last case stores just a pointer to
    // its characters.
    const std::u16string byKey = u"Deploy with " + key + u", recall with " + key;
    for (const Case& c : {Case{true, XGAMEPAD_CONTROL_Y, u"Deploy with [Y], recall with [Y]"},
                          Case{true, XGAMEPAD_CONTROL_NONE, u"Deploy with (none), recall with (none)"},
                          Case{false, XGAMEPAD_CONTROL_Y, byKey.c_str()}}) {
        SCOPED_TRACE(c.gamepad);
        world.controls->SetGamepadActive(c.gamepad);
        world.controls->GetGlobalState().SetActionControl(12, c.control);
        Open();
        EXPECT_EQ(Shown(hologram), c.shown);
        // Back to the first menu, so that the next case opens the screen again and the text is
        // built for the new device.
        world.ui.SetCurrentScreen(from, true);
    }
}

TEST_F(HowToPlayTest, APagesOnceAPressAndWrapsFromTheLastPage)
{
    Open();
    EXPECT_EQ(screen->GetPageCount(), 3);
    EXPECT_EQ(VisiblePage(), 0);
    EXPECT_STREQ(next->GetStringId(), "how_more");
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(VisiblePage(), 1);
    world.Press(XGAMEPAD_CONTROL_A);   // waits for the release first
    EXPECT_EQ(VisiblePage(), 1);
    // A frame without a press lets the screen see A released; the next press then turns the page.
    world.Frame();
    world.Press(XGAMEPAD_CONTROL_A);
    world.Frame();
    EXPECT_EQ(VisiblePage(), 2);
    EXPECT_STREQ(next->GetStringId(), "how_done");
    world.Press(XGAMEPAD_CONTROL_A);
    world.Frame();
    EXPECT_EQ(VisiblePage(), 0);
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    // Each opening starts at the first page.
    from->OpenScreen(screen, false);
    EXPECT_EQ(VisiblePage(), 0);
}

TEST(SplashScreenTest, TheLogosFollowEachOtherTheFirstUnskippableThenCreditsThenTheFrontEnd)
{
    MenuWorld world;
    auto* splash = world.AddMenu(new XSplashScreen());
    splash->SetName("Splash_movie");
    auto* movie = new XMovieObject();
    movie->SetName("Movie");
    splash->AddChild(movie);
    auto* attract = world.AddMenu(new XMenuScreen());
    attract->SetName("Attract_Screen");
    // An ASSERT, since the steps below mean nothing unless this screen is the one playing the
    // movie.
    ASSERT_EQ(world.ui.PlaySplashMovie("logo_1.bik", true), splash);
    EXPECT_TRUE(splash->GetFlag());
    EXPECT_FALSE(world.menuHost.cursorShown);
    // Neither A nor Start skips the first logo; it gives way when its movie reports completion.
    // From the second logo on, one press of either moves to the next movie.
    world.Press(XGAMEPAD_CONTROL_A);
    world.Press(XGAMEPAD_CONTROL_START);
    EXPECT_STREQ(splash->GetMovieName(), "logo_1.bik");
    splash->OnMediaComplete();
    world.Frame();
    EXPECT_STREQ(splash->GetMovieName(), "logo_2.bik");
    world.Press(XGAMEPAD_CONTROL_START);
    EXPECT_STREQ(splash->GetMovieName(), "logo_3.bik");
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_STREQ(splash->GetMovieName(), "credits.bik");
    EXPECT_FALSE(splash->GetFlag());
    EXPECT_EQ(world.ui.GetCurrentScreen(), splash);
    // B is tried before A because both could leave the credits: the screen has to stay after the
    // first and change after the second.
    world.Press(XGAMEPAD_CONTROL_B);   // not a skip
    EXPECT_EQ(world.ui.GetCurrentScreen(), splash);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), attract);
    EXPECT_TRUE(world.menuHost.cursorShown);
}

// The result is the number after "logo_". A name without one, a name of another kind and a null
// pointer all give -1.
TEST(SplashScreenTest, LogoNumbersComeFromTheFileName)
{
    EXPECT_EQ(XSplashScreen::LogoNumber("logo_2.bik"), 2);
    EXPECT_EQ(XSplashScreen::LogoNumber("logo.bik"), -1);
    EXPECT_EQ(XSplashScreen::LogoNumber("attract.bik"), -1);
    EXPECT_EQ(XSplashScreen::LogoNumber(nullptr), -1);
}
