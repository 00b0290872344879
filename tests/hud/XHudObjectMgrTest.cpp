// The concrete HUD manager with fixed steps of the game clock: projections, the behaviour queue
// and its reset, the HUD objects' visibility store, fade texts with their format rules, the
// atlas cells of HUD objects, and the dialog box with its input, questions, cinema skip and
// waiting scripts.
#include "HudTestSupport.h"

#include "hud/XHudObject.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XHudScriptFunctions.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "platform/input/InputSystemHeadless.h"
#include "render/XAnimationUV.h"
#include "scene/XLight.h"
#include "scene/XLightEnv.h"
#include "scene/XSceneRenderScene.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

#include "support/ScriptFunctionHelp.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace hudtest;

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// A speaker the dialog functions find by name.
class Speaker : public XSceneObject {
    QDV_DECLARE_TYPE(Speaker, TypeId::XActorObject)
};

class HudMgrTest : public ::testing::Test {
protected:
    HudMgrTest()
    {
        RegisterHudScriptFunctions();
        auto* layer = new input::InputSystemHeadless();
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
        g_pControlMgr = controls;
        // An active HUD that records the events the dialog posts.
        events = world.AddHud(new TestHud("Events"));
        events->SetActive(true);
        hud = world.AddHud(new XHudObjectMgr());
        hud->SetName("MainHud");
        hud->SetActive(true);
        g_pMainHud = hud;
        for (const char* name : {"Dialog_Text", "Continue", "Skip"}) {
            auto* box = new XTextObject();
            box->SetName(name);
            hud->AddChild(box);
        }
        for (const char* name : {"Fade_Text", "Tut_Text"}) {
            auto* box = new XFadeTextObject();
            box->SetName(name);
            hud->AddChild(box);
        }
        hud->Activate();
        world.uiHost.dialogTexts = {{"L1", u"First"}, {"L2", u"Second"}, {"L3", u"Third"}, {"FMT", u"Press %s"}};
    }
    ~HudMgrTest() override
    {
        g_pControlMgr = nullptr;
        delete controls;
    }

    // One frame of 'seconds': the HUD's update, with A (or another control) pressed first.
    void Frame(float seconds, int control = 0)
    {
        world.Advance(seconds);
        if (control)
            controls->SimulateControlPress(control);
        hud->Update();
    }
    int Count(int event) const
    {
        int n = 0;
        for (const auto& e : events->events)
            n += e.first == event;
        return n;
    }
    std::string Shown() const { return Narrow(hud->GetDialogText()->GetText()); }
    void Line(const char* id, bool ends, bool question = false)
    {
        auto* line = new XDialogEntry();
        line->stringId = id;
        line->endsDialog = ends;
        line->question = question;
        hud->QueueDialogLine(line);
    }

    InterfaceWorld world;
    XControlMgrWin32* controls = nullptr;
    TestHud* events = nullptr;
    XHudObjectMgr* hud = nullptr;
};

}  // namespace

TEST(HudProjection, VerticalFieldOfViewAtTheTwoAspects)
{
    EXPECT_NEAR(XHudObjectMgr::VerticalFieldOfView(1.3962634f, 16.0f / 9.0f), 0.88198f, 1e-5f);
    EXPECT_NEAR(XHudObjectMgr::VerticalFieldOfView(1.3962634f, 4.0f / 3.0f), 1.12341f, 1e-5f);
}

TEST(HudObjectPlacement, VirtualScreenToBackBufferPixels)
{
    // At 1920 x 1080 the corner moves with the scale; at 1024 x 768 the centre stays, and
    // without the proportional flag the horizontal factor lifts it.
    const Vec3 corner = XHudObject::VirtualToBackBuffer(Vec3(640, -360, 0), 1.5f, 1.5f, 1920, 1080, true);
    EXPECT_FLOAT_EQ(corner.x, 960.0f);
    EXPECT_FLOAT_EQ(corner.y, -540.0f);
    const float sx = 1024.0f / 1280.0f;
    const float sy = 768.0f / 720.0f;
    const Vec3 centre = XHudObject::VirtualToBackBuffer(Vec3(0, 0, 0), sx, sy, 1024, 768, true);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
    const Vec3 lifted = XHudObject::VirtualToBackBuffer(Vec3(0, 0, 0), sx, sy, 1024, 768, false);
    EXPECT_NEAR(lifted.y, 96.0f, 1e-3f);
}

