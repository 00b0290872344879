#pragma once
// The sample world's Dock entered for a benchmark at its start position (the rasteriser's
// threads then moved onto their own cores, when scripts/bench.sh names them), and frames stepped
// on it. A world that cannot start or enter the Dock ends the program: the numbers would mean
// nothing.

#include "camera/XAreaPositions.h"
#include "scene/XArea.h"
#include "support/RasteriserCores.h"
#include "support/GLGraphics.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

template <class World>
XArea& EnterDockForBenchmark(World& world)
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
    XArea& dock = *world.Scene().GetCurrentArea();
    XAreaPositions::Of(&dock)->ApplyPosition(0);
    // On OpenGL the context, and with it the rasteriser's threads, was made with the world.
    static bool told = false;
    if (const int moved = bench::PlaceRasteriserThreads(); moved > 0 && !told) {
        std::fprintf(stderr, "the rasteriser's %d threads run on cores %s\n", moved, std::getenv("QDV_BENCH_GL_CORES"));
        told = true;
    }
    return dock;
}

// One frame an iteration; on OpenGL each ends with glFinish, so the driver's work is counted.
template <class Graphics, class World>
void StepDockFrames(benchmark::State& state, World& world)
{
    for (auto _ : state) {
        world.Step(1);
        if constexpr (std::is_same_v<Graphics, GLGraphics>)
            glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}
