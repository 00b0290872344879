/*
 * Drives the null graphics backend through its device interface and checks what a caller can
 * observe: return codes, bound state, the call log and counters, and the bytes behind locked
 * resources. The fixture gives each test its own system and a device with a 32-bit back buffer and
 * a depth surface. Surfaces are written by clears, copies or locks and then read back through a
 * read-only lock, so a test sees stored bytes and not how or when they were written. Clears act on
 * whatever is bound, so a surface must be bound first and the former one put back before its last
 * reference goes.
 */
#include "platform/gfx/GfxDeviceNull.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A device on a null backend of the test's own.
class GfxDeviceNullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unchecked downcast holds because the Null backend is asked for here; another backend
        // would make it undefined behaviour.
        m_system = static_cast<GfxSystemNull*>(GfxSystem::Create(GfxBackend::Null, GfxBackendOptions{}));
        ASSERT_NE(m_system, nullptr);
        GfxPresentParameters parameters;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        parameters.enableAutoDepthStencil = true;
        parameters.autoDepthStencilFormat = GFX_FMT_D24S8;
        GfxDevice* device = nullptr;
        // A fatal assertion in SetUp makes the framework skip the test body, so tests may use the
        // device without checking it again.
        ASSERT_EQ(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &device), GFX_OK);
        m_device = static_cast<GfxDeviceNull*>(device);
    }
    void TearDown() override
    {
        // The device goes first, since it was created by the system deleted on the next line.
        GfxRelease(m_device);
        delete m_system;
    }

    // Every pixel's value of a 32-bit surface when all are one, else 0.
    static uint32_t Pixels(GfxSurface* s)
    {
        // The result is compared with the first pixel and drops to 0 on a mismatch, after which it
        // stays 0. A surface filled with 0 and a failed lock also give 0, so tests should expect a
        // non-zero value.
        const GfxSurfaceDesc desc = s->GetDesc();
        GfxLockedRect r;
        uint32_t first = 0;
        if (s->LockRect(r, nullptr, GFX_LOCK_READONLY) != GFX_OK)
            return 0u;
        std::memcpy(&first, r.bits, 4);
        for (uint32_t y = 0; y < desc.height; ++y)
            for (uint32_t x = 0; x < desc.width; ++x) {
                uint32_t v;
                // Rows are stepped by the pitch, which can exceed width * 4 when rows are padded.
                std::memcpy(&v, static_cast<const uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
                first = v == first ? first : 0;
            }
        s->UnlockRect();
        return first;
    }
    // The 4-byte texel at (x, y) of 's', 'missing' when it cannot be locked.
    template <class T>
    static T Texel(GfxSurface* s, int x, int y, T missing = T{})
    {
        // The copy length and the x * 4 offset below both assume 4-byte texels, so a type of
        // another size must not compile.
        static_assert(sizeof(T) == 4);
        GfxLockedRect r;
        // A caller whose texels may rightly be zero can pass a 'missing' value that no texel
        // holds, so a failed lock can't pass for data.
        T v = missing;
        if (s->LockRect(r, nullptr, GFX_LOCK_READONLY) == GFX_OK) {
            std::memcpy(&v, static_cast<const uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
            s->UnlockRect();
        }
        return v;
    }
    // Clears 's' (a target) to 'value' with the back buffer bound again after.
    void ClearTarget(GfxSurface* s, uint32_t value)
    {
        // GetRenderTarget hands out a reference, which keeps the old target alive while 's' is
        // bound and is given back at the end. Binding also resets the viewport to the size of 's',
        // so the clear isn't limited by the previous target's viewport.
        GfxSurface* back = nullptr;
        m_device->GetRenderTarget(0, &back);
        m_device->SetRenderTarget(0, s);
        m_device->Clear(GFX_CLEAR_TARGET, value, 1.0f, 0);
        m_device->SetRenderTarget(0, back);
        back->Release();
    }
    void Copy(GfxSurface* from, GfxSurface* to, const GfxRect* rect = nullptr)
    {
        // One rectangle serves both sides, so nothing is scaled; null means the whole surface. A
        // failed assertion here leaves only this helper: the test is marked failed but runs on.
        ASSERT_EQ(m_device->StretchRect(from, rect, to, rect, GFX_TEXF_POINT), GFX_OK);
    }

    // TearDown runs even when SetUp stops early, so both pointers must start out null rather than
    // indeterminate.
    GfxSystemNull* m_system = nullptr;
    GfxDeviceNull* m_device = nullptr;
};

} // namespace

