#pragma once
// AudioOutput, where decoded sound goes: voices that each play one PCM buffer with a gain, a
// pitch and a direction. Three forms: the null output (remembers what it was asked, plays nothing;
// tests advance its clock by hand), the OpenAL device of the machine, and OpenAL's loopback device,
// which renders the mix into memory so tests can measure what would have been heard.
//
// AudioOutput::Create is the one place that chooses a form. A form that cannot start answers null
// from Create with the reason in 'error'; the caller falls back to the null output.
// Game thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

enum class OutputKind { Null, Device, Loopback };

using BufferId = uint32_t;   // 0 is none
using VoiceId = uint32_t;    // 0 is none

class AudioOutput {
public:
    static std::unique_ptr<AudioOutput> Create(OutputKind kind, int sampleRate, std::string& error);

    virtual ~AudioOutput() = default;

    virtual OutputKind Kind() const = 0;
    virtual int OutputChannels() const = 0;
    virtual int SampleRate() const = 0;

    // buffers of interleaved 16-bit frames (1 or 2 channels)
    virtual BufferId CreateBuffer(const int16_t* samples, uint32_t frames, int channels, int rate) = 0;
    virtual void DestroyBuffer(BufferId buffer) = 0;

    // voices
    virtual VoiceId CreateVoice(BufferId buffer, bool loop) = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    virtual void StartVoice(VoiceId voice) = 0;
    virtual void PauseVoice(VoiceId voice, bool paused) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void SetVoiceGain(VoiceId voice, float gain) = 0;
    virtual void SetVoicePitch(VoiceId voice, float pitch) = 0;
    // A unit direction in the listener's frame (x right, y up, z ahead), or positional = false for
    // a plain stereo voice.
    virtual void SetVoiceDirection(VoiceId voice, const float direction[3], bool positional) = 0;
    // False once the voice has played to its end or was stopped.
    virtual bool IsVoicePlaying(VoiceId voice) const = 0;

    // stream voices: PCM queued as it is decoded (a movie's sound), played in order; a voice
    // that runs dry waits, silent, for more and goes on when more comes. The other voice calls
    // apply to them too. 0 for a channel count other than 1 or 2 or a rate of 0 or less.
    virtual VoiceId CreateStreamVoice(int channels, int rate) = 0;
    // Appends interleaved 16-bit frames of the voice's channels; false for no stream voice.
    virtual bool QueueStreamFrames(VoiceId voice, const int16_t* samples, uint32_t frames) = 0;
    // Frames queued and not played yet.
    virtual uint64_t GetStreamPendingFrames(VoiceId voice) const = 0;

    // The loopback form renders 'frames' stereo float frames into 'out'; the others write silence.
    virtual void Render(float* out, uint32_t frames) = 0;
};

}  // namespace audio
