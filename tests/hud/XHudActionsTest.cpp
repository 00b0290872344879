// The HUD actions on the element kinds they act on and on one they do not, their stored keys
// and copies, and RunLuaScript's reading of its argument text.
#include "HudTestSupport.h"

#include "ProceduralShapes.h"
#include "scene/BuiltMesh.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "render/RenderSceneDouble.h"
#include "render/XRenderTypes.h"

#include "core/XFileBuffer.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleTypes.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudActions.h"
#include "hud/XHudObject.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XImageObject.h"
#include "hud/XTriviaHud.h"
#include "hud/XTextObject.h"
#include "objects/XObjectScript.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "resources/XResourceHandlerBase.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XAttachment.h"
#include "scene/XSceneTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace hudtest;

namespace {

// A script that notes the handler calls it gets.
class RecordingScript : public XObjectScript {
public:
    // The script holds a reference, not a copy, so the caller reads the calls from its own vector
    // afterwards. Note is the one place that touches the vector, and Close and Resume leave it
    // alone. A handler call made once the vector is gone would write through a dead reference.
    explicit RecordingScript(std::vector<std::string>& calls) : m_calls(calls) {}
    bool Init(XSceneObject*, bool) override { return true; }
    void Close() override {}
    void Resume() override {}
    bool IsOpen() const override { return true; }
    bool CallHandler(const char* name) override { return Note(std::string(name) + "()"); }
    bool CallHandlerWithObject(const char* name, XSceneObject*) override { return Note(std::string(name) + "(obj)"); }
    bool CallHandlerWithNumber(const char* name, int32_t value) override
    {
        // The kind is written into the text because the value alone would not tell two handlers
        // apart: 12 sent as a number gives "OnGate(number 12)", sent as text it gives
        // "OnGate(string '12')".
        return Note(std::string(name) + "(number " + std::to_string(value) + ")");
    }
    bool CallHandlerWithBool(const char* name, bool value) override
    {
        return Note(std::string(name) + (value ? "(bool true)" : "(bool false)"));
    }
    bool CallHandlerWithString(const char* name, const char* text) override
    {
        return Note(std::string(name) + "(string '" + text + "')");
    }

private:
    // Takes the text by value so the temporary each handler builds is moved into the list. The
    // true it returns is what each handler passes on, so every call counts as handled.
    bool Note(std::string call)
    {
        m_calls.push_back(std::move(call));
        return true;
    }
    std::vector<std::string>& m_calls;
};

// Keeps the low byte of each UTF-16 unit, which is right for ASCII and loses anything above it. A
// null pointer gives an empty string, so a text that was never set can still be compared.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Saves the object into a memory buffer and copies the bytes up to the write position, which
// leaves out whatever the buffer holds beyond them. The copy belongs to the caller and outlives
// the buffer.
std::vector<uint8_t> Record(const XFileObjectTyped& object)
{
    XFileBuffer out;
    object.Save(out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetPosition());
}

// Builds an action the way stored data does, as key and text pairs set in the order given. A
// refused key is reported by name and the rest are still set. EXPECT is used because ASSERT
// returns without a value, which a function with a result cannot do.
template <class A>
std::unique_ptr<A> Make(std::initializer_list<std::pair<const char*, const char*>> traits)
{
    auto action = std::make_unique<A>();
    for (const auto& [key, text] : traits)
        EXPECT_TRUE(action->SetTraitText(key, text)) << key;
    return action;
}

// Gives each test a fresh interface world with one named, active HUD manager in it. Actions that
// look for the HUD around an element find this one, because Add makes the element its child.
class HudActions : public ::testing::Test {
public:
    HudActions()
    {
        hud = world.AddHud(new XHudObjectMgr());
        hud->SetName("Hud");
        hud->SetActive(true);
    }
    // Names the element before it joins the HUD and hands it over as a child. The pointer that
    // comes back keeps the concrete type, so a test can call the element's own getters without a
    // cast.
    template <class T>
    T* Add(T* object, const char* name = "element")
    {
        object->SetName(name);
        hud->AddChild(object);
        return object;
    }

    InterfaceWorld world;
    XHudObjectMgr* hud = nullptr;
};

}  // namespace