TEST_F(GfxDeviceNullTest, TexturesKeepTheirContentsPerLevel)
{
    GfxTexture* texture = nullptr;
    // A level count of 0 asks for the full chain: the longer side halves 8, 4, 2, 1 while the
    // height stays at 1 once it gets there.
    ASSERT_EQ(m_device->CreateTexture(8, 2, 0, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // 8x2, 4x1, 2x1, 1x1
    GfxSurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(3, desc), GFX_OK);
    EXPECT_EQ(desc.width, 1u);
    EXPECT_EQ(desc.height, 1u);
    GfxLockedRect rect;
    ASSERT_EQ(texture->LockRect(1, rect, nullptr, 0), GFX_OK);
    GfxLockedRect again;
    // A level can be locked once at a time. The refused lock must not hand out a pointer, and the
    // first lock stays valid for the write below.
    EXPECT_EQ(texture->LockRect(1, again, nullptr, 0), GFX_E_INVALIDCALL);
    EXPECT_EQ(again.bits, nullptr);
    // Level 1 is 4 x 1 pixels of 4 bytes, so 16 bytes fill it exactly.
    std::memset(rect.bits, 0xAB, 16);
    EXPECT_EQ(texture->UnlockRect(1), GFX_OK);
    // Locks and unlocks pair up; an unlock without a lock is an error, not a no-op.
    EXPECT_EQ(texture->UnlockRect(1), GFX_E_INVALIDCALL);
    GfxSurface* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), GFX_OK);
    ASSERT_EQ(surface->LockRect(rect, nullptr, GFX_LOCK_READONLY), GFX_OK);
    // Byte 15 is the last of the level. Finding it through the surface shows that GetSurfaceLevel
    // gives a view of the texture's own storage.
    EXPECT_EQ(static_cast<uint8_t*>(rect.bits)[15], 0xAB);
    surface->UnlockRect();
    surface->Release();
    texture->Release();
}

TEST_F(GfxDeviceNullTest, CompressedSurfacesLockWholeBlocks)
{
    GfxTexture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(10, 6, 1, 0, GFX_FMT_DXT5, GFX_POOL_MANAGED, &texture), GFX_OK);
    GfxLockedRect rect;
    ASSERT_EQ(texture->LockRect(0, rect, nullptr, 0), GFX_OK);
    // DXT5 stores 4 x 4 pixel blocks of 16 bytes. A width of 10 needs 3 blocks, the last partly
    // used, so the pitch is 48 bytes per row of blocks.
    EXPECT_EQ(rect.pitch, 3 * 16);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(GfxDeviceNullTest, BuffersLockRangesAndRefuseOverruns)
{
    GfxVertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(100, GFX_USAGE_WRITEONLY, 0, GFX_POOL_MANAGED, &buffer), GFX_OK);
    void* data = nullptr;
    // 90 + 11 = 101 passes the end of the 100-byte buffer by one, while 90 + 10 below ends exactly
    // on it and is accepted.
    EXPECT_EQ(buffer->Lock(90, 11, &data, 0), GFX_E_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(buffer->Lock(90, 10, &data, GFX_LOCK_NOOVERWRITE), GFX_OK);
    EXPECT_EQ(buffer->Unlock(), GFX_OK);
    buffer->Release();
    GfxIndexBuffer* indices = nullptr;
    // An index buffer takes only an index format, so a colour format is refused and there is
    // nothing to release.
    EXPECT_EQ(m_device->CreateIndexBuffer(8, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &indices), GFX_E_INVALIDCALL);
}

