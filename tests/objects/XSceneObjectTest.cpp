// Scene objects: the state stack's message sequences, dispatch through handler tables, delayed
// events and timed callbacks over the update protocol, names and the two script functions.
#include "ObjectModelTestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An entry reads handler, message number, then target state number: "any 1>2" is OnAny receiving
// message 1 for state 2. An event built without a target prints 1, as in "any 40>1".
std::string Entry(const char* handler, const XSceneEvent& event)
{
    return std::string(handler) + " " + std::to_string(event.message) + ">" + std::to_string(event.targetState);
}

class XRecorderBase : public XSceneObject {
    QDV_DECLARE_EVENT_TABLE()

public:
    std::vector<std::string> log;
    bool baseAnswers = false;

private:
    bool OnBase(XSceneEvent& event)
    {
        // State updates come with every event pass of an object with behaviour, so they are kept
        // out of the log to leave just the messages a test caused.
        if (event.message != MESSAGE_STATE_UPDATE)
            log.push_back(Entry("base", event));
        return baseAnswers;
    }
};

QDV_EVENT_TABLE(XRecorderBase, XSceneObject, QDV_ON_STATE(STATE_ANY_STATE, &XRecorderBase::OnBase))

// Logs every event it is offered; wildcard entries answer false so that dispatch goes on.
class XRecorder : public XRecorderBase {
    QDV_DECLARE_EVENT_TABLE()

public:
    // Behaviour has to be on, or the object refuses delayed events and gets no state updates.
    XRecorder() { SetHasBehavior(true); }

    void Update() override { ++updates; }
    void OnStateChanged() override { log.push_back("changed"); }
    void SetPosition(const Vec3& position, bool) override { m_position = position; }
    Vec3 GetPosition() const override { return m_position; }
    void OnTeleport() override { log.push_back("teleport"); }

    int updates = 0;
    bool moveAnswers = true;
    std::vector<void*> arguments;
    std::vector<int> stateUpdates;   // the target of each MESSAGE_STATE_UPDATE
    // Run by the next MESSAGE_MOVE, once.
    std::function<void(XRecorder&)> onMove;

private:
    bool OnAny(XSceneEvent& event)
    {
        // The state updates of the event pass are kept apart from the other messages.
        if (event.message == MESSAGE_STATE_UPDATE)
            stateUpdates.push_back(event.targetState);
        else
            log.push_back(Entry("any", event));
        arguments.push_back(event.argument);
        return false;
    }
    bool OnIdle(XSceneEvent& event)
    {
        if (event.message != MESSAGE_STATE_UPDATE)
            log.push_back(Entry("idle", event));
        return false;
    }
    bool OnMove(XSceneEvent& event)
    {
        log.push_back(Entry("move", event));
        // The exchange empties onMove before the callable runs, so another MESSAGE_MOVE sent from
        // inside it would not start it again.
        if (auto run = std::exchange(onMove, nullptr))
            run(*this);
        // SendEvent hands this field back to the sender, so 77 serves as a recognisable handler
        // result.
        event.serial = 77;
        return moveAnswers;
    }
    bool OnWildcardMessage(XSceneEvent& event)
    {
        log.push_back(Entry("wild-message", event));
        return false;
    }

    Vec3 m_position;
};

// The order of entries is the order of the log. For a state on top the plain entries and matching
// sub-tables run from first to last, so OnAny comes before OnIdle and OnWildcardMessage comes
// last; XRecorderBase's table follows once this one has not answered true.
QDV_EVENT_TABLE(XRecorder, XRecorderBase,
    QDV_ON_STATE(STATE_ANY_STATE, &XRecorder::OnAny),
    QDV_ON_STATE(STATE_IDLE, &XRecorder::OnIdle),
    QDV_ON_STATE_MESSAGES(STATE_ATTACK, QDV_ON_MESSAGE(MESSAGE_MOVE, &XRecorder::OnMove)),
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE, QDV_ON_MESSAGE(MESSAGE_OPPONENT_DIED, &XRecorder::OnWildcardMessage)))

