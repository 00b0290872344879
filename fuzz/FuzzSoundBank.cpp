// libFuzzer target: the first byte picks a sound content file (0 global settings, 1 wave bank,
// 2 sound bank); the rest goes through its reader into the cue engine on the null output, and
// every cue of a sound bank is prepared against a small wave bank, decoding what it names.

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "support/SoundBankFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    audio::AudioEngine engine(std::make_unique<audio::AudioOutputNull>());
    std::string error;
    std::vector<uint8_t> bytes;
    if (kind == 0) {
        engine.Initialize(data, size, error);
        return 0;
    }
    audio::WriteGlobalSettings(soundtest::GameCategories(), bytes, error);
    engine.Initialize(bytes.data(), bytes.size(), error);
    if (kind == 1) {
        audio::AudioWaveBank* bank = engine.CreateWaveBank(data, size, false, error);
        if (!bank)
            return 0;
        // A sound bank that plays every wave of the fuzzed bank, decoding each.
        audio::SoundBankData cues;
        cues.name = "Fuzz";
        cues.waveBanks = {bank->Name()};
        for (uint32_t i = 0; i < bank->WaveCount() && i < 64; ++i)
            cues.cues.push_back(soundtest::SimpleCue("c", "SFX", i));
        if (cues.cues.empty() || !audio::WriteSoundBank(cues, bytes, error))
            return 0;
        audio::AudioSoundBank* sounds = engine.CreateSoundBank(bytes.data(), bytes.size(), error);
        for (int i = 0; sounds && i < sounds->CueCount(); ++i)
            engine.PlayCue(sounds, i);
        engine.DoWork();
        return 0;
    }
    audio::WaveBankData waves;
    waves.name = "SFX";
    soundtest::AddPcmWave(waves, "a", soundtest::Tone(440.0f, 0.01f, 8000), 8000);
    audio::WriteWaveBank(waves, bytes, error);
    engine.CreateWaveBank(bytes.data(), bytes.size(), false, error);
    if (audio::AudioSoundBank* sounds = engine.CreateSoundBank(data, size, error)) {
        for (int i = 0; i < sounds->CueCount(); ++i)
            if (audio::AudioCue* cue = engine.PrepareCue(sounds, i)) {
                cue->SetVariable("Distance", 3.0f);
                cue->Play();
            }
        engine.DoWork();
    }
    return 0;
}
