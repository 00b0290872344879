/*
 * Posts HUD events into a small interface world and compares the labels of the behaviours that
 * ran, in order, with the expected list. An event goes from the interface to the current screen,
 * through its elements to the logic that fits the game mode, and on to the behaviours whose event,
 * argument, order and puzzle index match. A match runs at once, waits for its delay or joins the
 * HUD manager's queue, and the last two move on only when Frame advances the clock and updates the
 * manager. All runs land in one shared log, which has to be cleared before each part that compares
 * it.
 */
#include "HudTestSupport.h"

#include <gtest/gtest.h>
#include <utility>
#include <tuple>
#include <functional>

using namespace hudtest;

namespace {

// A HUD manager in the HUD container, active, holding one element.
class HudLogicTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_hud = world.AddHud(new TestHud("Hud"));
        // PostHudEvent reaches the current screen, so the HUD has to be made current before a test
        // posts anything.
        world.ui.SetCurrentScreen(m_hud, false);
        // The log is shared by all tests and is reset last, so that whatever ran while the screen
        // was being set up does not count.
        Log() = ActionLog();
    }
    // Without a parent the element goes straight into the HUD. The order in which elements are
    // added is the order in which they hear an event, so the expected lists depend on it.
    XMenuObject* AddElement(const char* name, std::initializer_list<XHudLogic*> logics, XObjectMgr* parent = nullptr)
    {
        XMenuObject* element = MakeElement(name, logics);
        (parent ? parent : m_hud)->AddChild(element);
        return element;
    }
    // One frame: the clocks move, the HUD manager updates (elements, then its queue).
    void Frame(float seconds)
    {
        // The clock moves before the update, so a delay that ends exactly at the new time fires in
        // this same frame.
        world.Advance(seconds);
        m_hud->Update();
    }
    std::vector<std::string>& Runs() { return Log().runs; }

    InterfaceWorld world;
    TestHud* m_hud = nullptr;
};

}  // namespace

TEST_F(HudLogicTest, RoutingByEventArgumentOrderAndGameMode)
{
    struct Case {
        const char* name;
        int gameMode, playMode;
        int event, argument;
        std::vector<std::string> runs;
    };
    // The element has order 2, so "exclusive" answers each custom event the interface lets
    // through, whatever its argument, while "arg71" and "arg34" need theirs. Argument 34 passes
    // only in game mode 1 with play mode 0; outside the campaign even "exclusive" stays silent.
    // Event 7 ignores its argument, so 99 still reaches "correct".
    const Case cases[] = {
        {"custom argument matches", 1, 0, 17, 71, {"arg71@A", "exclusive@A"}},
        {"custom argument differs", 1, 0, 17, 72, {"exclusive@A"}},
        {"any argument for other events", 1, 0, 7, 99, {"correct@A"}},
        {"34 in the campaign", 1, 0, 17, 34, {"arg34@A", "exclusive@A"}},
        {"34 outside the campaign", 1, 1, 17, 34, {}},
        {"34 in a LAN game", 2, 0, 17, 34, {}},
        {"other mode: no logic", 2, 0, 17, 71, {}},
        {"events from 19 on are never routed", 1, 0, 19, 0, {}},
        {"event 21", 1, 0, 21, 0, {}},
    };
    XHudBehavior* exclusive = MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "exclusive", 0);
    exclusive->SetExclusiveToOrder(2);
    XMenuObject* element = AddElement(
        "A", {MakeLogic(GAME_MODE_SINGLE_PLAYER,
                        {MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "arg71", 71), MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "arg34", 34),
                         MakeBehavior(HUD_EVENT_PLAYER_CORRECT_ANSWER, "correct", 0), exclusive,
                         MakeBehavior(HUD_EVENT_EXPLICIT_TEXT_SELECTION, "explicit", 0)})});
    element->SetOrder(2);
    for (const Case& c : cases) {
        // The modes are set for each row before the post, because they are read when the event is
        // routed and not when the logic is made.
        world.gameMgr.SetGameMode(c.gameMode);
        world.gameMgr.SetPlayMode(c.playMode);
        Runs().clear();
        world.ui.PostHudEvent(c.event, c.argument);
        EXPECT_EQ(Runs(), c.runs) << c.name;
    }
}

