/*
 * Drives the credits parser, the tip ring and the difficulty, attract and loading screens through
 * short scenes and compares what they show with what is expected. The screen tests build a
 * MenuWorld, name the screens they add, set values on its menuHost, press pad controls and then
 * read the current screen and the host's counters. A new game runs from the difficulty screen to
 * the movie screen, and the level starts from there. The screens look at host values such as
 * startArea and difficulty while they open or handle a press, so a test sets them beforehand.
 */
#include "MenuTestSupport.h"

#include "hud/XMenuObject.h"
#include "hud/XMovieObject.h"
#include "menus/XDifficultyScreens.h"
#include "menus/XFrontEndScreens.h"
#include "menus/XKeyboardScreen.h"
#include "net/XNetworkManager.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace hudtest;
using namespace menutest;

// One line of credits markup and the row it must become. The line field holds what lands in
// row.text, which for an image is a path and not the words of the markup; right stays empty unless
// the row has two columns.
struct CreditCase {
    const char* name;
    const char16_t* text;
    XCreditRow::Kind kind;
    const char16_t* line;
    const char16_t* right;
    int style;
    bool pageEnd;
    bool creditsEnd;
};

class CreditMarkupTest : public testing::TestWithParam<CreditCase> {};

TEST_P(CreditMarkupTest, SplitsRowsAndColumns)
{
    // The texts are copied into std::u16string before comparing, since comparing the pointers
    // would test addresses and not characters.
    const CreditCase& c = GetParam();
    const XCreditRow row = ParseCreditRow(c.text);
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_EQ(std::u16string(row.text.GetText()), std::u16string(c.line));
    EXPECT_EQ(std::u16string(row.right.GetText()), std::u16string(c.right));
    EXPECT_EQ(row.style, c.style);
    EXPECT_EQ(row.pageEnd, c.pageEnd);
    EXPECT_EQ(row.creditsEnd, c.creditsEnd);
}

// Some tags are consumed and others stay in the text. "Thanks<p>" becomes the text "Thanks" with
// pageEnd set, while "<h1>Team</h1>" keeps its tags and reports style 3 (style 4 for h2, in either
// letter case). "<im>logo_team" gains the folder and becomes "credits\logo_team". A lone "<e>"
// sets creditsEnd on a row that is otherwise empty, and an unknown tag is left as ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Credits, CreditMarkupTest,
    testing::Values(CreditCase{"PlainText", u"Lead design", XCreditRow::TEXT, u"Lead design", u"", 0, false, false},
                    CreditCase{"Heading", u"<h1>Team</h1>", XCreditRow::TEXT, u"<h1>Team</h1>", u"", 3, false, false},
                    CreditCase{"SecondHeadingAnyCase", u"<H2>Art", XCreditRow::TEXT, u"<H2>Art", u"", 4, false, false},
                    CreditCase{"Image", u"<im>logo_team", XCreditRow::IMAGE, u"credits\\logo_team", u"", 0, false, false},
                    CreditCase{"Break", u"<br>", XCreditRow::EMPTY, u"", u"", 0, false, false},
                    CreditCase{"EmptyString", u"", XCreditRow::EMPTY, u"", u"", 0, false, false},
                    CreditCase{"TwoColumns", u"<c2>Producer<sp>A. Person", XCreditRow::COLUMNS, u"Producer",
                               u"A. Person", 0, false, false},
                    CreditCase{"PageEnd", u"Thanks<p>", XCreditRow::TEXT, u"Thanks", u"", 0, true, false},
                    CreditCase{"CreditsEndAlone", u"<e>", XCreditRow::EMPTY, u"", u"", 0, false, true},
                    CreditCase{"UnknownTagIsText", u"a<xyz>b", XCreditRow::TEXT, u"a<xyz>b", u"", 0, false, false}),
    [](const testing::TestParamInfo<CreditCase>& info) { return info.param.name; });

TEST(TipRingTest, TheRingHoldsAllButOneTipUpToTwenty)
{
    XTipRing ring;
    // The size is one less than the count, held between 0 and 20: 2 tips give 1, 21 give 20, and
    // 400 still give 20. The tip left out guarantees that a draw which avoids the ring can find
    // something.
    for (auto [count, size] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {20, 19}, {21, 20}, {400, 20}}) {
        ring.Reset(count);
        EXPECT_EQ(ring.GetRingSize(), size) << count;
    }
    ring.Reset(1);
    ring.Add(0);
    EXPECT_FALSE(ring.Contains(0));   // one tip may repeat
    // Three tips make a ring of two. After 2 and 0 it is full, so adding 1 overwrites the oldest
    // entry, 2, which may then be drawn again.
    ring.Reset(3);
    ring.Add(2);
    ring.Add(0);
    EXPECT_TRUE(ring.Contains(2));
    ring.Add(1);
    EXPECT_FALSE(ring.Contains(2));
}

