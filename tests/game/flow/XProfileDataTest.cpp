// The profile block: the settings record in its two layouts, the defaults and partial resets,
// the controls it applies, and the save and load steps of the four slots over files in a user
// folder of the test's own, with damaged files refused and kept.
#include "core/XFileBuffer.h"
#include "core/XTextConvert.h"
#include "game/flow/Win32UserDataSystem.h"
#include "game/flow/XProfileData.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"

#include "ProgressOwnerDouble.h"
#include "input/ControlMgrFixture.h"
#include "support/KilledAtSyscall.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTmpfs.h"
#include "support/TempFolder.h"
#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the value low byte first, the order the record uses. The cast to unsigned keeps the
// shifts well defined for negative values: -5 becomes FB FF FF FF. Nothing checks the bounds, so
// offset + 3 must lie inside the bytes.
void Put32(Bytes& bytes, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// A settings record unlike the defaults in every field.
XProfileSettings Custom()
{
    // The values must also be ones that Read accepts, since the tests write this record and read
    // it back: scheme 6 is taken while 7 is refused, and a field of view of 100 lies between the
    // refused 64 and 121. The assignments avoid zero, because zeros stand for an empty assignment.
    XProfileSettings s;
    s.SetDefaults();
    s.vibration = 0;
    s.invertX = 1;
    s.invertY = 1;
    s.playerFlag = 0;
    s.dpadLayout = 0;
    s.glow = 0;
    s.refraction = 0;
    s.scroll = 0;
    s.scheme = 6;
    s.lookSensitivity = 33;
    s.effectsVolume = 10;
    s.musicVolume = 20;
    s.voiceVolume = 30;
    s.fieldOfView = 100;
    for (int i = 0; i < 13; ++i)
        s.gamepad[i] = 1 + i;
    for (int i = 0; i < 28; ++i)
        s.keyboard[i] = 65 + i;
    return s;
}

TEST(ProfileSettingsTest, TheRecordIsStoredByteByByte)
{
    // The 196 bytes are nine single bytes at 0 to 8, three zero bytes of padding, five 32-bit
    // values at 12 to 28, thirteen gamepad controls from 32 and twenty-eight keys from 84: 84 + 4
    // * 28 = 196.
    Bytes expected(196, 0);
    const uint8_t flags[] = {0, 1, 1, 0, 0, 0, 0, 0, 6};
    std::copy(std::begin(flags), std::end(flags), expected.begin());
    Put32(expected, 12, 33);
    Put32(expected, 16, 10);
    Put32(expected, 20, 20);
    Put32(expected, 24, 30);
    Put32(expected, 28, 100);
    for (int i = 0; i < 13; ++i)
        Put32(expected, 32 + 4 * i, 1 + i);
    for (int i = 0; i < 28; ++i)
        Put32(expected, 84 + 4 * i, 65 + i);
    // The buffer starts uninitialised on purpose of the comparison: it matches only when Write
    // also sets the padding at 9 to 11 to zero.
    uint8_t bytes[196];
    Custom().Write(bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 196), expected);

    // Reading starts from the defaults, which differ from Custom in each field, so a field that
    // Read skipped would come out wrong in the second write.
    XProfileSettings read;
    read.SetDefaults();
    ASSERT_TRUE(read.Read(bytes, sizeof(bytes)));
    uint8_t again[196];
    read.Write(again);
    EXPECT_EQ(Bytes(again, again + 196), expected);
}

TEST(ProfileSettingsTest, TheDefaultsAreStoredByteByByte)
{
    // The bytes from 32 on stay zero: by default both assignments are empty, which leaves the
    // bindings to the control set and the manager.
    Bytes expected(196, 0);
    const uint8_t flags[] = {1, 0, 0, 1, 1, 1, 1, 1, 0};
    std::copy(std::begin(flags), std::end(flags), expected.begin());
    Put32(expected, 12, 50);
    Put32(expected, 16, 75);
    Put32(expected, 20, 75);
    Put32(expected, 24, 75);
    Put32(expected, 28, 85);
    XProfileSettings s;
    s.SetDefaults();
    uint8_t bytes[196];
    s.Write(bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 196), expected);
}

TEST(ProfileSettingsTest, TheOlderRecordLeavesWhatItLacksAtTheDefaults)
{
    // The older record is 188 bytes. It has five flags, then the scheme at 5, and its 32-bit
    // values begin at 8 rather than 12. There is no glow, refraction, scroll or field of view, so
    // the gamepad controls start at 24 and the keys at 76: 76 + 4 * 28 = 188.
    Bytes old(188, 0);
    const uint8_t flags[] = {0, 1, 0, 0, 1, 4, 9, 9};   // byte 5 the scheme, 6 and 7 padding
    std::copy(std::begin(flags), std::end(flags), old.begin());
    Put32(old, 8, 40);
    Put32(old, 12, 11);
    Put32(old, 16, 22);
    Put32(old, 20, 33);
    // The controls run downwards, 13 to 1, against the 1 to 13 of Custom, so a value left over
    // from the target would show at both ends.
    for (int i = 0; i < 13; ++i)
        Put32(old, 24 + 4 * i, 13 - i);
    for (int i = 0; i < 28; ++i)
        Put32(old, 76 + 4 * i, 200 + i);
    // The target starts with glow, refraction and scroll at 0 and a field of view of 100. The 1s
    // and the 85 expected below therefore prove that ReadOld sets the defaults itself and does not
    // just leave those fields as they were.
    XProfileSettings s = Custom();
    ASSERT_TRUE(s.ReadOld(old.data(), old.size()));
    EXPECT_EQ(s.vibration, 0);
    EXPECT_EQ(s.invertX, 1);
    EXPECT_EQ(s.dpadLayout, 1);
    EXPECT_EQ(s.scheme, 4);
    EXPECT_EQ(s.glow, 1);
    EXPECT_EQ(s.refraction, 1);
    EXPECT_EQ(s.scroll, 1);
    EXPECT_EQ(s.fieldOfView, 85);
    EXPECT_EQ(s.lookSensitivity, 40);
    EXPECT_EQ(s.effectsVolume, 11);
    EXPECT_EQ(s.voiceVolume, 33);
    EXPECT_EQ(s.gamepad[0], 13);
    EXPECT_EQ(s.gamepad[12], 1);
    EXPECT_EQ(s.keyboard[27], 227);
}

