// Object handles: resolving while the object lives and after it is destroyed, ids reused under
// a new generation, objects built without a registry, and queued events that outlive the
// objects they name.
#include "ObjectModelTestClasses.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectHandle.h"
#include "objects/XObjectRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the sender and object of every event it handles.
class XEventWitness : public XSceneObject {
    QDV_DECLARE_EVENT_TABLE()

public:
    XEventWitness() { SetHasBehavior(true); }

    struct Seen {
        XSceneObject* sender;
        XSceneObject* object;
    };
    std::vector<Seen> seen;

private:
    bool OnAny(XSceneEvent& event)
    {
        if (event.message != MESSAGE_STATE_UPDATE)
            seen.push_back({event.sender, event.object});
        return false;
    }
};

QDV_EVENT_TABLE(XEventWitness, XSceneObject, QDV_ON_STATE(STATE_ANY_STATE, &XEventWitness::OnAny))

using XObjectHandles = XObjectModelTest;

TEST_F(XObjectHandles, AHandleResolvesWhileItsObjectLivesAndToNullAfter)
{
    auto object = std::make_unique<XTestPlaced>();
    const XObjectHandle handle = XObjectHandle::Of(object.get());
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(handle, object->GetHandle());
    EXPECT_EQ(handle.Resolve(), object.get());
    EXPECT_EQ(m_registry.Get().GetObjectCount(), 1);

    object.reset();
    EXPECT_EQ(handle.Resolve(), nullptr);
    EXPECT_EQ(m_registry.Get().GetObjectCount(), 0);

    // The id comes back for the next object, under a new generation: the old handle stays dead.
    XTestPlaced next;
    EXPECT_EQ(next.GetHandle().GetId(), handle.GetId());
    EXPECT_NE(next.GetHandle().GetGeneration(), handle.GetGeneration());
    EXPECT_EQ(handle.Resolve(), nullptr);
    EXPECT_EQ(next.GetHandle().Resolve(), &next);
}

TEST_F(XObjectHandles, TheStampChangesWhenAnObjectLeavesAndDiffersBetweenRegistries)
{
    XObjectRegistry& registry = m_registry.Get();
    const uint64_t start = registry.GetStamp();
    auto object = std::make_unique<XTestPlaced>();
    XTestPlaced kept;
    // Joining leaves every resolved handle good.
    EXPECT_EQ(registry.GetStamp(), start);
    object.reset();
    const uint64_t afterLeave = registry.GetStamp();
    EXPECT_NE(afterLeave, start);
    // A registry built where another one was still has a stamp of its own.
    uint64_t first = 0;
    {
        XObjectRegistry::Scope inner;
        first = inner.Get().GetStamp();
    }
    XObjectRegistry::Scope again;
    EXPECT_NE(again.Get().GetStamp(), first);
    EXPECT_NE(again.Get().GetStamp(), afterLeave);
}

TEST_F(XObjectHandles, NullAndForeignHandlesResolveToNull)
{
    XTestPlaced object;
    const XObjectHandle own = object.GetHandle();
    const XObjectHandle cases[] = {
        XObjectHandle(),                                    // null
        XObjectHandle(0, own.GetGeneration()),              // id 0 is null whatever the generation
        XObjectHandle(own.GetId() + 100, 1),                // past the table
        XObjectHandle(own.GetId(), own.GetGeneration() + 1) // a generation the id never had
    };
    for (const XObjectHandle& handle : cases)
        EXPECT_EQ(handle.Resolve(), nullptr) << handle.GetId() << "/" << handle.GetGeneration();
    EXPECT_EQ(XObjectHandle::Of(nullptr), XObjectHandle());
    EXPECT_EQ(XObjectHandle().ResolveAs<XTestMesh>(), nullptr);

    // Leaving with a handle that is not the object's own changes nothing.
    m_registry.Get().Leave(&object, cases[3]);
    EXPECT_EQ(own.Resolve(), &object);
}