namespace {

// A menu that opens the difficulty screen, with a movie screen standing by for new games. Each
// test gets its own world, so the host counters start afresh.
class DifficultyTest : public testing::Test {
protected:
    void SetUp() override
    {
        from = world.AddMenu(new XMenuScreen());
        from->SetName("SinglePlayer_Screen");
        difficulty = world.AddMenu(new XDifficultyScreen());
        difficulty->SetName("DifficultyScreen");
        for (const char* name : {"Easy", "Medium", "Hard", "Select"})
            MenuWorld::AddText(*difficulty, name);
        movie = world.AddMenu(new XMovieScreen());
        movie->SetName("Movie_Screen");
        world.ui.SetCurrentScreen(from, true);
        // The middle of the three difficulties, so a test can choose a lower or a higher one and
        // tell it from the value it began with.
        world.menuHost.difficulty = 1;
    }
    // The new-game flag is set before opening because it decides what confirming and backing out
    // do. Opening through the first menu makes that menu the one to go back to.
    void Open(bool newGame)
    {
        difficulty->SetNewGame(newGame);
        from->OpenScreen(difficulty, false);
    }

    MenuWorld world;
    XMenuScreen* from = nullptr;
    XDifficultyScreen* difficulty = nullptr;
    XMovieScreen* movie = nullptr;
};

}  // namespace

TEST_F(DifficultyTest, TheSameDifficultyGoesBackWithoutSavingAndAnotherSavesFirst)
{
    Open(false);
    // The selection is taken from the host's difficulty of 1 on opening, so pressing A straight
    // away confirms the value already in force.
    EXPECT_EQ(difficulty->GetSelection(), 1u);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    EXPECT_EQ(world.menuHost.progressSaves, 0);

    Open(false);
    difficulty->SelectItem(2);
    // With two steps the save is still running after the press and after the first frame, and the
    // screen goes back on the second. This shows that it waits for the save and does not leave as
    // soon as the difficulty is stored.
    world.menuHost.saveSteps = 2;
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.menuHost.difficulty, 2);
    EXPECT_TRUE(difficulty->IsSaving());
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), difficulty);
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    // The first visit saved nothing, so the total of 1 belongs wholly to the second.
    EXPECT_EQ(world.menuHost.progressSaves, 1);
}

TEST_F(DifficultyTest, ANewGameShowsTheMovieScreenOfTheStartAreaWhichStartsTheLevel)
{
    // No start area: nothing changes.
    world.menuHost.startArea = "Nowhere";
    Open(true);
    difficulty->SelectItem(2);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), difficulty);
    // Item 2 was confirmed, yet the host still holds 1: the choice is not stored while the start
    // area cannot be found.
    EXPECT_EQ(world.menuHost.difficulty, 1);

    auto* region = new XRegion;
    region->SetName("Harbor");
    auto* area = new XArea();
    area->SetName("Dock");
    region->AddChild(area);
    world.scene.GetRegions().AddChild(region);
    world.menuHost.startArea = "Dock";
    // The screen is still open with item 2 selected from the failed attempt, so another press is
    // enough once the area exists.
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.menuHost.difficulty, 2);
    // The area has no movie before it: the level starts at once.
    EXPECT_EQ(world.ui.GetCurrentScreen(), movie);
    // A total of exactly 1 also proves that the failed attempt did not start a level.
    EXPECT_EQ(world.menuHost.levelStarts, 1);
}

