#include "net/INetworkClock.h"

#include <chrono>

double XNetworkSystemClock::GetRealTimeMs() const
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
