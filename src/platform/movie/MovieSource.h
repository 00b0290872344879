#pragma once
// The movie layer: one open movie that hands out its frames one at a time as planes of
// luminance, two chroma planes at half size each way (cR, cB) and, for a movie with alpha, an
// alpha plane. Two forms behind MovieSource::Open, the one place that chooses:
// - FFmpeg: a Matroska or WebM file with VP8, VP9 or Theora video, demuxed by libavformat and
//   decoded by libavcodec; every decoded frame is scaled to the size the header gives, so a
//   frame is never larger than the planes made for it.
// - Synthetic (headless): reads only the file's header for the size, rate and length, then
//   makes frames of a fixed pattern for the movie's length; a test can also make one from a
//   given description without any file.
// Bad files fail to open or end the movie; nothing here throws. The sound comes out as 16-bit
// PCM decoded along with the frames (the FFmpeg form: the file's Vorbis or Opus track, at most
// two channels; the synthetic form: a tone of the description's rate and channels for the
// movie's length), for the audio layer to play; the track volumes are only remembered. One
// thread at a time (the game thread).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace movie {

enum class MovieBackend {
    Synthetic,
    FFmpeg,
};

struct MovieInfo {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int rateNumerator = 0;
    int rateDenominator = 1;
    bool hasAlpha = false;
    int audioChannels = 0;   // 0: no sound; else 1 or 2
    int audioRate = 0;       // frames a second

    float FrameRate() const
    {
        return rateDenominator > 0 ? static_cast<float>(rateNumerator) / static_cast<float>(rateDenominator) : 0.0f;
    }
    // Seconds; 0 without a rate.
    float Length() const
    {
        const float rate = FrameRate();
        return rate > 0.0f ? static_cast<float>(frameCount) / rate : 0.0f;
    }
};

struct MoviePlane {
    const uint8_t* data = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// The largest movie the layer opens, each way.
constexpr int kMaxMovieSize = 4096;
constexpr int kMaxTracks = 6;

class MovieSource {
public:
    // The movie at a POSIX path; null when it cannot be opened. 'error' (optional) says why.
    static std::unique_ptr<MovieSource> Open(MovieBackend backend, const std::string& path, std::string* error = nullptr);
    // The FFmpeg form over bytes in memory (the caller keeps them alive while it is open).
    static std::unique_ptr<MovieSource> OpenMemory(const uint8_t* data, size_t size, std::string* error = nullptr);
    // A synthetic movie of that description; null for a description that makes no movie.
    static std::unique_ptr<MovieSource> CreateSynthetic(const MovieInfo& info);
    // The header only.
    static bool Probe(const std::string& path, MovieInfo& out);

    virtual ~MovieSource() = default;

    const MovieInfo& GetInfo() const { return m_info; }
    // Decodes the next frame into the planes; false at the end or when the stream is broken.
    virtual bool DecodeNext() = 0;
    // Back to before the first frame.
    virtual bool Rewind() = 0;
    // Frames decoded since opening or rewinding: the number of the frame in the planes.
    int GetFrameNumber() const { return m_frameNumber; }
    // Hands over the sound decoded since the last call (interleaved frames of the info's
    // channels, appended to 'out'); the number of frames. At most kMaxPendingAudioSeconds wait:
    // sound past that, which nobody takes, is dropped.
    size_t TakeAudio(std::vector<int16_t>& out);
    static constexpr int kMaxPendingAudioSeconds = 10;

    // plane 0 Y, 1 cR, 2 cB, 3 alpha (empty without alpha)
    MoviePlane GetPlane(int index) const;
    // The part of the frame the last decode changed, x, y, width, height; here the whole frame.
    void GetChangedRect(int& x, int& y, int& width, int& height) const;

    void SetTrackVolume(int track, int volume);
    int GetTrackVolume(int track) const;
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

protected:
    MovieSource() = default;
    // Sizes the planes for the info.
    void AllocatePlanes();
    uint8_t* PlaneData(int index) { return m_planes[index].data(); }
    // Appends decoded sound of the info's channels; drops what passes the limit.
    void AppendAudio(const int16_t* samples, size_t frames);
    void ClearAudio() { m_audio.clear(); }
    int PlanePitch(int index) const { return PlaneWidth(index); }
    int PlaneWidth(int index) const;
    int PlaneHeight(int index) const;

    MovieInfo m_info;
    int m_frameNumber = 0;

private:
    static constexpr size_t kPlanePadding = 64;
    std::vector<uint8_t> m_planes[4];
    std::vector<int16_t> m_audio;
    int m_volumes[kMaxTracks] = {};
    bool m_paused = false;
};

// Whether a description makes a movie this layer can hold.
bool IsPlayableInfo(const MovieInfo& info);

} // namespace movie