// An area with a movie before it: the movie is asked of the screen's clip and the level waits;
// a skip (A or B) starts the level at once and stops the clip, and so does a clip whose movie
// cannot play (here there is no movie player at all), rather than holding the screen for ever.
TEST_F(DifficultyTest, TheStartAreasMovieBeforeTheLevelPlaysInTheClipUntilItIsSkippedOrCannotPlay)
{
    auto* clip = new XMovieObject();
    clip->SetName("Clip");
    movie->AddChild(clip);
    auto* region = new XRegion;
    region->SetName("Harbor");
    auto* area = new XArea();
    area->SetName("Dock");
    ASSERT_TRUE(area->SetTraitText("Area.Movie.Before Level", "intro"));
    region->AddChild(area);
    world.scene.GetRegions().AddChild(region);
    world.menuHost.startArea = "Dock";
    enum class Ends { SkippedWithA, SkippedWithB, CannotPlay };
    // Each way of ending runs the whole path again in the same world. The last line of the loop
    // returns to the first menu, without which the next Open would begin from the movie screen.
    for (Ends ends : {Ends::SkippedWithA, Ends::SkippedWithB, Ends::CannotPlay}) {
        SCOPED_TRACE(int(ends));
        // The counter keeps growing over the passes, so each one compares with its own starting
        // value.
        const int starts = world.menuHost.levelStarts;
        Open(true);
        difficulty->SelectItem(0);
        world.Press(XGAMEPAD_CONTROL_A);
        ASSERT_EQ(world.ui.GetCurrentScreen(), movie);
        EXPECT_STREQ(clip->GetMovieName(), "intro");
        EXPECT_EQ(world.menuHost.levelStarts, starts) << "the level waits for the movie";
        switch (ends) {
        case Ends::SkippedWithA:
            world.Press(XGAMEPAD_CONTROL_A);
            break;
        case Ends::SkippedWithB:
            world.Press(XGAMEPAD_CONTROL_B);
            break;
        case Ends::CannotPlay:
            // No control is pressed here: one plain frame is enough for the screen to notice that
            // the clip will not play and to start the level.
            world.Frame();
            break;
        }
        EXPECT_EQ(world.menuHost.levelStarts, starts + 1);
        // The request must be withdrawn as well as the playback, or the clip could begin its movie
        // after the level has started.
        EXPECT_FALSE(clip->IsPlayRequested());
        EXPECT_FALSE(clip->IsPlaying());
        world.ui.SetCurrentScreen(from, true);
    }
}

TEST_F(DifficultyTest, ANewGameBackedOutCancelsTheSessionAndLeavesTheDifficultyAsItWas)
{
    // Counts the cancellations and still passes each one to the base class, so the screen gets the
    // result it would get without the counter.
    struct CountingNetwork : XNetworkManager {
        bool CancelSession() override
        {
            ++cancels;
            return XNetworkManager::CancelSession();
        }
        int cancels = 0;
    } network;
    // The global points at a local object, so it has to be cleared before the test returns. No
    // ASSERT stands between the two assignments, because a failing one would return early and
    // leave the pointer dangling.
    g_pNetworkMgr = &network;
    Open(true);
    difficulty->SelectItem(0);
    world.Press(XGAMEPAD_CONTROL_B);
    g_pNetworkMgr = nullptr;
    EXPECT_EQ(network.cancels, 1);
    EXPECT_EQ(world.menuHost.difficulty, 1);
    EXPECT_EQ(world.ui.GetReturnToScreenKind(), 0);
    // Leaving the difficulty screen is all that is asked here; which screen takes its place is not
    // checked.
    EXPECT_NE(world.ui.GetCurrentScreen(), difficulty);
}

TEST(AttractScreenTest, StartWithoutSteamOpensTheStartMenu)
{
    MenuWorld world;
    auto* attract = world.AddMenu(new XAttractScreen());
    attract->SetName("Attract_Screen");
    auto* start = world.AddMenu(new XMenuScreen());
    start->SetName("Start_Menu");
    world.ui.SetCurrentScreen(attract, true);
    EXPECT_TRUE(attract->IsReady());
    // X is pressed first to show that it does not leave the screen; Start does.
    world.Press(XGAMEPAD_CONTROL_X);
    EXPECT_EQ(world.ui.GetCurrentScreen(), attract);
    world.Press(XGAMEPAD_CONTROL_START);
    EXPECT_EQ(world.ui.GetCurrentScreen(), start);
    EXPECT_EQ(start->GetBackScreen(), attract);
}

