// libFuzzer target: one hologram message per input through the hologram manager, as a host
// with two peers or as a client.

#include "HologramFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunHologramMessage(data, size);
    return 0;
}