TEST(ProfileSettingsTest, AValueOutOfItsRangeRefusesTheRecord)
{
    // Each case spoils one value of an otherwise good record. The last member tells whether the
    // value is a single byte or a 32-bit number. Offsets into the arrays are worked out from their
    // start: 32 + 4 * 5 = 52 is the control of action 5, and 84 + 4 * 27 = 192 is the last key.
    const struct {
        const char* name;
        size_t offset;
        int32_t value;
        bool byte;
    } cases[] = {
        {"scheme", 8, 7, true},          {"look sensitivity", 12, 101, false}, {"effects volume", 16, -1, false},
        {"music volume", 20, 1000, false}, {"voice volume", 24, 101, false},    {"field of view low", 28, 64, false},
        {"field of view high", 28, 121, false}, {"gamepad control", 32 + 4 * 5, XGAMEPAD_CONTROL_COUNT, false},
        {"key", 84 + 4 * 27, 259, false}, {"negative key", 84, -5, false},
        {"vibration flag", 0, 0xFF, true}, {"player flag", 3, 0x7F, true}, {"scroll flag", 7, 2, true},
    };
    uint8_t good[196];
    Custom().Write(good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(good, good + 196);
        if (c.byte)
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        else
            Put32(bytes, c.offset, c.value);
        XProfileSettings s;
        s.SetDefaults();
        const char* why = nullptr;
        EXPECT_FALSE(s.Read(bytes.data(), bytes.size(), &why));
        EXPECT_NE(why, nullptr);
        // The good record carries an effects volume of 10, so 75 here means a refused record
        // leaves the target as it was. That matters most for the key at 192, which lies long after
        // the volume at 16: checking has to be over before any field is taken.
        EXPECT_EQ(s.effectsVolume, 75);
    }
    XProfileSettings s;
    s.SetDefaults();
    // One byte less than each layout needs is refused, although the values themselves are good.
    EXPECT_FALSE(s.Read(good, 195));
    EXPECT_FALSE(s.ReadOld(good, 187));
}

TEST(ProfileSettingsTest, ThePartialResetsTouchOnlyTheirPart)
{
    // Each reset starts again from Custom, so a field that keeps its custom value shows that the
    // reset left it out.
    XProfileSettings s = Custom();
    s.ResetVolumes();
    EXPECT_TRUE(s.AreVolumesDefault());
    EXPECT_EQ(s.fieldOfView, 100);

    s = Custom();
    s.ResetDisplayPart();
    EXPECT_EQ(s.fieldOfView, 85);
    EXPECT_EQ(s.glow, 1);
    EXPECT_EQ(s.refraction, 1);
    // Scroll sits beside glow and refraction in the record but belongs to the control part: the
    // display reset leaves it at 0 and the control reset below sets it to 1.
    EXPECT_EQ(s.scroll, 0);
    EXPECT_FALSE(s.AreVolumesDefault());

    s = Custom();
    s.ResetControlPart();
    EXPECT_EQ(s.vibration, 1);
    EXPECT_EQ(s.invertX, 0);
    EXPECT_EQ(s.playerFlag, 1);
    EXPECT_EQ(s.dpadLayout, 1);
    EXPECT_EQ(s.scroll, 1);
    EXPECT_EQ(s.scheme, 0);
    EXPECT_EQ(s.lookSensitivity, 50);
    EXPECT_TRUE(s.IsGamepadAssignmentEmpty());
    EXPECT_TRUE(s.IsKeyboardAssignmentEmpty());
    EXPECT_EQ(s.glow, 0);
    EXPECT_EQ(s.refraction, 0);
    EXPECT_EQ(s.fieldOfView, 100);
    EXPECT_EQ(s.musicVolume, 20);
}

// Hands the profile the two places ApplyControls writes to: the manager takes the keys, and the
// actions of the controller state take the gamepad controls.
class ProfileControlsTest : public ControlMgrTest {
protected:
    void SetUp() override
    {
        ControlMgrTest::SetUp();
        profile.SetInput(manager, &state);
    }
    XControllerState state;
    XProfileData profile;
};

TEST_F(ProfileControlsTest, StoredAssignmentsBindThroughTheCheckedSetters)
{
    XProfileSettings& s = profile.GetSettings();
    for (int i = 0; i < 13; ++i)
        s.gamepad[i] = 1 + i;
    s.gamepad[4] = 99;   // no such control: that action keeps its binding
    // The 7 is neither the stored 99 nor the 5 that the loop gave this action, so finding it
    // afterwards means the entry was skipped.
    state.actions[4] = 7;
    for (int i = 0; i < 28; ++i)
        s.keyboard[i] = 'A' + i % 26;
    // Key i of the record belongs to slot i + 2 of the manager, so this spoils slot 5, whose
    // binding is noted before the controls are applied.
    s.keyboard[3] = 5000;   // no such key
    const int keptKey = manager->GetBinding(5);
    profile.ApplyControls();
    EXPECT_EQ(state.actions[0], 1);
    EXPECT_EQ(state.actions[12], 13);
    EXPECT_EQ(state.actions[4], 7);
    EXPECT_EQ(manager->GetBinding(2), 'A');
    // The last key, 27, lands in slot 29. Its value is 'A' + 1, that is 'B', as 27 % 26 is 1.
    EXPECT_EQ(manager->GetBinding(29), 'A' + 27 % 26);
    EXPECT_EQ(manager->GetBinding(5), keptKey);
}