TEST_F(GfxDeviceNullTest, CountsAndLogsCallsAndClearsItsTargets)
{
    m_device->EnableLog(true);
    m_device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    m_device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0xFF336699, 1.0f, 0);
    EXPECT_EQ(m_device->CallCount(GfxNullCall::SetRenderState), 1u);
    EXPECT_EQ(m_device->GetRenderStateValue(GFX_RS_ALPHABLENDENABLE), 1u);
    // Two entries are the render state and the clear: neither the set-up calls nor the queries
    // just above add one.
    ASSERT_EQ(m_device->GetLog().size(), 2u);
    // An entry is the call's name followed by its arguments, with the state written as its number.
    EXPECT_EQ(m_device->GetLog()[0], "SetRenderState 27 1");

    GfxSurface* target = nullptr;
    ASSERT_EQ(m_device->GetRenderTarget(0, &target), GFX_OK);
    GfxLockedRect rect;
    ASSERT_EQ(target->LockRect(rect, nullptr, 0), GFX_OK);
    uint32_t pixel;
    std::memcpy(&pixel, rect.bits, 4);
    EXPECT_EQ(pixel, 0xFF336699u);
    target->UnlockRect();
    target->Release();
    GfxSurface* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), GFX_OK);
    ASSERT_EQ(depth->LockRect(rect, nullptr, 0), GFX_OK);
    std::memcpy(&pixel, rect.bits, 4);
    // Depth sits in the upper 24 bits and stencil in the low 8: depth 1.0 gives 0xFFFFFF and
    // stencil 0 gives 00.
    EXPECT_EQ(pixel, 0xFFFFFF00u);
    depth->UnlockRect();
    depth->Release();
}

TEST_F(GfxDeviceNullTest, UserMemoryDrawsUnbindStreamZero)
{
    GfxVertexBuffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(64, 0, 0, GFX_POOL_MANAGED, &buffer), GFX_OK);
    m_device->SetStreamSource(0, buffer, 0, 16);
    m_device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    EXPECT_EQ(m_device->GetBoundStream(0).buffer, buffer);
    // Three vertices of four floats each match the 16-byte stride: 12 bytes of position and 4 of
    // diffuse colour.
    const float vertices[12] = {};
    EXPECT_EQ(m_device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, vertices, 16), GFX_E_INVALIDCALL);  // no scene
    m_device->BeginScene();
    EXPECT_EQ(m_device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, vertices, 16), GFX_OK);
    m_device->EndScene();
    EXPECT_EQ(m_device->GetBoundStream(0).buffer, nullptr);
    // The draw refused outside a scene still counts as a draw, but its triangle isn't added to the
    // primitive count.
    EXPECT_EQ(m_device->DrawCount(), 2u);
    EXPECT_EQ(m_device->PrimitiveCount(), 1u);
    buffer->Release();
}

TEST_F(GfxDeviceNullTest, FailsCreationWhenTold)
{
    // Set only now, because the fixture's own device had to be created first.
    m_device->Settings().failResourceCreate = true;
    GfxTexture* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture),
              GFX_E_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    m_system->Settings().failDeviceCreate = true;
    GfxDevice* device = nullptr;
    EXPECT_FALSE(GfxSucceeded(m_system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, {}, &device)));
    // No system exists yet whose settings could be changed, so this failure has to be asked for in
    // the creation options.
    GfxBackendOptions failing;
    failing.null.failSystemCreate = true;
    EXPECT_EQ(GfxSystem::Create(GfxBackend::Null, failing), nullptr);

    // The settings travel with the system and its devices: a fresh system creates again.
    GfxSystem* fresh = GfxSystem::Create(GfxBackend::Null, GfxBackendOptions{});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->CreateDevice(0, GFX_DEVTYPE_HAL, 0, {}, &device), GFX_OK);
    GfxRelease(device);
    delete fresh;
}

TEST_F(GfxDeviceNullTest, DeclarationsNeedTheirEndMarker)
{
    const GfxVertexElement elements[] = {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}, kGfxDeclEnd};
    GfxVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &declaration), GFX_OK);
    uint32_t count = 0;
    declaration->GetElements(count);
    // The count includes the end marker: one element plus kGfxDeclEnd.
    EXPECT_EQ(count, 2u);
    declaration->Release();
    std::vector<GfxVertexElement> endless(80, elements[0]);
    // Creation receives a pointer without a length, so the marker is its only sign of the end. It
    // has to give up within these 80 elements, or it would read past the vector.
    EXPECT_EQ(m_device->CreateVertexDeclaration(endless.data(), &declaration), GFX_E_INVALIDCALL);
}

