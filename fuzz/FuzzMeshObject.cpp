// libFuzzer target: one mesh file per input through the mesh handler, as archive entries reach
// it: damaged streams must fail with the engine's file error and leave nothing in the table;
// a mesh that loads is linked, cloned and unloaded again.

#include "anim/XAnimTypes.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "render/XResourceHandlerMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterAnimTypes();
        RegisterRenderTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;
    XMeshTable table;
    XResourceHandlerMesh handler(&table);
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    void* mesh = nullptr;
    try {
        mesh = handler.CreateFromMemory(stream);
    } catch (QDV_EXCEPTION_TYPE) {
        // A damaged entry fails its load; nothing may stay in the table.
        if (table.GetCount() != 0)
            std::abort();
        return 0;
    }
    if (!mesh)
        return 0;
    handler.PostLoad(mesh);
    delete static_cast<XMeshObject*>(mesh)->Clone();
    handler.Unload(mesh);
    if (table.GetCount() != 0)
        std::abort();
    return 0;
}
