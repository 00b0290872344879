#pragma once
// The sound content files: global settings, wave banks and sound banks, in our own binary form.
// The bank builder writes them from text sources; the sound system reads them. Every reader checks
// every count, size, index and name against the bytes present and the limits below before anything
// reaches the output device, and answers false with a message for a damaged file.
//
// All three files are little-endian. A string is a uint16 byte count (at most kMaxNameLength)
// followed by that many bytes, with no terminator.
//
// Global settings (".xgs"):
//   uint32 magic 'QAGS', uint32 version 1
//   uint32 category count (at most kMaxCategories), then per category:
//     string name, uint8 parent index (0xFF for none; an earlier category), float volume (0..1)
//   uint32 variable count (at most kMaxVariables), then per variable:
//     string name, float initial value, float minimum, float maximum (minimum <= initial <= maximum)
//
// Wave bank (".xwb"):
//   uint32 magic 'QAWB', uint32 version 1, string bank name
//   uint32 wave count (at most kMaxWaves), then per wave a directory entry:
//     string name, uint8 codec (1 PCM 16-bit signed, 2 Ogg Vorbis), uint8 channels (1 or 2),
//     uint32 sample rate (8000..192000), uint32 frame count, uint32 offset, uint32 size
//   uint32 data size, then the data block; each wave's bytes lie at [offset, offset + size) of it.
//   A PCM wave's size is frame count x channels x 2.
//
// Sound bank (".xsb"):
//   uint32 magic 'QASB', uint32 version 1, string bank name
//   uint32 wave bank count (at most kMaxWaveBankRefs), then their names (strings)
//   uint32 cue count (at most kMaxCues), then per cue:
//     string name, string category name, float volume (linear, 0..4), float pitch (semitones,
//     -24..24), uint8 loop count (0 plays once, 255 loops until stopped, else that many repeats),
//     uint8 flags (bit 0: 3D),
//     uint8 distance curve point count (at most kMaxCurvePoints), then per point float distance,
//     float gain (distances ascending, gains 0..1): the gain of a 3D cue by its "Distance"
//     variable, linear between points and held past the ends; no points means no attenuation,
//     uint32 variation count (1..kMaxVariations), then per variation uint8 wave bank index,
//     uint32 wave index, float weight (> 0).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

constexpr uint32_t kGlobalSettingsMagic = 0x53474151;   // "QAGS"
constexpr uint32_t kWaveBankMagic = 0x42574151;         // "QAWB"
constexpr uint32_t kSoundBankMagic = 0x42534151;        // "QASB"
constexpr uint32_t kFormatVersion = 1;

constexpr size_t kMaxNameLength = 255;
constexpr uint32_t kMaxCategories = 64;
constexpr uint32_t kMaxVariables = 256;
constexpr uint32_t kMaxWaves = 4096;
constexpr uint32_t kMaxWaveBankRefs = 16;
constexpr uint32_t kMaxCues = 4096;
constexpr uint32_t kMaxCurvePoints = 16;
constexpr uint32_t kMaxVariations = 64;
constexpr uint8_t kNoParent = 0xFF;
constexpr uint8_t kLoopForever = 0xFF;

enum class WaveCodec : uint8_t { Pcm16 = 1, Vorbis = 2 };

struct CategoryDesc {
    std::string name;
    uint8_t parent = kNoParent;
    float volume = 1.0f;
};

struct VariableDesc {
    std::string name;
    float initial = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

struct GlobalSettings {
    std::vector<CategoryDesc> categories;
    std::vector<VariableDesc> variables;
};

struct WaveDesc {
    std::string name;
    WaveCodec codec = WaveCodec::Pcm16;
    uint8_t channels = 1;
    uint32_t sampleRate = 44100;
    uint32_t frameCount = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct WaveBankData {
    std::string name;
    std::vector<WaveDesc> waves;
    std::vector<uint8_t> data;
};

struct CurvePoint {
    float distance = 0.0f;
    float gain = 1.0f;
};

struct Variation {
    uint8_t waveBank = 0;
    uint32_t wave = 0;
    float weight = 1.0f;
};

struct CueDesc {
    std::string name;
    std::string category;
    float volume = 1.0f;
    float pitchSemitones = 0.0f;
    uint8_t loopCount = 0;
    bool is3D = false;
    std::vector<CurvePoint> distanceCurve;
    std::vector<Variation> variations;
};

struct SoundBankData {
    std::string name;
    std::vector<std::string> waveBanks;
    std::vector<CueDesc> cues;
};

// readers: false with a message on any damage; the output is then unspecified
bool ReadGlobalSettings(const uint8_t* bytes, size_t size, GlobalSettings& out, std::string& error);
bool ReadWaveBank(const uint8_t* bytes, size_t size, WaveBankData& out, std::string& error);
bool ReadSoundBank(const uint8_t* bytes, size_t size, SoundBankData& out, std::string& error);

// writers: false (nothing written) when the data breaks a limit the readers check
bool WriteGlobalSettings(const GlobalSettings& settings, std::vector<uint8_t>& out, std::string& error);
bool WriteWaveBank(const WaveBankData& bank, std::vector<uint8_t>& out, std::string& error);
bool WriteSoundBank(const SoundBankData& bank, std::vector<uint8_t>& out, std::string& error);

// The gain of a distance curve at 'distance'.
float EvaluateCurve(const std::vector<CurvePoint>& curve, float distance);

}  // namespace audio
