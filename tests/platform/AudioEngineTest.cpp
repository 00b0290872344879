#include "platform/audio/Audio3D.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "platform/audio/AudioWaveDecode.h"

#include "support/SoundBankFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace audio;

namespace {

// An engine on the null output with the game's categories, one wave bank "SFX" holding a 1 s and
// a 0.25 s tone, and a sound bank "SFX" with cues on them.
class AudioEngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto output = std::make_unique<AudioOutputNull>();
        m_output = output.get();
        m_engine = std::make_unique<AudioEngine>(std::move(output));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WriteGlobalSettings(soundtest::GameCategories(), bytes, error));
        ASSERT_TRUE(m_engine->Initialize(bytes.data(), bytes.size(), error)) << error;

        WaveBankData waves;
        waves.name = "SFX";
        soundtest::AddPcmWave(waves, "long", soundtest::Tone(440.0f, 1.0f));
        soundtest::AddPcmWave(waves, "short", soundtest::Tone(880.0f, 0.25f));
        ASSERT_TRUE(WriteWaveBank(waves, bytes, error));
        m_waves = m_engine->CreateWaveBank(bytes.data(), bytes.size(), false, error);
        ASSERT_NE(m_waves, nullptr) << error;

        SoundBankData cues;
        cues.name = "SFX";
        cues.waveBanks = {"SFX"};
        cues.cues.push_back(soundtest::SimpleCue("Long", "SFX", 0));
        CueDesc twice = soundtest::SimpleCue("Twice", "SFX", 1);
        twice.loopCount = 1;
        cues.cues.push_back(twice);
        CueDesc far = soundtest::SimpleCue("Far", "Ambience", 1);
        far.is3D = true;
        far.distanceCurve = {{0.0f, 1.0f}, {100.0f, 0.0f}};
        cues.cues.push_back(far);
        cues.cues.push_back(soundtest::SimpleCue("Quiet", "Music", 0));
        cues.cues.back().volume = 0.5f;
        ASSERT_TRUE(WriteSoundBank(cues, bytes, error));
        m_bank = m_engine->CreateSoundBank(bytes.data(), bytes.size(), error);
        ASSERT_NE(m_bank, nullptr) << error;
    }

    AudioOutputNull* m_output = nullptr;
    std::unique_ptr<AudioEngine> m_engine;
    AudioWaveBank* m_waves = nullptr;
    AudioSoundBank* m_bank = nullptr;
};

}  // namespace

TEST_F(AudioEngineTest, CueEndsWhenItsWaveHasPlayed)
{
    AudioCue* cue = m_engine->PlayCue(m_bank, m_bank->FindCue("Long"));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->State(), CueState::Playing);
    m_output->AdvanceTime(0.9);
    m_engine->DoWork();
    EXPECT_EQ(cue->State(), CueState::Playing);
    m_output->AdvanceTime(0.2);
    m_engine->DoWork();
    EXPECT_EQ(cue->State(), CueState::Stopped);
}

TEST_F(AudioEngineTest, LoopCountRepeatsTheWave)
{
    AudioCue* cue = m_engine->PlayCue(m_bank, m_bank->FindCue("Twice"));
    ASSERT_NE(cue, nullptr);
    // One repeat: the wave plays twice.
    m_output->AdvanceTime(0.3);
    m_engine->DoWork();
    EXPECT_EQ(cue->State(), CueState::Playing);
    m_output->AdvanceTime(0.3);
    m_engine->DoWork();
    EXPECT_EQ(cue->State(), CueState::Stopped);
    EXPECT_EQ(m_output->StartCount(), 2);
}

TEST_F(AudioEngineTest, CategoriesScaleGainPauseAndStop)
{
    int sfx = m_engine->FindCategory("SFX");
    int root = m_engine->FindCategory("Default");
    AudioCue* cue = m_engine->PlayCue(m_bank, m_bank->FindCue("Long"));
    ASSERT_NE(cue, nullptr);
    m_engine->SetCategoryVolume(sfx, 0.5f);
    m_engine->SetCategoryVolume(root, 0.5f);
    m_engine->DoWork();
    const auto* voice = m_output->FindVoice(m_output->PlayingVoices().back());
    EXPECT_FLOAT_EQ(voice->gain, 0.25f);

    // A paused parent pauses its children; the voice keeps its place.
    m_engine->PauseCategory(root, true);
    m_engine->DoWork();
    EXPECT_TRUE(voice->paused);
    m_output->AdvanceTime(5.0);
    m_engine->DoWork();
    EXPECT_EQ(cue->State(), CueState::Playing);
    m_engine->PauseCategory(root, false);
    m_engine->DoWork();
    EXPECT_FALSE(voice->paused);

    AudioCue* other = m_engine->PlayCue(m_bank, m_bank->FindCue("Quiet"));
    m_engine->StopCategory(root);
    EXPECT_EQ(cue->State(), CueState::Stopped);
    EXPECT_EQ(other->State(), CueState::Stopped);
    EXPECT_FALSE(m_engine->StopCategory(99));
}

