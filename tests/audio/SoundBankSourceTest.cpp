/*
 * Feeds text sources to the sound builder and checks what comes out, first in memory and then as
 * files on disk. ParseBank turns one bank text into a wave bank and a cue bank, or fails with a
 * message that points at the fault. BuildFolder does the same for a whole folder, and its files
 * are read back with the reader functions of the audio namespace. The text in kBank serves both
 * the in-memory test and the folder test, so a change to it shifts the expected numbers in both.
 */
#include "soundbuilder/SoundBankSource.h"
#include "platform/audio/AudioWaveDecode.h"

#include "support/SoundBankFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Returns the file's raw bytes. A file that can't be opened gives an empty vector rather than an
// error, so a missing output shows up later, when the reader rejects it or a comparison differs.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Beep comes out as 0.5 s at 8000 samples per second, which is 4000 frames. Song is the second
// wave block, so its index is 1. The text ends in a newline, which lets the folder test append
// another block directly.
const char* kBank = R"(# a test bank
[Wave Beep]
Tone = 1000
Length = 0.5
Attack = 0
Release = 0
Amplitude = 0.5
Rate = 8000

[Wave Song]
Chord = 220 330
Length = 0.25
Channels = 2
Codec = Vorbis

[Cue Beep Twice]
Category = UI
Volume = 0.5
Loop = 1
3D = true
Curve = 0 1, 10 0.5
Variation = Beep, 2
Variation = Song
)";

}  // namespace

TEST(SoundBankSource, BankSourceBuildsWavesAndCues)
{
    audio::WaveBankData waves;
    audio::SoundBankData cues;
    std::string error;
    ASSERT_TRUE(soundbuilder::ParseBank("UI", kBank, waves, cues, error)) << error;
    ASSERT_EQ(waves.waves.size(), 2u);
    EXPECT_EQ(waves.waves[0].frameCount, 4000u);
    EXPECT_EQ(waves.waves[0].sampleRate, 8000u);
    EXPECT_EQ(waves.waves[1].codec, audio::WaveCodec::Vorbis);
    EXPECT_EQ(waves.waves[1].channels, 2);

    // The tone decodes back at its amplitude.
    std::vector<int16_t> frames;
    ASSERT_TRUE(audio::DecodeWave(waves, 0, frames, error)) << error;
    int16_t peak = 0;
    // std::abs works on int, so its result is cast back before the comparison.
    for (int16_t s : frames)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    // The peak is scaled by the largest 16-bit sample. An amplitude of 0.5 is about 16384, and the
    // tolerance of 0.01 allows about 328 steps either way.
    EXPECT_NEAR(peak / 32767.0, 0.5, 0.01);
    ASSERT_TRUE(audio::DecodeWave(waves, 1, frames, error)) << error;

    ASSERT_EQ(cues.cues.size(), 1u);
    const audio::CueDesc& cue = cues.cues[0];
    EXPECT_EQ(cue.name, "Beep Twice");
    EXPECT_EQ(cue.category, "UI");
    EXPECT_FLOAT_EQ(cue.volume, 0.5f);
    EXPECT_EQ(cue.loopCount, 1);
    EXPECT_TRUE(cue.is3D);
    ASSERT_EQ(cue.distanceCurve.size(), 2u);
    ASSERT_EQ(cue.variations.size(), 2u);
    EXPECT_FLOAT_EQ(cue.variations[0].weight, 2.0f);
    // The source names the wave and the parsed cue holds its index: Song becomes 1. The number
    // after the comma in "Beep, 2" became the weight above.
    EXPECT_EQ(cue.variations[1].wave, 1u);
}

TEST(SoundBankSource, ErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Tone = 3\n", "line 1: a key outside"},
        {"[Wave A]\nTone = -2\n", "line 2: a tone is a positive frequency"},
        {"[Wave A]\nTone = 100\nRate = 100\n", "line 3: 'Rate' is unknown or out of range"},
        {"[Wave A]\nLength = 1\n", "has neither Tone nor Noise"},
        {"[Wave A]\nTone = 100\n[Cue B]\nVariation = C\n", "line 4: a variation names a wave"},
        {"[Wave A]\nTone = 100\n[Cue B]\nVariation = A\nCurve = 5 1, 2 0\n", "line 5: a curve"},
        {"[Cue B]\nLoop = 2.5\nVariation = A\n", "line 2: Loop"},
        {"[Wave A\n", "line 1: a block header"},
        {"[Sound A]\n", "unknown block"},
    };
    for (const auto& c : cases) {
        audio::WaveBankData waves;
        audio::SoundBankData cues;
        std::string error;
        EXPECT_FALSE(soundbuilder::ParseBank("X", c.text, waves, cues, error)) << c.text;
        // The expected text may stand anywhere in the message, so rows can leave out the line
        // number or the end of the sentence.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(SoundBankSource, FolderBuildReadsBackAndFollowsItsSources)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Posix("src"));
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the build reads it.
    std::ofstream(folder.Posix("src/Quennar.settings")) << "Category = Default\nCategory = UI, Default, 0.5\n";
    std::ofstream(folder.Posix("src/UI.bank")) << kBank;
    std::string error;
    ASSERT_TRUE(soundbuilder::BuildFolder(folder.Posix("src"), folder.Posix("out"), error)) << error;

    std::vector<uint8_t> bytes = ReadAll(folder.Posix("out/Quennar.xgs"));
    audio::GlobalSettings settings;
    ASSERT_TRUE(audio::ReadGlobalSettings(bytes.data(), bytes.size(), settings, error)) << error;
    ASSERT_EQ(settings.categories.size(), 2u);
    // The parent is an index into the same list: Default comes first, so UI points at 0.
    EXPECT_EQ(settings.categories[1].parent, 0);
    EXPECT_FLOAT_EQ(settings.categories[1].volume, 0.5f);
    // Kept unchanged to the end of the test, as the reference for both later builds.
    std::vector<uint8_t> first = ReadAll(folder.Posix("out/UI.xsb"));
    audio::SoundBankData cues;
    ASSERT_TRUE(audio::ReadSoundBank(first.data(), first.size(), cues, error)) << error;
    bytes = ReadAll(folder.Posix("out/UI.xwb"));
    audio::WaveBankData waves;
    ASSERT_TRUE(audio::ReadWaveBank(bytes.data(), bytes.size(), waves, error)) << error;

    // The same sources build the same bytes; an edited source changes them.
    ASSERT_TRUE(soundbuilder::BuildFolder(folder.Posix("src"), folder.Posix("out"), error)) << error;
    EXPECT_EQ(ReadAll(folder.Posix("out/UI.xsb")), first);
    EXPECT_EQ(ReadAll(folder.Posix("out/UI.xwb")), bytes);
    // Just a cue is added and the waves stay as they were, so the check below looks at the cue
    // file.
    std::ofstream(folder.Posix("src/UI.bank")) << std::string(kBank) + "[Cue Other]\nVariation = Beep\n";
    ASSERT_TRUE(soundbuilder::BuildFolder(folder.Posix("src"), folder.Posix("out"), error)) << error;
    EXPECT_NE(ReadAll(folder.Posix("out/UI.xsb")), first);
}
