#include "platform/app/ProcessSignals.h"

#include <atomic>
#include <csignal>

namespace app {
namespace {

std::atomic<bool> g_stopRequested{false};
std::atomic<bool> g_raiseRequested{false};

extern "C" void OnRequestSignal(int signal)
{
    if (signal == SIGUSR1)
        g_raiseRequested.store(true);
    else
        g_stopRequested.store(true);
}

} // namespace

void InstallRequestSignals()
{
    struct sigaction action {};
    action.sa_handler = OnRequestSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGUSR1, &action, nullptr);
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

bool TakeRaiseRequest()
{
    return g_raiseRequested.exchange(false);
}

} // namespace app
