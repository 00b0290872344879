/*
 * Plays a movie through the movie manager's synthetic backend and checks frame choice, finishing,
 * volume, quad placement, plane contents and sound. The fixture owns the engine clock, so playback
 * moves only when a test adds to the real time and calls Update. What the manager draws lands in a
 * recording renderer, where tests read the quads and fills back. The first Update after Play shows
 * frame 1 without any time passing, and later ticks count on from there. A derived fixture adds a
 * sound system with a null output to follow the audio stream and its voice.
 */
#include "RecordingMovieRenderer.h"

#include "audio/XPcmStream.h"
#include "audio/XSoundSystemXact.h"
#include "core/XEngineClocks.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "support/NullGraphics.h"
#include "support/SoundBankFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The sample intro: 320 x 180, 60 frames at 30 per second.
constexpr int kIntroFrames = 60;

// Tests set up callbacks and parameters, call Play, then Update once, and from there step with
// Tick. SetUp swaps the global clock pointer for the fixture's own, so TearDown must put it back.
class MovieMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before anything can fail: an ASSERT in SetUp skips the test body, but TearDown
        // still runs and restores this pointer.
        m_savedClocks = g_pEngineClocks;
        clocks.m_fRealTime = 100.0f;
        g_pEngineClocks = &clocks;
        paths.m_strRootPath = QDV_SAMPLE_DATA_DIR;
        manager.SetPathState(&paths);
        manager.SetRenderer(&renderer);
        ASSERT_TRUE(graphics.Created());
        ASSERT_TRUE(manager.Initialize());
    }
    void TearDown() override
    {
        // The manager shuts down while the global pointer still refers to the fixture's clocks;
        // only then is the old pointer restored.
        manager.Shutdown();
        g_pEngineClocks = m_savedClocks;
    }

    // The name carries the .bik extension on purpose of the lookup: it resolves to a path with
    // movies\intro.webm, as the first test checks.
    XMovieParams Intro()
    {
        XMovieParams params;
        params.name = "intro.bik";
        return params;
    }

    // Advances real time by one frame of the movie and updates.
    bool Tick(float seconds = 1.0f / 30.0f)
    {
        // The clock moves before Update, so that call already sees the new time. The result is
        // Update's own: false once the movie has closed.
        clocks.m_fRealTime += seconds;
        return manager.Update();
    }

    // A static function has no this, so the test passes the fixture as the user pointer of
    // SetCallback. Answering true lets the manager close the movie; false keeps it open on its
    // last frame.
    static bool Finished(const XMovieParams&, void* user)
    {
        auto* self = static_cast<MovieMgrTest*>(user);
        ++self->callbacks;
        return self->finishAnswer;
    }

    NullGraphics graphics;
    XEngineClocks clocks;
    XResourcePathState paths;
    RecordingMovieRenderer renderer;
    // Declared after the paths and the renderer it is given pointers to, so it is destroyed before
    // them.
    XBinkMovieMgrWin32 manager{movie::MovieBackend::Synthetic};
    int callbacks = 0;
    bool finishAnswer = true;

private:
    XEngineClocks* m_savedClocks = nullptr;
};

} // namespace

TEST_F(MovieMgrTest, PlaysToTheEndThenClosesAndTellsTheCallback)
{
    manager.SetCallback(&Finished, this);
    ASSERT_TRUE(manager.Play(Intro()));
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_EQ(manager.GetFrameCount(), kIntroFrames);
    EXPECT_FLOAT_EQ(manager.GetFrameRate(), 30.0f);
    // 60 frames at 30 per second make 2 seconds.
    EXPECT_FLOAT_EQ(manager.GetLength(), 2.0f);
    EXPECT_NE(std::string(manager.GetMoviePath()).find("movies\\intro.webm"), std::string::npos);

    EXPECT_TRUE(manager.Update());
    EXPECT_EQ(manager.GetCurrentFrame(), 1);
    // Starts at 1 for the Update above. The tick that closes the movie returns false and is not
    // counted, and the limit of 200 ends the loop if the movie never finishes.
    int updates = 1;
    while (Tick() && updates < 200)
        ++updates;
    // The clock is a float that gathers rounding with each added thirtieth, so the count may be
    // off by two frames either way: 58 to 62.
    EXPECT_GE(updates, kIntroFrames - 2);
    EXPECT_LE(updates, kIntroFrames + 2);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_FALSE(manager.IsPlaying());
    EXPECT_FALSE(manager.Update());
    EXPECT_FALSE(renderer.quads.empty());
}

