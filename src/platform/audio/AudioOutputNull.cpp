/*
 * Keeps voices and buffers as map entries, so a call edits state and makes no sound. A buffer is
 * reduced to its length in seconds, which AdvanceTime compares with the time a voice has played.
 * Time reaches a voice between StartVoice and its stop, except while it is paused. Stream voices
 * have no buffer: they count frames queued against frames played, and do not end when they run
 * dry. Setters ignore an unknown id.
 */
#include "platform/audio/AudioOutputNull.h"

#include <algorithm>

namespace audio {

BufferId AudioOutputNull::CreateBuffer(const int16_t* /*samples*/, uint32_t frames, int /*channels*/, int rate)
{
    BufferId id = m_nextId++;
    // 22050 frames at 44100 Hz give 0.5 seconds. A rate of 0 or less gives length 0, so a voice on
    // it ends at its first step of the clock.
    m_buffers[id].seconds = rate > 0 ? double(frames) / rate : 0.0;
    return id;
}

void AudioOutputNull::DestroyBuffer(BufferId buffer) { m_buffers.erase(buffer); }

VoiceId AudioOutputNull::CreateVoice(BufferId buffer, bool loop)
{
    if (!m_buffers.count(buffer))
        return 0;
    VoiceId id = m_nextId++;
    Voice& v = m_voices[id];
    v.buffer = buffer;
    v.loop = loop;
    return id;
}

void AudioOutputNull::DestroyVoice(VoiceId voice) { m_voices.erase(voice); }

void AudioOutputNull::StartVoice(VoiceId voice)
{
    auto it = m_voices.find(voice);
    // A repeated start is ignored, so m_starts counts voices started and not calls.
    if (it == m_voices.end() || it->second.started)
        return;
    it->second.started = true;
    ++m_starts;
}

void AudioOutputNull::PauseVoice(VoiceId voice, bool paused)
{
    if (auto it = m_voices.find(voice); it != m_voices.end())
        it->second.paused = paused;
}

void AudioOutputNull::StopVoice(VoiceId voice)
{
    if (auto it = m_voices.find(voice); it != m_voices.end())
        it->second.stopped = true;
}

void AudioOutputNull::SetVoiceGain(VoiceId voice, float gain)
{
    if (auto it = m_voices.find(voice); it != m_voices.end())
        it->second.gain = gain;
}

void AudioOutputNull::SetVoicePitch(VoiceId voice, float pitch)
{
    if (auto it = m_voices.find(voice); it != m_voices.end())
        it->second.pitch = pitch;
}

void AudioOutputNull::SetVoiceDirection(VoiceId voice, const float direction[3], bool positional)
{
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        std::copy(direction, direction + 3, it->second.direction);
        it->second.positional = positional;
    }
}

bool AudioOutputNull::IsVoicePlaying(VoiceId voice) const
{
    auto it = m_voices.find(voice);
    // A paused voice still counts as playing.
    return it != m_voices.end() && it->second.started && !it->second.stopped;
}

void AudioOutputNull::Render(float* out, uint32_t frames) { std::fill(out, out + size_t(frames) * 2, 0.0f); }

void AudioOutputNull::AdvanceTime(double seconds)
{
    for (auto& [id, v] : m_voices) {
        if (!v.started || v.stopped || v.paused)
            continue;
        v.played += seconds;
        if (v.stream) {
            // The cap at queuedFrames keeps idle time from being charged to later frames: with
            // 1000 frames queued at 1000 Hz, 1.5 seconds plays 1000, not 1500.
            v.playedFrames = std::min(double(v.queuedFrames), v.playedFrames + seconds * v.rate);
            continue;
        }
        auto buffer = m_buffers.find(v.buffer);
        // If the buffer has been destroyed, no length is known and the voice runs on until
        // StopVoice.
        if (!v.loop && buffer != m_buffers.end() && v.played >= buffer->second.seconds)
            v.stopped = true;
    }
}

VoiceId AudioOutputNull::CreateStreamVoice(int channels, int rate)
{
    if ((channels != 1 && channels != 2) || rate <= 0)
        return 0;
    VoiceId id = m_nextId++;
    Voice& v = m_voices[id];
    v.stream = true;
    v.rate = rate;
    return id;
}

bool AudioOutputNull::QueueStreamFrames(VoiceId voice, const int16_t* samples, uint32_t frames)
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.stream || (frames && !samples))
        return false;
    it->second.queuedFrames += frames;
    return true;
}

uint64_t AudioOutputNull::GetStreamPendingFrames(VoiceId voice) const
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.stream)
        return 0;
    // The cast drops a part frame, so a frame half played is still pending: 1000 queued and 250.5
    // played leaves 750.
    return it->second.queuedFrames - static_cast<uint64_t>(it->second.playedFrames);
}

const AudioOutputNull::Voice* AudioOutputNull::FindVoice(VoiceId voice) const
{
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? nullptr : &it->second;
}

std::vector<VoiceId> AudioOutputNull::PlayingVoices() const
{
    std::vector<VoiceId> playing;
    // The map runs in rising id order and ids are handed out rising, which gives creation order.
    for (const auto& [id, v] : m_voices)
        if (v.started && !v.stopped)
            playing.push_back(id);
    return playing;
}

}  // namespace audio
