// libFuzzer target: one "rtg_cache.dat" per input through the cache reader.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "resources/XRtgCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    XRtgCache cache;
    try {
        cache.ReadFrom(stream);
    } catch (QDV_EXCEPTION_TYPE) {
        // A cache that ends early is damaged; the loader sets it aside.
    }
    return 0;
}
