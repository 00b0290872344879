/*
 * Runs the vertex and index buffer classes against a null graphics device and checks where appends
 * land, what the device buffers are created with, and how locks behave when a buffer is attached,
 * already locked or could not be created. Tests that need a device put NullGraphics on the stack
 * before the buffers, so the buffers are destroyed while the device still exists. The
 * immediate-mode classes are tested without a device, since their locks hand out a block of plain
 * memory.
 */
#include "render/XIndexBuffer.h"
#include "render/XVertexBuffer.h"

#include "support/NullGraphics.h"

#include <gtest/gtest.h>

TEST(XVertexBufferDynamic, LockAppendDiscardsOnlyWhenTheRangeDoesNotFit)
{
    NullGraphics null;
    struct Step {
        int bytes, alignment;
        bool wantData;
        int wantOffset, wantWriteOffset;
    };
    // One 1000-byte buffer, appended to in order.
    const Step steps[] = {
        {100, 1, true, 0, 100},     // the first append discards and starts at 0
        {800, 1, true, 100, 900},
        {99, 1, true, 900, 999},    // ends one byte short of the end: no discard
        {1, 1, true, 0, 1},         // would end exactly at the end: discards
        {19, 1, true, 1, 20},
        {10, 16, true, 32, 42},     // aligned up from 20 to 32
        {1001, 16, false, 0, 48},   // too large: only the alignment changes
        {952, 1, true, 0, 952},     // 48 + 952 reaches the end: discards
    };
    XVertexBufferDynamic buffer(1000);
    ASSERT_NE(buffer.GetD3DBuffer(), nullptr);
    EXPECT_EQ(buffer.GetD3DBuffer()->GetDesc().usage, 0x208u);
    EXPECT_EQ(buffer.GetD3DBuffer()->GetDesc().pool, GFX_POOL_DEFAULT);
    for (const Step& s : steps) {
        // Starting from -1 shows that LockAppend writes the offset even when it refuses: the
        // 1001-byte step returns null but still expects 0 here. Its write offset moves from 42 to
        // 48, the next multiple of 16.
        int offset = -1;
        void* data = buffer.LockAppend(s.bytes, offset, s.alignment);
        EXPECT_EQ(data != nullptr, s.wantData) << s.bytes;
        EXPECT_EQ(offset, s.wantOffset) << s.bytes;
        EXPECT_EQ(buffer.GetWriteOffset(), s.wantWriteOffset) << s.bytes;
        // Also runs after the refused append, when nothing is locked. It must leave the write
        // offset alone, because the next step counts on the 48 left behind.
        buffer.Unlock();
        EXPECT_FALSE(buffer.IsLocked());
    }
    // A whole-buffer lock moves the write offset past the end, so the next append discards.
    ASSERT_NE(buffer.Lock(), nullptr);
    buffer.Unlock();
    int offset = -1;
    // The last step left the write offset at 952, where 4 bytes would still fit, so an offset of 0
    // here comes from the whole-buffer lock in between.
    buffer.LockAppend(4, offset, 4);
    EXPECT_EQ(offset, 0);
    buffer.Unlock();
}

TEST(XVertexBuffer, StaticBuffersAreManagedAndWriteOnly)
{
    NullGraphics null;
    XVertexBuffer buffer(24, 10, true);
    EXPECT_EQ(buffer.GetSize(), 240);
    EXPECT_EQ(buffer.GetStride(), 24);
    const GfxBufferDesc desc = buffer.GetD3DBuffer()->GetDesc();
    EXPECT_EQ(desc.usage, GFX_USAGE_WRITEONLY);
    EXPECT_EQ(desc.pool, GFX_POOL_MANAGED);
    EXPECT_EQ(desc.size, 240u);
    {
        XVertexBufferLock lock(buffer);
        EXPECT_NE(lock.GetData(), nullptr);
        EXPECT_TRUE(buffer.IsLocked());
        EXPECT_EQ(buffer.Lock(), nullptr);  // already locked
    }
    EXPECT_FALSE(buffer.IsLocked());
    buffer.Unlock();  // nothing to unlock: nothing happens

    // An attached buffer belongs to the caller and survives the object.
    GfxVertexBuffer* outside = nullptr;
    ASSERT_EQ(g_pGfxDevice->CreateVertexBuffer(48, 0, 0, GFX_POOL_MANAGED, &outside), GFX_OK);
    {
        XVertexBuffer attached(24, 2, false);
        EXPECT_EQ(attached.GetD3DBuffer(), nullptr);
        EXPECT_EQ(attached.Lock(), nullptr);
        attached.Attach(outside);
        // Left locked on purpose: the end of this scope has to undo the lock, or the caller's own
        // lock further down would fail.
        EXPECT_NE(attached.Lock(), nullptr);
    }
    // The caller's single reference is left, so the object neither kept one of its own nor
    // released the caller's.
    EXPECT_EQ(outside->GetReferenceCount(), 1u);
    void* data = nullptr;
    EXPECT_EQ(outside->Lock(0, 0, &data, 0), GFX_OK);  // the object unlocked it when it went
    outside->Unlock();
    outside->Release();
}

TEST(XVertexBuffer, FailedCreationMakesEveryLockNull)
{
    NullGraphics null;
    // Has to be set before the constructors run, since they are what asks the device for the
    // buffers.
    null.Device().Settings().failResourceCreate = true;
    XVertexBuffer vertices(16, 4, true);
    XVertexBufferDynamic dynamic(256);
    XIndexBuffer indices(6, true);
    EXPECT_EQ(vertices.Lock(), nullptr);
    EXPECT_EQ(dynamic.Lock(), nullptr);
    int offset = -1;
    EXPECT_EQ(dynamic.LockAppend(16, offset, 4), nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(indices.Lock(), nullptr);
    EXPECT_FALSE(vertices.IsLocked() || dynamic.IsLocked() || indices.IsLocked());
}

TEST(XVertexBufferImmediateMode, LocksHandOutTheSameBlock)
{
    XVertexBufferImmediateMode vertices(32, 8);
    void* first = vertices.Lock();
    // Locking twice without an unlock gives the same pointer here, whereas the device-backed
    // buffer returns null for its second lock.
    EXPECT_EQ(vertices.Lock(), first);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    EXPECT_EQ(vertices.GetD3DBuffer(), nullptr);
    EXPECT_EQ(vertices.GetStride(), 32);
    vertices.Unlock();
    EXPECT_FALSE(vertices.IsLocked());
    EXPECT_EQ(vertices.Lock(), first);

    XIndexBufferImmediateMode indices(12);
    EXPECT_EQ(indices.GetSize(), 24);
    uint16_t* block = indices.Lock();
    EXPECT_EQ(indices.Lock(), block);
    indices.Unlock();
    EXPECT_FALSE(indices.IsLocked());
}

TEST(XIndexBuffer, StaticIndexBuffersAreSixteenBit)
{
    NullGraphics null;
    XIndexBuffer buffer(6, true);
    const GfxBufferDesc desc = buffer.GetD3DBuffer()->GetDesc();
    EXPECT_EQ(desc.format, GFX_FMT_INDEX16);
    EXPECT_EQ(desc.size, 12u);
    EXPECT_EQ(desc.pool, GFX_POOL_MANAGED);
    uint16_t* indices = buffer.Lock();
    ASSERT_NE(indices, nullptr);
    // The last of the six indices; at two bytes each they fill the 12 bytes exactly.
    indices[5] = 7;
    buffer.Unlock();
    null.Graphics().SetIndices(&buffer);
    EXPECT_EQ(null.Device().GetBoundIndices(), buffer.GetD3DBuffer());
}
