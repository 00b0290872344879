/*
 * Lets scripts reach the game manager and, through it, the level's rules and the flow host. Each
 * struct pairs a script name with a static Body, and RegisterGameScriptFunctions hands the structs
 * to the script system. A Body tests g_pGameMgr on every call, so a script may run while there is
 * no manager. It returns how many values it pushed: 1 for the two mode questions, 0 for the rest.
 */
#include "game/flow/XGameScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XGameRules.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

constexpr int kSoundBankUi = 0;

struct StartGameTimer {
    static constexpr const char* kName = "StartGameTimer";
    static int Body(XScriptArgs&)
    {
        if (g_pGameMgr)
            g_pGameMgr->StartGameTimer();
        return 0;
    }
};

struct IsCampaignMode {
    static constexpr const char* kName = "IsCampaignMode";
    static int Body(XScriptArgs& args)
    {
        args.PushBoolean(g_pGameMgr && g_pGameMgr->IsCampaignMode());
        return 1;
    }
};

struct IsAttackMode {
    static constexpr const char* kName = "IsAttackMode";
    static int Body(XScriptArgs& args)
    {
        // Not simply the opposite of IsCampaignMode: without a manager both push false, so a false
        // here does not prove campaign mode.
        args.PushBoolean(g_pGameMgr && !g_pGameMgr->IsCampaignMode());
        return 1;
    }
};

struct CancelCountdownVO {
    static constexpr const char* kName = "CancelCountdownVO";
    static int Body(XScriptArgs&)
    {
        if (XGameFlowHost* host = g_pGameMgr ? g_pGameMgr->GetFlowHost() : nullptr)
            host->StopCue(kSoundBankUi, XGameMgr::kCountdownVoiceCue);
        return 0;
    }
};

struct EndLevel {
    static constexpr const char* kName = "EndLevel";
    static int Body(XScriptArgs&)
    {
        if (!g_pGameMgr || g_pGameMgr->GetGameMode() != XGameMgr::MODE_SINGLE)
            return 0;
        // The area's reward, unless the rules' success granted it already; before the
        // results read it.
        XGameFlowHost* flow = g_pGameMgr->GetFlowHost();
        // The flag is set right after the award, so a second EndLevel from a script does not grant
        // the experience twice.
        if (flow && !g_pGameMgr->IsAreaExperienceGranted()) {
            flow->AwardAreaExperience();
            g_pGameMgr->SetAreaExperienceGranted(true);
        }
        if (XGameRules* rules = g_pGameMgr->GetRules())
            rules->EndLevel();
        if (XGameFlowHost* host = g_pGameMgr->GetFlowHost())
            host->SetPlayerControl(false);
        return 0;
    }
};

}  // namespace

void RegisterGameScriptFunctions()
{
    RegisterScriptFunction<StartGameTimer>();
    RegisterScriptFunction<IsCampaignMode>();
    RegisterScriptFunction<IsAttackMode>();
    RegisterScriptFunction<CancelCountdownVO>();
    RegisterScriptFunction<EndLevel>();
}
