/*
 * Plays voices through OpenAL sources, one source per voice. Create picks a form, and Open makes
 * the device and context that the other methods bind before they call OpenAL. An ordinary voice
 * plays a buffer owned by its caller, while a stream voice owns the buffers queued on it and frees
 * them once played or when the voice goes. Buffer ids are OpenAL's own names; voice ids come from
 * a counter and lead to the source through m_voices. The started, paused and stopped flags record
 * what the caller asked for, which the state of the source alone cannot tell.
 */
#include "platform/audio/AudioOutputOpenAl.h"

#include "platform/audio/AudioOutputNull.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace audio {

namespace {

// Has the printf-like signature ALSA calls its error handler with; the empty body drops the
// message.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A machine without a sound card makes OpenAL Soft and the ALSA library it loads print a page
// of errors before the one line the game prints itself. Both are quietened unless the user
// asked for OpenAL's log: OpenAL's through its log level, ALSA's through its error handler
// (in the library OpenAL opens, so taken by name at run time).
void QuietSoundLibraryLogs()
{
    if (std::getenv("ALSOFT_LOGLEVEL"))
        return;
    // From here on the variable is set, so later calls leave at the check above and the handler is
    // installed once.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Kept open: the handler stays set for as long as the process runs.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        // A missing library or symbol is no error: the handler is then left as it is.
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
    }
}

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Create(OutputKind kind, int sampleRate, std::string& error)
{
    switch (kind) {
    case OutputKind::Null:
        return std::make_unique<AudioOutputNull>(sampleRate);
    case OutputKind::Device:
        return AudioOutputOpenAl::Open(false, sampleRate, error);
    case OutputKind::Loopback:
        return AudioOutputOpenAl::Open(true, sampleRate, error);
    }
    // Reached only by a value outside the enum; 'error' is left untouched.
    return nullptr;
}

std::unique_ptr<AudioOutputOpenAl> AudioOutputOpenAl::Open(bool loopback, int sampleRate, std::string& error)
{
    // The early returns below need no cleanup of their own: the destructor closes whatever device
    // and context had been made by then.
    std::unique_ptr<AudioOutputOpenAl> out(new AudioOutputOpenAl());
    out->m_loopback = loopback;
    out->m_sampleRate = sampleRate > 0 ? sampleRate : 44100;
    // Before the first call into OpenAL, which reads its log level once.
    QuietSoundLibraryLogs();
    if (loopback) {
        // The null device asks about the library itself, since no device is open yet.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            error = "OpenAL has no loopback device";
            return nullptr;
        }
        out->m_device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!out->m_device) {
            error = "OpenAL could not open its loopback device";
            return nullptr;
        }
        // Key and value pairs, ended by the 0.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, out->m_sampleRate, 0};
        if (!alcIsRenderFormatSupportedSOFT(out->m_device, out->m_sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            error = "OpenAL's loopback device cannot render stereo float";
            return nullptr;
        }
        out->m_context = alcCreateContext(out->m_device, attributes);
    } else {
        out->m_device = alcOpenDevice(nullptr);
        if (!out->m_device) {
            error = "OpenAL could not open the default sound device";
            return nullptr;
        }
        out->m_context = alcCreateContext(out->m_device, nullptr);
        ALCint rate = 0;
        // The default device is opened without asking for a rate, so the one it really runs at
        // replaces the caller's.
        alcGetIntegerv(out->m_device, ALC_FREQUENCY, 1, &rate);
        if (rate > 0)
            out->m_sampleRate = rate;
    }
    if (!out->m_context) {
        error = "OpenAL could not create a context";
        return nullptr;
    }
    out->Bind();
    // The distance model belongs to the current context, hence the Bind before it.
    alDistanceModel(AL_NONE);
    return out;
}

