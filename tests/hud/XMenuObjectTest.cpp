/*
 * Checks one menu element inside one screen: its rectangles, mouse test, timed motions, visibility
 * and reading back from a buffer. The fixture builds a new world, screen and element for each
 * test. Traits go in as text and the placement is written directly; Frame then moves the world's
 * clock and updates the element, so the result of a motion is read from the placement afterwards.
 * Fades differ in that StepFadeAlpha is asked directly once the clock has moved. Expected
 * positions rest on a virtual screen of 1280 by 720 units.
 */
#include "HudTestSupport.h"

#include "core/XFileBuffer.h"
#include "hud/XSoundObjectUI.h"
#include "scene/XSplineCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hudtest;

namespace {

// The world is a member and gtest makes a new fixture for each test, so no clock, mouse or trait
// state carries over. The screen and element are raw pointers from new that no test deletes; they
// are handed over through AddMenu and AddChild.
class MenuObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_screen = world.AddMenu(new MenuScreen("Screen"));
        m_element = MakeElement("Element");
        m_screen->AddChild(m_element);
    }
    // ASSERT_TRUE returns from this helper only, not from the test that called it. After a refused
    // trait the test goes on, with the key in the failure message.
    void Set(const char* key, const char* value) { ASSERT_TRUE(m_element->SetTraitText(key, value)) << key; }
    void Place(int left, int top, int width, int height)
    {
        m_element->GetPlacement() = RECTEX{left, top, width, height};
    }
    // One frame of 'seconds': the element's update with that frame step.
    void Frame(float seconds)
    {
        // The clock has to move before the update, because the element measures its motions by the
        // step the world has just made.
        world.Advance(seconds);
        m_element->DoUpdate();
    }
    const RECTEX& Placement() const { return m_element->GetPlacement(); }

    InterfaceWorld world;
    MenuScreen* m_screen = nullptr;
    XMenuObject* m_element = nullptr;
};

// A straight spline from (-100, 0, 100) to (100, 0, -100) in world units, placed in the screen.
class TestSpline : public XSceneObject, public XSplineCurve {
    QDV_DECLARE_TYPE(TestSpline, TypeId::XSpline)

public:
    explicit TestSpline(const char* name) { SetName(name); }
    Vec3 Evaluate(float progress) const override
    {
        evaluated.push_back(progress);
        return Vec3(-100.0f + 200.0f * progress, 7.0f, 100.0f - 200.0f * progress);
    }
    // Mutable because Evaluate is const. The list keeps the progress values in call order, so a
    // test can check both how often the curve was asked and where.
    mutable std::vector<float> evaluated;
};

}  // namespace

TEST_F(MenuObjectTest, ScreenRectangleMirrorsTheAnchoredEdgeOnly)
{
    struct Case {
        const char* vertical;
        const char* horizontal;
        XScreenRect expected;
    };
    // A Bottom or Right reference turns the offset into a distance from that edge: 1280 - 200 =
    // 1080 and 720 - 100 = 620. The width and height are not subtracted as well, so the result is
    // where the rectangle's own left or top edge lies.
    const Case cases[] = {
        {"Top", "Left", {200, 100, 100, 50}},
        {"Bottom", "Left", {200, 620, 100, 50}},
        {"Top", "Right", {1080, 100, 100, 50}},
        {"Bottom", "Right", {1080, 620, 100, 50}},
    };
    for (const Case& c : cases) {
        Set("Alignment.Vertical Reference", c.vertical);
        Set("Alignment.Horizontal Reference", c.horizontal);
        Place(200, 100, 100, 50);
        EXPECT_EQ(m_element->GetScreenRect(), c.expected) << c.vertical << " " << c.horizontal;
    }
}

