#pragma once
// XSceneObject, the base of every named object that lives in the scene, a HUD screen or a
// menu. It gives objects a name and a place in a tree of managers (its parent owns it), a
// visible flag, the once-per-update protocol, a stack of at most six behaviour states (a monster's deepest nesting) with
// their enter, update and exit messages, dispatch through event-handler tables
// (XEventHandlerTable.h), a heap of delayed events, timed callbacks, a script, lookups by name
// and path, and the walk with a callback that managers and the scene build on.
//
// An object runs once per engine update (the update counter and the game time come from
// g_pEngineClocks). Only objects with behaviour run the event pass and accept delayed events;
// events meant for a state that is no longer current are dropped. An object joins the object
// registry published when it is built (g_pObjectRegistry, XObjectRegistry.h), which gives it
// its handle and the pool its queued events live in; built without one, it has the null handle
// and refuses delayed events. The object owns its timed callbacks and queued events.
//
// Its record body is the name (an engine string) followed by the members of its attribute
// chain; this class declares no members itself: subclasses publish its three flags under their
// keys ("Visibility.Visible At Start", "AI.Has Behavior", "Render.Ignore Occluders").
// Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/TList.h"
#include "core/XMatrix.h"
#include "core/XString.h"
#include "core/XVector.h"
#include "objects/XEventHandlerTable.h"
#include "objects/XFileObjectTyped.h"
#include "objects/XObjectHandle.h"
#include "objects/XObjectScript.h"
#include "objects/XTimerCallback.h"
#include "objects/TTrait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class XFrameHasher;
class XHudLogicMgr;
class XObjectMgr;
class XObjectRegistry;
struct XQueuedSceneEvent;
struct XSpawnSetup;
class XMeshObject;
struct XRenderItem;

// Walk flags that scene objects and managers read; the scene defines the others and passes
// them on.
enum XWalkFlags : uint32_t {
    WALK_SUB_MANAGERS = 0x200,   // managers also walk their sub-manager
    WALK_VISIBLE_ONLY = 0x400,   // invisible objects are not visited
};
// The walk over the world scene that broadcasts reach: the party and the global camera, the
// current region, visible objects only.
constexpr uint32_t kBroadcastWalkFlags = 0x443;

// A walk's callback; answering true ends the walk.
using XObjectCallback = bool (*)(XSceneObject* object, void* userData);

class XSceneObject : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XSceneObject, TypeId::XSceneObject)

