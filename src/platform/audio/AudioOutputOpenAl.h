#pragma once
// The OpenAL Soft output: the machine's default device, or the loopback device that renders the
// mix into memory on request (44.1 kHz or the rate asked, stereo, float). Voices are OpenAL
// sources relative to the listener with OpenAL's own distance model off: the sound system computes
// distance gains itself and hands each voice only a direction. Each output keeps its own context
// and makes it current before it calls OpenAL, so several outputs can live in one process.

#include "platform/audio/AudioOutput.h"

#include <deque>
#include <map>
#include <utility>

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace audio {

class AudioOutputOpenAl final : public AudioOutput {
public:
    // Null with the reason in 'error' when the device or its context cannot be made.
    static std::unique_ptr<AudioOutputOpenAl> Open(bool loopback, int sampleRate, std::string& error);
    ~AudioOutputOpenAl() override;

    OutputKind Kind() const override { return m_loopback ? OutputKind::Loopback : OutputKind::Device; }
    int OutputChannels() const override { return 2; }
    int SampleRate() const override { return m_sampleRate; }

    BufferId CreateBuffer(const int16_t* samples, uint32_t frames, int channels, int rate) override;
    void DestroyBuffer(BufferId buffer) override;
    VoiceId CreateVoice(BufferId buffer, bool loop) override;
    void DestroyVoice(VoiceId voice) override;
    void StartVoice(VoiceId voice) override;
    void PauseVoice(VoiceId voice, bool paused) override;
    void StopVoice(VoiceId voice) override;
    void SetVoiceGain(VoiceId voice, float gain) override;
    void SetVoicePitch(VoiceId voice, float pitch) override;
    void SetVoiceDirection(VoiceId voice, const float direction[3], bool positional) override;
    bool IsVoicePlaying(VoiceId voice) const override;
    void Render(float* out, uint32_t frames) override;
    VoiceId CreateStreamVoice(int channels, int rate) override;
    bool QueueStreamFrames(VoiceId voice, const int16_t* samples, uint32_t frames) override;
    uint64_t GetStreamPendingFrames(VoiceId voice) const override;

private:
    AudioOutputOpenAl() = default;
    void Bind() const;

    struct Voice {
        unsigned source = 0;
        bool stopped = false;   // stopped by us: a paused source must not read as playing again
        // stream voices: the queued buffers, oldest first, and their frame counts
        bool stream = false;
        bool started = false;
        bool paused = false;
        int channels = 0;
        int rate = 0;
        std::deque<std::pair<unsigned, uint32_t>> queued;
    };
    // Deletes the stream's buffers the source has played.
    void ReclaimPlayed(Voice& voice);
    void DeleteSource(Voice& voice);

    ALCdevice_struct* m_device = nullptr;
    ALCcontext_struct* m_context = nullptr;
    bool m_loopback = false;
    int m_sampleRate = 44100;
    uint32_t m_nextVoice = 1;
    std::map<VoiceId, Voice> m_voices;
};

}  // namespace audio