TEST(HudObjectAtlas, CellsOfAFourByTwoAtlasAndCellsOutsideIt)
{
    XAnimationUV uv;
    uv.tilesU = 4;
    uv.tilesV = 2;
    ASSERT_TRUE(SelectAtlasCell(uv, 1, 1));
    EXPECT_EQ(uv.tileRect, (XTileRect{0.25f, 0.5f, 0.5f, 1.0f}));
    // Outside the grid, or a grid of no cells: nothing changes.
    for (auto [column, row] : {std::pair{4, 0}, std::pair{0, 2}, std::pair{-1, 0}}) {
        EXPECT_FALSE(SelectAtlasCell(uv, column, row));
        EXPECT_EQ(uv.tileRect, (XTileRect{0.25f, 0.5f, 0.5f, 1.0f}));
    }
    XAnimationUV empty;
    EXPECT_FALSE(SelectAtlasCell(empty, 0, 0));
    EXPECT_EQ(empty.tileRect, XTileRect{});
}

TEST(HudFormat, OnlyStringConversionsTakeArguments)
{
    const char16_t* one[] = {u"[A]"};
    const char16_t* two[] = {u"x", u"y"};
    struct Case {
        const char16_t* format;
        const char16_t* const* args;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {u"Press %s", one, 1, "Press [A]"},
        {u"%d%% %s %n", one, 1, "%d% [A] %n"},
        {u"%s and %s and %s", two, 2, "x and y and %s"},
        {u"%s", nullptr, 0, "%s"},
        {u"trailing %", one, 1, "trailing %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(FormatStringArgs(c.format, c.args, c.count, 512).GetText()), c.expected) << c.expected;
    EXPECT_EQ(FormatStringArgs(u"%s%s", two, 2, 1).GetLength(), 1);
}

TEST_F(HudMgrTest, EveryHudManagerIsTheScenesHudScreenAndTheBaseIdMakesTheBase)
{
    // The scene finds any HUD manager as its screen, and the interface finds the same object.
    TAutoPtr<XFileObjectTyped> base(CreateObjectByTypeIdChecked(TypeId::XHudObjectMgrBase, "hud.bin"));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->GetTypeId(), TypeId::XHudObjectMgrBase);
    XHudScreen* screen = XCast<XHudScreen>(base.Get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(static_cast<XHudScreen*>(XCast<XHudObjectMgrBase>(base.Get())), screen);
    EXPECT_EQ(XCast<XHudScreen>(static_cast<XSceneObject*>(hud)), static_cast<XHudScreen*>(hud));
    // A plain manager is no HUD screen.
    XObjectMgr plain;
    EXPECT_EQ(XCast<XHudScreen>(static_cast<XSceneObject*>(&plain)), nullptr);

    // The main HUD's reset through the scene's view shows it again and empties its queue.
    auto* element = MakeElement("Gauge");
    hud->AddChild(element);
    auto* behavior = MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "1");
    behavior->SetQueued(true, 5.0f);
    behavior->Trigger(element, true, false);
    behavior->Trigger(element, true, false);
    EXPECT_EQ(hud->GetQueuedCount(), 2);
    g_pMainHud->SetDisplayed(false);
    g_pMainHud->ResetHud();
    EXPECT_TRUE(hud->IsDisplayed());
    EXPECT_EQ(hud->GetQueuedCount(), 0);
    delete behavior;
}

TEST_F(HudMgrTest, TheQueueRunsInTurnAndResetDropsTheRest)
{
    auto* element = MakeElement("Gauge");
    hud->AddChild(element);
    std::vector<XHudBehavior*> behaviors;
    for (float lifespan : {1.0f, 2.0f, 3.0f}) {
        auto* behavior = MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, std::to_string(static_cast<int>(lifespan)).c_str());
        behavior->SetQueued(true, lifespan);
        behavior->Trigger(element, true, false);
        behaviors.push_back(behavior);
    }
    EXPECT_EQ(Log().runs.size(), 1u);
    Frame(0.5f);
    hud->ResetHud();
    for (int i = 0; i < 10; ++i)
        Frame(0.5f);
    EXPECT_EQ(Log().runs.size(), 1u);
    for (XHudBehavior* behavior : behaviors)
        delete behavior;
}

