// The sample's Dock frame at 1280 x 720 with its four special materials (the harbour water, the
// glass pane, the mixed ground patch and the furred buoy) against the same frame with those four
// objects hidden: on the OpenGL backend through EGL (each frame ends with glFinish, so Mesa's
// software rasteriser and the water's and pane's back-buffer copies are counted), and on the
// null backend, the engine's own cost.

#include "integration/SampleView.h"
#include "integration/SampleWorld.h"
#include "objects/XObjectRegistry.h"
#include "scene/XPlacedObjectMesh.h"
#include "support/BaselineRatio.h"
#include "support/SampleDock.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kMaterialObjects[] = {"Harbour Water", "Glass Pane", "Ground Patch", "Buoy"};

template <class Graphics>
struct DockFrames {
    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    PublishedEffectView view;
    TSampleWorld<SampleViewHost, Graphics> world;

    explicit DockFrames(bool withMaterials)
    {
        XArea& dock = EnterDockForBenchmark(world);
        for (const char* name : kMaterialObjects) {
            auto* placed = XCast<XPlacedObjectMesh>(dock.GetObjects().FindObject(name, 0, TypeId::XPlacedObjectMesh));
            if (!placed) {
                std::fprintf(stderr, "the dock has no \"%s\"\n", name);
                std::exit(1);
            }
            if (!withMaterials)
                placed->SetVisible(false, true);
        }
        world.Step(30);
    }
    ~DockFrames() { XEffect::ReleaseAllEffects(); }
};

template <class Graphics>
void Run(benchmark::State& state, bool withMaterials)
{
    DockFrames<Graphics> dock(withMaterials);
    StepDockFrames<Graphics>(state, dock.world);
}

void WithMaterials(benchmark::State& state) { Run<GLGraphics>(state, true); }
void WithoutMaterials(benchmark::State& state) { Run<GLGraphics>(state, false); }
void WithMaterialsNull(benchmark::State& state) { Run<NullGraphics>(state, true); }
void WithoutMaterialsNull(benchmark::State& state) { Run<NullGraphics>(state, false); }

} // namespace

BENCHMARK(WithMaterials)->Name("DockMaterials/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WithoutMaterials)->Name("DockMaterials/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WithMaterialsNull)->Name("DockMaterialsNull/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(WithoutMaterialsNull)->Name("DockMaterialsNull/baseline")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
