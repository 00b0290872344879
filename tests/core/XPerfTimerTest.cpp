#include "core/XPerfTimer.h"
#include "core/XScopedLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(XPerfTimer, MeasuresForwardInMilliseconds)
{
    XPerfTimer timer;
    timer.Start();
    timer.Sample();
    const float immediate = timer.GetElapsedMs();
    EXPECT_GE(immediate, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer.Sample();
    EXPECT_GE(timer.GetElapsedMs(), 19.0f);  // a lower bound only: never a timing assertion upward
    EXPECT_GE(timer.GetElapsedMs(), immediate);
}

// On a counter of the caller's: a span is the counts between Start and Sample at its
// frequency, 0 until the first Sample, and very long once expired until started again.
TEST(XPerfTimer, ReadsACounterOfItsOwn)
{
    struct Counter : XPerfCounter {
        int64_t GetFrequency() const override { return 4000; }
        int64_t GetCount() const override { return count; }
        int64_t count = 1000;
    } counter;
    XPerfTimer timer;
    timer.Start(counter);
    counter.count += 100;
    EXPECT_EQ(timer.GetElapsedMs(), 0.0f);
    timer.Sample(counter);
    EXPECT_FLOAT_EQ(timer.GetElapsedMs(), 25.0f);
    timer.Expire();
    timer.Sample(counter);
    EXPECT_GT(timer.GetElapsedMs(), 1e12f);
    timer.Start(counter);
    timer.Sample(counter);
    EXPECT_EQ(timer.GetElapsedMs(), 0.0f);
}

TEST(XScopedLock, ExcludesOtherThreadsAndAllowsReentry)
{
    os::CriticalSection section;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                XScopedLock outer(section);
                XScopedLock inner(section);  // the same thread enters again
                ++counter;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

} // namespace
