/*
 * Runs the game's sound over the platform's cue engine. Initialize makes an output, reads the
 * global settings and moves the output into a new engine; the bank, category, variable and stream
 * calls then go to that engine, and give 0, false, null or an empty bank while there is none. Bank
 * files are located through BuildPath, and one that cannot be read goes to ReportMediaError.
 * UpdateCue3D feeds a cue its spatial values and starts it once prepared. Streams handed to
 * callers stay listed in m_streams, so that they can be cut loose before their output is
 * destroyed.
 */
#include "audio/XSoundSystemXact.h"

#include "audio/XPcmStream.h"
#include "audio/XSoundBank.h"
#include "audio/XSoundFile.h"
#include "audio/XWaveBank.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XTrace.h"
#include "platform/audio/AudioEngine.h"
#include "scene/XSoundEmitter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Null leaves through the break, so a value outside the enum also ends at the null output.
audio::OutputKind ToOutputKind(XSoundOutput output)
{
    switch (output) {
    case XSoundOutput::Device:
        return audio::OutputKind::Device;
    case XSoundOutput::Loopback:
        return audio::OutputKind::Loopback;
    case XSoundOutput::Null:
        break;
    }
    return audio::OutputKind::Null;
}

void LogSoundProblem(const char* what, const char* detail)
{
    TraceMessage("Sound: %s: %s", what, detail);
    std::fprintf(stderr, "Sound: %s: %s\n", what, detail);
}

audio::Audio3DFrame ToFrame(const Vec3& position, const Vec3& velocity, const Vec3& front, const Vec3& top)
{
    audio::Audio3DFrame f;
    const Vec3* v[4] = {&position, &velocity, &front, &top};
    float* out[4] = {f.position, f.velocity, f.front, f.top};
    for (int i = 0; i < 4; ++i) {
        out[i][0] = v[i]->x;
        out[i][1] = v[i]->y;
        out[i][2] = v[i]->z;
    }
    return f;
}

}  // namespace

