/*
 * Carries out the menu screens' requests on the engine, the application and the local player. Its
 * centre is the profile block m_profile, which LinkLocalPlayer ties to the local player so that
 * progress loads and saves run through the player into this block. Loading and saving progress are
 * polled: a Begin call starts the work and the Step call is repeated until it returns true.
 * InitProfile sets up the block and must come before these.
 */
#include "app/XEngineMenuHost.h"

#include "app/CPCApp.h"
#include "app/XEngineGame.h"
#include "app/XEngineWin32.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XPath.h"
#include "core/XTrace.h"
#include "game/actors/XParty.h"
#include "camera/XCameraGlobal.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XProfileSavedGamePC.h"
#include "render/XGraphics.h"

void XEngineMenuHost::PlayInterfaceCue(int cue)
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_UI, cue, {});
}

void XEngineMenuHost::ShowCursor(bool shown)
{
    if (g_pGraphics)
        g_pGraphics->ShowCursor(shown);
}

void XEngineMenuHost::RequestApplicationClose()
{
    if (g_pApp)
        g_pApp->RequestClose();
}

void XEngineMenuHost::SetStartArea(const char* name)
{
    m_engine.m_strAreaName = name ? name : "";
}

const char* XEngineMenuHost::GetStartArea() const
{
    return m_engine.m_strAreaName.GetText();
}

void XEngineMenuHost::StartLevel()
{
    if (g_pEngine)
        g_pEngine->RequestAreaChange();
}

int XEngineMenuHost::GetDifficulty() const
{
    return m_engine.m_nPlayerDifficulty;
}

void XEngineMenuHost::SetDifficulty(int difficulty)
{
    m_engine.m_nPlayerDifficulty = difficulty;
    TraceMessage("difficulty %d", difficulty);
}

bool XEngineMenuHost::IsFullScreen() const
{
    return g_pApp && g_pApp->m_bFullScreen;
}

void XEngineMenuHost::InitProfile(const XWString* slotNames)
{
    m_profile.Initialize(true, slotNames);
    m_fullScreen = IsFullScreen() ? 1 : 0;
    // The block has just been initialised again, so whatever was loaded before no longer counts.
    m_bProfileLoaded = false;
}

// Unlinking clears the player's profile only if it is this block, so a profile of its own stays.
// Linking can be repeated freely: the owner is set each time, to null without a local player, and
// the player's profile only when it differs.
void XEngineMenuHost::LinkLocalPlayer(bool unlink)
{
    XPlayerUser* player = XPlayerUser::Local();
    if (unlink) {
        if (player && player->GetProfile() == &m_profile)
            player->SetProfile(nullptr);
        m_profile.SetOwner(nullptr);
        return;
    }
    m_profile.SetOwner(player);
    if (player && player->GetProfile() != &m_profile)
        player->SetProfile(&m_profile);
}

void XEngineMenuHost::BeginProfileLoad()
{
    m_profile.StartLoad(XProfileData::SLOT_SETTINGS);
    m_bProgressLoading = false;
}

// Two phases told apart by m_bProgressLoading. The call that finishes the settings also links the
// player, starts the progress load and falls through to its first step. The link comes first
// because progress is read through the player's profile, which has to be this block by then.
bool XEngineMenuHost::StepProfileLoad()
{
    // The settings first, then the player's progress steps (none without a local player).
    if (!m_bProgressLoading) {
        if (!m_profile.FinishLoad())
            return false;
        LinkLocalPlayer();
        XPlayerUser::BeginProfileLoad();
        m_bProgressLoading = true;
    }
    if (!XPlayerUser::StepProfileLoad())
        return false;
    m_bProgressLoading = false;
    m_bProfileLoaded = true;
    return true;
}

bool XEngineMenuHost::RequestSettingsSave()
{
    // The player's profile is this block: its save is the one the player serves.
    LinkLocalPlayer();
    XPlayerUser::RequestProfileSave();
    // Tries to flush at once and returns the opposite of the result: true here means the flush
    // returned false. FlushSettingsSave passes the same result on unchanged.
    return !XPlayerUser::FlushPendingProfileSave();
}