TEST_F(HudMgrTest, VisibilityStoreShowsFlymodeAndGivesItBack)
{
    auto* shown = new XHudObject();
    auto* hidden = new XHudObject();
    hud->AddChild(shown);
    hud->AddChild(hidden);
    ASSERT_TRUE(shown->SetTraitText("Visibility.Flymode", "false"));
    ASSERT_TRUE(hidden->SetTraitText("Visibility.Flymode", "true"));
    hidden->SetVisible(false);
    hud->SyncHudObjectVisibility(true);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_TRUE(hidden->IsVisible());
    hud->SyncHudObjectVisibility(false);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
}

TEST_F(HudMgrTest, FadeTextsPickTheirBoxAndFormatTheirArgument)
{
    world.uiHost.hudTexts = {{"HELLO", u"Hello"}, {"GOT", u"Got %s %d"}, {"ITEM", u"key"}};
    hud->PlayFadeText("HELLO", 2.0f, 0.5f, nullptr, true);
    EXPECT_EQ(Narrow(hud->GetFadeText(true)->GetText()), "Hello");
    EXPECT_TRUE(hud->GetFadeText(true)->IsShowing());
    EXPECT_FALSE(hud->GetFadeText(false)->IsShowing());
    // A display time of 0 changes the text and starts no fade.
    hud->PlayFadeText("HELLO", 0.0f, 0.5f, nullptr, false);
    EXPECT_EQ(Narrow(hud->GetFadeText(false)->GetText()), "Hello");
    EXPECT_FALSE(hud->GetFadeText(false)->IsShowing());
    // The data's format takes its argument in "%s" only.
    world.uiHost.hudColors["GOT"] = 0xFF20A040u;
    hud->PlayFadeText("GOT", 2.0f, 0.5f, "ITEM", false);
    EXPECT_EQ(Narrow(hud->GetFadeText(false)->GetText()), "Got key %d");
    EXPECT_EQ(hud->GetFadeText(false)->GetDrawColor() & 0x00FFFFFFu, 0x0020A040u) << "the format entry's colour";
    // A missing argument leaves the text as it was.
    hud->PlayFadeText("GOT", 2.0f, 0.5f, "NONE", false);
    EXPECT_EQ(Narrow(hud->GetFadeText(false)->GetText()), "Got key %d");
}

TEST_F(HudMgrTest, ThreeLinesOneEnableEachAAdvancesThenDisable)
{
    Line("L1", false);
    Line("L2", false);
    Line("L3", true);
    Frame(0.1f);
    EXPECT_EQ(Count(HUD_EVENT_DIALOG_ENABLE), 1);
    EXPECT_FALSE(world.uiHost.playerControl);
    EXPECT_EQ(Shown(), "First");
    EXPECT_TRUE(hud->IsDialogShown());
    Frame(0.1f, 1);
    EXPECT_EQ(Shown(), "Second");
    Frame(0.1f);   // no press, no advance
    EXPECT_EQ(Shown(), "Second");
    Frame(0.1f, 2);   // B on an ordinary line does nothing
    EXPECT_EQ(Shown(), "Second");
    Frame(0.1f, 1);
    EXPECT_EQ(Shown(), "Third");
    EXPECT_EQ(Count(HUD_EVENT_DIALOG_DISABLE), 0);
    Frame(0.1f, 1);
    EXPECT_EQ(Count(HUD_EVENT_DIALOG_ENABLE), 1);
    EXPECT_EQ(Count(HUD_EVENT_DIALOG_DISABLE), 1);
    EXPECT_TRUE(world.uiHost.playerControl);
    EXPECT_FALSE(hud->IsDialogMode());
    EXPECT_FALSE(hud->IsDialogShown());
}

