#pragma once
// The data-driven reactions of interface elements to HUD events. An element (a menu object or
// a HUD object) carries a list of logics, one per game mode; the first logic whose mode equals
// the game manager's answers events. A logic is a list of behaviours; a behaviour names one
// event, filters, an optional delay (real clock) and optional queueing through its HUD
// manager, and a list of actions that act on the element the last trigger was for.
//
// The element owns its logics, a logic its behaviours, a behaviour its actions. A behaviour
// remembers its context element by handle: once that element is destroyed the behaviour's
// actions no longer run, and a queued entry for it leaves its queue unrun. Game thread only.

#include "core/XString.h"
#include "core/XTimer.h"
#include "objects/XFileObjectTyped.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectHandle.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitEnums.h"
#include "objects/TTrait.h"

#include <cstdint>
#include <vector>

class XHudLogic;
class XSceneObject;

// The base of the HUD actions; the action kinds each add their traits and Execute.
class XHudAction : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XHudAction, TypeId::XHudAction)

public:
    // Acts on the behaviour's context element (null when it is gone).
    virtual void Execute(XSceneObject* context) = 0;
    // A new action with the same traits.
    virtual XHudAction* Clone() const = 0;
};

class XHudBehavior : public XFileObjectTyped, public XHudQueuedBehavior {
    QDV_DECLARE_TYPE(XHudBehavior, TypeId::XHudBehavior)

public:
    XHudBehavior();
    ~XHudBehavior() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // Any change of the traits makes the logics read their behaviours again.
    void OnTraitChanged(void* member) override;
    void CopyTraitsFrom(const XFileObject& source) override;

    const char* GetName() const override { return m_label.GetText(); }
    void SetName(const char* name) override { m_label.Assign(name); }
    void SetLabel(const char* label) { SetName(label); }
    const char* GetLabel() const { return GetName(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    // firing
    // The event must be the behaviour's; events 16..18 must also carry its argument.
    void HandleEvent(int event, XSceneObject* context, int argument);
    void Trigger(XSceneObject* context, bool immediate, bool direct);
    // Per frame: a delay that has run out runs the actions (or enqueues them).
    void Update();
    void RunActions() override;
    // Hands the behaviour to the HUD manager of its context (through one menu group).
    void Enqueue();
    void Pause();
    void Resume();
    void Reset();
    bool UsesEventArgument() const;

    // copying: the traits and clones of the actions, no run-time state
    XHudBehavior* Clone() const;

    // the traits
    int GetHudEvent() const { return m_hudEvent.Get(); }
    float GetPostEventDelay() const { return m_postEventDelay.Get(); }
    uint32_t GetExclusiveToOrder() const { return m_exclusiveToOrder.Get(); }
    int GetApplyToPuzzleIndex() const { return m_applyToPuzzleIndex.Get(); }
    int GetCustomEventArgument() const { return m_customEventArgument.Get(); }
    bool IsQueued() const { return m_isQueued.Get(); }
    float GetQueueLifespan() const override { return m_queueLifespan.Get(); }
    void SetHudEvent(HUD_EVENT event);
    void SetPostEventDelay(float seconds) { m_postEventDelay = seconds; }
    void SetExclusiveToOrder(uint32_t order);
    void SetApplyToPuzzleIndex(int index) { m_applyToPuzzleIndex = index; }
    void SetCustomEventArgument(int argument);
    void SetQueued(bool queued, float lifespan)
    {
        m_isQueued = queued;
        m_queueLifespan = lifespan;
    }
    // The behaviour owns the action from the call on.
    void AddAction(XHudAction* action);
    const TList<TAutoPtr<XHudAction>>& GetActions() const { return m_actions.Get(); }

    // run-time state
    bool IsPaused() const { return m_paused; }
    const XRealTimer& GetDelayTimer() const { return m_delayTimer; }
    XSceneObject* GetContext() const { return m_context.Resolve(); }
    XObjectHandle GetQueueContext() const override { return m_context; }
    // The delay timer runs or is paused.
    bool IsDelayStarted() const { return m_delayTimer.IsRunning() || m_delayTimer.IsPaused(); }
    // Behaviours anywhere whose delay timer runs or is paused; with none, no element has
    // anything to update.
    static int GetStartedDelayCount() { return s_startedDelays; }

private:
    friend class XHudLogic;
    // Applies a change of the delay timer and tells the owning logic's count of started delays.
    template <class Change>
    void ChangeDelay(Change change);

    XHudLogic* m_owner = nullptr;   // the logic whose table lists it, set when it is built
    static inline int s_startedDelays = 0;
    // What routing and the per-frame update read of every behaviour comes first, together.
    bool m_paused = false;
    XRealTimer m_delayTimer;
    XObjectHandle m_context;
    XTraitEnum<HUD_EVENT> m_hudEvent;
    XTraitUInt m_exclusiveToOrder;
    XTraitInt m_customEventArgument;
    XTraitFloat m_postEventDelay;
    XTraitInt m_applyToPuzzleIndex;
    XTraitbool m_isQueued;
    XTraitFloat m_queueLifespan;
    XTraitList<XHudAction> m_actions;
    XString m_label;
};

class XHudLogic : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XHudLogic, TypeId::XHudLogic)

public:
    XHudLogic();
    ~XHudLogic() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void OnTraitChanged(void* member) override;
    void CopyTraitsFrom(const XFileObject& source) override;

