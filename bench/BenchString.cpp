// XString against std::string on the same inputs: assign, append, compare and format.

#include "core/XString.h"
#include "support/BaselineRatio.h"

#include <cstdio>
#include <string>

namespace {

// Times four string operations on two string classes, each written as one template so both sides
// run the same loop over these eight texts. Where the interfaces differ, the CompareOf and
// FormatInto overloads absorb it. DoNotOptimize keeps the results from being dropped as unused.
const char* const kTexts[] = {
    "Cam.User Control.Third Person.Speed", "Global_Tex", "Region_Map_Screen", "a",
    "interface_bins", "Exception File - Error loading file", "Scene.bin", "MarquilPuzzles.sql",
};
// Must stay a power of two, because the loops wrap their index with & (kTextCount - 1): with 8
// texts, index 9 reads text 1.
constexpr int kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

template <class S>
void Assign(benchmark::State& state)
{
    S s;
    int i = 0;
    for (auto _ : state) {
        s = kTexts[i++ & (kTextCount - 1)];
        benchmark::DoNotOptimize(s);
    }
}

template <class S>
void Append(benchmark::State& state)
{
    for (auto _ : state) {
        S s;
        for (int i = 0; i < kTextCount; ++i)
            s += kTexts[i];
        benchmark::DoNotOptimize(s);
    }
}

int CompareOf(const XString& s, const char* t) { return s.Compare(t); }
int CompareOf(const std::string& s, const char* t) { return s.compare(t); }

template <class S>
void Compare(benchmark::State& state)
{
    // One letter longer than the first text, so that comparison reads the whole text; the other
    // seven differ at the first letter.
    const S s("Cam.User Control.Third Person.Speeds");
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompareOf(s, kTexts[i++ & (kTextCount - 1)]));
}

void FormatInto(XString& s, const char* table, int n) { s.Format("%s_%d.bin", table, n); }
void FormatInto(std::string& s, const char* table, int n)
{
    // A counting pass: "a" and 3 need 7 characters. The second call is given 8, since snprintf
    // also writes a terminator, over the string's own.
    const int needed = std::snprintf(nullptr, 0, "%s_%d.bin", table, n);
    s.resize(needed);
    std::snprintf(s.data(), needed + 1, "%s_%d.bin", table, n);
}

template <class S>
void Format(benchmark::State& state)
{
    S s;
    int i = 0;
    for (auto _ : state) {
        FormatInto(s, kTexts[i & (kTextCount - 1)], i);
        ++i;
        benchmark::DoNotOptimize(s);
    }
}

BENCHMARK(Assign<XString>)->Name("assign/engine");
BENCHMARK(Assign<std::string>)->Name("assign/baseline");
BENCHMARK(Append<XString>)->Name("append/engine");
BENCHMARK(Append<std::string>)->Name("append/baseline");
BENCHMARK(Compare<XString>)->Name("compare/engine");
BENCHMARK(Compare<std::string>)->Name("compare/baseline");
BENCHMARK(Format<XString>)->Name("format/engine");
BENCHMARK(Format<std::string>)->Name("format/baseline");

} // namespace

QDV_BENCHMARK_MAIN_WITH_RATIOS()
