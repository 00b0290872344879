/*
 * Turns play requests into cues in two steps. Play only marks a request and may draw a random
 * pause; PostUpdate starts the cue once that pause is over, with this object's handle as the key.
 * When the cue ends, OnOwnCueFinished may ask for another round.
 */
#include "audio/XSoundObjectGame.h"

#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"

XSoundObjectGame::XSoundObjectGame()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XSoundObjectGame::ClassTraits()
{
    using C = XSoundObjectGame;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Sound.CueName", &C::m_cueName, nullptr},
        TDefaultTraitAttributes{"Sound.BankName", &C::m_bankName, nullptr},
        XboolTraitAttribute{"Sound.PlayOnLoad", &C::m_playOnLoad, false},
        XboolTraitAttribute{"Sound.PauseMusic", &C::m_pauseMusic, false},
        XboolTraitAttribute{"Sound.3D", &C::m_is3D, false},
        XboolTraitAttribute{"Sound.RandomizePlayback", &C::m_randomizePlayback, false},
        TDefaultTraitAttributes{"Sound.RandomTime.Min", &C::m_randomTimeMin, 0.0f},
        TDefaultTraitAttributes{"Sound.RandomTime.Max", &C::m_randomTimeMax, 0.0f},
    };
    return traits.Link();
}

void XSoundObjectGame::SchedulePause()
{
    const float low = m_randomTimeMin.Get();
    const float high = m_randomTimeMax.Get();
    // Written as a negated comparison so that a NaN bound is refused too.
    if (!m_randomizePlayback.Get() || !(low <= high))
        return;
    m_randomTimer.Start();
    // With bounds 2 and 6, a draw of 0.25 gives 2 + 4 * 0.25 = 3 seconds.
    m_nextPause = low + (high - low) * FastRandom::Random01();
}

void XSoundObjectGame::Play()
{
    if (m_cueName.Get().IsEmpty() || m_bankName.Get().IsEmpty())
        return;
    m_playPending = true;
    m_repeats = true;
    SchedulePause();
}

void XSoundObjectGame::Stop()
{
    m_playPending = false;
    m_repeats = false;
    m_cueHandle.StopEmitter(GetSoundEmitter());
    m_randomTimer.Reset();
}

void XSoundObjectGame::Activate()
{
    XPlacedObjectSound::Activate();
    m_cueHandle.Reset();
    m_repeats = false;
    if (m_playOnLoad.Get())
        Play();
}

void XSoundObjectGame::Deactivate()
{
    Stop();
    XPlacedObjectSound::Deactivate();
}

bool XSoundObjectGame::SetVisible(bool visible)
{
    // Read before the base call can change it, so setting the same visibility again neither
    // restarts nor stops the sound. Becoming visible plays whatever the play-on-load trait says.
    const bool changes = visible != IsVisible();
    const bool result = XPlacedObjectSound::SetVisible(visible);
    if (changes) {
        if (visible)
            Play();
        else
            Stop();
    }
    return result;
}

void XSoundObjectGame::PostUpdate()
{
    XPlacedObjectSound::PostUpdate();
    if (!m_playPending)
        return;
    if (m_randomizePlayback.Get()) {
        if (!m_randomTimer.IsRunning() || !m_randomTimer.HasElapsed(m_nextPause))
            return;
        m_randomTimer.Reset();
    }
    m_cueHandle.m_pauseMusic = m_pauseMusic.Get();
    // Cleared before the start, so one request makes one attempt and is not repeated every frame.
    m_playPending = false;
    const XSoundKey key = XObjectHandle::Of(this);
    if (m_is3D.Get())
        m_cueHandle.Play3D(m_cueName.Get().GetText(), m_bankName.Get().GetText(), GetSoundEmitter(), key);
    else
        m_cueHandle.Play(m_cueName.Get().GetText(), m_bankName.Get().GetText(), key);
}

void XSoundObjectGame::OnOwnCueFinished(int /*cueIndex*/)
{
    m_cueHandle.OnFinished();
    // This only marks the next round, so music held by this cue is resumed below and plays during
    // the pause between rounds.
    if (m_randomizePlayback.Get() && m_repeats)
        Play();
    if (m_cueHandle.m_pauseMusic && g_pGameSound)
        g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
}
