#include "app/XEngineSceneHost.h"

#include "app/XEngineWin32.h"
#include "audio/XGameSound.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "camera/XTrigger.h"
#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectScript.h"
#include "render/XDecalMgr.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XGraphics.h"
#include "scene/XAreaBase.h"
#include "script/XScriptSystem.h"

bool XEngineSceneHost::IsArchiveMode() const
{
    return m_engine.IsArchiveMode();
}

bool XEngineSceneHost::IsMediaError() const
{
    return m_engine.m_bMediaError;
}

bool XEngineSceneHost::IsLoadingScreenActive() const
{
    return g_pGraphics && g_pGraphics->IsLoadingScreenActive();
}

void XEngineSceneHost::SetWorldRunning(bool running)
{
    m_engine.m_bWorldRunning = running;
}

const char* XEngineSceneHost::GetAreaName() const
{
    return m_engine.m_strAreaName.GetText();
}

void XEngineSceneHost::SetAreaName(const char* name)
{
    m_engine.m_strAreaName = name ? name : "";
}

void XEngineSceneHost::RestartAreaChangeTimer()
{
    m_engine.RequestAreaChange();
}

void XEngineSceneHost::ReportException(int kind, const char* fileName)
{
    XEngine::ReportException(kind, fileName);
}

float XEngineSceneHost::GetGameTime() const
{
    return m_engine.m_Clocks.m_fGameTime;
}

float XEngineSceneHost::GetFrameTime() const
{
    return m_engine.m_Clocks.m_fFrameStep;
}

bool XEngineSceneHost::IsInterfaceMenuMode() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->m_bInterfaceMode;
}

bool XEngineSceneHost::IsInterfacePaused() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->m_bPaused;
}

XSceneObject* XEngineSceneHost::GetMessageScreen() const
{
    return g_pInterfaceMgr ? g_pInterfaceMgr->m_pMessageScreen : nullptr;
}

void XEngineSceneHost::StopAllSound()
{
    if (!g_pGameSound)
        return;
    g_pGameSound->StopAllCategories(true);
    g_pGameSound->StopAllBanks();
}

bool XEngineSceneHost::PlayCue(int bank, const char* cue)
{
    if (!g_pGameSound)
        return false;
    const int index = g_pGameSound->GetCueIndex(bank, cue);
    if (index < 0)
        return false;
    // The music bank's cues play as the music, which replaces the one playing.
    if (bank == SOUND_BANK_MUSIC) {
        g_pGameSound->PlayMusic(index);
        return true;
    }
    return g_pGameSound->PlayCue(bank, index, {});
}

void XEngineSceneHost::StopCategory(int category)
{
    if (g_pGameSound)
        g_pGameSound->StopCategory(category, true);
}

void XEngineSceneHost::StopCue(const char* cue)
{
    if (!g_pGameSound)
        return;
    // The ambient cues of areas are in bank 1.
    const int index = g_pGameSound->GetCueIndex(1, cue);
    if (index >= 0)
        g_pGameSound->StopCue(1, index);
}

void XEngineSceneHost::InitAreaScript(XSceneObject& area, const char*)
{
    // The scripting layer finds the area's bundle ("lua.bin" of its folder) by the area itself.
    area.InitScript(true);
}

void XEngineSceneHost::FreeAreaScript(XSceneObject& area)
{
    const XSceneObject* region = area.GetParentMgr();
    if (!g_pScriptSystem || !region)
        return;
    XString folder(region->GetName());
    folder += "\\";
    folder += area.GetName();
    g_pScriptSystem->FreeBundle(folder.GetText());
}

void XEngineSceneHost::CallScriptHandler(XSceneObject& object, const char* handler)
{
    if (XObjectScript* script = object.GetScript())
        script->CallHandler(handler);
}

const XSceneCamera* XEngineSceneHost::GetCurrentCamera() const
{
    m_camera.SetCamera(XEngineSceneCamera::CurrentCamera());
    return m_camera.GetCamera() ? &m_camera : nullptr;
}

void XEngineSceneHost::SetRumble(XSceneObject*, bool leftMotor, uint16_t speed)
{
    if (g_pControlMgr)
        g_pControlMgr->SetMotorSpeed(leftMotor, speed, -1);
}

XSceneObject* XEngineSceneHost::GetGlobalCamera() const
{
    return g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
}

void XEngineSceneHost::UseGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->UseGlobalCamera();
}

void XEngineSceneHost::LeaveCinemaMode()
{
    if (g_pCameraMgr)
        g_pCameraMgr->LeaveCinemaMode();
}

void XEngineSceneHost::CreateGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->Initialize();
}

bool XEngineSceneHost::HasCurrentCamera() const
{
    return g_pCameraMgr && g_pCameraMgr->GetCurrentCamera();
}

