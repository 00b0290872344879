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
