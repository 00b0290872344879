// The settings store against a bare parse: opening a file of 60,000 values and reading every
// value back, against splitting the same file into an unordered map. Two layouts: 600
// sections of 100 values, and all 60,000 in one section.

#include "platform/os/SettingsStore.h"
#include "support/BaselineRatio.h"
#include "support/TemporaryFile.h"


#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

struct Layout {
    int sections;
    int valuesPerSection;
};
// The benchmarks' argument l indexes this table and kNames below follows the same order, so a new
// layout also needs a name there and a higher bound in the loops that stop at 2.
constexpr Layout kLayouts[] = {{600, 100}, {1, 60000}};

std::string SectionName(int s) { return "Section" + std::to_string(s); }
std::string EntryName(int v) { return "Entry" + std::to_string(v); }

// The path is rebuilt from the index at each call, so the writer, both readers and the removal at
// exit agree without a stored name.
std::string FileOf(int layout)
{
    return bench::TemporaryPath("-settings-" + std::to_string(layout) + ".ini");
}

void WriteFiles()
{
    for (int l = 0; l < 2; ++l) {
        // Binary mode keeps each line end a bare newline on every platform, which the baseline's
        // getline counts on. The stream closes at the end of each pass, so the file is complete
        // before it is read.
        std::ofstream out(FileOf(l), std::ios::binary);
        for (int s = 0; s < kLayouts[l].sections; ++s) {
            out << "; section " << s << "\n[" << SectionName(s) << "]\n";
            // Values run on from section to section: entry 7 of section 3 in the first layout is 3
            // * 100 + 7 = 307. Both files therefore hold 0 to 59,999, whose sum, 1,799,970,000,
            // fits even a 32-bit long.
            for (int v = 0; v < kLayouts[l].valuesPerSection; ++v)
                out << EntryName(v) << "=" << s * kLayouts[l].valuesPerSection + v << "\n";
        }
    }
    // atexit takes a plain function, so the lambda captures nothing and works the paths out again.
    std::atexit([] {
        for (int l = 0; l < 2; ++l)
            std::remove(FileOf(l).c_str());
    });
}

void OpenAndReadEngine(benchmark::State& state, int l)
{
    const Layout& layout = kLayouts[l];
    for (auto _ : state) {
        // A new store in each iteration keeps the opening inside the timing, not just the lookups.
        os::SettingsStore store;
        store.OpenFile(FileOf(l));
        long sum = 0;
        for (int s = 0; s < layout.sections; ++s) {
            const std::string section = SectionName(s);
            for (int v = 0; v < layout.valuesPerSection; ++v)
                sum += store.GetInt(section.c_str(), EntryName(v).c_str(), 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * layout.sections * layout.valuesPerSection);
}

void OpenAndReadBaseline(benchmark::State& state, int l)
{
    const Layout& layout = kLayouts[l];
    for (auto _ : state) {
        std::ifstream in(FileOf(l), std::ios::binary);
        std::unordered_map<std::string, std::string> values;
        std::string section;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                // In "[Section3]" the bracket is at index 9, so 8 characters are taken from index
                // 1.
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            const size_t equals = line.find('=');
            // A newline cannot occur inside a line that getline returned, so it joins section and
            // entry without two pairs ever sharing a key.
            values[section + '\n' + line.substr(0, equals)] = line.substr(equals + 1);
        }
        long sum = 0;
        for (int s = 0; s < layout.sections; ++s) {
            const std::string name = SectionName(s);
            // A missing key would be inserted as an empty string and read as 0, the same default
            // the engine side passes to GetInt.
            for (int v = 0; v < layout.valuesPerSection; ++v)
                sum += std::atol(values[name + '\n' + EntryName(v)].c_str());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * layout.sections * layout.valuesPerSection);
}

// The initializer runs before main, so the files exist and the benchmarks are registered by the
// time main starts them.
const bool kRegistered = [] {
    WriteFiles();  // before any timing starts
    const char* const kNames[] = {"settings_open_60000", "settings_open_60000_one_section"};
    for (int l = 0; l < 2; ++l) {
        benchmark::RegisterBenchmark((std::string(kNames[l]) + "/engine").c_str(), OpenAndReadEngine, l)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(kNames[l]) + "/baseline").c_str(), OpenAndReadBaseline, l)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