// The tip is one of the area being loaded when it has tips of its own ("tip_<area>_000" ...),
// else one of the general ones; a change of area draws from the new area's tips.
TEST(LoadingScreenTest, TheTipIsOneOfTheAreaBeingLoaded)
{
    MenuWorld world;
    auto* loading = world.AddMenu(new XLoadingScreen());
    loading->SetName("Loading_Screen");
    XTextObject* tip = MenuWorld::AddText(*loading, "Tips_text");
    // The last three characters of a stored tip do not reach the screen: "On the pierxxx" is
    // expected below as "On the pier". A tip added here needs three characters to spare.
    world.uiHost.hudTexts["tip_000"] = u"Anywhere at allxxx";
    world.uiHost.hudTexts["tip_Dock_000"] = u"On the quayxxx";
    world.uiHost.hudTexts["tip_Dock_001"] = u"By the gatexxx";
    world.uiHost.hudTexts["tip_Pier_000"] = u"On the pierxxx";
    auto* region = new XRegion;
    region->SetName("Harbor");
    for (const char* name : {"Dock", "Pier", "Yard"}) {
        auto* area = new XArea();
        area->SetName(name);
        region->AddChild(area);
    }
    world.scene.GetRegions().AddChild(region);
    // Yard has no tips of its own and falls back to the general prefix. Dock comes a second time,
    // after the fallback, to show that its own tips are picked up again and nothing is kept from
    // the area before.
    const struct {
        const char* area;
        const char* prefix;
        std::vector<std::u16string> texts;
    } cases[] = {
        {"Dock", "tip_Dock_", {u"On the quay", u"By the gate"}},
        {"Pier", "tip_Pier_", {u"On the pier"}},
        {"Yard", "tip_", {u"Anywhere at all"}},
        {"Dock", "tip_Dock_", {u"On the quay", u"By the gate"}},
    };
    for (const auto& c : cases) {
        world.menuHost.startArea = c.area;
        world.ui.SetCurrentScreen(loading, true);
        EXPECT_STREQ(loading->GetTipPrefix(), c.prefix) << c.area;
        // A missing text becomes an empty string, which matches none of the expected tips, so the
        // check fails cleanly and no null pointer is read.
        const std::u16string shown = tip->GetText() ? tip->GetText() : u"";
        EXPECT_NE(std::find(c.texts.begin(), c.texts.end(), shown), c.texts.end()) << c.area;
        // The screen is left after each case so that the next SetCurrentScreen opens it anew,
        // which is when the prefix and the tip are chosen.
        world.ui.SetCurrentScreen(nullptr, true);
    }
}

// A player without any profile names one on the keyboard first (its Submit opens the start
// menu); without a keyboard screen Start goes on to the start menu.
TEST(AttractScreenTest, StartWithoutAnyProfileOpensTheKeyboard)
{
    // The world is built inside the loop, so the pass without a keyboard cannot find the one added
    // in the first pass.
    for (const bool withKeyboard : {true, false}) {
        MenuWorld world;
        world.menuHost.hasProfiles = false;
        auto* attract = world.AddMenu(new XAttractScreen());
        attract->SetName("Attract_Screen");
        auto* start = world.AddMenu(new XMenuScreen());
        start->SetName("Start_Menu");
        XKeyboardScreen* keyboard = nullptr;
        if (withKeyboard) {
            keyboard = world.AddMenu(new XKeyboardScreen());
            keyboard->SetName("Keyboard");
        }
        world.ui.SetCurrentScreen(attract, true);
        world.Press(XGAMEPAD_CONTROL_START);
        if (withKeyboard) {
            EXPECT_EQ(world.ui.GetCurrentScreen(), keyboard);
            EXPECT_EQ(keyboard->GetBackScreen(), attract);
            // The keyboard opens with no text, leaving the player to type the whole name.
            EXPECT_EQ(keyboard->GetTypedText()[0], u'\0');
        } else {
            EXPECT_EQ(world.ui.GetCurrentScreen(), start);
        }
    }
}

// The friends' scores of the area being loaded: the third title names the score in the
// campaign and the completion time in an attack mode; without Steam they stay hidden.
TEST(LoadingScreenTest, TheFriendsTitleFollowsThePlayModeAndTheScoresNeedSteam)
{
    MenuWorld world;
    auto* loading = world.AddMenu(new XLoadingScreen());
    loading->SetName("Loading_Screen");
    auto* extras = new XMenuGroup();
    extras->SetName("Extras");
    std::vector<XTextObject*> titles;
    for (const char* name : {"RankTitle", "NameTitle", "ValueTitle"})
        titles.push_back(MenuWorld::AddText(*extras, name));
    loading->AddChild(extras);
    world.gameMgr.SetGameMode(XGameMgr::MODE_SINGLE);
    // Play mode 0 asks for the score title and play mode 2 for the completion time. The mode is
    // set before the screen opens because the title is checked straight after opening, with no
    // frame in between.
    for (const auto& [playMode, key] : {std::pair{0, "splb_score"}, {2, "splb_completiontime"}}) {
        world.gameMgr.SetPlayMode(playMode);
        world.ui.SetCurrentScreen(loading, true);
        EXPECT_STREQ(titles[2]->GetStringId(), key) << playMode;
        // This title does not depend on the play mode and keeps the id it was created with.
        EXPECT_STREQ(titles[1]->GetStringId(), "NameTitle");
        // Made visible by hand, so that the check after the frame proves the screen hides the
        // group itself and did not merely find it hidden.
        extras->SetVisible(true);
        world.Frame();
        EXPECT_FALSE(extras->IsVisible()) << playMode;
        world.ui.SetCurrentScreen(nullptr, true);
    }
}
