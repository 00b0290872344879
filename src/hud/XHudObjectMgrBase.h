#pragma once
// XHudObjectMgrBase, the base of the HUD managers: a file-backed manager of HUD objects with
// its own type, which the scene updates and draws as an XHudScreen (objects/XHudScreen.h). It
// holds the queue of queued HUD behaviours: one runs at a time, holding the head for its
// lifespan on the game clock. The interface framework adds its view, dialogs and fade texts.
//
// The queue does not own its behaviours; each entry names the element the behaviour acts on by
// handle, and an entry whose element is gone leaves the queue without running. Game thread only.

#include "core/TList.h"
#include "core/XTimer.h"
#include "objects/XHudScreen.h"
#include "objects/XObjectHandle.h"

// What the queue asks of a queued behaviour (the HUD logic's behaviours implement it).
class XHudQueuedBehavior {
public:
    virtual void RunActions() = 0;
    // How long the behaviour holds the head of the queue, in seconds.
    virtual float GetQueueLifespan() const = 0;
    // The element the behaviour acts on; the behaviour lives as long as that element.
    virtual XObjectHandle GetQueueContext() const = 0;

protected:
    ~XHudQueuedBehavior() = default;
};

class XHudObject;

class XHudObjectMgrBase : public XHudScreen {
    QDV_DECLARE_TYPE(XHudObjectMgrBase, TypeId::XHudObjectMgrBase)

public:
    ~XHudObjectMgrBase() override;

    bool RenderDialog() override { return false; }
    void RenderFadeTexts() override {}
    // The fade text of a "Hud" string id (formatted with the text of 'argumentId' when given) on
    // the ordinary box, or the alternative one; the interface's HUD managers draw it.
    virtual void PlayFadeText(const char* /*id*/, float /*displayTime*/, float /*fadeTime*/,
                              const char* /*argumentId*/, bool /*alternative*/)
    {
    }
    // A new XHudObject, in no manager, for the caller to name, place and own.
    XSceneObject* CreateHudObject() override;
    // The puzzle kind the HUD serves; the plain HUD managers serve none (0).
    virtual int GetPuzzleType() const { return 0; }
    // The puzzle HUDs' current puzzle index; the others show none (-1).
    virtual int GetPuzzleIndex() const { return -1; }

    // The HUD's own reset when it becomes current: shown again, and the queue emptied without
    // running what it held.
    void ResetHud() override;
    // Per frame, after the children.
    void Update() override;

    // the behaviour queue
    // A behaviour entering an empty queue runs at once and starts its timer.
    void EnqueueBehavior(XHudQueuedBehavior* behavior);
    // When the head has held the queue for its lifespan it leaves and the next one runs; at
    // most one entry leaves per frame (entries of destroyed elements are dropped first).
    void UpdateBehaviorQueue();
    int GetQueuedCount() const { return m_behaviorQueue.GetCount(); }

private:
    struct XQueuedEntry {
        XHudQueuedBehavior* behavior = nullptr;
        XObjectHandle context;
        XTimer timer;   // game clock; started when the entry becomes the head
    };
    // Drops head entries whose element is gone; true when the head changed.
    bool DropDeadHeads();
    void RunHead();

    TList<XQueuedEntry> m_behaviorQueue;
};
