// libFuzzer target: one DDS file per input through the image reader and the texture makers.

#include "TextureFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunImage(data, size);
    return 0;
}