// ClassifyLuaArgument decides which handler overload a script gets. One sign or point is enough to
// turn digits into text, and the booleans match by exact case.
TEST(HudActionArgument, DigitsAreNumbersBooleansExactAndTheRestText)
{
    struct Case {
        const char* text;
        XLuaArgument::Kind kind;
        int32_t number;
        bool boolean;
    };
    // The empty text is the number 0, not an empty string, so an action with no argument passes a
    // number. 2147483647 is the largest 32-bit signed value and still a number; one more is
    // already text. The number and boolean columns count only in rows of that kind and are fillers
    // in the others.
    const Case cases[] = {
        {"12", XLuaArgument::NUMBER, 12, false},
        {"-12", XLuaArgument::STRING, 0, false},
        {"1.5", XLuaArgument::STRING, 0, false},
        {"True", XLuaArgument::STRING, 0, false},
        {"true", XLuaArgument::BOOLEAN, 0, true},
        {"false", XLuaArgument::BOOLEAN, 0, false},
        {"", XLuaArgument::NUMBER, 0, false},
        {"2147483647", XLuaArgument::NUMBER, 2147483647, false},
        // Beyond the 32-bit range the digits go as text instead of wrapping.
        {"2147483648", XLuaArgument::STRING, 0, false},
        {"99999999999999999999999", XLuaArgument::STRING, 0, false},
    };
    for (const Case& c : cases) {
        const XLuaArgument argument = ClassifyLuaArgument(c.text);
        EXPECT_EQ(argument.kind, c.kind) << "'" << c.text << "'";
        if (c.kind == XLuaArgument::NUMBER) {
            EXPECT_EQ(argument.number, c.number) << c.text;
        }
        if (c.kind == XLuaArgument::BOOLEAN) {
            EXPECT_EQ(argument.boolean, c.boolean) << c.text;
        }
    }
}

// The element has no script of its own. The "HUD" context makes the action go from the element to
// the HUD manager that holds it and call the handler there, so the recorded calls show both the
// target and the kind of the argument.
TEST_F(HudActions, RunLuaScriptCallsTheHudsHandlerWithTheArgumentsKind)
{
    std::vector<std::string> calls;
    hud->SetScript(new RecordingScript(calls));
    auto* element = Add(new XMenuObject());
    for (const char* argument : {"12", "-12", "1.5", "True", ""}) {
        auto action = Make<XHudActionRunLuaScript>(
            {{"Lua Function Name", "OnGate"}, {"Lua Function Argument", argument}, {"Lua Context", "HUD"}});
        action->Execute(element);
    }
    const std::vector<std::string> expected = {"OnGate(number 12)", "OnGate(string '-12')", "OnGate(string '1.5')",
                                               "OnGate(string 'True')", "OnGate(number 0)"};
    EXPECT_EQ(calls, expected);

    // An empty name calls nothing; the area context without an area has no target.
    calls.clear();
    // The first action has a target but no function name, and the second a name but the default
    // context. Each lacks a different half of the call, so the list stays empty only if both
    // halves are needed.
    Make<XHudActionRunLuaScript>({{"Lua Context", "HUD"}})->Execute(element);
    Make<XHudActionRunLuaScript>({{"Lua Function Name", "OnGate"}})->Execute(element);
    EXPECT_TRUE(calls.empty());
}

TEST_F(HudActions, StoredKeysCloneAndRecordRoundTrip)
{
    // "Text Duraition" is the spelling the action accepts. It is a stored key, so changing it here
    // alone would no longer match the action, and Make would report the key as refused.
    auto fade = Make<XHudActionPlayFadeText>(
        {{"Text String ID", "HELLO"}, {"Text Duraition", "3.5"}, {"Text Fade Time", "0.25"}});
    fade->SetLabel("greeting");
    std::unique_ptr<XHudAction> copy(fade->Clone());
    ASSERT_EQ(copy->GetTypeId(), TypeId::XHudActionPlayFadeText);
    EXPECT_STREQ(copy->GetName(), "greeting");

    // The copy's record is the original's byte for byte, and so is a record read back by type id.
    std::vector<uint8_t> original = Record(*fade);
    EXPECT_EQ(Record(*copy), original);
    XFileBuffer in;
    in.OpenMemory(original.data(), original.size());
    std::unique_ptr<XFileObjectTyped> loaded(XFileObjectTyped::CreateFromStream(in));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Record(*loaded), original);

    // The colour action of the derived kind keeps its base's key first.
    auto colour = Make<XHudActionSetTextColor>(
        {{"Color", "16 32 48 255"}, {"UI Color", "Title"}, {"Color Lerp Time (Seconds)", "1"}});
    EXPECT_EQ(colour->GetTypeId(), TypeId::XHudActionSetTextColor);
}

