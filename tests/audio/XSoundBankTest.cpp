/*
 * Tests a single sound bank, the manager that shares banks by name, and the sound system beneath
 * them, without the game sound object on top. The bank tests play and queue cues of the SFX bank
 * and watch three things: the bank's active and queued counts, the emitter's reference count and
 * the reports that reach a recording listener. Frame updates the bank before the manager, so what
 * the system finishes in one frame is seen by the bank in the next. The remaining tests cover
 * start-up without usable settings and the conversions of volume, speaker layout and rate.
 */
#include "audio/XSoundBank.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystemXact.h"
#include "audio/XWaveBank.h"
#include "objects/XObjectHandle.h"
#include "scene/XSoundEmitter.h"

#include "SoundTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Finished {
    int cueIndex;
    XSoundKey key;
};

class RecordingListener : public XCueCompletionListener {
public:
    // Keeps the reports in order of arrival, so tests can check their number, their order and the
    // key they carry.
    void OnCueFinished(int cueIndex, XSoundKey key) override { m_finished.push_back({cueIndex, key}); }
    std::vector<Finished> m_finished;
};

class SoundBankTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_system = new XSoundSystemWin32(m_world.Params());
        ASSERT_NE(m_system->GetEngine(), nullptr);
        m_manager = std::make_unique<XSoundMgr>(m_system);
        m_system->SetCompletionListener(&m_listener);
        // The cues refer to waves in the wave bank of the same name, so that bank is acquired
        // before the sound bank.
        m_manager->AcquireWaveBank("SFX", 13, true);
        m_bank = m_manager->AcquireSoundBank("SFX", 13);
        ASSERT_NE(m_bank, nullptr);
        m_emitter.AddRef();   // held by the test, as a placed object holds its own
    }

    // One engine frame of sound: banks, then the system's own work.
    void Frame(float seconds)
    {
        m_world.Advance(*m_system, seconds);
        m_bank->Update();
        m_manager->Update();
    }

    int Cue(const char* name) { return m_bank->GetCueIndex(name); }

    SoundTestWorld m_world;
    XSoundSystemXact* m_system = nullptr;
    std::unique_ptr<XSoundMgr> m_manager;
    XSoundBank* m_bank = nullptr;
    RecordingListener m_listener;
    // With the reference taken in SetUp the count starts at 1. A cue that holds the emitter raises
    // it to 2, and back at 1 the bank has let go.
    XSoundEmitter m_emitter;
    const XSoundKey m_key{7, 1};
};

}  // namespace

TEST_F(SoundBankTest, QueuedCueStartsItsDelayAfterTheBankFallsSilent)
{
    // Played with an empty key, so its end isn't reported and the listener hears of the queued cue
    // alone.
    ASSERT_TRUE(m_bank->PlayCue(Cue("Long"), {}));
    ASSERT_TRUE(m_bank->QueueCue(Cue("Short"), 2.0f, m_key));
    EXPECT_TRUE(m_bank->IsPlaying());
    // The first cue plays for 1 s; the queue waits.
    for (int i = 0; i < 3; ++i)
        Frame(0.4f);
    auto* bank = static_cast<XSoundBankXact*>(m_bank);
    Frame(0.1f);   // the first cue is seen stopped; the delay starts now
    EXPECT_EQ(bank->GetActiveCount(), 0);
    EXPECT_EQ(bank->GetQueuedCount(), 1);
    // The 2 s delay began at the frame before. After 1.9 s the cue must still wait, and 0.2 s
    // later, at 2.1 s, it must have started.
    Frame(1.9f);
    EXPECT_EQ(bank->GetQueuedCount(), 1);
    Frame(0.2f);
    EXPECT_EQ(bank->GetQueuedCount(), 0);
    EXPECT_EQ(bank->GetActiveCount(), 1);
    // Longer than the 0.25 s cue; the frame of zero length after it lets the bank see the end and
    // report it.
    Frame(0.3f);
    Frame(0.0f);
    ASSERT_EQ(m_listener.m_finished.size(), 1u);
    EXPECT_EQ(m_listener.m_finished[0].cueIndex, Cue("Short"));
    EXPECT_EQ(m_listener.m_finished[0].key, m_key);
    EXPECT_FALSE(m_bank->IsPlaying());
}