TEST_F(HudMgrTest, ALastLineWithoutEndKeepsDialogModeUntilPlayDialogOne)
{
    Line("L1", false);
    Frame(0.1f);
    Frame(0.1f, 1);
    EXPECT_TRUE(hud->IsDialogMode());
    EXPECT_FALSE(hud->IsLineShowing());
    EXPECT_FALSE(world.uiHost.playerControl);
    Line("L2", true);
    Frame(0.1f);
    EXPECT_EQ(Shown(), "Second");
    EXPECT_EQ(Count(HUD_EVENT_DIALOG_ENABLE), 1);
    hud->EndDialog();
    EXPECT_FALSE(hud->IsDialogMode());
    EXPECT_TRUE(world.uiHost.playerControl);
}

// The script's CancelDialog leaves the box open with no line; the next line queued shows, and
// the first A reads it.
TEST_F(HudMgrTest, ALineQueuedAfterTheScriptsCancelDialogIsShownBeforeItIsRead)
{
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    Line("L1", false);
    Line("L2", true);
    Frame(0.1f);
    ASSERT_EQ(Shown(), "First");
    ASSERT_EQ(luaL_dostring(state, "CancelDialog()"), LUA_OK);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
    EXPECT_TRUE(hud->IsDialogMode());
    EXPECT_FALSE(hud->IsLineShowing());
    EXPECT_FALSE(world.uiHost.playerControl);
    Line("L3", true);
    Frame(0.1f);
    EXPECT_TRUE(hud->IsLineShowing());
    EXPECT_EQ(Shown(), "Third");
    EXPECT_EQ(hud->GetDialogLineCount(), 1) << "shown, not yet read";
    Frame(0.1f, 1);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
    EXPECT_FALSE(hud->IsDialogMode());
    lua_close(state);
}

TEST_F(HudMgrTest, AClickCountsAsAOnlyAfterHalfASecondOfAnOpenDialog)
{
    Line("L1", false);
    Line("L2", true);
    Frame(0.1f);
    controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
    Frame(0.2f);
    EXPECT_EQ(Shown(), "First");
    Frame(0.4f);
    controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
    Frame(0.1f);
    EXPECT_EQ(Shown(), "Second");
    Frame(0.1f, 1);
    EXPECT_FALSE(hud->IsDialogMode());
    // After the dialog a click is a click: it is not turned into A.
    controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = true;
    world.Advance(1.0f);
    hud->UpdateDialogInput();
    EXPECT_NE(controls->GetPressedControl(controls->GetGlobalState()), 1);
}

TEST_F(HudMgrTest, QuestionsTakeAOrBAndRecordOnlyWithAScript)
{
    EXPECT_EQ(hud->GetLastAnswer(), -1);
    Line("L1", true, true);   // no script
    Frame(0.1f);
    Frame(0.1f, 2);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
    EXPECT_EQ(hud->GetLastAnswer(), -1);

    auto* owner = MakeElement("Asker");
    hud->AddChild(owner);
    for (int control : {2, 1}) {
        auto* line = new XDialogEntry();
        line->stringId = "L1";
        line->question = true;
        line->endsDialog = true;
        line->script = XObjectHandle::Of(owner);
        hud->QueueDialogLine(line);
        Frame(0.1f);
        Frame(0.1f, control);
        EXPECT_EQ(hud->GetLastAnswer(), control);
    }
}

