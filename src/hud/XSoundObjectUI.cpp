/*
 * Defers a menu or HUD sound to the update: a request only sets a pending flag, and the next
 * update hands the cue name, bank name and pause choices to the cue handle. When the cue ends, the
 * callback closes the handle, tells the interface manager and then resumes the sound categories
 * this object asked to have paused. Deactivating drops a waiting request and stops the handle.
 */
#include "hud/XSoundObjectUI.h"

#include "core/XGlobalManagers.h"
#include "hud/XInterfaceMgr.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XSoundObjectUI::XSoundObjectUI()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XSoundObjectUI::ClassTraits()
{
    using C = XSoundObjectUI;
    static const TTraitTable traits{XMenuObject::ClassTraits(),
        TDefaultTraitAttributes{"Sound.CueName", &C::m_cueName, nullptr},
        TDefaultTraitAttributes{"Sound.BankName", &C::m_bankName, nullptr},
        XboolTraitAttribute{"Sound.PlayOnLoad", &C::m_playOnLoad, false},
        XboolTraitAttribute{"Sound.PauseMusic", &C::m_pauseMusic, false},
        XboolTraitAttribute{"Sound.PauseSFX", &C::m_pauseSFX, false},
    };
    return traits.Link();
}

void XSoundObjectUI::Play()
{
    if (!m_cueName.Get().IsEmpty() && !m_bankName.Get().IsEmpty())
        m_playPending = true;
}

void XSoundObjectUI::Activate()
{
    XMenuObject::Activate();
    m_cueHandle.Reset();
    if (m_playOnLoad.Get())
        m_playPending = true;
}

void XSoundObjectUI::Deactivate()
{
    // Without this a request not yet served would survive in the flag and start the cue on the
    // first update after the next activation.
    m_playPending = false;
    m_cueHandle.Stop();
    XMenuObject::Deactivate();
}

void XSoundObjectUI::DoUpdate()
{
    XMenuObject::DoUpdate();
    if (!m_playPending)
        return;
    m_playPending = false;
    m_cueHandle.m_pauseMusic = m_pauseMusic.Get();
    m_cueHandle.m_pauseEffects = m_pauseSFX.Get();
    m_cueHandle.Play(m_cueName.Get().GetText(), m_bankName.Get().GetText(), GetHandle());
}

void XSoundObjectUI::OnOwnCueFinished(int /*cueIndex*/)
{
    m_cueHandle.OnFinished();
    if (g_pInterfaceMgr) {
        if (g_pInterfaceMgr->IsMenuMode())
            g_pInterfaceMgr->NotifyMediaComplete();
        else
            g_pInterfaceMgr->PostHudEvent(HUD_EVENT_END_OF_MEDIA_CLIP, 0);
    }
    // Tested only after the notice above, so that the interface hears of the end even when there
    // is no game sound.
    if (!g_pGameSound)
        return;
    if (m_pauseMusic.Get())
        g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
    if (m_pauseSFX.Get())
        g_pGameSound->ResumeCategory(SOUND_CATEGORY_SFX);
}
