/*
 * Keeps stop and raise requests as atomic flags that the Take functions read and clear in one
 * exchange, so requests that pile up between two calls count as one.
 */
#include "platform/app/ProcessSignals.h"

#include <atomic>
#include <csignal>
#include <sys/socket.h>

namespace app {
namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_raiseRequested{false};
std::atomic<int> g_raiseChannel{-1};

extern "C" void OnRequestSignal(int signal)
{
    (void)signal;
    g_stopRequested.store(true);
}

} // namespace

void InstallRequestSignals()
{
    struct sigaction action {};
    action.sa_handler = OnRequestSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system can, instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeStopRequest()
{
    return g_stopRequested.exchange(false);
}

void RequestStop()
{
    g_stopRequested.store(true);
}

void RequestRaise()
{
    g_raiseRequested.store(true);
}

void SetRaiseChannel(int descriptor)
{
    g_raiseChannel.store(descriptor);
}

bool TakeRaiseRequest()
{
    bool requested = g_raiseRequested.exchange(false);
    const int channel = g_raiseChannel.load();
    char request[16];
    // Empties the socket: three waiting datagrams give one true, and recv fails once none is left.
    while (channel >= 0 && recv(channel, request, sizeof(request), MSG_DONTWAIT) >= 0)
        requested = true;
    return requested;
}

} // namespace app