TEST_F(ProfileControlsTest, EmptyAssignmentsLeaveTheBindingsAlone)
{
    // Both bindings are set to values of the test's own, so they would change if ApplyControls
    // took the zeros of an empty assignment for real controls.
    manager->SetBinding(7, 'Q');
    state.actions[2] = 9;
    profile.ApplyControls();
    EXPECT_EQ(manager->GetBinding(7), 'Q');
    EXPECT_EQ(state.actions[2], 9);
    // ResetSettings gives the manager its default keys back.
    profile.ResetSettings();
    EXPECT_EQ(manager->GetBinding(7), DefaultBindingOfSlot(7));
}

TEST_F(ProfileControlsTest, TheDefaultTestsFollowTheActiveDevice)
{
    XProfileSettings& s = profile.GetSettings();
    // With no gamepad attached the keyboard part is what gets compared, and an empty one counts as
    // default. The loop below then stores the default keys explicitly, which must give the same
    // answer.
    EXPECT_TRUE(profile.IsControlAssignmentDefault(nullptr));
    for (int i = 0; i < 28; ++i)
        s.keyboard[i] = DefaultBindingOfSlot(2 + i);
    EXPECT_TRUE(profile.IsControlAssignmentDefault(nullptr));
    // Picks a key that surely differs from the default in this slot: 'Z', or 'Y' if the default is
    // 'Z' already.
    s.keyboard[10] = 'Z' == s.keyboard[10] ? 'Y' : 'Z';
    EXPECT_FALSE(profile.IsControlAssignmentDefault(nullptr));
    EXPECT_TRUE(profile.GetSettings().AreVolumesDefault());

    // With a gamepad the gamepad assignment counts, against the first control set.
    input->AttachController(16);
    // The keyboard part still differs from its defaults here, so the true answer below can only
    // come from the gamepad part, which is empty and needs no control set to compare with.
    Frame();
    ASSERT_TRUE(manager->HasGamepad());
    EXPECT_TRUE(profile.IsControlAssignmentDefault(nullptr));
    XControlSet set;
    for (int a = 0; a < 13; ++a)
        set.SetControl(a, static_cast<XGAMEPAD_CONTROL>(1 + a));
    for (int a = 0; a < 13; ++a)
        s.gamepad[a] = 1 + a;
    // Action 0 now holds 16 where the set has 1, and the assignment still counts as default. The
    // change to action 12 below, 2 against 13, is compared and does count.
    s.gamepad[0] = 16;   // actions 0 and 1 are not compared
    EXPECT_TRUE(profile.IsControlAssignmentDefault(&set));
    s.gamepad[12] = 2;
    EXPECT_FALSE(profile.IsControlAssignmentDefault(&set));
}

// The local player's pending profile save: written a step a frame, and once it is over the
// player's control set is loaded again, the layout of the player's own over it.
class PlayerProfileSaveTest : public ControlMgrTest {
protected:
    // The folder has to be in the environment before the slots are used, so that the files land in
    // the temporary folder. The control set gives action a the control 1 + a, hence the 3 that the
    // tests expect for action 2.
    void SetUp() override
    {
        ControlMgrTest::SetUp();
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path());
        system.AddStandardSlots();
        profile.SetUserDataSystem(&system);
        profile.SetInput(manager, &state);
        profile.Initialize(true);
        for (int a = 0; a < 13; ++a)
            scheme.SetControl(a, static_cast<XGAMEPAD_CONTROL>(1 + a));
        host.controlSet = &scheme;
        // The calls that request and flush a save are static and take no player, so the test's
        // party takes the place of the global one for the length of the test. TearDown puts the
        // former pointer back while the party, a member, still exists.
        m_savedParty = std::exchange(g_pParty, &party);
        player = new XPlayerUser(true);
        party.AddPlayer(player);   // the party's child
        player->SetControllerState(&state);
    }
    void TearDown() override
    {
        g_pParty = m_savedParty;
        ControlMgrTest::TearDown();
    }
    // Flushes until the save is over; the number of calls that found it still running.
    static int Flush()
    {
        // Each call moves the save on by a step. The limit turns a save that never ends into a
        // result of 100, which the callers' check for less than 100 reports as a failure instead
        // of hanging.
        int waits = 0;
        while (!XPlayerUser::FlushPendingProfileSave() && waits < 100)
            ++waits;
        return waits;
    }

    TempFolder m_folder;
    ScopedEnvironment m_environment;
    Win32UserDataSystem system;
    XProfileData profile;
    XControllerState state;
    XControlSet scheme;
    XParty party;
    XPlayerUser* player = nullptr;

private:
    XParty* m_savedParty = nullptr;
};

