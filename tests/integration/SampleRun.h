#pragma once
// The whole program run headless on the built sample game: its loose files, or its archive
// tree (the data archive streamed on the loader and decompression threads).

#include "integration/ProgramPicture.h"
#include "integration/SampleTreeLinks.h"
#include "support/HeadlessRun.h"

#include <gtest/gtest.h>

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

    // Runs on the run's own links to its tree, with the profile 'name' (or none): see
    // LinkSampleTree.
    void LinkTree(const char* name = "Player")
    {
        const std::string root = folder.Posix("data");
        LinkSampleTree(workingFolder, root, name);
        workingFolder = root;
    }

    // The presses of 'script', written as the run's input file, with Steam off, seed 7 and the
    // frame hash after each frame.
    void SetInputScript(const std::string& script)
    {
        environment.Set("QDV_STEAM", "0");
        environment.Set("QDV_FRAME_HASH", "1");
        UseInput(script);
    }

    // Runs the program on OpenGL without a display (EGL), seed 7, fed 'script', with the rest of
    // its options as this run's environment holds them, and returns the picture of its last
    // frame. A run that fails, starts without OpenGL or writes no 1280 x 720 picture fails the
    // test with the program's trace, and the picture is empty: callers check HasFatalFailure.
    WrittenPicture DrawPicture(const std::string& script)
    {
        environment.Set("QDV_GRAPHICS", "gl");
        environment.Set("QDV_PICTURE", folder.Posix("picture.tga"));
        UseInput(script);
        Run();
        WrittenPicture picture;
        [&] {
            ASSERT_EQ(exitCode, 0) << TraceText();
            ASSERT_FALSE(Lines("graphics: OpenGL").empty()) << "OpenGL did not start through EGL\n" << TraceText();
            ASSERT_TRUE(picture.Read(folder.Posix("picture.tga"))) << "no picture\n" << TraceText();
            ASSERT_EQ(picture.width, 1280u);
            ASSERT_EQ(picture.height, 720u);
        }();
        if (::testing::Test::HasFatalFailure())
            picture = {};
        return picture;
    }

    // After DrawPicture: the picture of a frame listed in QDV_PICTURE_FRAMES.
    WrittenPicture FramePicture(int frame) const
    {
        WrittenPicture picture;
        const std::string path = folder.Posix("picture-" + std::to_string(frame) + ".tga");
        EXPECT_TRUE(picture.Read(path)) << path;
        return picture;
    }

    // The trace's last lines, where a failed run says why, for a failure's message.
    std::string TraceText() const
    {
        constexpr size_t kLines = 60;
        std::string text;
        for (size_t i = trace.size() > kLines ? trace.size() - kLines : 0; i < trace.size(); ++i)
            text += trace[i] + "\n";
        return text;
    }

    // Seed 7 and the presses of 'script', written as the run's input file.
    void UseInput(const std::string& script)
    {
        environment.Set("QDV_SEED", "7");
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
