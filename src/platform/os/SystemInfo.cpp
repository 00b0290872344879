#include "platform/os/SystemInfo.h"

#include <unistd.h>

namespace os {

size_t PageSize()
{
    static const size_t size = [] {
        long value = sysconf(_SC_PAGESIZE);
        return value > 0 ? static_cast<size_t>(value) : size_t{4096};
    }();
    return size;
}

} // namespace os
