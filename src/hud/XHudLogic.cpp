/*
 * Turns HUD events into running actions. An event reaches the logic matching the current game
 * mode, which triggers its matching behaviours; each then runs its actions at once, waits out a
 * delay, or joins its HUD's queue. Delays finish only through UpdateBehaviors, which has to be
 * called regularly. Each logic also keeps a table of slots copied from its behaviours, so code
 * that changes a copied value or the list must call NoteBehaviorsChanged, or the table goes stale.
 * Counts of started delays, one global and one per logic, let the update return early when nothing
 * waits.
 */
#include "hud/XHudLogic.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectMgr.h"
#include "objects/XSceneObject.h"

int GetCurrentGameMode()
{
    // Without a game manager the mode is GAME_MODE_NONE, for which GetRunningLogic returns null,
    // so HUD events and updates do nothing.
    return g_pGameMgr ? g_pGameMgr->GetGameMode() : GAME_MODE_NONE;
}

// ---- behaviours -------------------------------------------------------------------------------

XHudBehavior::XHudBehavior()
{
    SetTraitDefaults();
    XHudLogic::NoteBehaviorsChanged();
}

XHudBehavior::~XHudBehavior()
{
    // Only the global count is corrected here. The logic's own count is taken afresh by
    // RefreshSlots, which the note below makes due.
    if (IsDelayStarted())
        --s_startedDelays;
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::OnTraitChanged(void* member)
{
    XFileObjectTyped::OnTraitChanged(member);
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::CopyTraitsFrom(const XFileObject& source)
{
    XFileObjectTyped::CopyTraitsFrom(source);
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::SetHudEvent(HUD_EVENT event)
{
    m_hudEvent = event;
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::SetCustomEventArgument(int argument)
{
    m_customEventArgument = argument;
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::SetExclusiveToOrder(uint32_t order)
{
    m_exclusiveToOrder = order;
    XHudLogic::NoteBehaviorsChanged();
}

template <class Change>
void XHudBehavior::ChangeDelay(Change change)
{
    // Compares the started state around the change, so both counts move only on a real transition:
    // starting an idle timer adds one to each, and resetting an idle one adds nothing. Timer
    // changes that bypass this function would leave the counts wrong. A behaviour without an owner
    // counts only globally until RefreshSlots adopts it.
    const bool before = IsDelayStarted();
    change();
    const bool after = IsDelayStarted();
    if (before == after)
        return;
    s_startedDelays += after ? 1 : -1;
    if (m_owner)
        m_owner->m_startedDelays += after ? 1 : -1;
}

const XTraitAttributeLink& XHudBehavior::ClassTraits()
{
    using C = XHudBehavior;
    // Built once, on the first call. The defaults describe an unrestricted behaviour: no delay, no
    // puzzle filter and no queueing.
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XEnumTraitAttribute{"Hud Event", &C::m_hudEvent, HUD_EVENT_SCREEN_LOAD},
        TDefaultTraitAttributes{"Post Event Delay", &C::m_postEventDelay, 0.0f},
        TDefaultTraitAttributes{"Exclusive to Order", &C::m_exclusiveToOrder, 0u},
        TDefaultTraitAttributes{"Apply To Puzzle Index", &C::m_applyToPuzzleIndex, 0},
        TDefaultTraitAttributes{"Custom Event Argument", &C::m_customEventArgument, 0},
        XboolTraitAttribute{"Is Queued", &C::m_isQueued, false},
        TDefaultTraitAttributes{"Queue Lifespan", &C::m_queueLifespan, 0.0f},
        TListTraitAttributes{"Actions", &C::m_actions},
    };
    return traits.Link();
}

void XHudBehavior::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_label);
    LoadTraits(stream);
    XHudLogic::NoteBehaviorsChanged();
}

void XHudBehavior::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_label);
    SaveTraits(buffer);
}

bool XHudBehavior::UsesEventArgument() const
{
    // For these three events the argument tells apart behaviours that listen to the same event;
    // for others HandleEvent ignores it.
    const int event = m_hudEvent.Get();
    return event == HUD_EVENT_COUNTER_COMPLETE || event == HUD_EVENT_CUSTOM_SCRIPT || event == HUD_EVENT_CUSTOM_CODE;
}

void XHudBehavior::HandleEvent(int event, XSceneObject* context, int argument)
{
    if (event != m_hudEvent.Get())
        return;
    if (UsesEventArgument() && argument != m_customEventArgument.Get())
        return;
    Trigger(context, false, false);
}