TEST_F(MenuObjectTest, BackBufferMappingFollowsTheScaleFactorsAndTheStandardOffset)
{
    Set("Alignment.Vertical Reference", "Bottom");
    Place(100, 200, 300, 100);
    Set("PlacementStandardDefOffset.Left", "5");
    Set("PlacementStandardDefOffset.Top", "-7");
    Set("PlacementStandardDefOffset.Width", "2");
    Set("PlacementStandardDefOffset.Height", "3");
    struct Case {
        int width, height;
        bool proportionalY, wide;
        XBackBufferRect expected;
    };
    // The bottom reference first makes the top 720 - 200 = 520. At 1024x768 the factors are 0.8
    // across and about 1.067 down. A proportional Y uses the second, about 554.7; otherwise Y
    // takes the horizontal factor, 520 * 0.8 = 416, while the height keeps the vertical one. The
    // standard offsets count only in the scaled case that is not wide, and are added after
    // scaling: 80 + 5 = 85 and 416 - 7 = 409.
    const Case cases[] = {
        // native: virtual units are pixels, nothing else applies
        {1280, 720, true, false, {100.0f, 520.0f, 300.0f, 100.0f}},
        {1920, 1080, true, true, {150.0f, 780.0f, 450.0f, 150.0f}},
        {1920, 1080, false, true, {150.0f, 780.0f, 450.0f, 150.0f}},
        {1024, 768, true, true, {80.0f, 520.0f * 768.0f / 720.0f, 240.0f, 100.0f * 768.0f / 720.0f}},
        {1024, 768, false, true, {80.0f, 416.0f, 240.0f, 100.0f * 768.0f / 720.0f}},
        {1024, 768, false, false, {85.0f, 409.0f, 242.0f, 100.0f * 768.0f / 720.0f + 3.0f}},
    };
    for (const Case& c : cases) {
        XBackBufferScale scale;
        scale.scaleX = static_cast<float>(c.width) / 1280.0f;
        scale.scaleY = static_cast<float>(c.height) / 720.0f;
        // The first case is not wide either, yet shows no offsets: the unscaled flag takes
        // precedence over the aspect.
        scale.unscaled = c.width == 1280 && c.height == 720;
        scale.wideScreen = c.wide;
        Set("Position.Proportional Y in Non-Std Apsect", c.proportionalY ? "true" : "false");
        const XBackBufferRect mapped = m_element->MapToBackBuffer(scale);
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_FLOAT_EQ(mapped.x, c.expected.x) << label;
        EXPECT_FLOAT_EQ(mapped.y, c.expected.y) << label;
        EXPECT_FLOAT_EQ(mapped.width, c.expected.width) << label;
        EXPECT_FLOAT_EQ(mapped.height, c.expected.height) << label;
    }
}

TEST_F(MenuObjectTest, TheMouseIsOverOnlyStrictlyInside)
{
    Place(100, 200, 50, 40);
    struct Case {
        int x, y;
        bool over;
    };
    // With left 100 and width 50 the inside runs from x = 101 to 149, and with top 200 and height
    // 40 from y = 201 to 239. Both border coordinates count as outside.
    const Case cases[] = {
        {100, 220, false}, {101, 220, true},   // left border, one inside
        {150, 220, false}, {149, 220, true},   // right border
        {120, 200, false}, {120, 201, true},   // top border
        {120, 240, false}, {120, 239, true},   // bottom border
        {99, 220, false},  {120, 241, false},
    };
    for (const Case& c : cases) {
        world.ui.m_nMouseX = c.x;
        world.ui.m_nMouseY = c.y;
        // A previous position one pixel away makes the mouse count as moved, so both forms of the
        // question must give the same answer here.
        world.ui.m_nPrevMouseX = c.x - 1;
        EXPECT_EQ(m_element->IsMouseOver(false), c.over) << c.x << "," << c.y;
        EXPECT_EQ(m_element->IsMouseOver(true), c.over) << c.x << "," << c.y;
    }
    // A mouse that did not move is not over anything for a question about moves.
    world.ui.m_nPrevMouseX = world.ui.m_nMouseX = 120;
    world.ui.m_nPrevMouseY = world.ui.m_nMouseY = 220;
    EXPECT_TRUE(m_element->IsMouseOver(false));
    EXPECT_FALSE(m_element->IsMouseOver(true));
}

