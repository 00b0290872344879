// The engine's start with the window: a resource manager that does not start stops it there,
// before the graphics device, the mesh table and the particle manager.
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "resources/XResourceMgr.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(EngineStart, AResourceManagerThatDoesNotStartStopsTheStart)
{
    XResourceMgr resources;
    XResourceMgr* const previous = std::exchange(g_pResourceMgr, &resources);
    ASSERT_TRUE(resources.Start(false));   // started already: the engine's start is refused
    {
        XEngineWin32 engine;
        EXPECT_FALSE(engine.InitWithWindow(XGraphicsWindow{{}, 640, 480}));
        EXPECT_EQ(g_pMeshTable, nullptr);
        EXPECT_EQ(g_pParticleMgr, nullptr);
        EXPECT_EQ(g_pGfxDevice, nullptr);
    }
    resources.Shutdown();
    g_pResourceMgr = previous;
}

} // namespace
