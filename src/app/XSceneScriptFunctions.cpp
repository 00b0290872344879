#include "app/XSceneScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"
#include "scene/XTargetObject.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct GetCurrentArea {
    static constexpr const char* kName = "GetCurrentArea";
    static int Body(XScriptArgs& args)
    {
        args.PushObject(g_pScene ? g_pScene->GetCurrentArea() : nullptr);
        return 1;
    }
};

struct GotoArea {
    static constexpr const char* kName = "GotoArea";
    static int Body(XScriptArgs& args)
    {
        const char* name = args.String(1);
        if (g_pScene)
            g_pScene->GotoArea(name ? name : "");
        return 0;
    }
};

struct EnableRange {
    static constexpr const char* kName = "EnableRange";
    static int Body(XScriptArgs& args)
    {
        auto* target = static_cast<XTargetObject*>(args.Object(1, TypeId::XTargetObject));
        if (!target)
            return XScriptArgs::kFailed;
        // A third argument that is not a boolean counts as false.
        target->GetRanges().EnableRange(args.String(2), args.Boolean(3));
        return 0;
    }
};

}  // namespace

void RegisterSceneScriptFunctions()
{
    RegisterScriptFunction<GetCurrentArea>();
    RegisterScriptFunction<GotoArea>();
    RegisterScriptFunction<EnableRange>();
}
