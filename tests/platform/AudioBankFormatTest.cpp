/*
 * Builds small sound banks, wave banks and category settings in memory, writes them to bytes and
 * reads them back, to pin down what survives the trip and what gets refused. The builder functions
 * return fresh data on each call, so a test can spoil its own copy. Refusal is tried by cutting or
 * lengthening valid bytes, by overwriting a single field at a known offset, and by spoiling the
 * structure before it is written. The last test stands apart and checks the arithmetic of the
 * distance curve.
 */
#include "platform/audio/AudioBankFormat.h"

#include "support/SoundBankFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace audio;

namespace {

// The tests that spoil this bank count on its shape: two listed wave banks, so index 2 is the
// first bad one, three curve points in the first cue and a variation at index 0 there.
SoundBankData TwoCueBank()
{
    SoundBankData bank;
    bank.name = "SFX";
    bank.waveBanks = {"SFX", "Shared"};
    CueDesc a = soundtest::SimpleCue("Beep", "SFX", 0);
    a.volume = 0.5f;
    a.pitchSemitones = -12.0f;
    a.loopCount = kLoopForever;
    a.is3D = true;
    a.distanceCurve = {{0.0f, 1.0f}, {10.0f, 0.5f}, {40.0f, 0.0f}};
    CueDesc b = soundtest::SimpleCue("Pair", "UI", 1);
    // In order: wave bank index, wave index, weight. Bank 1 is "Shared", so the round trip carries
    // an index other than 0.
    b.variations.push_back({1, 3, 2.5f});
    bank.cues = {a, b};
    return bank;
}

// The waves differ in channels and sample rate, so values swapped between directory entries would
// show. The tones are short because ExpectEveryPrefixFails parses the bank once for each of its
// bytes. DamagedFieldsAreRefusedWithAReason relies on the lengths of the names "SFX" and "tone".
WaveBankData OneWaveBank()
{
    WaveBankData bank;
    bank.name = "SFX";
    soundtest::AddPcmWave(bank, "tone", soundtest::Tone(440.0f, 0.01f));
    soundtest::AddPcmWave(bank, "stereo", soundtest::Tone(220.0f, 0.01f, 22050, 0.5f, 2), 22050, 2);
    return bank;
}

// Proves first that the whole byte string is accepted, so that the later refusals can only come
// from the changed length. The ASSERT lines leave this helper on failure, not the test that called
// it.
template <class Data, class Writer, class Reader>
void ExpectEveryPrefixFails(const Data& data, Writer write, Reader read)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(write(data, bytes, error)) << error;
    Data out;
    ASSERT_TRUE(read(bytes.data(), bytes.size(), out, error)) << error;
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Each prefix gets a vector of its own, so a read past its end leaves the vector instead
        // of landing on the valid bytes that follow in the full copy.
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + ptrdiff_t(n));
        EXPECT_FALSE(read(prefix.data(), prefix.size(), out, error)) << "prefix of " << n << " bytes";
    }
    // The reader has to use up the input exactly; one byte left over is an error too.
    bytes.push_back(0);
    EXPECT_FALSE(read(bytes.data(), bytes.size(), out, error)) << "a trailing byte";
}

}  // namespace

