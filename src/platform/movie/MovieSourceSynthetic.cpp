// The headless movie: frames of a fixed pattern, as many as the movie's length holds. Frame n
// (1-based) has luminance (x + y + n) & 255 and cR = 128 + n, cB = 128 - n (each & 255); its
// alpha plane, when it has one, is 255. Its sound, when the description has one, is a square
// wave of 500 Hz (amplitude 8000), the same on every channel, of which each frame brings what
// plays up to its end, so that the whole movie brings its length of sound.

#include "platform/movie/MovieSource.h"

#include <algorithm>

namespace movie {
namespace {

class MovieSourceSynthetic final : public MovieSource {
public:
    explicit MovieSourceSynthetic(const MovieInfo& info)
    {
        m_info = info;
        AllocatePlanes();
    }

    bool DecodeNext() override
    {
        if (m_frameNumber >= m_info.frameCount)
            return false;
        ++m_frameNumber;
        const int n = m_frameNumber;
        uint8_t* y = PlaneData(0);
        for (int row = 0; row < PlaneHeight(0); ++row) {
            for (int column = 0; column < PlaneWidth(0); ++column)
                y[row * PlanePitch(0) + column] = static_cast<uint8_t>((column + row + n) & 255);
        }
        const size_t chroma = static_cast<size_t>(PlaneWidth(1)) * PlaneHeight(1);
        for (size_t i = 0; i < chroma; ++i) {
            PlaneData(1)[i] = static_cast<uint8_t>((128 + n) & 255);
            PlaneData(2)[i] = static_cast<uint8_t>((128 - n) & 255);
        }
        if (m_info.hasAlpha) {
            const size_t alpha = static_cast<size_t>(PlaneWidth(3)) * PlaneHeight(3);
            for (size_t i = 0; i < alpha; ++i)
                PlaneData(3)[i] = 255;
        }
        MakeSound();
        return true;
    }

    bool Rewind() override
    {
        m_frameNumber = 0;
        m_soundFrames = 0;
        ClearAudio();
        return true;
    }

private:
    void MakeSound()
    {
        if (m_info.audioChannels <= 0)
            return;
        // Sound frames up to the end of this picture frame: n x rate x den / num.
        const int64_t due = static_cast<int64_t>(m_frameNumber) * m_info.audioRate * m_info.rateDenominator /
                            m_info.rateNumerator;
        std::vector<int16_t> samples;
        samples.reserve(static_cast<size_t>(due - m_soundFrames) * m_info.audioChannels);
        const int64_t period = std::max<int64_t>(2, m_info.audioRate / 500);
        for (int64_t frame = m_soundFrames; frame < due; ++frame) {
            const int16_t value = (frame % period) < period / 2 ? 8000 : -8000;
            for (int channel = 0; channel < m_info.audioChannels; ++channel)
                samples.push_back(value);
        }
        AppendAudio(samples.data(), static_cast<size_t>(due - m_soundFrames));
        m_soundFrames = due;
    }

    int64_t m_soundFrames = 0;
};

} // namespace

std::unique_ptr<MovieSource> MakeSyntheticSource(const MovieInfo& info)
{
    if (!IsPlayableInfo(info))
        return nullptr;
    return std::make_unique<MovieSourceSynthetic>(info);
}

} // namespace movie
