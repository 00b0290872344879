#pragma once
// The null output: keeps every buffer and voice with its state and counts what it was asked, so a
// test can check behaviour with no sound card. Its clock only moves when AdvanceTime is called;
// a voice that does not loop then ends once its buffer's length has passed (pitch ignored).

#include "platform/audio/AudioOutput.h"

#include <map>
#include <vector>

namespace audio {

class AudioOutputNull final : public AudioOutput {
public:
    struct Voice {
        BufferId buffer = 0;
        bool loop = false;
        bool started = false;
        bool paused = false;
        bool stopped = false;
        float gain = 1.0f;
        float pitch = 1.0f;
        float direction[3] = {0, 0, 1};
        bool positional = false;
        double played = 0.0;   // seconds of the buffer played so far
        // stream voices
        bool stream = false;
        int rate = 0;
        uint64_t queuedFrames = 0;   // every frame ever queued
        double playedFrames = 0.0;   // of those, played (never more than queued)
    };

    explicit AudioOutputNull(int sampleRate = 44100) : m_sampleRate(sampleRate) {}

    OutputKind Kind() const override { return OutputKind::Null; }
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

    // for tests
    void AdvanceTime(double seconds);
    const Voice* FindVoice(VoiceId voice) const;
    size_t LiveVoiceCount() const { return m_voices.size(); }
    size_t LiveBufferCount() const { return m_buffers.size(); }
    int StartCount() const { return m_starts; }
    // The voices in creation order that are playing now.
    std::vector<VoiceId> PlayingVoices() const;

private:
    struct Buffer {
        double seconds = 0.0;
    };
    int m_sampleRate;
    uint32_t m_nextId = 1;
    int m_starts = 0;
    std::map<BufferId, Buffer> m_buffers;
    std::map<VoiceId, Voice> m_voices;
};

}  // namespace audio
