/*
 * Builds small list screens in a MenuWorld, makes one current, then feeds it pad presses, mouse
 * positions or listener events and checks the selection, the current screen and the cues in
 * world.menuHost.cues. Labels are mostly added before a screen becomes current; a test that adds
 * one later activates the list again before relying on it. The cue record grows until a test
 * clears it, so an expected cue vector covers everything since the last clear. Select objects are
 * checked through a recording subclass, and profile messages through a message screen that notes
 * the kinds it is shown.
 */
#include "MenuTestSupport.h"

#include "anim/XAnimArgs.h"
#include "hud/XHudObject.h"
#include "menus/XMenuList.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

namespace {

class MenuListTest : public testing::Test {
protected:
    // A list screen "List" of four items "I0".."I3", opened over "From" and current.
    void SetUp() override
    {
        from = world.AddMenu(new XMenuListInstance());
        from->SetName("From");
        list = world.AddMenu(new XMenuListInstance());
        list->SetName("List");
        // The names must run on from Option1 without a gap, because the list stops counting at the
        // first number it cannot find.
        for (const char* name : {"Option1", "Option2", "Option3", "Option4"})
            items.push_back(MenuWorld::AddText(*list, name));
        // "From" has to be current before it opens the list, so that the list has a screen to go
        // back to. Opening with false leaves no cue behind: the Back test expects kCueBack alone
        // after this set-up.
        world.ui.SetCurrentScreen(from, true);
        from->OpenScreen(list, false);
    }

    MenuWorld world;
    XMenuListInstance* from = nullptr;
    XMenuListInstance* list = nullptr;
    std::vector<XTextObject*> items;
};

// One run of the navigation test. The disabled and start values are zero-based item indices, so
// with count 4 they must stay in 0 to 3.
struct NavigationCase {
    const char* name;
    int count;                  // items kept (the others are removed before activation)
    std::vector<int> disabled;
    unsigned start;
    std::vector<int> presses;   // D-pad controls, in order
    // Serves twice: as the list's selection index, and as the one item whose IsSelected flag may
    // be set.
    unsigned expected;
    size_t moveCues;            // cue 81 plays through the input host, which the world leaves silent
};

// Does not derive from MenuListTest, since that fixture always builds four items and a case here
// may want fewer.
class MenuNavigationTest : public testing::TestWithParam<NavigationCase> {};

}  // namespace

TEST_P(MenuNavigationTest, StepsWrapAndSkipDisabledItems)
{
    const NavigationCase& c = GetParam();
    MenuWorld world;
    auto* list = world.AddMenu(new XMenuListInstance());
    list->SetName("List");
    const char* names[] = {"Option1", "Option2", "Option3", "Option4"};
    std::vector<XTextObject*> items;
    // Takes the first count names, so count may not exceed the four in the array. With count 1 the
    // list holds Option1 alone, and both Down and Up must come back to index 0.
    for (int i = 0; i < c.count; ++i)
        items.push_back(MenuWorld::AddText(*list, names[i]));
    world.ui.SetCurrentScreen(list, true);
    // Items are disabled after the list became current, so the skipping has to follow the flag as
    // it stands when a press arrives, not as it stood at activation.
    for (int index : c.disabled)
        items[index]->SetDisabled(true);
    list->SelectItem(c.start);
    for (int control : c.presses)
        world.Press(control);
    EXPECT_EQ(list->GetSelection(), c.expected);
    // Checks the flag on every item, so an old item left highlighted beside the new one fails even
    // when the index is right.
    for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(items[i]->IsSelected(), static_cast<unsigned>(i) == c.expected) << i;
    // Pad moves leave nothing in this record, unlike a selection made by the mouse, which adds
    // kCueMove to it.
    EXPECT_TRUE(world.menuHost.cues.empty());
}

constexpr int kUp = XGAMEPAD_CONTROL_DPAD_UP;
constexpr int kDown = XGAMEPAD_CONTROL_DPAD_DOWN;

