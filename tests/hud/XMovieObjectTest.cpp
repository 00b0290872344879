// Movie elements over the headless movie manager and the sample intro (60 frames at 30 per
// second): the music paused around the movie, the end posted to the HUD or told to the menu
// screen, the last frame kept with "Pause at End", a movie object destroyed while playing, and
// projected movies handing their render target to a mesh material.
#include "HudTestSupport.h"
#include "MeshCarrier.h"

#include "audio/SoundTestWorld.h"
#include "audio/XGameSound.h"
#include "audio/XSoundMgr.h"
#include "core/XResourcePaths.h"
#include "hud/XMovieObject.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "movie/XMovieRendererGraphics.h"
#include "render/XTexture.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hudtest;

namespace {

constexpr int kIntroFrames = 60;

// The movie manager and the sound are reached through globals, so the constructor swaps in its own
// and keeps the old ones. The destructor body must put them back, because the members are
// destroyed only after it: first the manager, then the sound, and the world with its movie objects
// later still.
class MovieObjectWorld : public ::testing::Test {
protected:
    MovieObjectWorld()
    {
        sound = std::make_unique<XGameSound>(soundWorld.Params());
        savedSound = std::exchange(g_pGameSound, sound.get());
        paths.m_strRootPath = QDV_SAMPLE_DATA_DIR;
        movies.SetPathState(&paths);
        movies.SetRenderer(&renderer);
        // The paths and the renderer are set before Initialize. The check is not a fatal one,
        // since gtest's ASSERT macros cannot be used in a constructor; the same holds for Add
        // below, which returns a value.
        EXPECT_TRUE(movies.Initialize());
        savedMovies = std::exchange(g_pMovieMgr, &movies);
        hud = world.AddHud(new TestHud("Hud"));
    }
    ~MovieObjectWorld() override
    {
        g_pMovieMgr = savedMovies;
        movies.Shutdown();
        g_pGameSound = savedSound;
    }

    template <class T>
    T* Add(T* movie, XObjectMgr* screen = nullptr)
    {
        (screen ? screen : hud)->AddChild(movie);
        EXPECT_TRUE(movie->SetTraitText("Movie.Filename", "intro.bik"));
        return movie;
    }
    // One frame: the clocks move on, the element updates and draws.
    void Frame(XMovieObject& movie, float seconds = 1.0f / 30.0f)
    {
        // Only the real-time clock moves here. The manager's own Update is not called, so the
        // element's update and drawing have to carry the movie forward.
        g_pEngineClocks->m_fRealTime += seconds;
        movie.DoUpdate();
        movie.RenderHudObj();
    }
    int HudEvents(int event) const
    {
        int count = 0;
        for (const auto& e : hud->events)
            count += e.first == event ? 1 : 0;
        return count;
    }

    NullGraphics graphics;
    InterfaceWorld world;
    SoundTestWorld soundWorld;
    std::unique_ptr<XGameSound> sound;
    XGameSound* savedSound = nullptr;
    XResourcePathState paths;
    XMovieRendererGraphics renderer;
    XBinkMovieMgrWin32 movies{movie::MovieBackend::Synthetic};
    XBinkMovieMgrWin32* savedMovies = nullptr;
    TestHud* hud = nullptr;
};

} // namespace

