/*
 * Tests movie::MovieSource through its two backends: FFmpeg decoding the sample intro, and a
 * synthetic source that makes its pattern and sound from a MovieInfo. A source is opened or
 * created, then DecodeNext steps through the frames until it returns false; between steps GetPlane
 * gives the picture and TakeAudio the sound that has come in. Rewind starts the sequence again.
 * Damaged input and bad parameters are expected to give a null source or an early end.
 */
#include "platform/movie/MovieSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

using namespace movie;

namespace {

const std::string kIntro = std::string(QDV_SAMPLE_DATA_DIR) + "/movies/intro.webm";

// A file that cannot be opened gives an empty vector, so the caller checks the size.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rows are pitch bytes apart, which may be more than the width. There is no range check: x and y
// must lie inside the plane.
uint8_t At(const MoviePlane& plane, int x, int y)
{
    return plane.data[y * plane.pitch + x];
}

} // namespace

TEST(MovieSourceFFmpeg, DecodesTheSampleIntro)
{
    std::string error;
    auto source = MovieSource::Open(MovieBackend::FFmpeg, kIntro, &error);
    ASSERT_NE(source, nullptr) << error;
    const MovieInfo& info = source->GetInfo();
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 180);
    EXPECT_EQ(info.frameCount, 60);
    EXPECT_FLOAT_EQ(info.FrameRate(), 30.0f);
    EXPECT_FALSE(info.hasAlpha);

    ASSERT_TRUE(source->DecodeNext());
    EXPECT_EQ(source->GetFrameNumber(), 1);
    const MoviePlane y = source->GetPlane(0);
    // Plane 1 is Cr and plane 2 is Cb. Taking them the other way round would swap red and blue.
    const MoviePlane cr = source->GetPlane(1);
    const MoviePlane cb = source->GetPlane(2);
    // Colour has half the luma's width, 320 / 2 = 160, so luma pixel (8, 8) belongs to colour
    // sample (4, 4).
    ASSERT_EQ(cr.width, 160);
    // The red block in the corner: Y 81, cR 240, cB 90, within the codec's loss.
    EXPECT_NEAR(At(y, 8, 8), 81, 6);
    EXPECT_NEAR(At(cr, 4, 4), 240, 6);
    EXPECT_NEAR(At(cb, 4, 4), 90, 6);
    // The ramp away from the block and the bar.
    EXPECT_NEAR(At(y, 200, 120), 16 + 200 * 200 / 320, 6);
    // Colour sample (100, 60) covers luma pixel (200, 120), where the ramp has reached 16 + 125 =
    // 141. 128 is the neutral colour value, so the ramp is grey.
    EXPECT_NEAR(At(cr, 100, 60), 128, 6);

    // Converted with the movie colour rows, the corner is red.
    const float Y = At(y, 8, 8) / 255.0f;
    const float R = At(cr, 4, 4) / 255.0f;
    const float B = At(cb, 4, 4) / 255.0f;
    // With the nominal values, red is 1.164 * 0.318 + 1.596 * 0.941 - 0.871, about 1.0, and green
    // 0.370 - 0.766 - 0.138 + 0.530, about 0. The limits 0.9 and 0.1 leave room for the codec's
    // loss.
    EXPECT_GT(1.1641235f * Y + 1.5957947f * R - 0.87065506f, 0.9f);
    EXPECT_LT(1.1641235f * Y - 0.8134766f * R - 0.39144897f * B + 0.52970505f, 0.1f);

    // Starts at one because the first frame was decoded above; the loop adds the other 59.
    int frames = 1;
    while (source->DecodeNext())
        ++frames;
    EXPECT_EQ(frames, 60);
    // Rewinding works after the end was reached, and frame numbers start at 1 again.
    ASSERT_TRUE(source->Rewind());
    ASSERT_TRUE(source->DecodeNext());
    EXPECT_EQ(source->GetFrameNumber(), 1);
    EXPECT_NEAR(At(source->GetPlane(0), 8, 8), 81, 6);
}

