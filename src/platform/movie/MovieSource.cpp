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
    return info.width > 0 && info.height > 0 && info.width <= kMaxMovieSize && info.height <= kMaxMovieSize
        && info.frameCount >= 0 && info.rateNumerator > 0 && info.rateDenominator > 0;
}

int MovieSource::PlaneWidth(int index) const
{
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
        m_planes[index].assign(bytes, index == 0 || index == 3 ? 0 : 128);
    }
}

MoviePlane MovieSource::GetPlane(int index) const
{
    MoviePlane plane;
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
