#pragma once
// Turns one wave of a wave bank into interleaved 16-bit frames: PCM is copied, Ogg Vorbis decoded
// through libvorbisfile from memory. A Vorbis stream must match the channel count and rate its
// directory entry states and may not decode to more frames than the entry declares, so a damaged
// or hostile bank cannot make the decoder allocate without bound.

#include "platform/audio/AudioBankFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

bool DecodeWave(const WaveBankData& bank, size_t waveIndex, std::vector<int16_t>& frames, std::string& error);

// Encodes interleaved 16-bit frames as an Ogg Vorbis stream (the bank builder's music and voice).
bool EncodeVorbis(const std::vector<int16_t>& frames, int channels, int rate, float quality,
                  std::vector<uint8_t>& out, std::string& error);

}  // namespace audio