TEST_F(AudioEngineTest, DistanceCurveAndDopplerReachThe3DVoice)
{
    AudioCue* cue = m_engine->PrepareCue(m_bank, m_bank->FindCue("Far"));
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->State(), CueState::Prepared);
    EXPECT_EQ(m_output->StartCount(), 0);
    cue->SetVariable("Distance", 25.0f);
    cue->SetVariable("DopplerPitchScalar", 1.5f);
    const float right[3] = {1, 0, 0};
    cue->SetDirection(right);
    ASSERT_TRUE(cue->Play());
    const auto* voice = m_output->FindVoice(m_output->PlayingVoices().back());
    EXPECT_FLOAT_EQ(voice->gain, 0.75f);
    EXPECT_FLOAT_EQ(voice->pitch, 1.5f);
    EXPECT_TRUE(voice->positional);
    EXPECT_FLOAT_EQ(voice->direction[0], 1.0f);
    EXPECT_FALSE(cue->SetVariable("Unknown", 1.0f));
}

TEST_F(AudioEngineTest, DestroyingAWaveBankSilencesItsCuesFirst)
{
    AudioCue* cue = m_engine->PlayCue(m_bank, 0);
    ASSERT_NE(cue, nullptr);
    m_engine->DestroyWaveBank(m_waves);
    EXPECT_EQ(cue->State(), CueState::Stopped);
    EXPECT_EQ(m_output->LiveVoiceCount(), 0u);
    EXPECT_EQ(m_output->LiveBufferCount(), 0u);
    m_engine->DoWork();
    // Without its wave bank a cue cannot be prepared.
    EXPECT_EQ(m_engine->PrepareCue(m_bank, 0), nullptr);
}

TEST_F(AudioEngineTest, OutOfRangeRequestsAreRefused)
{
    EXPECT_EQ(m_engine->PrepareCue(m_bank, -1), nullptr);
    EXPECT_EQ(m_engine->PrepareCue(m_bank, 4), nullptr);
    EXPECT_EQ(m_engine->PrepareCue(nullptr, 0), nullptr);
    EXPECT_FALSE(m_engine->SetGlobalVariable(1, 1.0f));
    ASSERT_TRUE(m_engine->SetGlobalVariable(0, 50.0f));
    EXPECT_FLOAT_EQ(m_engine->GetGlobalVariable(0), 10.0f);   // held to its range
    EXPECT_EQ(m_bank->CueName(7), nullptr);
}

TEST(Audio3D, DirectionDistanceAndDoppler)
{
    Audio3DFrame listener;
    listener.front[0] = 0; listener.front[1] = 1; listener.front[2] = 0;   // looking along +y, z up
    Audio3DFrame emitter;
    emitter.position[0] = 10.0f;   // to the listener's right
    Audio3DResult r = Calculate3D(listener, emitter, 343.0f);
    EXPECT_FLOAT_EQ(r.distance, 10.0f);
    EXPECT_NEAR(r.direction[0], 1.0f, 1e-6f);
    EXPECT_NEAR(r.direction[2], 0.0f, 1e-6f);
    EXPECT_GT(r.matrix[1], r.matrix[0]);   // louder on the right
    EXPECT_FLOAT_EQ(r.dopplerFactor, 1.0f);

    emitter.velocity[0] = -34.3f;   // coming closer at a tenth of the speed of sound
    r = Calculate3D(listener, emitter, 343.0f);
    EXPECT_NEAR(r.dopplerFactor, 1.0f / 0.9f, 1e-5f);

    // The start-up listener (front along top) and a coinciding emitter still give finite results.
    r = Calculate3D(Audio3DFrame{}, Audio3DFrame{}, 343.0f);
    for (float v : r.direction)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(r.distance, 0.0f);
}