float XEngineSceneHost::GetCameraFieldOfView() const
{
    return g_pCameraMgr ? g_pCameraMgr->GetFieldOfView() : 0.0f;
}

void XEngineSceneHost::FadeCamera(bool fadeIn, bool immediate)
{
    if (g_pCameraMgr)
        g_pCameraMgr->FadeCurrentCamera(fadeIn, immediate);
}

void XEngineSceneHost::SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt)
{
    if (g_pCameraMgr)
        g_pCameraMgr->SetGlobalCameraView(view, lookAt);
}

bool XEngineSceneHost::GetCameraFlag(const char* key) const
{
    return g_pCameraMgr && g_pCameraMgr->GetCameraFlag(key);
}

void XEngineSceneHost::RenderCameraEffects()
{
    if (g_pCameraMgr)
        g_pCameraMgr->RenderCameraEffects();
}

void XEngineSceneHost::RestoreFrameCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->RestoreFrameCamera();
}

void XEngineSceneHost::TestTrigger(XSceneObject& trigger, XSceneObject& object)
{
    if (XTrigger* kind = XCast<XTrigger>(&trigger))
        kind->RunTest(object);
}

XSceneBasicEffect* XEngineSceneHost::GetBasicEffect() const { return &m_basicEffect; }

void XEngineSceneHost::DrawDecals(int ring)
{
    if (g_pDecalMgr)
        g_pDecalMgr->RenderDecals(ring == 1);
}

void XEngineSceneHost::RunRenderPass(RenderPass pass)
{
    switch (pass) {
    case PASS_REFRACTION_BEGIN: XEffect_ScreenRefraction::BeginCapture(); break;
    case PASS_REFRACTION_MIDDLE: XEffect_ScreenRefraction::BeginDisplacement(); break;
    case PASS_REFRACTION_END: XEffect_ScreenRefraction::Composite(); break;
    default: break;
    }
}

void XEngineSceneHost::EmptyDecals()
{
    if (g_pDecalMgr)
        g_pDecalMgr->Clear();
}

// What waits for its subsystem: nothing is done, or "nothing there" answered.

// shots and their effects
void XEngineSceneHost::ClearShots() {}
void XEngineSceneHost::UpdateAmmunition() {}
void XEngineSceneHost::SetAmmunitionLightEnv(XObjectMgr*) {}
void XEngineSceneHost::SetupAmmunitionPrimitives() {}
void XEngineSceneHost::DrawAmmunitionEffects() {}

// holograms
void XEngineSceneHost::RemoveHolograms() {}

// particles
void XEngineSceneHost::ClearParticleSystems() {}
XSceneObject* XEngineSceneHost::SpawnParticleEmitter(const char*, const Vec3&) { return nullptr; }

// the AI manager
void XEngineSceneHost::ForgetCombatZone() {}

// the game manager
void XEngineSceneHost::UpdateGameMgr() {}
float XEngineSceneHost::GetParTimeFactor(int) const { return 0.0f; }

// the party and the player camera
void XEngineSceneHost::ResetPartyLists() {}
void XEngineSceneHost::StopLeaderAnimations() {}
void XEngineSceneHost::RefreshPartyForArea() {}
void XEngineSceneHost::PlaceLeader(const Mat4&) {}
void XEngineSceneHost::PrepareLeaderView() {}
void XEngineSceneHost::LinkLeaderAndCamera() {}
void XEngineSceneHost::RecomputeCameraDolly() {}
void XEngineSceneHost::CopyAreaCameraSettings(XSceneObject&) {}
void XEngineSceneHost::ResetControls() {}

// items and pickups
const XPickupItemInfo* XEngineSceneHost::FindPickupItem(const char*) const { return nullptr; }
int XEngineSceneHost::GetPickupCollectorCount() const { return 0; }
XPickupCollector* XEngineSceneHost::GetPickupCollector(int) const { return nullptr; }

// profiles
bool XEngineSceneHost::GetPlayerOption(const char*) const { return false; }

// the interface manager
bool XEngineSceneHost::HidesInterface() const { return false; }
bool XEngineSceneHost::IsInterfaceDrawOverride() const { return false; }
void XEngineSceneHost::PostHudEvent(int, int) {}
bool XEngineSceneHost::IsMessageBoxShown() const { return false; }
XSceneObject* XEngineSceneHost::GetCurrentScreen() const { return nullptr; }
void XEngineSceneHost::ShowOnlyMainHud() {}
bool XEngineSceneHost::UpdateInterface() { return false; }
void XEngineSceneHost::PostUpdateInterface() {}
void XEngineSceneHost::DrawInterface() {}
void XEngineSceneHost::DrawInterfaceContainer() {}
void XEngineSceneHost::ResetMouseFrameState() {}
