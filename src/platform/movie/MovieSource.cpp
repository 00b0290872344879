/*
 * Chooses which kind of movie to open and keeps what the kinds share: the frame planes, the
 * waiting sound and the track volumes. The static calls pass on to the FFmpeg or the synthetic
 * maker. A derived source fills m_info, has the planes allocated, then writes pictures into them
 * and adds sound through AppendAudio; the player reads these back with GetPlane and TakeAudio.
 * Plane sizes and the sound limit follow from m_info, so it must be set before either is used.
 */
#include "platform/movie/MovieSource.h"

namespace movie {

std::unique_ptr<MovieSource> OpenFFmpegSource(const std::string& path, std::string* error);
std::unique_ptr<MovieSource> OpenFFmpegMemory(const uint8_t* data, size_t size, std::string* error);
bool ProbeFFmpeg(const std::string& path, MovieInfo& out);
std::unique_ptr<MovieSource> MakeSyntheticSource(const MovieInfo& info);

std::unique_ptr<MovieSource> MovieSource::Open(MovieBackend backend, const std::string& path, std::string* error)
{
    switch (backend) {
    case MovieBackend::FFmpeg: return OpenFFmpegSource(path, error);
    case MovieBackend::Synthetic: {
        MovieInfo info;
        // The synthetic form still needs a real, readable file here, since its size, rate and
        // length come from the header.
        if (!ProbeFFmpeg(path, info)) {
            if (error)
                *error = "not a movie: " + path;
            return nullptr;
        }
        return MakeSyntheticSource(info);
    }
    }
    return nullptr;
}

std::unique_ptr<MovieSource> MovieSource::OpenMemory(const uint8_t* data, size_t size, std::string* error)
{
    return OpenFFmpegMemory(data, size, error);
}

std::unique_ptr<MovieSource> MovieSource::CreateSynthetic(const MovieInfo& info)
{
    return MakeSyntheticSource(info);
}

bool MovieSource::Probe(const std::string& path, MovieInfo& out)
{
    return ProbeFFmpeg(path, out);
}

bool IsPlayableInfo(const MovieInfo& info)
{
    // No channels means no sound, and then the rate is not looked at. A frame count of 0 passes
    // below, as a file may not tell its length.
    const bool sound = info.audioChannels == 0 ||
                       ((info.audioChannels == 1 || info.audioChannels == 2) && info.audioRate > 0 && info.audioRate <= 192000);
    return info.width > 0 && info.height > 0 && info.width <= kMaxMovieSize && info.height <= kMaxMovieSize
        && info.frameCount >= 0 && info.rateNumerator > 0 && info.rateDenominator > 0 && sound;
}

size_t MovieSource::TakeAudio(std::vector<int16_t>& out)
{
    if (m_info.audioChannels <= 0)
        return 0;
    const size_t frames = m_audio.size() / static_cast<size_t>(m_info.audioChannels);
    out.insert(out.end(), m_audio.begin(), m_audio.end());
    m_audio.clear();
    return frames;
}

void MovieSource::AppendAudio(const int16_t* samples, size_t frames)
{
    if (m_info.audioChannels <= 0 || !samples)
        return;
    const size_t channels = static_cast<size_t>(m_info.audioChannels);
    // Counted in samples, not frames: 48000 Hz stereo allows 48000 * 10 * 2 = 960000.
    const size_t limit = static_cast<size_t>(m_info.audioRate) * kMaxPendingAudioSeconds * channels;
    // Whole frames only, so the channels stay in step. With 959000 samples waiting there is room
    // for 500 stereo frames; of 1024 new ones the first 500 are kept.
    const size_t room = limit > m_audio.size() ? (limit - m_audio.size()) / channels : 0;
    const size_t kept = frames < room ? frames : room;
    m_audio.insert(m_audio.end(), samples, samples + kept * channels);
}

int MovieSource::PlaneWidth(int index) const
{
    // Rounded up, so an odd width keeps a chroma sample for its last column: 5 gives 3.
    return index == 1 || index == 2 ? (m_info.width + 1) / 2 : m_info.width;
}

int MovieSource::PlaneHeight(int index) const
{
    return index == 1 || index == 2 ? (m_info.height + 1) / 2 : m_info.height;
}

void MovieSource::AllocatePlanes()
{
    for (int index = 0; index < 4; ++index) {
        const bool used = index < 3 || m_info.hasAlpha;
        // The scaler's vector code may write a little past the end of a row; the pad keeps the
        // last row's overrun inside the plane's own block.
        const size_t bytes = used ? static_cast<size_t>(PlaneWidth(index)) * PlaneHeight(index) + kPlanePadding : 0;
        // 128 is neutral chroma; with luminance 0 the picture is black until the first decode.
        m_planes[index].assign(bytes, index == 0 || index == 3 ? 0 : 128);
    }
}

MoviePlane MovieSource::GetPlane(int index) const
{
    MoviePlane plane;
    // A bad index, or alpha on a movie without it, gives a plane with null data and zero sizes.
    if (index < 0 || index > 3 || m_planes[index].empty())
        return plane;
    plane.data = m_planes[index].data();
    plane.width = PlaneWidth(index);
    plane.height = PlaneHeight(index);
    plane.pitch = plane.width;
    return plane;
}

void MovieSource::GetChangedRect(int& x, int& y, int& width, int& height) const
{
    x = 0;
    y = 0;
    width = m_info.width;
    height = m_info.height;
}

void MovieSource::SetTrackVolume(int track, int volume)
{
    if (track >= 0 && track < kMaxTracks)
        m_volumes[track] = volume;
}

int MovieSource::GetTrackVolume(int track) const
{
    return track >= 0 && track < kMaxTracks ? m_volumes[track] : 0;
}

} // namespace movie
