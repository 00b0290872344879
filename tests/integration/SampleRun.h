#pragma once
// The whole program run headless on the built sample game: its loose files, or its archive
// tree (the data archive streamed on the loader and decompression threads).

#include "support/HeadlessRun.h"

#include <cstdio>
#include <fstream>
#include <string>

struct SampleRun : HeadlessRun {
    explicit SampleRun(int frames, const char* step = "0.05", const char* tree = "loose") : HeadlessRun(frames, step)
    {
        workingFolder = std::string(QDV_SAMPLE_DIR) + "/" + tree;
        // The world's tests start in the Dock; the front end's own runs clear this.
        environment.Set("QDV_START_AREA", "Dock");
    }

    // The presses of 'script', written as the run's input file, with Steam off, seed 7 and the
    // frame hash after each frame.
    void SetInputScript(const std::string& script)
    {
        environment.Set("QDV_STEAM", "0");
        environment.Set("QDV_SEED", "7");
        environment.Set("QDV_FRAME_HASH", "1");
        const std::string path = folder.Posix("input.txt");
        std::ofstream(path) << script;
        environment.Set("QDV_INPUT_SCRIPT", path);
    }

    // The frame in whose course 'line' was traced first (the frame hash line follows each
    // frame); 0 when it never was.
    int FrameOf(const std::string& line) const
    {
        int frame = 1;
        for (const std::string& read : trace) {
            int done = 0;
            if (std::sscanf(read.c_str(), "frame %d state", &done) == 1)
                frame = done + 1;
            else if (read == line)
                return frame;
        }
        return 0;
    }
};