TEST(AudioBankFormat, SoundBankRoundTripKeepsEveryField)
{
    std::vector<uint8_t> bytes;
    std::string error;
    SoundBankData in = TwoCueBank();
    ASSERT_TRUE(WriteSoundBank(in, bytes, error));
    SoundBankData out;
    ASSERT_TRUE(ReadSoundBank(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ(out.name, "SFX");
    ASSERT_EQ(out.waveBanks, in.waveBanks);
    ASSERT_EQ(out.cues.size(), 2u);
    const CueDesc& a = out.cues[0];
    EXPECT_EQ(a.name, "Beep");
    EXPECT_EQ(a.category, "SFX");
    EXPECT_FLOAT_EQ(a.volume, 0.5f);
    EXPECT_FLOAT_EQ(a.pitchSemitones, -12.0f);
    EXPECT_EQ(a.loopCount, kLoopForever);
    EXPECT_TRUE(a.is3D);
    ASSERT_EQ(a.distanceCurve.size(), 3u);
    EXPECT_FLOAT_EQ(a.distanceCurve[1].distance, 10.0f);
    EXPECT_FLOAT_EQ(a.distanceCurve[1].gain, 0.5f);
    ASSERT_EQ(out.cues[1].variations.size(), 2u);
    EXPECT_EQ(out.cues[1].variations[1].waveBank, 1);
    EXPECT_EQ(out.cues[1].variations[1].wave, 3u);
    EXPECT_FLOAT_EQ(out.cues[1].variations[1].weight, 2.5f);
}

TEST(AudioBankFormat, WaveBankAndSettingsRoundTrip)
{
    std::vector<uint8_t> bytes;
    std::string error;
    WaveBankData waves = OneWaveBank();
    ASSERT_TRUE(WriteWaveBank(waves, bytes, error));
    WaveBankData wavesOut;
    ASSERT_TRUE(ReadWaveBank(bytes.data(), bytes.size(), wavesOut, error)) << error;
    ASSERT_EQ(wavesOut.waves.size(), 2u);
    EXPECT_EQ(wavesOut.waves[1].channels, 2);
    EXPECT_EQ(wavesOut.waves[1].sampleRate, 22050u);
    EXPECT_EQ(wavesOut.data, waves.data);

    GlobalSettings settings = soundtest::GameCategories();
    // The vector still holds the wave bank here, so the writer must replace its contents.
    // Appending would leave the wave bank in front and the read below would fail.
    ASSERT_TRUE(WriteGlobalSettings(settings, bytes, error));
    GlobalSettings settingsOut;
    ASSERT_TRUE(ReadGlobalSettings(bytes.data(), bytes.size(), settingsOut, error)) << error;
    ASSERT_EQ(settingsOut.categories.size(), 7u);
    EXPECT_EQ(settingsOut.categories[6].name, "Ambience");
    // A parent is an index into the same category list: 0 is the root, which itself has kNoParent.
    EXPECT_EQ(settingsOut.categories[6].parent, 0);
    EXPECT_EQ(settingsOut.categories[0].parent, kNoParent);
    ASSERT_EQ(settingsOut.variables.size(), 1u);
    EXPECT_FLOAT_EQ(settingsOut.variables[0].maximum, 10.0f);
}

TEST(AudioBankFormat, EveryTruncationAndTrailingByteIsRefused)
{
    ExpectEveryPrefixFails(TwoCueBank(), WriteSoundBank, ReadSoundBank);
    ExpectEveryPrefixFails(OneWaveBank(), WriteWaveBank, ReadWaveBank);
    ExpectEveryPrefixFails(soundtest::GameCategories(), WriteGlobalSettings, ReadGlobalSettings);
}

TEST(AudioBankFormat, DamagedFieldsAreRefusedWithAReason)
{
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(WriteWaveBank(OneWaveBank(), good, error));
    // Offsets into the first directory entry: magic, version, name (2 + 3), count, then the entry.
    const size_t entry = 4 + 4 + 2 + 3 + 4;
    // With entry at 17 this is 23: the codec is byte 23, the channel count 24, the sample rate
    // starts at 25, the frame count at 29 and the offset at 33. The wave count sits just before
    // the entry, at 13. Another bank name or first wave name moves these places.
    const size_t afterName = entry + 2 + 4;   // "tone"
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"magic", 0, {'X'}, "not a wave bank"},
        {"version", 4, {2}, "unsupported"},
        {"wave count past the bytes", 13, {0xFF, 0xFF, 0, 0}, "count out of range"},
        {"codec", afterName, {9}, "unknown wave codec"},
        {"channels", afterName + 1, {3}, "channel count"},
        {"sample rate", afterName + 2, {1, 0, 0, 0}, "sample rate"},
        {"frame count", afterName + 6, {0xFF, 0xFF, 0, 0}, "does not match"},
        {"offset past the data", afterName + 10, {0, 0, 1, 0}, "outside the data block"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage to one field.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.at, c.bytes.data(), c.bytes.size());
        WaveBankData out;
        EXPECT_FALSE(ReadWaveBank(bytes.data(), bytes.size(), out, error)) << c.what;
        // Matching the reason shows that the intended check refused the bank, not another one that
        // the damage happened to trip.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// A case passes when either side refuses the bank: if the writer does, the reader is not asked.
TEST(AudioBankFormat, SoundBankRulesOnIndicesAndRanges)
{
    struct Case {
        const char* what;
        void (*spoil)(SoundBankData&);
    };
    // Each entry breaks one rule of an otherwise valid bank. The descending curve, for one, gets
    // the distances 0, 10, 5, and a pitch of 30 semitones is past the limit of 24. The name needs
    // its explicit length of 3, since a string built from the literal alone would end at the NUL.
    const Case cases[] = {
        {"variation of an unlisted wave bank", [](SoundBankData& b) { b.cues[0].variations[0].waveBank = 2; }},
        {"zero weight", [](SoundBankData& b) { b.cues[0].variations[0].weight = 0.0f; }},
        {"descending curve", [](SoundBankData& b) { b.cues[0].distanceCurve[2].distance = 5.0f; }},
        {"curve gain above one", [](SoundBankData& b) { b.cues[0].distanceCurve[0].gain = 1.5f; }},
        {"pitch past two octaves", [](SoundBankData& b) { b.cues[1].pitchSemitones = 30.0f; }},
        {"name with a NUL byte", [](SoundBankData& b) { b.cues[1].name = std::string("a\0b", 3); }},
    };
    for (const Case& c : cases) {
        SoundBankData bank = TwoCueBank();
        c.spoil(bank);
        std::vector<uint8_t> bytes;
        std::string error;
        // Write what the writer lets through, then see that the reader refuses it.
        if (!WriteSoundBank(bank, bytes, error))
            continue;
        SoundBankData out;
        EXPECT_FALSE(ReadSoundBank(bytes.data(), bytes.size(), out, error)) << c.what;
    }
}

TEST(AudioBankFormat, CurveIsLinearBetweenPointsAndHeldPastTheEnds)
{
    const std::vector<CurvePoint> curve = {{2.0f, 1.0f}, {12.0f, 0.5f}, {22.0f, 0.0f}};
    // Distance 7 is halfway from 2 to 12, so the gain is halfway from 1.0 to 0.5, which is 0.75.
    // Distances 0 and 100 lie outside the points and take the gain of the nearest end.
    const struct {
        float distance, gain;
    } cases[] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {7.0f, 0.75f}, {12.0f, 0.5f}, {17.0f, 0.25f}, {100.0f, 0.0f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(EvaluateCurve(curve, c.distance), c.gain) << c.distance;
    // A curve without points means no attenuation at any distance.
    EXPECT_FLOAT_EQ(EvaluateCurve({}, 50.0f), 1.0f);
}
