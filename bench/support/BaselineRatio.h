#pragma once
// A benchmark main that pairs each engine benchmark with its baseline and prints, after the
// usual table, the ratio of the two. Benchmarks are named "<concern>/engine" and
// "<concern>/baseline"; a concern with several baselines names them "<concern>/baseline_<label>"
// and gets one pair, and one ratio, a label. A ratio below 1 means the engine's form is faster.
//
// With --benchmark_repetitions=N the program runs N rounds. In each round every pair runs four
// adjacent runs, two a side, as engine baseline baseline engine (baseline first in odd rounds),
// and the round's ratio is of each side's faster run. A slow stretch of the machine (on this kind
// of host it comes and goes within seconds, and slows some code more than other) then has to
// cover both runs of a side to count, and the order gives neither side the warm seat. Before the
// first round each benchmark runs once unmeasured, so what it builds on first use (archives,
// files, the sample) is not timed. A run's time is the CPU time of the benchmark's thread, which
// the machine's other work does not lengthen, unless the benchmark measures real time
// (UseRealTime: its work spans threads, as the streaming's and the GL frames' do); a pair is
// compared on one clock. The ratio line gives the median ratio of the rounds, their range, the
// median engine and baseline times (of the faster runs), the engine's median CPU time and each
// round's ratio; scripts/bench.sh reads it. Benchmarks without a partner run once a round on
// their own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

class BaselineRatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    struct Times {
        double real = NAN;  // seconds a iteration; NAN when the run failed
        double cpu = NAN;   // the benchmark thread's
        bool wallClock = false;  // the benchmark measures real time (its work spans threads)
    };

    // The longest name of the program, so that every run's line lines up with the first's.
    void SetNameWidth(size_t width) { m_nameWidth = width; }
    // Whether runs are printed (not while warming up).
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // The times of the last run reported.
    Times Last() const { return m_last; }

    bool ReportContext(const Context& context) override
    {
        // Each run is a call of its own; the machine is described once.
        if (m_contextShown)
            return true;
        m_contextShown = true;
        Context wide = context;
        wide.name_field_width = std::max(context.name_field_width, m_nameWidth);
        return ConsoleReporter::ReportContext(wide);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        if (!m_quiet)
            ConsoleReporter::ReportRuns(runs);
        std::vector<double> real, cpu;
        bool wallClock = false;
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            // Seconds, whatever unit each side reports in.
            const double scale = benchmark::GetTimeUnitMultiplier(run.time_unit);
            real.push_back(run.GetAdjustedRealTime() / scale);
            cpu.push_back(run.GetAdjustedCPUTime() / scale);
            wallClock = wallClock || !run.run_name.time_type.empty();
        }
        m_last = real.empty() ? Times{} : Times{Median(real), Median(cpu), wallClock};
    }

    static double Median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n == 0 ? NAN : n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }

    // The faster of two runs of one benchmark, on the clock it measures; a failed run loses.
    static Times Faster(const Times& a, const Times& b)
    {
        const double ta = a.wallClock ? a.real : a.cpu, tb = b.wallClock ? b.real : b.cpu;
        return !(ta >= 0) || tb < ta ? b : a;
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

private:
    size_t m_nameWidth = 0;
    bool m_quiet = false;
    bool m_contextShown = false;
    Times m_last;
};

