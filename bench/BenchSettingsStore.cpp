// The settings store against a bare parse: opening a file of 60,000 values in 600 sections
// and reading every value back, against splitting the same file into an unordered map.

#include "platform/os/SettingsStore.h"
#include "support/BaselineRatio.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

constexpr int kSections = 600;
constexpr int kValuesPerSection = 100;

std::string SectionName(int s) { return "Section" + std::to_string(s); }
std::string EntryName(int v) { return "Entry" + std::to_string(v); }

const std::string& SettingsFile()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string file = std::string(base && *base ? base : "/tmp") + "/qdv-bench-settings-" + std::to_string(getpid()) + ".ini";
        std::ofstream out(file, std::ios::binary);
        for (int s = 0; s < kSections; ++s) {
            out << "; section " << s << "\n[" << SectionName(s) << "]\n";
            for (int v = 0; v < kValuesPerSection; ++v)
                out << EntryName(v) << "=" << s * kValuesPerSection + v << "\n";
        }
        std::atexit([] { std::remove(SettingsFile().c_str()); });
        return file;
    }();
    return path;
}

void OpenAndReadEngine(benchmark::State& state)
{
    for (auto _ : state) {
        os::SettingsStore store;
        store.OpenFile(SettingsFile());
        long sum = 0;
        for (int s = 0; s < kSections; ++s) {
            const std::string section = SectionName(s);
            for (int v = 0; v < kValuesPerSection; ++v)
                sum += store.GetInt(section.c_str(), EntryName(v).c_str(), 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kValuesPerSection);
}

void OpenAndReadBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::ifstream in(SettingsFile(), std::ios::binary);
        std::unordered_map<std::string, std::string> values;
        std::string section;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            const size_t equals = line.find('=');
            values[section + '\n' + line.substr(0, equals)] = line.substr(equals + 1);
        }
        long sum = 0;
        for (int s = 0; s < kSections; ++s) {
            const std::string name = SectionName(s);
            for (int v = 0; v < kValuesPerSection; ++v)
                sum += std::atol(values[name + '\n' + EntryName(v)].c_str());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSections * kValuesPerSection);
}

const bool kRegistered = [] {
    SettingsFile();  // written before any timing starts
    benchmark::RegisterBenchmark("settings_open_60000/engine", OpenAndReadEngine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("settings_open_60000/baseline", OpenAndReadBaseline)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
