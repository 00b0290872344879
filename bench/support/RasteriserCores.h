#pragma once
// Mesa's software rasteriser on cores of its own. scripts/bench.sh pins a benchmark program to
// one core; the rasteriser's threads, started with the GL context, would then share it with the
// benchmark's thread and the frame would measure little but rasterising. With
// QDV_BENCH_GL_CORES set (cores as taskset takes them: "10,11" or "10-11"), every rasteriser
// thread of the process is moved onto those cores once its context is made; the benchmark's own
// thread stays where it is, and its CPU time is the engine's alone. Unset, nothing moves.

#include <dirent.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

inline bool ParseCores(const char* text, cpu_set_t& set)
{
    CPU_ZERO(&set);
    int count = 0;
    for (const char* at = text; *at;) {
        char* end = nullptr;
        const long first = std::strtol(at, &end, 10);
        if (end == at)
            return false;
        long last = first;
        if (*end == '-')
            last = std::strtol(end + 1, &end, 10);
        for (long core = first; core <= last && core < CPU_SETSIZE; ++core, ++count)
            CPU_SET(static_cast<int>(core), &set);
        at = end;
        while (*at == ',' || *at == ' ')
            ++at;
    }
    return count > 0;
}

// Moves the threads named as the rasteriser names its own; returns how many it moved.
inline int PlaceRasteriserThreads()
{
    const char* cores = std::getenv("QDV_BENCH_GL_CORES");
    cpu_set_t set;
    if (!cores || !*cores || !ParseCores(cores, set))
        return 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int moved = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        char name[64] = {};
        if (std::FILE* comm = std::fopen(("/proc/self/task/" + std::string(entry->d_name) + "/comm").c_str(), "r")) {
            if (!std::fgets(name, sizeof name, comm))
                name[0] = 0;
            std::fclose(comm);
        }
        if (std::strncmp(name, "llvmpipe", 8) == 0 &&
            sched_setaffinity(static_cast<pid_t>(std::atol(entry->d_name)), sizeof set, &set) == 0)
            ++moved;
    }
    closedir(tasks);
    return moved;
}

} // namespace bench
