#pragma once
// A benchmark main that prints, after the usual table, the ratio of each engine benchmark to
// its baseline. Benchmarks are named "<concern>/engine" and "<concern>/baseline"; a concern
// with several baselines names them "<concern>/baseline_<label>" and gets one ratio a label.
// A ratio below 1 means the engine's form is faster. With repetitions, each repetition of the
// engine is paired with the same repetition of its baseline (run with
// --benchmark_enable_random_interleaving=true, as scripts/bench.sh does, the two ran in the same
// round); the line gives the median of those ratios, their range and each one (scripts/bench.sh
// reads it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class BaselineRatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The name as given, without the suffixes of repetitions or time kinds.
            const std::string name = run.run_name.function_name;
            const size_t slash = name.rfind('/');
            if (slash == std::string::npos || run.iterations == 0 || run.run_type != Run::RT_Iteration)
                continue;
            const std::string concern = name.substr(0, slash);
            const std::string side = name.substr(slash + 1);
            // Seconds, whatever unit each side reports in.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (side == "engine")
                m_engine[concern].push_back(seconds);
            else if (side == "baseline")
                m_baseline[concern].push_back(seconds);
            else if (side.rfind("baseline_", 0) == 0)
                m_baseline[concern + " vs " + side.substr(9)].push_back(seconds);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (auto& [concern, engineTimes] : m_engine) {
            for (auto& [name, baselineTimes] : m_baseline) {
                if (name != concern && name.rfind(concern + " vs ", 0) != 0)
                    continue;
                std::vector<double> ratios;
                for (size_t i = 0; i < engineTimes.size() && i < baselineTimes.size(); ++i)
                    if (baselineTimes[i] > 0)
                        ratios.push_back(engineTimes[i] / baselineTimes[i]);
                if (ratios.empty())
                    continue;
                std::string runs;
                char value[32];
                for (double ratio : ratios) {
                    std::snprintf(value, sizeof(value), " %.3f", ratio);
                    runs += value;
                }
                std::sort(ratios.begin(), ratios.end());
                std::printf("ratio %-32s %.2f [%.2f-%.2f] engine %s baseline %s runs%s\n", name.c_str(),
                            Median(ratios), ratios.front(), ratios.back(), Time(Median(engineTimes)).c_str(),
                            Time(Median(baselineTimes)).c_str(), runs.c_str());
            }
        }
    }

private:
    static double Median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    static std::string Time(double seconds)
    {
        static const struct { double scale; const char* unit; } kUnits[] = {{1, "s"}, {1e3, "ms"}, {1e6, "us"}};
        char text[32];
        for (const auto& unit : kUnits)
            if (seconds * unit.scale >= 1) {
                std::snprintf(text, sizeof(text), "%.3g%s", seconds * unit.scale, unit.unit);
                return text;
            }
        std::snprintf(text, sizeof(text), "%.3gns", seconds * 1e9);
        return text;
    }

    std::map<std::string, std::vector<double>> m_engine;
    std::map<std::string, std::vector<double>> m_baseline;
};

inline int RunWithBaselineRatios(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Colours only on a terminal, so what a script keeps is plain text.
    BaselineRatioReporter reporter(isatty(fileno(stdout)) ? BaselineRatioReporter::OO_Defaults : BaselineRatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define QDV_BENCHMARK_MAIN_WITH_RATIOS() \
    int main(int argc, char** argv) { return bench::RunWithBaselineRatios(argc, argv); }