TEST_F(MenuObjectTest, SlidesAccelerateCruiseAndDecelerateToTheEnd)
{
    struct Case {
        const char* name;
        int startLeft, startTop;
        float endX, endY;
        int maxSpeed, minSpeed;
        float accel, decel;
        bool reachesPhase2;
    };
    // The four paths cover movement along one axis, along both, and towards smaller coordinates. A
    // deceleration of 0 must skip phase 2 altogether, which the plain case checks.
    const Case cases[] = {
        {"eased", 0, 100, 300.0f, 100.0f, 300, 30, 0.25f, 0.25f, true},
        {"plain", 0, 100, 300.0f, 100.0f, 300, 30, 0.0f, 0.0f, false},
        {"vertical", 500, 600, 500.0f, 100.0f, 300, 30, 0.25f, 0.25f, true},
        {"diagonal back", 400, 400, 100.0f, 0.0f, 300, 30, 0.25f, 0.5f, true},
    };
    for (const Case& c : cases) {
        Place(c.startLeft, c.startTop, 10, 10);
        m_element->StartSlide(true, c.endX, c.endY, c.maxSpeed, c.minSpeed, c.accel, c.decel);
        // The starting phase depends on the acceleration part: phase 0 speeds up, and with a part
        // of 0 the slide begins in phase 1 at full speed.
        EXPECT_EQ(m_element->GetSlidePhase(), c.accel > 0.0f ? 0 : 1) << c.name;
        bool sawPhase2 = false;
        int frames = 0;
        // The frame limit turns a slide that never arrives into a failed expectation instead of an
        // endless loop. At 300 units per second the plain slide covers 10 units a frame and needs
        // about 30 frames.
        while (m_element->IsSliding() && frames < 10000) {
            Frame(1.0f / 30.0f);
            sawPhase2 = sawPhase2 || m_element->GetSlidePhase() == 2;
            ++frames;
        }
        EXPECT_FALSE(m_element->IsSliding()) << c.name;
        // The end has to be met exactly. Steps seldom add up to the distance, so the last one must
        // land on the target and not pass it.
        EXPECT_EQ(Placement().left, static_cast<int>(c.endX)) << c.name;
        EXPECT_EQ(Placement().top, static_cast<int>(c.endY)) << c.name;
        EXPECT_EQ(sawPhase2, c.reachesPhase2) << c.name;
    }
}

TEST_F(MenuObjectTest, SlideSpeedsAtTheStart)
{
    // Without an acceleration part the first step is at the maximum speed.
    Place(0, 0, 10, 10);
    m_element->StartSlide(true, 1000.0f, 0.0f, 300, 30, 0.0f, 0.0f);
    Frame(0.1f);
    // 300 units per second for 0.1 s gives 30 units.
    EXPECT_EQ(Placement().left, 30);
    // A minimum speed of 0 with an acceleration part never gets going.
    Place(0, 0, 10, 10);
    m_element->StartSlide(true, 1000.0f, 0.0f, 300, 0, 0.5f, 0.0f);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    EXPECT_EQ(Placement().left, 0);
    EXPECT_TRUE(m_element->IsSliding());
    // Inactive only stores the values.
    m_element->StartSlide(false, 1000.0f, 0.0f, 300, 30, 0.0f, 0.0f);
    Frame(0.1f);
    EXPECT_EQ(Placement().left, 0);
}

