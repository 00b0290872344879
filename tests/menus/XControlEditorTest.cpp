/*
 * Drives the control editor and the controller options screen with scripted input and checks what
 * happens to the bindings. The fixture sets a gamepad assignment on the global controller state
 * and opens the editor from another screen; the editor tests then select a row, open its prompt
 * and answer it with a control. Results are read in three places that can differ: the live
 * bindings, the assignment stored in the profile, and the text of the list's cells. Presses inside
 * the delay that follows a prompt are ignored, so the tests advance the clock between steps.
 */
#include "MenuTestSupport.h"

#include "game/flow/XProfileData.h"
#include "hud/XScrollBoxObject.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XMessageScreen.h"
#include "menus/XOptionsMenus.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>

#include <lua.hpp>

using namespace hudtest;
using namespace menutest;

namespace {

// Rows: 0 primary (action 2), 2 snap (4), 3 snap left (5), 4 snap right (6), 6 and 7 the
// switches (8, 9), 9 jump (11), 11 the primary weapon cycle.
class ControlEditorTest : public testing::Test {
protected:
    // The live bindings are in place before the editor opens, because opening it stores them in
    // the profile.
    void SetUp() override
    {
        profile.SetUserDataSystem(nullptr);
        profile.Initialize(true);
        world.menuHost.profile = &profile;
        world.uiHost.hudTexts["ch_unused"] = u"unused";
        world.uiHost.hudTexts["ctrl_edit_disable"] = u"off";
        world.uiHost.hudTexts["ch_jump"] = u"Jump";
        world.uiHost.hudTexts["ctrl_edit_msg"] = u"Press a control for %s";
        box = world.AddMessageBox();
        // The screen the editor is opened from, and the one that leaving it has to return to.
        from = world.AddMenu(new XMenuScreen());
        from->SetName("Controller_help");
        editor = world.AddMenu(new XControlEditorScreen());
        editor->SetName("ControlEditor");
        list = new XScrollBoxObject();
        list->SetName("Controls");
        editor->AddChild(list);
        prompt = MenuWorld::AddText(*editor, "Prompt");
        XControllerState& live = Live();
        // Indexed by action number. Action 4 has no control while 5 and 6 sit on the shoulder
        // buttons, so the tests start with a split snap. X is bound to nothing, which lets a test
        // assign it without taking it from another action.
        const int bindings[kActionCount] = {0, 0, XGAMEPAD_CONTROL_RIGHT_TRIGGER, XGAMEPAD_CONTROL_LEFT_TRIGGER,
                                            XGAMEPAD_CONTROL_NONE, XGAMEPAD_CONTROL_LEFT_SHOULDER,
                                            XGAMEPAD_CONTROL_RIGHT_SHOULDER, XGAMEPAD_CONTROL_RIGHT_THUMB,
                                            XGAMEPAD_CONTROL_DPAD_LEFT, XGAMEPAD_CONTROL_DPAD_RIGHT,
                                            XGAMEPAD_CONTROL_B, XGAMEPAD_CONTROL_A, XGAMEPAD_CONTROL_Y};
        for (int action = 0; action < kActionCount; ++action)
            live.SetActionControl(action, bindings[action]);
        world.ui.SetCurrentScreen(from, true);
        from->OpenScreen(editor, false);
        world.Advance(1.0f);
    }
    XControllerState& Live() { return world.controls->GetGlobalState(); }
    int Binding(int action) { return Live().GetActionControl(action); }
    void Select(unsigned row) { list->SetSelectedRow(row); }
    // X on the selected row, then the delay of the prompt.
    void StartChange()
    {
        world.Press(XGAMEPAD_CONTROL_X);
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(editor->IsCapturing());
        // Waiting out the delay lets the next press count as the answer to the prompt, even when
        // that press is X again.
        world.Advance(XControlEditorScreen::kInputDelay);
    }
    // Column 0 holds the action's name, column 1 its control.
    std::u16string Cell(int row) { return editor->GetCellText(row, 1).GetText(); }

    // Declared before the world so that it is destroyed after it: the world's menu host keeps a
    // pointer to this profile.
    XProfileData profile;
    MenuWorld world;
    XMessageScreen* box = nullptr;
    XMenuScreen* from = nullptr;
    XControlEditorScreen* editor = nullptr;
    XScrollBoxObject* list = nullptr;
    XTextObject* prompt = nullptr;
};

}  // namespace

