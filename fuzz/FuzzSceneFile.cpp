// libFuzzer target: one scene file per input through the scene's loader (SceneFuzzEntries.h).

#include "SceneFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ReadSceneFile(data, size);
    return 0;
}
