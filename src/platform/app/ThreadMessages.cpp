/*
 * Gives each thread that uses it one queue of posted messages and one of sent messages, found by
 * thread id through a shared table. Posting adds to the target's queue and returns; sending to
 * another thread adds a shared SentMessage and waits on the sender's own queue until Reply fills
 * in the result. PeekMessage, GetMessage and a waiting SendMessage serve sent messages;
 * WaitMessage only reports them. The table's lock and a queue's lock are not held together, and
 * DispatchMessage is called here with neither held.
 */
#include "platform/app/ThreadMessages.h"

#include "platform/app/Window.h"
#include "platform/app/WindowMessages.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace app {
namespace {

struct ThreadQueue;

// Shared by both threads, so it lives as long as either needs it. 'result' and 'done' are guarded
// by the mutex of the sender's queue, not the receiver's.
struct SentMessage {
    Message message;
    intptr_t result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    ThreadId id = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    bool ended = false;
};

// Starts at 1 because 0 stands for no thread in GetWindowThread and its callers.
std::atomic<ThreadId> g_nextThreadId{1};
std::mutex g_queuesMutex;
std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue>> g_queues;
thread_local std::shared_ptr<ThreadQueue> t_queue;

ThreadQueue& OwnQueue()
{
    if (!t_queue) {
        t_queue = std::make_shared<ThreadQueue>();
        t_queue->id = g_nextThreadId.fetch_add(1);
        std::lock_guard<std::mutex> lock(g_queuesMutex);
        g_queues[t_queue->id] = t_queue;
    }
    return *t_queue;
}

std::shared_ptr<ThreadQueue> QueueOf(ThreadId thread)
{
    std::lock_guard<std::mutex> lock(g_queuesMutex);
    auto it = g_queues.find(thread);
    return it == g_queues.end() ? nullptr : it->second;
}

// Callers hold no queue lock here: two threads that answered each other while holding their own
// locks could block for good.
void Reply(SentMessage& sent, intptr_t result)
{
    {
        std::lock_guard<std::mutex> lock(sent.sender->mutex);
        sent.result = result;
        sent.done = true;
    }
    sent.sender->changed.notify_all();
}

// Handles every message sent to this thread; the queue's lock is held on entry and exit.
void ServeSentMessages(ThreadQueue& queue, std::unique_lock<std::mutex>& lock)
{
    while (!queue.sent.empty()) {
        std::shared_ptr<SentMessage> sent = queue.sent.front();
        queue.sent.pop_front();
        // The window procedure may post to its own thread, which takes this same mutex, and the
        // mutex is not recursive.
        lock.unlock();
        const intptr_t result = DispatchMessage(sent->message);
        Reply(*sent, result);
        lock.lock();
    }
}

bool PostTo(ThreadId thread, const Message& message)
{
    std::shared_ptr<ThreadQueue> queue = QueueOf(thread);
    if (!queue)
        return false;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        // Catches a thread that ended after QueueOf found its queue.
        if (queue->ended)
            return false;
        queue->posted.push_back(message);
    }
    queue->changed.notify_all();
    return true;
}

} // namespace

ThreadId GetCurrentThreadId()
{
    return OwnQueue().id;
}

bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return PostTo(thread, Message{WindowHandle(), message, wParam, lParam});
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const ThreadId owner = GetWindowThread(window);
    return owner != 0 && PostTo(owner, Message{window, message, wParam, lParam});
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const ThreadId owner = GetWindowThread(window);
    if (owner == 0)
        return 0;
    ThreadQueue& own = OwnQueue();
    const Message request{window, message, wParam, lParam};
    if (owner == own.id)
        return DispatchMessage(request);

    std::shared_ptr<ThreadQueue> target = QueueOf(owner);
    if (!target)
        return 0;
    auto sent = std::make_shared<SentMessage>();
    sent->message = request;
    sent->sender = t_queue;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (target->ended)
            return 0;
        target->sent.push_back(sent);
    }
    target->changed.notify_all();

    std::unique_lock<std::mutex> lock(own.mutex);
    // Say A waits on B while B sends to A: B's message wakes A through A's own 'changed', A serves
    // it here, and B gets its result and can go on to answer A.
    while (!sent->done) {
        ServeSentMessages(own, lock);
        if (!sent->done)
            own.changed.wait(lock, [&] { return sent->done || !own.sent.empty(); });
    }
    return sent->result;
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& own = OwnQueue();
    {
        std::lock_guard<std::mutex> lock(own.mutex);
        // A flag rather than an entry, so messages posted after this call still come out before
        // WM_QUIT, and a second call before it is taken only replaces the code.
        own.quitPosted = true;
        own.quitCode = exitCode;
    }
    own.changed.notify_all();
}

bool PeekMessage(Message& out, bool remove)
{
    ThreadQueue& own = OwnQueue();
    std::unique_lock<std::mutex> lock(own.mutex);
    ServeSentMessages(own, lock);
    if (!own.posted.empty()) {
        out = own.posted.front();
        if (remove)
            own.posted.pop_front();
        return true;
    }
    if (own.quitPosted) {
        out = Message{WindowHandle(), WM_QUIT, static_cast<uintptr_t>(own.quitCode), 0};
        if (remove)
            own.quitPosted = false;
        return true;
    }
    return false;
}

bool GetMessage(Message& out)
{
    ThreadQueue& own = OwnQueue();
    for (;;) {
        if (PeekMessage(out, true))
            return out.message != WM_QUIT;
        std::unique_lock<std::mutex> lock(own.mutex);
        // The condition is tested under the lock, so a message that came after PeekMessage let go
        // is not missed. A sent message also ends the wait; the next PeekMessage serves it.
        own.changed.wait(lock, [&] { return !own.posted.empty() || !own.sent.empty() || own.quitPosted; });
    }
}

bool WaitMessage(uint32_t timeoutMs)
{
    ThreadQueue& own = OwnQueue();
    std::unique_lock<std::mutex> lock(own.mutex);
    auto waiting = [&] { return !own.posted.empty() || !own.sent.empty() || own.quitPosted; };
    return own.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), waiting);
}

intptr_t DispatchMessage(const Message& message)
{
    if (!message.window)
        return 0;
    Window* window = FindWindowOnThisThread(message.window);
    return window ? window->WindowProc(message.message, message.wParam, message.lParam) : 0;
}

void EndThreadMessages()
{
    if (!t_queue)
        return;
    std::shared_ptr<ThreadQueue> queue = t_queue;
    {
        std::lock_guard<std::mutex> lock(g_queuesMutex);
        // Leaving the table first stops new senders from finding the queue; 'ended' then stops
        // those that already hold it, so nothing is added after the swap.
        g_queues.erase(queue->id);
    }
    std::deque<std::shared_ptr<SentMessage>> unanswered;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->ended = true;
        unanswered.swap(queue->sent);
        queue->posted.clear();
    }
    for (const std::shared_ptr<SentMessage>& sent : unanswered)
        Reply(*sent, 0);
    t_queue.reset();
}

} // namespace app
