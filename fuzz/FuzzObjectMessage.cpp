// libFuzzer target: one game message per input through the distributed object manager, as a
// host with two peers or as a client.

#include "NetworkFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunObjectMessage(data, size);
    return 0;
}
