// Clocks and counters with fixed steps of the game clock: the text they show, their events to
// the current menu screen, pausing and delays, and the counts that would divide by zero.
#include "HudTestSupport.h"

#include "hud/XClockTextObjects.h"
#include "hud/XInterfaceScriptFunctions.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <string>

using namespace hudtest;

namespace {

class ClockWorld : public ::testing::Test {
protected:
    ClockWorld()
    {
        menu = world.AddMenu(new MenuScreen("Puzzle"));
        world.ui.m_bMenuMode = true;
        world.ui.SetCurrentScreen(menu, false);
        // Drops anything the screen was sent while it became current, so the tests count only
        // events of their own objects.
        menu->events.clear();
    }
    template <class T>
    T* Add(T* object)
    {
        // The object has to hang under the current screen; the tests keep a plain pointer and
        // never delete it.
        menu->AddChild(object);
        return object;
    }
    // Cuts each 16-bit unit down to one char, which is enough for the digits and colons shown
    // here. A null text reads as "", the same as an empty one.
    static std::string Text(const XTextObject& object)
    {
        const char16_t* text = object.GetText();
        std::string narrow;
        for (; text && *text; ++text)
            narrow.push_back(static_cast<char>(*text));
        return narrow;
    }
    // The world's clocks move first, so the update already sees the new time. Only the given
    // object is updated; others under the menu stay as they were.
    void Step(XTextObject& object, float seconds)
    {
        world.Advance(seconds);
        object.DoUpdate();
    }
    // Matches on the event id alone and ignores the argument; each comparison adds 0 or 1.
    int Events(int event) const
    {
        int count = 0;
        for (const auto& e : menu->events)
            count += e.first == event;
        return count;
    }

    InterfaceWorld world;
    MenuScreen* menu = nullptr;
};

} // namespace

TEST_F(ClockWorld, ClockCountsDownInWholeSecondsAndExpiresWithItsEvent)
{
    auto* clock = Add(new XTextObjectTimer());
    clock->StartClock(10, false, false);
    Step(*clock, 0.01f);
    EXPECT_EQ(Text(*clock), "10");   // 9.99 s left
    // 8.51 s have gone and 1.49 s are left. Part seconds round up, hence "2".
    Step(*clock, 8.5f);
    EXPECT_EQ(Text(*clock), "2");
    Step(*clock, 1.0f);
    EXPECT_EQ(Text(*clock), "1");   // the last second
    EXPECT_EQ(Events(HUD_EVENT_CLOCK_EXPIRATION), 0);
    // Now 10.01 s have gone, past the 10 s duration: the event is sent and the text is cleared.
    Step(*clock, 0.5f);
    EXPECT_EQ(Events(HUD_EVENT_CLOCK_EXPIRATION), 1);
    EXPECT_EQ(Text(*clock), "");
    // A further update after the end must not send the event again.
    Step(*clock, 1.0f);
    EXPECT_EQ(Events(HUD_EVENT_CLOCK_EXPIRATION), 1);
}

TEST_F(ClockWorld, ClockShowsMinutesAndSeconds)
{
    auto* clock = Add(new XTextObjectTimer());
    ASSERT_TRUE(clock->SetTraitText("Timer.Display as Time", "true"));
    clock->StartClock(100, false, false);
    // The 74.5 s round up to 75, which is one minute and 15 seconds.
    Step(*clock, 25.5f);   // 74.5 s left
    EXPECT_EQ(Text(*clock), "1:15");
}

TEST_F(ClockWorld, DelayShowsTheFullDurationThenCounts)
{
    auto* clock = Add(new XTextObjectTimer());
    clock->SetDelay(2.0f);
    clock->StartClock(30, false, false);
    Step(*clock, 1.0f);
    EXPECT_TRUE(clock->IsDelaying());
    EXPECT_EQ(Text(*clock), "30");
    EXPECT_FLOAT_EQ(clock->GetFractionRemaining(), 1.0f);
    // Exactly 2 s have gone, which already ends the delay. The delay is not taken from the
    // duration, so 5 s later 25 of the 30 s are left.
    Step(*clock, 1.0f);
    EXPECT_FALSE(clock->IsDelaying());
    Step(*clock, 5.0f);
    EXPECT_NEAR(clock->GetRemaining(), 25.0f, 1e-3f);
}

