// Managers: the walk with its flags, lookups by name, path and kind, the forwarded protocol,
// the sub-manager, containers, broadcasts, and the bases of the destructibles' rule objects.
#include "ObjectModelTestClasses.h"

#include "objects/XContainer.h"
#include "objects/XDestructibleAction.h"
#include "objects/XPlacedObjectGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Returns the pointer it was given, so that a new object can be named inside the AddChild call.
XSceneObject* Named(XSceneObject* object, const char* name)
{
    object->SetName(name);
    return object;
}

// The user data must point to a vector of strings. Returning false keeps the walk going, since a
// true answer would end it.
bool Collect(XSceneObject* object, void* userData)
{
    static_cast<std::vector<std::string>*>(userData)->push_back(object->GetName());
    return false;
}

// A manager that records the protocol calls it receives.
class XProbe : public XTestLight {
public:
    // Holds a reference to the list, and even the destructor writes to it, so the list has to be
    // declared before the manager that owns the probe.
    explicit XProbe(std::vector<std::string>& calls) : m_calls(calls) {}
    // The call is noted before the base class runs, so the entries show the order in which calls
    // begin. ResolveLinks and SetupPrimitives are noted without being passed on to the base.
    void Activate() override { m_calls.push_back(std::string("activate ") + GetName()); XTestLight::Activate(); }
    void ResolveLinks() override { m_calls.push_back(std::string("resolve ") + GetName()); }
    void Deactivate() override { m_calls.push_back(std::string("deactivate ") + GetName()); XTestLight::Deactivate(); }
    void SetupPrimitives() override { m_calls.push_back(std::string("draw ") + GetName()); }
    // The base part still exists while this body runs, so the name can still be read.
    ~XProbe() override { m_calls.push_back(std::string("delete ") + GetName()); }

private:
    std::vector<std::string>& m_calls;
};

class XObjectMgrTree : public XObjectModelTest {
protected:
    // root { a, box { b }, hidden (invisible container) { c } }, the sub-manager of root holding s
    void SetUp() override
    {
        XObjectModelTest::SetUp();
        m_root.SetName("root");
        m_root.AddChild(Named(new XTestLight, "a"));
        auto* box = new XContainer;
        box->SetName("box");
        box->AddChild(Named(new XTestMesh, "b"));
        m_root.AddChild(box);
        auto* hidden = new XContainer;
        hidden->SetName("hidden");
        // Only the container's own flag is cleared. The light "c" inside stays visible itself, so
        // where it is skipped, that is because of its parent.
        hidden->SetVisible(false);
        hidden->AddChild(Named(new XTestLight, "c"));
        m_root.AddChild(hidden);
        // The sub-manager is made by the first GetSubMgr call, and the second call returns the
        // same one.
        m_root.GetSubMgr()->SetName("spawned");
        m_root.GetSubMgr()->AddChild(Named(new XTestLight, "s"));
    }

    // The default kind is one that all objects of this tree belong to, so leaving it out filters
    // nothing. The names come back in the order visited.
    std::vector<std::string> Walk(uint32_t flags, int typeId = TypeId::XFileObjectTyped)
    {
        std::vector<std::string> names;
        m_root.ForEachObject(Collect, &names, flags, typeId);
        return names;
    }

    XObjectMgr m_root;
};

using Names = std::vector<std::string>;

TEST_F(XObjectMgrTree, TheWalkVisitsParentsBeforeChildrenAndTheSubManagerOnlyWhenAsked)
{
    // The walk goes depth first: "b" follows "box" before "hidden" is reached. With the flag, the
    // sub-manager comes after all the ordinary children.
    EXPECT_EQ(Walk(0), (Names{"root", "a", "box", "b", "hidden", "c"}));
    EXPECT_EQ(Walk(WALK_SUB_MANAGERS), (Names{"root", "a", "box", "b", "hidden", "c", "spawned", "s"}));
}

TEST_F(XObjectMgrTree, VisibleOnlyWalksSkipAHiddenContainerWithItsContents)
{
    EXPECT_EQ(Walk(WALK_VISIBLE_ONLY), (Names{"root", "a", "box", "b"}));
    // A hidden plain object is skipped alone.
    m_root.GetChildren().GetHead()->value->SetVisible(false);
    // "a" has no children, so hiding it removes one name and its sibling "box" is still entered.
    EXPECT_EQ(Walk(WALK_VISIBLE_ONLY), (Names{"root", "box", "b"}));
}

