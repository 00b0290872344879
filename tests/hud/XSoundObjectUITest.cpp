/*
 * Plays a UI sound object's cue over test sound banks and checks how its end is reported. The
 * fixture publishes a game sound through the global pointer, and its Frame steps the sound clock,
 * the object and the game sound in that order. Each test first adds the object to a screen, and
 * the kind of screen decides the report: a menu is told of the completed media, a HUD gets an
 * event.
 */
#include "HudTestSupport.h"

#include "audio/SoundTestWorld.h"
#include "audio/XGameSound.h"
#include "audio/XSoundMgr.h"
#include "hud/XSoundObjectUI.h"

#include <gtest/gtest.h>

using namespace hudtest;

namespace {

// A UI sound in a screen, the game sound published over the test banks.
class SoundObjectUITest : public testing::Test {
protected:
    void SetUp() override
    {
        m_sound = std::make_unique<XGameSound>(m_soundWorld.Params());
        // The former global is kept so that TearDown can restore it before the fixture's members,
        // this game sound among them, are destroyed.
        m_previous = std::exchange(g_pGameSound, m_sound.get());
        m_system = static_cast<XSoundSystemXact*>(m_sound->GetSoundMgr()->GetSystem());
        m_object = new XSoundObjectUI();
        m_object->SetName("Beep");
        Set("Sound.CueName", "Short");
        Set("Sound.BankName", "SFX");
    }
    void TearDown() override { g_pGameSound = m_previous; }

    void Set(const char* key, const char* value) { ASSERT_TRUE(m_object->SetTraitText(key, value)) << key; }
    void Frame(float seconds)
    {
        m_soundWorld.Advance(*m_system, seconds);
        ++m_soundWorld.Clocks().m_nTickCount;
        // The object updates before the game sound, so whatever the sound's update changes reaches
        // the object on the next frame.
        m_object->DoUpdate();
        m_sound->Update();
    }

    InterfaceWorld world;
    SoundTestWorld m_soundWorld;
    std::unique_ptr<XGameSound> m_sound;
    XGameSound* m_previous = nullptr;
    XSoundSystemXact* m_system = nullptr;
    XSoundObjectUI* m_object = nullptr;   // owned by its screen
};

}  // namespace

TEST_F(SoundObjectUITest, InAMenuTheEndOfItsCueTellsTheCurrentScreen)
{
    auto* menu = world.AddMenu(new MenuScreen("Menu"));
    menu->AddChild(m_object);
    world.ui.SetCurrentScreen(menu, false);
    Set("Sound.PauseMusic", "true");
    Set("Sound.PlayOnLoad", "true");
    m_object->Activate();
    EXPECT_TRUE(m_object->IsPlayPending());
    Frame(0.0f);
    EXPECT_FALSE(m_object->IsPlayPending());
    EXPECT_EQ(m_object->GetCueHandle().m_playCount, 1);
    EXPECT_TRUE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
    // One frame carries the clock past the cue's end; the second adds no time and gives the object
    // another update to notice it.
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_EQ(m_object->GetCueHandle().m_playCount, 0);
    EXPECT_EQ(menu->mediaCompletions, 1);
    EXPECT_FALSE(m_sound->IsCategoryPaused(SOUND_CATEGORY_MUSIC));
}

TEST_F(SoundObjectUITest, OnAHudTheEndOfItsCuePostsTheEndOfMediaEvent)
{
    auto* hud = world.AddHud(new TestHud("Hud"));
    hud->AddChild(m_object);
    m_object->GetLogics().AddTail(
        TAutoPtr<XHudLogic>(MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_END_OF_MEDIA_CLIP, "done")})));
    world.ui.SetCurrentScreen(hud, false);
    Set("Sound.BankName", "UI");
    m_object->Activate();
    // Without "Sound.PlayOnLoad" activation requests nothing, so the cue waits for Play.
    EXPECT_FALSE(m_object->IsPlayPending());
    m_object->Play();
    Frame(0.0f);
    EXPECT_EQ(m_object->GetCueHandle().m_playCount, 1);
    Frame(0.3f);
    Frame(0.0f);
    EXPECT_EQ(Log().runs, std::vector<std::string>{"done@Beep"});
    EXPECT_EQ(hud->events.back(), std::make_pair(static_cast<int>(HUD_EVENT_END_OF_MEDIA_CLIP), 0));
}

TEST_F(SoundObjectUITest, PlayNeedsBothNamesAndDeactivationStopsTheCue)
{
    auto* hud = world.AddHud(new TestHud("Hud"));
    hud->AddChild(m_object);
    Set("Sound.BankName", "");
    m_object->Play();
    EXPECT_FALSE(m_object->IsPlayPending());
    Set("Sound.BankName", "SFX");
    m_object->Play();
    Frame(0.0f);
    EXPECT_TRUE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
    m_object->Deactivate();
    // A frame without time is enough for the stop to take effect, so the cue did not simply run
    // out.
    Frame(0.0f);
    EXPECT_FALSE(m_sound->IsBankPlaying(SOUND_BANK_SFX));
}
