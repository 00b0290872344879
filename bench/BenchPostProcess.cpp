// The sample's Dock frame at 1280 x 720 with the shadow maps, glow, depth of field and fake HDR
// on, against the same frame with them off: on the OpenGL backend through EGL (each frame ends
// with glFinish, so Mesa's software rasteriser is counted), and on the null backend, which is
// the engine's own cost. Each pass alone on OpenGL gives its share.

#include "camera/XAreaPositions.h"
#include "fx/XPostProcessMgr.h"
#include "integration/SampleView.h"
#include "integration/SampleWorld.h"
#include "objects/XObjectRegistry.h"
#include "support/BaselineRatio.h"
#include "support/SampleDock.h"

#include <cstring>

namespace {

// The view host with the world render's passes switched on or off.
struct PassHost : SampleViewHost {
    XPostProcessMgr* passes = nullptr;
    bool on = false;
    uint32_t only = ~0u;  // one pass kind alone, for its share

    bool GetPlayerOption(const char*) const override { return on; }
    bool GetCameraFlag(const char* key) const override
    {
        return on && (std::strcmp(key, "Cam.Glow.Enable") == 0 || std::strcmp(key, "Cam.Depth of Field.Enable") == 0 ||
                      std::strcmp(key, "Cam.HDR.Enable") == 0);
    }
    void RunRenderPass(RenderPass pass) override
    {
        if (!on || !passes || !g_pScene)
            return;
        if (only != ~0u && static_cast<uint32_t>(pass) != only &&
            !(only == PASS_DYNAMIC_SHADOW_MAP && pass == PASS_STATIC_SHADOW_MAP))
            return;
        passes->RunPass(*g_pScene, pass, XPostProcessCamera{});
    }
};

template <class Graphics>
struct DockFrames {
    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    // The engine's view of the frame, as the game publishes it: the effects take their fog,
    // shadow maps and glow range from it, and a glowing surface asks through it for the glow.
    PublishedEffectView view;
    TSampleWorld<PassHost, Graphics> world;
    XPostProcessMgr passes;

    explicit DockFrames(bool on, uint32_t only = ~0u)
    {
        passes.Install();
        world.host.passes = &passes;
        world.host.on = on;
        world.host.only = only;
        EnterDockForBenchmark(world);
        world.Step(30);
    }
    ~DockFrames()
    {
        XEffect::ReleaseAllEffects();
        passes.Uninstall();
    }
};

template <class Graphics>
void Run(benchmark::State& state, bool on, uint32_t only = ~0u)
{
    DockFrames<Graphics> dock(on, only);
    StepDockFrames<Graphics>(state, dock.world);
}

void PassesOn(benchmark::State& state) { Run<GLGraphics>(state, true); }
void PassesOff(benchmark::State& state) { Run<GLGraphics>(state, false); }
void PassesOnNull(benchmark::State& state) { Run<NullGraphics>(state, true); }
void PassesOffNull(benchmark::State& state) { Run<NullGraphics>(state, false); }
void OnlyShadows(benchmark::State& state) { Run<GLGraphics>(state, true, XSceneHost::PASS_DYNAMIC_SHADOW_MAP); }
void OnlyGlow(benchmark::State& state) { Run<GLGraphics>(state, true, XSceneHost::PASS_GLOW_PRE); }
void OnlyDepthOfField(benchmark::State& state) { Run<GLGraphics>(state, true, XSceneHost::PASS_DEPTH_OF_FIELD); }
void OnlyFakeHdr(benchmark::State& state) { Run<GLGraphics>(state, true, XSceneHost::PASS_FAKE_HDR); }

} // namespace

BENCHMARK(PassesOn)->Name("DockPasses/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOff)->Name("DockPasses/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOnNull)->Name("DockPassesNull/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(PassesOffNull)->Name("DockPassesNull/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(OnlyShadows)->Name("DockShadowMaps/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OnlyGlow)->Name("DockGlow/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OnlyDepthOfField)->Name("DockDepthOfField/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OnlyFakeHdr)->Name("DockFakeHdr/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOff)->Name("DockShadowMaps/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOff)->Name("DockGlow/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOff)->Name("DockDepthOfField/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassesOff)->Name("DockFakeHdr/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

QDV_BENCHMARK_MAIN_WITH_RATIOS()
