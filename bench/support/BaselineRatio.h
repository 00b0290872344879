#pragma once
// A benchmark main that prints, after the usual table, the ratio of each engine benchmark to
// its baseline. Benchmarks are named "<concern>/engine" and "<concern>/baseline"; a ratio
// below 1 means the engine's form is faster. With repetitions, the fastest run of each side
// counts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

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
            if (side != "engine" && side != "baseline")
                continue;
            // With repetitions, the fastest of each side: the run least disturbed by the machine.
            auto& times = side == "engine" ? m_engine : m_baseline;
            const double time = run.GetAdjustedRealTime();
            auto found = times.find(concern);
            if (found == times.end() || time < found->second)
                times[concern] = time;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [concern, engineTime] : m_engine) {
            auto baseline = m_baseline.find(concern);
            if (baseline != m_baseline.end() && baseline->second > 0)
                std::printf("ratio %-32s %.2f\n", concern.c_str(), engineTime / baseline->second);
        }
    }

private:
    std::map<std::string, double> m_engine;
    std::map<std::string, double> m_baseline;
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
