#pragma once
// Copies of the built program, each in a process of its own: headless, with fixed steps, its
// own settings, documents and runtime folders, a trace log, and the run options a test gives.
// The test starts them, waits for lines in their traces (each flushed line by line), kills or
// waits for them, and reads every trace afterwards. The program is started with an argument
// vector and an environment, never through a shell. A copy still running when its object goes
// is killed.

#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class ProgramProcess {
public:
    // 'frames' of 'step' seconds each; the run options go into 'options' before Start.
    explicit ProgramProcess(int frames, const char* step = "0.05")
    {
        options["QDV_HEADLESS"] = "1";
        options["QDV_FRAME_COUNT"] = std::to_string(frames);
        options["QDV_FIXED_FRAME_STEP"] = step;
        options["XDG_CONFIG_HOME"] = folder.Posix("config");
        options["XDG_DOCUMENTS_DIR"] = folder.Posix("documents");
        options["XDG_RUNTIME_DIR"] = folder.Posix("runtime");
        options["QDV_TRACE_LOG"] = TracePath();
    }
    ~ProgramProcess()
    {
        if (IsRunning())
            Kill(SIGKILL);
        Wait(std::chrono::seconds(10));
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts 'program' in 'workingFolder' with the environment of this process and the options
    // over it; false when it could not be started.
    bool Start(const std::string& program, const std::string& workingFolder)
    {
        std::map<std::string, std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            if (equals)
                environment[std::string(*entry, size_t(equals - *entry))] = equals + 1;
        }
        for (const auto& [key, value] : options)
            environment[key] = value;
        std::vector<std::string> texts;
        for (const auto& [key, value] : environment)
            texts.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string programCopy = program;
        char* argv[] = {programCopy.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        // Its own output goes to a file, so a test's output stays readable.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, folder.Posix("output.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            m_pid = -1;
        return failed == 0;
    }

    bool IsRunning()
    {
        Reap(false);
        return m_pid > 0 && !m_exit;
    }
    void Kill(int signal) const
    {
        if (m_pid > 0 && !m_exit)
            ::kill(m_pid, signal);
    }
    // The exit status (a signal's number negated), or nothing when it still runs after the time.
    std::optional<int> Wait(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!Reap(false) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_exit;
    }

    std::string TracePath() const { return folder.Posix("trace.txt"); }
    std::vector<std::string> Trace() const
    {
        std::vector<std::string> lines;
        std::ifstream in(TracePath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Output() const
    {
        std::ifstream in(folder.Posix("output.txt"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Waits until a trace line starts with 'prefix' and gives it; nothing when none came
    // within the time or the program ended first.
    std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (const std::string& line : Trace())
                if (line.rfind(prefix, 0) == 0)
                    return line;
            if (!IsRunning() || std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const std::string& line : Trace())
            if (line.rfind(prefix, 0) == 0)
                return line;
        return std::nullopt;
    }
    // The trace lines that start with 'prefix', the prefix taken off.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : Trace())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line.substr(prefix.size()));
        return out;
    }

    TempFolder folder;
    std::map<std::string, std::string> options;

private:
    bool Reap(bool block)
    {
        if (m_pid <= 0 || m_exit)
            return m_exit.has_value();
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
        if (done != m_pid)
            return false;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return true;
    }

    pid_t m_pid = -1;
    std::optional<int> m_exit;
};
