#pragma once
// How the Steam services answer: broadcast callbacks, which every listener of their kind
// receives, and call results, which go to the one handler set for the call that asked. Both
// are queued when they happen and delivered by RunCallbacks on the game thread, so an answer
// arrives at the earliest in the frame after the call. A result whose call has no handler
// when it is delivered is dropped; an answer queued while RunCallbacks delivers waits for the
// next run. Listeners and handlers may be added and removed from inside a handler.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace steam {

using CallbackId = uint32_t;
using CallHandle = uint64_t;
constexpr CallHandle kInvalidCall = 0;

// Result codes, with the client's values.
constexpr int kResultOK = 1;
constexpr int kResultFail = 2;
constexpr int kResultFileNotFound = 9;
constexpr int kResultInvalidParam = 8;
constexpr int kResultLimitExceeded = 25;

// Broadcast callbacks.
struct UserStatsReceived {
    static constexpr int kKind = 1;
    uint64_t gameId = 0;
    int result = kResultOK;
};
struct UserStatsStored {
    static constexpr int kKind = 2;
    uint64_t gameId = 0;
    int result = kResultOK;
};
struct UserAchievementStored {
    static constexpr int kKind = 3;
    uint64_t gameId = 0;
    std::string name;
};
struct GameOverlayActivated {
    static constexpr int kKind = 4;
    uint8_t active = 0;
};

// Call results.
struct LeaderboardFindResult {
    static constexpr int kKind = 10;
    uint64_t board = 0;
    uint8_t found = 0;
};
struct LeaderboardScoresDownloaded {
    static constexpr int kKind = 11;
    uint64_t board = 0;
    uint64_t entries = 0;  // for GetDownloadedLeaderboardEntry
    int count = 0;
};
struct LeaderboardScoreUploaded {
    static constexpr int kKind = 12;
    uint8_t success = 0;
    uint64_t board = 0;
    int32_t score = 0;
    uint8_t scoreChanged = 0;
    int globalRankNew = 0;
    int globalRankPrevious = 0;  // 0: the user had no entry
};
struct RemoteStorageFileShareResult {
    static constexpr int kKind = 13;
    int result = kResultOK;
    uint64_t file = 0;  // the shared file's handle
};
struct RemoteStorageDownloadUGCResult {
    static constexpr int kKind = 14;
    int result = kResultOK;
    uint64_t file = 0;
    int32_t size = 0;
};

namespace detail {
CallbackId AddListener(int kind, std::function<void(const void*)> handler);
void SetHandler(CallHandle call, int kind, std::function<void(const void*)> deliver, std::function<void()> fail);
void Post(int kind, CallHandle call, std::shared_ptr<const void> payload);
} // namespace detail

// Every callback of T's kind goes to 'handler' until Unlisten.
template <class T>
CallbackId Listen(std::function<void(const T&)> handler)
{
    return detail::AddListener(T::kKind, [h = std::move(handler)](const void* p) { h(*static_cast<const T*>(p)); });
}
void Unlisten(CallbackId id);

// The result of 'call' goes to 'handler' once; 'ioFailure' is set when the call could not
// reach its end (the services were shut down before it was answered). A second handler for
// the same call replaces the first.
template <class T>
void SetCallResult(CallHandle call, std::function<void(const T&, bool ioFailure)> handler)
{
    auto shared = std::make_shared<std::function<void(const T&, bool)>>(std::move(handler));
    detail::SetHandler(
        call, T::kKind, [shared](const void* p) { (*shared)(*static_cast<const T*>(p), false); },
        [shared]() { (*shared)(T{}, true); });
}
// Forgets the handler of 'call'; its result, when it comes, is dropped.
void CancelCallResult(CallHandle call);

// Queues a broadcast callback, or the result of 'call'.
template <class T>
void Post(const T& payload, CallHandle call = kInvalidCall)
{
    detail::Post(T::kKind, call, std::make_shared<T>(payload));
}
// A new handle for an asynchronous call.
CallHandle NewCallHandle();

// Delivers what was queued before this run began.
void RunCallbacks();
// Drops every queued answer; the handlers of calls still waiting hear an I/O failure at the
// next RunCallbacks. Listeners stay.
void FailPendingCalls();
// How many answers wait for RunCallbacks.
size_t PendingCallbackCount();

} // namespace steam
