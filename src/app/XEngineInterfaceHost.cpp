/*
 * Serves the interface from the engine's flags and string tables and from the local player, which
 * is looked up again at each call because it may be absent. Without one, the queries return null,
 * false, 0 or -1 and the commands do nothing, so the interface can call them at any time.
 */
#include "app/XEngineInterfaceHost.h"

#include "app/XEngineGame.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "camera/XCameraGlobal.h"
#include "game/actors/XPlayerUser.h"


bool XEngineInterfaceHost::IsWideScreen() const
{
    return m_engine.m_bWideScreen;
}

const char16_t* XEngineInterfaceHost::GetLocalizedText(const char* key, bool hudTable) const
{
    if (!g_pEngine || !key)
        return nullptr;
    const XStringTableEntry* entry = (hudTable ? g_pEngine->m_HudTable : g_pEngine->m_DialogsTable).GetEntry(key);
    return entry ? entry->text.GetText() : nullptr;
}

// 0 also stands for a missing engine, key or entry, so the caller cannot tell these from an entry
// whose colour value is 0.
uint32_t XEngineInterfaceHost::GetLocalizedTextColor(const char* key, bool hudTable) const
{
    if (!g_pEngine || !key)
        return 0;
    const XStringTableEntry* entry = (hudTable ? g_pEngine->m_HudTable : g_pEngine->m_DialogsTable).GetEntry(key);
    return entry ? entry->color.value : 0;
}

const XProgressOwner* XEngineInterfaceHost::GetLocalPlayerProgress() const { return XPlayerUser::Local(); }

XCamera* XEngineInterfaceHost::GetLocalPlayerCamera() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetPlayerCamera() : nullptr;
}

// All three steps run whatever the player's state was, so an earlier hide or control lock does not
// survive this call.
void XEngineInterfaceHost::RestoreLocalPlayerForPause()
{
    XPlayerUser* player = XPlayerUser::Local();
    if (!player)
        return;
    player->SetVisible(true);
    player->UpdateGunVisibility();
    player->EnableControl(true);
}

bool XEngineInterfaceHost::IsLocalPlayerReplaying() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player && player->IsReplay();
}

int XEngineInterfaceHost::GetLocalPlayerXPAward() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetStats().xpGained : 0;
}

// -1 means there is no volume to apply, as distinct from a volume of 0. The local player is only a
// condition; the value comes from the engine's profile block.
int XEngineInterfaceHost::GetLocalPlayerEffectsVolume() const
{
    if (!XPlayerUser::Local())
        return -1;
    const XProfileData* profile = m_engine.GetMenuHost().GetProfile();
    return profile ? profile->GetSettings().effectsVolume : -1;
}

void XEngineInterfaceHost::AddLocalPlayerScore(int points, int category)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->AddScore(category, points, true);
}

void XEngineInterfaceHost::EnableLocalPlayerControl(bool enable)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->EnableControl(enable);
}

bool XEngineInterfaceHost::HasLocalPlayerCinemaCallback() const
{
    const XPlayerUser* player = XPlayerUser::Local();
    // An empty name means no callback is set, so testing the first character is enough.
    return player && player->GetCinemaCallback()[0] != '\0';
}

void XEngineInterfaceHost::SkipLocalPlayerCinema()
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->RunCinemaCallback();
}
