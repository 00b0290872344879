#pragma once
// Wave banks: the wave data that sound banks' cues play. A resident bank holds its whole file in
// memory; a streaming bank is used for long music and voice. Both are made and destroyed by the
// sound system; a bank whose file was missing is empty and plays nothing.

#include "core/XString.h"

namespace audio {
class AudioEngine;
class AudioWaveBank;
}

class XWaveBank {
public:
    virtual ~XWaveBank() = default;
};

class XWaveBankXact : public XWaveBank {
public:
    XWaveBankXact(audio::AudioEngine* engine, const char* name) : m_pEngine(engine), m_name(name) {}
    ~XWaveBankXact() override;
    const char* GetName() const { return m_name.GetText(); }
    // Null for an empty bank.
    audio::AudioWaveBank* GetBank() const { return m_pBank; }
    void SetBank(audio::AudioWaveBank* bank) { m_pBank = bank; }

protected:
    audio::AudioEngine* m_pEngine;
    XString m_name;
    audio::AudioWaveBank* m_pBank = nullptr;
};

class XResidentWaveBankXact : public XWaveBankXact {
public:
    using XWaveBankXact::XWaveBankXact;
};

// The bank is ready once its directory is read: a wave is decoded when a cue first needs it, so
// making one never waits for the device.
class XStreamingWaveBankXact : public XWaveBankXact {
public:
    using XWaveBankXact::XWaveBankXact;
};