TEST_F(MenuObjectTest, SizeChangesGrowOnTheRealClockAroundTheirCentre)
{
    Place(100, 100, 100, 40);
    m_element->StartScale(0.5f, true, 200, 80);
    Frame(0.25f);
    // Half of the 0.5 s has passed, so half of each difference is applied: 100 + 50 = 150 wide and
    // 40 + 20 = 60 high. Growing by 50 around the centre moves the left edge back by 25.
    EXPECT_EQ(Placement().width, 150);
    EXPECT_EQ(Placement().height, 60);
    EXPECT_EQ(Placement().left, 75);   // moved by -25 at the half
    Frame(0.25f);
    EXPECT_FALSE(m_element->IsScaling());
    EXPECT_EQ(Placement().width, 200);
    EXPECT_EQ(Placement().left, 50);
    // The height grew by 40 in all, so the top moves up by 20, from 100 to 80.
    EXPECT_EQ(Placement().top, 80);
}

TEST_F(MenuObjectTest, MotionsOfNoDurationEndAtOnceWithTheirFinalValue)
{
    Place(100, 100, 100, 40);
    m_element->StartScale(0.0f, false, 30, 20);
    // A frame of zero seconds is enough: the motion must finish without dividing by its duration
    // or waiting for time to pass.
    Frame(0.0f);
    EXPECT_FALSE(m_element->IsScaling());
    EXPECT_EQ(Placement().width, 30);
    EXPECT_EQ(Placement().height, 20);

    m_element->Fade(true, 0.0f, false);
    // The alpha passed in, 17, does not matter while a fade is on: fading in ends at 255 and
    // fading out at 0.
    EXPECT_EQ(m_element->StepFadeAlpha(17), 255);
    EXPECT_FALSE(m_element->IsFading());
    m_element->Fade(false, 0.0f, false);
    EXPECT_EQ(m_element->StepFadeAlpha(17), 0);
}

TEST_F(MenuObjectTest, FadesFollowTheContract)
{
    m_element->Fade(false, 2.0f, false);
    world.Advance(0.5f);
    // A quarter of the 2 s has passed, which leaves 255 * 0.75 = 191.25, cut to 191.
    EXPECT_EQ(m_element->StepFadeAlpha(255), 191);
    world.Advance(1.5f);
    EXPECT_EQ(m_element->StepFadeAlpha(191), 0);
    EXPECT_FALSE(m_element->IsFading());
    // With no fade active the given alpha comes back unchanged, so a caller can pass its value
    // through at any time.
    EXPECT_EQ(m_element->StepFadeAlpha(42), 42);
}

TEST_F(MenuObjectTest, SplinesStartAfterTheirDelayAndMapToTheScreenCentre)
{
    auto* spline = new TestSpline("Path");
    m_screen->AddChild(spline);
    // The trait says "path" while the object is named "Path": the lookup ignores case.
    Set("Spline.Spline", "path");
    Set("Spline.Start Delay Time (Seconds)", "0.5");
    Set("Spline.Traversal Time (Seconds)", "0");
    m_element->Activate();
    Frame(0.25f);
    EXPECT_FALSE(m_element->IsSplineMoving());
    Frame(0.25f);
    // Traversal time 0: the end of the spline at the first step after the delay.
    EXPECT_TRUE(m_element->IsSplineMoving());
    EXPECT_EQ(spline->evaluated, std::vector<float>{1.0f});
    // At progress 1 the curve gives (100, 7, -100). World x is added to the centre, 640 + 100 =
    // 740, and world z is subtracted, 360 + 100 = 460. The height of 7 has no effect.
    EXPECT_EQ(Placement().left, 740);
    EXPECT_EQ(Placement().top, 460);

    // At progress 0.5 the spline passes (0, y, 0): the screen centre.
    Set("Spline.Traversal Time (Seconds)", "2");
    Set("Spline.Start Delay Time (Seconds)", "0");
    m_element->Activate();
    Frame(0.0f);
    for (int i = 0; i < 10; ++i)
        Frame(0.1f);
    // After this eleventh step 1.1 s have passed, yet the last evaluation is at 0.5, which is 1.0
    // s of 2 s. The position trails the clock by one step.
    Frame(0.1f);
    EXPECT_FLOAT_EQ(spline->evaluated.back(), 0.5f);
    EXPECT_EQ(Placement().left, 640);
    EXPECT_EQ(Placement().top, 360);
}