TEST_F(MovieObjectWorld, AHudMoviePausesTheMusicAndPostsItsEnd)
{
    world.ui.SetCurrentScreen(hud, false);
    auto* movie = Add(new XMovieObject);
    ASSERT_TRUE(movie->SetTraitText("Movie.Play on Load", "true"));
    ASSERT_TRUE(movie->SetTraitText("Movie.Pause SFX", "true"));
    ASSERT_TRUE(movie->SetTraitText("Movie.Use SFX Volume", "true"));
    world.uiHost.effectsVolume = 40;
    EXPECT_EQ(movie->GetFrameCount(), kIntroFrames);   // from the file, before it plays
    // Activation with "Play on Load" only files a request. The movie starts in the next frame,
    // which is why playing is checked after Frame.
    movie->Activate();
    EXPECT_TRUE(movie->IsPlayRequested());
    Frame(*movie);
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_TRUE(movies.IsPlaying());
    // The effects volume of 40 is a percentage and reaches the movie as 0.4.
    EXPECT_FLOAT_EQ(movies.GetParams().volume, 0.4f);
    EXPECT_TRUE(sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    EXPECT_TRUE(sound->IsCategoryPaused(SOUND_CATEGORY_UI));
    EXPECT_TRUE(XMovieObject::IsMusicPausedByMovie());
    // Five frames beyond the movie's length leave room for the start and the end. The limit also
    // stops the loop if the movie never finishes.
    for (int i = 0; i < kIntroFrames + 5 && movies.IsPlaying(); ++i)
        Frame(*movie);
    EXPECT_FALSE(movies.IsOpen());
    // The end must be posted exactly once, and the paused categories must run again afterwards.
    EXPECT_EQ(HudEvents(HUD_EVENT_END_OF_MEDIA_CLIP), 1);
    EXPECT_FALSE(sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    EXPECT_FALSE(sound->IsCategoryPaused(SOUND_CATEGORY_SFX));
    EXPECT_FALSE(XMovieObject::IsMusicPausedByMovie());
}

TEST_F(MovieObjectWorld, PauseAtEndKeepsTheLastFrameAndTellsTheMenuScreen)
{
    auto* menu = world.AddMenu(new MenuScreen("Menu"));
    world.ui.SetCurrentScreen(menu, false);
    auto* movie = Add(new XMovieObject, menu);
    ASSERT_TRUE(movie->SetTraitText("Movie.Pause at End", "true"));
    movie->SetMovie("intro.bik", true);
    // This loop does not stop when playing ends. The extra frames on the held picture check that
    // the screen is told once and not again in each frame.
    for (int i = 0; i < kIntroFrames + 5; ++i)
        Frame(*movie);
    EXPECT_EQ(menu->mediaCompletions, 1);
    EXPECT_TRUE(movies.IsOpen());   // kept on its last frame
    EXPECT_TRUE(movies.IsPaused());
    EXPECT_EQ(movie->GetCurrentFrame(), kIntroFrames);
    // A movie held at its end stays open until this call, which closes it and also takes the
    // object's callback out of the manager.
    movie->StopMedia();
    EXPECT_FALSE(movies.IsOpen());
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movies.GetCallbackUser(), nullptr);
}

TEST_F(MovieObjectWorld, AMovieObjectDestroyedWhilePlayingLeavesNoCallbackBehind)
{
    auto* movie = Add(new XMovieObject);
    movie->SetMovie("intro.bik", true);
    Frame(*movie);
    ASSERT_TRUE(movies.IsPlaying());
    // The manager holds a plain pointer to the object that plays. Without this check the null
    // after the destruction would prove nothing.
    ASSERT_EQ(movies.GetCallbackUser(), movie);
    hud->DestroyChild(movie);
    EXPECT_EQ(movies.GetCallbackUser(), nullptr);
    // The movie plays on to its end without reaching the object that is gone.
    for (int i = 0; i < kIntroFrames + 5 && movies.IsPlaying(); ++i) {
        // With the element gone nothing else drives the manager, so the test moves the clock and
        // updates it directly.
        g_pEngineClocks->m_fRealTime += 1.0f / 30.0f;
        movies.Update();
    }
    EXPECT_FALSE(movies.IsOpen());
    EXPECT_EQ(HudEvents(HUD_EVENT_END_OF_MEDIA_CLIP), 0);
}

TEST_F(MovieObjectWorld, AnotherObjectsCallbackStaysWhenOneStops)
{
    auto* first = Add(new XMovieObject);
    auto* second = Add(new XMovieObject);
    second->SetMovie("intro.bik", true);
    Frame(*second);
    // Removal has to compare the registered user with the object itself. Clearing it regardless
    // would cut the second movie off from its end.
    first->Deactivate();   // never started: the callback is not its to remove
    EXPECT_EQ(movies.GetCallbackUser(), second);
}

TEST_F(MovieObjectWorld, ProjectedMoviesPlayIntoTheMaterialsTexture)
{
    auto* board = new TestHudObject("Screen");
    hud->AddChild(board);
    auto* movie = Add(new XProjectedMovieObject);
    ASSERT_TRUE(movie->SetTraitText("Projected Movie.Placed Object Name", "Screen"));
    ASSERT_TRUE(movie->SetTraitText("Projected Movie.Material Name", "Board"));
    ASSERT_TRUE(movie->SetTraitText("Projected Movie.Mesh Type", "HUD"));
    ASSERT_TRUE(movie->SetTraitText("Projected Movie.Texture Width", "256"));
    movie->SetMovie("intro.bik", true);
    Frame(*movie);
    ASSERT_TRUE(movies.IsPlaying());
    ASSERT_NE(renderer.GetRenderTarget().GetTexture(), nullptr);
    EXPECT_EQ(renderer.GetRenderTarget().GetWidth(), 256);
    // The cast brings both sides to the same base pointer type. The mesh must show the very
    // texture the renderer draws into, not a copy.
    EXPECT_EQ(board->BoardTexture(), static_cast<XTextureBase*>(renderer.GetRenderTarget().GetTexture()));

    movie->SetVisible(false);
    // Hiding gives the material its own texture back, and this board has none, hence null. Showing
    // it again takes a further frame before the movie's texture returns.
    EXPECT_EQ(board->BoardTexture(), nullptr);
    movie->SetVisible(true);
    Frame(*movie);
    EXPECT_NE(board->BoardTexture(), nullptr);
    movie->StopPlaying();   // the pause: nothing more is projected
    movie->StopMedia();
    EXPECT_EQ(board->BoardTexture(), nullptr);

    // A texture size from data outside 1..4096 plays nothing.
    ASSERT_TRUE(movie->SetTraitText("Projected Movie.Texture Height", "100000"));
    movie->SetMovie("intro.bik", true);
    Frame(*movie);
    EXPECT_FALSE(movies.IsPlaying());
}

TEST_F(MovieObjectWorld, MovieNamesStayInTheMoviesFolder)
{
    auto* movie = Add(new XMovieObject);
    // The names climb out with either kind of slash or start at the root. Two of them end in the
    // sample's own file name, so it is the path that is refused. The frame count has to be 0 too,
    // because it is read from the file even before playing.
    for (const char* name : {"..\\..\\media\\PC\\movies\\intro.bik", "/etc/passwd", "../movies/intro.bik"}) {
        movie->SetMovie(name, true);
        Frame(*movie);
        EXPECT_FALSE(movies.IsPlaying()) << name;
        EXPECT_EQ(movie->GetFrameCount(), 0) << name;
        movie->StopMedia();
    }
}