TEST(MovieSourceFFmpeg, DamagedFilesFailOrEndCleanly)
{
    const std::vector<uint8_t> bytes = ReadAll(kIntro);
    ASSERT_GT(bytes.size(), 1000u);
    std::vector<uint8_t> empty;
    EXPECT_EQ(MovieSource::OpenMemory(empty.data(), 0), nullptr);
    const uint8_t text[] = "not a movie at all";
    // sizeof counts the closing zero byte too; the content is refused all the same.
    EXPECT_EQ(MovieSource::OpenMemory(text, sizeof(text)), nullptr);

    // From hardly any header to only the last three bytes missing. A cut file may be refused or
    // may open and end early; both are accepted.
    for (size_t cut : {size_t(40), bytes.size() / 4, bytes.size() / 2, bytes.size() - 3}) {
        auto source = MovieSource::OpenMemory(bytes.data(), cut);
        if (!source)
            continue;
        int frames = 0;
        // The limit of 100 stops a source that never ends, yet lies above 60 so that surplus
        // frames still fail the check below.
        while (frames < 100 && source->DecodeNext())
            ++frames;
        EXPECT_LE(frames, 60) << cut;
    }
    // Flipped bytes in the middle: whatever decodes stays inside the planes.
    std::vector<uint8_t> flipped = bytes;
    // Leaves the first 200 bytes alone, then changes bytes 200, 297, 394 and so on. XOR with a
    // nonzero value changes each byte it touches.
    for (size_t i = 200; i < flipped.size(); i += 97)
        flipped[i] ^= 0x5A;
    if (auto source = MovieSource::OpenMemory(flipped.data(), flipped.size())) {
        // How many frames survive is not fixed, so nothing is counted; the loop only has to come
        // to its end.
        for (int frames = 0; frames < 100 && source->DecodeNext(); ++frames) {
        }
    }
}

TEST(MovieSourceFFmpeg, ProbeReadsTheHeaderOnly)
{
    MovieInfo info;
    ASSERT_TRUE(MovieSource::Probe(kIntro, info));
    // 60 frames at 30 a second make 2 seconds.
    EXPECT_FLOAT_EQ(info.Length(), 2.0f);
    EXPECT_FALSE(MovieSource::Probe(kIntro + ".missing", info));
    EXPECT_EQ(MovieSource::Open(MovieBackend::FFmpeg, kIntro + ".missing"), nullptr);
}

TEST(MovieSourceSynthetic, PlaysItsPatternForItsLength)
{
    MovieInfo info;
    // Odd on purpose: the colour planes round up, so 5 by 3 gives 3 by 2. Rounding down would lose
    // the last column and row.
    info.width = 5;
    info.height = 3;
    info.frameCount = 2;
    info.rateNumerator = 25;
    info.hasAlpha = true;
    auto source = MovieSource::CreateSynthetic(info);
    ASSERT_NE(source, nullptr);
    // Plane sizes are known before the first frame is decoded.
    EXPECT_EQ(source->GetPlane(1).width, 3);
    EXPECT_EQ(source->GetPlane(1).height, 2);
    ASSERT_TRUE(source->DecodeNext());
    // (4, 2) is the last pixel of the 5 by 3 picture, so a wrong pitch or a short plane would show
    // here.
    EXPECT_EQ(At(source->GetPlane(0), 4, 2), 7);
    // Plane 3 holds the alpha, asked for by hasAlpha.
    EXPECT_EQ(At(source->GetPlane(3), 4, 2), 255);
    ASSERT_TRUE(source->DecodeNext());
    EXPECT_EQ(At(source->GetPlane(2), 0, 0), 126);
    // frameCount is 2, so the third step fails; 2 frames at 25 a second last 0.08 seconds.
    EXPECT_FALSE(source->DecodeNext());
    EXPECT_FLOAT_EQ(info.Length(), 0.08f);

    // One field is wrong in each: no width, a width of 5000, a rate of zero, a negative frame
    // count.
    for (MovieInfo bad : {MovieInfo{0, 3, 2, 25, 1, false}, MovieInfo{5000, 3, 2, 25, 1, false},
                          MovieInfo{5, 3, 2, 0, 1, false}, MovieInfo{5, 3, -1, 25, 1, false}})
        EXPECT_EQ(MovieSource::CreateSynthetic(bad), nullptr);
}

TEST(MovieSourceSynthetic, OpensFromTheFileHeader)
{
    // The file has to exist even for this backend, since the frame count of 60 comes from its
    // header.
    auto source = MovieSource::Open(MovieBackend::Synthetic, kIntro);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetInfo().frameCount, 60);
    EXPECT_EQ(MovieSource::Open(MovieBackend::Synthetic, "/nonexistent.webm"), nullptr);
}

