#pragma once
// XPcmStream, a voice of the sound system fed with PCM as it is decoded (a movie's sound):
// frames queue in order and play as the mix reaches them; a stream that runs dry waits, silent,
// for more. Made by the sound system (XSoundSystem::CreatePcmStream), which it may outlive: once
// the system is gone every call does nothing. Game thread only.

#include <cstdint>

class XPcmStream {
public:
    virtual ~XPcmStream() = default;

    // Appends interleaved 16-bit frames of the stream's channels; the first frames start it.
    // False when the system is gone or refuses them.
    virtual bool Queue(const int16_t* samples, uint32_t frames) = 0;
    // 0..1.
    virtual void SetVolume(float volume) = 0;
    virtual void SetPaused(bool paused) = 0;
    // Every frame queued since the stream was made.
    virtual uint64_t GetQueuedFrames() const = 0;
    // Of those, the ones not played yet.
    virtual uint64_t GetPendingFrames() const = 0;
};
