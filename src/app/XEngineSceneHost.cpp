#include "app/XEngineSceneHost.h"

#include "app/XEngineWin32.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "fx/XParticleMgr.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectScript.h"
#include "render/XDecalMgr.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XGraphics.h"
#include "objects/XObjectMgr.h"
#include "scene/XAreaBase.h"
#include "scene/XScene.h"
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

void XEngineSceneHost::ClearParticleSystems()
{
    if (g_pParticleMgr)
        g_pParticleMgr->DeleteSpawnedEmitters();
}

XSceneObject* XEngineSceneHost::SpawnParticleEmitter(const char* name, const Vec3& position)
{
    XScene* scene = XScene::Current();
    return scene && name && *name ? scene->GetWorldSpawnMgr().SpawnEmitter(name, XPlacement(position), 0, 0) : nullptr;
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