bool XEngineMenuHost::FlushSettingsSave() { return XPlayerUser::FlushPendingProfileSave(); }

void XEngineMenuHost::BeginProgressSave()
{
    LinkLocalPlayer();
    XPlayerUser::BeginProfileSave();
}

bool XEngineMenuHost::StepProgressSave()
{
    return XPlayerUser::StepProfileSave();
}

// Every refusal returns before the engine's list is touched, and the auto pointer then deletes the
// half-made profile. A null name is treated as an empty one.
XMenuHost::ProfileResult XEngineMenuHost::CreateProfile(const char16_t* name)
{
    const XWString wide(name ? name : u"");
    if (!m_engine.IsProfileNameFree(wide, nullptr))
        return PROFILE_NAME_TAKEN;
    XPath folder;
    if (!folder.Set(m_engine.GetPathState().m_strRootPath.GetText()) || !folder.Append("\\design\\profiles\\"))
        return PROFILE_REFUSED;
    TAutoPtr<XProfileSavedGamePC> profile(new XProfileSavedGamePC(XWString(), XString(folder.GetText())));
    profile->SetHost(&m_engine);
    if (!profile->Create(wide.GetText(), 1))
        return PROFILE_REFUSED;
    // Detached so that the plain pointer is still at hand after the list's own auto pointer has
    // taken ownership; the profile joins the list before it becomes current.
    XProfileSavedGamePC* created = profile.Detach();
    m_engine.m_Profiles.AddTail(TAutoPtr<XProfileSavedGamePC>(created));
    m_engine.SetCurrentProfile(created);
    return PROFILE_CREATED;
}

bool XEngineMenuHost::HasProfiles() const
{
    return !m_engine.m_Profiles.IsEmpty();
}

void XEngineMenuHost::CancelTimeEffect()
{
    m_engine.ResetTimeScale();
}

// Reads the party's first member rather than the local player; null if the party is empty or that
// member is not an XPlayerUser.
const XPlayerStats* XEngineMenuHost::GetLevelStatistics() const
{
    if (!g_pParty || g_pParty->GetPlayers().IsEmpty())
        return nullptr;
    const auto* player = dynamic_cast<const XPlayerUser*>(g_pParty->GetPlayers()[0]);
    return player ? &player->GetStats() : nullptr;
}

// This engine holds back no option of the pause menu; the interface manager alone may.
bool XEngineMenuHost::AreOptionsDisabled() const
{
    return false;
}

// Clears the player as well as the block, because a later progress save copies from the player and
// would bring the old values back.
void XEngineMenuHost::ResetProgress()
{
    LinkLocalPlayer();
    if (XPlayerUser* player = XPlayerUser::Local()) {
        player->GetMutableStats().Clear();
        player->SetExperience(0.0f);
    }
    m_profile.GetSinglePlayer().ResetProgress();
}

void XEngineMenuHost::SetReplaying(bool replaying)
{
    if (XPlayerUser* player = XPlayerUser::Local())
        player->SetReplay(replaying);
}

// Experience returns to its value at spawn: a player who spawned with 500 and now has 620 goes
// back to 500. Holograms are removed and the view returns to first person.
void XEngineMenuHost::ResetPlayerForRetry()
{
    XPlayerUser* player = XPlayerUser::Local();
    if (!player)
        return;
    player->SetExperience(player->GetSpawnExperience());
    if (XHologramEmitter* emitter = player->GetHologramEmitter())
        emitter->RemoveHologram();
    player->ClearPickupHologram();
    if (XCameraGlobal* camera = player->GetPlayerCamera())
        camera->SetFirstPerson(true);
}

void XEngineMenuHost::ResetPlayerForTutorialSkip()
{
    XPlayerUser* player = XPlayerUser::Local();
    if (!player)
        return;
    player->Reset(false);
    // The level is read after Reset, and raised only from 0, so a player who still has a level
    // keeps it.
    if (player->GetHologramLevel() == 0)
        player->RaiseHologramLevel(1);
}
