// libFuzzer target: one area texture bundle per input, every record made into a texture.

#include "TextureFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::RunBundle(data, size);
    return 0;
}