namespace {

// The synthetic sound comes frame by frame and adds up to the movie's length, again after a
// rewind; a sound of a channel count or rate the layer cannot play makes no movie.
TEST(MovieSourceSynthetic, ItsSoundAddsUpToTheMoviesLength)
{
    MovieInfo info;
    info.width = 4;
    info.height = 4;
    info.frameCount = 7;
    info.rateNumerator = 30;
    info.audioChannels = 2;
    info.audioRate = 22050;
    auto source = MovieSource::CreateSynthetic(info);
    ASSERT_NE(source, nullptr);
    // The second round shows that Rewind resets the sound along with the picture.
    for (int round = 0; round < 2; ++round) {
        std::vector<int16_t> sound;
        ASSERT_TRUE(source->DecodeNext());
        // 22050 / 30 = 735. The count is per channel, while the vector holds both channels
        // interleaved, so 1470 values.
        EXPECT_EQ(source->TakeAudio(sound), 735u) << "a thirtieth of a second";
        EXPECT_EQ(sound.size(), 2u * 735u);
        EXPECT_EQ(sound[0], 8000);
        EXPECT_EQ(sound[1], 8000) << "the same on both channels";
        size_t total = 735;
        while (source->DecodeNext())
            total += source->TakeAudio(sound);
        // 7 frames of 735 make 5145, the same as 7 / 30 of a second at 22050; adding 0.5 rounds
        // the float product.
        EXPECT_EQ(total, size_t(info.Length() * 22050.0f + 0.5f)) << round;
        EXPECT_EQ(source->TakeAudio(sound), 0u);
        ASSERT_TRUE(source->Rewind());
    }

    // Too many channels, no rate with a channel present, and a rate that is too high.
    for (auto [channels, rate] : {std::pair{3, 22050}, std::pair{1, 0}, std::pair{2, 400000}}) {
        MovieInfo bad = info;
        bad.audioChannels = channels;
        bad.audioRate = rate;
        EXPECT_EQ(MovieSource::CreateSynthetic(bad), nullptr) << channels << " " << rate;
    }
}

}  // namespace

namespace {

// The intro's sound track (a 440 Hz tone, mono Vorbis at 22050 Hz) comes out with the frames:
// its length is the movie's, its level the tone's, the first frames' share arrives with the
// first frames (the container interleaves it just after them), and a rewind starts it again.
TEST(MovieSourceFFmpeg, TheIntrosSoundComesWithItsFrames)
{
    std::string error;
    auto source = MovieSource::Open(MovieBackend::FFmpeg, kIntro, &error);
    ASSERT_NE(source, nullptr) << error;
    const MovieInfo& info = source->GetInfo();
    ASSERT_EQ(info.audioChannels, 1);
    ASSERT_EQ(info.audioRate, 22050);
    std::vector<int16_t> sound;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(source->DecodeNext());
    const size_t first = source->TakeAudio(sound);
    EXPECT_GT(first, 0u);
    // Half a second, 11025 samples, against about 44100 in the whole two-second track.
    EXPECT_LT(first, 22050u / 2) << "not the whole track before the first frames";
    // TakeAudio adds to the end of the vector, so its size becomes the length of the whole track,
    // one value per sample in mono.
    while (source->DecodeNext())
        source->TakeAudio(sound);
    // What the container still holds after the last picture.
    EXPECT_NEAR(double(sound.size()), info.Length() * 22050.0, 22050.0 * 0.1);
    double sum = 0.0;
    // Only the middle half is measured, so that the edges of the track do not count: of 44100
    // samples, those from 11025 up to 33075, which is size / 2 of them.
    for (size_t i = sound.size() / 4; i < sound.size() * 3 / 4; ++i)
        sum += double(sound[i]) * sound[i];
    // Dividing by 32768 makes full scale 1. A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2),
    // about 0.354.
    const double rms = std::sqrt(sum / double(sound.size() / 2)) / 32768.0;
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.05);

    ASSERT_TRUE(source->Rewind());
    sound.clear();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(source->DecodeNext());
    EXPECT_GT(source->TakeAudio(sound), 0u);
    MovieInfo probed;
    ASSERT_TRUE(MovieSource::Probe(kIntro, probed));
    EXPECT_EQ(probed.audioRate, 22050);
}

}  // namespace
