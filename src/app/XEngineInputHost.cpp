/*
 * Answers the control manager's questions by looking up the party, scene, interface, application
 * and engine afresh at each call, caching nothing but the engine pointer. Player questions go
 * through Player, which turns a bad index or an unsuitable party member into null, and each caller
 * then picks its own neutral answer. Control set questions share one walk over the scene's list,
 * so the count and the indices agree.
 */
#include "app/XEngineInputHost.h"

#include "app/CMainFrame.h"
#include "app/CPCApp.h"
#include "app/XEngineGame.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerProfile.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XInterfaceMgr.h"
#include "menus/XControlEditorScreen.h"
#include "input/XControlSet.h"
#include "platform/app/Window.h"
#include "scene/XSceneWin32.h"

#include <iterator>

// Null without a party, for an index outside it, or when the member at that index is not an
// XPlayerUser; the dynamic_cast settles the last case.
XPlayerUser* XEngineInputHost::Player(int player)
{
    if (!g_pParty || player < 0 || player >= g_pParty->GetPlayers().GetCount())
        return nullptr;
    return dynamic_cast<XPlayerUser*>(g_pParty->GetPlayers()[player]);
}

// Counts every party member, including one that Player would turn down, so an index below this
// count can still give a null state or rumble.
int XEngineInputHost::GetPlayerCount() const { return g_pParty ? g_pParty->GetPlayers().GetCount() : 0; }

XControllerState* XEngineInputHost::GetPlayerState(int player)
{
    XPlayerUser* user = Player(player);
    return user ? user->GetControllerState() : nullptr;
}

XControllerRumble* XEngineInputHost::GetPlayerRumble(int player)
{
    XPlayerUser* user = Player(player);
    return user ? &user->GetRumble() : nullptr;
}

// Only index 0 counts as the local player, and only while a player really stands there. Null tells
// the caller to use its own fallback.
const XProfileSettings* XEngineInputHost::LocalSettings(int player) const
{
    if (!m_pEngine || player != 0 || !Player(player))
        return nullptr;
    XProfileData* profile = m_pEngine->GetMenuHost().GetProfile();
    return profile ? &profile->GetSettings() : nullptr;
}

// The settings record decides first, then the player's own profile. With neither the answer is on,
// so an index past the end of the party also reports true.
bool XEngineInputHost::IsPlayerVibrationOn(int player) const
{
    if (const XProfileSettings* settings = LocalSettings(player))
        return settings->vibration != 0;
    XPlayerUser* user = Player(player);
    return !user || !user->GetProfile() || user->GetProfile()->IsVibrationOn();
}

// Unlike vibration this never looks at the player's profile: without a settings record, as for
// player 1, the answer is false.
bool XEngineInputHost::IsPlayerInvertX(int player) const
{
    const XProfileSettings* settings = LocalSettings(player);
    return settings && settings->invertX != 0;
}

bool XEngineInputHost::IsPlayerInvertY(int player) const
{
    const XProfileSettings* settings = LocalSettings(player);
    return settings && settings->invertY != 0;
}

bool XEngineInputHost::IsPlayerControlDisabled(int player) const
{
    XPlayerUser* user = Player(player);
    return user && user->IsControlDisabled();
}

namespace {

// The visitor returns true to stop the walk. List entries that do not cast to XControlSet are
// skipped without a visit, so they take up no index.
template <class Visit>
void ForEachControlSet(Visit visit)
{
    if (!g_pScene)
        return;
    for (auto* node = g_pScene->GetControlSets().GetHead(); node; node = node->next)
        if (auto* set = XCast<XControlSet>(node->value.Get()))
            if (visit(*set))
                return;
}

}  // namespace

int XEngineInputHost::GetControlSetCount() const
{
    int count = 0;
    ForEachControlSet([&](const XControlSet&) {
        ++count;
        return false;
    });
    return count;
}

// For a list holding set A, another object and set B, index 1 gives B. A negative index or one
// past the last set matches nothing and gives null.
const XControlSet* XEngineInputHost::GetControlSet(int index) const
{
    const XControlSet* found = nullptr;
    int i = 0;
    ForEachControlSet([&](const XControlSet& set) {
        if (i++ != index)
            return false;
        found = &set;
        return true;
    });
    return found;
}

bool XEngineInputHost::IsFrontEndShown() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMenuMode();
}

bool XEngineInputHost::IsControlEditorShown() const
{
    return g_pInterfaceMgr && XCast<XControlEditorScreen>(g_pInterfaceMgr->GetCurrentScreen());
}

bool XEngineInputHost::IsInputDisabled() const { return m_pEngine && m_pEngine->m_bInputDisabled; }

// Without an application (a tool runs the engine) nothing else has the focus.
bool XEngineInputHost::IsApplicationActive() const { return !g_pApp || g_pApp->m_bFullScreen || g_pApp->m_bActive; }

bool XEngineInputHost::IsOverlayActive() const { return g_pSteamWorksMgr && g_pSteamWorksMgr->IsOverlayActive(); }

float XEngineInputHost::MouseMultiplierOf(int index)
{
    static constexpr float kFactors[] = {0.5f, 1.0f, 5.0f, 10.0f};
    // A setting outside the table, written by hand, moves the mouse as the default does.
    if (index < 0 || index >= int(std::size(kFactors)))
        return kFactors[1];
    return kFactors[index];
}

// Without an application index 1 is used, which gives a factor of 1.
float XEngineInputHost::GetMouseMultiplier() const { return MouseMultiplierOf(g_pApp ? g_pApp->m_nMouseMult : 1); }

void XEngineInputHost::ActivateMainWindow()
{
    if (g_pMainFrame)
        app::SetForegroundWindow(g_pMainFrame->GetSafeHandle());
}

void XEngineInputHost::PlayMenuMoveSound()
{
    if (g_pGameSound)
        g_pGameSound->PlayMenuMoveSound();
}