TEST_F(MovieMgrTest, LateFramesAreSkippedNotQueued)
{
    ASSERT_TRUE(manager.Play(Intro()));
    manager.Update();
    EXPECT_TRUE(Tick(0.5f));
    // Half a second at 30 frames per second is 15 frames, so a single update goes from frame 1 to
    // frame 16 instead of showing frame 2.
    EXPECT_EQ(manager.GetCurrentFrame(), 16);
}

TEST_F(MovieMgrTest, LoopingMovieNeverFinishes)
{
    manager.SetCallback(&Finished, this);
    XMovieParams params = Intro();
    params.loop = true;
    ASSERT_TRUE(manager.Play(params));
    manager.Update();
    int highest = 0;
    bool wrapped = false;
    // 150 ticks of a thirtieth are 5 seconds, two and a half times the movie's length, so it has
    // to pass its end.
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(Tick()) << i;
        const int frame = manager.GetCurrentFrame();
        // highest never goes down, so a frame number below it means playback has started again
        // from the front.
        if (frame < highest)
            wrapped = true;
        highest = std::max(highest, frame);
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(manager.IsPlaying());
}

TEST_F(MovieMgrTest, CallbackAnsweringFalseKeepsTheLastFrame)
{
    finishAnswer = false;
    manager.SetCallback(&Finished, this);
    ASSERT_TRUE(manager.Play(Intro()));
    manager.Update();
    // From frame 1 the end is 59 ticks away; 70 go past it, and each must still return true
    // because the callback refuses to close.
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(Tick()) << i;
    EXPECT_TRUE(manager.IsOpen());
    EXPECT_EQ(manager.GetCurrentFrame(), kIntroFrames);
    const size_t drawn = renderer.quads.size();
    EXPECT_TRUE(Tick());
    EXPECT_EQ(renderer.quads.size(), drawn + 1);   // still on screen
    // The manager learns the new answer only by asking the callback again, so a movie held on its
    // last frame can still be closed by a later update.
    finishAnswer = true;
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(manager.IsOpen());
}

TEST_F(MovieMgrTest, PausedTimeDoesNotCount)
{
    XMovieParams params = Intro();
    params.startPaused = true;
    ASSERT_TRUE(manager.Play(params));
    EXPECT_TRUE(manager.IsPaused());
    manager.Update();
    // These ten ticks move the clock by a third of a second while paused. If that time counted,
    // the movie would stand at frame 13 after the two ticks below instead of frame 3.
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_LE(manager.GetCurrentFrame(), 1);
    manager.SetPaused(false);
    Tick();
    Tick();
    EXPECT_EQ(manager.GetCurrentFrame(), 3);
    manager.Stop();
    EXPECT_FALSE(manager.IsOpen());
}

// Track volumes run from 0 to 32768 for a movie volume of 0 to 1. Without multichannel track 0
// carries the volume and track 1 is silent; with it all six tracks get the same value.
TEST_F(MovieMgrTest, VolumeIsClampedAndGoesToItsTracks)
{
    EXPECT_FALSE(manager.SetVolume(0.5f));   // nothing open
    XMovieParams params = Intro();
    params.volume = 1.5f;
    ASSERT_TRUE(manager.Play(params));
    const movie::MovieSource* source = manager.GetSource();
    // 1.5 is clamped to 1.0, which gives 32768; the -1.0 further down is clamped to 0.
    EXPECT_EQ(source->GetTrackVolume(0), 32768);
    EXPECT_EQ(source->GetTrackVolume(1), 0);
    EXPECT_TRUE(manager.SetVolume(-1.0f));
    EXPECT_EQ(source->GetTrackVolume(0), 0);

    params.multichannel = true;
    params.volume = 0.5f;
    // Play is called with the first movie still open and replaces it, so the source is fetched
    // again below and the earlier pointer is left alone. 0.5 of 32768 is 16384.
    ASSERT_TRUE(manager.Play(params));
    for (int track = 0; track < 6; ++track)
        EXPECT_EQ(manager.GetSource()->GetTrackVolume(track), 16384) << track;
}