TEST_F(HudLogicTest, OrderExclusiveBehavioursReachOnlyTheirOrderWithArgumentZero)
{
    // Makes a new logic on each call, since an element takes over the ones it is given and two
    // elements cannot share one.
    auto exclusiveLogic = [] {
        XHudBehavior* behavior = MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "exclusive", 0);
        behavior->SetExclusiveToOrder(2);
        return MakeLogic(GAME_MODE_SINGLE_PLAYER, {behavior});
    };
    AddElement("Two", {exclusiveLogic()})->SetOrder(2);
    AddElement("Three", {exclusiveLogic()})->SetOrder(3);
    // Argument 55 differs from the behaviours' own 0, so a plain comparison would run neither.
    // Being exclusive to order 2 replaces that comparison, and only the element of order 2
    // answers.
    world.ui.PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, 55);
    EXPECT_EQ(Runs(), std::vector<std::string>{"exclusive@Two"});
}

TEST_F(HudLogicTest, TheFirstLogicOfTheModeAnswersAndNoneNeverDoes)
{
    // The LAN logic comes first in the list but does not fit the mode, so the search goes on to
    // "first" and stops there. "second" has the right mode too and still stays silent, because one
    // logic answers for each element.
    AddElement("A", {MakeLogic(GAME_MODE_LAN_PLAY, {MakeBehavior(HUD_EVENT_EXIT, "lan")}),
                     MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "first")}),
                     MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "second")})});
    AddElement("B", {MakeLogic(GAME_MODE_NONE, {MakeBehavior(HUD_EVENT_EXIT, "none")})});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{"first@A"});
    // Even when the game manager's own mode is None.
    world.gameMgr.SetGameMode(GAME_MODE_NONE);
    Runs().clear();
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(HudLogicTest, MenuGroupsAreTransparentOneLevelDeep)
{
    auto* group = new XMenuGroup();
    group->SetName("Group");
    m_hud->AddChild(group);
    // The child of the group hears the event as if it stood in the HUD itself. The grandchild sits
    // in a group inside the group, one level too deep, and stays silent.
    AddElement("Child", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "e")})}, group);
    auto* inner = new XMenuGroup();
    group->AddChild(inner);
    AddElement("Grandchild", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "e")})}, inner);
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{"e@Child"});
    // The manager had already received the event (0, 0) before this post, so the pair for the exit
    // event comes second. The groups add no entries of their own.
    EXPECT_EQ(m_hud->events, (std::vector<std::pair<int, int>>{{0, 0}, {HUD_EVENT_EXIT, 0}}));
}

TEST_F(HudLogicTest, InactiveHudManagersHearNothing)
{
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "e")})});
    // The HUD is still the current screen, so the event is stopped by the inactive state alone.
    m_hud->SetActive(false);
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(HudLogicTest, PuzzleIndexFilter)
{
    auto* puzzle = world.AddHud(new TestPuzzleHud("Puzzle"));
    // The value is a filter on the index. 0 accepts all, a positive value n accepts index n - 1,
    // and -1 excludes index 0. So 2 runs at index 1 only, and at index 0 just "any" is left.
    auto make = [](int apply, const char* label) {
        XHudBehavior* behavior = MakeBehavior(HUD_EVENT_PUZZLE_START, label);
        behavior->SetApplyToPuzzleIndex(apply);
        return behavior;
    };
    XMenuObject* element = AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {make(2, "only1"), make(-1, "not0"),
                                                                                 make(0, "any")})},
                                      puzzle);
    for (int index : {0, 1, 2}) {
        puzzle->puzzleIndex = index;
        Runs().clear();
        // The puzzle HUD is not the current screen, so the event goes to the element directly. The
        // index is read at this moment, which lets one element serve all three rounds.
        element->HandleHudEvent(element, HUD_EVENT_PUZZLE_START, false);
        std::vector<std::string> expected;
        if (index == 1)
            expected.push_back("only1@A");
        if (index != 0)
            expected.push_back("not0@A");
        expected.push_back("any@A");
        EXPECT_EQ(Runs(), expected) << index;
    }
}

