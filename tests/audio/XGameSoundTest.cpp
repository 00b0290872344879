/*
 * Runs the whole game sound object against real bank files in a temporary folder and a null
 * output, with time moved by the test. Calls go in through XGameSound by bank index, bank name or
 * category, and the results are read back from it, from the banks behind it or from the audio
 * engine. Frame advances the clocks and then updates the sound, which is how cues get to end and
 * queued cues get to start. Cue owners are identified by keys made from object handles, so those
 * tests need an object registry in scope.
 */
#include "audio/XGameSound.h"
#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystemXact.h"
#include "core/XGlobalManagers.h"
#include "render/XGraphics.h"
#include "objects/XObjectRegistry.h"
#include "objects/XSceneObject.h"
#include "scene/XSoundEmitter.h"

#include "SoundTestWorld.h"

#include <gtest/gtest.h>

namespace {

class GameSoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The banks and settings were written when m_world was constructed, so they are on disk
        // before the sound starts up.
        m_sound = std::make_unique<XGameSound>(m_world.Params());
        m_system = static_cast<XSoundSystemXact*>(m_sound->GetSoundMgr()->GetSystem());
        // The volume and pause checks go straight through this pointer, so setup stops here if the
        // engine didn't start.
        ASSERT_NE(m_system->GetEngine(), nullptr);
    }

    // Time moves first, so that the update already sees the clocks at the end of the step.
    void Frame(float seconds)
    {
        m_world.Advance(*m_system, seconds);
        m_sound->Update();
    }

    int MusicCue(const char* name) { return m_sound->GetCueIndex(SOUND_BANK_MUSIC, name); }
    float CategoryVolume(int category)
    {
        return m_system->GetEngine()->CategoryVolume(m_sound->GetCategoryId(category));
    }

    // Declared before m_sound and so destroyed after it: the folder and the engine clocks outlast
    // the sound that uses them.
    SoundTestWorld m_world;
    std::unique_ptr<XGameSound> m_sound;
    XSoundSystemXact* m_system = nullptr;
};

}  // namespace

TEST_F(GameSoundTest, MusicPlaysOneCueAtATime)
{
    m_sound->PlayMusic(MusicCue("Song"));
    EXPECT_EQ(m_sound->GetCurrentMusicCue(), MusicCue("Song"));
    auto* music = static_cast<XSoundBankXact*>(m_sound->GetBank(SOUND_BANK_MUSIC));
    EXPECT_EQ(music->GetActiveCount(), 1);
    // The same cue again while it plays changes nothing.
    EXPECT_TRUE(m_sound->PlayCue(SOUND_BANK_MUSIC, MusicCue("Song"), {}));
    EXPECT_EQ(music->GetActiveCount(), 1);
    // Another cue stops the first.
    EXPECT_TRUE(m_sound->PlayCue(SOUND_BANK_MUSIC, MusicCue("Short"), {}));
    // The count is still 1 with no frame in between, so the old cue gave way during the call
    // itself.
    EXPECT_EQ(music->GetActiveCount(), 1);
    EXPECT_EQ(m_sound->GetCurrentMusicCue(), MusicCue("Short"));
}

TEST_F(GameSoundTest, PlayMusicClearsThePausedFlagButNotThePause)
{
    m_sound->PauseCategoryByScript(SOUND_CATEGORY_MUSIC, true);
    EXPECT_TRUE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    m_sound->PlayMusicByName("Song");
    EXPECT_FALSE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    // There are two states here: the flag kept by XGameSound and the pause in the engine. Playing
    // music resets the flag alone, and the engine stays paused until the script call below lifts
    // it, even though the flag already reads false.
    EXPECT_TRUE(m_system->GetEngine()->IsCategoryPaused(m_sound->GetCategoryId(SOUND_CATEGORY_MUSIC)));
    m_sound->PauseCategoryByScript(SOUND_CATEGORY_MUSIC, false);
    EXPECT_FALSE(m_system->GetEngine()->IsCategoryPaused(m_sound->GetCategoryId(SOUND_CATEGORY_MUSIC)));
}

