// Stopping the game thread is bounded: a thread that never takes the stop request is given up
// after the limit, the waiting side having handled its own messages meanwhile.
#include "app/CGameView.h"

#include "platform/app/ThreadMessages.h"
#include "platform/app/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A game thread stuck inside its frame (a driver call, an endless wait) until the test lets it go.
class StuckThread final : public app::WorkerThread {
public:
    std::atomic<bool> stuck{true};

protected:
    bool InitInstance() override { return true; }
    bool OnIdle(long) override
    {
        while (stuck.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }
};

class EndingThread final : public app::WorkerThread {
protected:
    bool InitInstance() override { return true; }
};

TEST(GameThreadStop, AStuckThreadIsGivenUpAfterTheLimitAndAnEndingOneIsWaitedFor)
{
    using namespace std::chrono_literals;
    StuckThread stuck;
    ASSERT_TRUE(stuck.CreateThread(false));
    stuck.ResumeThread();
    app::PostThreadMessage(stuck.GetThreadId(), app::WM_CLOSE, 0, 0);
    int pumped = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitForThreadEnd(stuck, [] { return 300ms; }, [&] { ++pumped; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_GT(pumped, 0);
    stuck.stuck = false;
    app::PostThreadMessage(stuck.GetThreadId(), app::WM_QUIT, 0, 0);
    EXPECT_TRUE(WaitForThreadEnd(stuck, [] { return 60000ms; }, [] {}));

    EndingThread ending;
    ASSERT_TRUE(ending.CreateThread(false));
    ending.ResumeThread();
    app::PostThreadMessage(ending.GetThreadId(), app::WM_QUIT, 0, 0);
    EXPECT_TRUE(WaitForThreadEnd(ending, [] { return 60000ms; }, [] {}));
}

}  // namespace