TEST_F(ClockWorld, PauseTakesEffectNextFrameAndKeepsTheRemainingTime)
{
    auto* clock = Add(new XTextObjectTimer());
    clock->StartClock(20, false, false);
    Step(*clock, 1.0f);
    // Pause only leaves a request; IsPaused stays false until the next update carries it out.
    clock->Pause(true);
    EXPECT_FALSE(clock->IsPaused());
    Step(*clock, 1.0f);
    EXPECT_TRUE(clock->IsPaused());
    const float remaining = clock->GetRemaining();
    Step(*clock, 5.0f);
    clock->Pause(false);
    // Read straight after resuming, with no update between: the 5 s spent paused must not have
    // been taken off.
    EXPECT_NEAR(clock->GetRemaining(), remaining, 1e-3f);
}

TEST_F(ClockWorld, ValueModeScalesTheValueAndExpiresWithZero)
{
    auto* clock = Add(new XTextObjectTimer());
    clock->SetValueMode(true);
    clock->SetValue(1000);
    clock->StartClock(10, false, false);
    // A quarter of the time has gone, so 1000 * 7.5 / 10 = 750 is shown.
    Step(*clock, 2.5f);
    EXPECT_EQ(Text(*clock), "750");
    // At 10.5 s the clock is past its end. In value mode it keeps showing "0" instead of clearing
    // the text, and it sends its own event in place of the clock's.
    Step(*clock, 8.0f);
    EXPECT_EQ(Text(*clock), "0");
    EXPECT_EQ(Events(HUD_EVENT_TISA_EXPIRATION), 1);
    EXPECT_EQ(Events(HUD_EVENT_CLOCK_EXPIRATION), 0);
}

TEST_F(ClockWorld, ClocksWithNothingToMeasureHaveNothingRemaining)
{
    // Neither a movie nor an animation is supplied, so the 100 s passed to StartClock must not
    // show up as time left. The exact comparisons with 0 would also fail on a NaN.
    for (ETimerDependency dependency : {TIMER_DEPENDENCY_MOVIE, TIMER_DEPENDENCY_ANIMATION}) {
        auto* clock = Add(new XTextObjectTimer());
        clock->SetDependency(dependency);
        clock->StartClock(100, false, false);
        Step(*clock, 1.0f);
        EXPECT_EQ(clock->GetRemaining(), 0.0f) << dependency;
        EXPECT_EQ(clock->GetFractionRemaining(), 0.0f) << dependency;
    }
}

TEST_F(ClockWorld, CountersCountAtTheirRateAndArriveWithTheirId)
{
    const struct {
        const char* rate;
        int start;
        const char* target;
        std::vector<std::string> shown;   // at 0, 1, 2 s and 2.5 s
    } cases[] = {
        {"100", 0, "250", {"0", "100", "200", "250"}},
        {"-50", 100, "0", {"100", "50", "0", "0"}},
    };
    for (const auto& c : cases) {
        auto* counter = Add(new XCounterTextObject());
        ASSERT_TRUE(counter->SetTraitText("Counter.Rate", c.rate));
        // The trait holds the target, while SetValue below sets the number the count starts from.
        ASSERT_TRUE(counter->SetTraitText("Counter.Value", c.target));
        ASSERT_TRUE(counter->SetTraitText("Counter.ID", "7"));
        counter->SetValue(c.start);
        counter->StartCounting();
        // Both cases share one menu, so the first counter's event must not be counted for the
        // second.
        menu->events.clear();
        std::vector<std::string> shown;
        // A step of no length shows the start value before any counting.
        Step(*counter, 0.0f);
        shown.push_back(Text(*counter));
        Step(*counter, 1.0f);
        shown.push_back(Text(*counter));
        Step(*counter, 1.0f);
        shown.push_back(Text(*counter));
        // The rising count arrives here, at 2.5 * 100 = 250. The falling one reached 0 at 2 s and
        // must neither run below it nor report again.
        Step(*counter, 0.5f);
        shown.push_back(Text(*counter));
        EXPECT_EQ(shown, c.shown) << c.rate;
        EXPECT_FALSE(counter->IsCounting());
        ASSERT_EQ(Events(HUD_EVENT_COUNTER_COMPLETE), 1) << c.rate;
        for (const auto& e : menu->events) {
            if (e.first == HUD_EVENT_COUNTER_COMPLETE) {
                EXPECT_EQ(e.second, 7);
            }
        }
    }
}

