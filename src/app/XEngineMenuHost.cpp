#include "app/XEngineMenuHost.h"

#include "app/CPCApp.h"
#include "app/XEngineGame.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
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

void XEngineMenuHost::CancelTimeEffect()
{
    m_engine.ResetTimeScale();
}