// Wrapping and skipping combine: with items 0 and 1 disabled, Down from 3 wraps to 0, passes 0 and
// 1 and stops at 2. With all four disabled the search has to end by itself, and Down from 0 leaves
// the selection at 1. The case names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Lists, MenuNavigationTest,
    testing::Values(NavigationCase{"UpFromFirstWrapsToLast", 4, {}, 0, {kUp}, 3, 0},
                    NavigationCase{"DownFromLastWrapsToFirst", 4, {}, 3, {kDown}, 0, 0},
                    NavigationCase{"DownSteps", 4, {}, 1, {kDown}, 2, 0},
                    NavigationCase{"DownSkipsADisabledItem", 4, {1}, 0, {kDown}, 2, 0},
                    NavigationCase{"UpSkipsADisabledItem", 4, {1}, 2, {kUp}, 0, 0},
                    NavigationCase{"WrapUpOntoADisabledLastGoesOnUp", 4, {3}, 0, {kUp}, 2, 0},
                    NavigationCase{"WrapDownOntoADisabledFirstGoesOnDown", 4, {0}, 3, {kDown}, 1, 0},
                    NavigationCase{"WrapDownOntoTwoDisabledGoesOnDown", 4, {0, 1}, 3, {kDown}, 2, 0},
                    NavigationCase{"OneItemNeverMoves", 1, {}, 0, {kDown, kUp}, 0, 0},
                    NavigationCase{"AllDisabledStopsAfterARound", 4, {0, 1, 2, 3}, 0, {kDown}, 1, 0}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

TEST_F(MenuListTest, AcceptOpensTheSubScreenOfAnEnabledItemOnly)
{
    auto* target = world.AddMenu(new XMenuListInstance());
    target->SetName("Target");
    items[1]->SetTraitText("Text.Sub Hud", "Target");
    // Item 2 gets the same target as item 1, so the disabled flag is the one difference that can
    // keep it from opening.
    items[2]->SetTraitText("Text.Sub Hud", "Target");
    items[2]->SetDisabled(true);

    list->SelectItem(0);   // no sub-screen
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), list);
    list->SelectItem(2);   // disabled
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), list);
    // Covers both refused presses: an accept that opens nothing makes no select cue either.
    EXPECT_TRUE(world.menuHost.cues.empty());

    list->SelectItem(1);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(world.ui.GetCurrentScreen(), target);
    // The new screen remembers the list that opened it, which is where B would lead from there.
    EXPECT_EQ(target->GetBackScreen(), list);
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueSelect});
}

TEST_F(MenuListTest, BackGoesToTheOpeningScreenWithTheBackCue)
{
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueBack});

    // A click on "Back" presses B for the next frame's list.
    from->OpenScreen(list, false);
    // The first half left a kCueBack here; without the clear, the final check would see two.
    world.menuHost.cues.clear();
    auto* back = MenuWorld::AddText(*list, "Back");
    MenuWorld::Place(*back, 10, 10, 100, 30);
    // The "Back" label was added after the list had opened, so the list is activated again before
    // the click.
    list->Activate();
    world.controls->SetGamepadActive(false);
    // Previous and current position are equal, so nothing counts as mouse movement and the click
    // has to work by itself. The point (50, 20) lies in the label's box, which spans 10 to 110
    // across and 10 to 40 down.
    world.ui.m_nMouseX = world.ui.m_nPrevMouseX = 50;
    world.ui.m_nMouseY = world.ui.m_nPrevMouseY = 20;
    world.controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueBack});
}

