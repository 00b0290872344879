// While a save or load waits, the screen stays alive: the controls are polled and a frame is
// drawn in the waiting colour with the interface over it, then shown.
#include "PublishedGameManagers.h"
#include "app/XEngineWin32.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UserDataWaitCallback, DrawsOneFrameInTheWaitingColourAndShowsIt)
{
    NullGraphics graphics(64, 36);
    ASSERT_TRUE(graphics.Created());
    PublishedGameManagers managers;
    GfxDeviceNull& device = graphics.Device();
    const uint32_t clears = device.CallCount(GfxNullCall::Clear);
    const uint32_t presents = device.CallCount(GfxNullCall::Present);

    UserDataWaitCallback();

    EXPECT_EQ(device.CallCount(GfxNullCall::Clear), clears + 1);
    EXPECT_EQ(device.CallCount(GfxNullCall::Present), presents + 1);
    EXPECT_EQ(device.CallCount(GfxNullCall::BeginScene), device.CallCount(GfxNullCall::EndScene));
    GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(device.GetRenderTarget(0, &backBuffer), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(backBuffer->LockRect(locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const uint8_t*>(locked.bits) + 17 * locked.pitch + 4 * 30, 4);
    backBuffer->UnlockRect();
    backBuffer->Release();
    EXPECT_EQ(pixel, 0xFF8080FFu);
}
