/*
 * Checks the message box as a stack of kinds lying over a caller screen. Messages enter through
 * world.ui.ShowMessage or directly through Push, and leave by an answer, by Remove or by
 * deactivation; the tests read the top kind and the visible labels after each step. An answer
 * travels back to the caller's OnMessageBoxResult, while the press that gave it must stay hidden
 * from the caller's own Update.
 */
#include "MenuTestSupport.h"

#include "menus/XMessageScreen.h"

#include <gtest/gtest.h>

using namespace hudtest;
using namespace menutest;

namespace {

// A scene host whose loading screen can be shown.
class LoadingHost : public RecordingHost {
public:
    bool IsLoadingScreenActive() const override { return loading; }
    bool loading = false;
};

// A caller screen that notes the answers it gets and the presses its frames see.
class AnsweredScreen : public XMenuScreen {
public:
    void OnMessageBoxResult(int kind, int button) override { answers.emplace_back(kind, button); }
    void Update() override
    {
        // The base update runs first; the pressed control is then read from the shared control
        // manager, where 0 means no press. A press that the box has swallowed therefore leaves no
        // entry.
        XMenuScreen::Update();
        if (const int pressed = g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState()))
            presses.push_back(pressed);
    }
    std::vector<std::pair<int, int>> answers;
    std::vector<int> presses;
};

class MessageScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        world.scene.SetHost(&loadingHost);
        // The box is set up before the caller becomes current, so every test starts with an empty
        // stack over a running screen.
        box = world.AddMessageBox();
        caller = world.AddMenu(new AnsweredScreen());
        caller->SetName("Caller");
        world.ui.SetCurrentScreen(caller, true);
    }
    XTextObject* Text(const char* name) { return XCast<XTextObject>(box->FindChild(name, TypeId::XTextObject)); }
    // Gives "-" both for a missing label and for a hidden one, so a check can tell a button that
    // is offered from one that is not.
    std::string Shown(const char* name)
    {
        XTextObject* text = Text(name);
        return text && text->IsVisible() ? text->GetStringId() : "-";
    }

    // Members are destroyed in reverse order, so this must stay declared above world.
    LoadingHost loadingHost;   // outlives the scene that calls it
    MenuWorld world;
    XMessageScreen* box = nullptr;
    AnsweredScreen* caller = nullptr;
};

}  // namespace

TEST_F(MessageScreenTest, ALostControllerMessageStaysOnTopAndTheOthersQueueUnderIt)
{
    world.ui.ShowMessage(3, caller);   // lost controller 2
    world.ui.ShowMessage(15, caller);
    world.ui.ShowMessage(20, caller);
    EXPECT_EQ(box->GetTopKind(), 3);
    EXPECT_EQ(Shown("Message"), "warning_lost_controller_2");
    EXPECT_EQ(Shown("A_Text"), "-");
    EXPECT_EQ(Shown("B_Text"), "-");
    // Under kind 3 the later message lies higher: 15 and then 20 were queued, so removing 3
    // uncovers 20, and removing 20 uncovers 15.
    box->Remove(3);
    EXPECT_EQ(box->GetTopKind(), 20);
    EXPECT_EQ(Shown("Message"), "message_singleplayer_new");
    box->Remove(20);
    EXPECT_EQ(Shown("Message"), "QueryAcceptNewSettings");
    EXPECT_EQ(Shown("A_Text"), "Message_Yes");
    EXPECT_EQ(Shown("B_Text"), "Message_No");
    EXPECT_EQ(Shown("X_Text"), "-");
}

TEST_F(MessageScreenTest, APendingKindIsNotPushedTwiceAndAKindOutsideTheTableIsRefused)
{
    EXPECT_TRUE(box->Push(15));
    EXPECT_TRUE(box->Push(7));
    // Pushing a pending kind again reports success but changes nothing: the count stays 2, and 15
    // is not lifted above 7.
    EXPECT_TRUE(box->Push(15));
    EXPECT_EQ(box->GetStack().GetCount(), 2);
    EXPECT_EQ(box->GetTopKind(), 7);
    // 34 is the first index past the table, so valid kinds run from 0 to 33. A refused push must
    // leave the stack as it was.
    for (int kind : {-1, 34, 1000}) {
        EXPECT_FALSE(box->Push(kind)) << kind;
        EXPECT_EQ(box->GetStack().GetCount(), 2) << kind;
    }
    EXPECT_EQ(XMessageScreen::GetTextKey(34), nullptr);
}

TEST_F(MessageScreenTest, UnderTheLoadingScreenOnlyTheBadDiscMessageIsDrawn)
{
    box->Push(0);
    loadingHost.loading = true;
    // Pending and drawn are separate states: kind 0 stays on the stack while the loading screen
    // hides it, and shows again once loading has ended and kind 8 is gone.
    EXPECT_TRUE(box->HasPendingMessages());
    EXPECT_FALSE(box->IsDrawn());
    box->Push(8);
    EXPECT_TRUE(box->IsDrawn());
    loadingHost.loading = false;
    box->Remove(8);
    EXPECT_TRUE(box->IsDrawn());
    box->Remove(0);
    EXPECT_FALSE(box->IsDrawn());
}

TEST_F(MessageScreenTest, TheAnswerGoesToTheCallerAndTheScreensUnderTheBoxDoNotSeeThePress)
{
    world.ui.ShowMessage(15, caller);
    world.Press(XGAMEPAD_CONTROL_X);   // no X label: not an answer
    EXPECT_TRUE(box->HasPendingMessages());
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_FALSE(box->HasPendingMessages());
    // The pair holds the message kind and the button, where B is reported as 2.
    EXPECT_EQ(caller->answers, (std::vector<std::pair<int, int>>{{15, 2}}));
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XMenuScreen::kCueBack});
    EXPECT_EQ(world.ui.GetCurrentScreen(), caller);

    // A kind without buttons waits for its remover.
    world.ui.ShowMessage(2, caller);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(box->GetTopKind(), 2);
}

// The screen under a box runs its frames but sees none of the box's presses, the arrows
// included, which would move a selection the box asks about; with the box gone it sees them.
TEST_F(MessageScreenTest, TheScreenUnderABoxSeesNoneOfItsPressesUntilItCloses)
{
    world.ui.ShowMessage(15, caller);
    // Right and X do not answer this box and B closes it, so the list covers presses made while it
    // stays open as well as the one that ends it.
    for (int control : {XGAMEPAD_CONTROL_DPAD_RIGHT, XGAMEPAD_CONTROL_X, XGAMEPAD_CONTROL_B})
        world.Press(control);
    EXPECT_FALSE(box->HasPendingMessages());
    EXPECT_EQ(caller->answers, (std::vector<std::pair<int, int>>{{15, 2}}));
    EXPECT_TRUE(caller->presses.empty());
    // Even after the box has closed, its closing press must not be readable from the global state,
    // or the caller would act on the same B.
    EXPECT_EQ(world.controls->GetPressedControl(world.controls->GetGlobalState()), 0);

    world.Advance(1.0f);   // past the answer's lockout
    world.Press(XGAMEPAD_CONTROL_DPAD_RIGHT);
    EXPECT_EQ(caller->presses, std::vector<int>{XGAMEPAD_CONTROL_DPAD_RIGHT});
}

TEST_F(MessageScreenTest, DeactivationEmptiesTheStack)
{
    box->Push(7);
    box->Push(2);
    box->Deactivate();
    EXPECT_FALSE(box->HasPendingMessages());
}