TEST_F(MovieMgrTest, LetterboxFillsBlackAndCentresSixteenByNine)
{
    renderer.width = 1920;
    renderer.height = 1200;
    XMovieParams params = Intro();
    params.letterbox = true;
    ASSERT_TRUE(manager.Play(params));
    manager.Update();
    ASSERT_EQ(renderer.quads.size(), 1u);
    ASSERT_EQ(renderer.fills.size(), 1u);
    EXPECT_EQ(renderer.fills[0], 0xFF000000u);
    const XMovieQuad& quad = renderer.quads[0];
    EXPECT_FLOAT_EQ(quad.x, -0.5f);
    // 1920 wide at 16:9 is 1080 high, which leaves 120 of the 1200 rows. Half of that is 60, and
    // the half-pixel shift that quad positions carry makes it 59.5.
    EXPECT_FLOAT_EQ(quad.y, 59.5f);
    EXPECT_FLOAT_EQ(quad.width, 1920.0f);
    EXPECT_FLOAT_EQ(quad.height, 1080.0f);
    EXPECT_FALSE(quad.blend);
    // Rows 0 to 2 turn the planes into red, green and blue; this entry is the weight of plane 1 in
    // red. Entry 3 of the last row is the opacity.
    EXPECT_FLOAT_EQ(quad.constants[0][1], 1.5957947f);
    EXPECT_FLOAT_EQ(quad.constants[3][0], 1.0f);
    EXPECT_FLOAT_EQ(quad.constants[3][3], 1.0f);
    EXPECT_NE(quad.planes[0], nullptr);
    // Plane 3 would hold alpha. This movie has none, which goes with blend being off.
    EXPECT_EQ(quad.planes[3], nullptr);
}

TEST_F(MovieMgrTest, ScreenRectangleScalesAndTakesOffsetsOutsideWidescreen)
{
    renderer.width = 2560;
    renderer.height = 1440;
    renderer.widescreen = false;
    XMovieParams params = Intro();
    params.x = 100;
    params.y = 50;
    params.width = 320;
    params.height = 180;
    params.offsets[0] = 7;
    params.offsets[1] = -3;
    ASSERT_TRUE(manager.Play(params));
    manager.Update();
    ASSERT_EQ(renderer.quads.size(), 1u);
    const XMovieQuad& quad = renderer.quads[0];
    // The rectangle doubles on this 2560 x 1440 screen, but the offsets are added in unscaled
    // pixels: 100 * 2 + 7 - 0.5 = 206.5, and 50 * 2 - 3 - 0.5 = 96.5 for y.
    EXPECT_FLOAT_EQ(quad.x, 206.5f);
    EXPECT_FLOAT_EQ(quad.y, 96.5f);
    EXPECT_FLOAT_EQ(quad.width, 640.0f);
    EXPECT_FLOAT_EQ(quad.height, 360.0f);
}

TEST_F(MovieMgrTest, RenderToTextureStretchesIntoTheTarget)
{
    XMovieParams params = Intro();
    params.renderToTexture = true;
    params.textureWidth = 512;
    params.textureHeight = 256;
    ASSERT_TRUE(manager.Play(params));
    // The target exists as soon as Play returns, before the first Update draws into it.
    EXPECT_EQ(renderer.targetWidth, 512);
    manager.Update();
    ASSERT_EQ(renderer.quads.size(), 1u);
    const XMovieQuad& quad = renderer.quads[0];
    EXPECT_TRUE(quad.intoRenderTarget);
    EXPECT_FLOAT_EQ(quad.x, -0.5f);
    // The quad takes the full 512 x 256 of the target, so the 320 x 180 picture is stretched
    // without keeping its shape.
    EXPECT_FLOAT_EQ(quad.width, 512.0f);
    EXPECT_FLOAT_EQ(quad.height, 256.0f);
    EXPECT_EQ(renderer.targetBegins, 1);
    EXPECT_EQ(renderer.targetEnds, 1);
}

TEST_F(MovieMgrTest, RenderTargetSizesFromDataAreChecked)
{
    struct Case {
        int width;
        int height;
    };
    // One side is bad in each case while the other is acceptable: zero, negative, over the limit,
    // and a height whose product with 512 would not fit in 32 bits.
    for (const Case& c : {Case{0, 256}, Case{512, -1}, Case{5000, 256}, Case{512, 1 << 30}}) {
        XMovieParams params = Intro();
        params.renderToTexture = true;
        params.textureWidth = c.width;
        params.textureHeight = c.height;
        EXPECT_FALSE(manager.Play(params)) << c.width << "x" << c.height;
        EXPECT_FALSE(manager.IsPlaying());
    }
    // The size is acceptable here, but the renderer cannot make the target, and that must fail
    // Play as well.
    renderer.canCreateTarget = false;
    XMovieParams params = Intro();
    params.renderToTexture = true;
    params.textureWidth = 64;
    params.textureHeight = 64;
    EXPECT_FALSE(manager.Play(params));
}