TEST_F(GameSoundTest, BankNamesIgnoreCaseAndUnknownBanksDoNothing)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"UI", 0}, {"vo", 1}, {"music", 2}, {"MUSIC", 2}, {"Sfx", 3}, {"Ambient", 4}, {"", 4}, {nullptr, 4}};
    // Banks run from 0 to 3. Index 4, one past the last, stands for an unknown, empty or null
    // name.
    for (auto c : cases)
        EXPECT_EQ(XGameSound::BankIndexByName(c.name), c.index) << (c.name ? c.name : "null");
    EXPECT_STREQ(XGameSound::BankName(2), "Music");
    EXPECT_EQ(XGameSound::BankName(4), nullptr);

    m_sound->PlaySoundByName("Long", "music", nullptr);
    EXPECT_TRUE(m_sound->IsBankPlaying(SOUND_BANK_MUSIC));
    m_sound->PlaySoundByName("Long", "Ambient", nullptr);
    // The answer has three values: 1 for playing, 0 for silent and -1 for a bank that doesn't
    // exist.
    EXPECT_EQ(m_sound->IsSoundPlayingByName("Ambient"), -1);
    EXPECT_FALSE(m_sound->PlayCue(4, 0, {}));
    EXPECT_FALSE(m_sound->PlayCue(-1, 0, {}));
    EXPECT_FALSE(m_sound->PauseCategory(7));
    EXPECT_EQ(m_sound->GetCueIndex(9, "Long"), -1);
}

TEST_F(GameSoundTest, QueuedOnlyBankCountsAsPlaying)
{
    m_sound->QueueSoundByName("Short", "SFX", 1.0f);
    // No frame has run since the cue was queued, so nothing has started yet and the queue entry
    // alone makes the bank count as playing.
    EXPECT_EQ(m_sound->IsSoundPlayingByName("SFX"), 1);
    EXPECT_EQ(m_sound->IsSoundPlayingByName("UI"), 0);
    m_sound->StopSoundsByName("SFX");
    EXPECT_EQ(m_sound->IsSoundPlayingByName("SFX"), 0);
}

TEST_F(GameSoundTest, VolumesFollowOptionsAndTheScriptScale)
{
    XSoundVolumeOptions options;
    options.m_musicVolume = 80;
    options.m_effectsVolume = 30;
    options.m_voiceVolume = 60;
    m_sound->ApplyVolumeSettings(options);
    // The options are percentages, so 80 becomes 0.8. The effects value of 30 drives SFX, menu and
    // UI together, while ambience follows none of the three options and stays at 1.
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_MUSIC), 0.8f);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_SFX), 0.3f);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_MENU), 0.3f);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_UI), 0.3f);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_VO), 0.6f);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_AMBIENCE), 1.0f);

    m_sound->SetMusicVolumeByScript(50.0f, &options);
    // The script's percentage scales the player's own setting instead of replacing it: 50% of 80%
    // is 0.4.
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_MUSIC), 0.4f);
    // Without a local player nothing changes.
    m_sound->SetMusicVolumeByScript(10.0f, nullptr);
    EXPECT_FLOAT_EQ(CategoryVolume(SOUND_CATEGORY_MUSIC), 0.4f);
}

TEST_F(GameSoundTest, StopCategoryClearsItsFlagAndStopsItsCues)
{
    ASSERT_TRUE(m_sound->PlayCue(SOUND_BANK_SFX, m_sound->GetCueIndex(SOUND_BANK_SFX, "Long"), {}));
    m_sound->PauseCategory(SOUND_CATEGORY_SFX);
    m_sound->StopCategory(SOUND_CATEGORY_SFX, true);
    EXPECT_FALSE(m_sound->IsCategoryPaused(SOUND_CATEGORY_SFX));
    // Two frames of zero length give the bank updates in which to notice the stop without letting
    // the 1 s cue run out by itself.
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
}

namespace {

// A scene object that started a cue and wants to hear when it ends.
class CueOwnerObject : public XSceneObject, public XCueOwner {
public:
    // Collects the cue indices in the order they are reported, so a test can check both how many
    // arrived and which.
    void OnOwnCueFinished(int cueIndex) override { m_finished.push_back(cueIndex); }
    std::vector<int> m_finished;
};

}  // namespace