TEST_F(MenuListTest, TheMouseOverAnItemSelectsItOnce)
{
    world.controls->SetGamepadActive(false);
    MenuWorld::Place(*items[2], 100, 300, 200, 40);
    // Starts on another item, so that the hover has a selection to change.
    list->SelectItem(0);
    // A previous position away from the current one makes the first frame a real move. (150, 320)
    // falls inside item 2, which spans 100 to 300 across and 300 to 340 down.
    world.ui.m_nPrevMouseX = 0;
    world.ui.m_nPrevMouseY = 0;
    world.ui.m_nMouseX = 150;
    world.ui.m_nMouseY = 320;
    world.Frame();
    EXPECT_EQ(list->GetSelection(), 2u);
    EXPECT_TRUE(items[2]->IsSelected());
    EXPECT_FALSE(items[0]->IsSelected());
    // Still over it, not moved: no second selection and no second cue.
    world.Frame();
    // The record was not cleared between the two frames, so a single entry proves that the second
    // frame added none.
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueMove});
}

TEST_F(MenuListTest, SelectingShowsTheHelpOfTheItemAndTheInstanceCountsItsOptions)
{
    auto* help = MenuWorld::AddText(*list, "Help_Text");
    // The trait holds a key, not the text itself: selecting the item looks "help_two" up in the
    // host's texts and puts the result into Help_Text.
    items[1]->SetTraitText("Text.Help String ID", "help_two");
    world.uiHost.hudTexts["help_two"] = u"Two's help";
    list->Activate();
    list->SelectItem(1);
    // Must stop the test on null, because the next line builds a string from the pointer.
    ASSERT_NE(help->GetText(), nullptr);
    EXPECT_EQ(std::u16string(help->GetText()), u"Two's help");

    // "Option3" missing: the list ends before it.
    MenuWorld other;
    auto* instance = other.AddMenu(new XMenuListInstance());
    for (const char* name : {"Option1", "Option2", "Option4"})
        MenuWorld::AddText(*instance, name);
    other.ui.SetCurrentScreen(instance, true);
    // Option1 and Option2 are found, the lookup of Option3 fails and ends the count, so Option4 is
    // left out although it exists.
    EXPECT_EQ(instance->GetItemCount(), 2u);
}

TEST(MenuScreenTest, TheFadeCoversTheScreenAndClearsAfterItsTime)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XMenuScreen());
    screen->SetName("Faded");
    screen->SetTraitText("Screen.Fade", "true");
    screen->SetTraitText("Screen.Fade.Time", "0.5");
    world.ui.SetCurrentScreen(screen, true);
    // The value falls linearly from 255 over the 0.5 s: at 0.25 s half is left, 127.5, which is
    // cut to 127, and at 0.5 s it reaches 0.
    EXPECT_EQ(screen->StepFade(), 255);
    world.Advance(0.25f);
    EXPECT_EQ(screen->StepFade(), 127);
    world.Advance(0.25f);
    EXPECT_EQ(screen->StepFade(), 0);
    EXPECT_FALSE(screen->IsFadeRunning());
}

TEST(MenuScreenTest, OpenScreenByAMissingNameGoesBack)
{
    MenuWorld world;
    auto* first = world.AddMenu(new XMenuScreen());
    first->SetName("First");
    auto* second = world.AddMenu(new XMenuScreen());
    second->SetName("Second");
    world.ui.SetCurrentScreen(first, true);
    first->OpenScreenByName("Second", true);
    EXPECT_EQ(world.ui.GetCurrentScreen(), second);
    // No screen has this name, so the call falls back to the screen that opened "Second". That is
    // why the cues end with kCueBack and not with a second kCueSelect.
    second->OpenScreenByName("Nowhere", true);
    EXPECT_EQ(world.ui.GetCurrentScreen(), first);
    EXPECT_EQ(world.menuHost.cues, (std::vector<int>{XMenuScreen::kCueSelect, XMenuScreen::kCueBack}));
}

namespace {

// A select object that records what it is asked to play and from where.
class RecordingSelectObject : public XHudObject {
public:
    // Notes the request instead of running an animation, and reports success. The name is stored
    // as a string of its own, so the record does not depend on the request staying alive.
    bool PlayAnimationArgs(const XAnimArgs& request) override
    {
        played.emplace_back(request.m_id.GetName(), request.m_startPosition);
        return true;
    }
    std::vector<std::pair<std::string, float>> played;
};

}  // namespace

