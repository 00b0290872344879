// libFuzzer target: one "resources.txt" per input through the resource list reader, twice,
// so the second read resumes whatever state the first left.

#include "resources/XResourceList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XResourceLists lists;
    const char* text = reinterpret_cast<const char*>(data);
    lists.ReadText(text, size);
    lists.ReadText(text, size);
    for (int r = 0; r < lists.GetRegionCount(); ++r)
        lists.GetRegion(r).areas.GetCount();
    return 0;
}