// Every output of a surround layout gets its coefficient: the two speakers either side of the
// emitter share it at constant power, the low-frequency output never does, both sources alike.
TEST(Audio3D, SurroundLayoutsPanBetweenTheirNeighbouringSpeakers)
{
    struct Case {
        int outputs;
        float x, y;   // the emitter, the listener at the origin looking along +y
        std::vector<float> gains;
    };
    const float h = std::sqrt(0.5f);
    const float t = 60.0f / 80.0f;   // right (90) between front right (30) and back right (110)
    const Case kCases[] = {
        {6, 0, 10, {0, 0, 1, 0, 0, 0}},                  // ahead: the centre alone
        {6, 10, 0, {0, std::cos(t * 1.5707964f), 0, 0, 0, std::sin(t * 1.5707964f)}},
        {4, 0, 10, {h, h, 0, 0}},                        // ahead between the fronts
        {4, 0, -10, {0, 0, h, h}},                       // behind between the backs
        {8, -10, 0, {0, 0, 0, 0, 0, 0, 1, 0}},          // left: the left side speaker
        {2, 10, 0, {}},                                  // stereo keeps its own panning
    };
    for (const Case& c : kCases) {
        Audio3DFrame listener;
        listener.front[0] = 0; listener.front[1] = 1; listener.front[2] = 0;
        Audio3DFrame emitter;
        emitter.position[0] = c.x;
        emitter.position[1] = c.y;
        const Audio3DResult r = Calculate3D(listener, emitter, 343.0f, c.outputs);
        EXPECT_EQ(r.outputs, c.outputs);
        for (size_t i = 0; i < c.gains.size(); ++i) {
            EXPECT_NEAR(r.matrix[i], c.gains[i], 1e-5f) << c.outputs << " output " << i;
            EXPECT_NEAR(r.matrix[c.outputs + i], c.gains[i], 1e-5f) << c.outputs << " output " << i;
        }
    }
}

TEST(AudioWaveDecode, VorbisRoundTripKeepsLengthAndLevel)
{
    std::vector<int16_t> tone = soundtest::Tone(440.0f, 0.5f, 44100, 0.5f);
    std::vector<uint8_t> ogg;
    std::string error;
    ASSERT_TRUE(EncodeVorbis(tone, 1, 44100, 0.4f, ogg, error)) << error;
    WaveBankData bank;
    bank.name = "Music";
    WaveDesc w;
    w.name = "tone";
    w.codec = WaveCodec::Vorbis;
    w.channels = 1;
    w.sampleRate = 44100;
    w.frameCount = uint32_t(tone.size());
    w.size = uint32_t(ogg.size());
    bank.waves.push_back(w);
    bank.data = ogg;
    std::vector<int16_t> decoded;
    ASSERT_TRUE(DecodeWave(bank, 0, decoded, error)) << error;
    EXPECT_EQ(decoded.size(), tone.size());
    double sum = 0;
    for (int16_t s : decoded)
        sum += double(s) * s;
    double rms = std::sqrt(sum / double(decoded.size())) / 32767.0;
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);

    // A stream that claims fewer frames than it holds is refused, not decoded without bound.
    bank.waves[0].frameCount = 1000;
    EXPECT_FALSE(DecodeWave(bank, 0, decoded, error));
    bank.data.assign(ogg.size(), 0x55);
    EXPECT_FALSE(DecodeWave(bank, 0, decoded, error));
}

TEST(AudioLoopback, RendersAKnownCueAtItsLevelAndLength)
{
    std::string error;
    std::unique_ptr<AudioOutput> output = AudioOutput::Create(OutputKind::Loopback, 44100, error);
    ASSERT_NE(output, nullptr) << error;
    AudioEngine engine(std::move(output));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteGlobalSettings(soundtest::GameCategories(), bytes, error));
    ASSERT_TRUE(engine.Initialize(bytes.data(), bytes.size(), error));
    WaveBankData waves;
    waves.name = "UI";
    soundtest::AddPcmWave(waves, "tone", soundtest::Tone(441.0f, 0.5f, 44100, 0.5f));
    ASSERT_TRUE(WriteWaveBank(waves, bytes, error));
    ASSERT_NE(engine.CreateWaveBank(bytes.data(), bytes.size(), false, error), nullptr);
    SoundBankData cues;
    cues.name = "UI";
    cues.waveBanks = {"UI"};
    cues.cues.push_back(soundtest::SimpleCue("Tone", "UI", 0));
    ASSERT_TRUE(WriteSoundBank(cues, bytes, error));
    AudioSoundBank* bank = engine.CreateSoundBank(bytes.data(), bytes.size(), error);
    ASSERT_NE(bank, nullptr);
    AudioCue* cue = engine.PlayCue(bank, 0);
    ASSERT_NE(cue, nullptr);

    // One second of stereo float: the first half carries the tone, the second is silent.
    std::vector<float> mix(44100 * 2);
    engine.Output().Render(mix.data(), 44100);
    auto rmsOf = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(mix[i * 2]) * mix[i * 2] + double(mix[i * 2 + 1]) * mix[i * 2 + 1];
        return std::sqrt(sum / double(2 * (to - from)));
    };
    double tone = rmsOf(2000, 20000);
    EXPECT_GT(tone, 0.05);
    EXPECT_LT(tone, 0.5 / std::sqrt(2.0) + 0.01);
    EXPECT_LT(rmsOf(23000, 44100), 1e-4);
    engine.DoWork();
    EXPECT_EQ(cue->State(), CueState::Stopped);
}

