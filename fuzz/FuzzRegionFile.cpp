// libFuzzer target: one region file per input through the scene's loader (SceneFuzzEntries.h).

#include "SceneFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReadRegionFile(data, size);
    return 0;
}