TEST_F(SoundBankTest, ThreeDimensionalCueStartsAtTheNextUpdateWithItsDistance)
{
    m_emitter.m_position = {50.0f, 0.0f, 0.0f};
    ASSERT_TRUE(m_bank->PlayCue3D(Cue("Spatial"), &m_emitter, {}));
    EXPECT_EQ(m_emitter.GetRefCount(), 2);
    auto& output = static_cast<audio::AudioOutputNull&>(m_system->GetEngine()->Output());
    // A cue with an emitter makes no voice when it is requested, but the bank already holds the
    // emitter. The voice appears with the bank's update.
    EXPECT_TRUE(output.PlayingVoices().empty());
    m_bank->Update();
    ASSERT_EQ(output.PlayingVoices().size(), 1u);
    m_manager->Update();
    // The curve falls from 1 at distance 0 to 0 at distance 100. The emitter is 50 away from the
    // listener, which gives 0.5.
    EXPECT_NEAR(output.FindVoice(output.PlayingVoices()[0])->gain, 0.5f, 1e-5f);

    // Refused without an emitter or with a negative index.
    EXPECT_FALSE(m_bank->PlayCue3D(Cue("Spatial"), nullptr, {}));
    EXPECT_FALSE(m_bank->PlayCue3D(-1, &m_emitter, {}));

    EXPECT_TRUE(m_bank->StopEmitterCues(&m_emitter));
    Frame(0.0f);
    Frame(0.0f);
    EXPECT_FALSE(m_bank->IsPlaying());
    EXPECT_EQ(m_emitter.GetRefCount(), 1);
}

TEST_F(SoundBankTest, StopByKeyReportsEachCueAndStopAllReportsNone)
{
    ASSERT_TRUE(m_bank->PlayCue(Cue("Long"), m_key));
    ASSERT_TRUE(m_bank->PlayCue(Cue("Short"), m_key));
    // Differs from m_key in its first number, which is enough for the stop below to leave this cue
    // playing.
    ASSERT_TRUE(m_bank->PlayCue(Cue("Long"), XSoundKey{8, 1}));
    m_bank->StopCuesByKey(m_key);
    ASSERT_EQ(m_listener.m_finished.size(), 2u);
    // Reports come in the order the cues were started: Long first, then Short.
    EXPECT_EQ(m_listener.m_finished[1].cueIndex, Cue("Short"));
    EXPECT_TRUE(m_bank->IsPlaying());

    ASSERT_TRUE(m_bank->QueueCue3D(Cue("Spatial"), 0.5f, &m_emitter, m_key));
    // A queued cue holds its emitter too, before it ever plays.
    EXPECT_EQ(m_emitter.GetRefCount(), 2);
    EXPECT_TRUE(m_bank->StopAll());
    // Still the two reports from before, although the queued cue carried m_key. The emitter is
    // released within StopAll, with no frame needed.
    EXPECT_EQ(m_listener.m_finished.size(), 2u);
    EXPECT_FALSE(m_bank->IsPlaying());
    EXPECT_EQ(m_emitter.GetRefCount(), 1);
}

TEST_F(SoundBankTest, CueNamesAreCutToTheBuffer)
{
    char buffer[4];
    ASSERT_TRUE(m_bank->GetCueName(Cue("Spatial"), buffer, sizeof buffer));
    // Four bytes hold three characters and the terminating zero, and a cut name still counts as
    // success.
    EXPECT_STREQ(buffer, "Spa");
    EXPECT_FALSE(m_bank->GetCueName(99, buffer, sizeof buffer));
    EXPECT_EQ(m_bank->GetCueIndex("Nothing"), -1);
    EXPECT_EQ(m_bank->GetCueCount(), 4);
}

