#pragma once
// A monotonic high-resolution counter: counts since an arbitrary start, and counts per second.

#include <cstdint>

namespace os {

int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

} // namespace os