using Log = std::vector<std::string>;

class XSceneObjectStates : public XObjectModelTest {
protected:
    // The log since the last call.
    Log Take() { return std::exchange(m_object.log, {}); }
    XRecorder m_object;
};

TEST_F(XSceneObjectStates, SettingAStateOnAnEmptyStackOnlyEntersIt)
{
    EXPECT_FALSE(m_object.SetState(STATE_IDLE, false));
    // Message 1 enters a state and message 3 leaves one. With nothing on the stack there is no
    // state to leave, so only the entry for state 2 is sent, followed by OnStateChanged.
    EXPECT_EQ(Take(), (Log{"any 1>2", "idle 1>2", "base 1>2", "changed"}));
    EXPECT_TRUE(m_object.SetState(STATE_IDLE, true));
    EXPECT_EQ(Take(), Log{});
    EXPECT_FALSE(m_object.SetState(STATE_SEARCH, false));
    // Replacing the top leaves state 2 before entering 13. Dispatch for the exit still sees idle
    // as the current state, so OnIdle hears 3 but not 1.
    EXPECT_EQ(Take(), (Log{"any 3>2", "idle 3>2", "base 3>2", "any 1>13", "base 1>13", "changed"}));
    EXPECT_EQ(m_object.GetPreviousState(), STATE_IDLE);
    EXPECT_EQ(m_object.GetStateDepth(), 1);
}

TEST_F(XSceneObjectStates, PushAndPopSendPopOnEnterExitAndPoppedTo)
{
    m_object.SetState(STATE_IDLE, false);
    Take();
    EXPECT_TRUE(m_object.PushState(STATE_ATTACK));
    // A push tells the covered state 2 with message 5 before entering 19. Unlike SetState, it does
    // not call OnStateChanged.
    EXPECT_EQ(Take(), (Log{"any 5>2", "idle 5>2", "base 5>2", "any 1>19", "base 1>19"}));
    EXPECT_EQ(m_object.GetCurrentState(), STATE_ATTACK);
    m_object.arguments.clear();

    EXPECT_TRUE(m_object.PopState());
    EXPECT_EQ(Take(), (Log{"any 3>19", "base 3>19", "any 4>2", "idle 4>2", "base 4>2"}));
    // The popped-to message 4 carries the number of the state just removed, packed in the pointer
    // itself, so the argument must not be dereferenced. It is the last argument because message 4
    // follows the exit.
    EXPECT_EQ(m_object.arguments.back(), reinterpret_cast<void*>(intptr_t{STATE_ATTACK}));
    EXPECT_EQ(m_object.GetPreviousState(), STATE_ATTACK);

    EXPECT_TRUE(m_object.PopState());
    // Popping the last state still sends message 4, now with target 0; the wildcard entries take
    // it although no state is left.
    EXPECT_EQ(Take(), (Log{"any 3>2", "idle 3>2", "base 3>2", "any 4>0", "base 4>0"}));
    EXPECT_FALSE(m_object.PopState());
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(m_object.GetCurrentState(), STATE_NO_STATE);
}

TEST_F(XSceneObjectStates, TheMonstersDeepestNestingFitsAndAPushPastItIsRefusedAndSendsNothing)
{
    // A stunned monster looking round while dodging in a snap fight holds six states.
    for (int state : {STATE_SEARCH, STATE_BUNKER_COMBAT, STATE_SNAP_AND_SHOOT, STATE_LOOK_AT, STATE_AVOIDANCE,
                      STATE_STUN})
        EXPECT_TRUE(m_object.PushState(state));
    EXPECT_EQ(m_object.GetStateDepth(), 6);
    Take();
    // The seventh push finds all six slots taken. Returning false before any message matters,
    // because the covered state would otherwise be told of a push that never happened.
    EXPECT_FALSE(m_object.PushState(STATE_TAUNT));
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(m_object.GetStateDepth(), XSceneObject::kMaxStateDepth);
    EXPECT_EQ(m_object.GetCurrentState(), STATE_STUN);
    // Replacing the top still works on a full stack.
    m_object.SetState(STATE_SNIPE, false);
    EXPECT_EQ(m_object.GetCurrentState(), STATE_SNIPE);
    EXPECT_EQ(m_object.GetStateDepth(), XSceneObject::kMaxStateDepth);
}

