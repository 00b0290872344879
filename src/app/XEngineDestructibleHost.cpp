/*
 * Gives destructible actions their view of the campaign mode, the local player and the main HUD.
 * The player is fetched again for each call and no pointer is kept; without one the queries return
 * zero or false and a score is discarded.
 */
#include "app/XEngineDestructibleHost.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XMainHudCalls.h"

bool XEngineDestructibleHost::IsCampaignMode() const
{
    return g_pGameMgr && g_pGameMgr->IsCampaignMode();
}

bool XEngineDestructibleHost::IsLocalPlayer(const XSceneObject* object) const
{
    const XPlayerUser* player = XPlayerUser::Local();
    // The null test matters: without it a null object would equal a missing player and pass as the
    // local one.
    return player && object == player;
}

int XEngineDestructibleHost::GetLocalPlayerScoreMultiplierLevel() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetScoreMultiplierLevel() : 0;
}

// The player's streak of scab plants is its running combo.
int XEngineDestructibleHost::GetLocalPlayerStreakCount() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetComboCount() : 0;
}

int XEngineDestructibleHost::GetLocalPlayerSkillLevel(int skill) const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetSkillLevel(skill) : 0;
}

void XEngineDestructibleHost::AddLocalPlayerScore(int category, int points)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->AddScore(category, points, false);
}

void XEngineDestructibleHost::PlayMainHudFadeText(const char* id, float duration, float fadeTime)
{
    // A text asked for while no main HUD is installed is lost, not queued.
    if (XMainHudCalls* hud = XMainHudCalls::Installed())
        hud->ShowFadeText(id, duration, fadeTime);
}