AudioOutputOpenAl::~AudioOutputOpenAl()
{
    // The order matters: sources are deleted while their context is current, the context is
    // released before it is destroyed, and the device closes last. Another output then finds no
    // current context and binds its own at its next call.
    if (m_context) {
        Bind();
        for (auto& [id, v] : m_voices)
            DeleteSource(v);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    if (m_device)
        alcCloseDevice(m_device);
}

void AudioOutputOpenAl::Bind() const
{
    // The current context is shared by the whole process, so another output may have changed it
    // since the last call.
    if (alcGetCurrentContext() != m_context)
        alcMakeContextCurrent(m_context);
}

BufferId AudioOutputOpenAl::CreateBuffer(const int16_t* samples, uint32_t frames, int channels, int rate)
{
    if ((channels != 1 && channels != 2) || rate <= 0)
        return 0;
    Bind();
    // Clears an error left by an earlier call, so that the checks below speak for this one.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    // The size is in bytes: 1000 stereo frames are 1000 * 2 * 2 = 4000.
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(size_t(frames) * channels * sizeof(int16_t)), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void AudioOutputOpenAl::DestroyBuffer(BufferId buffer)
{
    // Voices that use the buffer must be destroyed first, because OpenAL refuses to delete a
    // buffer still attached to a source.
    if (!buffer)
        return;
    Bind();
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
}

VoiceId AudioOutputOpenAl::CreateVoice(BufferId buffer, bool loop)
{
    Bind();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    // Buffer 0 leaves the source empty, which is how CreateStreamVoice gets a source it can queue
    // on.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    // One check covers all the settings above, a bad buffer name included; the source is given
    // back on failure.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        return 0;
    }
    VoiceId id = m_nextVoice++;
    m_voices[id].source = source;
    return id;
}

void AudioOutputOpenAl::DestroyVoice(VoiceId voice)
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    Bind();
    DeleteSource(it->second);
    m_voices.erase(it);
}

void AudioOutputOpenAl::DeleteSource(Voice& voice)
{
    // The caller has bound the context. Stopping comes first because OpenAL does not let go of the
    // buffers of a playing source.
    alSourceStop(voice.source);
    // A stopped source has played its whole queue: every buffer comes off.
    alSourcei(voice.source, AL_BUFFER, 0);
    // These are a stream's own buffers. For an ordinary voice the list is empty, and its buffer
    // stays with whoever created it.
    for (const auto& [buffer, frames] : voice.queued) {
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
    voice.queued.clear();
    alDeleteSources(1, &voice.source);
}

VoiceId AudioOutputOpenAl::CreateStreamVoice(int channels, int rate)
{
    if ((channels != 1 && channels != 2) || rate <= 0)
        return 0;
    // Looping must be off: a looping source does not report its buffers as processed, so
    // ReclaimPlayed would free nothing.
    const VoiceId id = CreateVoice(0, false);
    if (!id)
        return 0;
    Voice& v = m_voices[id];
    v.stream = true;
    v.channels = channels;
    v.rate = rate;
    return id;
}

void AudioOutputOpenAl::ReclaimPlayed(Voice& voice)
{
    ALint processed = 0;
    alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL hands buffers back in the order they were queued, so the one unqueued matches the
    // front of the list. A buffer must leave the queue before it can be deleted.
    for (; processed > 0 && !voice.queued.empty(); --processed) {
        ALuint name = 0;
        alSourceUnqueueBuffers(voice.source, 1, &name);
        alDeleteBuffers(1, &name);
        voice.queued.pop_front();
    }
}

bool AudioOutputOpenAl::QueueStreamFrames(VoiceId voice, const int16_t* samples, uint32_t frames)
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.stream || (frames && !samples))
        return false;
    Voice& v = it->second;
    if (frames == 0)
        return true;
    Bind();
    // Played buffers go before the new one is added, because a stopped source starts again from
    // the head of its queue and would repeat them.
    ReclaimPlayed(v);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alBufferData(buffer, v.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples,
                 static_cast<ALsizei>(size_t(frames) * v.channels * sizeof(int16_t)), v.rate);
    alSourceQueueBuffers(v.source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    v.queued.emplace_back(buffer, frames);
    // A source that ran dry stopped itself: it goes on with what came.
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A voice not started yet just gathers buffers until StartVoice. One already playing is left
    // alone, since playing it again would restart its queue.
    if (v.started && !v.stopped && !v.paused && state != AL_PLAYING)
        alSourcePlay(v.source);
    return true;
}