TEST_F(PlayerProfileSaveTest, APendingSaveIsWrittenThenTheControlsAreLoadedAgain)
{
    // Taking the profile loads the control set at once. The profile's own assignment is still
    // empty, so action 2 gets the 3 of the set.
    player->SetProfile(&profile);
    EXPECT_EQ(state.actions[2], 3);   // the scheme's

    EXPECT_TRUE(XPlayerUser::FlushPendingProfileSave());   // nothing asked
    profile.GetSettings().musicVolume = 35;
    // The 9 serves as a marker: it must survive while the write runs and give way to the 3 of the
    // set once the save is over.
    state.actions[2] = 9;   // a binding the screens changed live
    XPlayerUser::RequestProfileSave();
    EXPECT_FALSE(XPlayerUser::FlushPendingProfileSave());   // the write starts
    EXPECT_TRUE(XPlayerUser::IsProfileSavePending());
    EXPECT_EQ(state.actions[2], 9);   // nothing reloaded before the write is over
    EXPECT_LT(Flush(), 100);
    EXPECT_FALSE(XPlayerUser::IsProfileSavePending());
    EXPECT_EQ(state.actions[2], 3);
    // A second block reads the file, so the 35 can only have come from disk and not from the
    // settings still in memory.
    XProfileData reread;
    reread.SetUserDataSystem(&system);
    reread.Initialize(true);
    ASSERT_TRUE(reread.StartLoad(XProfileData::SLOT_SETTINGS));
    while (!reread.FinishLoad()) {
    }
    EXPECT_EQ(reread.GetSettings().musicVolume, 35);

    // A layout of the player's own stays over the scheme's, when the profile is taken and
    // after a save alike.
    for (int a = 0; a < 13; ++a)
        profile.GetSettings().gamepad[a] = 13 - a;
    // The layout gives action 2 the control 13 - 2 = 11 and action 12 the control 1, where the set
    // alone would give 3 and 13. Both must win again after the reload that follows a save.
    player->SetProfile(&profile);
    EXPECT_EQ(state.actions[2], 11);
    XPlayerUser::RequestProfileSave();
    EXPECT_LT(Flush(), 100);
    EXPECT_EQ(state.actions[2], 11);
    EXPECT_EQ(state.actions[12], 1);
}

// A settings save onto a read-only folder ends as a save does, but the block keeps that it
// failed (once), for the screen that asked; a good save afterwards keeps nothing.
TEST_F(PlayerProfileSaveTest, AFailedWriteEndsTheRequestAndIsKeptForTheScreen)
{
    // A read-only mount refuses writes even to a privileged user, which permission bits on a
    // folder would not. Mounting may not be allowed where the test runs, so the test is skipped
    // then.
    ScopedTmpfs folder(m_folder.Posix("Kelsu"), 96);
    if (!folder.IsMounted())
        GTEST_SKIP() << folder.Why();
    if (!folder.MakeReadOnly())
        GTEST_SKIP() << folder.Why();
    player->SetProfile(&profile);
    XPlayerUser::RequestProfileSave();
    EXPECT_LT(Flush(), 100);
    EXPECT_FALSE(XPlayerUser::IsProfileSavePending());
    // Taking the failure also clears it, so the second call answers false and one failed save is
    // reported once.
    EXPECT_TRUE(profile.TakeSaveFailure());
    EXPECT_FALSE(profile.TakeSaveFailure());
    // The progress steps report theirs the same way.
    ASSERT_TRUE(profile.StartStep(true, 0));
    // The step starts with success although the folder cannot be written: the failure comes out
    // while it is polled and is told through TakeSaveFailure, not through StartStep.
    int polls = 0;
    while (!profile.IsStepComplete() && polls < 100)
        ++polls;
    EXPECT_TRUE(profile.TakeSaveFailure());

    // Taking the mount away uncovers the ordinary folder beneath it, so the next save can be
    // written. The detach flag lets this work even if something still holds the mount.
    umount2(m_folder.Posix("Kelsu").c_str(), MNT_DETACH);
    XPlayerUser::RequestProfileSave();
    EXPECT_LT(Flush(), 100);
    EXPECT_FALSE(profile.TakeSaveFailure());
}

TEST_F(PlayerProfileSaveTest, ARequestWithNothingToWriteIsDropped)
{
    // No profile on the player, then a profile with nowhere to write: neither is waited for.
    for (const bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile ? "no user data" : "no profile");
        if (withProfile) {
            // The order of the two rounds matters: the first needs a player that has not been
            // given a profile, and this one gives it a profile that stays.
            profile.SetUserDataSystem(nullptr);
            player->SetProfile(&profile);
        }
        state.actions[2] = 9;
        XPlayerUser::RequestProfileSave();
        // The very first call already answers that the save is over, and the 9 stays in place:
        // with nothing written, the control set is not loaded again either.
        EXPECT_TRUE(XPlayerUser::FlushPendingProfileSave());
        EXPECT_FALSE(XPlayerUser::IsProfileSavePending());
        EXPECT_EQ(state.actions[2], 9);
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.Posix("Kelsu/Settings.dat")));
}

// The settings, awards and attack modes live in the block itself, while the experience and the
// completed entries belong to the owner. A test of the campaign slot therefore sets and checks its
// values on the owner, and a second block needs an owner of its own.
class ProfileSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path());
        system.AddStandardSlots();
        profile.SetUserDataSystem(&system);
        profile.SetOwner(&owner);
        profile.Initialize(true);
    }
    std::string File(const std::string& stem) const { return m_folder.Posix("Kelsu/" + stem); }
    std::string Read(const std::string& stem) const
    {
        // A file that cannot be opened reads as an empty string, the same as an empty file, so
        // tests check the size or the existence as well before they index into the result.
        std::ifstream in(File(stem), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& stem, const std::string& bytes) const
    {
        // The folder may not exist before the first save, so it is made here. The stream is a
        // temporary that closes at the end of the statement, which puts the bytes in the file
        // before a load looks for it.
        std::filesystem::create_directories(m_folder.Posix("Kelsu"));
        std::ofstream(File(stem), std::ios::binary) << bytes;
    }
    // Polls each step until it answers; counts the polls.
    static int SaveAll(XProfileData& block)
    {
        // Finishes one slot before it starts the next. With one busy answer for each slot the
        // count comes to 4.
        int polls = 0;
        for (int slot = 0; slot < XProfileData::SLOT_COUNT; ++slot) {
            block.StartSave(slot);
            bool ok = false;
            while (!block.FinishSave(&ok))
                ++polls;
            EXPECT_TRUE(ok) << "slot " << slot;
        }
        return polls;
    }
    static void Load(XProfileData& block, int slot)
    {
        // A load takes the same two polls whether the file is good, missing or refused, so this
        // does not tell them apart. Callers look at the refusal message for that.
        block.StartLoad(slot);
        int polls = 0;
        while (!block.FinishLoad())
            ++polls;
        EXPECT_EQ(polls, 1);   // the first poll does the work and answers "busy"
    }

    TempFolder m_folder;
    ScopedEnvironment m_environment;
    Win32UserDataSystem system;
    ProgressOwnerDouble owner;
    XProfileData profile;
};