TEST_F(HudLogicTest, DelaysRunOnceOnTheRealClockAndFreezeWhilePaused)
{
    XHudBehavior* delayed = MakeBehavior(HUD_EVENT_EXIT, "late");
    delayed->SetPostEventDelay(2.0f);
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {delayed})});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    // The delay is 2 seconds. The second post comes at 1.0, the check at 1.75 finds nothing, and
    // at 2.0 the behaviour runs. Had the second post restarted the delay, it would run at 3.0; had
    // it started another, the five further seconds would show a second run.
    Frame(1.0f);
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);   // during the delay: neither restarts nor doubles
    Frame(0.75f);
    EXPECT_TRUE(Runs().empty());
    Frame(0.25f);
    EXPECT_EQ(Runs(), std::vector<std::string>{"late@A"});
    for (int i = 0; i < 5; ++i)
        Frame(1.0f);
    EXPECT_EQ(Runs().size(), 1u);

    // Paused for 5 s in the middle: 7 s after the trigger.
    Runs().clear();
    // One second runs, five pass while paused, and the remaining second follows in two halves. The
    // delay still takes 2 seconds of unpaused time, so the run comes 1 + 5 + 1 = 7 seconds after
    // the post.
    const float start = world.clocks.m_fRealTime;
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    Frame(1.0f);
    world.ui.PauseHudBehaviors(true);
    EXPECT_TRUE(delayed->IsPaused());
    for (int i = 0; i < 5; ++i)
        Frame(1.0f);
    world.ui.PauseHudBehaviors(false);
    Frame(0.5f);
    EXPECT_TRUE(Runs().empty());
    Frame(0.5f);
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_FLOAT_EQ(Log().times.back() - start, 7.0f);
}

// Routing and the update read a table of each logic's behaviours; it follows every change: an
// event changed through the traits or a setter, a behaviour added or deleted after the first
// event, and a delay started before the table was first read (by the element's own trigger).
TEST_F(HudLogicTest, TheRoutingTableFollowsChangesToTheBehaviours)
{
    XHudBehavior* first = MakeBehavior(HUD_EVENT_EXIT, "first");
    XHudLogic* logic = MakeLogic(GAME_MODE_SINGLE_PLAYER, {first});
    XMenuObject* element = AddElement("A", {logic});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{"first@A"});

    Runs().clear();
    // The event is changed after the first post has built the table. An outdated entry would show
    // twice: the exit event would still run "first", and the screen load would miss it.
    ASSERT_TRUE(first->SetTraitText("Hud Event", "Screen Load"));
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_TRUE(Runs().empty());
    world.ui.PostHudEvent(HUD_EVENT_SCREEN_LOAD, 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{"first@A"});
    first->SetHudEvent(HUD_EVENT_EXIT);
    // Any order but 0 restricts the behaviour to elements of that order. Setting it back to 0
    // below lifts the restriction, so "first" answers again next to "second".
    first->SetExclusiveToOrder(3);   // the element's order is 0
    Runs().clear();
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_TRUE(Runs().empty());
    first->SetExclusiveToOrder(0);

    logic->AddBehavior(MakeBehavior(HUD_EVENT_EXIT, "second"));
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"first@A", "second@A"}));
    Runs().clear();
    // The list is changed from outside, without a call on the logic, so the table has to notice
    // the removal by itself. The list owns its entries, so the pointer "first" is dead after the
    // next line.
    auto& behaviors = const_cast<TList<TAutoPtr<XHudBehavior>>&>(logic->GetBehaviors());
    behaviors.RemoveNode(behaviors.GetHead());   // deletes "first"
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), std::vector<std::string>{"second@A"});

    // A delay started by the element's own trigger, on a logic whose table is stale.
    Runs().clear();
    // Adding the behaviour makes the table outdated, and the element is then triggered without a
    // post to the screen that would refresh it. The update must still find the running delay and
    // finish it after 0.5 + 0.5 = 1 second.
    XHudBehavior* late = MakeBehavior(HUD_EVENT_CUSTOM_CODE, "late");
    late->SetPostEventDelay(1.0f);
    logic->AddBehavior(late);
    static_cast<XHudLogicMgr*>(element)->HandleHudEvent(element, HUD_EVENT_CUSTOM_CODE, false);
    EXPECT_TRUE(Runs().empty());
    Frame(0.5f);
    EXPECT_TRUE(Runs().empty());
    Frame(0.5f);
    EXPECT_EQ(Runs(), std::vector<std::string>{"late@A"});
    // Started delays are counted twice, for each logic and for the whole class. Both have to
    // return to 0 when the delay has run.
    EXPECT_EQ(logic->GetStartedDelayCount(), 0);
    EXPECT_EQ(XHudBehavior::GetStartedDelayCount(), 0);

    // A behaviour deleted while its delay runs leaves no count behind.
    static_cast<XHudLogicMgr*>(element)->HandleHudEvent(element, HUD_EVENT_CUSTOM_CODE, false);
    EXPECT_EQ(XHudBehavior::GetStartedDelayCount(), 1);
    // "late" was added last, so it is the tail. Deleting it in the middle of its delay must lower
    // both counts, since no later update will finish that delay.
    behaviors.RemoveNode(behaviors.GetTail());
    EXPECT_EQ(XHudBehavior::GetStartedDelayCount(), 0);
    EXPECT_EQ(logic->GetStartedDelayCount(), 0);
}