// A stream voice plays what is queued in order, waits silent when it runs dry and goes on with
// what comes next; the pending count falls as it plays.
TEST(AudioLoopback, StreamVoicesPlayWhatIsQueuedAndWaitWhenDry)
{
    std::string error;
    std::unique_ptr<AudioOutput> output = AudioOutput::Create(OutputKind::Loopback, 44100, error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_EQ(output->CreateStreamVoice(3, 44100), 0u);
    EXPECT_EQ(output->CreateStreamVoice(1, 0), 0u);
    const VoiceId voice = output->CreateStreamVoice(1, 44100);
    ASSERT_NE(voice, 0u);
    const std::vector<int16_t> tone = soundtest::Tone(441.0f, 0.25f, 44100, 0.5f);
    ASSERT_TRUE(output->QueueStreamFrames(voice, tone.data(), uint32_t(tone.size())));
    EXPECT_EQ(output->GetStreamPendingFrames(voice), tone.size());
    output->StartVoice(voice);
    auto rmsOfNext = [&](uint32_t frames) {
        std::vector<float> mix(size_t(frames) * 2);
        output->Render(mix.data(), frames);
        double sum = 0;
        for (float sample : mix)
            sum += double(sample) * sample;
        return std::sqrt(sum / double(mix.size()));
    };
    EXPECT_GT(rmsOfNext(8820), 0.05);
    EXPECT_LT(output->GetStreamPendingFrames(voice), tone.size());
    rmsOfNext(8820);   // the rest of the quarter second
    EXPECT_LT(rmsOfNext(4410), 1e-4) << "dry: silence";
    EXPECT_TRUE(output->IsVoicePlaying(voice));
    ASSERT_TRUE(output->QueueStreamFrames(voice, tone.data(), uint32_t(tone.size())));
    EXPECT_GT(rmsOfNext(4410), 0.05) << "and on again with more";
    output->DestroyVoice(voice);
    EXPECT_FALSE(output->QueueStreamFrames(voice, tone.data(), 10));
}

TEST(AudioNull, StreamVoicesCountTheirFramesAsTimePasses)
{
    AudioOutputNull output(44100);
    const VoiceId voice = output.CreateStreamVoice(2, 1000);
    ASSERT_NE(voice, 0u);
    const std::vector<int16_t> samples(2 * 500, 0);
    ASSERT_TRUE(output.QueueStreamFrames(voice, samples.data(), 500));
    output.StartVoice(voice);
    output.AdvanceTime(0.2);
    EXPECT_EQ(output.GetStreamPendingFrames(voice), 300u);
    output.AdvanceTime(1.0);
    EXPECT_EQ(output.GetStreamPendingFrames(voice), 0u);
    EXPECT_TRUE(output.IsVoicePlaying(voice)) << "dry, not ended";
    EXPECT_EQ(output.FindVoice(voice)->queuedFrames, 500u);
}

// Opening the sound device prints nothing of the sound libraries' own: on a machine without a
// sound card OpenAL and ALSA would print a page of errors, and the game says it in one line.
TEST(AudioDevice, OpeningItLeavesTheSoundLibrariesQuiet)
{
    char path[] = "/tmp/qdv-audio-stderr-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    {
        std::string error;
        std::unique_ptr<AudioOutput> output = AudioOutput::Create(OutputKind::Device, 44100, error);
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(path);
    const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("AL lib"), std::string::npos) << printed;
}