TEST_F(GfxDeviceNullTest, ClearsGoToTheBoundRenderTarget)
{
    GfxSurface* target = nullptr;
    GfxSurface* depth = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(16, 8, GFX_FMT_R32F, &target), GFX_OK);
    ASSERT_EQ(m_device->CreateDepthStencilSurface(16, 8, GFX_FMT_D24S8, &depth), GFX_OK);
    GfxSurface* backBuffer = nullptr;
    m_device->GetRenderTarget(0, &backBuffer);
    m_device->SetRenderTarget(0, target);
    m_device->SetDepthStencilSurface(depth);
    GfxViewport viewport;
    m_device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 16u);  // a new target resets the viewport to its size
    // 0x3F800000 is the bit pattern of 1.0f; the clear value is stored in an R32F target as raw
    // bits, not converted as a colour.
    m_device->Clear(GFX_CLEAR_TARGET, 0x3F800000u, 1.0f, 0);
    GfxLockedRect rect;
    ASSERT_EQ(target->LockRect(rect, nullptr, 0), GFX_OK);
    float value;
    // Row 7, column 15 is the last pixel of the 16 x 8 target, so a clear that stops short is
    // noticed.
    std::memcpy(&value, static_cast<uint8_t*>(rect.bits) + 7 * rect.pitch + 15 * 4, 4);
    EXPECT_EQ(value, 1.0f);
    target->UnlockRect();
    m_device->SetRenderTarget(0, backBuffer);
    // Slot 0 must always have a target; null is refused there.
    EXPECT_EQ(m_device->SetRenderTarget(0, nullptr), GFX_E_INVALIDCALL);
    // Release returns the references left. Binding took one for the device, and rebinding the back
    // buffer gave it up, so the test's was the last.
    EXPECT_EQ(target->Release(), 0u);  // the device let go of it
    backBuffer->Release();
    depth->Release();
}

TEST_F(GfxDeviceNullTest, AClearFillsEveryPixelOfTargetsOfEachUnitSize)
{
    // Values are the raw bits of a pixel in its own format. Reading 0xF81F as a 32-bit colour and
    // converting it would store 0x07C3 instead.
    const struct {
        GfxFormat format;
        uint32_t value;
        uint32_t bytes;
    } cases[] = {{GFX_FMT_R5G6B5, 0xF81Fu, 2}, {GFX_FMT_A8R8G8B8, 0xFF102030u, 4}, {GFX_FMT_R32F, 0x3F800000u, 4}};
    GfxSurface* backBuffer = nullptr;
    m_device->GetRenderTarget(0, &backBuffer);
    for (const auto& c : cases) {
        GfxSurface* target = nullptr;
        ASSERT_EQ(m_device->CreateRenderTarget(13, 5, c.format, &target), GFX_OK) << c.format;
        m_device->SetRenderTarget(0, target);
        m_device->Clear(GFX_CLEAR_TARGET, c.value, 1.0f, 0);
        GfxLockedRect rect;
        ASSERT_EQ(target->LockRect(rect, nullptr, GFX_LOCK_READONLY), GFX_OK);
        int wrong = 0;
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 13; ++x) {
                // Must start at zero: the 2-byte format fills only half of it, and the comparison
                // takes in all four bytes.
                uint32_t pixel = 0;
                std::memcpy(&pixel, static_cast<const uint8_t*>(rect.bits) + y * rect.pitch + x * c.bytes, c.bytes);
                wrong += pixel != c.value;
            }
        EXPECT_EQ(wrong, 0) << c.format;
        target->UnlockRect();
        // The target is unbound before its release, so the device keeps no reference to it into
        // the next case.
        m_device->SetRenderTarget(0, backBuffer);
        target->Release();
    }
    backBuffer->Release();
}