TEST_F(HudMgrTest, CinemaSkipCancelsOrdinaryLinesAndCallsTheCallbackOnce)
{
    world.uiHost.cinemaCallback = "OnCinemaEnd";
    Line("L1", false);
    Line("L2", true);
    Frame(0.1f);
    Frame(0.1f, 1);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
    EXPECT_FALSE(hud->IsDialogMode());
    EXPECT_EQ(world.uiHost.cinemaCallbacksRun, std::vector<std::string>{"OnCinemaEnd"});
    EXPECT_TRUE(world.uiHost.cinemaCallback.empty());

    // On a question A answers instead.
    world.uiHost.cinemaCallback = "OnCinemaEnd";
    Line("L1", true, true);
    Frame(0.1f);
    Frame(0.1f, 1);
    EXPECT_EQ(world.uiHost.cinemaCallbacksRun.size(), 1u);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
}

TEST_F(HudMgrTest, ScriptFunctionsQueueLinesAndFormatControlNames)
{
    auto* speaker = new Speaker();
    speaker->SetName("Guide");
    world.scene.GetHudScreens().AddChild(speaker);
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    lua_pushlightuserdata(state, HandleToScriptValue(XObjectHandle::Of(speaker)));
    lua_setglobal(state, "guide");
    // A missing speaker is a script error and queues nothing.
    EXPECT_NE(luaL_dostring(state, "PlayDialog(nil, 'L1')"), LUA_OK);
    EXPECT_EQ(hud->GetDialogLineCount(), 0);
    EXPECT_EQ(luaL_dostring(state, "PlayDialog(guide, 'L1')"), LUA_OK);
    // Invalid UTF-8 is replaced, never passed on.
    EXPECT_EQ(luaL_dostring(state, "PlayDialogString(guide, 'ok\\xff', true)"), LUA_OK);
    controls->GetGlobalState().SetActionControl(0, 1);
    controls->SetGamepadActive(true);
    EXPECT_EQ(luaL_dostring(state, "PlayDialogControlString(guide, 'FMT', true, 0)"), LUA_OK);
    ASSERT_EQ(hud->GetDialogLineCount(), 3);
    Frame(0.1f);
    EXPECT_EQ(Shown(), "First");
    Frame(0.1f, 1);
    const std::u16string second = hud->GetDialogText()->GetText();
    EXPECT_EQ(second.substr(0, 2), u"ok");
    EXPECT_NE(second.find(u'\xFFFD'), std::u16string::npos);
    Frame(0.1f, 1);
    EXPECT_EQ(Shown(), "Press [A]");

    ASSERT_EQ(luaL_dostring(state, "return GetDialogString('L2')"), LUA_OK);
    EXPECT_STREQ(lua_tostring(state, -1), "Second");
    ASSERT_EQ(luaL_dostring(state, "return GetDialogString('none') == nil"), LUA_OK);
    EXPECT_TRUE(lua_toboolean(state, -1));
    lua_close(state);
}

TEST_F(HudMgrTest, ShowHudTouchesOnlyActiveHudsAndAHiddenHudStillShowsItsDialog)
{
    auto* idle = world.AddHud(new XHudObjectMgr());
    idle->SetName("Idle");
    idle->SetActive(false);
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    ASSERT_EQ(luaL_dostring(state, "ShowHud({})"), LUA_OK);
    EXPECT_FALSE(hud->IsDisplayed());
    EXPECT_TRUE(idle->IsDisplayed());
    Line("L1", true);
    Frame(0.1f);
    EXPECT_TRUE(hud->RenderDialog());
    ASSERT_EQ(luaL_dostring(state, "ShowHud(true)"), LUA_OK);
    EXPECT_TRUE(hud->IsDisplayed());
    lua_close(state);
}

namespace {

// A HUD object that records the animations it is asked to play.
class RecordingHudObject : public XHudObject {
public:
    bool PlayAnimation(const char* name) override
    {
        played.push_back(name ? name : "");
        return true;
    }
    std::vector<std::string> played;
};

}  // namespace