TEST_F(XObjectHandles, ResolveAsAnswersOnlyForTheKind)
{
    XTestMesh mesh;
    EXPECT_EQ(mesh.GetHandle().ResolveAs<XTestMesh>(), &mesh);
    EXPECT_EQ(mesh.GetHandle().ResolveAs<XObjectMgr>(), nullptr);
}

TEST_F(XObjectHandles, AnObjectBuiltWithoutARegistryHasTheNullHandleAndQueuesNothing)
{
    XObjectRegistry* const published = std::exchange(g_pObjectRegistry, nullptr);
    {
        XEventWitness loose;
        EXPECT_TRUE(loose.GetHandle().IsNull());
        EXPECT_EQ(loose.PostDelayedEvent(MESSAGE_MOVE, nullptr, nullptr, false, nullptr, 0.0f), 0);
        EXPECT_EQ(loose.GetDelayedEventCount(), 0);
    }
    g_pObjectRegistry = published;
}

TEST_F(XObjectHandles, AQueuedEventDeliversNullForASenderOrObjectDestroyedMeanwhile)
{
    XEventWitness receiver;
    receiver.SetState(STATE_IDLE, false);
    auto sender = std::make_unique<XTestPlaced>();
    auto other = std::make_unique<XTestPlaced>();
    XTestPlaced survivor;
    receiver.PostDelayedEvent(MESSAGE_MOVE, sender.get(), nullptr, false, other.get(), 1.0f);
    receiver.PostDelayedEvent(MESSAGE_MOVE, &survivor, nullptr, false, &survivor, 1.0f);
    EXPECT_EQ(m_registry.Get().GetQueuedEventCount(), 2);
    receiver.seen.clear();

    sender.reset();
    other.reset();
    // A new object takes the freed ids; the event must not reach it either.
    XTestPlaced newcomer;
    NextUpdate(1.0f);
    receiver.DoUpdate();

    ASSERT_EQ(receiver.seen.size(), 2u);
    int nulls = 0, survivors = 0;
    for (const auto& seen : receiver.seen) {
        EXPECT_NE(seen.sender, &newcomer);
        EXPECT_NE(seen.object, &newcomer);
        nulls += seen.sender == nullptr && seen.object == nullptr;
        survivors += seen.sender == &survivor && seen.object == &survivor;
    }
    EXPECT_EQ(nulls, 1);
    EXPECT_EQ(survivors, 1);
    EXPECT_EQ(m_registry.Get().GetQueuedEventCount(), 0);
}

TEST_F(XObjectHandles, TheFrameStateCoversEveryLiveObjectsStatesAndQueuedEvents)
{
    const auto state = [this] {
        XFrameHasher hasher;
        m_registry.Get().AddFrameState(hasher);
        return hasher.GetValue();
    };
    XEventWitness first;
    auto second = std::make_unique<XEventWitness>();
    const uint64_t start = state();
    EXPECT_EQ(state(), start);

    first.PushState(STATE_ATTACK);
    const uint64_t pushed = state();
    EXPECT_NE(pushed, start);
    first.PostDelayedEvent(MESSAGE_MOVE, second.get(), nullptr, false, nullptr, 2.0f);
    const uint64_t queued = state();
    EXPECT_NE(queued, pushed);
    second->SetName("second");
    const uint64_t renamed = state();
    EXPECT_NE(renamed, queued);
    second.reset();
    EXPECT_NE(state(), renamed);
}

TEST_F(XObjectHandles, ARegistryScopePublishesItselfAndPutsThePreviousBack)
{
    XObjectRegistry* const outer = g_pObjectRegistry;
    {
        XObjectRegistry::Scope inner;
        EXPECT_EQ(g_pObjectRegistry, &inner.Get());
        XTestPlaced object;
        EXPECT_EQ(object.GetHandle().Resolve(), &object);
        EXPECT_EQ(inner.Get().GetObjectCount(), 1);
        EXPECT_EQ(m_registry.Get().GetObjectCount(), 0);
    }
    EXPECT_EQ(g_pObjectRegistry, outer);
}

}  // namespace