TEST_F(GfxDeviceNullTest, CopiesOfOneSizeAndFormatKeepTheirBytes)
{
    // Float texels would lose their precision through an 8-bit colour; a device copy keeps them.
    GfxSurface* source = nullptr;
    GfxSurface* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(6, 4, GFX_FMT_R32F, &source), GFX_OK);
    ASSERT_EQ(m_device->CreateRenderTarget(6, 4, GFX_FMT_R32F, &target), GFX_OK);
    // The stored values are all positive, so -1 can only mean that the lock failed.
    const auto texel = [](GfxSurface* s, int x, int y) { return Texel<float>(s, x, y, -1.0f); };
    GfxLockedRect rect;
    ASSERT_EQ(source->LockRect(rect, nullptr, 0), GFX_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Each texel gets its own multiple, from 1 at (0, 0) to 24 at (5, 3), so a misplaced
            // copy shows up. The checks can compare floats exactly because they repeat this
            // multiplication.
            const float v = 0.123457f * static_cast<float>(1 + x + 6 * y);
            std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * 4, &v, 4);
        }
    source->UnlockRect();

    ASSERT_EQ(m_device->StretchRect(source, nullptr, target, nullptr, GFX_TEXF_POINT), GFX_OK);
    EXPECT_EQ(texel(target, 5, 3), 0.123457f * 24.0f);
    // a 2 x 2 corner copied into the middle of the other
    const GfxRect corner{0, 0, 2, 2}, middle{2, 1, 4, 3};
    // Right and bottom edges are exclusive. Texel (1, 1), multiple 1 + 1 + 6 = 8, moves by (2, 1)
    // to (3, 2); the source's own (1, 1) lies left of the rectangle and keeps its 8.
    ASSERT_EQ(m_device->StretchRect(target, &corner, source, &middle, GFX_TEXF_POINT), GFX_OK);
    EXPECT_EQ(texel(source, 2, 1), 0.123457f * 1.0f);
    EXPECT_EQ(texel(source, 3, 2), 0.123457f * 8.0f);
    EXPECT_EQ(texel(source, 1, 1), 0.123457f * 8.0f) << "outside the target rectangle nothing changes";
    // a rectangle that leaves the surface is refused, as before
    const GfxRect outside{4, 2, 8, 4};
    // The right edge 8 passes the width of 6, though the bottom edge 4 just fits.
    EXPECT_EQ(m_device->StretchRect(source, &outside, target, &outside, GFX_TEXF_POINT), GFX_E_INVALIDCALL);
    source->Release();
    target->Release();
}

TEST_F(GfxDeviceNullTest, AWholeCopyKeepsItsBytesWhicheverSurfaceIsWrittenNext)
{
    // Whole copies share their bytes until one side is written: every write, by a clear or a
    // lock, must reach only the surface written, however the copies were chained.
    GfxSurface* surfaces[3] = {};  // a source and two copies of it
    for (GfxSurface*& s : surfaces)
        ASSERT_EQ(m_device->CreateRenderTarget(5, 3, GFX_FMT_A8R8G8B8, &s), GFX_OK);
    GfxSurface* const source = surfaces[0];
    const auto poke = [](GfxSurface* s, uint32_t value) {
        // writes every pixel through a lock
        GfxLockedRect r;
        // No read-only flag, so this lock counts as a write and has to part the surface from any
        // copy sharing its bytes.
        ASSERT_EQ(s->LockRect(r, nullptr, 0), GFX_OK);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, &value, 4);
        s->UnlockRect();
    };

    ClearTarget(source, 0x11111111u);
    Copy(source, surfaces[1]);
    ClearTarget(source, 0x22222222u);
    EXPECT_EQ(Pixels(surfaces[1]), 0x11111111u) << "a clear of the source after the copy";
    EXPECT_EQ(Pixels(source), 0x22222222u);

    // each frame's pattern: the source copied into both, then cleared (into the bytes a copy let go)
    for (uint32_t frame = 3; frame < 6; ++frame) {
        Copy(source, surfaces[1]);
        Copy(source, surfaces[2]);
        // The value the source had before this frame's clear: 0x22222222 in the first round, then
        // 0x33333333 and 0x44444444. After the loop the source holds 5 * 0x11111111 = 0x55555555.
        const uint32_t copied = Pixels(source);
        ClearTarget(source, frame * 0x11111111u);
        EXPECT_EQ(Pixels(surfaces[1]), copied) << frame;
        EXPECT_EQ(Pixels(surfaces[2]), copied) << frame;
        EXPECT_EQ(Pixels(source), frame * 0x11111111u) << frame;
    }

    Copy(source, surfaces[1]);
    // Copying from a copy puts three surfaces on the same bytes. Writing the middle one first,
    // then the source, checks that each write leaves the remaining sharers alone.
    Copy(surfaces[1], surfaces[2]);
    poke(surfaces[1], 0x77777777u);
    EXPECT_EQ(Pixels(source), 0x55555555u) << "a locked write into a copy";
    EXPECT_EQ(Pixels(surfaces[2]), 0x55555555u) << "a locked write into a copy of a copy";
    poke(source, 0x88888888u);
    EXPECT_EQ(Pixels(surfaces[2]), 0x55555555u) << "a locked write into the source";
    EXPECT_EQ(Pixels(surfaces[1]), 0x77777777u);

    for (GfxSurface* s : surfaces)
        s->Release();
}

