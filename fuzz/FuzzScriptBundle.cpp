// libFuzzer target: one script bundle per input through the bundle reader, and every chunk of an
// accepted bundle looked up by its name.

#include "script/XScriptBundle.h"


#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XScriptBundle bundle;
    if (!bundle.LoadFromMemory(data, size))
        return 0;
    for (int i = 0; i < bundle.GetChunkCount(); ++i) {
        const char* chunk = nullptr;
        size_t chunkSize = 0;
        bundle.FindChunk(bundle.GetEntryName(i), chunk, chunkSize);
    }
    return 0;
}