TEST_F(MenuObjectTest, AnElementForgetsASplineDestroyedWithItsScreen)
{
    auto* spline = new TestSpline("Path");
    m_screen->AddChild(spline);
    Set("Spline.Spline", "Path");
    m_element->Activate();
    // The spline goes after activation, when the element is already set to follow it. The next
    // frame must neither reach the destroyed curve nor move the element.
    m_screen->DestroyChild(spline);
    Place(5, 6, 10, 10);
    Frame(1.0f);
    EXPECT_EQ(Placement().left, 5);
    EXPECT_EQ(Placement().top, 6);
}

TEST_F(MenuObjectTest, ActivationKeepsThePlacementAsItsDesignValue)
{
    Place(10, 20, 30, 40);
    m_element->Activate();
    // Later changes to the placement must not reach the design value, which was taken at
    // activation.
    Place(99, 99, 99, 99);
    EXPECT_EQ(m_element->GetPlacementDesign().left, 10);
    EXPECT_EQ(m_element->GetPlacementDesign().height, 40);
}

TEST_F(MenuObjectTest, GroupsPassTheirVisibilityToTheirChildren)
{
    auto* group = new XMenuGroup();
    m_screen->AddChild(group);
    auto* inner = MakeElement("Inner");
    group->AddChild(inner);
    group->SetVisible(false);
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(group->IsVisible());
    group->SetVisible(true);
    EXPECT_TRUE(inner->IsVisible());
}

TEST_F(MenuObjectTest, TraitsRoundTripThroughTheObjectReader)
{
    // The plain menu object is abstract in files; its sound kind carries the same traits.
    XSoundObjectUI element;
    element.SetName("Element");
    ASSERT_TRUE(element.SetTraitText("Placement.Left", "12"));
    ASSERT_TRUE(element.SetTraitText("Alignment.Horizontal Reference", "Right"));
    ASSERT_TRUE(element.SetTraitText("Sound.CueName", "Beep"));
    element.GetLogics().AddTail(
        TAutoPtr<XHudLogic>(MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "b", 71)})));
    XFileBuffer out;
    element.Save(out);
    // The write position is the number of bytes saved. The vector is declared before the reading
    // buffer and so outlives it.
    std::vector<uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.GetPosition());
    XFileBuffer in;
    in.OpenMemory(bytes.data(), bytes.size());
    std::unique_ptr<XFileObjectTyped> copy(XFileObjectTyped::CreateFromStream(in));
    auto* loaded = XCast<XSoundObjectUI>(copy.get());
    // The stream decides which type is created, so the cast may give null. Fatal checks guard the
    // pointer here and the list heads below before they are used.
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Element");
    EXPECT_EQ(loaded->GetPlacement().left, 12);
    // The x of 1268 shows that both the offset and the right-hand reference were restored.
    EXPECT_EQ(loaded->GetScreenRect().x, 1280 - 12);
    ASSERT_EQ(loaded->GetLogics().GetCount(), 1);
    const XHudLogic& logic = *loaded->GetLogics().GetHead()->value;
    EXPECT_EQ(logic.GetGameMode(), GAME_MODE_SINGLE_PLAYER);
    ASSERT_EQ(logic.GetBehaviors().GetCount(), 1);
    EXPECT_EQ(logic.GetBehaviors().GetHead()->value->GetCustomEventArgument(), 71);
    EXPECT_STREQ(logic.GetBehaviors().GetHead()->value->GetLabel(), "b");
    EXPECT_EQ(logic.GetBehaviors().GetHead()->value->GetActions().GetCount(), 1);
}
