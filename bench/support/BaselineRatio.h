#pragma once
// A benchmark main that prints, after the usual table, the ratio of each engine benchmark to
// its baseline. Benchmarks are named "<concern>/engine" and "<concern>/baseline"; a concern
// with several baselines names them "<concern>/baseline_<label>" and gets one ratio a label.
// A ratio below 1 means the engine's form is faster. With repetitions, the median run of each
// side counts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class BaselineRatioReporter : public benchmark::ConsoleReporter {
public:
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
            if (side == "engine")
                m_engine[concern].push_back(run.GetAdjustedRealTime());
            else if (side == "baseline")
                m_baseline[concern].push_back(run.GetAdjustedRealTime());
            else if (side.rfind("baseline_", 0) == 0)
                m_baseline[concern + " vs " + side.substr(9)].push_back(run.GetAdjustedRealTime());
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (auto& [concern, engineTimes] : m_engine) {
            const double engineTime = Median(engineTimes);
            for (auto& [name, baselineTimes] : m_baseline) {
                if (name != concern && name.rfind(concern + " vs ", 0) != 0)
                    continue;
                const double baselineTime = Median(baselineTimes);
                if (baselineTime > 0)
                    std::printf("ratio %-32s %.2f\n", name.c_str(), engineTime / baselineTime);
            }
        }
    }

private:
    // With repetitions, the median run of each side: what one disturbed run does not move.
    static double Median(std::vector<double>& times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_engine;
    std::map<std::string, std::vector<double>> m_baseline;
};

inline int RunWithBaselineRatios(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BaselineRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define QDV_BENCHMARK_MAIN_WITH_RATIOS() \
    int main(int argc, char** argv) { return bench::RunWithBaselineRatios(argc, argv); }