TEST_F(HudMgrTest, PlayHudAnimationAndSetHudVisibleReachTheNamedHudObjectOrText)
{
    auto* gauge = new RecordingHudObject();
    gauge->SetName("Gauge");
    hud->AddChild(gauge);
    auto* label = new XTextObject();
    label->SetName("Label");
    hud->AddChild(label);
    // The search runs through the scene's screens: the front ends' objects are found too.
    auto* menu = new XObjectMgr();
    menu->SetName("Menu");
    world.scene.GetFrontEnds().AddChild(menu);
    auto* dial = new RecordingHudObject();
    dial->SetName("Dial");
    menu->AddChild(dial);
    auto* caption = new XTextObject();
    caption->SetName("Caption");
    menu->AddChild(caption);
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);

    ASSERT_EQ(luaL_dostring(state, "PlayHudAnimation('Gauge', 'pulse') PlayHudAnimation('Nobody', 'pulse')"), LUA_OK);
    EXPECT_EQ(gauge->played, std::vector<std::string>{"pulse"});
    ASSERT_EQ(luaL_dostring(state, "PlayHudAnimation('Dial', 'spin')"), LUA_OK);
    EXPECT_EQ(dial->played, std::vector<std::string>{"spin"});

    struct Case {
        const char* call;
        XSceneObject* target;
        bool visible;
        bool fading;
    } cases[] = {
        {"SetHudVisible('Gauge', false)", gauge, false, false},
        {"SetHudVisible('Gauge', true)", gauge, true, false},
        {"SetHudVisible('Gauge', 'yes')", gauge, false, false},   // not a boolean: hidden
        {"SetHudVisible('Label', false)", label, false, false},   // no HUD object: the text
        {"SetHudVisible('Label', true, 2.0)", label, true, false},
        {"SetHudVisible('Dial', false)", dial, false, false},   // in a front end
        {"SetHudVisible('Caption', false)", caption, false, false},
    };
    for (const Case& c : cases) {
        c.target->SetVisible(!c.visible);
        ASSERT_EQ(luaL_dostring(state, c.call), LUA_OK) << c.call;
        EXPECT_EQ(c.target->IsVisible(), c.visible) << c.call;
    }
    // With a fade time a hidden HUD object fades in (shown at once, from transparent), a shown
    // one fades out and stays visible until the fade ends.
    gauge->SetVisible(false);
    ASSERT_EQ(luaL_dostring(state, "SetHudVisible('Gauge', true, 2.0)"), LUA_OK);
    EXPECT_TRUE(gauge->GetFadeState().IsRunning());
    EXPECT_TRUE(gauge->GetFadeState().IsFadeIn());
    EXPECT_TRUE(gauge->IsVisible());
    EXPECT_FLOAT_EQ(gauge->GetFadeAlpha(), 0.0f);
    ASSERT_EQ(luaL_dostring(state, "SetHudVisible('Gauge', false, 1)"), LUA_OK);
    EXPECT_FALSE(gauge->GetFadeState().IsFadeIn());
    EXPECT_TRUE(gauge->IsVisible());
    lua_close(state);
}