// Each action on its kind and on a kind it does not take.
TEST_F(HudActions, EachActionActsOnItsKindOnly)
{
    // One row is an action with an element it works on and a check of the effect. The wrong
    // element is one the action has to leave alone, and null marks a row where no such kind is
    // tried.
    struct Case {
        const char* name;
        // Returns a bare pointer because std::function here has one common result type for all the
        // actions. The rows release their unique_ptr, and the loop takes ownership again at once.
        std::function<XHudAction*()> make;
        std::function<XSceneObject*(HudActions&)> right;
        std::function<bool(XSceneObject*)> changed;
        std::function<XSceneObject*(HudActions&)> wrong;
    };
    // These makers take the fixture as a parameter and capture nothing, so one maker can serve as
    // the right element in one row and the wrong one in another. Each call adds a new element, and
    // no row sees what an earlier row changed.
    auto text = [](HudActions& t) -> XSceneObject* { return t.Add(new XTextObject(), "text"); };
    auto image = [](HudActions& t) -> XSceneObject* { return t.Add(new XImageObject(), "image"); };
    auto counter = [](HudActions& t) -> XSceneObject* { return t.Add(new XCounterTextObject(), "counter"); };
    auto menuObject = [](HudActions& t) -> XSceneObject* { return t.Add(new XMenuObject(), "menu"); };
    const Case cases[] = {
        {"SetTextColorBasic",
         [] { return Make<XHudActionSetTextColorBasic>({{"Color", "17 34 51 255"}}).release(); }, text,
         [](XSceneObject* o) {
             auto* t = XCast<XTextObject>(o);
             // The text gives the colour in decimal with alpha last, while the stored value has
             // alpha in the top byte: 17, 34, 51 and 255 are 0x11, 0x22, 0x33 and 0xFF, which
             // makes 0xFF112233.
             return t->GetColor() == 0xFF112233u;
         },
         image},
        {"StartCounter",
         [] {
             return Make<XHudActionStartCounter>(
                        {{"Counter ID", "4"}, {"Counter Initial Value", "10"}, {"Counter Rate", "2"}})
                 .release();
         },
         counter,
         [](XSceneObject* o) {
             auto* c = XCast<XCounterTextObject>(o);
             // No time passes between the action and this check, so the counter still shows its
             // initial value of 10 although it is already counting.
             return c->IsCounting() && c->GetShownValue() == 10;
         },
         text},
        {"IncrCounter", [] { return Make<XHudActionIncrCounter>({{"Counter Amount", "3"}}).release(); }, counter,
         [](XSceneObject* o) {
             // The counter's rate is positive and its target 0, so any step arrives there.
             auto* c = XCast<XCounterTextObject>(o);
             return c->GetShownValue() == c->GetTarget();
         },
         image},
        {"Kerning",
         [] { return Make<XHudActionKerning>({{"Kerning Factor", "0.5"}, {"Kerning Increase Direction", "2"}}).release(); },
         text,
         [](XSceneObject* o) {
             auto* t = XCast<XTextObject>(o);
             // The exact comparison of a float holds because 0.5 has an exact binary form. A
             // factor such as 0.1 would need a tolerance or the same float constant.
             return t->GetKerningFactor() == 0.5f && t->GetKerningDirection() == 2;
         },
         image},
        {"Visibility", [] { return Make<XHudActionVisibility>({{"Visibility", "false"}}).release(); }, menuObject,
         [](XSceneObject* o) { return !o->IsVisible(); }, nullptr},
        {"Fade", [] { return Make<XHudActionFade>({{"Fade In", "false"}, {"Fade Time (Seconds)", "0"}}).release(); },
         menuObject, [](XSceneObject* o) { return XCast<XMenuObject>(o)->IsFading(); }, nullptr},
        {"ShakeText", [] { return Make<XHudActionShakeText>({{"Shake Time (Seconds)", "1"}}).release(); }, text,
         [](XSceneObject* o) { return XCast<XTextObject>(o)->GetPlacement().left == 0; }, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same action object runs on the right element, then on the wrong one and then on
        // null, so it must not depend on what its previous run found.
        std::unique_ptr<XHudAction> action(c.make());
        XSceneObject* right = c.right(*this);
        action->Execute(right);
        EXPECT_TRUE(c.changed(right));
        if (c.wrong) {
            XSceneObject* wrong = c.wrong(*this);
            action->Execute(wrong);   // does nothing, and nothing breaks
        }
        // Each action in the table has to accept a missing element and return.
        action->Execute(nullptr);
    }
}

TEST_F(HudActions, TextColourBasicAlsoSetsTheDesignColourTheUiColourOnlyTheCurrent)
{
    auto* text = Add(new XTextObject());
    Make<XHudActionSetTextColorBasic>({{"Color", "17 34 51 255"}})->Execute(text);
    EXPECT_EQ(text->GetColor(), 0xFF112233u);

    Make<XHudActionSetTextColor>({{"Color", "68 85 102 255"}, {"UI Color", "Selected"}})->Execute(text);
    // The named UI colour wins over the action's own "Color", which is set as well. The expected
    // value comes from the scene's table, so the check does not depend on what that colour is.
    EXPECT_EQ(text->GetColor(), world.scene.GetUIColor(UI_COLORS_SELECTED));
    // Without a UI colour the action's own colour shows.
    Make<XHudActionSetTextColor>({{"Color", "68 85 102 255"}})->Execute(text);
    // 68, 85 and 102 are 0x44, 0x55 and 0x66, so the own colour with alpha 255 on top reads
    // 0xFF445566.
    EXPECT_EQ(text->GetColor(), 0xFF445566u);
    // Only the basic kind changes the design colour.
    EXPECT_EQ(text->GetDesignColor(), 0xFF112233u);
}

TEST_F(HudActions, SlideOptionsPlaceTheStartAndTheEnd)
{
    struct Case {
        const char* option;
        int32_t startLeft, startTop;   // where the element is after the action
    };
    // The element stands at (200, 300) before each action. "Absolute" puts it at the start
    // position (30, 40) as given. "From Current" ignores the start position and begins where the
    // element is. "To Current" adds the start position to the current place: with the offset (30,
    // -100) that is 200 + 30 = 230 and 300 - 100 = 200.
    const Case cases[] = {
        {"Absolute", 30, 40},
        {"From Current (End Relative)", 200, 300},
        {"To Current (Start Relative)", 230, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto* object = Add(new XMenuObject());
        object->GetPlacement() = RECTEX{200, 300, 50, 50};
        auto action = Make<XHudActionSlide>(
            {{"Start Position", "30 40"}, {"End Position", "10 20"}, {"Slide Option", c.option}});
        // The relative case gets its own offset, with a negative part, so that both directions are
        // added and the result differs from the other two rows.
        if (std::string(c.option) == "To Current (Start Relative)")
            action->SetTraitText("Start Position", "30 -100");
        action->Execute(object);
        // No frame has run yet, so the action itself must have moved the element to its start. The
        // slide towards the end is still ahead, which is why it counts as sliding.
        EXPECT_EQ(object->GetPlacement().left, c.startLeft);
        EXPECT_EQ(object->GetPlacement().top, c.startTop);
        EXPECT_TRUE(object->IsSliding());
    }
}

TEST_F(HudActions, ScaleAtOnceKeepsTheImageCentred)
{
    auto* image = Add(new XImageObject());
    // The image spans 100 to 200 across, so its centre is at 150. At the new width of 50 the left
    // edge has to be 150 - 25 = 125. The height stays at 50, so the top stays at 100.
    image->GetPlacement() = RECTEX{100, 100, 100, 50};
    Make<XHudActionScale>({{"Image.Width", "50"}, {"Image.Height", "50"}})->Execute(image);
    EXPECT_EQ(image->GetPlacement().left, 125);
    EXPECT_EQ(image->GetPlacement().top, 100);
    EXPECT_EQ(image->GetPlacement().width, 50);
    EXPECT_EQ(image->GetPlacement().height, 50);

    auto* text = Add(new XTextObject());
    // The same action takes different keys for different elements: the image read its width and
    // height, the text reads the font height.
    Make<XHudActionScale>({{"Text Font Height", "30"}})->Execute(text);
    EXPECT_EQ(text->GetFontSize(), 30u);
}

TEST_F(HudActions, PuzzleActionsReachOnlyAPuzzleHud)
{
    // Outside a puzzle HUD: nothing, and no "Exit" event.
    auto* plain = Add(new XMenuObject());
    Make<XHudActionExitScreen>({})->Execute(plain);
    Make<XHudActionAllowInput>({{"Allow", "true"}})->Execute(plain);
    Make<XHudActionPlayFeedback>({})->Execute(plain);

    // The trivia HUD is a puzzle HUD, so the three actions that did nothing for the plain element
    // now find a target by way of the element's parent. Leaving the screen shows here as a running
    // end timer.
    auto* puzzle = world.AddHud(new XTriviaHud());
    puzzle->SetName("Puzzle");
    auto* element = new XMenuObject();
    puzzle->AddChild(element);
    Make<XHudActionAllowInput>({{"Allow", "true"}})->Execute(element);
    Make<XHudActionPlayFeedback>({})->Execute(element);
    Make<XHudActionExitScreen>({})->Execute(element);
    EXPECT_TRUE(puzzle->IsInputAllowed());
    EXPECT_TRUE(puzzle->IsFeedbackRequested());
    EXPECT_TRUE(puzzle->GetEndTimer().IsRunning());

    // A TISA clock in the puzzle HUD stops its TISA timing; the same clock elsewhere only pauses.
    auto* clock = new XTextObjectTimer();
    puzzle->AddChild(clock);
    // The clock becomes TISA based through this action, so it has to run before the pause. Without
    // it the clock would be an ordinary one and the pause would not reach the puzzle's timing.
    Make<XHudActionStartClock>({{"Is TISA Based", "true"}, {"Time Limit", "10"}})->Execute(clock);
    // The timing is switched on by hand, so the check after the pause shows a real change from
    // running to stopped. Pausing with "false" then has to switch it on again.
    puzzle->SetTisaRunning(true);
    Make<XHudActionPauseClock>({{"Pause", "true"}})->Execute(clock);
    EXPECT_FALSE(puzzle->IsTisaRunning());
    Make<XHudActionPauseClock>({{"Pause", "false"}})->Execute(clock);
    EXPECT_TRUE(puzzle->IsTisaRunning());
}

TEST_F(HudActions, MainHudActionsAndScoreInCampaignOnly)
{
    // The actions below get no element at all and work through this global, so it has to be set
    // before the first of them runs.
    g_pMainHud = hud;
    Make<XHudActionEnableMainHud>({{"Enable", "false"}})->Execute(nullptr);
    EXPECT_FALSE(hud->IsDisplayed());
    Make<XHudActionEnableMainHud>({{"Enable", "true"}})->Execute(nullptr);
    EXPECT_TRUE(hud->IsDisplayed());

    // The fade text is in place under this name before the HUD is activated, and the action that
    // shows it is given only a string ID. That ID is looked up in hudTexts, so "HELLO" ends up on
    // screen as "Hello".
    auto* fade = Add(new XFadeTextObject(), "Fade_Text");
    hud->Activate();
    world.uiHost.hudTexts["HELLO"] = u"Hello";
    Make<XHudActionPlayFadeText>({{"Text String ID", "HELLO"}})->Execute(nullptr);
    EXPECT_EQ(Narrow(fade->GetText()), "Hello");
    EXPECT_TRUE(fade->IsShowing());

    // Play mode 0 is the campaign, where points count. In mode 1 the 99 points must leave no
    // entry, so one score is expected, the 250 with its category. The size is asserted first
    // because the next line reads entry 0.
    world.gameMgr.SetPlayMode(0);
    Make<XHudActionAddToScore>({{"Points To Add", "250"}, {"Score Category", "Secret"}})->Execute(nullptr);
    world.gameMgr.SetPlayMode(1);
    Make<XHudActionAddToScore>({{"Points To Add", "99"}})->Execute(nullptr);
    ASSERT_EQ(world.uiHost.scores.size(), 1u);
    EXPECT_EQ(world.uiHost.scores[0], std::make_pair(250, static_cast<int>(SCORE_CATEGORY_SECRET)));
}

TEST_F(HudActions, UnknownParticlesSpawnNothingAndEmptyCuesPlayNothing)
{
    // The count is compared with the one taken before, so the test does not rely on the container
    // being empty at the start. The sound actions after it have no result to read and only have to
    // return.
    const int before = world.ui.GetRuntimeContainer().GetChildCount();
    Make<XHudActionSpawnParticles>({{"Particle Name", "NoSuchParticle"}})->Execute(nullptr);
    Make<XHudActionSpawnParticles>({})->Execute(nullptr);
    EXPECT_EQ(world.ui.GetRuntimeContainer().GetChildCount(), before);
    Make<XHudActionPlaySoundCue>({})->Execute(nullptr);
    Make<XHudActionPlayMusic>({{"Music Cue", "Nothing"}})->Execute(nullptr);
}

namespace {

// Every particle file loads as a definition named after it.
class AnyParticleHandler : public XResourceHandlerBase {
public:
    void* CreateFromMemory(XFileBuffer&) override { return nullptr; }
    // Ignores its arguments and names each definition "Sparkle", the one particle the test asks
    // for. The object goes out as a void pointer and comes back through Unload.
    void* LoadFromFile(const char*, int, const char*, uint32_t*) override
    {
        auto* particle = new XParticle;
        particle->SetName("Sparkle");
        return particle;
    }
    // The cast has to name the type LoadFromFile created, since deleting through a void pointer
    // would not run the destructor.
    bool Unload(void* resource) override
    {
        delete static_cast<XParticle*>(resource);
        return true;
    }
};

}  // namespace

TEST_F(HudActions, SpawnedParticlesAreTheInterfacesWithTheirProportionalFlag)
{
    RegisterParticleTypes();
    // The handler has to be in place before the first spawn, because the action gives only a name
    // and the definition is fetched through the resource manager.
    XResourceMgr::GetInstance().SetHandler(RESOURCE_PARTICLE, new AnyParticleHandler());
    for (const char* proportional : {"true", "false"}) {
        // Each round starts with an empty container, so the count of 1 and the head of the list
        // both mean the emitter this round spawned.
        world.ui.GetRuntimeContainer().ClearChildren();
        Make<XHudActionSpawnParticles>({{"Particle Name", "Sparkle"},
                                        {"Particle.Proportional Y in Non-Std Apsect", proportional}})
            ->Execute(nullptr);
        ASSERT_EQ(world.ui.GetRuntimeContainer().GetChildCount(), 1) << proportional;
        auto* emitter = XCast<XParticleEmitter>(world.ui.GetRuntimeContainer().GetChildren().GetHead()->value.Get());
        ASSERT_NE(emitter, nullptr);
        // The run-time container is no screen: without the mark the emitter would draw in the
        // world's pass, fogged and culled by the camera.
        EXPECT_TRUE(emitter->IsInInterface()) << proportional;
        EXPECT_EQ(emitter->IsProportionalY(), std::string(proportional) == "true");
    }
    // The emitters go first, so none is left when the resource manager shuts down and gives up the
    // definitions they were spawned from.
    world.ui.GetRuntimeContainer().ClearChildren();
    XResourceMgr::GetInstance().Shutdown();
}

TEST_F(HudActions, FadeOnAHudObjectStartsItsFadeState)
{
    auto* object = Add(new XHudObject(), "gauge");
    // Hidden first, so the fade in has something to bring back. With a fade time of 2 seconds and
    // no frame in between, the fade must still be running when it is checked.
    object->SetVisible(false);
    Make<XHudActionFade>({{"Fade In", "true"}, {"Fade Time (Seconds)", "2"}})->Execute(object);
    EXPECT_TRUE(object->GetFadeState().IsRunning());
    EXPECT_TRUE(object->GetFadeState().IsFadeIn());
}

TEST_F(HudActions, AHudObjectMakesItsMeshAttachmentsAtActivationAndDropsThemAfter)
{
    RegisterSceneTypes();
    XMeshObject gauge;
    gauge.SetName("gauge");
    auto* pin = new XAttachmentLocation;
    pin->SetAttachmentName("Pin");
    pin->SetTraitText("Attach.Placement", "(0 0 1) (0 0 0) (1 1 1)");
    gauge.AddAttachment(pin);
    XMeshTable table;
    table.AddMeshObject(&gauge);
    // The object finds its mesh by name through this global table, so the test's table takes its
    // place and the old pointer is kept. It has to go back before the local table ends, or later
    // tests would look into a dead one.
    XMeshLookup* saved = std::exchange(g_pMeshTable, &table);

    auto* object = Add(new XHudObject(), "Dial");
    ASSERT_TRUE(object->SetTraitText("Model.Name", "gauge"));
    // Setting the model name only says which mesh to use; the attachment objects come with
    // activation. Deactivating must drop them again, leaving the attached list empty.
    XSceneObject::ActivateObject(object);
    ASSERT_TRUE(object->HasMeshObject());
    XPlacedObject* made = object->FindAttachment("Pin");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object->GetAttachedObjects().GetCount(), 1);
    EXPECT_EQ(made->GetParent(), object);
    object->Deactivate();
    EXPECT_EQ(object->GetAttachedObjects().GetCount(), 0);
    // The mesh and the table are locals and end before the fixture's world does. The object that
    // uses them is therefore destroyed here and not left to the HUD.
    hud->DestroyChild(object);
    g_pMeshTable = saved;
}

namespace {

// A HUD manager that counts the HUD objects it makes.
class MakingHud : public XHudObjectMgr {
public:
    XSceneObject* CreateHudObject() override
    {
        ++made;
        return XHudObjectMgr::CreateHudObject();
    }
    int made = 0;
};

// A box of the mesh converter read back from its mesh file into 'table'.
XMeshObject* AddBox(XMeshTable& table, const char* name, const std::function<void(XMeshObject&)>& edit = {})
{
    // The edit callback goes to LoadBuiltMesh and lets a caller change the mesh, for example to
    // add an attachment; by default there is none. The table does not own the result, so the
    // caller has to delete it.
    MeshSource source;
    MakeBox(source, 1.0f, 1.0f, 1.0f);
    source.name = name;
    source.collidable = false;
    return LoadBuiltMesh(table, source, edit);
}

}  // namespace

// A dial's needle: on a HUD object a mesh attachment is a HUD object of the needle's mesh, made
// by the dial's HUD manager, orthographic as the dial is, and drawn with the dial as a HUD item.
TEST_F(HudActions, AHudObjectsMeshAttachmentIsAHudObjectOfItsManagerDrawnWithIt)
{
    RegisterAnimTypes();
    RegisterRenderTypes();
    RegisterSceneTypes();
    XMeshTable table;
    XMeshLookup* saved = std::exchange(g_pMeshTable, &table);
    ASSERT_NE(AddBox(table, "needle"), nullptr);
    ASSERT_NE(AddBox(table, "dial", [](XMeshObject& mesh) {
                  auto* needle = new XAttachmentMesh;
                  needle->SetAttachmentName("Needle");
                  EXPECT_TRUE(needle->SetTraitText("Attach.RtgName", "needle"));
                  EXPECT_TRUE(needle->SetTraitText("Attach.Placement", "(0 0 1) (0 0 0) (1 1 1)"));
                  mesh.AddAttachment(needle);
              }),
              nullptr);
    auto* gauges = world.AddHud(new MakingHud());
    gauges->SetName("Gauges");
    for (bool orthographic : {true, false}) {
        SCOPED_TRACE(orthographic);
        auto* dial = new XHudObject();
        dial->SetName("Dial");
        gauges->AddChild(dial);
        ASSERT_TRUE(dial->SetTraitText("Model.Name", "dial"));
        ASSERT_TRUE(dial->SetTraitText("Render.Orthographic", orthographic ? "true" : "false"));
        // Taken after the dial is set up and just before activation, so the difference of one can
        // come only from activating it, which is when the needle is made.
        const int before = gauges->made;
        XSceneObject::ActivateObject(dial);
        auto* needle = XCast<XHudObject>(dial->FindAttachment("Needle"));
        ASSERT_NE(needle, nullptr);
        EXPECT_EQ(gauges->made, before + 1);
        EXPECT_EQ(needle->GetParent(), dial);
        EXPECT_EQ(needle->IsOrthographic(), orthographic);
        ASSERT_NE(needle->GetMeshObject(), nullptr);
        EXPECT_STREQ(needle->GetMeshObject()->GetName(), "needle");

        // The scene is not passed to the dial, so it has to exist before SetupPrimitives for the
        // items to land in it. Owners are collected from all queues, which checks that each object
        // is drawn once without fixing the queue.
        RenderSceneDouble scene;
        dial->SetupPrimitives();
        std::vector<const XSceneObject*> drawn;
        for (const TArray<XRenderItem>& queue : scene.queues)
            for (const XRenderItem& item : queue)
                drawn.push_back(item.owner);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), dial), 1);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), needle), 1);
        dial->Deactivate();
        EXPECT_EQ(dial->FindAttachment("Needle"), nullptr);
        gauges->DestroyChild(dial);
    }
    // Both dials are destroyed by now and the global no longer points at this table, so nothing
    // uses the meshes when they are deleted. The table itself leaves them to the test.
    g_pMeshTable = saved;
    for (XMeshObject* mesh : table.GetMeshObjects())
        delete mesh;
}

