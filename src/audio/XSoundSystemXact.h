#pragma once
// XSoundSystemXact, the sound system over the platform's cue engine, and XSoundSystemWin32, its
// start-up: it makes the output the start-up parameters ask for (falling back to the null output
// with a logged message when that output cannot start), reads the global settings file
// ("<project>.xgs" in the sound folder) and keeps the 3D calculation's settings. A global settings
// file that is missing or damaged leaves the system on the null output with no categories, so the
// game runs silent instead of stopping; every operation then does nothing.
// Game thread only.

#include "audio/XSoundSystem.h"
#include "core/XString.h"

#include <memory>
#include <vector>

namespace audio {
class AudioCue;
class AudioEngine;
}
class XSoundEmitter;

// What the sound system derives from its output.
// 4 output channels give layout 1, 6 give 2, 8 give 3, anything else 0 (stereo).
int SpeakerLayoutForChannels(int channels);
// 2, 4, 6 or 8 channels; the speaker mask 0x3, 0x33, 0x3F or 0xFF.
int ChannelsOfSpeakerLayout(int layout);
uint32_t SpeakerMaskOfLayout(int layout);
// The rate of the mix: the device's own, but never above 44100 Hz.
int MasteringRate(int deviceRate);

class XSoundSystemXact : public XSoundSystem {
public:
    explicit XSoundSystemXact(const XSoundStartupParams& params);
    ~XSoundSystemXact() override;

    // Makes the output and reads the global settings; false when the settings could not be used.
    virtual bool Initialize();

    void Update() override;
    XWaveBank* CreateWaveBank(const char* name, int pathKind, bool resident) override;
    void DestroyWaveBank(XWaveBank* bank) override;
    XSoundBank* CreateSoundBank(const char* name, int pathKind) override;
    void DestroySoundBank(XSoundBank* bank) override;
    uint16_t GetCategory(const char* name) override;
    uint16_t GetGlobalVariableIndex(const char* name) override;
    bool SetGlobalVariable(uint16_t index, float value) override;
    bool PauseCategory(uint16_t category) override;
    bool ResumeCategory(uint16_t category) override;
    bool StopCategory(uint16_t category, bool immediate) override;
    bool SetCategoryVolume(uint16_t category, float volume) override;

    // The 3D work of one cue: distance, Doppler and orientation reach the cue's variables and its
    // direction; a prepared cue starts. 'stopped' tells whether the cue has ended.
    virtual void UpdateCue3D(audio::AudioCue* cue, const XSoundEmitter& emitter, bool& stopped);
    virtual void IsCueStopped(const audio::AudioCue* cue, bool& stopped) const;

    XPcmStream* CreatePcmStream(int channels, int rate) override;

    // Null before Initialize or when start-up failed.
    audio::AudioEngine* GetEngine() const { return m_pEngine.get(); }
    const XSoundStartupParams& GetParams() const { return m_params; }
    int GetSpeakerLayout() const { return m_params.m_speakerLayout; }
    int GetDestinationChannels() const { return m_destinationChannels; }
    float GetSpeedOfSound() const { return m_speedOfSound; }

protected:
    // The file's path, or false when the name is refused.
    bool BuildPath(XString& out, int pathKind, const char* name, const char* extension) const;
    void ReportMediaError(const char* path) const;

    XSoundStartupParams m_params;
    XString m_projectName;
    std::unique_ptr<audio::AudioEngine> m_pEngine;
    int m_destinationChannels = 2;
    float m_speedOfSound = 0.0f;
    std::vector<float> m_coefficients;
    // The streams still alive, told when the system goes.
    std::vector<class XPcmStreamXact*> m_streams;
    friend class XPcmStreamXact;
};

class XSoundSystemWin32 : public XSoundSystemXact {
public:
    explicit XSoundSystemWin32(const XSoundStartupParams& params);
};
