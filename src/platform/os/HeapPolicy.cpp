#include "platform/os/HeapPolicy.h"

#include <cstdlib>   // defines __GLIBC__ under glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace os {

void UseOneHeapForAllThreads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace os
