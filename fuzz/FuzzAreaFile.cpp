// libFuzzer target: one area file per input through the scene's loader (SceneFuzzEntries.h).

#include "SceneFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReadAreaFile(data, size);
    return 0;
}