TEST_F(ProfileSlotsTest, TheFourSlotsSaveAndLoadTheWholeBlock)
{
    profile.GetSettings() = Custom();
    owner.experience = 77.0f;
    owner.completed[9] = true;
    profile.GetAttackModes().StoreBestTime(2, 3, 45.0f);
    profile.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB)->AddProgress(1, false);
    EXPECT_EQ(SaveAll(profile), 4);
    // The sizes are those of the slots, not of their contents: the settings record is 196 bytes
    // inside a file of 5020.
    EXPECT_EQ(Read("Settings.dat").size(), 5020u);
    EXPECT_EQ(Read("Achievements.dat").size(), 8192u);
    EXPECT_EQ(Read("Attack Modes.dat").size(), 2048u);
    EXPECT_EQ(Read("Campaign Progress.dat").size(), 65536u);

    // The loading block gets an owner of its own, so the progress found there has come through the
    // files and not from the owner that was saved.
    ProgressOwnerDouble other;
    XProfileData loaded;
    loaded.SetUserDataSystem(&system);
    loaded.SetOwner(&other);
    loaded.Initialize(true);
    for (int slot = 0; slot < XProfileData::SLOT_COUNT; ++slot)
        Load(loaded, slot);
    EXPECT_TRUE(loaded.GetRefusalMessage().IsEmpty());
    EXPECT_EQ(loaded.GetSettings().musicVolume, 20);
    EXPECT_EQ(loaded.GetSettings().fieldOfView, 100);
    EXPECT_FLOAT_EQ(other.experience, 77.0f);
    EXPECT_TRUE(other.completed[9]);
    EXPECT_FLOAT_EQ(loaded.GetAttackModes().GetBestTime(2, 3), 45.0f);
    // Compared with the saved block rather than with a fixed answer, so the test holds whatever
    // amount of progress the award asks for.
    EXPECT_EQ(loaded.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB)->IsEarned(),
              profile.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB)->IsEarned());
}

// As the player's profile, the block answers the settings the player applies and runs the
// progress as three steps (campaign, awards, attack modes), each polled until complete; a second
// block reads the same progress back through the same steps. No step starts past the third or
// without a user-data system.
TEST_F(ProfileSlotsTest, ThePlayersViewAnswersTheSettingsAndStepsTheProgress)
{
    // The view is the same object seen through its base class, so changes made through the block
    // show in the view at once. The answers are asked for twice, with Custom and with the
    // defaults, so none of the flags can pass by being fixed.
    XPlayerProfile& view = profile;
    profile.GetSettings() = Custom();
    EXPECT_STREQ(view.GetProfileName(), "Player 1");
    profile.SetProfileName("Ann");
    EXPECT_STREQ(view.GetProfileName(), "Ann");
    EXPECT_EQ(view.GetHandPreference(), 0);
    EXPECT_EQ(view.GetControlSetId(), 6);
    EXPECT_EQ(view.GetLookSensitivity(), 33u);
    EXPECT_EQ(view.GetFieldOfView(), 100u);
    EXPECT_FALSE(view.IsVibrationOn());
    EXPECT_FALSE(view.IsScrollOn());
    EXPECT_FALSE(view.IsHandSwap());
    profile.GetSettings().SetDefaults();
    EXPECT_TRUE(view.IsVibrationOn());
    EXPECT_TRUE(view.IsHandSwap());
    EXPECT_EQ(view.GetFieldOfView(), 85u);

    owner.experience = 12.0f;
    owner.completed[3] = true;
    profile.GetAttackModes().StoreBestTime(1, 2, 30.0f);
    profile.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB)->AddProgress(1, false);
    // Indexed by step, in the order in which the steps run: campaign, awards, attack modes.
    const char* const stems[] = {"Campaign Progress.dat", "Achievements.dat", "Attack Modes.dat"};
    for (int step = 0; step < XPlayerProfile::kStepCount; ++step) {
        ASSERT_TRUE(view.StartStep(true, step)) << step;
        int polls = 0;
        while (!view.IsStepComplete())
            ++polls;
        EXPECT_EQ(polls, 1) << step;
        EXPECT_TRUE(std::filesystem::exists(File(stems[step]))) << step;
    }
    EXPECT_FALSE(std::filesystem::exists(File("Settings.dat")));   // the settings save apart
    // The steps run from 0 to 2, so 3 and -1 lie just past either end. A refused start leaves
    // nothing pending, which is why the completion test answers true and a caller that polls
    // anyway does not wait for ever.
    EXPECT_FALSE(view.StartStep(true, 3));
    EXPECT_FALSE(view.StartStep(false, -1));
    EXPECT_TRUE(view.IsStepComplete());   // nothing started: nothing to wait for

    ProgressOwnerDouble other;
    XProfileData loaded;
    loaded.SetUserDataSystem(&system);
    loaded.SetOwner(&other);
    loaded.Initialize(true);
    XPlayerProfile& loadedView = loaded;
    for (int step = 0; step < XPlayerProfile::kStepCount; ++step) {
        ASSERT_TRUE(loadedView.StartStep(false, step));
        while (!loadedView.IsStepComplete()) {
        }
    }
    EXPECT_FLOAT_EQ(other.experience, 12.0f);
    EXPECT_TRUE(other.completed[3]);
    EXPECT_FLOAT_EQ(loaded.GetAttackModes().GetBestTime(1, 2), 30.0f);
    // The display value is compared besides the earned state, as progress that has not yet earned
    // the award would show in that value alone.
    const XAward* saved = profile.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB);
    const XAward* read = loaded.GetAwards().FindAward(AWARD_ACHV_GREEN_THUMB);
    EXPECT_EQ(read->IsEarned(), saved->IsEarned());
    EXPECT_EQ(read->GetDisplayValue(), saved->GetDisplayValue());

    XProfileData alone;   // no user-data system anywhere
    // The block is given no system and the global pointer is emptied too. The pointer is shared by
    // the whole program, so it is put back as soon as the two calls are done.
    Win32UserDataSystem* const published = std::exchange(g_pUserDataSystem, nullptr);
    EXPECT_FALSE(static_cast<XPlayerProfile&>(alone).StartStep(true, 0));
    EXPECT_FALSE(static_cast<XPlayerProfile&>(alone).StartStep(false, 0));
    g_pUserDataSystem = published;
}

