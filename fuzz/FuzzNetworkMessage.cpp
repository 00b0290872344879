// libFuzzer target: one encoded network message per input through its decoder.

#include "NetworkFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunMessage(data, size);
    return 0;
}
