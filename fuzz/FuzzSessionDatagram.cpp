// libFuzzer target: one datagram per input into a host, a joined client or a browsing client
// of a LAN session.

#include "NetworkFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunSessionDatagram(data, size);
    return 0;
}