uint64_t AudioOutputOpenAl::GetStreamPendingFrames(VoiceId voice) const
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || !it->second.stream)
        return 0;
    const Voice& v = it->second;
    Bind();
    ALint processed = 0;
    ALint offset = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
    uint64_t pending = 0;
    for (size_t i = static_cast<size_t>(std::max(processed, 0)); i < v.queued.size(); ++i)
        pending += v.queued[i].second;
    if (processed < static_cast<ALint>(v.queued.size()))
        pending -= std::min<uint64_t>(pending, static_cast<uint64_t>(std::max(offset, 0)));
    return pending;
}

void AudioOutputOpenAl::StartVoice(VoiceId voice)
{
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        Bind();
        it->second.started = true;
        // OpenAL starts a source over if it is already playing, so a second call here is heard as
        // a restart.
        alSourcePlay(it->second.source);
    }
}

void AudioOutputOpenAl::PauseVoice(VoiceId voice, bool paused)
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || it->second.stopped)
        return;
    it->second.paused = paused;
    Bind();
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    // The state is checked so that repeating the same request does nothing: playing a source that
    // already plays would rewind it, and lifting a pause must not start a voice that was never
    // started.
    if (paused && state == AL_PLAYING)
        alSourcePause(it->second.source);
    else if (!paused && state == AL_PAUSED)
        alSourcePlay(it->second.source);
}

void AudioOutputOpenAl::StopVoice(VoiceId voice)
{
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        Bind();
        alSourceStop(it->second.source);
        // From now on IsVoicePlaying answers false without asking OpenAL, and PauseVoice leaves
        // the source alone.
        it->second.stopped = true;
    }
}

void AudioOutputOpenAl::SetVoiceGain(VoiceId voice, float gain)
{
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        Bind();
        // OpenAL refuses a negative gain, so it becomes silence; a gain above 1 is passed on.
        alSourcef(it->second.source, AL_GAIN, std::max(0.0f, gain));
    }
}

void AudioOutputOpenAl::SetVoicePitch(VoiceId voice, float pitch)
{
    // The range ends at 8, so a pitch of 12 is set as 8 and a pitch of 0 as 0.01.
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        Bind();
        // OpenAL refuses a pitch of 0 or less; keep the voice audible at its slowest.
        alSourcef(it->second.source, AL_PITCH, std::clamp(pitch, 0.01f, 8.0f));
    }
}

void AudioOutputOpenAl::SetVoiceDirection(VoiceId voice, const float direction[3], bool positional)
{
    // Straight ahead, (0, 0, 1), becomes (0, 0, -1). A plain voice sits at the listener itself and
    // so favours no side. OpenAL by default places mono buffers only; stereo ones keep their own
    // channels.
    if (auto it = m_voices.find(voice); it != m_voices.end()) {
        Bind();
        // OpenAL's listener looks down -z.
        if (positional)
            alSource3f(it->second.source, AL_POSITION, direction[0], direction[1], -direction[2]);
        else
            alSource3f(it->second.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

bool AudioOutputOpenAl::IsVoicePlaying(VoiceId voice) const
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end() || it->second.stopped)
        return false;
    // A stream that ran dry waits for more.
    if (it->second.stream)
        return it->second.started;
    Bind();
    ALint state = 0;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    // A paused source counts as playing, so a pause does not look like the end of the sound. A
    // voice not yet started is in neither state and reads false.
    return state == AL_PLAYING || state == AL_PAUSED;
}

void AudioOutputOpenAl::Render(float* out, uint32_t frames)
{
    if (!m_loopback) {
        // 'out' must hold two floats a frame: 512 frames need 1024.
        std::fill(out, out + size_t(frames) * 2, 0.0f);
        return;
    }
    Bind();
    // The loopback device mixes only on request, so its voices move forward and reach their end
    // through these calls.
    alcRenderSamplesSOFT(m_device, out, static_cast<ALCsizei>(frames));
}

}  // namespace audio