// A count without a layout of its own falls back to stereo: an output of 1 or 5 channels gives 0,
// which ChannelsOfSpeakerLayout turns into 2.
int SpeakerLayoutForChannels(int channels)
{
    switch (channels) {
    case 4:
        return 1;
    case 6:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

int ChannelsOfSpeakerLayout(int layout)
{
    static const int kChannels[] = {2, 4, 6, 8};
    return layout >= 0 && layout <= 3 ? kChannels[layout] : 2;
}

// A mask has as many set bits as its layout has channels: 0x33 has four for layout 1, 0x3F six for
// layout 2. A layout out of range gets the stereo mask.
uint32_t SpeakerMaskOfLayout(int layout)
{
    static const uint32_t kMasks[] = {0x3, 0x33, 0x3F, 0xFF};
    return layout >= 0 && layout <= 3 ? kMasks[layout] : 0x3;
}

// A device at 48000 is mixed at 44100, while one at 22050 keeps its rate.
int MasteringRate(int deviceRate) { return deviceRate > 44100 ? 44100 : deviceRate; }

XSoundSystemXact::XSoundSystemXact(const XSoundStartupParams& params) : m_params(params)
{
    // The parameters hold a bare pointer to the name, so the text is copied and the stored pointer
    // is turned to the copy; the caller's string may go afterwards. m_pPaths stays a plain pointer
    // and must live as long as paths are built.
    m_projectName.Assign(params.m_projectName ? params.m_projectName : "");
    m_params.m_projectName = m_projectName.GetText();
}

// A stream voice of the engine's output; forgets the output when the system goes first.
class XPcmStreamXact final : public XPcmStream {
public:
    // The caller owns the stream. The system's list only points at it, and the destructor takes it
    // out again.
    XPcmStreamXact(XSoundSystemXact& system, audio::VoiceId voice) : m_system(&system), m_voice(voice)
    {
        system.m_streams.push_back(this);
    }
    ~XPcmStreamXact() override
    {
        // After Forget the voice has gone with its output and the system may be gone too, so
        // neither is touched.
        if (audio::AudioOutput* output = Output()) {
            output->DestroyVoice(m_voice);
            auto& streams = m_system->m_streams;
            streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
        }
    }

    bool Queue(const int16_t* samples, uint32_t frames) override
    {
        audio::AudioOutput* output = Output();
        if (!output || !output->QueueStreamFrames(m_voice, samples, frames))
            return false;
        // Only frames the output accepted are counted.
        m_queued += frames;
        // The voice starts with the first block that is not empty. A pause asked for earlier was
        // only remembered, since SetPaused leaves an unstarted voice alone, so it is applied here:
        // SetPaused(true) followed by 1024 frames gives a voice that is started and paused at
        // once, with m_queued at 1024.
        if (!m_started && frames > 0) {
            output->StartVoice(m_voice);
            if (m_paused)
                output->PauseVoice(m_voice, true);
            m_started = true;
        }
        return true;
    }
    void SetVolume(float volume) override
    {
        // A volume of 1.5 is set as 1. Without an output the value is dropped, not kept for later.
        if (audio::AudioOutput* output = Output())
            output->SetVoiceGain(m_voice, std::clamp(volume, 0.0f, 1.0f));
    }
    void SetPaused(bool paused) override
    {
        m_paused = paused;
        if (audio::AudioOutput* output = Output(); output && m_started)
            output->PauseVoice(m_voice, paused);
    }
    uint64_t GetQueuedFrames() const override { return m_queued; }
    uint64_t GetPendingFrames() const override
    {
        const audio::AudioOutput* output = Output();
        return output ? output->GetStreamPendingFrames(m_voice) : 0;
    }

    void Forget() { m_system = nullptr; }

private:
    // The methods that use the voice ask here first, so a forgotten stream refuses frames and
    // reports none pending, though m_queued keeps its total.
    audio::AudioOutput* Output() const
    {
        return m_system && m_system->GetEngine() ? &m_system->GetEngine()->Output() : nullptr;
    }

    XSoundSystemXact* m_system;
    audio::VoiceId m_voice;
    uint64_t m_queued = 0;
    bool m_started = false;
    bool m_paused = false;
};

XSoundSystemXact::~XSoundSystemXact()
{
    // The engine, and the output with it, is destroyed after this body has run, so streams still
    // held by callers must lose their pointer now.
    for (XPcmStreamXact* stream : m_streams)
        stream->Forget();
}


XPcmStream* XSoundSystemXact::CreatePcmStream(int channels, int rate)
{
    if (!m_pEngine)
        return nullptr;
    const audio::VoiceId voice = m_pEngine->Output().CreateStreamVoice(channels, rate);
    // A zero voice id means that no voice was made.
    return voice ? new XPcmStreamXact(*this, voice) : nullptr;
}

// On failure 'out' is left as it was. Callers pass an empty string and test it afterwards: still
// empty means the name was refused, otherwise the path was built and the file could not be read.
bool XSoundSystemXact::BuildPath(XString& out, int pathKind, const char* name, const char* extension) const
{
    static const XResourcePathState kDefaultPaths;
    XPath path;
    if (!GetResourcePath(m_params.m_pPaths ? *m_params.m_pPaths : kDefaultPaths, path, pathKind, name,
                         RESOURCE_SUBFOLDER_MEDIA_PC) ||
        !path.Append(extension))
        return false;
    out.Assign(path.GetText());
    return true;
}

void XSoundSystemXact::ReportMediaError(const char* path) const
{
    LogSoundProblem("missing bank", path);
    if (m_params.m_reportMediaError)
        m_params.m_reportMediaError(path);
}

bool XSoundSystemXact::Initialize()
{
    std::string error;
    std::unique_ptr<audio::AudioOutput> output =
        audio::AudioOutput::Create(ToOutputKind(m_params.m_output), MasteringRate(44100), error);
    if (!output) {
        LogSoundProblem("no sound output, playing silently", error.c_str());
        output = audio::AudioOutput::Create(audio::OutputKind::Null, 44100, error);
    }
    // The layout asked for in the parameters gives way to what the output really has, even when
    // start-up fails further down.
    m_params.m_speakerLayout = SpeakerLayoutForChannels(output->OutputChannels());

    XString path;
    std::vector<uint8_t> settings;
    if (!BuildPath(path, m_params.m_pathKind, m_projectName.GetText(), ".xgs") ||
        !ReadSoundFile(path.GetText(), settings, error)) {
        LogSoundProblem("no global settings, sound is off", path.IsEmpty() ? "(refused name)" : path.GetText());
        return false;
    }
    // The engine takes the output over, so 'output' is null from here on. An engine that fails to
    // initialise is destroyed together with it, and m_pEngine keeps its former value.
    auto engine = std::make_unique<audio::AudioEngine>(std::move(output));
    if (!engine->Initialize(settings.data(), settings.size(), error)) {
        LogSoundProblem("damaged global settings, sound is off", error.c_str());
        return false;
    }
    // Streams of an engine made before belong to its output, which goes now.
    for (XPcmStreamXact* stream : m_streams)
        stream->Forget();
    // Forgotten streams no longer take themselves off the list, so entries left here would dangle
    // once their owners delete them.
    m_streams.clear();
    m_pEngine = std::move(engine);
    TraceMessage("Sound: %d categories, %s output", m_pEngine->CategoryCount(),
                 m_pEngine->Output().Kind() == audio::OutputKind::Null ? "null" : "OpenAL");

    m_destinationChannels = ChannelsOfSpeakerLayout(m_params.m_speakerLayout);
    // The default of 3.2808399 units per metre gives about 1126.6 units per second.
    m_speedOfSound = 343.4f * m_params.m_worldUnitsPerMetre;
    // Two entries for each output channel: 6 channels give 12 coefficients.
    m_coefficients.assign(size_t(2 * m_destinationChannels), 0.0f);
    return true;
}

void XSoundSystemXact::Update()
{
    if (m_pEngine)
        m_pEngine->DoWork();
}

XWaveBank* XSoundSystemXact::CreateWaveBank(const char* name, int pathKind, bool resident)
{
    // The cast gives both arms of the conditional one type. The caller gets an object in every
    // case; it stays empty when the file cannot be read, when its data is damaged or when there is
    // no engine. An unreadable file is reported as a media error, a damaged one only logged.
    XWaveBankXact* bank = resident ? static_cast<XWaveBankXact*>(new XResidentWaveBankXact(m_pEngine.get(), name))
                                   : new XStreamingWaveBankXact(m_pEngine.get(), name);
    XString path;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildPath(path, pathKind, name, ".xwb") || !ReadSoundFile(path.GetText(), bytes, error)) {
        ReportMediaError(path.IsEmpty() ? name : path.GetText());
        return bank;
    }
    if (m_pEngine) {
        bank->SetBank(m_pEngine->CreateWaveBank(bytes.data(), bytes.size(), !resident, error));
        if (!bank->GetBank())
            LogSoundProblem("damaged wave bank", (std::string(path.GetText()) + ": " + error).c_str());
    }
    return bank;
}

void XSoundSystemXact::DestroyWaveBank(XWaveBank* bank) { delete bank; }

XSoundBank* XSoundSystemXact::CreateSoundBank(const char* name, int pathKind)
{
    XString path;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildPath(path, pathKind, name, ".xsb") || !ReadSoundFile(path.GetText(), bytes, error)) {
        ReportMediaError(path.IsEmpty() ? name : path.GetText());
        return new XSoundBankXact(this, name, nullptr);
    }
    // Stays null for a damaged file or a missing engine; the caller still gets a bank object, made
    // without data.
    audio::AudioSoundBank* data = nullptr;
    if (m_pEngine) {
        data = m_pEngine->CreateSoundBank(bytes.data(), bytes.size(), error);
        if (!data)
            LogSoundProblem("damaged sound bank", (std::string(path.GetText()) + ": " + error).c_str());
    }
    return new XSoundBankXact(this, name, data);
}