TEST_F(XObjectMgrTree, TheWalkVisitsOnlyObjectsOfTheKindAndStopsAtTheFirstTrueAnswer)
{
    // The kind decides what is reported, not what is entered. The root is no container, yet the
    // containers below it are found, and the next line finds "b" and "c" inside containers that
    // are not reported themselves.
    EXPECT_EQ(Walk(0, TypeId::XContainer), (Names{"box", "hidden"}));
    EXPECT_EQ(Walk(0, TypeId::XPlacedObject), (Names{"a", "b", "c"}));
    int visits = 0;
    // The callback answers false at the first object and true at the second, so the walk ends
    // after two of the six objects and passes the true answer on to its caller.
    EXPECT_TRUE(m_root.ForEachObject(
        [](XSceneObject*, void* count) { return ++*static_cast<int*>(count) == 2; }, &visits, 0, 0));
    EXPECT_EQ(visits, 2);
}

TEST_F(XObjectMgrTree, FindsObjectsByNameWithoutRegardToCase)
{
    XSceneObject* b = m_root.FindObject("B", 0, TypeId::XSceneObject);
    ASSERT_TRUE(b);
    // The search accepted the object under a base kind, while its own type id is the more specific
    // one.
    EXPECT_EQ(b->GetTypeId(), TypeId::XPlacedObjectMesh);
    // The name matches but "b" is a mesh, and both the name and the kind have to fit.
    EXPECT_EQ(m_root.FindObject("b", 0, TypeId::XLight), nullptr);
    // Like the walk, the lookup leaves the sub-manager out unless the flag is given.
    EXPECT_EQ(m_root.FindObject("s", 0, 0), nullptr);
    EXPECT_TRUE(m_root.FindObject("s", WALK_SUB_MANAGERS, 0));
    EXPECT_EQ(m_root.FindObject(nullptr, 0, 0), nullptr);
}

TEST_F(XObjectMgrTree, PathNamesJoinTheAncestorsOutermostFirst)
{
    char path[XSceneObject::kPathNameSize];
    EXPECT_STREQ(m_root.GetPathName(path), "root");
    EXPECT_STREQ(m_root.FindObject("b", 0, 0)->GetPathName(path), "root/box/b");
    EXPECT_STREQ(m_root.FindObject("s", WALK_SUB_MANAGERS, 0)->GetPathName(path), "root/spawned/s");
    char small[6];
    // Six bytes hold five characters and the terminator, so "root/box/b" is cut after the slash. A
    // path that is too long is shortened, not refused.
    EXPECT_STREQ(m_root.FindObject("b", 0, 0)->GetPathName(small, sizeof(small)), "root/");
}

TEST_F(XObjectMgrTree, AncestorsAreFoundByKindAndTheirVisibilityIsTested)
{
    XSceneObject* c = m_root.FindObject("c", 0, 0);
    EXPECT_EQ(c->FindParentOfType(TypeId::XContainer), m_root.FindObject("hidden", 0, 0));
    // A container is also a manager, so the search upward stops at the nearest match, "hidden",
    // and does not go on to the root.
    EXPECT_EQ(c->FindParentOfType(TypeId::XObjectMgr), m_root.FindObject("hidden", 0, 0));
    EXPECT_EQ(c->FindParentOfType(TypeId::XMenuScreen), nullptr);
    // The answer concerns the ancestors: "c" is visible itself, but its container is not.
    EXPECT_FALSE(c->AreParentsVisible());
    EXPECT_TRUE(m_root.FindObject("b", 0, 0)->AreParentsVisible());
}

TEST_F(XObjectMgrTree, DestroyingAChildUnlinksItAndLeavesObjectsOfOtherManagersAlone)
{
    XSceneObject* a = m_root.FindObject("a", 0, 0);
    XSceneObject* b = m_root.FindObject("b", 0, 0);
    // The parent of "b" is "box", so the root must neither unlink nor delete it.
    m_root.DestroyChild(b);   // not a child of root
    EXPECT_EQ(m_root.FindObject("b", 0, 0), b);
    // The pointer is dead after this call, so the check that follows looks the object up by name.
    a->DeleteSelf();
    EXPECT_EQ(m_root.FindObject("a", 0, 0), nullptr);
    // The root began with three direct children, "a", "box" and "hidden". Neither the sub-manager
    // nor the contents of containers are counted.
    EXPECT_EQ(m_root.GetChildCount(), 2);
}

