// libFuzzer target: one object record per input through the record reader, as every object file
// is read, then once more into an existing file-backed manager. Damaged records must fail with
// the engine's file error and leave nothing allocated.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "objects/XFileObjectMgr.h"
#include "objects/XObjectModelTypes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;
    // As in the engine, where the scene outlives every file read, one object keeps the shared
    // event pool alive instead of every input building it anew.
    static XObjectMgr keeper;

    {
        XFileBuffer stream;
        stream.OpenMemory(const_cast<uint8_t*>(data), size);
        try {
            delete XFileObjectTyped::CreateFromStream(stream);
        } catch (QDV_EXCEPTION_TYPE) {
            // A damaged record fails its load; that is the expected answer.
        }
    }
    {
        XFileBuffer stream;
        stream.OpenMemory(const_cast<uint8_t*>(data), size);
        XFileObjectMgr manager;
        try {
            XFileObjectTyped::LoadFromStream(manager, stream);
        } catch (QDV_EXCEPTION_TYPE) {
        }
    }
    return 0;
}