TEST_F(GfxDeviceNullTest, AClearNotYetReadIsWhatEveryLaterReadAndCopySees)
{
    // A clear reaches the bytes only when they are next read or written: clears, whole copies
    // (which share the bytes) and copies back onto shared bytes in between must leave each
    // surface as if every clear had been written at once.
    GfxSurface* a = nullptr;
    GfxSurface* b = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(5, 3, GFX_FMT_A8R8G8B8, &a), GFX_OK);
    ASSERT_EQ(m_device->CreateRenderTarget(5, 3, GFX_FMT_A8R8G8B8, &b), GFX_OK);
    const auto texel = [](GfxSurface* s, int x, int y) { return Texel<uint32_t>(s, x, y); };

    ClearTarget(a, 0x11111111u);
    ClearTarget(a, 0x22222222u);
    // Nothing has read 'a' yet, so the copy must carry the pending second clear along, and the
    // clear after it must not reach 'b'.
    Copy(a, b);
    ClearTarget(a, 0x33333333u);
    EXPECT_EQ(Pixels(b), 0x22222222u) << "a copy of a clear not yet written";
    EXPECT_EQ(Pixels(a), 0x33333333u) << "the later of two clears";

    Copy(a, b);
    ClearTarget(b, 0x44444444u);
    // Both surfaces may still share bytes here, with a clear pending on 'b' alone. Skipping the
    // copy because the bytes are already shared would leave that clear to come out later as
    // 0x44444444.
    Copy(a, b);
    EXPECT_EQ(Pixels(b), 0x33333333u) << "a copy onto the bytes the target shares wins over its clear";
    ClearTarget(b, 0x55555555u);
    EXPECT_EQ(Pixels(a), 0x33333333u) << "a clear of the copy";
    EXPECT_EQ(Pixels(b), 0x55555555u);

    ClearTarget(a, 0x66666666u);
    const GfxRect part{1, 1, 3, 2};
    // The rectangle covers just (1, 1) and (2, 1). The pending clear of 'a' has to be applied
    // before those pixels are taken, and the rest of 'b' keeps its 0x55555555.
    Copy(a, b, &part);
    EXPECT_EQ(texel(b, 1, 1), 0x66666666u) << "a part of a cleared surface";
    EXPECT_EQ(texel(b, 2, 1), 0x66666666u);
    EXPECT_EQ(texel(b, 0, 0), 0x55555555u);
    EXPECT_EQ(texel(b, 3, 1), 0x55555555u);
    a->Release();
    b->Release();

    // Depth surfaces the same way: a cleared depth copied whole before anything read it.
    GfxSurface* depth = nullptr;
    GfxSurface* depthCopy = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilSurface(4, 2, GFX_FMT_D24S8, &depth), GFX_OK);
    ASSERT_EQ(m_device->CreateDepthStencilSurface(4, 2, GFX_FMT_D24S8, &depthCopy), GFX_OK);
    GfxSurface* backDepth = nullptr;
    m_device->GetDepthStencilSurface(&backDepth);
    m_device->SetDepthStencilSurface(depth);
    m_device->Clear(GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0, 1.0f, 0x12);
    Copy(depth, depthCopy);
    // Depth 0.0 with stencil 0x34 gives 0x00000034, while the copy taken before keeps 0xFFFFFF12
    // from depth 1.0 and stencil 0x12.
    m_device->Clear(GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0, 0.0f, 0x34);
    m_device->SetDepthStencilSurface(backDepth);
    EXPECT_EQ(Pixels(depthCopy), 0xFFFFFF12u);
    EXPECT_EQ(Pixels(depth), 0x34u);
    backDepth->Release();
    depth->Release();
    depthCopy->Release();
}

TEST_F(GfxDeviceNullTest, AClearUnderALockReachesTheBytesAtOnce)
{
    // Writes made through a lock after a clear of the locked target stay.
    GfxSurface* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(4, 2, GFX_FMT_A8R8G8B8, &target), GFX_OK);
    GfxLockedRect rect;
    ASSERT_EQ(target->LockRect(rect, nullptr, 0), GFX_OK);
    // The clear comes while 'rect' is still in use. It must write through to the same memory: put
    // off until the unlock or a later read, it would wipe the pixel poked at (2, 1), and moved to
    // new storage it would leave the pointer stale.
    ClearTarget(target, 0x01010101u);
    const uint32_t poked = 0x7F7F7F7Fu;
    std::memcpy(static_cast<uint8_t*>(rect.bits) + rect.pitch + 2 * 4, &poked, 4);
    target->UnlockRect();
    EXPECT_EQ(Texel<uint32_t>(target, 2, 1), poked);
    EXPECT_EQ(Texel<uint32_t>(target, 0, 0), 0x01010101u);
    target->Release();
}