TEST(XObjectMgr, ActivationResetsTheManagerThenActivatesEachChildInOrder)
{
    // Declared outside the block because the probes still write to it while the manager is being
    // destroyed.
    std::vector<std::string> calls;
    {
        XObjectMgr manager;
        manager.AddChild(Named(new XProbe(calls), "one"));
        manager.AddChild(Named(new XProbe(calls), "two"));
        // Leaves the manager in a state other than idle, so that the reset by activation can be
        // seen.
        manager.PushState(STATE_ATTACK);
        XSceneObject::ActivateObject(&manager);
        EXPECT_EQ(manager.GetCurrentState(), STATE_IDLE);
        // Each child resolves its links directly after its own activation, before the next sibling
        // is activated, so ResolveLinks cannot rely on later siblings being active.
        EXPECT_EQ(calls, (Names{"activate one", "resolve one", "activate two", "resolve two"}));
        calls.clear();

        // Hiding "two" keeps it from being drawn, but it is still deactivated below.
        manager.GetChildren().GetTail()->value->SetVisible(false);
        manager.SetupPrimitives();
        EXPECT_EQ(calls, Names{"draw one"});
        calls.clear();
        manager.Deactivate();
        EXPECT_EQ(calls, (Names{"deactivate one", "deactivate two"}));
        calls.clear();
    }
    // Destroying the manager deactivates each child again just before deleting it, so Deactivate
    // must tolerate a second call. One child is completely gone before the next is touched.
    EXPECT_EQ(calls, (Names{"deactivate one", "delete one", "deactivate two", "delete two"}));
}

TEST(XObjectMgr, ClearingChildrenCreatesNoSubManagerAndTheSubManagerIsMadeOnce)
{
    XObjectMgr manager;
    manager.AddChild(new XTestLight);
    manager.ClearChildren();
    EXPECT_EQ(manager.GetChildCount(), 0);
    // PeekSubMgr reports the sub-manager without creating one, which is why it is used for this
    // check.
    EXPECT_EQ(manager.PeekSubMgr(), nullptr);
    XObjectMgr* sub = manager.GetSubMgr();
    EXPECT_EQ(manager.GetSubMgr(), sub);
    EXPECT_EQ(sub->GetParentMgr(), &manager);
    // Clearing drops the sub-manager as well, so a pointer kept from GetSubMgr must not be used
    // afterwards.
    manager.ClearChildren();
    EXPECT_EQ(manager.PeekSubMgr(), nullptr);
}

TEST(XObjectMgr, ContainersAnswerWhetherTheirVisibilityChanged)
{
    XContainer container;
    EXPECT_TRUE(container.IsVisible());
    // The result tells whether the flag changed, not what it is now: visible to visible gives
    // false, visible to hidden gives true.
    EXPECT_FALSE(container.SetVisible(true));
    EXPECT_TRUE(container.SetVisible(false));
    EXPECT_FALSE(container.IsVisible());
    EXPECT_FALSE(container.SetVisible(false));
}

TEST(XObjectMgr, ContainersAndGroupsRunTheirEventPassWithoutBehaviour)
{
    XEngineClocks clocks;
    // The global points at a local object from here on, so the earlier pointer has to be put back
    // before the function returns.
    XEngineClocks* previous = std::exchange(g_pEngineClocks, &clocks);
    std::vector<int> fired;
    struct Callback : XTimerCallback {
        explicit Callback(std::vector<int>& f) : XTimerCallback(0.0f), fired(f) {}
        void Fire(XSceneObject*) override { fired.push_back(1); }
        std::vector<int>& fired;
    };
    XContainer container;
    XPlacedObjectGroup group;
    XObjectMgr plain;
    // The list type is written out because the three pointers have different types and share only
    // a base. None of the objects is given behaviour.
    for (XSceneObject* object : std::initializer_list<XSceneObject*>{&container, &group, &plain}) {
        object->AddTimedCallback(new Callback(fired));
        // Moves the clock on before each update, so the three updates run at ticks of their own.
        ++clocks.m_nTickCount;
        object->DoUpdate();
    }
    // Three callbacks were added but two fire: the container and the group run theirs, while the
    // plain manager without behaviour does not.
    EXPECT_EQ(fired.size(), 2u);
    g_pEngineClocks = previous;
}

using XBroadcast = XObjectMgrTree;

TEST_F(XBroadcast, ReachesVisibleObjectsWithBehaviourAndNeverSendsMessageZero)
{
    for (const char* name : {"a", "b", "c"})
        m_root.FindObject(name, 0, 0)->SetHasBehavior(true);
    // The delay of one second keeps the events queued, so the counts below show who was reached
    // without an update having to run.
    BroadcastEvent(m_root, MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 1.0f);
    EXPECT_EQ(m_root.FindObject("a", 0, 0)->GetDelayedEventCount(), 1);
    EXPECT_EQ(m_root.FindObject("b", 0, 0)->GetDelayedEventCount(), 1);
    EXPECT_EQ(m_root.FindObject("c", 0, 0)->GetDelayedEventCount(), 0);   // in a hidden container
    EXPECT_EQ(m_root.GetDelayedEventCount(), 0);                          // no behaviour
    // This message is dropped before it is queued, so the count of "a" stays at 1 from the first
    // broadcast.
    BroadcastEvent(m_root, MESSAGE_STATE_NONE, nullptr, nullptr, false, nullptr, 0.0f);
    EXPECT_EQ(m_root.FindObject("a", 0, 0)->GetDelayedEventCount(), 1);
}