TEST_F(ClockWorld, IncrementStopsAtTheTargetInEitherDirection)
{
    for (const char* rate : {"1", "-1"}) {
        auto* counter = Add(new XCounterTextObject());
        ASSERT_TRUE(counter->SetTraitText("Counter.Rate", rate));
        ASSERT_TRUE(counter->SetTraitText("Counter.Value", "10"));
        // The start lies on the side the rate moves away from: 0 + 25 would overshoot to 25 and 20
        // - 25 to -5, and both must stop at 10. No Step follows, so Increment itself has to
        // refresh the text and send the event.
        counter->SetValue(rate[0] == '-' ? 20 : 0);
        menu->events.clear();
        counter->Increment(rate[0] == '-' ? -25 : 25);
        EXPECT_EQ(counter->GetShownValue(), 10);
        EXPECT_EQ(Text(*counter), "10");
        EXPECT_EQ(Events(HUD_EVENT_COUNTER_COMPLETE), 1);
    }
}

TEST_F(ClockWorld, VariableRateCatchesUpAndZeroRatesOrLagsDoNotDivide)
{
    auto* counter = Add(new XCounterTextObject());
    ASSERT_TRUE(counter->SetTraitText("Counter.Rate", "10"));
    ASSERT_TRUE(counter->SetTraitText("Counter.Value", "1000"));
    ASSERT_TRUE(counter->SetTraitText("Counter.Variable Rate", "true"));
    ASSERT_TRUE(counter->SetTraitText("Counter.Max Time Lag", "1"));
    counter->SetValue(0);
    counter->StartCounting();
    // The gap of 1000 is to be closed within the lag of 1 s, so the count runs at 1000 a second
    // instead of 10, and 0.1 s gives 100.
    Step(*counter, 0.1f);
    EXPECT_EQ(counter->GetShownValue(), 100);   // 1000 a second

    // A lag of 0 counts at the plain rate; a huge count saturates instead of wrapping.
    auto* plain = Add(new XCounterTextObject());
    ASSERT_TRUE(plain->SetTraitText("Counter.Rate", "1e12"));
    ASSERT_TRUE(plain->SetTraitText("Counter.Value", "2147483647"));
    ASSERT_TRUE(plain->SetTraitText("Counter.Variable Rate", "true"));
    plain->SetValue(0);
    plain->StartCounting();
    Step(*plain, 1.0f);
    EXPECT_EQ(plain->GetShownValue(), INT_MAX);
    // The one event is the second counter's: the first stands at 100 of 1000 and gets no further
    // update.
    EXPECT_EQ(Events(HUD_EVENT_COUNTER_COMPLETE), 1);
}

TEST_F(ClockWorld, IncrementCounterObjectFindsTheCounterByHandle)
{
    auto* counter = Add(new XCounterTextObject());
    // A target of 100 leaves room for 5 + 3, so the result is not cut off at the target.
    ASSERT_TRUE(counter->SetTraitText("Counter.Value", "100"));
    counter->SetValue(5);
    RegisterInterfaceScriptFunctions();
    lua_State* state = luaL_newstate();
    RegisterScriptFunctions(state);
    // The script receives the counter as a light userdata made from its handle, not as a name.
    lua_pushlightuserdata(state, HandleToScriptValue(XObjectHandle::Of(counter)));
    lua_setglobal(state, "counter");
    ASSERT_EQ(luaL_dostring(state, "IncrementCounterObject(counter, 3)"), LUA_OK);
    EXPECT_EQ(counter->GetShownValue(), 8);
    // An argument that is no number leaves the count at 8, and the script still runs without an
    // error.
    ASSERT_EQ(luaL_dostring(state, "IncrementCounterObject(counter, 'x')"), LUA_OK);
    EXPECT_EQ(counter->GetShownValue(), 8);
    lua_close(state);
    // The record is looked up by name in the registrations, so it outlives the closed Lua state.
    const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find("IncrementCounterObject");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetArgumentHelp(), "(obj|name), value");
    EXPECT_STREQ(record->GetHelpText(), "Increment a counter object.");
}
