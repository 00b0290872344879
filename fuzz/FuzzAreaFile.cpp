// libFuzzer target: one area file per input through the scene's loader (SceneFuzzEntries.h).

#include "SceneFuzzEntries.h"
#include "game/actors/XActorTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Areas hold actors too: their traits are read with the area.
    static const bool actors = (fuzz::Prepare(), RegisterActorTypes(), true);
    (void)actors;
    fuzz::ReadAreaFile(data, size);
    return 0;
}