TEST_F(GfxDeviceNullTest, AClearLeavesTheRowPaddingOfItsTarget)
{
    // Padded rows (a driver's pitch) keep their padding bytes through clears, written or not.
    m_device->Settings().rowPadding = 8;
    GfxTexture* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(5, 3, 1, GFX_USAGE_RENDERTARGET, GFX_FMT_A8R8G8B8, GFX_POOL_DEFAULT, &texture),
              GFX_OK);
    GfxSurface* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), GFX_OK);
    GfxLockedRect rect;
    ASSERT_EQ(target->LockRect(rect, nullptr, 0), GFX_OK);
    ASSERT_EQ(rect.pitch, 5 * 4 + 8);
    for (int y = 0; y < 3; ++y)
        std::memset(static_cast<uint8_t*>(rect.bits) + y * rect.pitch + 5 * 4, 0xAB, 8);
    target->UnlockRect();
    ClearTarget(target, 0x01020304u);
    // The first clear is replaced before anything reads it, so both a dropped and a written clear
    // are covered. Filling pitch * height bytes in one run would overwrite the 0xAB marks.
    ClearTarget(target, 0x0A0B0C0Du);
    EXPECT_EQ(Pixels(target), 0x0A0B0C0Du);
    ASSERT_EQ(target->LockRect(rect, nullptr, GFX_LOCK_READONLY), GFX_OK);
    int padding = 0;
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 8; ++i)
            padding += static_cast<const uint8_t*>(rect.bits)[y * rect.pitch + 5 * 4 + i] == 0xAB;
    EXPECT_EQ(padding, 3 * 8);
    target->UnlockRect();
    target->Release();
    texture->Release();
}

TEST_F(GfxDeviceNullTest, TheScissorRectangleIsKeptLoggedAndResetWithTheTarget)
{
    GfxRect rect;
    ASSERT_EQ(m_device->GetScissorRect(rect), GFX_OK);
    // Unlike GetRenderTarget, this getter's result is not released here.
    const GfxSurfaceDesc back = m_device->GetCurrentRenderTarget()->GetDesc();
    EXPECT_EQ(rect, (GfxRect{0, 0, static_cast<int32_t>(back.width), static_cast<int32_t>(back.height)}));

    m_device->EnableLog(true);
    EXPECT_EQ(m_device->SetScissorRect({10, 20, 30, 40}), GFX_OK);
    // Left 30 lies beyond right 10, and in the next call top 40 lies below bottom 20. Equal edges
    // are still accepted.
    EXPECT_EQ(m_device->SetScissorRect({30, 20, 10, 40}), GFX_E_INVALIDCALL);
    EXPECT_EQ(m_device->SetScissorRect({10, 40, 30, 20}), GFX_E_INVALIDCALL);
    EXPECT_EQ(m_device->SetScissorRect({5, 5, 5, 5}), GFX_OK) << "an empty rectangle is a rectangle";
    // Refused calls are logged and counted like accepted ones, hence four for two of each.
    ASSERT_EQ(m_device->GetLog().size(), 4u);
    EXPECT_EQ(m_device->GetLog()[0], "SetScissorRect 10 20 30 40");
    EXPECT_EQ(m_device->CallCount(GfxNullCall::SetScissorRect), 4u);
    m_device->GetScissorRect(rect);
    EXPECT_EQ(rect, (GfxRect{5, 5, 5, 5}));

    // A new render target brings the whole target back.
    GfxSurface* target = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(64, 32, GFX_FMT_A8R8G8B8, &target), GFX_OK);
    // Binding replaces the 5, 5, 5, 5 set above, so a scissor rectangle has to be set after the
    // target it is meant for.
    ASSERT_EQ(m_device->SetRenderTarget(0, target), GFX_OK);
    m_device->GetScissorRect(rect);
    EXPECT_EQ(rect, (GfxRect{0, 0, 64, 32}));
    // The target is still bound, so the device's own reference outlasts this one.
    GfxRelease(target);
}