TEST_F(MovieMgrTest, NamesNeverLeaveTheMoviesFolder)
{
    // Covers both kinds of slash, rooted paths and a drive letter. "../movies/intro" would lead
    // back into the right folder and is refused all the same; "sub\..\..\intro" goes down one
    // level and up two.
    for (const char* name : {"..\\intro", "../movies/intro", "/tmp/intro", "sub\\..\\..\\intro", "", "C:\\intro"}) {
        XMovieParams params = Intro();
        params.name = name;
        EXPECT_FALSE(manager.Play(params)) << name;
        EXPECT_FALSE(manager.IsPlaying()) << name;
    }
}

TEST_F(MovieMgrTest, MissingMovieFailsAndPlaysNothing)
{
    XMovieParams params = Intro();
    params.name = "no_such_movie";
    EXPECT_FALSE(manager.Play(params));
    EXPECT_FALSE(manager.IsOpen());
    EXPECT_FALSE(manager.Update());
    XMovieInfo info;
    EXPECT_FALSE(manager.GetMovieInfo(params, info));
}

TEST_F(MovieMgrTest, MovieInfoFromTheHeader)
{
    XMovieInfo info;
    ASSERT_TRUE(manager.GetMovieInfo(Intro(), info));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 180);
    EXPECT_EQ(info.frameCount, kIntroFrames);
    EXPECT_FLOAT_EQ(info.frameRate, 30.0f);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    // Reading the info leaves the manager without an open movie.
    EXPECT_FALSE(manager.IsOpen());
}

TEST_F(MovieMgrTest, FramesReachThePlaneTextures)
{
    ASSERT_TRUE(manager.Play(Intro()));
    manager.Update();
    XTexture* luma = manager.GetPlaneTexture(0);
    XTexture* red = manager.GetPlaneTexture(1);
    ASSERT_NE(luma, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(manager.GetPlaneTexture(3), nullptr);
    GfxSurfaceDesc desc;
    ASSERT_TRUE(GfxSucceeded(red->GetTexture()->GetLevelDesc(0, desc)));
    // The chroma planes have half the luma's width: 320 / 2 = 160.
    EXPECT_EQ(desc.width, 160u);
    EXPECT_EQ(desc.format, GFX_FMT_L8);
    GfxLockedRect locked;
    ASSERT_TRUE(GfxSucceeded(luma->GetTexture()->LockRect(0, locked, nullptr, GFX_LOCK_READONLY)));
    // Frame 1 of the synthetic movie: (x + y + 1) & 255.
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[2 * locked.pitch + 3], 6);
    // Rows are found through the pitch, which may be larger than the width. For the last pixel the
    // sum is 499, and its low byte is 243.
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[179 * locked.pitch + 319], (319 + 179 + 1) & 255);
    // Unlocked before the next lock, which fills the same locked structure with the chroma plane's
    // address and pitch.
    luma->GetTexture()->UnlockRect(0);
    ASSERT_TRUE(GfxSucceeded(red->GetTexture()->LockRect(0, locked, nullptr, GFX_LOCK_READONLY)));
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[0], 129);
    red->GetTexture()->UnlockRect(0);
    manager.Close();
    // After Close the manager hands out no plane textures, so luma and red are not used past this
    // point.
    EXPECT_EQ(manager.GetPlaneTexture(0), nullptr);
}

TEST(MovieMgrWithoutDevice, TextureFailureFailsThePlay)
{
    XResourcePathState paths;
    paths.m_strRootPath = QDV_SAMPLE_DATA_DIR;
    XBinkMovieMgrWin32 manager(movie::MovieBackend::Synthetic);
    manager.SetPathState(&paths);
    // This test does without the fixture because that one creates a device. A device left behind
    // by another test would let the plane textures be made and defeat the check.
    ASSERT_EQ(g_pGfxDevice, nullptr);
    XMovieParams params;
    params.name = "intro";
    EXPECT_FALSE(manager.Play(params));
    EXPECT_FALSE(manager.IsOpen());
}