TEST_F(XSceneObjectStates, PopToAndResetToExitEveryStateTheyDrop)
{
    for (int state : {STATE_IDLE, STATE_ATTACK, STATE_SNAP_AND_SHOOT})
        m_object.PushState(state);
    Take();
    EXPECT_TRUE(m_object.PopToState(STATE_IDLE));
    // States leave from the top down, 14 before 19. Idle stays on the stack and gets no message 4,
    // unlike after PopState.
    EXPECT_EQ(Take(), (Log{"any 3>14", "base 3>14", "any 3>19", "base 3>19"}));
    EXPECT_EQ(m_object.GetCurrentState(), STATE_IDLE);

    m_object.PushState(STATE_ATTACK);
    Take();
    EXPECT_TRUE(m_object.ResetToState(STATE_SEARCH));
    // The reset also leaves the bottom state: 19, then 2, and then enters 13 as the only state,
    // for a depth of 1.
    EXPECT_EQ(Take(), (Log{"any 3>19", "base 3>19", "any 3>2", "idle 3>2", "base 3>2", "any 1>13", "base 1>13"}));
    EXPECT_EQ(m_object.GetStateDepth(), 1);
    EXPECT_TRUE(m_object.ResetToState(STATE_SEARCH));
    EXPECT_EQ(Take(), Log{});

    m_object.PushState(STATE_ATTACK);
    Take();
    EXPECT_TRUE(m_object.PopStateThrough(STATE_SEARCH));
    EXPECT_EQ(m_object.GetStateDepth(), 0);
}

TEST_F(XSceneObjectStates, AnEventForAnyStateReachesTheStatesBelowButSubTablesOnlyForTheTop)
{
    for (int state : {STATE_IDLE, STATE_SEARCH, STATE_ATTACK})
        m_object.PushState(state);
    Take();
    XSceneEvent died(MESSAGE_OPPONENT_DIED, nullptr);
    EXPECT_FALSE(m_object.HandleEvent(died));
    // The top state 19 gives "any" and the sub-table's "wild-message"; state 13 below gives "any";
    // state 2 gives "any" and "idle". Then the base table is offered the event once for each of
    // the three states. HandleEvent is false because no handler answered true.
    EXPECT_EQ(Take(), (Log{"any 40>1", "wild-message 40>1", "any 40>1", "any 40>1", "idle 40>1",
                           "base 40>1", "base 40>1", "base 40>1"}));

    // The top state's sub-table takes MESSAGE_MOVE; the handler's result reaches the sender.
    XSceneEvent move(MESSAGE_MOVE, nullptr);
    EXPECT_EQ(m_object.SendEvent(move), 77);
    // OnMove answers true, which ends dispatch before the states below and the base table, so the
    // log holds two entries.
    EXPECT_EQ(Take(), (Log{"any 44>1", "move 44>1"}));
}

TEST_F(XSceneObjectStates, EventsForAStateThatIsNotCurrentAreDropped)
{
    m_object.PushState(STATE_IDLE);
    m_object.PushState(STATE_ATTACK);
    Take();
    XSceneEvent forIdle(MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 0.0f, STATE_IDLE);
    // Idle is on the stack but covered by attack; an event with a named target is taken only when
    // that state is on top.
    EXPECT_FALSE(m_object.HandleEvent(forIdle));
    EXPECT_EQ(Take(), Log{});
    XSceneEvent forAttack(MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 0.0f, STATE_ATTACK);
    EXPECT_TRUE(m_object.HandleEvent(forAttack));
}

