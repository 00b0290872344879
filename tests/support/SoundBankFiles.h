/*
 * Tone makes samples, AddPcmWave appends them to a bank in memory and returns the index that
 * SimpleCue takes, and WriteBankPair and WriteSettings encode the results into files. The audio
 * format's own writers do the encoding, so the helpers here only fill descriptors and store bytes.
 */
#pragma once
// Sound content for tests, made in memory: tones as PCM frames, the global settings of the seven
// game categories, and a wave bank with its sound bank written into a "sound" folder.

#include "platform/audio/AudioBankFormat.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

inline std::vector<int16_t> Tone(float hz, float seconds, int rate = 44100, float amplitude = 0.5f, int channels = 1)
{
    // The fraction of a frame is cut off: 0.5 seconds at 44100 gives 22050 frames, and two
    // channels then make 44100 interleaved samples.
    size_t frames = size_t(seconds * float(rate));
    std::vector<int16_t> samples(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        // An amplitude of at most 1 keeps the scaled value within 16 bits, 32767 at the peak.
        float v = amplitude * std::sin(2.0f * 3.14159265f * hz * float(i) / float(rate));
        for (int c = 0; c < channels; ++c)
            samples[i * size_t(channels) + size_t(c)] = int16_t(std::lround(v * 32767.0f));
    }
    return samples;
}

inline audio::GlobalSettings GameCategories()
{
    audio::GlobalSettings s;
    // "Default" must stay first, because the other categories name index 0 as their parent.
    for (const char* name : {"Default", "Music", "SFX", "Menu", "UI", "VO", "Ambience"})
        s.categories.push_back({name, name == std::string("Default") ? audio::kNoParent : uint8_t(0), 1.0f});
    s.variables.push_back({"Intensity", 0.0f, 0.0f, 10.0f});
    return s;
}

// Adds a mono PCM wave to a bank and returns its index.
inline uint32_t AddPcmWave(audio::WaveBankData& bank, const std::string& name, const std::vector<int16_t>& samples,
                           int rate = 44100, int channels = 1)
{
    audio::WaveDesc w;
    w.name = name;
    w.codec = audio::WaveCodec::Pcm16;
    w.channels = uint8_t(channels);
    w.sampleRate = uint32_t(rate);
    // Frames count one sample per channel: 600 samples in two channels are 300 frames.
    w.frameCount = uint32_t(samples.size() / size_t(channels));
    // Taken before the samples are appended, so it is where this wave starts in the shared data.
    w.offset = uint32_t(bank.data.size());
    w.size = uint32_t(samples.size() * 2);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(samples.data());
    bank.data.insert(bank.data.end(), p, p + w.size);
    bank.waves.push_back(w);
    return uint32_t(bank.waves.size() - 1);
}

inline audio::CueDesc SimpleCue(const std::string& name, const std::string& category, uint32_t wave)
{
    audio::CueDesc c;
    c.name = name;
    c.category = category;
    c.variations.push_back({0, wave, 1.0f});
    return c;
}

inline void WriteBytes(const std::string& posixPath, const std::vector<uint8_t>& bytes)
{
    // The folder must exist already, since opening a stream creates none.
    std::ofstream out(posixPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Writes "<folder>/sound/<name>.xwb" and ".xsb".
inline void WriteBankPair(const std::string& folder, const audio::WaveBankData& waves, const audio::SoundBankData& cues)
{
    std::vector<uint8_t> bytes;
    std::string error;
    audio::WriteWaveBank(waves, bytes, error);
    WriteBytes(folder + "/sound/" + waves.name + ".xwb", bytes);
    audio::WriteSoundBank(cues, bytes, error);
    WriteBytes(folder + "/sound/" + cues.name + ".xsb", bytes);
}

inline void WriteSettings(const std::string& folder, const audio::GlobalSettings& settings)
{
    std::vector<uint8_t> bytes;
    std::string error;
    audio::WriteGlobalSettings(settings, bytes, error);
    WriteBytes(folder + "/sound/Quennar.xgs", bytes);
}

}  // namespace soundtest
