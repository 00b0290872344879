#pragma once
// AudioEngine, the cue player behind the sound system: it reads the global settings (categories
// and global variables), holds wave banks and sound banks made from their file images, prepares
// and plays cues on an AudioOutput, and applies categories, cue volume and pitch, loops and the
// cue variables "Distance" (through the cue's distance curve), "DopplerPitchScalar" and
// "OrientationAngle" once a frame in DoWork.
//
// A cue moves Prepared -> Playing -> Stopped. Preparing needs the cue's wave: a wave is decoded
// the first time a cue needs it and kept until its bank goes, so a streaming bank is ready as soon
// as its directory is read and nothing ever waits for it. Variations are drawn from the engine's
// own generator (fixed seed), so sound never changes the sequence of gameplay draws.
//
// Everything the engine hands out (banks, cues) stays owned by it; DestroyWaveBank and
// DestroySoundBank stop and destroy what depends on them. Game thread only.

#include "platform/audio/Audio3D.h"
#include "platform/audio/AudioBankFormat.h"
#include "platform/audio/AudioOutput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

enum class CueState { Prepared, Playing, Stopped };

class AudioEngine;
class AudioSoundBank;

class AudioWaveBank {
public:
    const std::string& Name() const { return m_data.name; }
    bool IsStreaming() const { return m_streaming; }
    size_t WaveCount() const { return m_data.waves.size(); }

private:
    friend class AudioEngine;
    WaveBankData m_data;
    std::vector<BufferId> m_buffers;   // 0 until the wave is first needed
    bool m_streaming = false;
};

class AudioSoundBank {
public:
    const std::string& Name() const { return m_data.name; }
    int CueCount() const { return static_cast<int>(m_data.cues.size()); }
    // The cue's name, or null for an index outside the bank.
    const char* CueName(int index) const;
    // -1 when the bank has no cue of that name (names compare exactly).
    int FindCue(const char* name) const;
    const CueDesc* Cue(int index) const;

private:
    friend class AudioEngine;
    SoundBankData m_data;
    std::vector<int> m_cueCategory;   // category index per cue (0 when the settings lack it)
};

class AudioCue {
public:
    CueState State() const { return m_state; }
    int CueIndex() const { return m_cueIndex; }
    AudioSoundBank* Bank() const { return m_bank; }

    // Starts a prepared cue; false for a cue that is playing or stopped.
    bool Play();
    // Stops at once (the output has no release phase, so 'immediate' changes nothing audible).
    void Stop();
    // The three cue variables above; false for another name.
    bool SetVariable(const char* name, float value);
    float GetVariable(const char* name) const;
    // The listener-relative direction of a 3D cue.
    void SetDirection(const float direction[3]);

private:
    friend class AudioEngine;
    AudioEngine* m_engine = nullptr;
    AudioSoundBank* m_bank = nullptr;
    int m_cueIndex = -1;
    CueState m_state = CueState::Prepared;
    VoiceId m_voice = 0;
    AudioWaveBank* m_waveBank = nullptr;
    uint32_t m_wave = 0;   // the wave of the variation drawn at preparation; repeats replay it
    int m_repeatsLeft = 0;
    float m_distance = 0.0f;
    float m_doppler = 1.0f;
    float m_orientation = 0.0f;
    float m_direction[3] = {0, 0, 1};
};

class AudioEngine {
public:
    explicit AudioEngine(std::unique_ptr<AudioOutput> output);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Reads the global settings; false with the reason for a damaged file.
    bool Initialize(const uint8_t* settings, size_t size, std::string& error);
    bool IsInitialized() const { return m_initialized; }
    AudioOutput& Output() { return *m_output; }

    // categories and global variables (index -1 or out of range: false or nothing)
    int FindCategory(const std::string& name) const;
    int CategoryCount() const { return static_cast<int>(m_categories.size()); }
    bool PauseCategory(int category, bool paused);
    bool StopCategory(int category);
    bool SetCategoryVolume(int category, float volume);
    float CategoryVolume(int category) const;
    bool IsCategoryPaused(int category) const;
    int FindGlobalVariable(const std::string& name) const;
    bool SetGlobalVariable(int index, float value);
    float GetGlobalVariable(int index) const;

    // banks, from their file images
    AudioWaveBank* CreateWaveBank(const uint8_t* bytes, size_t size, bool streaming, std::string& error);
    void DestroyWaveBank(AudioWaveBank* bank);
    AudioSoundBank* CreateSoundBank(const uint8_t* bytes, size_t size, std::string& error);
    void DestroySoundBank(AudioSoundBank* bank);

    // cues
    // A prepared cue, or null when the index is outside the bank or its wave cannot be had.
    AudioCue* PrepareCue(AudioSoundBank* bank, int cueIndex);
    // Prepare and Play.
    AudioCue* PlayCue(AudioSoundBank* bank, int cueIndex);
    // Stops every instance of the cue index in the bank.
    void StopCue(AudioSoundBank* bank, int cueIndex);
    void DestroyCue(AudioCue* cue);
    size_t LiveCueCount() const { return m_cues.size(); }

    // The frame's work: gains, pitches, pauses and directions reach the output, loops repeat,
    // finished voices turn their cues to Stopped.
    void DoWork();

private:
    friend class AudioCue;
    struct Category {
        CategoryDesc desc;
        float volume = 1.0f;
        bool paused = false;
    };

    float EffectiveVolume(int category) const;
    bool EffectivelyPaused(int category) const;
    bool IsInCategory(int category, int ancestor) const;
    BufferId WaveBuffer(AudioWaveBank& bank, uint32_t wave);
    const Variation& PickVariation(const CueDesc& cue);
    void ApplyToVoice(AudioCue& cue);
    void ReleaseVoice(AudioCue& cue);

    std::unique_ptr<AudioOutput> m_output;
    bool m_initialized = false;
    std::vector<Category> m_categories;
    std::vector<VariableDesc> m_variableDescs;
    std::vector<float> m_variables;
    std::vector<std::unique_ptr<AudioWaveBank>> m_waveBanks;
    std::vector<std::unique_ptr<AudioSoundBank>> m_soundBanks;
    std::vector<std::unique_ptr<AudioCue>> m_cues;
    uint32_t m_randomState = 0x2545F491u;
};

}  // namespace audio
