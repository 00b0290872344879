#pragma once
// The whole program in this process, headless, with a fixed number of frames of a fixed step,
// its own settings, documents and runtime folders, and its trace log read back afterwards.

#include "app/CPCApp.h"
#include "core/XTrace.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

struct HeadlessRun {
    TempFolder folder;
    ScopedEnvironment environment;
    RecordingMessageSink boxes;
    std::vector<std::string> trace;
    int exitCode = -1;
    std::string workingFolder;

    explicit HeadlessRun(int frames, const char* step = "0.05")
    {
        environment.Set("XDG_CONFIG_HOME", folder.Posix("config"));
        environment.Set("XDG_DOCUMENTS_DIR", folder.Posix("documents"));
        environment.Set("XDG_RUNTIME_DIR", folder.Posix("runtime"));
        environment.Set("QDV_HEADLESS", "1");
        environment.Set("QDV_FRAME_COUNT", std::to_string(frames));
        environment.Set("QDV_FIXED_FRAME_STEP", step);
    }

    // Runs the program to its end; with 'workingFolder' set, in that folder (where the engine
    // looks for its settings file and the data archive).
    void Run()
    {
        const std::string log = folder.Posix("trace.txt");
        const std::filesystem::path previous = std::filesystem::current_path();
        if (!workingFolder.empty())
            std::filesystem::current_path(workingFolder);
        SetTraceLogFile(log.c_str());
        {
            CPCApp application;
            exitCode = application.Run();
        }
        SetTraceLogFile(nullptr);
        std::filesystem::current_path(previous);
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            trace.push_back(line);
    }

    // The trace lines that create or delete a manager, in order.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : trace) {
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line.substr(prefix.size()));
        }
        return lines;
    }

    // From another thread while Run runs: waits until the trace log has the line (the log is
    // flushed line by line); false when it did not come within the time.
    bool WaitForTraceLine(const std::string& line, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        do {
            std::ifstream in(folder.Posix("trace.txt"));
            for (std::string read; std::getline(in, read);)
                if (read == line)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    size_t IndexOf(const std::string& line) const
    {
        return static_cast<size_t>(std::find(trace.begin(), trace.end(), line) - trace.begin());
    }
};