void XSoundSystemXact::DestroySoundBank(XSoundBank* bank) { delete bank; }

// The engine answers an unknown name with a negative index, which becomes 0, the same result as
// for a null name.
uint16_t XSoundSystemXact::GetCategory(const char* name)
{
    if (!m_pEngine || !name)
        return 0;
    int index = m_pEngine->FindCategory(name);
    return index < 0 ? 0 : static_cast<uint16_t>(index);
}

uint16_t XSoundSystemXact::GetGlobalVariableIndex(const char* name)
{
    if (!m_pEngine || !name)
        return 0;
    int index = m_pEngine->FindGlobalVariable(name);
    return index < 0 ? 0 : static_cast<uint16_t>(index);
}

bool XSoundSystemXact::SetGlobalVariable(uint16_t index, float value)
{
    return m_pEngine && m_pEngine->SetGlobalVariable(index, value);
}

bool XSoundSystemXact::PauseCategory(uint16_t category) { return m_pEngine && m_pEngine->PauseCategory(category, true); }

bool XSoundSystemXact::ResumeCategory(uint16_t category) { return m_pEngine && m_pEngine->PauseCategory(category, false); }

// The 'immediate' argument is not used: both values stop the category in the same way.
bool XSoundSystemXact::StopCategory(uint16_t category, bool /*immediate*/)
{
    return m_pEngine && m_pEngine->StopCategory(category);
}