void XHudBehavior::Trigger(XSceneObject* context, bool immediate, bool direct)
{
    // Kept as a handle because the element may be destroyed during a delay or a wait in the queue;
    // RunActions resolves it again before use.
    m_context = XObjectHandle::Of(context);
    // Zero means no filter. The filter is also skipped without a context, or when the context's
    // parent is not a puzzle HUD.
    const int apply = m_applyToPuzzleIndex.Get();
    if (apply != 0 && context) {
        // The puzzle HUDs answer their current puzzle index through the HUD base.
        const auto* puzzle = DynamicCast(context->GetParentMgr(), TypeId::XPuzzleHudBase);
        if (puzzle) {
            const int index = static_cast<const XHudObjectMgrBase*>(puzzle)->GetPuzzleIndex();
            // Positive values are one-based and select a single puzzle: 3 lets only index 2
            // through.
            if (apply > 0 && index != apply - 1)
                return;
            // Negative values exclude a single puzzle: for -3, ~apply is 2, so every index but 2
            // passes.
            if (apply < 0 && index == ~apply)
                return;
        }
    }
    if (!immediate && m_postEventDelay.Get() != 0.0f) {
        // A trigger that arrives during a started delay does not restart it. The wait goes on from
        // its first start, but the actions will run on the newest context.
        if (!m_delayTimer.IsRunning() && !m_delayTimer.IsPaused())
            ChangeDelay([this] { m_delayTimer.Start(); });
        return;
    }
    // A direct trigger skips the queue. The flag is not remembered across a delay, though: Update
    // decides on m_isQueued alone.
    if (m_isQueued.Get() && !direct)
        Enqueue();
    else
        RunActions();
}

void XHudBehavior::Update()
{
    if (m_paused || !m_delayTimer.IsExpired(m_postEventDelay.Get()))
        return;
    // Reset before the actions run. Otherwise the behaviour would fire again on the next update,
    // and an action that triggers it again could not start a new delay, since Trigger leaves a
    // running timer alone.
    ChangeDelay([this] { m_delayTimer.Reset(); });
    if (m_isQueued.Get())
        Enqueue();
    else
        RunActions();
}

void XHudBehavior::RunActions()
{
    XSceneObject* context = m_context.Resolve();
    // The element it was triggered for is gone: nothing acts on it any more.
    if (!context)
        return;
    for (const TAutoPtr<XHudAction>& action : m_actions.Get()) {
        if (action.Get())
            action->Execute(context);
    }
}

void XHudBehavior::Enqueue()
{
    XSceneObject* context = m_context.Resolve();
    if (!context)
        return;
    // A context inside a menu group has the group as its parent, so one step further up is taken
    // to find the HUD that owns the queue. If that is not a HUD, the behaviour is dropped and its
    // actions do not run.
    XObjectMgr* parent = context->GetParentMgr();
    if (parent && DynamicCast(parent, TypeId::XMenuGroup))
        parent = parent->GetParentMgr();
    if (auto* hud = XCast<XHudObjectMgrBase>(parent))
        hud->EnqueueBehavior(this);
}

void XHudBehavior::Pause()
{
    m_paused = true;
    ChangeDelay([this] { m_delayTimer.Pause(); });
}

void XHudBehavior::Resume()
{
    m_paused = false;
    ChangeDelay([this] { m_delayTimer.Resume(); });
}

void XHudBehavior::Reset()
{
    m_paused = false;
    // Abandons a waiting delay without running the actions.
    ChangeDelay([this] { m_delayTimer.Reset(); });
}

void XHudBehavior::AddAction(XHudAction* action)
{
    // The list takes ownership of the action. No note is needed, as the slots hold nothing about
    // actions.
    m_actions.Get().AddTail(TAutoPtr<XHudAction>(action));
}

XHudBehavior* XHudBehavior::Clone() const
{
    // Copies the label and settings one by one, so a new trait must be added here as well. Timer,
    // pause flag, context and owner are left out: the copy starts idle and belongs to no logic.
    // Actions are cloned because each list owns its own.
    auto* copy = new XHudBehavior();
    copy->m_label = m_label;
    copy->m_hudEvent = m_hudEvent;
    copy->m_postEventDelay = m_postEventDelay;
    copy->m_exclusiveToOrder = m_exclusiveToOrder;
    copy->m_applyToPuzzleIndex = m_applyToPuzzleIndex;
    copy->m_customEventArgument = m_customEventArgument;
    copy->m_isQueued = m_isQueued;
    copy->m_queueLifespan = m_queueLifespan;
    for (const TAutoPtr<XHudAction>& action : m_actions.Get()) {
        if (action.Get())
            copy->AddAction(action->Clone());
    }
    return copy;
}

// ---- logics -----------------------------------------------------------------------------------

XHudLogic::XHudLogic()
{
    SetTraitDefaults();
    NoteBehaviorsChanged();
}

XHudLogic::~XHudLogic()
{
    NoteBehaviorsChanged();
    // The behaviours go with the logic; none may count into it meanwhile.
    for (const Slot& slot : m_slots)
        if (slot.behavior && slot.behavior->m_owner == this)
            slot.behavior->m_owner = nullptr;
}

void XHudLogic::OnTraitChanged(void* member)
{
    XFileObjectTyped::OnTraitChanged(member);
    NoteBehaviorsChanged();
}

void XHudLogic::CopyTraitsFrom(const XFileObject& source)
{
    XFileObjectTyped::CopyTraitsFrom(source);
    NoteBehaviorsChanged();
}

