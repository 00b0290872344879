/*
 * Checks message passing between threads and the life of window handles. Posted messages wait in
 * the queue of the receiving thread, while a send to another thread's window blocks until that
 * thread, in its message loop, has run the window's WindowProc. Handles cross threads as plain
 * values, and one whose window or thread is gone has to answer 0 at once instead of waiting.
 */
#include "platform/app/ThreadMessages.h"
#include "platform/app/Window.h"
#include "platform/app/WindowMessages.h"
#include "platform/os/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class EchoWindow final : public app::Window {
public:
    std::atomic<int> calls{0};
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == app::WM_USER + 7) {
            ++calls;
            // Both parameters shape the answer, so 4 and 2 give 42 and 1 and 1 give 11; a lost or
            // swapped parameter would show, and so would the 0 of a send that reached no window.
            return static_cast<intptr_t>(wParam) * 10 + lParam;
        }
        return DefWindowProc(message, wParam, lParam);
    }
};

TEST(ThreadMessages, PostedThreadMessagesKeepTheirIdsAndOrder)
{
    const app::ThreadId self = app::GetCurrentThreadId();
    // Joined before the first peek, so both messages are already queued and peeking need not wait.
    std::thread([self] {
        app::PostThreadMessage(self, app::WM_USER, 0, 0);
        app::PostThreadMessage(self, app::WM_USER + 6, app::WM_COMMAND, 33827);
    }).join();
    app::Message message;
    ASSERT_TRUE(app::PeekMessage(message, true));
    EXPECT_EQ(message.message, app::WM_USER);
    ASSERT_TRUE(app::PeekMessage(message, true));
    EXPECT_EQ(message.message, 1030u);
    EXPECT_EQ(message.wParam, app::WM_COMMAND);
    EXPECT_EQ(message.lParam, 33827);
    EXPECT_FALSE(app::PeekMessage(message, true));
}

TEST(ThreadMessages, SendAcrossThreadsWaitsForTheOwnersAnswer)
{
    os::Event created;
    std::atomic<uint64_t> handle{0};
    std::thread owner([&] {
        EchoWindow window;
        window.Create(app::WindowCreate{});
        // Stored before the event is set, so the main thread reads a valid handle once its wait
        // returns.
        handle = window.GetSafeHandle().Value();
        created.Set();
        app::Message message;
        while (app::GetMessage(message)) {
            // A message posted to the thread carries no window, so the loop itself has to catch
            // it; the quit it posts makes GetMessage return false and ends the loop.
            if (!message.window && message.message == app::WM_USER + 9)
                app::PostQuitMessage(0);
            app::DispatchMessage(message);
        }
        app::EndThreadMessages();
    });
    created.Wait();
    const app::WindowHandle window = app::WindowHandle::FromValue(handle);
    EXPECT_EQ(app::SendMessage(window, app::WM_USER + 7, 4, 2), 42);
    EXPECT_EQ(app::SendMessage(window, app::WM_USER + 7, 1, 1), 11);
    EXPECT_TRUE(app::PostThreadMessage(app::GetWindowThread(window), app::WM_USER + 9, 0, 0));
    owner.join();
}

TEST(ThreadMessages, SendingToAThreadThatEndedAnswersAtOnce)
{
    std::atomic<uint64_t> handle{0};
    std::thread([&] {
        static EchoWindow window;  // outlives its thread, as a forgotten window would
        window.Create(app::WindowCreate{});
        handle = window.GetSafeHandle().Value();
        // Ends the thread's message handling while the window still exists, so the send below has
        // no one to wait for.
        app::EndThreadMessages();
    }).join();
    const app::WindowHandle window = app::WindowHandle::FromValue(handle);
    EXPECT_EQ(app::SendMessage(window, app::WM_USER + 7, 4, 2), 0);
    EXPECT_FALSE(app::PostMessage(window, app::WM_USER + 7, 0, 0));
}

TEST(ThreadMessages, StaleHandlesFindNothing)
{
    app::WindowHandle stale;
    {
        EchoWindow window;
        ASSERT_TRUE(window.Create(app::WindowCreate{}));
        stale = window.GetSafeHandle();
        EXPECT_TRUE(app::IsWindow(stale));
    }
    EXPECT_FALSE(app::IsWindow(stale));
    EXPECT_EQ(app::SendMessage(stale, app::WM_USER + 7, 1, 1), 0);
    EchoWindow reused;
    ASSERT_TRUE(reused.Create(app::WindowCreate{}));
    EXPECT_NE(reused.GetSafeHandle(), stale);  // same slot, new generation
    EXPECT_EQ(app::SendMessage(stale, app::WM_USER + 7, 1, 1), 0);
}

} // namespace
