#pragma once
// How the C heap under the engine's allocator hands memory back to the system.

namespace os {

// Every thread allocates from the process's main heap. A heap of a thread's own returns the
// pages of the blocks freed in it to the system, so a resource group loaded again (its buffers
// made on the loader thread) faults in and zeroes every page once more. Call before threads start.
void UseOneHeapForAllThreads();

} // namespace os