TEST_F(ControlEditorTest, OpensOnTheGamepadWithTheLiveBindingsStoredAndItsPrompt)
{
    EXPECT_TRUE(editor->IsGamepadMode());
    EXPECT_EQ(editor->GetRowCount(), XControlEditorScreen::kGamepadRows);
    EXPECT_EQ(list->GetRowCount(), 13u);
    // The stored gamepad assignment is indexed by the action number itself, so jump is entry 11
    // although its row is 9.
    EXPECT_EQ(profile.GetSettings().gamepad[11], XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Cell(9), u"[A]");
    EXPECT_EQ(editor->GetCellText(9, 0), XWString(u"Jump"));
    Select(9);
    world.Press(XGAMEPAD_CONTROL_X);
    EXPECT_TRUE(editor->IsCapturing());
    ASSERT_NE(prompt->GetText(), nullptr);
    EXPECT_EQ(std::u16string(prompt->GetText()), u"Press a control for Jump");
}

TEST_F(ControlEditorTest, BindingTheSnapClearsTheSplitSnapsWhichThenShowOff)
{
    EXPECT_EQ(Cell(2), u"off");   // split snap: the single snap and the switches are off
    EXPECT_EQ(Cell(6), u"off");
    Select(2);
    StartChange();
    world.Press(XGAMEPAD_CONTROL_X);
    EXPECT_FALSE(editor->IsCapturing());
    // A single and a split snap exclude each other: giving X to action 4 takes the shoulder
    // buttons from 5 and 6.
    EXPECT_EQ(Binding(4), XGAMEPAD_CONTROL_X);
    EXPECT_EQ(Binding(5), XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(Binding(6), XGAMEPAD_CONTROL_NONE);
    EXPECT_EQ(Cell(2), u"[X]");
    EXPECT_EQ(Cell(3), u"off");
    EXPECT_EQ(Cell(4), u"off");
    // The row read "off" only because the snap was split. Action 8 kept D-pad left all along, and
    // its tag shows again once the single snap is bound.
    EXPECT_EQ(Cell(6), u"[L]");
}

TEST_F(ControlEditorTest, AControlOfAnotherActionMovesAndAPulledTriggerBindsWithoutAPress)
{
    Select(0);   // primary, on the right trigger
    StartChange();
    world.Press(XGAMEPAD_CONTROL_A);   // jump's
    // The control is moved, not swapped: jump ends up with nothing instead of getting the right
    // trigger in exchange.
    EXPECT_EQ(Binding(2), XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Binding(11), XGAMEPAD_CONTROL_NONE);
    // "unused" marks an action without a control, "off" one that the current kind of snap rules
    // out.
    EXPECT_EQ(Cell(9), u"unused");

    struct Case {
        uint8_t left, right;
        int bound;
    };
    // Both 200 and 90 count as a pull. The first case takes the left trigger from action 3. In the
    // second the right trigger is already free, because primary gave it up for A above, and jump
    // moves over from the left one.
    for (const Case& c : {Case{200, 0, XGAMEPAD_CONTROL_LEFT_TRIGGER}, Case{0, 90, XGAMEPAD_CONTROL_RIGHT_TRIGGER}}) {
        SCOPED_TRACE(c.bound);
        // The prompt closed just before has its own delay; without this wait the X that opens the
        // next one would be ignored.
        world.Advance(XControlEditorScreen::kInputDelay);
        world.Frame();
        Select(9);   // jump
        StartChange();
        world.Frame();   // nothing pulled: the prompt waits
        EXPECT_TRUE(editor->IsCapturing());
        // The triggers are set as analogue values with no control event, so the prompt has to find
        // the pull by reading them.
        Live().leftTrigger = c.left;
        Live().rightTrigger = c.right;
        world.Frame();
        // Let go at once, or the next case's prompt would find a trigger pulled before its own
        // values are set.
        Live().leftTrigger = Live().rightTrigger = 0;
        EXPECT_FALSE(editor->IsCapturing());
        EXPECT_EQ(Binding(11), c.bound);
        EXPECT_NE(Binding(2), c.bound);
        EXPECT_NE(Binding(3), c.bound);
    }
}

TEST_F(ControlEditorTest, ThePressEndingAPromptNeitherMovesTheListNorLeaves)
{
    Select(9);
    StartChange();
    world.Press(XGAMEPAD_CONTROL_B);   // B becomes jump's control
    EXPECT_EQ(Binding(11), XGAMEPAD_CONTROL_B);
    // Each Press moves the clock on by 1/30 s, so this B comes about 0.033 s after the binding and
    // the D-pad press about 0.067 s after it, both within the delay. Otherwise B would ask about
    // the new settings and the D-pad would move the list.
    world.Press(XGAMEPAD_CONTROL_B);   // inside the delay: nothing
    world.Press(XGAMEPAD_CONTROL_DPAD_DOWN);
    EXPECT_EQ(world.ui.GetCurrentScreen(), editor);
    EXPECT_EQ(list->GetSelectedRow(), 9u);
    EXPECT_FALSE(box->HasPendingMessages());
}

TEST_F(ControlEditorTest, LeavingWithBAndNoRestoresTheOpeningAssignment)
{
    Select(9);
    StartChange();
    world.Press(XGAMEPAD_CONTROL_X);
    // Once the delay is over, B is a command again and brings up the question about the changed
    // settings.
    world.Advance(XControlEditorScreen::kInputDelay);
    world.Press(XGAMEPAD_CONTROL_B);
    EXPECT_EQ(box->GetTopKind(), XMessageScreen::kQueryAcceptNewSettings);
    world.Press(XGAMEPAD_CONTROL_B);   // "No"
    EXPECT_EQ(world.ui.GetCurrentScreen(), from);
    // "No" puts back the assignment stored at opening, so jump returns from X to A. Action 7 was
    // never edited and has to come through the restore unchanged.
    EXPECT_EQ(Binding(11), XGAMEPAD_CONTROL_A);
    EXPECT_EQ(Binding(7), XGAMEPAD_CONTROL_RIGHT_THUMB);
    EXPECT_EQ(profile.GetSettings().gamepad[11], XGAMEPAD_CONTROL_A);
}

TEST_F(ControlEditorTest, TheWeaponCycleRowsTakeADpadAxisAndNoControl)
{
    world.uiHost.hudTexts["ctrl_edit_dpad_weapons"] = u"Push the D-pad for %s";
    Select(XControlEditorScreen::kCyclePrimaryRow);
    StartChange();
    EXPECT_EQ(std::u16string(prompt->GetText()), u"Push the D-pad for ");
    world.Press(XGAMEPAD_CONTROL_DPAD_LEFT);   // primary on left and right
    EXPECT_FALSE(editor->IsCapturing());
    // The answer goes into the profile's D-pad layout and not into an action's binding. Layout 0
    // gives left and right to the primary cycle, which leaves up and down to the other cycle row.
    EXPECT_EQ(profile.GetSettings().dpadLayout, 0);
    EXPECT_EQ(Cell(11), u"[LR]");
    EXPECT_EQ(Cell(12), u"[UD]");
    world.Advance(XControlEditorScreen::kInputDelay);
    world.Frame();
    // Row 11 is still selected, so this opens the prompt of the same cycle again.
    StartChange();
    world.Press(XGAMEPAD_CONTROL_A);   // not a direction: the prompt closes, jump keeps A
    EXPECT_FALSE(editor->IsCapturing());
    EXPECT_EQ(Binding(11), XGAMEPAD_CONTROL_A);
    EXPECT_EQ(profile.GetSettings().dpadLayout, 0);
}

TEST_F(ControlEditorTest, LeavingAfterTheDefaultsKeepsTheLiveBindings)
{
    Select(9);
    StartChange();
    world.Press(XGAMEPAD_CONTROL_X);
    world.Advance(XControlEditorScreen::kInputDelay);
    // Outside a prompt Y is the command for the defaults, even though it is also bound to action
    // 12.
    world.Press(XGAMEPAD_CONTROL_Y);   // both stored assignments cleared
    EXPECT_TRUE(profile.GetSettings().IsGamepadAssignmentEmpty());
    // Leaving now must not copy the empty assignment over every action.
    editor->Deactivate();
    EXPECT_EQ(Binding(7), XGAMEPAD_CONTROL_RIGHT_THUMB);
    EXPECT_EQ(Binding(11), XGAMEPAD_CONTROL_X);
}

TEST_F(ControlEditorTest, KeyboardModeBindsTheFirstKeyDownUnderTheKeyRules)
{
    // The editor picks its mode on activation, so it is closed before the switch and activated
    // again once the keys are set.
    editor->Deactivate();
    world.controls->SetGamepadActive(false);
    XControlMgrWin32& controls = *world.controls;
    // Key slots use the action numbers. With the rest cleared, the four keys below are the ones
    // that count, and Q and E on 5 and 6 make a split snap.
    for (int slot = 2; slot < 30; ++slot)
        controls.SetBinding(slot, 0);
    controls.SetBinding(5, 'Q');
    controls.SetBinding(6, 'E');
    controls.SetBinding(11, 'J');
    controls.SetBinding(8, 'Z');
    editor->Activate();
    ASSERT_FALSE(editor->IsGamepadMode());
    EXPECT_EQ(editor->GetRowCount(), XControlEditorScreen::kKeyboardRows);
    // The stored keyboard assignment starts at slot 2, so jump's slot 11 is entry 9.
    EXPECT_EQ(profile.GetSettings().keyboard[11 - 2], 'J');
    EXPECT_EQ(Cell(2), u"off");   // split snap by keys
    EXPECT_EQ(Cell(1), u"unused");

    Select(3);   // snap left takes the snap's and the switches' keys away
    editor->StartChange();
    world.Advance(XControlEditorScreen::kInputDelay);
    // The control manager has to read the key before the screen's frame looks for it, and again
    // after the release so that J does not stay down.
    controls.GetScriptedInput()->PressKey('J');
    controls.Update();
    world.Frame();
    controls.GetScriptedInput()->ReleaseKey('J');
    controls.Update();
    EXPECT_FALSE(editor->IsCapturing());
    EXPECT_EQ(controls.GetBinding(5), 'J');
    EXPECT_EQ(controls.GetBinding(11), 0);   // jump lost its key
    EXPECT_EQ(controls.GetBinding(8), 0);    // the switches go with a split snap
    EXPECT_EQ(controls.GetBinding(6), 'E');
}

TEST_F(ControlEditorTest, GetGamepadControlStringGivesTheTagOrNothing)
{
    // Comes before RegisterScriptFunctions, which can then give the recorded function to this Lua
    // state.
    RegisterControlEditorScriptFunctions();
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    RegisterScriptFunctions(lua);
    // The four results lie on the stack in call order, so index -4 is the first. A bad argument
    // gives an empty string and not a script error: 'x' is no number and counts as action 0, and
    // 99 is no action.
    ASSERT_EQ(luaL_dostring(lua, "return GetGamepadControlString(12), GetGamepadControlString(4), "
                                 "GetGamepadControlString('x'), GetGamepadControlString(99)"),
              LUA_OK)
        << lua_tostring(lua, -1);
    EXPECT_STREQ(lua_tostring(lua, -4), "[Y]");
    EXPECT_STREQ(lua_tostring(lua, -3), "");   // unbound
    EXPECT_STREQ(lua_tostring(lua, -2), "");   // action 0
    EXPECT_STREQ(lua_tostring(lua, -1), "");
    lua_close(lua);
    // The record does not live in the Lua state, so it is still found after the close.
    const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find("GetGamepadControlString");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetArgumentHelp(), "nControl");
}

