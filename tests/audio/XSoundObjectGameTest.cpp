/*
 * Drives a sound object through its text traits and checks what it plays in the game sound. Play
 * or Activate marks a play as pending, the object's post-update turns it into a cue, and the sound
 * update carries the cue on and tells the object when it ends. The object finds the sound through
 * g_pGameSound, so the fixture publishes it before creating the object and takes it back after
 * destroying the object. Several tests rely on the lengths of the test cues: 1 s for Long and
 * Spatial, 0.25 s for Short.
 */
#include "audio/XGameSound.h"
#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundObjectGame.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "objects/XObjectRegistry.h"
#include "scene/XSoundEmitter.h"

#include "SoundTestWorld.h"

#include <gtest/gtest.h>

namespace {

// The game sound published as the engine publishes it, and a sound object in the registry.
class SoundObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_sound = std::make_unique<XGameSound>(m_world.Params());
        m_previous = std::exchange(g_pGameSound, m_sound.get());
        m_system = static_cast<XSoundSystemXact*>(m_sound->GetSoundMgr()->GetSystem());
        m_object = std::make_unique<XSoundObjectGame>();
        m_object->SetName("Hum");
    }
    void TearDown() override
    {
        // The object goes first, while g_pGameSound still points at the living sound.
        m_object.reset();
        g_pGameSound = m_previous;
    }

    void Set(const char* key, const char* value) { ASSERT_TRUE(m_object->SetTraitText(key, value)) << key; }

    // One frame: the object's post-update, then the sound update at the end of the frame.
    void Frame(float seconds)
    {
        // The object runs before the sound, so a cue it starts is already handled by the sound
        // update of the same frame.
        m_world.Advance(*m_system, seconds);
        m_object->PostUpdate();
        m_sound->Update();
    }

    XSoundBankXact& Bank(int bank) { return *static_cast<XSoundBankXact*>(m_sound->GetBank(bank)); }

    // Declared first and so destroyed last, which keeps the registry in place for as long as the
    // object exists.
    XObjectRegistry::Scope m_registry;
    SoundTestWorld m_world;
    std::unique_ptr<XGameSound> m_sound;
    XGameSound* m_previous = nullptr;
    XSoundSystemXact* m_system = nullptr;
    std::unique_ptr<XSoundObjectGame> m_object;
};

}  // namespace

TEST_F(SoundObjectTest, PlaysOnLoadAndCountsItsCue)
{
    Set("Sound.CueName", "Short");
    Set("Sound.BankName", "SFX");
    Set("Sound.PlayOnLoad", "true");
    m_object->Activate();
    // Activate merely marks the play; the cue starts in the next post-update.
    EXPECT_TRUE(m_object->IsPlayPending());
    Frame(0.0f);
    EXPECT_FALSE(m_object->IsPlayPending());
    // Counts the object's cues that are still running: 1 from the start, and back to 0 once the
    // end has been reported.
    EXPECT_EQ(m_object->GetCueHandle().m_playCount, 1);
    EXPECT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 1);
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_EQ(m_object->GetCueHandle().m_playCount, 0);
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
}

TEST_F(SoundObjectTest, RandomPlaybackRepeatsAfterPausesWithinItsRange)
{
    // A fixed seed makes the pauses the same on each run.
    SeedSharedRandomGenerators(1234);
    Set("Sound.CueName", "Short");
    Set("Sound.BankName", "SFX");
    Set("Sound.RandomizePlayback", "true");
    Set("Sound.RandomTime.Min", "1");
    Set("Sound.RandomTime.Max", "2");
    m_object->Play();
    float pause = m_object->GetNextPause();
    EXPECT_GE(pause, 1.0f);
    EXPECT_LT(pause, 2.0f);
    // Stops 0.05 s short of the pause, and the next frame passes it by 0.05 s, so the check works
    // for whatever pause was drawn.
    Frame(pause - 0.05f);
    EXPECT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 0);
    Frame(0.1f);
    EXPECT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 1);
    // When the cue ends the object waits out a new pause and plays again.
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_TRUE(m_object->IsPlayPending());
    // The new pause is shorter than the maximum of 2 s, so it has run out by now.
    Frame(2.0f);
    EXPECT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 1);
    // Stopped, it lets its plain cue end and does not start again.
    m_object->Stop();
    EXPECT_FALSE(m_object->IsPlayPending());
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_FALSE(m_object->IsPlayPending());
    // Longer than the longest possible pause, so a restart would have shown up.
    Frame(3.0f);
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
}

