/*
 * Checks how events reset and how a thread is started, signalled and joined.
 */
#include "platform/os/Event.h"
#include "platform/os/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(Event, AutoResetWakesOnceAndResets)
{
    os::Event event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));  // reset itself
    // Manual reset and set from the start, so the first wait succeeds without a Set.
    os::Event manual(true, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));  // stays set
    manual.Reset();
    EXPECT_FALSE(manual.Wait(1));
}

TEST(Thread, StartsLaterSignalsAndJoins)
{
    os::Event done;
    std::atomic<int> runs{0};
    os::Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Start([&] {
        ++runs;
        done.Set();
    }));
    // The first body may already have ended here, so Start has to refuse until Join, not just
    // while a body runs.
    EXPECT_FALSE(thread.Start([] {}));  // one body at a time
    EXPECT_TRUE(done.Wait(os::kInfinite));
    thread.Join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_FALSE(thread.IsRunning());
    os::Sleep(0);
}

} // namespace
