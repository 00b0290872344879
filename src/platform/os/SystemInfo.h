#pragma once
// Facts about the machine the engine asks for.

#include <cstddef>
#include <cstdint>

namespace os {

// The virtual-memory page size in bytes.
size_t PageSize();
// Processors the system has on line (at least 1).
int ProcessorCount();
// Keeps the calling thread on the first processor from now on; false when refused.
bool PinCurrentThreadToFirstProcessor();
// Milliseconds since the system started, wrapping at 2^32 (the engine's tick count).
uint32_t GetTickCount();

} // namespace os