TEST_F(ProfileSlotsTest, AnOlderSettingsFileIsReadInItsLayoutAndSavedInTheNewOne)
{
    // An older file of 4096 bytes. The values are below 128 and stored low byte first, so setting
    // one character each is enough. Offsets are those of the older record: the scheme at 5 and the
    // first 32-bit value at 8.
    std::string old(4096, '\0');
    old[0] = 0;   // vibration off
    old[5] = 3;   // the scheme
    old[8] = 60;  // look sensitivity
    old[12] = 40; // effects volume
    old[16] = 50;
    old[20] = 60;
    Write("Settings.dat", old);
    Load(profile, XProfileData::SLOT_SETTINGS);
    EXPECT_TRUE(profile.IsOldSettings());
    EXPECT_EQ(profile.GetSettings().vibration, 0);
    EXPECT_EQ(profile.GetSettings().scheme, 3);
    EXPECT_EQ(profile.GetSettings().lookSensitivity, 60);
    EXPECT_EQ(profile.GetSettings().effectsVolume, 40);
    EXPECT_EQ(profile.GetSettings().fieldOfView, 85);
    // Although the file read was 4096 bytes, the slot has the new size, so the save below writes a
    // full file of 5020 bytes in the new layout.
    EXPECT_EQ(system.FindSlot(0)->m_nSize, 5020);

    profile.StartSave(XProfileData::SLOT_SETTINGS);
    while (!profile.FinishSave()) {
    }
    const std::string saved = Read("Settings.dat");
    ASSERT_EQ(saved.size(), 5020u);
    // In the older layout this byte held the look sensitivity, 60. A 3 here shows the record was
    // rearranged and not copied back as it was read.
    EXPECT_EQ(saved[8], 3);    // the scheme at its new place
    EXPECT_EQ(saved[28], 85);  // the field of view
}

TEST_F(ProfileSlotsTest, AMissingFileGivesTheDefaultsWithoutAMessage)
{
    // The block and the owner are first given values that differ from the defaults, so the values
    // checked below must have been reset by the load.
    profile.GetSettings() = Custom();
    owner.experience = 5.0f;
    profile.GetAttackModes().StoreBestTime(0, 1, 3.0f);
    for (int slot = 0; slot < XProfileData::SLOT_COUNT; ++slot)
        Load(profile, slot);
    EXPECT_TRUE(profile.GetRefusalMessage().IsEmpty());
    EXPECT_EQ(profile.GetSettings().musicVolume, 75);
    EXPECT_FLOAT_EQ(owner.experience, 0.0f);
    EXPECT_FLOAT_EQ(profile.GetAttackModes().GetBestTime(0, 1), 0.0f);
    // Loading a missing slot does not create its file; that is left to the next save.
    EXPECT_FALSE(std::filesystem::exists(File("Settings.dat")));
}

