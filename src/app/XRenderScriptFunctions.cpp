/*
 * Lets scripts look up a mesh in the global mesh table by name and receive its handle.
 */
#include "app/XRenderScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "objects/XMeshLookup.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct GetMeshObject {
    static constexpr const char* kName = "GetMeshObject";
    static int Body(XScriptArgs& args)
    {
        // The count is tested before argument 1 is examined.
        const char* name = args.Count() >= 1 && args.IsString(1) ? args.String(1) : nullptr;
        if (!name || !g_pMeshTable)
            return 0;
        // The lookup itself is not tested; an unknown name has to show as a null handle below.
        const XObjectHandle handle = g_pMeshTable->GetMeshHandle(g_pMeshTable->FindMesh(name));
        if (handle.IsNull())
            return 0;
        args.PushHandle(handle);
        return 1;
    }
};

}  // namespace

void RegisterRenderScriptFunctions()
{
    RegisterScriptFunction<GetMeshObject>();
}
