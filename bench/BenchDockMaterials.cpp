// The sample's Dock frame at 1280 x 720 with its four special materials (the harbour water, the
// glass pane, the mixed ground patch and the furred buoy) against the same frame with those four
// objects hidden: on the OpenGL backend through EGL (each frame ends with glFinish, so Mesa's
// software rasteriser and the water's and pane's back-buffer copies are counted), and on the
// null backend, the engine's own cost.

#include "integration/SampleView.h"
#include "integration/SampleWorld.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"
#include "support/BaselineRatio.h"
#include "support/GLGraphics.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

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
        if (!world.Graphics().Created() || !world.loaded) {
            std::fprintf(stderr, "the sample world did not start on this backend\n");
            std::exit(1);
        }
        world.LoadEffects();
        if (!world.Enter("Dock")) {
            std::fprintf(stderr, "the dock could not be entered\n");
            std::exit(1);
        }
        XArea* dock = world.Scene().GetCurrentArea();
        dock->GetPositions().ApplyPosition(0);
        for (const char* name : kMaterialObjects) {
            auto* placed = XCast<XPlacedObjectMesh>(dock->GetObjects().FindObject(name, 0, TypeId::XPlacedObjectMesh));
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
    for (auto _ : state) {
        dock.world.Step(1);
        if constexpr (std::is_same_v<Graphics, GLGraphics>)
            glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void WithMaterials(benchmark::State& state) { Run<GLGraphics>(state, true); }
void WithoutMaterials(benchmark::State& state) { Run<GLGraphics>(state, false); }
void WithMaterialsNull(benchmark::State& state) { Run<NullGraphics>(state, true); }
void WithoutMaterialsNull(benchmark::State& state) { Run<NullGraphics>(state, false); }

} // namespace

BENCHMARK(WithMaterials)->Name("DockMaterials/engine")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(WithoutMaterials)->Name("DockMaterials/baseline")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(WithMaterialsNull)->Name("DockMaterialsNull/engine")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(WithoutMaterialsNull)->Name("DockMaterialsNull/baseline")->Unit(benchmark::kMillisecond)->Repetitions(3);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