TEST(HudScriptFunctionHelp, EachFunctionIsRegisteredWithItsArgumentHelpAndHelpText)
{
    RegisterHudScriptFunctions();
    const struct {
        const char* name;
        const char* arguments;
        const char* help;
    } kRows[] = {
        {"PlayFadeTextID", "string, fDisplayTime, fFadeTime, bAlt", "Display a text message."},
        {"PlayDialogString", "{0|1} or {(obj|name), strDialog [, bEndDialog = false]}",
         "Play dialog from a user created string."},
        {"PlayDialogStringWait", "{0|1} or {(obj|name), strDialog [, bEndDialog = false]}",
         "PlayDialogString and wait for user input or sound to end."},
        {"PlayDialogControlString",
         "{0|1} or {(obj|name), strDialog, bEndDialog [, nCtrl0 = -1, nCtrl1 = -1, nCtrl2 = -1, nCtrl3 = -1]}",
         "Play dialog with controller info from a user created string."},
        {"PlayDialogControlStringWait", "{0|1} or {(obj|name), strDialog [, bEndDialog = false]}",
         "PlayDialogString with controller info and wait for user input or sound to end."},
        {"GetDialogString", "dialogID", "Get the string from a dialog ID."},
        {"CancelDialog", "", "Immediately end all dialog."},
        {"ShowHud", "visible", "Turn on/off all active hud screens."},
        {"ShowHudByName", "name, visible", "Turn on/off a specific hud screens."},
        {"PlayHudAnimation", "name, animName", "Play animation on the named Hud object."},
        {"SetHudVisible", "name, bVisible [, fFadeTime]", "Set a Hud object's visibility."},
        {"StartPuzzle", "", "Tell the active Puzzle Hud to start the puzzle content."},
    };
    for (const auto& row : kRows)
        ExpectScriptFunctionHelp(row.name, row.arguments, row.help);
}

TEST_F(HudMgrTest, AClickOnAnElementWithAClickControlPressesThatControl)
{
    auto* button = new XTextObject();
    button->SetName("Button");
    for (const auto& [trait, value] : {std::pair{"Placement.Left", "100"}, {"Placement.Top", "100"},
                                       {"Placement.Width", "200"}, {"Placement.Height", "50"},
                                       {"PC.Mouse Click Event", "Y"}})
        ASSERT_TRUE(button->SetTraitText(trait, value)) << trait;
    hud->AddChild(button);
    button->Activate();
    struct Case {
        int x, y;
        bool click;
        int pressed;
    };
    const Case cases[] = {
        {150, 120, true, XGAMEPAD_CONTROL_Y},
        {150, 120, false, 0},   // over it without a click
        {350, 120, true, 0},    // a click beside it
    };
    for (const Case& c : cases) {
        controls->GetGlobalState().Clear();
        world.ui.m_nMouseX = c.x;
        world.ui.m_nMouseY = c.y;
        controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = c.click;
        Frame(0.1f);
        EXPECT_EQ(controls->GetPressedControl(controls->GetGlobalState()), c.pressed) << c.x << " " << c.click;
        // A click that became a press is spent; one beside every element stays for the frame.
        EXPECT_EQ(controls->m_bMouseClick[MOUSE_BUTTON_LEFT], c.click && c.pressed == 0) << c.x << " " << c.click;
    }
}

// A press read in the frame a queued line comes up was made before it was shown: it reads no
// line, and the line stays up for the next press.
TEST_F(HudMgrTest, APressBeforeALineIsUpReadsNoLine)
{
    Line("L1", false);
    Line("L2", true);
    Frame(0.1f, 1);
    EXPECT_EQ(Shown(), "First");
    EXPECT_TRUE(hud->IsLineShowing());
    Frame(0.1f, 1);
    EXPECT_EQ(Shown(), "Second");
}

// HUD and menu objects are lit by the scene's HUD lights, not by an area's: on a menu screen no
// area is loaded, and the basic effect draws nothing without a light.
TEST(HudObjectLighting, AHudObjectTakesTheScenesHudLightsWithOrWithoutAnArea)
{
    InterfaceWorld world;
    auto* key = new XLight;
    ASSERT_TRUE(key->SetTraitText("Settings.Type", "Directional"));
    world.scene.GetHudLights().AddChild(key);
    XHudObject card;
    const XRenderLightEnv* environment = world.scene.GetRenderScene().GetLightEnvironment(&card);
    ASSERT_EQ(environment, static_cast<const XRenderLightEnv*>(&world.scene.GetHudLights()));
    ASSERT_EQ(environment->GetLightCount(), 1);
    EXPECT_EQ(environment->GetLight(0), static_cast<const XRenderLight*>(key));
    // Any other object finds none of its own here.
    XSceneObject other;
    EXPECT_EQ(world.scene.GetRenderScene().GetLightEnvironment(&other), nullptr);
}
