#pragma once
// XSoundMgr owns the sound system and shares its banks: each wave bank and sound bank is made once
// per name and counted, so every user of a name gets the same bank (or the same missing bank: a
// failed creation is remembered and not tried again). It turns the front end's percentages into
// the sound system's volumes. The game sound front end makes exactly one. Game thread only.

#include "audio/XSoundTypes.h"
#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XString.h"

class XSoundSystem;
class XWaveBank;
class XSoundBank;

class XSoundMgr {
public:
    explicit XSoundMgr(const XSoundStartupParams& params);
    // Takes a sound system made elsewhere (tests).
    explicit XSoundMgr(XSoundSystem* system);
    virtual ~XSoundMgr();
    XSoundMgr(const XSoundMgr&) = delete;
    XSoundMgr& operator=(const XSoundMgr&) = delete;

    XWaveBank* AcquireWaveBank(const char* name, int pathKind, bool resident);
    XSoundBank* AcquireSoundBank(const char* name, int pathKind);
    // v = percent / 100 above 0.05 percent, else 0; at most 1.
    void SetCategoryVolume(uint16_t category, float percent);
    void Update();

    XSoundSystem* GetSystem() const { return m_pSystem.Get(); }
    int GetWaveBankCount() const { return m_waveBanks.GetCount(); }
    int GetSoundBankCount() const { return m_soundBanks.GetCount(); }

    // The sound-system volume of a percentage.
    static float PercentToVolume(float percent);

private:
    template <class Bank>
    struct Entry {
        XString m_name;
        Bank* m_pBank = nullptr;
        int32_t m_refCount = 0;
    };

    TAutoPtr<XSoundSystem> m_pSystem;
    TArray<Entry<XWaveBank>> m_waveBanks;
    TArray<Entry<XSoundBank>> m_soundBanks;
};