TEST_F(XSceneObjectStates, TheBaseClassTableIsConsultedAfterTheClassesOwn)
{
    m_object.PushState(STATE_STUN);
    m_object.baseAnswers = true;
    Take();
    EXPECT_TRUE(m_object.HandleEvent(*std::make_unique<XSceneEvent>(MESSAGE_MOVE, nullptr)));
    EXPECT_EQ(Take(), (Log{"any 44>1", "base 44>1"}));
}

TEST_F(XSceneObjectStates, EveryBuiltEventTakesTheNextSerial)
{
    // Serials come from one counter shared by the events of other tests too, so the test compares
    // against the next number rather than a fixed one. Peeking does not use it up.
    const int32_t next = XSceneEvent::PeekNextSerial();
    XSceneEvent a(MESSAGE_MOVE, nullptr);
    XSceneEvent b(MESSAGE_MOVE, nullptr);
    EXPECT_EQ(a.serial, next);
    EXPECT_EQ(b.serial, next + 1);
}

class XSceneObjectUpdates : public XSceneObjectStates {
protected:
    void SetUp() override
    {
        XSceneObjectStates::SetUp();
        m_object.SetState(STATE_IDLE, false);
        Take();
    }
};

// Fire writes to the vector by reference, so the vector must outlive any update in which the
// callback can still fire.
class XCountingCallback : public XTimerCallback {
public:
    XCountingCallback(float due, std::vector<int>& fired, int id, bool igc = false)
        : XTimerCallback(due), m_fired(fired), m_id(id), m_igc(igc)
    {
    }
    void Fire(XSceneObject*) override { m_fired.push_back(m_id); }
    bool IsIGC() const override { return m_igc; }

private:
    std::vector<int>& m_fired;
    int m_id;
    bool m_igc;
};

TEST_F(XSceneObjectUpdates, AnObjectRunsOncePerEngineUpdate)
{
    NextUpdate();
    m_object.DoUpdate();
    m_object.DoUpdate();
    EXPECT_EQ(m_object.updates, 1);
    NextUpdate();
    m_object.DoUpdate();
    EXPECT_EQ(m_object.updates, 2);
    // Invisible objects skip their update but not their event pass.
    m_object.SetVisible(false);
    m_object.PostDelayedEvent(MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 0.0f);
    NextUpdate();
    m_object.DoUpdate();
    EXPECT_EQ(m_object.updates, 2);
    EXPECT_EQ(Take(), (Log{"any 44>1", "idle 44>1", "base 44>1"}));
}

TEST_F(XSceneObjectUpdates, DelayedEventsAreHandledOnceDueInDueOrderAndSameUpdateArrivalsToo)
{
    m_object.PushState(STATE_ATTACK);
    Take();
    m_object.onMove = [](XRecorder& self) { self.RaiseEventOnSelf(MESSAGE_OPPONENT_DIED, nullptr, false, nullptr, 0.0f); };
    // The later event is queued first, so handling by due time differs from handling by arrival.
    EXPECT_NE(m_object.RaiseEventOnSelf(MESSAGE_TRIGGER_OUT, nullptr, false, nullptr, 2.0f), 0);
    EXPECT_NE(m_object.RaiseEventOnSelf(MESSAGE_MOVE, nullptr, false, nullptr, 1.0f), 0);
    EXPECT_EQ(m_object.GetDelayedEventCount(), 2);

    NextUpdate(0.5f);
    m_object.DoUpdate();
    EXPECT_EQ(Take(), Log{});
    // The two half seconds add up to 1.0, when the move falls due; the event with delay 2.0 waits
    // for the further 1.0 below.
    NextUpdate(0.5f);
    m_object.DoUpdate();
    // The event queued by the handler, due at once, is handled in the same pass.
    EXPECT_EQ(Take(), (Log{"any 44>1", "move 44>1", "any 40>1", "wild-message 40>1", "any 40>1", "idle 40>1",
                           "base 40>1", "base 40>1"}));
    NextUpdate(1.0f);
    m_object.DoUpdate();
    EXPECT_EQ(Take(), (Log{"any 19>1", "any 19>1", "idle 19>1", "base 19>1", "base 19>1"}));
    EXPECT_EQ(m_object.GetDelayedEventCount(), 0);
}