    const char* GetName() const override { return m_label.GetText(); }
    void SetName(const char* name) override { m_label.Assign(name); }
    void SetLabel(const char* label) { SetName(label); }
    const char* GetLabel() const { return GetName(); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    XHudLogic* Clone() const;

    int GetGameMode() const { return m_gameMode.Get(); }
    void SetGameMode(GAME_MODE mode)
    {
        m_gameMode = mode;
        NoteBehaviorsChanged();
    }
    // The logic owns the behaviour from the call on.
    void AddBehavior(XHudBehavior* behavior);
    const TList<TAutoPtr<XHudBehavior>>& GetBehaviors() const { return m_behaviors.Get(); }

    // What routing and the per-frame update read of each behaviour, in list order, in one
    // array: read again from the behaviours once any behaviour anywhere was made, deleted or
    // changed its traits, so it never disagrees with the list.
    struct Slot {
        int event;
        uint32_t exclusiveOrder;
        int argument;        // what the event must carry when it is one of 16..18
        bool usesArgument;
        XHudBehavior* behavior;
    };
    const std::vector<Slot>& GetSlots()
    {
        if (m_slotsRevision != s_revision)
            RefreshSlots();
        return m_slots;
    }
    // The behaviours whose delay timer runs or is paused; none needs the per-frame update.
    int GetStartedDelayCount()
    {
        GetSlots();
        return m_startedDelays;
    }
    static void NoteBehaviorsChanged() { ++s_revision; }
    // Counts every change of a logic or behaviour: made, deleted, its traits or game mode, and
    // every element's logic list handed out for changing.
    static uint64_t GetRevision() { return s_revision; }

private:
    friend class XHudBehavior;
    void RefreshSlots();

    XString m_label;
    XTraitEnum<GAME_MODE> m_gameMode;
    XTraitList<XHudBehavior> m_behaviors;
    std::vector<Slot> m_slots;
    uint64_t m_slotsRevision = 0;   // never built
    int m_startedDelays = 0;
    static inline uint64_t s_revision = 1;
};

using XHudLogicList = TList<TAutoPtr<XHudLogic>>;

// The logic holder that every interface element carries as its second base. The element keeps
// the list itself (it is one of its traits) and answers GetLogics.
class XHudLogicMgr {
public:
    virtual ~XHudLogicMgr() = default;
    // The first logic of the game manager's game mode; null when none.
    virtual XHudLogic* GetCurrentLogic() const;
    // Handing the list out for changing counts as a change of the logics (XHudLogic::GetRevision).
    virtual XHudLogicList& GetLogics() = 0;
    virtual const XHudLogicList& GetLogics() const = 0;
    virtual void UpdateBehaviors();
    // Appends a deep copy of every logic of the templates.
    virtual void InstallLogics(const XHudLogicList& templates);
    // Triggers every behaviour of the current logic on the event; no argument or order filter.
    virtual void HandleHudEvent(XSceneObject* context, int event, bool immediate);
    virtual void SetCorrectAnswer(bool correct) { m_correctAnswer = correct; }
    virtual bool IsCorrectAnswer() const { return m_correctAnswer; }
    virtual void SetOrder(int32_t order) { m_order = order; }
    virtual int32_t GetOrder() const { return m_order; }

    // The current logic when its mode is not None; what every use of the logic asks for.
    XHudLogic* GetRunningLogic() const;
    // Pauses every behaviour of the running logic whose delay runs, or resumes the paused ones.
    void PauseBehaviors(bool pause);

private:
    bool m_correctAnswer = false;
    int32_t m_order = 0;
};

// The game manager's current game mode (None without a game manager).
int GetCurrentGameMode();

// Registers the logic, behaviour and element classes with the type registry.
void RegisterHudTypes();
