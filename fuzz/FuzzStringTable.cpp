// libFuzzer target: one string-table file per input through the table reader.

#include "app/XStringTable.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), static_cast<int>(size));
    XStringTable table;
    try {
        if (table.ReadFrom(stream)) {
            table.GetString("Greeting");
            table.GetEntry("x");
        }
    } catch (QDV_EXCEPTION_TYPE) {
        // A damaged table fails its load; that is the expected answer.
    }
    return 0;
}