TEST_F(SoundObjectTest, RandomRangeUpsideDownNeverPlaysAndEmptyBankIgnoresPlay)
{
    Set("Sound.CueName", "Short");
    Set("Sound.BankName", "SFX");
    Set("Sound.RandomizePlayback", "true");
    Set("Sound.RandomTime.Min", "3");
    Set("Sound.RandomTime.Max", "1");
    m_object->Play();
    // Ten seconds pass both bounds, 3 and 1, so a pause taken from either would have ended.
    for (int i = 0; i < 10; ++i)
        Frame(1.0f);
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));

    XSoundObjectGame silent;
    ASSERT_TRUE(silent.SetTraitText("Sound.CueName", "Short"));
    // No bank name was set, so the play isn't even marked as pending.
    silent.Play();
    EXPECT_FALSE(silent.IsPlayPending());
}

TEST_F(SoundObjectTest, HidingStopsItsCuesAndShowingStartsANewPlay)
{
    Set("Sound.CueName", "Long");
    Set("Sound.BankName", "SFX");
    Set("Sound.3D", "true");
    m_object->Play();
    Frame(0.0f);
    Frame(0.0f);
    ASSERT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 1);
    m_object->SetVisible(false);
    // Frames of zero length, so the 1 s cue can't have ended by itself: hiding stopped it.
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 0);
    m_object->SetVisible(false);   // no change: nothing happens
    EXPECT_FALSE(m_object->IsPlayPending());
    m_object->SetVisible(true);
    EXPECT_TRUE(m_object->IsPlayPending());
}

TEST_F(SoundObjectTest, ThreeDimensionalSoundFollowsTheObjectAndFallsOffWithDistance)
{
    Set("Sound.CueName", "Spatial");
    Set("Sound.BankName", "SFX");
    Set("Sound.3D", "true");
    // The first triple is the position; its 75 turns up as the emitter's x after a frame.
    Set("Position.Placement", "(75 0 0) (0 0 0) (1 1 1)");
    m_object->Play();
    Frame(0.0f);
    EXPECT_FLOAT_EQ(m_object->GetSoundEmitter()->m_position.x, 75.0f);
    auto& output = static_cast<audio::AudioOutputNull&>(m_system->GetEngine()->Output());
    ASSERT_EQ(output.PlayingVoices().size(), 1u);
    const auto* voice = output.FindVoice(output.PlayingVoices()[0]);
    // With the listener 75 away, a curve that falls from 1 to 0 over 100 units gives 0.25.
    EXPECT_NEAR(voice->gain, 0.25f, 1e-5f);

    // Nearer the listener it is louder.
    XSoundListener listener;
    listener.m_position = {50.0f, 0.0f, 0.0f};
    m_sound->SetListener(listener);
    Frame(0.0f);
    // The distance is now 75 - 50 = 25, which gives 0.75. No time has passed, so the voice found
    // earlier is still the one playing.
    EXPECT_NEAR(voice->gain, 0.75f, 1e-5f);
}

TEST_F(SoundObjectTest, PausingMusicLastsAsLongAsItsCue)
{
    Set("Sound.CueName", "Short");
    // The cue comes from the UI bank and isn't in the music category, so the pause it causes
    // doesn't hold up the cue itself.
    Set("Sound.BankName", "UI");
    Set("Sound.PauseMusic", "true");
    m_object->Play();
    Frame(0.0f);
    EXPECT_TRUE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_FALSE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
}

TEST_F(SoundObjectTest, AnObjectDestroyedWhilePlayingIsNotReached)
{
    Set("Sound.CueName", "Short");
    Set("Sound.BankName", "SFX");
    m_object->Play();
    Frame(0.0f);
    ASSERT_EQ(Bank(SOUND_BANK_SFX).GetActiveCount(), 1);
    XSoundEmitter* emitter = m_object->GetSoundEmitter();
    // The extra reference keeps the emitter readable after its object is gone. The final Release
    // returns 0, which shows that neither the object nor the bank still holds it.
    emitter->AddRef();
    m_object.reset();
    // Frame would call the object that was just destroyed, so the clocks and the sound are moved
    // by hand. The second update takes the place of the usual frame of zero length.
    m_world.Advance(*m_system, 0.3f);
    m_sound->Update();
    m_sound->Update();
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
    EXPECT_EQ(emitter->Release(), 0);
}
