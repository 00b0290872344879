/*
 * Queues answers and hands them to listeners and call handlers when RunCallbacks is called. Post
 * only appends to the queue; an answer with kInvalidCall goes to the listeners of its kind,
 * another to the one handler set for its call. The shared state sits in one registry behind one
 * mutex, and handlers run with that mutex released, so they may call back into these functions.
 */
#include "platform/steam/SteamCallbacks.h"

#include <map>
#include <mutex>
#include <vector>

namespace steam {
namespace {

struct Listener {
    int kind;
    std::function<void(const void*)> handler;
};

struct CallHandler {
    int kind;
    std::function<void(const void*)> deliver;
    std::function<void()> fail;
};

struct Answer {
    int kind;
    CallHandle call;  // kInvalidCall for a broadcast
    std::shared_ptr<const void> payload;
    bool failed;
};

struct Registry {
    std::mutex lock;
    std::map<CallbackId, Listener> listeners;  // ordered: listeners hear in the order they came
    std::map<CallHandle, CallHandler> handlers;
    std::vector<Answer> queue;
    CallbackId nextListener = 1;
    CallHandle nextCall = 1;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

void DeliverBroadcast(Registry& registry, const Answer& answer)
{
    std::vector<CallbackId> ids;
    {
        // Only ids are collected here. A listener added by a handler misses this answer but can
        // hear later ones of the same run.
        std::lock_guard<std::mutex> guard(registry.lock);
        for (const auto& [id, listener] : registry.listeners)
            if (listener.kind == answer.kind)
                ids.push_back(id);
    }
    for (CallbackId id : ids) {
        std::function<void(const void*)> handler;
        {
            // A listener removed by an earlier handler of this answer hears nothing.
            std::lock_guard<std::mutex> guard(registry.lock);
            auto it = registry.listeners.find(id);
            if (it == registry.listeners.end())
                continue;
            // A copy, so the function stays alive if the handler unlistens itself while running.
            handler = it->second.handler;
        }
        handler(answer.payload.get());
    }
}

void DeliverResult(Registry& registry, const Answer& answer)
{
    CallHandler handler;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.handlers.find(answer.call);
        if (it == registry.handlers.end() || it->second.kind != answer.kind)
            return;
        // Taken out before it runs, so it is called at most once. An answer of the wrong kind is
        // dropped above and leaves the handler registered.
        handler = std::move(it->second);
        registry.handlers.erase(it);
    }
    if (answer.failed)
        handler.fail();
    else
        handler.deliver(answer.payload.get());
}

} // namespace

namespace detail {

CallbackId AddListener(int kind, std::function<void(const void*)> handler)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const CallbackId id = registry.nextListener++;
    registry.listeners[id] = Listener{kind, std::move(handler)};
    return id;
}

// A second handler for the same call replaces the first. It may be set after the answer is posted,
// but must be there when RunCallbacks reaches that answer.
void SetHandler(CallHandle call, int kind, std::function<void(const void*)> deliver, std::function<void()> fail)
{
    if (call == kInvalidCall)
        return;
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.handlers[call] = CallHandler{kind, std::move(deliver), std::move(fail)};
}

void Post(int kind, CallHandle call, std::shared_ptr<const void> payload)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.queue.push_back(Answer{kind, call, std::move(payload), false});
}

} // namespace detail

void Unlisten(CallbackId id)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.listeners.erase(id);
}

// An answer already queued stays there and is dropped on delivery if no handler is set again.
void CancelCallResult(CallHandle call)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.handlers.erase(call);
}

CallHandle NewCallHandle()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.nextCall++;
}

void RunCallbacks()
{
    Registry& registry = GetRegistry();
    std::vector<Answer> answers;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        // Swapping empties the queue, so an answer posted by a handler waits for the next run and
        // cannot keep this loop going.
        answers.swap(registry.queue);
    }
    for (const Answer& answer : answers) {
        if (answer.call == kInvalidCall)
            DeliverBroadcast(registry, answer);
        else
            DeliverResult(registry, answer);
    }
}

void FailPendingCalls()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Drops waiting broadcasts and results alike, then queues one failure per registered handler.
    // With handlers for calls 3 and 5 the queue ends up holding two answers, whose fail functions
    // run in the next RunCallbacks, not here.
    registry.queue.clear();
    for (const auto& [call, handler] : registry.handlers)
        registry.queue.push_back(Answer{handler.kind, call, nullptr, true});
}

size_t PendingCallbackCount()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.queue.size();
}

} // namespace steam