TEST(MenuListSelectObjects, TheSelectedItemsObjectPlaysSelectAndTheOthersDeselect)
{
    MenuWorld world;
    auto* list = world.AddMenu(new XMenuListInstance());
    list->SetName("List");
    std::vector<RecordingSelectObject*> selects;
    for (const char* name : {"Option1", "Option2", "Option3"}) {
        MenuWorld::AddText(*list, name);
        auto* select = new RecordingSelectObject();
        // The link between item and object is the name: "Option1" goes with "Option1_select". The
        // object is a child of the screen, not of the item.
        select->SetName((std::string(name) + "_select").c_str());
        list->AddChild(select);
        selects.push_back(select);
    }
    world.ui.SetCurrentScreen(list, true);
    // Drops whatever was played while the list became current, so that the checks see the effect
    // of SelectItem alone.
    for (auto* select : selects)
        select->played.clear();

    // Selecting puts every object at its animation's end at once.
    list->SelectItem(1);
    using Played = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(selects[0]->played, (Played{{"deselect", 1.0f}}));
    EXPECT_EQ(selects[1]->played, (Played{{"select", 1.0f}}));
    EXPECT_EQ(selects[2]->played, (Played{{"deselect", 1.0f}}));

    // A move plays the two animations from their start (a request's default position), on the
    // two items only.
    const float start = XAnimArgs().m_startPosition;
    for (auto* select : selects)
        select->played.clear();
    world.Press(XGAMEPAD_CONTROL_DPAD_DOWN);
    EXPECT_EQ(list->GetSelection(), 2u);
    // Object 0 was already deselected and is not part of the step from 1 to 2, so it must get no
    // request at all.
    EXPECT_EQ(selects[0]->played, Played{});
    EXPECT_EQ(selects[1]->played, (Played{{"deselect", start}}));
    EXPECT_EQ(selects[2]->played, (Played{{"select", start}}));
}

TEST(MenuScreenProfileMessage, TheCurrentScreenShowsThePendingControllersMessageOnce)
{
    MenuWorld world;
    // Replaces the real message screen with one that records the kinds it is asked to show. It is
    // added before InitMessageScreen runs, so that the world has a message screen to find.
    auto* messages = world.AddMenu(new TestScreen<TypeId::XMessageScreen>("Messages"));
    world.ui.InitMessageScreen();
    auto* screen = world.AddMenu(new XMenuListInstance());
    screen->SetName("Screen");
    auto* other = world.AddMenu(new XMenuListInstance());
    other->SetName("Other");
    world.ui.SetCurrentScreen(screen, true);

    // The first row meets every condition and shows kind 10, after which the pending controller is
    // reset to -1. Each later row changes one condition of the first, so a failing row names the
    // condition that was ignored, and its pending value must survive untouched.
    struct Case {
        XMenuScreen* listener;
        int kind;
        const char* text;
        int pending;
        std::vector<int> shown;
        int pendingAfter;
    } cases[] = {
        {screen, 2, "", 0, {10}, -1},
        {other, 2, "", 0, {}, 0},        // not the current screen
        {screen, 1, "", 0, {}, 0},       // another event
        {screen, 2, "slot", 0, {}, 0},   // an event with a text
        {screen, 2, "", 1, {}, 1},       // another controller's profile
        {screen, 2, "", -1, {}, -1},     // nothing pending
    };
    for (const Case& c : cases) {
        messages->messages.clear();
        // Set again for each row, since a shown message clears it.
        world.gameMgr.SetPendingProfileController(c.pending);
        c.listener->OnListenerEvent(c.kind, c.text);
        EXPECT_EQ(messages->messages, c.shown) << c.kind << c.text << c.pending;
        EXPECT_EQ(world.gameMgr.GetPendingProfileController(), c.pendingAfter) << c.kind << c.text << c.pending;
    }
}