// An action that runs a step of the test when its behaviour fires.
class StepAction : public XHudAction {
    // Borrows the type id of an existing action, so code that goes by the id takes a StepAction
    // for that kind. It is meant to be run inside a test, not to be saved and read back.
    QDV_DECLARE_TYPE(StepAction, TypeId::XHudActionVisibility)

public:
    explicit StepAction(std::function<void()> step) : m_step(std::move(step)) {}
    void Execute(XSceneObject*) override { m_step(); }
    // The copy holds the same step, including what the step captured by reference. Those variables
    // have to outlive the copies as well.
    XHudAction* Clone() const override { return new StepAction(m_step); }

private:
    std::function<void()> m_step;
};

// The screen keeps its elements' running logics between events: each post reaches the
// elements and logics as they stand then, and what an action changes counts for the rest of
// the same post as a walk of the screen would see it.
TEST_F(HudLogicTest, EachPostReachesTheElementsAndLogicsAsTheyStandThen)
{
    auto logicOf = [](GAME_MODE mode, const char* label) { return MakeLogic(mode, {MakeBehavior(HUD_EVENT_EXIT, label)}); };
    // Clears the log, posts one exit event and returns a copy of the labels, so each comparison
    // below stands for a single post.
    auto post = [&] {
        Runs().clear();
        world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
        return Runs();
    };
    using Names = std::vector<std::string>;
    auto* group = new XMenuGroup();
    group->SetName("Group");
    AddElement("A", {logicOf(GAME_MODE_SINGLE_PLAYER, "a")});
    m_hud->AddChild(group);
    XMenuObject* b = AddElement("B", {logicOf(GAME_MODE_SINGLE_PLAYER, "b")}, group);
    XMenuObject* c = AddElement("C", {logicOf(GAME_MODE_SINGLE_PLAYER, "c"), logicOf(GAME_MODE_LAN_PLAY, "lan")});
    // Made before the first post and held outside the screen until it is moved into place. A check
    // that looks only for newly made logics would miss it later.
    TAutoPtr<XHudLogic> spare(logicOf(GAME_MODE_SINGLE_PLAYER, "spare"));
    EXPECT_EQ(post(), (Names{"a@A", "b@B", "c@C"}));

    AddElement("D", {logicOf(GAME_MODE_SINGLE_PLAYER, "d")}, group);
    // B goes and D has joined the same group. The group stands between A and C, so D is heard in
    // that place although it was added last.
    group->DestroyChild(b);
    EXPECT_EQ(post(), (Names{"a@A", "d@D", "c@C"})) << "an element added and one destroyed";

    // At the head of the list "spare" becomes the first logic of the mode and answers in place of
    // "c". Once its mode is set to None further down, "c" is the first again.
    c->GetLogics().AddHead(std::move(spare));  // a logic made before, put in place
    EXPECT_EQ(post(), (Names{"a@A", "d@D", "spare@C"})) << "a logic list changed in place";

    world.gameMgr.SetGameMode(GAME_MODE_LAN_PLAY);
    EXPECT_EQ(post(), (Names{"lan@C"})) << "another game mode";
    world.gameMgr.SetGameMode(GAME_MODE_SINGLE_PLAYER);
    c->GetLogics().GetHead()->value->SetGameMode(GAME_MODE_NONE);
    EXPECT_EQ(post(), (Names{"a@A", "d@D", "c@C"})) << "a logic's game mode";

    // Actions that change what the rest of the post reaches.
    XMenuObject* e = nullptr;
    XHudLogic* own = nullptr;
    auto stepping = [&](const char* name, std::function<void()> step) {
        XHudBehavior* behavior = MakeBehavior(HUD_EVENT_EXIT, name);
        // MakeBehavior has already added the action that writes the label, so the label is logged
        // first and the step runs after it.
        behavior->AddAction(new StepAction(std::move(step)));
        XHudLogic* logic = MakeLogic(GAME_MODE_SINGLE_PLAYER, {behavior});
        return std::pair{AddElement(name, {logic}), logic};
    };
    // Declared before the step that uses it, because the step captures it by reference and X is
    // made only afterwards. The step reads the pointer when the event is posted.
    XMenuObject* x = nullptr;
    std::tie(e, own) = stepping("E", [&] {
        // The exchange clears the pointer as the element is destroyed. E's step runs again in the
        // next post, and without this it would destroy X a second time.
        if (x)
            m_hud->DestroyChild(std::exchange(x, nullptr));
    });
    x = AddElement("X", {logicOf(GAME_MODE_SINGLE_PLAYER, "x")});
    XMenuObject* f = AddElement("F", {logicOf(GAME_MODE_SINGLE_PLAYER, "f")});
    EXPECT_EQ(post(), (Names{"a@A", "d@D", "c@C", "E@E", "f@F"})) << "an earlier element destroys a later one";

    // The step changes three things during the post. "added" joins the logic that is running and
    // is still reached, even though the mode is LAN by then. H comes later and is judged by the
    // new mode, so "h" runs. "late" goes to F, which has already had its turn, and stays out.
    std::tie(e, own) = stepping("G", [&] {
        own->AddBehavior(MakeBehavior(HUD_EVENT_EXIT, "added"));
        f->GetLogics().AddTail(TAutoPtr<XHudLogic>(logicOf(GAME_MODE_LAN_PLAY, "late")));
        world.gameMgr.SetGameMode(GAME_MODE_LAN_PLAY);
    });
    AddElement("H", {logicOf(GAME_MODE_LAN_PLAY, "h")});
    EXPECT_EQ(post(), (Names{"a@A", "d@D", "c@C", "E@E", "f@F", "G@G", "added@G", "h@H"}))
        << "a behaviour added to the running logic, and the game mode changed";
    world.gameMgr.SetGameMode(GAME_MODE_SINGLE_PLAYER);
}