TEST_F(GameSoundTest, FinishedCuesReachTheirOwnerOnlyWhileItLives)
{
    XObjectRegistry::Scope registry;
    {
        auto owner = std::make_unique<CueOwnerObject>();
        // The key is the object's handle rather than a pointer, so it can still be used after the
        // object is gone.
        XSoundKey key = XObjectHandle::Of(owner.get());
        ASSERT_FALSE(key.IsNull());
        int shortCue = m_sound->GetCueIndex(SOUND_BANK_UI, "Short");
        ASSERT_TRUE(m_sound->PlayCue(SOUND_BANK_UI, shortCue, key));
        // 0.3 s is longer than the 0.25 s cue. The frame of zero length after it gives the sound a
        // further update in which to report the end.
        Frame(0.3f);
        Frame(0.0f);
        ASSERT_EQ(owner->m_finished.size(), 1u);
        EXPECT_EQ(owner->m_finished[0], shortCue);

        // An owner destroyed while its cue plays is not reached.
        ASSERT_TRUE(m_sound->PlayCue(SOUND_BANK_UI, shortCue, key));
        owner.reset();
        // Stopping by key would normally report to the owner. Here the key no longer leads to a
        // living object, and the test passes if the call and the frames after it run through.
        m_sound->StopCuesByKey(key);
        Frame(0.3f);
        Frame(0.0f);
    }
}

namespace {

class LoadingScreenGraphics : public XGraphics {
public:
    bool IsLoadingScreenActive() const override { return m_loading; }
    bool m_loading = true;
};

}  // namespace

TEST_F(GameSoundTest, NothingMovesWhileTheLoadingScreenIsUp)
{
    LoadingScreenGraphics graphics;
    // The graphics object lives on this function's stack, so the old pointer is put back before
    // the test ends.
    XGraphics* previous = std::exchange(g_pGraphics, &graphics);
    // With a delay of 0 the cue would be due at the next frame, so finding it still queued after
    // 0.1 s shows that the loading screen held it back.
    ASSERT_TRUE(m_sound->QueueCue(SOUND_BANK_UI, m_sound->GetCueIndex(SOUND_BANK_UI, "Short"), 0.0f, {}));
    Frame(0.1f);
    EXPECT_EQ(static_cast<XSoundBankXact*>(m_sound->GetBank(SOUND_BANK_UI))->GetQueuedCount(), 1);
    graphics.m_loading = false;
    Frame(0.1f);
    g_pGraphics = previous;
    EXPECT_EQ(static_cast<XSoundBankXact*>(m_sound->GetBank(SOUND_BANK_UI))->GetQueuedCount(), 0);
}

namespace {

// The world's objects play a cue of a bank by name on their emitter; an unknown name or bank
// plays nothing.
TEST_F(GameSoundTest, EmitterCuesPlayByNameOnTheEmitter)
{
    // Counted: the bank holds the emitter while its cue plays.
    XSoundEmitter* emitter = new XSoundEmitter();
    // The test's own reference keeps the emitter alive whatever the bank takes and gives back; the
    // Release at the end returns it.
    emitter->AddRef();
    // The calls go through the base interface, as they do for scene objects that know the sound
    // just as an XSceneSound.
    XSceneSound& scene = *m_sound;
    EXPECT_TRUE(scene.PlayEmitterCue(SOUND_BANK_SFX, "Spatial", emitter));
    EXPECT_EQ(m_sound->IsSoundPlayingByName("SFX"), 1);
    EXPECT_TRUE(m_sound->StopEmitterCues(emitter)) << "the cue plays on that emitter";
    EXPECT_FALSE(scene.PlayEmitterCue(SOUND_BANK_SFX, "Missing", emitter));
    EXPECT_FALSE(scene.PlayEmitterCue(SOUND_BANK_SFX, nullptr, emitter));
    EXPECT_FALSE(scene.PlayEmitterCue(9, "Spatial", emitter));
    m_sound->Update();
    emitter->Release();
}

}  // namespace