TEST_F(MovieMgrTest, FrameHashFollowsThePlayback)
{
    XFrameStateHash hash;
    XFrameStateHash* saved = g_pFrameStateHash;
    // Set before hashed is constructed, because a manager registers with the hash in its
    // constructor. The fixture's manager was built earlier, so the count below is 1 and not 2.
    g_pFrameStateHash = &hash;
    {
        XBinkMovieMgrWin32 hashed(movie::MovieBackend::Synthetic);
        hashed.SetPathState(&paths);
        ASSERT_EQ(hash.GetCount(), 1);
        const uint64_t closed = hash.Compute();
        ASSERT_TRUE(hashed.Play(Intro()));
        const uint64_t opened = hash.Compute();
        EXPECT_NE(opened, closed);
        hashed.Update();   // the first frame
        EXPECT_NE(hash.Compute(), opened);
    }
    // Leaving the block destroyed hashed, which took its entry out of the hash.
    EXPECT_EQ(hash.GetCount(), 0);
    g_pFrameStateHash = saved;
}

namespace {

// A sound system on the null output, its settings in a temporary sound folder.
class MovieSoundTest : public MovieMgrTest {
protected:
    void SetUp() override
    {
        MovieMgrTest::SetUp();
        std::filesystem::create_directories(folder.Posix("sound"));
        // The folder and the settings must be in place before the sound system is constructed on
        // them below.
        soundtest::WriteSettings(folder.Path(), soundtest::GameCategories());
        soundPaths.m_strRootPath.Assign(folder.Path().c_str());
        XSoundStartupParams params;
        params.m_pPaths = &soundPaths;
        params.m_output = XSoundOutput::Null;
        system = std::make_unique<XSoundSystemWin32>(params);
        ASSERT_NE(system->GetEngine(), nullptr);
        manager.SetSoundSystem(system.get());
    }
    void TearDown() override
    {
        // Members of this class are destroyed before those of the base, so the sound system goes
        // before the manager. Closing the movie here releases its stream while the system still
        // exists.
        manager.Close();
        MovieMgrTest::TearDown();
    }

    TempFolder folder;
    XResourcePathState soundPaths;
    std::unique_ptr<XSoundSystemWin32> system;
};

} // namespace

// The intro's sound (mono, 22050 Hz) goes to a stream frame by frame with the pictures and adds
// up to the movie's length; pausing and the volume reach the stream's voice.
TEST_F(MovieSoundTest, TheSoundPlaysThroughAStreamInStepWithTheFrames)
{
    finishAnswer = false;   // the movie stays open on its last frame
    manager.SetCallback(&Finished, this);
    ASSERT_TRUE(manager.Play(Intro()));
    const XPcmStream* stream = manager.GetSoundStream();
    ASSERT_NE(stream, nullptr);
    manager.Update();
    // 22050 samples per second / 30 frames = 735 samples for each picture.
    EXPECT_EQ(stream->GetQueuedFrames(), 735u) << "a thirtieth of a second with the first frame";
    for (int frame = 2; frame <= 30; ++frame)
        Tick();
    EXPECT_EQ(stream->GetQueuedFrames(), 30u * 735u);
    manager.SetPaused(true);
    auto& output = static_cast<audio::AudioOutputNull&>(system->GetEngine()->Output());
    ASSERT_EQ(output.PlayingVoices().size(), 1u);
    // The voice stays listed as playing while paused, and the same pointer then shows the resume
    // and the volume change.
    const audio::AudioOutputNull::Voice* voice = output.FindVoice(output.PlayingVoices()[0]);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->stream);
    EXPECT_TRUE(voice->paused);
    manager.SetPaused(false);
    EXPECT_FALSE(voice->paused);
    EXPECT_TRUE(manager.SetVolume(0.25f));
    EXPECT_FLOAT_EQ(voice->gain, 0.25f);
    // finishAnswer is false, so Tick keeps returning true at the end; the callback count is what
    // stops this loop.
    while (Tick() && callbacks == 0) {
    }
    EXPECT_EQ(callbacks, 1);
    // All 60 frames have delivered their sound: 60 * 735 = 44100.
    EXPECT_EQ(stream->GetQueuedFrames(), 44100u) << "two seconds";
}

TEST_F(MovieSoundTest, WithoutASoundSystemTheMoviePlaysSilent)
{
    manager.SetSoundSystem(nullptr);
    ASSERT_TRUE(manager.Play(Intro()));
    EXPECT_EQ(manager.GetSoundStream(), nullptr);
    EXPECT_TRUE(manager.Update());
    EXPECT_EQ(manager.GetCurrentFrame(), 1);
}