// Behaviours on several events, spread over elements and a group: each post reaches exactly
// its event's behaviours, element by element and in list order, whatever events lie between.
TEST_F(HudLogicTest, EachEventReachesItsOwnBehavioursInScreenOrder)
{
    auto* group = new XMenuGroup();
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "exit1"),
                                                         MakeBehavior(HUD_EVENT_SCREEN_LOAD, "load"),
                                                         MakeBehavior(HUD_EVENT_EXIT, "exit2")})});
    m_hud->AddChild(group);
    AddElement("B", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "arg5", 5),
                                                         MakeBehavior(HUD_EVENT_EXIT, "exit")})},
               group);
    AddElement("C", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXPLICIT_TEXT_SELECTION, "text"),
                                                         MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "arg6", 6),
                                                         MakeBehavior(HUD_EVENT_CUSTOM_SCRIPT, "arg5", 5)})});
    struct Case {
        int event, argument;
        std::vector<std::string> runs;
    };
    // The behaviours for one event have others between them, and the elements have different
    // mixes. The rows check that nothing is skipped or added: exit runs twice on A and once on B,
    // and argument 5 finds C's last behaviour past the one for 6. The custom code event has no
    // behaviour and runs nothing.
    const Case cases[] = {
        {HUD_EVENT_EXIT, 0, {"exit1@A", "exit2@A", "exit@B"}},
        {HUD_EVENT_SCREEN_LOAD, 0, {"load@A"}},
        {HUD_EVENT_CUSTOM_SCRIPT, 5, {"arg5@B", "arg5@C"}},
        {HUD_EVENT_CUSTOM_SCRIPT, 6, {"arg6@C"}},
        {HUD_EVENT_CUSTOM_CODE, 5, {}},
        // Posted to the screen itself, an event the interface never routes still reaches its
        // behaviours.
        {HUD_EVENT_EXPLICIT_TEXT_SELECTION, 0, {"text@C"}},
    };
    for (const Case& c : cases) {
        Runs().clear();
        world.ui.PostHudEventToScreen(m_hud, c.event, c.argument);
        EXPECT_EQ(Runs(), c.runs) << c.event << " " << c.argument;
    }
}

