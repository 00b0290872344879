// libFuzzer target: one received datagram per input through the transport.

#include "NetworkFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunDatagram(data, size);
    return 0;
}
