/*
 * Exercises the reference count and its two hooks, the owning pointer TAutoPtr and the aligned
 * block holder. Recording reports what happens to it in a Hooks record that belongs to the test,
 * so the numbers can still be read after the object has been deleted.
 */
#include "core/XRefCounted.h"

#include "core/TAutoPtr.h"
#include "core/XAlignedBuffer.h"

#include <gtest/gtest.h>

namespace {

struct Hooks {
    int firstRefs = 0;
    int lastReleases = 0;
    int destroyed = 0;
};

class Recording : public XRefCounted {
public:
    Recording(Hooks& hooks, bool keepAlive) : m_hooks(hooks), m_keepAlive(keepAlive) {}
    ~Recording() override { ++m_hooks.destroyed; }

protected:
    void OnFirstRef() override { ++m_hooks.firstRefs; }
    void OnLastRelease() override
    {
        ++m_hooks.lastReleases;
        // The base hook deletes the object. Objects on the stack, or owned by a TAutoPtr,
        // therefore need keepAlive true. The counter is raised first because no member may be
        // touched after the deletion.
        if (!m_keepAlive)
            XRefCounted::OnLastRelease();
    }

private:
    Hooks& m_hooks;
    bool m_keepAlive;
};

TEST(XRefCounted, HooksRunOnTheFirstReferenceAndTheLastRelease)
{
    Hooks hooks;
    Recording object(hooks, true);
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.AddRef(), 1);
    EXPECT_EQ(object.AddRef(), 2);
    EXPECT_EQ(object.Release(), 1);
    EXPECT_EQ(object.Release(), 0);
    EXPECT_EQ(object.Release(), 0);  // already at 0: nothing
    EXPECT_EQ(hooks.firstRefs, 1);
    EXPECT_EQ(hooks.lastReleases, 1);
    object.AddRef();  // each step from 0 to 1 runs the hook again
    EXPECT_EQ(hooks.firstRefs, 2);
    object.Release();
}

TEST(XRefCounted, TheLastReleaseDeletesByDefault)
{
    Hooks hooks;
    auto* object = new Recording(hooks, false);
    object->AddRef();
    EXPECT_EQ(object->Release(), 0);
    // The object is gone by now; only hooks may be read.
    EXPECT_EQ(hooks.destroyed, 1);
}

TEST(XRefCounted, CopyStartsWithItsOwnCount)
{
    Hooks hooks;
    Recording a(hooks, true);
    a.AddRef();
    // The copy reports to the same Hooks, but starts at 0 although a stands at 1.
    Recording b(a);
    EXPECT_EQ(b.GetRefCount(), 0);
    b.AddRef();
    // The cast picks the base assignment, as the reference member leaves Recording without one of
    // its own.
    static_cast<XRefCounted&>(b) = a;  // assignment keeps each object's own count
    EXPECT_EQ(b.GetRefCount(), 1);
    a.Release();
    b.Release();
}

TEST(TAutoPtr, OwnsDeletesAndHandsOver)
{
    Hooks hooks;
    {
        TAutoPtr<XRefCounted> a(new Recording(hooks, true));
        TAutoPtr<XRefCounted> b(std::move(a));
        EXPECT_EQ(a.Get(), nullptr);
        EXPECT_TRUE(b);
        // The objects here have a count of 0, so the pointer must delete them directly and not
        // through Release.
        b.Reset(new Recording(hooks, true));  // deletes the first, through the virtual destructor
        EXPECT_EQ(hooks.destroyed, 1);
        XRefCounted* detached = b.Detach();
        EXPECT_FALSE(b);
        // After Detach the caller owns the object and has to delete it.
        delete detached;
        EXPECT_EQ(hooks.destroyed, 2);
        // A moved-from pointer can be filled again; the end of the scope deletes this third
        // object.
        a.Reset(new Recording(hooks, true));
    }
    EXPECT_EQ(hooks.destroyed, 3);
    TAutoPtr<int> plain(new int(5));
    EXPECT_EQ(*plain, 5);
}

TEST(XAlignedBuffer, HoldsOneAlignedBlock)
{
    XAlignedBuffer buffer;
    EXPECT_EQ(buffer.block, nullptr);
    void* block = buffer.Allocate(100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    buffer.ReleaseAlignedBuffer();
    EXPECT_EQ(buffer.block, nullptr);
    // Releasing an empty buffer does nothing, so a second call is allowed.
    buffer.ReleaseAlignedBuffer();
    buffer.Allocate(10);
}

} // namespace