// An action of the screen's last element that adds an element after it: the rest of the post
// reaches the new one, as a walk of the screen would.
TEST_F(HudLogicTest, AnElementAddedByTheLastOneHearsTheRestOfThePost)
{
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "a")})});
    XHudBehavior* adding = MakeBehavior(HUD_EVENT_EXIT, "adding");
    // The new element is added while the last one is still being handled, so the end of the screen
    // has to be looked at again after each action and not fixed when the post begins.
    adding->AddAction(new StepAction(
        [&] { AddElement("Late", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXIT, "late")})}); }));
    AddElement("Last", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {adding})});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a@A", "adding@Last", "late@Late"}));
}

TEST_F(HudLogicTest, ResettingCancelsAPendingDelay)
{
    XHudBehavior* delayed = MakeBehavior(HUD_EVENT_EXIT, "late");
    delayed->SetPostEventDelay(1.0f);
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {delayed})});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    Frame(0.5f);
    // The reset comes at 0.5 of a 1 second delay. The next frame brings the total to 1.5 seconds,
    // long enough for the behaviour to have run if the delay were still alive.
    world.ui.ResetHudObjects();
    Frame(1.0f);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(HudLogicTest, QueuedBehavioursHoldTheQueueForTheirLifespans)
{
    auto queued = [](const char* label, float lifespan) {
        XHudBehavior* behavior = MakeBehavior(HUD_EVENT_EXIT, label);
        behavior->SetQueued(true, lifespan);
        return behavior;
    };
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {queued("one", 1.0f), queued("two", 2.0f), queued("three", 3.0f)})});
    const float start = world.clocks.m_fRealTime;
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    // Sixteen frames of 0.25 make 4 seconds. "one" runs with the post and holds the queue for 1
    // second, "two" runs at 1 and holds it for 2, and "three" runs at 1 + 2 = 3. Its own 3 seconds
    // last until 6, so one entry is still queued at 4.
    for (int i = 0; i < 16; ++i)
        Frame(0.25f);
    ASSERT_EQ(Runs(), (std::vector<std::string>{"one@A", "two@A", "three@A"}));
    EXPECT_FLOAT_EQ(Log().times[0] - start, 0.0f);
    EXPECT_FLOAT_EQ(Log().times[1] - start, 1.0f);
    EXPECT_FLOAT_EQ(Log().times[2] - start, 3.0f);
    EXPECT_EQ(m_hud->GetQueuedCount(), 1);

    // A reset at 0.5 s drops the other two without running them.
    for (int i = 0; i < 16; ++i)
        Frame(0.25f);
    EXPECT_EQ(m_hud->GetQueuedCount(), 0);
    Runs().clear();
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    for (int i = 0; i < 2; ++i)
        Frame(0.25f);
    // Half a second after the post only "one" has run, and it still holds the queue. Four more
    // seconds would be enough for "two" and "three", so their absence shows that the reset removed
    // them.
    m_hud->ResetHud();
    for (int i = 0; i < 16; ++i)
        Frame(0.25f);
    EXPECT_EQ(Runs(), std::vector<std::string>{"one@A"});
}

TEST_F(HudLogicTest, AQueuedBehaviourOfADestroyedElementLeavesTheQueueUnrun)
{
    auto queued = [](const char* label) {
        XHudBehavior* behavior = MakeBehavior(HUD_EVENT_EXIT, label);
        behavior->SetQueued(true, 1.0f);
        return behavior;
    };
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {queued("a")})});
    XMenuObject* doomed = AddElement("B", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {queued("b")})});
    AddElement("C", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {queued("c")})});
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    // The count includes "a", which has already run and holds its place for 1 second. B is
    // destroyed while its behaviour is still waiting, so the entry has to go without being run,
    // and "c" follows "a" directly.
    EXPECT_EQ(m_hud->GetQueuedCount(), 3);
    m_hud->DestroyChild(doomed);
    for (int i = 0; i < 10; ++i)
        Frame(0.25f);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a@A", "c@C"}));
}