bool XSoundSystemXact::SetCategoryVolume(uint16_t category, float volume)
{
    return m_pEngine && m_pEngine->SetCategoryVolume(category, volume);
}

void XSoundSystemXact::UpdateCue3D(audio::AudioCue* cue, const XSoundEmitter& emitter, bool& stopped)
{
    // A null cue counts as not stopped here, while IsCueStopped calls it stopped.
    stopped = false;
    if (!cue)
        return;
    const XSoundListener& l = m_listener;
    audio::Audio3DResult r = audio::Calculate3D(ToFrame(l.m_position, l.m_velocity, l.m_front, l.m_top),
                                                ToFrame(emitter.m_position, emitter.m_velocity, emitter.m_front,
                                                        emitter.m_top),
                                                m_speedOfSound, m_destinationChannels);
    // The first bound keeps the copy inside the buffer sized at start-up, the second inside the
    // outputs the calculation filled.
    for (size_t i = 0; i < m_coefficients.size() && i < size_t(2 * r.outputs); ++i)
        m_coefficients[i] = r.matrix[i];
    cue->SetDirection(r.direction);
    cue->SetVariable("Distance", r.distance);
    cue->SetVariable("DopplerPitchScalar", r.dopplerFactor);
    // Radians to degrees: an angle of 1.5708 is passed on as 90.
    cue->SetVariable("OrientationAngle", r.emitterAngle * 57.295776f);
    // The variables are set before this, so a prepared cue starts with its direction and distance
    // in place. A cue started here is not reported as stopped in the same call.
    if (cue->State() == audio::CueState::Prepared)
        cue->Play();
    else if (cue->State() == audio::CueState::Stopped)
        stopped = true;
}

void XSoundSystemXact::IsCueStopped(const audio::AudioCue* cue, bool& stopped) const
{
    stopped = !cue || cue->State() == audio::CueState::Stopped;
}

// Called from a constructor, Initialize cannot reach an override in a class derived further. Its
// result is dropped; a failed start shows as a null GetEngine.
XSoundSystemWin32::XSoundSystemWin32(const XSoundStartupParams& params) : XSoundSystemXact(params) { Initialize(); }
