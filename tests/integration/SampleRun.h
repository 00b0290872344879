#pragma once
// The whole program run headless on the built sample game: its loose files, or its archive
// tree (the data archive streamed on the loader and decompression threads).

#include "support/HeadlessRun.h"

#include <string>

struct SampleRun : HeadlessRun {
    explicit SampleRun(int frames, const char* step = "0.05", const char* tree = "loose") : HeadlessRun(frames, step)
    {
        workingFolder = std::string(QDV_SAMPLE_DIR) + "/" + tree;
        // The world's tests start in the Dock; the front end's own runs clear this.
        environment.Set("QDV_START_AREA", "Dock");
    }
};