TEST_F(HudLogicTest, QueuedBehavioursOutsideAHudManagerDoNothing)
{
    auto* menu = world.AddMenu(new MenuScreen("Menu"));
    XHudBehavior* behavior = MakeBehavior(HUD_EVENT_EXIT, "q");
    behavior->SetQueued(true, 1.0f);
    // The element's parent is a menu screen, which has no queue to join. The queued behaviour is
    // therefore dropped by the post and not run at once.
    AddElement("A", {MakeLogic(GAME_MODE_SINGLE_PLAYER, {behavior})}, menu);
    world.ui.SetCurrentScreen(menu, false);
    world.ui.PostHudEvent(HUD_EVENT_EXIT, 0);
    EXPECT_TRUE(Runs().empty());
    // A direct trigger skips the queue.
    behavior->Trigger(menu->GetChildren().GetHead()->value.Get(), false, true);
    EXPECT_EQ(Runs(), std::vector<std::string>{"q@A"});
}

TEST_F(HudLogicTest, InstalledLogicsAreDeepCopiesWithoutRunTimeState)
{
    XHudBehavior* behavior = MakeBehavior(HUD_EVENT_CUSTOM_CODE, "t", 5);
    behavior->SetPostEventDelay(3.0f);
    behavior->SetExclusiveToOrder(4);
    behavior->SetApplyToPuzzleIndex(-2);
    behavior->SetQueued(true, 1.5f);
    XHudLogicList templates;
    templates.AddTail(TAutoPtr<XHudLogic>(MakeLogic(GAME_MODE_SINGLE_PLAYER, {behavior})));
    templates.GetHead()->value->SetLabel("Template");
    XMenuObject* holder = AddElement("Holder", {});
    // The delay, the context and the pause are put into the template on purpose. They are run-time
    // state, and the checks on the copy below would prove little if the template had none.
    behavior->Trigger(holder, false, false);   // a pending delay in the template
    behavior->Pause();

    XMenuObject* element = AddElement("A", {});
    element->InstallLogics(templates);
    // Installing twice adds to the list without replacing, so two logics are expected. It also
    // shows that the first call left the template whole.
    element->InstallLogics(templates);
    ASSERT_EQ(element->GetLogics().GetCount(), 2);
    const XHudLogic& logic = *element->GetLogics().GetHead()->value;
    EXPECT_STREQ(logic.GetLabel(), "Template");
    EXPECT_NE(&logic, templates.GetHead()->value.Get());
    const XHudBehavior& copy = *logic.GetBehaviors().GetHead()->value;
    EXPECT_NE(&copy, behavior);
    EXPECT_EQ(copy.GetHudEvent(), HUD_EVENT_CUSTOM_CODE);
    EXPECT_EQ(copy.GetCustomEventArgument(), 5);
    EXPECT_FLOAT_EQ(copy.GetPostEventDelay(), 3.0f);
    EXPECT_EQ(copy.GetExclusiveToOrder(), 4u);
    EXPECT_EQ(copy.GetApplyToPuzzleIndex(), -2);
    EXPECT_TRUE(copy.IsQueued());
    EXPECT_FLOAT_EQ(copy.GetQueueLifespan(), 1.5f);
    EXPECT_FALSE(copy.IsPaused());
    // Both states are checked because a paused timer is not running, and a copied pause would
    // otherwise go unseen.
    EXPECT_FALSE(copy.GetDelayTimer().IsRunning() || copy.GetDelayTimer().IsPaused());
    EXPECT_EQ(copy.GetContext(), nullptr);
    ASSERT_EQ(copy.GetActions().GetCount(), 1);
    // The copy goes down to the actions. If the two behaviours shared one, they would both own it.
    EXPECT_NE(copy.GetActions().GetHead()->value.Get(), behavior->GetActions().GetHead()->value.Get());
    EXPECT_EQ(templates.GetHead()->value->GetBehaviors().GetCount(), 1);
}
