// libFuzzer target: one player message per input through the distributed object manager into
// a local player and networked copies, as a host with two peers or as a client.

#include "PlayerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunPlayerMessage(data, size);
    return 0;
}
