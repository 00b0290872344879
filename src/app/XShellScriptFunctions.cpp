/*
 * Answers script queries about the application shell: the Steam sale test, the wide screen setting
 * and the camera pass mode. Each query pushes one result even when the manager or engine behind it
 * is absent. The sale test takes its awards from GetLocalPlayerAwards.
 */
#include "app/XShellScriptFunctions.h"

#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct IsSteamHolidaySaleActive {
    static constexpr const char* kName = "IsSteamHolidaySaleActive";
    static int Body(XScriptArgs& args)
    {
        // Only the Steam manager is tested here; the game manager and the awards go on as they
        // are, null included.
        args.PushBoolean(g_pSteamWorksMgr && g_pSteamWorksMgr->IsHolidaySaleActive(g_pGameMgr, GetLocalPlayerAwards()));
        return 1;
    }
};

// Without an engine: the default wide screen and the normal pass.
struct IsWideScreen {
    static constexpr const char* kName = "IsWideScreen";
    static int Body(XScriptArgs& args)
    {
        args.PushBoolean(!g_pEngine || g_pEngine->IsWideScreen());
        return 1;
    }
};

struct GetCameraPassMode {
    static constexpr const char* kName = "GetCameraPassMode";
    static int Body(XScriptArgs& args)
    {
        args.PushNumber(g_pEngine ? g_pEngine->GetCameraPassMode() : 0);
        return 1;
    }
};

}  // namespace

const XAwardMgr* GetLocalPlayerAwards()
{
    // The local player is only tested for presence; the awards come from the profile of the
    // engine's menu host.
    if (!g_pEngine || !XPlayerUser::Local())
        return nullptr;
    XProfileData* profile = g_pEngine->GetMenuHost().GetProfile();
    return profile ? &profile->GetAwards() : nullptr;
}

void RegisterShellScriptFunctions()
{
    RegisterScriptFunction<IsSteamHolidaySaleActive>();
    RegisterScriptFunction<IsWideScreen>();
    RegisterScriptFunction<GetCameraPassMode>();
}