void XHudLogic::RefreshSlots()
{
    m_slots.clear();
    // Counted again from zero, which also corrects for behaviours deleted in the middle of a
    // delay.
    m_startedDelays = 0;
    for (const TAutoPtr<XHudBehavior>& behavior : m_behaviors.Get()) {
        XHudBehavior* b = behavior.Get();
        if (!b)
            continue;
        b->m_owner = this;
        // These are copies, taken so that events can be matched without reading each behaviour's
        // traits.
        m_slots.push_back(Slot{b->GetHudEvent(), b->GetExclusiveToOrder(), b->GetCustomEventArgument(),
                               b->UsesEventArgument(), b});
        if (b->IsDelayStarted())
            ++m_startedDelays;
    }
    // Records which revision the table matches; a later change makes it out of date.
    m_slotsRevision = s_revision;
}

const XTraitAttributeLink& XHudLogic::ClassTraits()
{
    using C = XHudLogic;
    static const TTraitTable traits{XFileObjectTyped::ClassTraits(),
        XEnumTraitAttribute{"Game Mode", &C::m_gameMode, GAME_MODE_NONE},
        TListTraitAttributes{"Behaviors", &C::m_behaviors},
    };
    return traits.Link();
}

void XHudLogic::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    stream.ReadString(m_label);
    LoadTraits(stream);
    NoteBehaviorsChanged();
}

void XHudLogic::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.WriteString(m_label);
    SaveTraits(buffer);
}

void XHudLogic::AddBehavior(XHudBehavior* behavior)
{
    m_behaviors.Get().AddTail(TAutoPtr<XHudBehavior>(behavior));
    NoteBehaviorsChanged();
}

XHudLogic* XHudLogic::Clone() const
{
    auto* copy = new XHudLogic();
    copy->m_label = m_label;
    copy->m_gameMode = m_gameMode;
    for (const TAutoPtr<XHudBehavior>& behavior : m_behaviors.Get()) {
        if (behavior.Get())
            copy->AddBehavior(behavior->Clone());
    }
    return copy;
}

// ---- the holder -------------------------------------------------------------------------------

XHudLogic* XHudLogicMgr::GetCurrentLogic() const
{
    const int mode = GetCurrentGameMode();
    // The first logic with the mode wins, so a second one for the same mode is never reached.
    for (const TAutoPtr<XHudLogic>& logic : GetLogics()) {
        if (logic.Get() && logic->GetGameMode() == mode)
            return logic.Get();
    }
    return nullptr;
}

XHudLogic* XHudLogicMgr::GetRunningLogic() const
{
    XHudLogic* logic = GetCurrentLogic();
    // A logic may itself be set to GAME_MODE_NONE and match while no mode is active; it is refused
    // here so that it does not run.
    return logic && logic->GetGameMode() != GAME_MODE_NONE ? logic : nullptr;
}

void XHudLogicMgr::UpdateBehaviors()
{
    // The cheap global test comes first. It also counts delays in other logics, so the running
    // logic's own count is still checked below.
    if (XHudBehavior::GetStartedDelayCount() == 0)
        return;
    XHudLogic* logic = GetRunningLogic();
    // Only a behaviour waiting out a delay has anything to do.
    if (!logic || logic->GetStartedDelayCount() == 0)
        return;
    // By index: an action may make or delete behaviours, which rebuilds the table.
    for (size_t i = 0; i < logic->GetSlots().size(); ++i) {
        XHudBehavior* behavior = logic->GetSlots()[i].behavior;
        // Paused timers are skipped and stay where they are until Resume.
        if (behavior->GetDelayTimer().IsRunning())
            behavior->Update();
    }
}

void XHudLogicMgr::InstallLogics(const XHudLogicList& templates)
{
    for (const TAutoPtr<XHudLogic>& logic : templates) {
        // Clones are appended, so the templates stay unchanged and can serve other holders. Logics
        // already present come first and keep precedence in GetCurrentLogic.
        if (logic.Get())
            GetLogics().AddTail(TAutoPtr<XHudLogic>(logic->Clone()));
    }
}

void XHudLogicMgr::HandleHudEvent(XSceneObject* context, int event, bool immediate)
{
    if (XHudLogic* logic = GetRunningLogic()) {
        for (const TAutoPtr<XHudBehavior>& behavior : logic->GetBehaviors()) {
            // Compares the event only. There is no argument to check here, unlike in
            // XHudBehavior::HandleEvent.
            if (behavior->GetHudEvent() == event)
                behavior->Trigger(context, immediate, false);
        }
    }
}

void XHudLogicMgr::PauseBehaviors(bool pause)
{
    XHudLogic* logic = GetRunningLogic();
    if (!logic)
        return;
    for (const TAutoPtr<XHudBehavior>& behavior : logic->GetBehaviors()) {
        // Pauses only delays that are under way, so idle behaviours are not marked, and the
        // resuming call touches just those that were paused.
        if (pause && behavior->GetDelayTimer().IsRunning() && !behavior->IsPaused())
            behavior->Pause();
        else if (!pause && behavior->IsPaused())
            behavior->Resume();
    }
}
