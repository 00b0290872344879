// The frame time of the sample game's first area at 1280x720: the engine's frame (the current
// camera's update, the world update, the view and the world render) drawn on the OpenGL
// backend through EGL without a display, against the same frames on the null backend, which
// is the engine's own cost. Each OpenGL frame ends with glFinish, so the driver's work (Mesa's
// software rasteriser) is counted. The ratio says how many times the engine's own cost a
// frame with its drawing takes.

#include "integration/SampleView.h"
#include "integration/SampleWorld.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "support/BaselineRatio.h"
#include "support/GLGraphics.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The dock entered and started at its start position, settled for a second of frames.
template <class Graphics>
struct DockFrames {
    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    TSampleWorld<SampleViewHost, Graphics> world;

    DockFrames()
    {
        if (!world.Graphics().Created() || !world.loaded) {
            std::fprintf(stderr, "the sample world did not start on this backend\n");
            std::exit(1);
        }
        world.LoadEffects();
        if (!world.Enter("Dock")) {
            std::fprintf(stderr, "the dock could not be entered\n");
            std::exit(1);
        }
        world.Scene().GetCurrentArea()->GetPositions().ApplyPosition(0);
        world.Step(30);
    }
};

void SampleFrame_Engine(benchmark::State& state)
{
    DockFrames<GLGraphics> dock;
    for (auto _ : state) {
        dock.world.Step(1);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void SampleFrame_Baseline(benchmark::State& state)
{
    DockFrames<NullGraphics> dock;
    for (auto _ : state)
        dock.world.Step(1);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(SampleFrame_Engine)->Name("SampleFrame/engine")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(SampleFrame_Baseline)->Name("SampleFrame/baseline")->Unit(benchmark::kMillisecond)->Repetitions(3);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