public:
    static constexpr int kMaxStateDepth = 6;
    static constexpr size_t kPathNameSize = 256;
    static constexpr int kEventsPerPoolBlock = 10000;

    XSceneObject();
    ~XSceneObject() override;
    XSceneObject(const XSceneObject&) = delete;
    XSceneObject& operator=(const XSceneObject&) = delete;

    // identity and the record body
    const char* GetName() const override { return m_name.GetText(); }
    void SetName(const char* name) override { m_name.Assign(name); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;
    // OnAllTraitsChanged, then Reset.
    void PostLoad() override;

    // the tree
    virtual const XEventHandlerTable* GetEventHandlerTable() const { return ClassEventTable(); }
    static const XEventHandlerTable* ClassEventTable();
    virtual XObjectMgr* GetParentMgr() const { return m_parent; }
    void SetParentMgr(XObjectMgr* parent)
    {
        m_parent = parent;
        NoteTreeChanged();
    }
    // Counts the changes of which manager holds which object (and each placed mesh destroyed),
    // so a list gathered from the tree knows when to gather again.
    static uint64_t GetTreeRevision() { return s_treeRevision.load(std::memory_order_relaxed); }
    static void NoteTreeChanged() { s_treeRevision.fetch_add(1, std::memory_order_relaxed); }
    // A manager held as a member of an object that is no manager (an area's terrains, lights and
    // objects) has no parent manager; a walk up the tree continues at the object holding it.
    void SetEmbeddingObject(XSceneObject* owner) { m_embeddingObject = owner; }
    // The next object up the tree: the parent manager, else the object holding this manager.
    XSceneObject* GetOwnerObject() const;
    // Asks the parent to destroy this object; nothing without a parent.
    virtual void DeleteSelf();
    // The next DoUpdate destroys the object.
    void MarkForDelete() { m_deletePending = true; }
    bool IsDeletePending() const { return m_deletePending; }

    // lifecycle
    // SetTraitDefaults, OnTraitChanged (null), Reset.
    virtual void RestoreDefaults();
    virtual void CopyLinksFrom(const XSceneObject& /*source*/) {}
    virtual void Activate() { Reset(); }
    // Closes the script and deletes every timed callback.
    virtual void Deactivate();
    virtual void ResolveLinks() {}
    virtual bool WantsStateUpdates() const { return true; }
    // Activate, then ResolveLinks.
    static void ActivateObject(XSceneObject* object);

    // the update protocol
    virtual void Update() {}
    virtual void PostUpdate() {}
    virtual void UpdateAttachments() {}
    virtual bool ShouldUpdate() const { return m_visible; }
    // Whether DoUpdate runs the event pass; objects with behaviour do.
    virtual bool RunsEventPass() const { return m_hasBehavior; }
    // Once per engine update: destroys a deleted object, else Update when ShouldUpdate, then the
    // event pass when RunsEventPass.
    virtual void DoUpdate();
    virtual void DoPostUpdate();
    // PreEventUpdate, the script, one due timed callback, the due delayed events, then
    // MESSAGE_STATE_UPDATE to the current state.
    void UpdateEvents();
    virtual void PreEventUpdate() {}

    // drawing
    virtual void SetupPrimitives() {}
    // Draws a queued item; the materials that draw items come with the rendering core.
    virtual void Render(XRenderItem* /*item*/, int /*pass*/) {}
    virtual void RenderHudObj() {}
    virtual void DoRenderHudObj();
    virtual bool IsOrthographic() const { return false; }

    // visibility
    virtual bool SetVisible(bool visible);
    virtual bool IsVisible() const { return m_visible; }
    bool HasBehavior() const { return m_hasBehavior; }
    void SetHasBehavior(bool hasBehavior) { m_hasBehavior = hasBehavior; }
    bool IgnoresOccluders() const { return m_ignoreOccluders; }
    // False as soon as one of the ancestors is invisible.
    bool AreParentsVisible() const;

    // names and lookups
    // The names of the ancestors and of this object joined with "/", outermost first; cut to
    // fit 'size' bytes with the terminator.
    virtual char* GetPathName(char* buffer, size_t size = kPathNameSize) const;
    virtual XMeshObject* GetMeshObject() const { return nullptr; }
    virtual bool HasMeshObject() const { return GetMeshObject() != nullptr; }
    // Visits this object when it is of kind 'typeId' (and visible, with WALK_VISIBLE_ONLY);
    // managers then walk their children. True when a callback ended the walk.
    virtual bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId);
    // The first object of kind 'typeId' reached by the walk whose name equals 'name' without
    // regard to case; null when none.
    XSceneObject* FindObject(const char* name, uint32_t flags, int typeId);
    // The nearest ancestor of kind 'typeId', on the way up through parents and holding objects.
    XSceneObject* FindParentOfType(int typeId) const;
    // The placed object of that name: among the party first, then in the nearest enclosing area;
    // null for an empty name or no match.
    XSceneObject* FindObjectByName(const char* name) const;
    // Where FindObjectByName looks first: the party's manager, or null (the scene installs it).
    using XPartyLookup = XObjectMgr* (*)();
    static void SetPartyLookup(XPartyLookup lookup) { s_partyLookup = lookup; }

    // state and resets
    virtual void Reset(bool keepVisibility = false);
    virtual void OnTeleport() {}
    // The element's HUD logics (interface elements only); null for other objects.
    virtual XHudLogicMgr* GetHudLogicMgr() const { return nullptr; }
    virtual void OnStateChanged() {}
    virtual bool IsCombatant() const { return false; }
    virtual void SetPosition(const Vec3& /*position*/, bool /*flag*/) {}
    virtual void SetTransform(const Mat4& /*transform*/, bool /*flag*/) {}
    virtual Vec3 GetPosition() const { return Vec3(); }

    // the state stack
    // The top state; STATE_NO_STATE for an empty stack.
    int GetCurrentState() const { return m_stateDepth > 0 ? m_stateStack[m_stateDepth - 1] : STATE_NO_STATE; }
    int GetPreviousState() const { return m_previousState; }
    int GetStateDepth() const { return m_stateDepth; }
    // Replaces the top state (exit, enter). With 'onlyIfDifferent' and the state already
    // current, does nothing and answers true; otherwise answers false.
    bool SetState(int state, bool onlyIfDifferent);
    // Pushes over the current state (pop-on, enter); false, and nothing sent, on a full stack.
    bool PushState(int state);
    // Drops the top state (exit, popped-to the one below); false when nothing could be popped.
    bool PopState();
    // Drops states (exit each) until 'state' is current or the stack is empty.
    bool PopToState(int state);
    bool PopStateThrough(int state);
    // Empties the stack (exit each) and pushes 'state'.
    bool ResetToState(int state);
    // MESSAGE_STATE_EXIT / MESSAGE_STATE_POP_ON to the current state; false without one.
    bool SendStateExit();
    bool SendStatePopOn();

    // events
    // Dispatches through the class's handler tables now; true when a handler took it.
    bool HandleEvent(XSceneEvent& event);
    // HandleEvent, then the event's result field.
    int32_t SendEvent(XSceneEvent& event);
    int32_t SendEventNow(int32_t message, XSceneObject* sender, void* argument = nullptr, bool value = false);
    // Queues an event for STATE_ANY_STATE on this object; its serial, or 0 when refused.
    int32_t PostDelayedEvent(int32_t message, XSceneObject* sender, void* argument, bool value,
                             XSceneObject* object, float delay);
    int32_t RaiseEventOnSelf(int32_t message, void* argument, bool value, XSceneObject* object, float delay);
    // Copies the event into the heap, due at game time + its delay; 0 without behaviour or
    // without a registry. Its sender and object are kept by handle.
    int32_t QueueDelayedEvent(const XSceneEvent& event);
    void ClearDelayedEvents();
    int GetDelayedEventCount() const { return m_delayedEvents.GetCount(); }

    // timed callbacks; the object owns each one from the call on
    void AddTimedCallback(XTimerCallback* callback);
    void ClearTimedCallbacks();
    void RemoveIGCTimers();
    int GetTimedCallbackCount() const { return m_timedCallbacks.GetCount(); }

    // spawning at run time (XObjectMgr::CreateSpawned): sets up an object its manager created
    // by type id; false when it cannot be spawned from the setup (the manager deletes it).
    virtual bool InitSpawn(const XSpawnSetup& /*setup*/) { return false; }
    // After a spawned object's activation: false when it found nothing to run, and the
    // manager destroys it again.
    virtual bool IsSpawnLive() const { return true; }

    // What two equal runs must agree on after a frame (XFrameHash.h): here the kind, the name,
    // the flags, the state stack and the queued events; kinds with more state add theirs
    // after calling this.
    virtual void AddFrameState(XFrameHasher& hasher) const;

    // The object's handle in its registry; null when it was built without one.
    XObjectHandle GetHandle() const { return m_handle; }

    // The object's script, null when it has none; the object owns the one attached.
    XObjectScript* GetScript() const { return m_script.Get(); }
    // Makes the object's script through the published factory when it has none yet, then loads
    // it (XObjectScript::Init). Whether the object has a script.
    bool InitScript(bool closeIfMissing);
    void SetScript(XObjectScript* script) { m_script.Reset(script); }

    // script functions
    // MoveToObjectOffset: 'object' goes to 'destination' plus the offset, then is teleported.
    static void MoveToObjectOffset(XSceneObject* object, const XSceneObject* destination, const Vec3& offset);
    // PostEvent: only MESSAGE_ATTACHMENT_ENABLE and MESSAGE_ATTACHMENT_DISABLE are accepted;
    // the event is sent now with the object as its sender and 'argument' (may be null).
    static void PostEvent(XSceneObject* object, const char* messageName, XString* argument);