TEST_F(XSceneObjectUpdates, QueuedEventsForAStateLeftMeanwhileAreDropped)
{
    XSceneEvent forIdle(MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 1.0f, STATE_IDLE);
    EXPECT_EQ(m_object.QueueDelayedEvent(forIdle), forIdle.serial);
    // Idle is current when the event is queued, but search has replaced it before the event falls
    // due, so no handler sees it and the queue ends empty.
    m_object.SetState(STATE_SEARCH, false);
    Take();
    NextUpdate(1.0f);
    m_object.DoUpdate();
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(m_object.GetDelayedEventCount(), 0);
}

TEST_F(XSceneObjectUpdates, ObjectsWithoutBehaviourRefuseDelayedEvents)
{
    m_object.SetHasBehavior(false);
    EXPECT_EQ(m_object.RaiseEventOnSelf(MESSAGE_MOVE, nullptr, false, nullptr, 0.0f), 0);
    EXPECT_EQ(m_object.GetDelayedEventCount(), 0);
}

TEST_F(XSceneObjectUpdates, AtMostOneTimedCallbackFiresPerUpdate)
{
    std::vector<int> fired;
    m_object.AddTimedCallback(new XCountingCallback(5.0f, fired, 1));
    m_object.AddTimedCallback(new XCountingCallback(0.0f, fired, 2));
    m_object.AddTimedCallback(new XCountingCallback(0.0f, fired, 3));
    NextUpdate();
    m_object.DoUpdate();
    // Callbacks 2 and 3 are both due, yet one fires per update and 3 waits for the next. Callback
    // 1 was added first but does not hold them up, as it is due later.
    EXPECT_EQ(fired, (std::vector<int>{2}));
    NextUpdate();
    m_object.DoUpdate();
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
    NextUpdate(5.0f);
    m_object.DoUpdate();
    EXPECT_EQ(fired, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(m_object.GetTimedCallbackCount(), 0);
}

TEST_F(XSceneObjectUpdates, CinematicTimersAreRemovedAloneAndResetsDeleteEveryCallback)
{
    std::vector<int> fired;
    m_object.AddTimedCallback(new XCountingCallback(1.0f, fired, 1, true));
    m_object.AddTimedCallback(new XCountingCallback(1.0f, fired, 2));
    m_object.AddTimedCallback(new XCountingCallback(1.0f, fired, 3, true));
    m_object.RemoveIGCTimers();
    EXPECT_EQ(m_object.GetTimedCallbackCount(), 1);
    m_object.Deactivate();
    EXPECT_EQ(m_object.GetTimedCallbackCount(), 0);
    EXPECT_TRUE(fired.empty());
}

TEST_F(XSceneObjectUpdates, TheEventPassSendsStateUpdatesToTheCurrentState)
{
    NextUpdate();
    m_object.DoUpdate();
    m_object.PushState(STATE_ATTACK);
    NextUpdate();
    m_object.DoUpdate();
    // Each pass sends one state update, to the top state: idle in the first, attack in the second,
    // although idle is still on the stack below. Once behaviour is off the size stays 2.
    EXPECT_EQ(m_object.stateUpdates, (std::vector<int>{STATE_IDLE, STATE_ATTACK}));
    m_object.SetHasBehavior(false);
    NextUpdate();
    m_object.DoUpdate();
    EXPECT_EQ(m_object.stateUpdates.size(), 2u);
}

TEST_F(XSceneObjectUpdates, AnObjectMarkedForDeleteIsDestroyedByItsParentAtItsNextUpdate)
{
    XObjectMgr parent;
    auto* doomed = new XTestLight;
    parent.AddChild(doomed);
    parent.AddChild(new XTestLight);
    doomed->MarkForDelete();
    NextUpdate();
    parent.DoUpdate();
    EXPECT_EQ(parent.GetChildCount(), 1);
    // The pointer is compared but never dereferenced, since its object is gone. The second light
    // was made while the first still lived, so the two addresses differ.
    EXPECT_NE(parent.GetChildren().GetHead()->value.Get(), doomed);
}

TEST(XSceneObjectNames, StateAndMessageNamesLookUpWithoutRegardToCase)
{
    EXPECT_EQ(StateIdFromName("state_idle"), STATE_IDLE);
    EXPECT_EQ(StateIdFromName("STATE_TAUNT"), STATE_TAUNT);
    EXPECT_EQ(StateIdFromName("STATE_DANCE"), STATE_NO_STATE);
    EXPECT_EQ(StateIdFromName(nullptr), STATE_NO_STATE);
    EXPECT_EQ(MessageIdFromName("MESSAGE_MOVE"), MESSAGE_MOVE);
    EXPECT_EQ(MessageIdFromName("message_post_hud_event"), 55);
    EXPECT_EQ(MessageIdFromName("MESSAGE_SING"), 0);
}

TEST(XSceneObjectNames, ScriptArgumentsAreStringsAndNullGivesTheEmptyString)
{
    XString text("hello");
    EXPECT_STREQ(XMessageParam::GetString(XSceneEvent(MESSAGE_MOVE, nullptr, &text)).GetText(), "hello");
    EXPECT_STREQ(XMessageParam::GetString(XSceneEvent(MESSAGE_MOVE, nullptr)).GetText(), "");
}

using XSceneObjectScripts = XSceneObjectStates;

TEST_F(XSceneObjectScripts, PostEventSendsOnlyTheAttachmentMessagesNowWithTheObjectAsSender)
{
    m_object.SetState(STATE_IDLE, false);
    Take();
    XString argument("Gun");
    XSceneObject::PostEvent(&m_object, "MESSAGE_MOVE", &argument);
    XSceneObject::PostEvent(&m_object, "bogus", nullptr);
    EXPECT_EQ(Take(), Log{});
    m_object.arguments.clear();
    XSceneObject::PostEvent(&m_object, "message_attachment_enable", &argument);
    XSceneObject::PostEvent(&m_object, "MESSAGE_ATTACHMENT_DISABLE", nullptr);
    EXPECT_EQ(Take(), (Log{"any 20>1", "idle 20>1", "base 20>1", "any 21>1", "idle 21>1", "base 21>1"}));
    // The handler gets the caller's own string pointer, not a copy, and a null argument stays
    // null.
    EXPECT_EQ(m_object.arguments, (std::vector<void*>{&argument, nullptr}));
    EXPECT_EQ(m_object.GetDelayedEventCount(), 0);
}

TEST_F(XSceneObjectScripts, MoveToObjectOffsetPlacesTheObjectAtTheDestinationPlusTheOffset)
{
    XRecorder destination;
    destination.SetPosition(Vec3(1, 2, 3), false);
    XSceneObject::MoveToObjectOffset(&m_object, &destination, Vec3(0, 0, 10));
    // The offset is added to the destination's position: 3 + 10 gives z 13, and x stays 1.
    EXPECT_EQ(m_object.GetPosition().z, 13.0f);
    EXPECT_EQ(m_object.GetPosition().x, 1.0f);
    EXPECT_EQ(Take(), Log{"teleport"});
}

}  // namespace