TEST(SoundMgr, BanksAreSharedByNameAndMissingOnesAreRemembered)
{
    SoundTestWorld world;
    int reports = 0;
    // The callback captures nothing, so it reaches the local counter through a static pointer that
    // is set anew on each run.
    static int* s_reports;
    s_reports = &reports;
    XSoundStartupParams params = world.Params();
    params.m_reportMediaError = [](const char*) { ++*s_reports; };
    XSoundMgr manager(params);
    XWaveBank* a = manager.AcquireWaveBank("SFX", 13, true);
    XWaveBank* b = manager.AcquireWaveBank("SFX", 13, true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(manager.GetWaveBankCount(), 1);

    XSoundBank* missing = manager.AcquireSoundBank("Nothing", 13);
    ASSERT_NE(missing, nullptr);   // an empty bank
    EXPECT_FALSE(missing->PlayCue(0, {}));
    EXPECT_EQ(missing->GetCueIndex("Long"), -1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(manager.AcquireSoundBank("Nothing", 13), missing);
    EXPECT_EQ(reports, 1);   // not tried again
    // The bank that couldn't be loaded keeps its entry, which is why the second request finds it
    // and reports nothing.
    EXPECT_EQ(manager.GetSoundBankCount(), 1);
}

TEST(SoundMgr, PercentToVolume)
{
    const struct {
        // Percentages are divided by 100, but 0.05 still counts as silence while 0.06 gives
        // 0.0006. Values above 100 are held at 1.
        float percent, volume;
    } cases[] = {{0.0f, 0.0f}, {0.05f, 0.0f}, {0.06f, 0.0006f}, {50.0f, 0.5f}, {100.0f, 1.0f}, {250.0f, 1.0f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(XSoundMgr::PercentToVolume(c.percent), c.volume) << c.percent;
}

TEST(SoundSystem, MissingOrDamagedSettingsLeaveTheGameSilentNotStopped)
{
    SoundTestWorld world;
    std::filesystem::remove(world.Folder().Posix("sound/Quennar.xgs"));
    XSoundSystemWin32 missing(world.Params());
    EXPECT_EQ(missing.GetEngine(), nullptr);
    EXPECT_EQ(missing.GetCategory("Music"), 0);
    EXPECT_FALSE(missing.PauseCategory(1));
    // Even without an engine the system hands out a bank object, so callers needn't check for
    // null; its PlayCue just returns false.
    XSoundBank* bank = missing.CreateSoundBank("SFX", 13);
    EXPECT_FALSE(bank->PlayCue(0, {}));
    missing.DestroySoundBank(bank);

    soundtest::WriteBytes(world.Folder().Posix("sound/Quennar.xgs"), {'Q', 'A', 'G', 'S', 1});
    XSoundSystemWin32 damaged(world.Params());
    EXPECT_EQ(damaged.GetEngine(), nullptr);
}

TEST(SoundSystem, SpeakerLayoutsAndMasteringRate)
{
    const struct {
        int channels, layout, destination;
        // One bit for each output channel: 0x33 has four bits set, 0x3F six and 0xFF eight. Mono
        // and the unsupported count of 5 both end up in the stereo layout.
        uint32_t mask;
    } cases[] = {{1, 0, 2, 0x3}, {2, 0, 2, 0x3}, {4, 1, 4, 0x33}, {6, 2, 6, 0x3F}, {8, 3, 8, 0xFF}, {5, 0, 2, 0x3}};
    for (auto c : cases) {
        EXPECT_EQ(SpeakerLayoutForChannels(c.channels), c.layout) << c.channels;
        EXPECT_EQ(ChannelsOfSpeakerLayout(c.layout), c.destination) << c.channels;
        EXPECT_EQ(SpeakerMaskOfLayout(c.layout), c.mask) << c.channels;
    }
    // Rates above 44100 are brought down to it, and lower ones are kept.
    EXPECT_EQ(MasteringRate(48000), 44100);
    EXPECT_EQ(MasteringRate(44100), 44100);
    EXPECT_EQ(MasteringRate(22050), 22050);
}