TEST(ControllerOptionsTest, ButtonTextsNameTheirActionsAndTheRowsMoveAsideWithoutAGamepad)
{
    struct Case {
        bool gamepad;
        int left;
    };
    for (const Case& c : {Case{true, 100}, Case{false, 100 + XControllerOptions::kOptionsShift}}) {
        SCOPED_TRACE(c.gamepad);
        XProfileData profile;
        profile.SetUserDataSystem(nullptr);
        profile.Initialize(true);
        MenuWorld world;
        world.menuHost.profile = &profile;
        world.controls->SetGamepadActive(c.gamepad);
        XControllerState& live = world.controls->GetGlobalState();
        // With everything unbound first, the three bindings below decide which buttons name an
        // action; B has none and shows "ch_unused".
        for (int action = 0; action < kActionCount; ++action)
            live.SetActionControl(action, XGAMEPAD_CONTROL_NONE);
        live.SetActionControl(11, XGAMEPAD_CONTROL_A);
        live.SetActionControl(5, XGAMEPAD_CONTROL_LEFT_SHOULDER);
        live.SetActionControl(2, XGAMEPAD_CONTROL_RIGHT_TRIGGER);
        auto* screen = world.AddMenu(new XControllerOptions());
        screen->SetName("Controller_help");
        for (const char* name : {"A", "B", "X", "Y", "RS", "LB", "LT", "RB", "RT"})
            MenuWorld::AddText(*screen, name);
        auto* options = new XMenuGroup();
        options->SetName("Options");
        screen->AddChild(options);
        XTextObject* row = MenuWorld::AddText(*options, "InvertX");
        row->GetPlacement().left = 100;
        world.ui.SetCurrentScreen(screen, true);
        // Reads the string key, not the displayed text. AddText sets each key to the button's own
        // name, so a "ch_" key proves that the screen replaced it.
        auto key = [&](const char* name) {
            return std::string(XCast<XTextObject>(screen->FindChild(name, TypeId::XTextObject))->GetStringId());
        };
        EXPECT_EQ(key("A"), "ch_jump");
        EXPECT_EQ(key("LB"), "ch_snap_l");
        EXPECT_EQ(key("RT"), "ch_primary");
        EXPECT_EQ(key("B"), "ch_unused");
        EXPECT_EQ(row->GetPlacement().left, c.left);
        // A repeated move would put the row at 100 plus twice kOptionsShift when no gamepad is
        // active.
        screen->Deactivate();
        screen->Activate();   // the move is made once
        EXPECT_EQ(row->GetPlacement().left, c.left);
    }
}
