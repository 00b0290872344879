/*
 * Plays cues from loaded banks through an AudioOutput. The engine owns the banks and cues and
 * hands out raw pointers to them. Initialize comes first, because a sound bank's category names
 * are turned into indexes when it is created, and a cue's wave bank must be loaded before
 * PrepareCue. Setters mostly just store values; ApplyToVoice pushes them to the device when a cue
 * starts and again on each DoWork, which has to be called regularly for changes, repeats and
 * endings to take effect. Voices are released before the buffers they play.
 */
#include "platform/audio/AudioEngine.h"

#include "platform/audio/AudioWaveDecode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

// The pointer refers to the bank's own string, so it is good only until the bank is destroyed. A
// bad index gives null.
const char* AudioSoundBank::CueName(int index) const
{
    return index >= 0 && index < CueCount() ? m_data.cues[size_t(index)].name.c_str() : nullptr;
}

int AudioSoundBank::FindCue(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_data.cues.size(); ++i)
        if (m_data.cues[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const CueDesc* AudioSoundBank::Cue(int index) const
{
    return index >= 0 && index < CueCount() ? &m_data.cues[size_t(index)] : nullptr;
}

// Works once per cue: a playing or stopped cue is refused, so playing again takes a newly prepared
// one.
bool AudioCue::Play()
{
    if (m_state != CueState::Prepared)
        return false;
    m_state = CueState::Playing;
    // Gain, pitch, direction and pause are set before the start, so the voice does not begin with
    // the device's defaults.
    m_engine->ApplyToVoice(*this);
    m_engine->Output().StartVoice(m_voice);
    return true;
}

// Stops the voice but keeps it and the cue; they go when the cue or one of its banks is destroyed.
void AudioCue::Stop()
{
    if (m_state == CueState::Stopped)
        return;
    m_engine->Output().StopVoice(m_voice);
    m_state = CueState::Stopped;
}

bool AudioCue::SetVariable(const char* name, float value)
{
    // An infinity or NaN stored here would spread into the voice's gain or pitch.
    if (!name || !std::isfinite(value))
        return false;
    // The value is only stored, and a playing voice hears it at the next DoWork. Distance and
    // doppler affect 3D cues only.
    if (std::strcmp(name, "Distance") == 0)
        m_distance = std::max(0.0f, value);
    else if (std::strcmp(name, "DopplerPitchScalar") == 0)
        m_doppler = std::clamp(value, 0.1f, 4.0f);
    else if (std::strcmp(name, "OrientationAngle") == 0)
        m_orientation = value;
    else
        return false;
    return true;
}

float AudioCue::GetVariable(const char* name) const
{
    if (name && std::strcmp(name, "Distance") == 0)
        return m_distance;
    if (name && std::strcmp(name, "DopplerPitchScalar") == 0)
        return m_doppler;
    if (name && std::strcmp(name, "OrientationAngle") == 0)
        return m_orientation;
    // An unknown name gives 0, which cannot be told apart from a variable that holds 0.
    return 0.0f;
}

void AudioCue::SetDirection(const float direction[3]) { std::copy(direction, direction + 3, m_direction); }

AudioEngine::AudioEngine(std::unique_ptr<AudioOutput> output) : m_output(std::move(output)) {}

// Voices go first, then the buffers they were playing. m_output is a member, so it still exists
// while this body runs.
AudioEngine::~AudioEngine()
{
    for (auto& cue : m_cues)
        ReleaseVoice(*cue);
    m_cues.clear();
    for (auto& bank : m_waveBanks)
        for (BufferId b : bank->m_buffers)
            m_output->DestroyBuffer(b);
}

bool AudioEngine::Initialize(const uint8_t* settings, size_t size, std::string& error)
{
    // Parsed into a local, so a damaged file leaves the current categories and variables
    // untouched.
    GlobalSettings parsed;
    if (!ReadGlobalSettings(settings, size, parsed, error))
        return false;
    m_categories.clear();
    for (CategoryDesc& c : parsed.categories) {
        Category category;
        category.desc = std::move(c);
        m_categories.push_back(std::move(category));
    }
    m_variableDescs = std::move(parsed.variables);
    m_variables.clear();
    // Current values run parallel to the descriptions: one index serves both vectors.
    for (const VariableDesc& v : m_variableDescs)
        m_variables.push_back(v.initial);
    m_initialized = true;
    return true;
}

int AudioEngine::FindCategory(const std::string& name) const
{
    for (size_t i = 0; i < m_categories.size(); ++i)
        if (m_categories[i].desc.name == name)
            return static_cast<int>(i);
    return -1;
}

// Sets only this category's own flag. Children are paused too, because EffectivelyPaused looks up
// the chain when DoWork refreshes a voice.
bool AudioEngine::PauseCategory(int category, bool paused)
{
    if (category < 0 || category >= CategoryCount())
        return false;
    m_categories[size_t(category)].paused = paused;
    return true;
}

bool AudioEngine::StopCategory(int category)
{
    if (category < 0 || category >= CategoryCount())
        return false;
    // Takes in cues of descendant categories as well. The stopped cues stay in m_cues until
    // destroyed.
    for (auto& cue : m_cues)
        if (IsInCategory(cue->m_bank->m_cueCategory[size_t(cue->m_cueIndex)], category))
            cue->Stop();
    return true;
}

bool AudioEngine::SetCategoryVolume(int category, float volume)
{
    if (category < 0 || category >= CategoryCount() || !std::isfinite(volume))
        return false;
    // This is the run-time volume; EffectiveVolume multiplies it with the one from the settings
    // file.
    m_categories[size_t(category)].volume = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

float AudioEngine::CategoryVolume(int category) const
{
    return category >= 0 && category < CategoryCount() ? m_categories[size_t(category)].volume : 0.0f;
}

// Reports the category's own flag, so it can be false while a paused ancestor silences it.
bool AudioEngine::IsCategoryPaused(int category) const
{
    return category >= 0 && category < CategoryCount() && m_categories[size_t(category)].paused;
}

int AudioEngine::FindGlobalVariable(const std::string& name) const
{
    for (size_t i = 0; i < m_variableDescs.size(); ++i)
        if (m_variableDescs[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool AudioEngine::SetGlobalVariable(int index, float value)
{
    if (index < 0 || size_t(index) >= m_variables.size() || !std::isfinite(value))
        return false;
    const VariableDesc& d = m_variableDescs[size_t(index)];
    // A value outside the variable's range is pulled to the nearest bound and still counts as
    // success.
    m_variables[size_t(index)] = std::clamp(value, d.minimum, d.maximum);
    return true;
}

float AudioEngine::GetGlobalVariable(int index) const
{
    return index >= 0 && size_t(index) < m_variables.size() ? m_variables[size_t(index)] : 0.0f;
}

AudioWaveBank* AudioEngine::CreateWaveBank(const uint8_t* bytes, size_t size, bool streaming, std::string& error)
{
    auto bank = std::make_unique<AudioWaveBank>();
    if (!ReadWaveBank(bytes, size, bank->m_data, error))
        return nullptr;
    bank->m_streaming = streaming;
    // Zero marks a wave not decoded yet; WaveBuffer fills the slot on first use.
    bank->m_buffers.assign(bank->m_data.waves.size(), 0);
    m_waveBanks.push_back(std::move(bank));
    return m_waveBanks.back().get();
}

void AudioEngine::DestroyWaveBank(AudioWaveBank* bank)
{
    auto it = std::find_if(m_waveBanks.begin(), m_waveBanks.end(), [&](auto& b) { return b.get() == bank; });
    if (it == m_waveBanks.end())
        return;
    // Cues still playing its waves lose their voices before the buffers go.
    for (auto& cue : m_cues)
        if (cue->m_waveBank == bank) {
            // Stop needs the voice, so it precedes ReleaseVoice, which clears the voice and the
            // cue's link to this bank.
            cue->Stop();
            ReleaseVoice(*cue);
        }
    for (BufferId b : bank->m_buffers)
        m_output->DestroyBuffer(b);
    // Comes last because erasing frees the bank whose buffer list was just read.
    m_waveBanks.erase(it);
}

AudioSoundBank* AudioEngine::CreateSoundBank(const uint8_t* bytes, size_t size, std::string& error)
{
    auto bank = std::make_unique<AudioSoundBank>();
    if (!ReadSoundBank(bytes, size, bank->m_data, error))
        return nullptr;
    // Resolved once, in cue order, so m_cueCategory shares the cue's index. A name that is not
    // found gives -1, which max turns into category 0.
    for (const CueDesc& cue : bank->m_data.cues)
        bank->m_cueCategory.push_back(std::max(0, FindCategory(cue.category)));
    m_soundBanks.push_back(std::move(bank));
    return m_soundBanks.back().get();
}

void AudioEngine::DestroySoundBank(AudioSoundBank* bank)
{
    auto it = std::find_if(m_soundBanks.begin(), m_soundBanks.end(), [&](auto& b) { return b.get() == bank; });
    if (it == m_soundBanks.end())
        return;
    // DestroyCue erases from m_cues, so the walk runs backwards: what shifts down has already been
    // visited. The cues must go before the bank because they point into it.
    for (size_t i = m_cues.size(); i-- > 0;)
        if (m_cues[i]->m_bank == bank)
            DestroyCue(m_cues[i].get());
    m_soundBanks.erase(it);
}

// Chooses at random in proportion to weight. With weights 1 and 3 the total is 4, and a pick of
// 2.5 fails against 1, becomes 1.5, and lands in the second. A lone variation returns early and
// leaves the random state alone.
const Variation& AudioEngine::PickVariation(const CueDesc& cue)
{
    if (cue.variations.size() == 1)
        return cue.variations.front();
    float total = 0.0f;
    for (const Variation& v : cue.variations)
        total += v.weight;
    // A linear congruential step that wraps in 32 bits. Its low bits are the least random, so the
    // top 24 are used; these fit a float exactly and give a fraction below 1.
    m_randomState = m_randomState * 1664525u + 1013904223u;
    float pick = float(m_randomState >> 8) / float(1u << 24) * total;
    for (const Variation& v : cue.variations) {
        if (pick < v.weight)
            return v;
        pick -= v.weight;
    }
    // Reached only if rounding leaves the pick at or above the last weight.
    return cue.variations.back();
}

// Decodes a wave on first use and shares the buffer among later cues. A failed decode leaves the
// slot at 0, so the next request tries again.
BufferId AudioEngine::WaveBuffer(AudioWaveBank& bank, uint32_t wave)
{
    if (wave >= bank.m_buffers.size())
        return 0;
    if (bank.m_buffers[wave] == 0) {
        std::vector<int16_t> frames;
        std::string error;
        if (!DecodeWave(bank.m_data, wave, frames, error))
            return 0;
        const WaveDesc& desc = bank.m_data.waves[wave];
        // Samples are interleaved, so 88200 of them in stereo are 44100 frames. The reader admits
        // only 1 or 2 channels, so the divisor is not zero.
        uint32_t count = static_cast<uint32_t>(frames.size() / desc.channels);
        bank.m_buffers[wave] = m_output->CreateBuffer(frames.data(), count, desc.channels, int(desc.sampleRate));
    }
    return bank.m_buffers[wave];
}

// Readies a cue without starting it. Null means a bad index, a wave bank not loaded, or a failure
// to decode or to get a voice; the cue is added only after all of these have succeeded.
AudioCue* AudioEngine::PrepareCue(AudioSoundBank* bank, int cueIndex)
{
    if (!bank)
        return nullptr;
    const CueDesc* desc = bank->Cue(cueIndex);
    if (!desc)
        return nullptr;
    const Variation& variation = PickVariation(*desc);
    const std::string& waveBankName = bank->m_data.waveBanks[variation.waveBank];
    // Sound banks refer to wave banks by name, looked up at each call. If two loaded banks share a
    // name, the older one is used.
    auto waves = std::find_if(m_waveBanks.begin(), m_waveBanks.end(), [&](auto& b) { return b->Name() == waveBankName; });
    if (waves == m_waveBanks.end())
        return nullptr;
    BufferId buffer = WaveBuffer(**waves, variation.wave);
    if (!buffer)
        return nullptr;
    VoiceId voice = m_output->CreateVoice(buffer, desc->loopCount == kLoopForever);
    if (!voice)
        return nullptr;
    auto cue = std::make_unique<AudioCue>();
    cue->m_engine = this;
    cue->m_bank = bank;
    cue->m_cueIndex = cueIndex;
    cue->m_voice = voice;
    cue->m_waveBank = waves->get();
    cue->m_wave = variation.wave;
    // Counts plays after the first, so a loop count of 2 is heard three times. An endless cue
    // loops inside the voice and needs no count.
    cue->m_repeatsLeft = desc->loopCount == kLoopForever ? 0 : desc->loopCount;
    m_cues.push_back(std::move(cue));
    return m_cues.back().get();
}

AudioCue* AudioEngine::PlayCue(AudioSoundBank* bank, int cueIndex)
{
    AudioCue* cue = PrepareCue(bank, cueIndex);
    if (cue)
        cue->Play();
    return cue;
}

// Affects every live instance of the cue, not just the latest.
void AudioEngine::StopCue(AudioSoundBank* bank, int cueIndex)
{
    for (auto& cue : m_cues)
        if (cue->m_bank == bank && cue->m_cueIndex == cueIndex)
            cue->Stop();
}

void AudioEngine::DestroyCue(AudioCue* cue)
{
    // The pointer is looked up before use, so null or one the engine does not own is ignored.
    auto it = std::find_if(m_cues.begin(), m_cues.end(), [&](auto& c) { return c.get() == cue; });
    if (it == m_cues.end())
        return;
    ReleaseVoice(**it);
    m_cues.erase(it);
}

// Voice and wave bank are cleared together, so a cue that still has a voice also has its bank;
// DoWork depends on that.
void AudioEngine::ReleaseVoice(AudioCue& cue)
{
    if (cue.m_voice) {
        m_output->DestroyVoice(cue.m_voice);
        cue.m_voice = 0;
    }
    cue.m_waveBank = nullptr;
}

// A category counts as inside itself. Each parent has a lower index than its child, so the walk
// ends.
bool AudioEngine::IsInCategory(int category, int ancestor) const
{
    for (int c = category; c >= 0 && c < CategoryCount();) {
        if (c == ancestor)
            return true;
        uint8_t parent = m_categories[size_t(c)].desc.parent;
        c = parent == kNoParent ? -1 : parent;
    }
    return false;
}

float AudioEngine::EffectiveVolume(int category) const
{
    float volume = 1.0f;
    for (int c = category; c >= 0 && c < CategoryCount();) {
        // Volumes multiply up the chain: 0.5 under a parent of 0.8 gives 0.4. With no categories
        // loaded the loop is skipped and the result is 1.
        volume *= m_categories[size_t(c)].volume * m_categories[size_t(c)].desc.volume;
        uint8_t parent = m_categories[size_t(c)].desc.parent;
        c = parent == kNoParent ? -1 : parent;
    }
    return volume;
}

bool AudioEngine::EffectivelyPaused(int category) const
{
    for (int c = category; c >= 0 && c < CategoryCount();) {
        if (m_categories[size_t(c)].paused)
            return true;
        uint8_t parent = m_categories[size_t(c)].desc.parent;
        c = parent == kNoParent ? -1 : parent;
    }
    return false;
}

void AudioEngine::ApplyToVoice(AudioCue& cue)
{
    const CueDesc& desc = *cue.m_bank->Cue(cue.m_cueIndex);
    int category = cue.m_bank->m_cueCategory[size_t(cue.m_cueIndex)];
    float gain = desc.volume * EffectiveVolume(category);
    // Twelve semitones make an octave, so +12 doubles the rate and -12 halves it.
    float pitch = std::exp2(desc.pitchSemitones / 12.0f);
    if (desc.is3D) {
        gain *= EvaluateCurve(desc.distanceCurve, cue.m_distance);
        pitch *= cue.m_doppler;
    }
    m_output->SetVoiceGain(cue.m_voice, gain);
    m_output->SetVoicePitch(cue.m_voice, pitch);
    m_output->SetVoiceDirection(cue.m_voice, cue.m_direction, desc.is3D);
    m_output->PauseVoice(cue.m_voice, EffectivelyPaused(category));
}

void AudioEngine::DoWork()
{
    for (auto& cue : m_cues) {
        // Prepared and stopped cues are passed over, so a cue's end is handled once.
        if (cue->m_state != CueState::Playing || !cue->m_voice)
            continue;
        if (!m_output->IsVoicePlaying(cue->m_voice)) {
            if (cue->m_repeatsLeft > 0) {
                --cue->m_repeatsLeft;
                // The wave was decoded when the cue was prepared, so this normally just returns
                // the stored buffer.
                BufferId buffer = WaveBuffer(*cue->m_waveBank, cue->m_wave);
                m_output->DestroyVoice(cue->m_voice);
                // Each repeat gets a new voice, which has none of the old one's settings, hence
                // the ApplyToVoice before it starts.
                cue->m_voice = buffer ? m_output->CreateVoice(buffer, false) : 0;
                if (cue->m_voice) {
                    ApplyToVoice(*cue);
                    m_output->StartVoice(cue->m_voice);
                    continue;
                }
            }
            // Reached when no repeats are left, or when no voice could be made for the next one.
            cue->m_state = CueState::Stopped;
            continue;
        }
        ApplyToVoice(*cue);
    }
}

}  // namespace audio
