/*
 * Starts and stops a cue through the global game sound and remembers the cue and bank it last
 * tried to play. Play and Play3D share Start; Stop and StopEmitter act on the remembered pair and
 * then forget the cue, so a second stop does nothing. Without a game sound a start fails, while a
 * stop still clears the cue.
 */
#include "audio/XCueHandle.h"

#include "audio/XGameSound.h"
#include "audio/XSoundBank.h"
#include "core/XGlobalManagers.h"

bool XCueHandle::Start(const char* cueName, const char* bankName, XSoundEmitter* emitter, XSoundKey key)
{
    if (!g_pGameSound)
        return false;
    int bank = XGameSound::BankIndexByName(bankName);
    // An unknown bank name comes back as SOUND_BANK_COUNT, which the upper bound catches.
    if (bank < 0 || bank >= SOUND_BANK_COUNT)
        return false;
    int cue = g_pGameSound->GetCueIndex(bank, cueName);
    if (cue == -1)
        return false;
    if (m_pauseMusic)
        g_pGameSound->PauseCategory(SOUND_CATEGORY_MUSIC);
    if (m_pauseEffects)
        g_pGameSound->PauseCategory(SOUND_CATEGORY_SFX);
    m_bankIndex = bank;
    m_cueIndex = cue;
    bool played = emitter ? g_pGameSound->PlayCue3D(bank, cue, emitter, key) : g_pGameSound->PlayCue(bank, cue, key);
    if (played)
        ++m_playCount;
    return played;
}

bool XCueHandle::Play(const char* cueName, const char* bankName, XSoundKey key)
{
    return Start(cueName, bankName, nullptr, key);
}

bool XCueHandle::Play3D(const char* cueName, const char* bankName, XSoundEmitter* emitter, XSoundKey key)
{
    // A null emitter is refused here because Start would take it as a request for a cue without a
    // position.
    return emitter && Start(cueName, bankName, emitter, key);
}

void XCueHandle::Stop()
{
    if (m_cueIndex == -1)
        return;
    if (g_pGameSound)
        g_pGameSound->StopCue(m_bankIndex, m_cueIndex);
    m_cueIndex = -1;
}

void XCueHandle::StopEmitter(XSoundEmitter* emitter)
{
    if (m_cueIndex == -1)
        return;
    if (g_pGameSound)
        if (XSoundBank* bank = g_pGameSound->GetBank(m_bankIndex))
            bank->StopEmitterCues(emitter);
    m_cueIndex = -1;
}

void XCueHandle::Reset()
{
    // Stop needs the bank index, so it runs before that is overwritten.
    Stop();
    m_playCount = 0;
    m_bankIndex = 4;
}

void XCueHandle::OnFinished()
{
    // The test keeps a finish that arrives after Reset from taking the count below 0.
    if (m_playCount > 0)
        --m_playCount;
}
