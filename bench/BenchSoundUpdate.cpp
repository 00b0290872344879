// The per-frame sound update of 64 playing 3D cues on OpenAL's loopback device: through the
// game's banks and the sound layer, against the same OpenAL calls (gain, pitch, position and the
// state queries) made directly on 64 sources, with the same 3D arithmetic in both.

#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystemXact.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "platform/audio/Audio3D.h"
#include "scene/XSoundEmitter.h"
#include "support/BaselineRatio.h"
#include "support/SoundBankFiles.h"
#include "support/TempFolder.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int kCues = 64;

// The banks in a folder of this run's own, removed with it at exit.
std::string MakeSoundFolder()
{
    // Static, because the benchmark library may call a benchmark function several times while it
    // settles the iteration count: each call writes its banks into the same folder, which must
    // outlive them all.
    static const TempFolder folder;
    const std::string root = folder.Path();
    std::filesystem::create_directories(root + "/sound");
    soundtest::WriteSettings(root, soundtest::GameCategories());
    audio::WaveBankData waves;
    waves.name = "SFX";
    soundtest::AddPcmWave(waves, "hum", soundtest::Tone(220.0f, 1.0f, 22050), 22050);
    audio::SoundBankData cues;
    cues.name = "SFX";
    cues.waveBanks = {"SFX"};
    audio::CueDesc cue = soundtest::SimpleCue("Hum", "SFX", 0);
    cue.is3D = true;
    // The cue has to go on playing for as long as the timed loop runs, far beyond the length of
    // its tone.
    cue.loopCount = audio::kLoopForever;
    // The baseline's curve repeats these two points; change both together or the sides no longer
    // compute the same gains.
    cue.distanceCurve = {{0.0f, 1.0f}, {100.0f, 0.0f}};
    cues.cues.push_back(cue);
    soundtest::WriteBankPair(root, waves, cues);
    return root;
}

// Both benchmarks take their positions from here, so they do the same 3D work. x moves one unit a
// frame through -25 to 24 and then wraps, while y depends on i alone. For i = 3 and frame = 40, x
// is 61 % 50 - 25 = -14 and y is 39 - 20 = 19.
void MoveEmitter(Vec3& position, int i, int frame)
{
    position = {float((i * 7 + frame) % 50) - 25.0f, float((i * 13) % 40) - 20.0f, 1.0f};
}

void SoundUpdateEngine(benchmark::State& state)
{
    XEngineClocks clocks;
    // The global points at a local of this function, so it is cleared again before the return.
    g_pEngineClocks = &clocks;
    XResourcePathState paths;
    paths.m_strRootPath.Assign(MakeSoundFolder().c_str());
    XSoundStartupParams params;
    params.m_pPaths = &paths;
    params.m_output = XSoundOutput::Loopback;
    XSoundMgr manager(params);
    manager.AcquireWaveBank("SFX", 13, true);
    XSoundBank* bank = manager.AcquireSoundBank("SFX", 13);
    // Sized once and never grown, since the addresses of its elements are handed to the playing
    // cues.
    std::vector<XSoundEmitter> emitters(kCues);
    for (int i = 0; i < kCues; ++i) {
        // The vector owns the emitters by value; each gets a reference here that this function
        // never gives back.
        emitters[size_t(i)].AddRef();
        MoveEmitter(emitters[size_t(i)].m_position, i, 0);
        bank->PlayCue3D(0, &emitters[size_t(i)], {});
    }
    int frame = 0;
    for (auto _ : state) {
        // Frame 0 placed the emitters for the start, so the first timed update already sees them
        // moved. The moves come before the two updates in each frame.
        ++frame;
        for (int i = 0; i < kCues; ++i)
            MoveEmitter(emitters[size_t(i)].m_position, i, frame);
        bank->Update();
        manager.Update();
    }
    // Locals are destroyed in reverse order, the emitters before the manager, so the cues are
    // stopped while the emitters they were given still exist.
    bank->StopAll();
    g_pEngineClocks = nullptr;
}

void SoundUpdateBaseline(benchmark::State& state)
{
    // A loopback device plays to no hardware and mixes only when the program asks for samples, so
    // no mixing thread disturbs the timing.
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // A loopback context must be told its output format, here stereo float at 44100 Hz; the 0 ends
    // the list.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 44100, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    // OpenAL's own attenuation is switched off, leaving the gain from the curve as the only effect
    // of distance.
    alDistanceModel(AL_NONE);
    std::vector<int16_t> tone = soundtest::Tone(220.0f, 1.0f, 22050);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes, two for each 16-bit sample: 22050 samples make 44100 bytes.
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), ALsizei(tone.size() * 2), 22050);
    std::vector<ALuint> sources(kCues);
    alGenSources(kCues, sources.data());
    std::vector<audio::Audio3DFrame> emitters(kCues);
    for (int i = 0; i < kCues; ++i) {
        alSourcei(sources[size_t(i)], AL_BUFFER, ALint(buffer));
        alSourcei(sources[size_t(i)], AL_LOOPING, AL_TRUE);
        // Positions are read relative to the listener, so the direction computed each frame can be
        // passed as it is, apart from the sign of z.
        alSourcei(sources[size_t(i)], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcePlay(sources[size_t(i)]);
    }
    const audio::Audio3DFrame listener;
    const std::vector<audio::CurvePoint> curve = {{0.0f, 1.0f}, {100.0f, 0.0f}};
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kCues; ++i) {
            Vec3 p;
            MoveEmitter(p, i, frame);
            audio::Audio3DFrame& e = emitters[size_t(i)];
            e.position[0] = p.x;
            e.position[1] = p.y;
            e.position[2] = p.z;
            audio::Audio3DResult r = audio::Calculate3D(listener, e, 343.4f * 3.2808399f);
            ALuint s = sources[size_t(i)];
            ALint playing = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &playing);
            alSourcef(s, AL_GAIN, audio::EvaluateCurve(curve, r.distance));
            alSourcef(s, AL_PITCH, r.dopplerFactor);
            // OpenAL's default listener faces down negative z, so z is negated: a direction of (0,
            // 0, 1) goes in as (0, 0, -1), straight ahead.
            alSource3f(s, AL_POSITION, r.direction[0], r.direction[1], -r.direction[2]);
            ALint paused = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &paused);
            benchmark::DoNotOptimize(playing + paused);
        }
    }
    // Sources go before the buffer, because OpenAL refuses to delete a buffer still attached to a
    // source.
    alDeleteSources(kCues, sources.data());
    alDeleteBuffers(1, &buffer);
    // The context is released as current before it is destroyed, and the device closes last, since
    // it cannot be closed while it still has a context.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

}  // namespace

BENCHMARK(SoundUpdateEngine)->Name("sound_update_64_3d_cues/engine");
BENCHMARK(SoundUpdateBaseline)->Name("sound_update_64_3d_cues/baseline");

QDV_BENCHMARK_MAIN_WITH_RATIOS()
