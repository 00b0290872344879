/*
 * Gives scripts two calls into the interface, each a struct that pairs a script name with a body
 * reading its arguments, numbered from 1. Neither fails on a missing target: the call is skipped
 * and 0 returned.
 */
#include "hud/XInterfaceScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "hud/XClockTextObjects.h"
#include "hud/XInterfaceMgr.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct PlayMovie {
    static constexpr const char* kName = "PlayMovie";
    static int Body(XScriptArgs& args)
    {
        // A missing or non-string argument passes no name.
        const char* name = args.Count() >= 1 && args.IsString(1) ? args.String(1) : nullptr;
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->PlaySplashMovie(name, false);
        return 0;
    }
};

struct IncrementCounterObject {
    static constexpr const char* kName = "IncrementCounterObject";
    static int Body(XScriptArgs& args)
    {
        auto* counter = XCast<XCounterTextObject>(args.Object(1, TypeId::XCounterTextObject));
        if (!counter)
            return 0;
        // A missing or non-numeric amount passes 0, and a fraction is cut off: 2.9 passes 2.
        const int value = args.Count() >= 2 && args.IsNumber(2) ? static_cast<int>(args.Number(2)) : 0;
        counter->Increment(value);
        return 0;
    }
};

}  // namespace

void RegisterInterfaceScriptFunctions()
{
    RegisterScriptFunction<PlayMovie>();
    RegisterScriptFunction<IncrementCounterObject>();
}