TEST_F(ProfileSlotsTest, ADamagedFileIsRefusedAndKeptBesideUnderANewName)
{
    // Saves good files first, so that the last three cases can each spoil a single byte of a real
    // one.
    SaveAll(profile);
    std::string campaign = Read("Campaign Progress.dat");
    campaign[0] = 9;   // version
    std::string flipped = Read("Campaign Progress.dat");
    flipped[5] ^= 0x10;   // the experience, still a fine value: only the check sees it
    std::string settings = Read("Settings.dat");
    // The saved effects volume is 75, and 50 is just as valid, so the range test passes and the
    // file's check has to catch the change.
    settings[16] = 50;   // a volume, in its range
    const struct {
        const char* stem;
        int slot;
        std::string bytes;
    } cases[] = {
        {"Settings.dat", XProfileData::SLOT_SETTINGS, std::string(100, '\1')},   // short
        {"Settings.dat", XProfileData::SLOT_SETTINGS, std::string(5020, '\x7f')},  // out of range
        {"Achievements.dat", XProfileData::SLOT_ACHIEVEMENTS, std::string(8192, '\3')},   // wrong count
        {"Attack Modes.dat", XProfileData::SLOT_ATTACK_MODES, std::string(2048, '\0')},   // wrong version
        {"Campaign Progress.dat", XProfileData::SLOT_CAMPAIGN, campaign},
        {"Campaign Progress.dat", XProfileData::SLOT_CAMPAIGN, flipped},
        {"Settings.dat", XProfileData::SLOT_SETTINGS, settings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // Several cases share a stem, so the kept files of the case before are cleared. Otherwise
        // .damaged2 would be taken already and the file would be moved to another name than the
        // one checked.
        std::filesystem::remove(File(std::string(c.stem) + ".damaged"));
        std::filesystem::remove(File(std::string(c.stem) + ".damaged2"));
        Write(std::string(c.stem) + ".damaged", "older keep");
        Write(c.stem, c.bytes);
        profile.ClearRefusalMessage();
        // Custom has a music volume of 20 and the owner an experience of 5, so the 75 and the 0
        // expected below show that a refusal falls back to the defaults and keeps nothing of the
        // state before.
        profile.GetSettings() = Custom();
        owner.experience = 5.0f;
        Load(profile, c.slot);
        EXPECT_FALSE(profile.GetRefusalMessage().IsEmpty());
        // Moved aside to a free name; the older kept file is left as it was.
        EXPECT_FALSE(std::filesystem::exists(File(c.stem)));
        EXPECT_EQ(Read(std::string(c.stem) + ".damaged2"), c.bytes);
        EXPECT_EQ(Read(std::string(c.stem) + ".damaged"), "older keep");
        if (c.slot == XProfileData::SLOT_SETTINGS) {
            EXPECT_EQ(profile.GetSettings().musicVolume, 75);
        }
        if (c.slot == XProfileData::SLOT_CAMPAIGN) {
            EXPECT_FLOAT_EQ(owner.experience, 0.0f);
        }
    }
}

TEST_F(ProfileSlotsTest, SavingTheSettingsWaitsAndMarksTheSaveDone)
{
    profile.GetSettings().musicVolume = 12;
    // Unlike StartSave, this call returns once the save is over, so the file can be read straight
    // away with no polling.
    EXPECT_TRUE(profile.SavePlayerSettings());
    EXPECT_TRUE(profile.IsSaveDone());
    EXPECT_EQ(XProfileData::GetPlayerBeingSaved(), &owner);
    const std::string saved = Read("Settings.dat");
    ASSERT_EQ(saved.size(), 5020u);
    EXPECT_EQ(saved[20], 12);

    // The file of the first save is removed first, so that its absence at the end shows that
    // nothing was written while saving the settings was switched off.
    std::filesystem::remove(File("Settings.dat"));
    profile.SetSettingsSaving(false);
    EXPECT_FALSE(profile.SavePlayerSettings());
    EXPECT_FALSE(std::filesystem::exists(File("Settings.dat")));
}

// Whatever lies at a slot's path, the load says what it found and the save that follows keeps
// every byte of a file the load could not read: beside it under a new name, or, when it cannot
// be moved, where it is, with the save refused.
TEST_F(ProfileSlotsTest, EachKindOfSlotFileIsLoadedThenSavedWithoutLosingAByte)
{
    XProfileData writer;
    writer.SetUserDataSystem(&system);
    writer.SetOwner(&owner);
    writer.Initialize(true);
    writer.GetSettings() = Custom();
    SaveAll(writer);
    const std::string valid = Read("Settings.dat");
    std::string flags = valid;
    flags[0] = '\xff';   // vibration
    flags[3] = '\x7f';   // the player's flag
    std::fill(flags.end() - 8, flags.end(), '\0');   // a file from before the check: only the range sees it
    const std::string campaign = Read("Campaign Progress.dat");
    // The bytes of the good files are held in memory by now, so the folder can go: each case
    // builds its own from nothing.
    std::filesystem::remove_all(m_folder.Posix("Kelsu"));

    // The two mode cases differ in the folder. Renaming a file needs write permission on its
    // folder and not on the file, so an unreadable file can be moved aside in a writable folder
    // but has to stay put in one of mode 0555.
    enum Kind { FILE, MODE_000, MODE_000_FIXED_FOLDER, FOLDER, DANGLING_LINK, FIFO };
    // The damaged campaign file keeps its full size, 70 + 65466 = 65536, so it is refused for its
    // contents and not for its length.
    const struct {
        const char* name;
        Kind kind;
        const char* stem;
        int slot;
        std::string bytes;
        const char* reason;   // null: read without a word
        bool savedOver;       // the save writes a new file at the path
    } cases[] = {
        {"valid", FILE, "Settings.dat", XProfileData::SLOT_SETTINGS, valid, nullptr, true},
        {"damaged", FILE, "Campaign Progress.dat", XProfileData::SLOT_CAMPAIGN, campaign.substr(0, 70) + std::string(65466, 'x'),
         "failed check", true},
        {"flag bytes out of range", FILE, "Settings.dat", XProfileData::SLOT_SETTINGS, flags, "setting flag out of range", true},
        {"unreadable by mode", MODE_000, "Settings.dat", XProfileData::SLOT_SETTINGS, valid, "cannot be opened", true},
        {"unreadable in a folder that keeps it", MODE_000_FIXED_FOLDER, "Campaign Progress.dat",
         XProfileData::SLOT_CAMPAIGN, campaign, "cannot be opened", false},
        {"a folder", FOLDER, "Attack Modes.dat", XProfileData::SLOT_ATTACK_MODES, "", "cannot be opened", true},
        {"a dangling link", DANGLING_LINK, "Achievements.dat", XProfileData::SLOT_ACHIEVEMENTS, "", "cannot be opened", true},
        {"a FIFO", FIFO, "Settings.dat", XProfileData::SLOT_SETTINGS, "", "cannot be opened", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_folder.Posix("Kelsu"));
        const std::string path = File(c.stem);
        switch (c.kind) {
        case FILE: Write(c.stem, c.bytes); break;
        case MODE_000:
        case MODE_000_FIXED_FOLDER:
            Write(c.stem, c.bytes);
            chmod(path.c_str(), 0);
            if (c.kind == MODE_000_FIXED_FOLDER)
                chmod(m_folder.Posix("Kelsu").c_str(), 0555);
            break;
        // The folder holds an entry, so the checks below can tell that it was moved whole and not
        // replaced by an empty one.
        case FOLDER: std::filesystem::create_directories(path + "/inside"); break;
        case DANGLING_LINK:
            std::filesystem::create_directories(m_folder.Posix("Kelsu"));
            std::filesystem::create_symlink(m_folder.Posix("nowhere"), path);
            break;
        case FIFO:
            std::filesystem::create_directories(m_folder.Posix("Kelsu"));
            // Opening a FIFO for reading normally blocks until a writer comes, and none comes
            // here. The load has to answer that it cannot be opened instead of waiting.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        }
        XProfileData block;
        block.SetUserDataSystem(&system);
        ProgressOwnerDouble player;
        block.SetOwner(&player);
        block.Initialize(true);
        bool saved = false;
        // The mode cases depend on permission bits, which a privileged user passes over, so both
        // the load and the save run inside this wrapper. They use the same block, because the save
        // has to know what its load could not read.
        WithoutFileOverride([&] {
            Load(block, c.slot);
            block.StartSave(c.slot);
            while (!block.FinishSave(&saved)) {
            }
        });
        // The folder may still be at 0555. Its write permission is given back before the checks
        // and before the next case removes it.
        chmod(m_folder.Posix("Kelsu").c_str(), 0755);
        char narrow[512];
        const std::string message = WideToMultiByte(narrow, block.GetRefusalMessage().GetText(), sizeof(narrow));
        if (!c.reason) {
            EXPECT_TRUE(message.empty()) << message;
            EXPECT_EQ(block.GetSettings().musicVolume, 20);
        } else {
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        EXPECT_EQ(saved, c.savedOver);
        std::error_code error;
        // Asks about the entry itself and does not follow links, so a link still standing at the
        // path would not pass for a regular file.
        const auto status = std::filesystem::symlink_status(path, error);
        if (c.savedOver) {
            EXPECT_TRUE(std::filesystem::is_regular_file(status));
            EXPECT_EQ(Read(c.stem).size(), static_cast<size_t>(system.FindSlot(c.slot)->m_nSize));
        }
        // What the load could not take still stands, byte for byte, where the message says.
        const std::string kept = c.reason ? (c.savedOver ? std::string(c.stem) + ".damaged" : c.stem) : "";
        if (!kept.empty()) {
            // A file of mode 0 keeps that mode when it is moved, so it has to be made readable
            // before its bytes can be compared.
            chmod(File(kept).c_str(), 0600);
            switch (c.kind) {
            case FOLDER: EXPECT_TRUE(std::filesystem::exists(File(kept) + "/inside")); break;
            case DANGLING_LINK: EXPECT_TRUE(std::filesystem::is_symlink(File(kept))); break;
            case FIFO: EXPECT_TRUE(std::filesystem::is_fifo(File(kept))); break;
            default: EXPECT_TRUE(Read(kept) == c.bytes) << kept << " lost its bytes"; break;
            }
        }
        // No temporary of the save is left beside the slot.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Posix("Kelsu")))
            EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
    }
}

// A save killed at each of its steps leaves the old slot or the new one whole, and the next
// start's load finds it, with no temporary left behind.
TEST_F(ProfileSlotsTest, ASaveKilledAtEachStepLeavesAWholeSlotAndNoTemporary)
{
    // The old file holds a music volume of 10 and the interrupted save carries 20, so the value
    // found afterwards tells which of the two files survived.
    profile.GetSettings().musicVolume = 10;
    SaveAll(profile);
    const std::string old = Read("Settings.dat");
    const struct {
        KillPoint point;
        int musicAfter;
    } cases[] = {
        {KillPoint::AfterTemporaryOpened, 10},
        {KillPoint::AfterFirstWrite, 10},
        {KillPoint::BeforeRename, 10},
        {KillPoint::AfterRename, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.point));
        // The last case leaves 20 in the slot, and any case may be followed by another, so the old
        // file is put back before each run.
        Write("Settings.dat", old);
        profile.GetSettings().musicVolume = 20;
        const KilledRun run = RunKilledAt(c.point, "Settings.dat.~", [&] {
            profile.StartSave(XProfileData::SLOT_SETTINGS);
            while (!profile.FinishSave()) {
            }
        });
        if (!run.traced)
            GTEST_SKIP() << "tracing a child process is not allowed here";
        ASSERT_TRUE(run.killed);
        bool leftTemporary = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Posix("Kelsu")))
            leftTemporary = leftTemporary || entry.path().filename().string().find(".~") != std::string::npos;
        // Confirms that the kill struck at the intended step: before the rename the temporary is
        // still there, and after it the temporary has become the slot itself.
        EXPECT_EQ(leftTemporary, c.point != KillPoint::AfterRename);

        // The next start.
        Win32UserDataSystem restarted;
        // A new system and a new block take nothing over from the killed save but the files. The
        // leftover temporary has to be gone by the end of this start and load.
        restarted.AddStandardSlots();
        XProfileData block;
        block.SetUserDataSystem(&restarted);
        block.SetOwner(&owner);
        block.Initialize(true);
        Load(block, XProfileData::SLOT_SETTINGS);
        EXPECT_TRUE(block.GetRefusalMessage().IsEmpty());
        EXPECT_EQ(block.GetSettings().musicVolume, c.musicAfter);
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Posix("Kelsu")))
            EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
    }
}

} // namespace