protected:
    XString m_name;
    int32_t m_stateDepth = 0;
    int32_t m_stateStack[kMaxStateDepth] = {};
    int32_t m_previousState = STATE_NO_STATE;
    int32_t m_lastUpdate = -1;
    int32_t m_lastPostUpdate = -1;
    TArray<XQueuedSceneEvent*> m_delayedEvents;   // a min-heap on due time, in m_registry's pool
    TList<TAutoPtr<XTimerCallback>> m_timedCallbacks;
    TAutoPtr<XObjectScript> m_script;
    XTraitbool m_visible;
    XTraitbool m_hasBehavior;
    XTraitbool m_ignoreOccluders;
    bool m_deletePending = false;
    XObjectMgr* m_parent = nullptr;
    XSceneObject* m_embeddingObject = nullptr;
    static inline XPartyLookup s_partyLookup = nullptr;
    XObjectRegistry* m_registry = nullptr;   // the one published when the object was built
    XObjectHandle m_handle;

private:
    bool DispatchEvent(const XEventHandlerTable* table, XSceneEvent& event);
    // A state message to 'state', sent at once.
    void SendStateMessage(int32_t message, int32_t state, void* argument = nullptr);
    // The message to the current state; false without one.
    bool SendToCurrentState(int32_t message);
    void DropTopState();

    static inline std::atomic<uint64_t> s_treeRevision{0};
};

// Queue a copy of the event on every visible object that the world scene's broadcast walk
// reaches; objects without behaviour refuse it, and message 0 is never broadcast.
void BroadcastEvent(XSceneObject& world, int32_t message, XSceneObject* sender, void* argument, bool value,
                    XSceneObject* object, float delay);
void BroadcastEventRecord(XSceneObject& world, const XSceneEvent& event);