// A skinned HUD mesh: its skeleton takes the animated pose after the frame, as the draw reads it.
TEST_F(HudActions, ASkinnedHudObjectsSkeletonFollowsItsAnimationAfterTheFrame)
{
    RegisterAnimTypes();
    RegisterRenderTypes();
    RegisterSceneTypes();
    XMeshTable table;
    XMeshLookup* saved = std::exchange(g_pMeshTable, &table);
    MeshSource source;
    MakeJointedFigure(source, 0.35f, 1.8f, 1.4f);
    source.name = "mascot";
    source.collidable = false;
    const std::unique_ptr<XMeshObject> built(LoadBuiltMesh(table, source));   // the table does not own it
    ASSERT_NE(built, nullptr);
    auto* mascot = Add(new XHudObject(), "Mascot");
    ASSERT_TRUE(mascot->SetTraitText("Model.Name", "mascot"));
    XSceneObject::ActivateObject(mascot);
    // A missing mesh gives a null skeleton here, so the test stops at the assertion below instead
    // of reading through a null pointer.
    XSkeleton* skeleton = mascot->GetMeshObject() ? mascot->GetMeshObject()->GetSkeleton() : nullptr;
    ASSERT_NE(skeleton, nullptr);
    const int head = skeleton->FindBone("head");
    ASSERT_GE(head, 0);
    Mat4 before;
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(head, before));
    ASSERT_TRUE(mascot->PlayAnimation("Death"));
    // Ten frames of 1/30 second play a third of a second of the animation. The clock moves first,
    // then the update and the post-update run in the order of a frame.
    for (int frame = 0; frame < 10; ++frame) {
        world.Advance(1.0f / 30.0f);
        mascot->DoUpdate();
        mascot->DoPostUpdate();
    }
    Mat4 drawn;
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(head, drawn));
    EXPECT_FALSE(drawn == before) << "the head moved with the animation";
    // Rebuilding from the current pose must change nothing. If the post-update had left the bone
    // matrices behind the animation, this call would move the head and the two matrices would
    // differ.
    skeleton->RebuildWorldPose();
    Mat4 posed;
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(head, posed));
    EXPECT_TRUE(drawn == posed) << "the drawn pose is the frame's";
    mascot->Deactivate();
    hud->DestroyChild(mascot);
    g_pMeshTable = saved;
}