namespace detail {

// The pattern that matches exactly this name.
inline std::string ExactPattern(const std::string& name)
{
    std::string pattern = "^";
    for (char c : name) {
        if (std::strchr("\\^$.|?*+()[]{}", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// A benchmark's concern and side: "<concern>/engine" or "<concern>/baseline[_<label>]", followed
// by what the library adds to a name ("/iterations:5", "/real_time", ...). No side: empty.
struct Side {
    std::string concern, side;
};
inline Side SideOf(const std::string& name)
{
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
        const size_t end = std::min(name.find('/', at + 1), name.size());
        const std::string part = name.substr(at + 1, end - at - 1);
        if (part == "engine" || part == "baseline" || part.rfind("baseline_", 0) == 0)
            return {name.substr(0, at), part};
    }
    return {};
}

// An engine benchmark and one of its baselines, with the times of each round.
struct Pair {
    std::string ratioName;
    std::string engine, baseline;
    std::vector<BaselineRatioReporter::Times> engineTimes, baselineTimes;
};

// Hands the library its flags: the program's name, then 'first', then the caller's options.
inline void Initialize(const char* program, const std::vector<std::string>& first, const std::vector<std::string>& options,
                       bool reportUnrecognized)
{
    std::vector<std::string> args = {program};
    args.insert(args.end(), first.begin(), first.end());
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    benchmark::Initialize(&argc, argv.data());
    if (reportUnrecognized && argc > 1)
        benchmark::ReportUnrecognizedArguments(argc, argv.data());
}

inline std::vector<std::string> ListBenchmarks(const char* program, const std::vector<std::string>& options)
{
    Initialize(program, {"--benchmark_list_tests=true"}, options, false);
    std::ostringstream listed;
    benchmark::ConsoleReporter lister;
    lister.SetOutputStream(&listed);
    lister.SetErrorStream(&listed);
    benchmark::RunSpecifiedBenchmarks(&lister);
    std::vector<std::string> names;
    std::istringstream lines(listed.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.rfind("Failed to match", 0) != 0)
            names.push_back(line);
    return names;
}

// Sets the flags for the runs: the caller's options, after the ones this main decides.
inline void Configure(const char* program, const std::vector<std::string>& fixed, const std::vector<std::string>& options)
{
    Initialize(program, fixed, options, true);
}

} // namespace detail

inline int RunWithBaselineRatios(int argc, char** argv)
{
    // This main does the repeating itself; the library runs each benchmark once a call.
    int rounds = 1;
    std::vector<std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_repetitions=", 0) == 0)
            rounds = std::max(1, std::atoi(arg.c_str() + std::strlen("--benchmark_repetitions=")));
        else if (arg.rfind("--benchmark_enable_random_interleaving", 0) != 0)
            options.push_back(arg);
    }
    for (const std::string& option : options)
        if (option.rfind("--help", 0) == 0 || option.rfind("--benchmark_list_tests", 0) == 0) {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        }

    const std::vector<std::string> names = detail::ListBenchmarks(argv[0], options);
    size_t width = 10;
    std::vector<detail::Pair> pairs;
    std::vector<std::string> alone;
    {
        std::map<std::string, std::string> engines;
        struct Baseline {
            std::string concern, side, name;
        };
        std::vector<Baseline> baselines;
        for (const std::string& name : names) {
            width = std::max(width, name.size());
            const detail::Side side = detail::SideOf(name);
            if (side.side == "engine")
                engines[side.concern] = name;
            else if (side.side == "baseline" || side.side.rfind("baseline_", 0) == 0)
                baselines.push_back({side.concern, side.side, name});
        }
        std::map<std::string, bool> paired;
        for (const Baseline& baseline : baselines) {
            const auto engine = engines.find(baseline.concern);
            if (engine == engines.end())
                continue;
            pairs.push_back({baseline.side == "baseline" ? baseline.concern : baseline.concern + " vs " + baseline.side.substr(9),
                             engine->second, baseline.name, {}, {}});
            paired[engine->second] = paired[baseline.name] = true;
        }
        for (const std::string& name : names)
            if (!paired.count(name))
                alone.push_back(name);
    }

    // Colours only on a terminal, so what a script keeps is plain text.
    BaselineRatioReporter reporter(isatty(fileno(stdout)) ? BaselineRatioReporter::OO_Defaults : BaselineRatioReporter::OO_Tabular);
    reporter.SetNameWidth(width);
    auto run = [&reporter](const std::string& name) {
        benchmark::RunSpecifiedBenchmarks(&reporter, detail::ExactPattern(name));
        return reporter.Last();
    };

    const std::vector<std::string> fixed = {"--benchmark_list_tests=false", "--benchmark_repetitions=1",
                                            "--benchmark_enable_random_interleaving=false"};
    // Short warm-up runs (a benchmark's own iteration count still holds), then the measured ones
    // with the library's usual least time unless the caller gave one.
    std::vector<std::string> warm = fixed;
    warm.push_back("--benchmark_min_time=0.01");
    detail::Configure(argv[0], warm, options);
    std::ostringstream discarded;
    std::ostream& shown = reporter.GetOutputStream();
    reporter.SetQuiet(true);
    reporter.SetOutputStream(&discarded);
    for (const std::string& name : names)
        run(name);
    reporter.SetOutputStream(&shown);
    reporter.SetQuiet(false);
    std::vector<std::string> measured = fixed;
    // A quarter of a second a run: each side still has half a second a round.
    measured.push_back("--benchmark_min_time=0.25");
    detail::Configure(argv[0], measured, options);

    std::map<std::string, std::vector<BaselineRatioReporter::Times>> aloneTimes;
    for (int round = 0; round < rounds; ++round) {
        for (detail::Pair& pair : pairs) {
            const std::string& first = round % 2 == 0 ? pair.engine : pair.baseline;
            const std::string& second = round % 2 == 0 ? pair.baseline : pair.engine;
            using Times = BaselineRatioReporter::Times;
            const Times a1 = run(first), b1 = run(second), b2 = run(second), a2 = run(first);
            const Times a = BaselineRatioReporter::Faster(a1, a2), b = BaselineRatioReporter::Faster(b1, b2);
            pair.engineTimes.push_back(round % 2 == 0 ? a : b);
            pair.baselineTimes.push_back(round % 2 == 0 ? b : a);
        }
        for (const std::string& name : alone)
            aloneTimes[name].push_back(run(name));
    }

    for (const detail::Pair& pair : pairs) {
        std::vector<double> ratios, engine, baseline, cpu;
        std::string each;
        char value[32];
        for (size_t i = 0; i < pair.engineTimes.size(); ++i) {
            // Both sides on one clock: the wall clock when either measures it.
            const bool wallClock = pair.engineTimes[i].wallClock || pair.baselineTimes[i].wallClock;
            const double e = wallClock ? pair.engineTimes[i].real : pair.engineTimes[i].cpu;
            const double b = wallClock ? pair.baselineTimes[i].real : pair.baselineTimes[i].cpu;
            if (!(e >= 0) || !(b > 0))
                continue;
            ratios.push_back(e / b);
            engine.push_back(e);
            baseline.push_back(b);
            cpu.push_back(pair.engineTimes[i].cpu);
            std::snprintf(value, sizeof(value), " %.3f", e / b);
            each += value;
        }
        if (ratios.empty())
            continue;
        const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("ratio %-32s %.2f [%.2f-%.2f] engine %s baseline %s cpu %s runs%s\n", pair.ratioName.c_str(),
                    BaselineRatioReporter::Median(ratios), *lo, *hi, BaselineRatioReporter::Time(BaselineRatioReporter::Median(engine)).c_str(),
                    BaselineRatioReporter::Time(BaselineRatioReporter::Median(baseline)).c_str(),
                    BaselineRatioReporter::Time(BaselineRatioReporter::Median(cpu)).c_str(), each.c_str());
    }
    // What runs alone: its median times, wall clock and CPU (scripts/bench.sh prints these beside
    // the ratios).
    for (const std::string& name : alone) {
        std::vector<double> real, cpu;
        for (const BaselineRatioReporter::Times& t : aloneTimes[name])
            if (t.real >= 0) {
                real.push_back(t.real);
                cpu.push_back(t.cpu);
            }
        if (!real.empty())
            std::printf("alone %s real %s cpu %s\n", name.c_str(), BaselineRatioReporter::Time(BaselineRatioReporter::Median(real)).c_str(),
                        BaselineRatioReporter::Time(BaselineRatioReporter::Median(cpu)).c_str());
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#define QDV_BENCHMARK_MAIN_WITH_RATIOS() \
    int main(int argc, char** argv) { return bench::RunWithBaselineRatios(argc, argv); }