// A modifier and an action with no operations of their own.
class XPlainModifier : public XDestructibleModifier {
public:
    // The caller gets a new object in its default state; there is nothing of its own to copy.
    XDestructibleModifier* Clone() const override { return new XPlainModifier; }
};
class XPlainAction : public XDestructibleAction {
public:
    XDestructibleAction* Clone() const override { return new XPlainAction; }
};

TEST(XRuleObjects, ABaseModifierLeavesDamageUnchanged)
{
    XPlainModifier modifier;
    XTestLight target;
    // A factor of 1 leaves a multiplied amount as it was. The base does not look at its arguments'
    // contents, so null is accepted for all three.
    EXPECT_EQ(modifier.GetDamageFactor(&target, nullptr, nullptr), 1.0f);
    EXPECT_EQ(modifier.GetDamageFactor(nullptr, nullptr, nullptr), 1.0f);
    EXPECT_EQ(modifier.GetTypeId(), TypeId::XDestructibleModifier);
}

TEST(XRuleObjects, ObjectNamesAreEmptyUntilSetAndNeverNull)
{
    XPlainAction action;
    EXPECT_STREQ(action.GetObjectName(), "");
    action.SetObjectName(nullptr);
    EXPECT_STREQ(action.GetObjectName(), "");
    action.SetObjectName("Explode");
    EXPECT_STREQ(action.GetObjectName(), "Explode");
    // The object name and the ordinary name are the same value seen through two getters.
    EXPECT_STREQ(action.GetName(), "Explode");
    EXPECT_EQ(action.GetTypeId(), TypeId::XDestructibleAction);
    action.Preload();
    // There is no result to compare: the base operations just have to accept null arguments and
    // return.
    action.Execute(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

namespace {

// A child that, when it is updated or deactivated, destroys other children of its manager
// (as a placed object deleting the objects attached to it does).
class XSiblingDestroyer : public XSceneObject {
public:
    // Plain pointers that are not owned. Each must still be alive when DestroyVictims runs.
    std::vector<XSceneObject*> victims;
    // Must be set before the first update or deactivation, since DestroyVictims uses it without a
    // null check.
    std::vector<std::string>* calls = nullptr;
    void Update() override { DestroyVictims("update "); }
    void Deactivate() override
    {
        XSceneObject::Deactivate();
        DestroyVictims("deactivate ");
    }

private:
    void DestroyVictims(const char* what)
    {
        calls->push_back(what + std::string(GetName()));
        std::vector<XSceneObject*> now;
        // The list is emptied before anything is deleted, so a later or nested call finds no
        // victims. The manager's destruction deactivates "first" once more, and without the swap
        // that would delete the same objects twice.
        now.swap(victims);
        for (XSceneObject* victim : now)
            victim->DeleteSelf();
    }
};

}  // namespace

TEST(XObjectMgr, AChildMayDestroyTheSiblingsTheWalkWouldVisitNext)
{
    struct Case {
        const char* name;
        bool byUpdate;
    } const cases[] = {{"update", true}, {"deactivate", false}};
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        // Made anew for each case and declared after the list, so its children can still record
        // their calls while it is destroyed.
        XObjectMgr manager;
        auto* first = new XSiblingDestroyer;
        first->SetName("first");
        first->calls = &calls;
        manager.AddChild(first);
        XSceneObject* second = Named(new XProbe(calls), "second");
        manager.AddChild(second);
        XSceneObject* third = Named(new XProbe(calls), "third");
        manager.AddChild(third);
        auto* fourth = new XSiblingDestroyer;
        fourth->SetName("fourth");
        fourth->calls = &calls;
        manager.AddChild(fourth);
        // The walk stands at "first" when these go, so a next pointer taken before the call would
        // lead to a deleted object. Losing the last child also changes where the walk ends.
        first->victims = {second, fourth};   // the next one and the last one
        if (c.byUpdate)
            manager.Update();
        else
            manager.Deactivate();
        // "first" and "third" remain of the four.
        EXPECT_EQ(manager.GetChildCount(), 2) << c.name;
        // The walk goes on at the third child and never reaches the destroyed fourth (whose
        // one deactivation is its destruction's).
        const std::string verb = c.byUpdate ? "update " : "deactivate ";
        ASSERT_FALSE(calls.empty()) << c.name;
        EXPECT_EQ(calls.front(), verb + "first") << c.name;
        // In the update case "fourth" does record a deactivation when it is destroyed, but the
        // verb counted is "update ", so the number is 0.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), verb + "fourth"), c.byUpdate ? 0 : 1) << c.name;
        if (!c.byUpdate) {
            // Shows that the walk reached "third". Checked for this case only, because the probe
            // does not record updates.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "deactivate third"), 1) << c.name;
        }
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "delete second"), 1) << c.name;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "delete fourth"), 0) << c.name;   // not a probe
    }
}
