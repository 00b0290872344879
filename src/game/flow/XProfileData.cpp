/*
 * Packs the four parts of a player's profile into fixed-size slots and reads them back. A save
 * goes from StartSave through FillSlot, which serializes the part and seals it, to the user-data
 * system, and FinishSave polls for the result. A load goes from StartLoad to FinishLoad, which
 * checks the seal, lets ReadPart decode the bytes and falls back to defaults on failure. StartStep
 * and IsStepComplete drive the same pairs for the progress. Only one pending slot, one saving slot
 * and one step kind are remembered, so an operation has to be finished before the next is started.
 */
#include "game/flow/XProfileData.h"

#include "audio/XGameSound.h"
#include "core/XFileBuffer.h"
#include "core/XFileSystem.h"
#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "core/XTrace.h"
#include "game/flow/Win32UserDataSystem.h"
#include "input/XControlMgrWin32.h"
#include "input/XControlSet.h"
#include "input/XControllerState.h"

#include <cstring>

namespace {

constexpr int32_t kDefaultVolume = 75;
constexpr int32_t kDefaultLookSensitivity = 50;
constexpr int32_t kDefaultFieldOfView = 85;
// These bounds decide whether a stored record is accepted: SettingsFault refuses the whole record
// over one value outside them, so narrowing them turns existing settings files into refused ones.
constexpr int32_t kMinFieldOfView = 65;
constexpr int32_t kMaxFieldOfView = 120;
constexpr int32_t kSchemeCount = 7;

// This table and the next two are indexed by Slot, so their order has to follow the enum. The keys
// name the slots when the caller gives no names, kSlotFiles only words the messages, and
// kSlotSizes sets how many bytes are saved and loaded.
const char* const kSlotKeys[XProfileData::SLOT_COUNT] = {"UserDataName0", "UserDataName1", "UserDataName2",
                                                          "UserDataName3"};
const char* const kSlotFiles[XProfileData::SLOT_COUNT] = {"Settings", "Achievements", "Attack Modes",
                                                           "Campaign Progress"};
const int kSlotSizes[XProfileData::SLOT_COUNT] = {XProfileData::kSettingsSlotSize,
                                                  XProfileData::kAchievementsSlotSize,
                                                  XProfileData::kAttackModesSlotSize, XProfileData::kCampaignSlotSize};

// The last 8 bytes of a slot, zero padding in older files, hold "QCK1" and the checksum of
// everything before them. A slot whose trailer is all zero predates the check and is taken.
constexpr uint8_t kCheckMagic[4] = {'Q', 'C', 'K', '1'};
constexpr size_t kTrailerSize = 8;

// Leaves out the trailer, so the sum can be stored in the very buffer it covers. The length has to
// be at least 8, or the unsigned subtraction wraps to a huge count; CheckSlot tests that first,
// and FillSlot seals only buffers of the fixed slot sizes.
uint32_t SlotChecksum(const uint8_t* bytes, size_t length)
{
    return ComputeChecksum(bytes, length - kTrailerSize);
}

// Has to run after the last change to the slot's content. In a settings slot of 5020 bytes the
// mark goes to bytes 5012 to 5015 and the sum of bytes 0 to 5011 to bytes 5016 to 5019, lowest
// byte first: a sum of 0x11223344 is stored as 44 33 22 11.
void SealSlot(uint8_t* bytes, size_t length)
{
    std::memcpy(bytes + length - kTrailerSize, kCheckMagic, sizeof(kCheckMagic));
    const uint32_t sum = SlotChecksum(bytes, length);
    for (int i = 0; i < 4; ++i)
        bytes[length - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
}

bool CheckSlot(const uint8_t* bytes, size_t length, const char** why)
{
    // No room for a trailer means nothing to check here; whether the bytes are enough for the part
    // is left to ReadPart.
    if (length < kTrailerSize)
        return true;
    const uint8_t* trailer = bytes + length - kTrailerSize;
    static const uint8_t kNone[kTrailerSize] = {};
    if (!std::memcmp(trailer, kNone, kTrailerSize))
        return true;
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(trailer[4 + i]) << (8 * i);
    // Mark and sum both have to match. The sum does not cover the mark, so a damaged mark is
    // caught only by this comparison.
    if (!std::memcmp(trailer, kCheckMagic, sizeof(kCheckMagic)) && stored == SlotChecksum(bytes, length))
        return true;
    *why = "failed check";
    return false;
}

int32_t Get32(const uint8_t* bytes, size_t offset)
{
    // Each byte is widened to uint32_t before its shift, since a byte of 0x80 or more shifted by
    // 24 as an int would reach the sign bit. FF FF FF FF comes back as -1, which the range checks
    // then refuse.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                                static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

void Put32(uint8_t* bytes, size_t offset, int32_t value)
{
    // Shifting an unsigned copy and storing byte by byte keeps the file's order independent of the
    // machine, for negative values too. 85 becomes 55 00 00 00.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

bool InRange(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

bool AllZero(const int32_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (values[i] != 0)
            return false;
    return true;
}

// The first value of the record out of its range, or null; both layouts share the checks.
const char* SettingsFault(const XProfileSettings& s)
{
    // A flag byte above 1 counts as damage. The scheme is a byte as well but has its own limit, 0
    // to 6, and is tested separately.
    const uint8_t flags[] = {s.vibration, s.invertX, s.invertY, s.playerFlag,
                             s.dpadLayout, s.glow, s.refraction, s.scroll};
    for (uint8_t flag : flags)
        if (flag > 1)
            return "setting flag out of range";
    if (s.scheme >= kSchemeCount)
        return "controller scheme out of range";
    if (!InRange(s.lookSensitivity, 0, 100))
        return "look sensitivity out of range";
    if (!InRange(s.effectsVolume, 0, 100) || !InRange(s.musicVolume, 0, 100) || !InRange(s.voiceVolume, 0, 100))
        return "volume out of range";
    if (!InRange(s.fieldOfView, kMinFieldOfView, kMaxFieldOfView))
        return "field of view out of range";
    // A single 0 is a valid control here; only an array that is 0 throughout counts as no
    // assignment.
    for (int32_t control : s.gamepad)
        if (!InRange(control, 0, XGAMEPAD_CONTROL_COUNT - 1))
            return "gamepad control out of range";
    for (int32_t key : s.keyboard)
        if (!InRange(key, 0, kBindingMouseMiddle))
            return "key out of range";
    return nullptr;
}

// Turns the fault text into a yes or no. 'why' may be null, and it is left untouched when the
// record passes.
bool CheckSettings(const XProfileSettings& s, const char** why)
{
    const char* reason = SettingsFault(s);
    if (reason && why)
        *why = reason;
    return reason == nullptr;
}

} // namespace

// --- the settings record ---

void XProfileSettings::SetDefaults()
{
    vibration = 1;
    invertX = 0;
    invertY = 0;
    playerFlag = 1;
    dpadLayout = 1;
    glow = 1;
    refraction = 1;
    scroll = 1;
    scheme = 0;
    lookSensitivity = kDefaultLookSensitivity;
    ResetVolumes();
    fieldOfView = kDefaultFieldOfView;
    std::memset(gamepad, 0, sizeof(gamepad));
    std::memset(keyboard, 0, sizeof(keyboard));
}

void XProfileSettings::ResetControlPart()
{
    vibration = 1;
    invertX = 0;
    invertY = 0;
    playerFlag = 1;
    dpadLayout = 1;
    scroll = 1;
    scheme = 0;
    lookSensitivity = kDefaultLookSensitivity;
    // Zeros mean that the profile has no assignment of its own. ApplyControls skips such an array,
    // so clearing it does not bring live bindings back; ResetControlSettings asks the control
    // manager for that.
    std::memset(gamepad, 0, sizeof(gamepad));
    std::memset(keyboard, 0, sizeof(keyboard));
}

void XProfileSettings::ResetDisplayPart()
{
    fieldOfView = kDefaultFieldOfView;
    glow = 1;
    refraction = 1;
}

void XProfileSettings::ResetVolumes()
{
    effectsVolume = musicVolume = voiceVolume = kDefaultVolume;
}

bool XProfileSettings::AreVolumesDefault() const
{
    return effectsVolume == kDefaultVolume && musicVolume == kDefaultVolume && voiceVolume == kDefaultVolume;
}

bool XProfileSettings::IsGamepadAssignmentEmpty() const
{
    return AllZero(gamepad, kGamepadCount);
}

bool XProfileSettings::IsKeyboardAssignmentEmpty() const
{
    return AllZero(keyboard, kKeyboardCount);
}

void XProfileSettings::Write(uint8_t (&bytes)[kStoredSize]) const
{
    // The nine flag bytes end at byte 8 and the first number starts at byte 12. Clearing the array
    // first keeps leftovers of the caller's memory out of bytes 9 to 11, and so out of the file
    // and its checksum.
    std::memset(bytes, 0, sizeof(bytes));
    const uint8_t flags[] = {vibration, invertX, invertY, playerFlag, dpadLayout, glow, refraction, scroll, scheme};
    std::memcpy(bytes, flags, sizeof(flags));
    Put32(bytes, 12, lookSensitivity);
    Put32(bytes, 16, effectsVolume);
    Put32(bytes, 20, musicVolume);
    Put32(bytes, 24, voiceVolume);
    Put32(bytes, 28, fieldOfView);
    // The two arrays fill the rest without a gap: 13 gamepad values take bytes 32 to 83 and 28
    // keys take bytes 84 to 195, which gives the 196 of kStoredSize. Changing a count shifts what
    // follows and breaks the match with stored files.
    for (int i = 0; i < kGamepadCount; ++i)
        Put32(bytes, 32 + 4 * i, gamepad[i]);
    for (int i = 0; i < kKeyboardCount; ++i)
        Put32(bytes, 84 + 4 * i, keyboard[i]);
}

bool XProfileSettings::Read(const uint8_t* bytes, size_t length, const char** why)
{
    // Longer input is fine: FinishLoad passes the whole slot, and only its first 196 bytes are
    // decoded.
    if (!bytes || length < kStoredSize) {
        if (why)
            *why = "record too short";
        return false;
    }
    // This local starts uninitialized, so every field has to be assigned before CheckSettings
    // looks at it. It replaces the current record only after the check, which leaves the old
    // values whole when one is refused.
    XProfileSettings read;
    read.vibration = bytes[0];
    read.invertX = bytes[1];
    read.invertY = bytes[2];
    read.playerFlag = bytes[3];
    read.dpadLayout = bytes[4];
    read.glow = bytes[5];
    read.refraction = bytes[6];
    read.scroll = bytes[7];
    read.scheme = bytes[8];
    read.lookSensitivity = Get32(bytes, 12);
    read.effectsVolume = Get32(bytes, 16);
    read.musicVolume = Get32(bytes, 20);
    read.voiceVolume = Get32(bytes, 24);
    read.fieldOfView = Get32(bytes, 28);
    for (int i = 0; i < kGamepadCount; ++i)
        read.gamepad[i] = Get32(bytes, 32 + 4 * i);
    for (int i = 0; i < kKeyboardCount; ++i)
        read.keyboard[i] = Get32(bytes, 84 + 4 * i);
    if (!CheckSettings(read, why))
        return false;
    *this = read;
    return true;
}

// The older layout has six flag bytes, starts its numbers at byte 8 and has no field of view. Its
// arrays therefore sit 8 bytes earlier than in Read: the gamepad at 24 instead of 32, the keyboard
// at 76 instead of 84, ending at 188.
bool XProfileSettings::ReadOld(const uint8_t* bytes, size_t length, const char** why)
{
    if (!bytes || length < kOldStoredSize) {
        if (why)
            *why = "record too short";
        return false;
    }
    // What the older record lacks keeps its default, whatever this record held before.
    XProfileSettings read;
    read.SetDefaults();
    read.vibration = bytes[0];
    read.invertX = bytes[1];
    read.invertY = bytes[2];
    read.playerFlag = bytes[3];
    read.dpadLayout = bytes[4];
    read.scheme = bytes[5];
    read.lookSensitivity = Get32(bytes, 8);
    read.effectsVolume = Get32(bytes, 12);
    read.musicVolume = Get32(bytes, 16);
    read.voiceVolume = Get32(bytes, 20);
    for (int i = 0; i < kGamepadCount; ++i)
        read.gamepad[i] = Get32(bytes, 24 + 4 * i);
    for (int i = 0; i < kKeyboardCount; ++i)
        read.keyboard[i] = Get32(bytes, 76 + 4 * i);
    if (!CheckSettings(read, why))
        return false;
    *this = read;
    return true;
}

// --- the profile block ---

XProfileData::XProfileData()
{
    m_Settings.SetDefaults();
    m_Awards.CreateAwards(nullptr);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        m_SlotNames[slot] = MultiByteToWideString(kSlotKeys[slot], CP_THREAD_ACP);
}

XProfileData::~XProfileData() = default;

// Both progress parts get the same owner, and SavePlayerSettings publishes it as the player being
// saved. The block keeps a bare pointer and does not delete it.
void XProfileData::SetOwner(XProgressOwner* owner)
{
    m_pOwner = owner;
    m_SinglePlayer.SetOwner(owner);
    m_AttackModes.SetOwner(owner);
}

void XProfileData::SetInput(XControlMgrWin32* controls, XControllerState* state)
{
    m_pControls = controls;
    m_pControllerState = state;
}

// Chosen anew at each use: a system given to the block wins, and the global one may be published
// after the block was built. The result can be null, which the callers have to test.
Win32UserDataSystem* XProfileData::UserData() const
{
    return m_pUserData ? m_pUserData : g_pUserDataSystem;
}

XControlMgrWin32* XProfileData::Controls() const
{
    return m_pControls ? m_pControls : g_pControlMgr;
}

const XWString& XProfileData::GetSlotName(int slot) const
{
    // An unknown slot answers with the name of slot 0 instead of reading past the array.
    return m_SlotNames[slot >= 0 && slot < SLOT_COUNT ? slot : 0];
}

// When 'names' is not null it has to point to four strings, one for each slot. A pending load, the
// step kind, the save-failure flag and the refusal message are not touched, so this does not
// cancel an operation under way.
void XProfileData::Initialize(bool settingsSaving, const XWString* names)
{
    m_nSaveState = 0;
    m_bSettingsSaving = settingsSaving;
    ResetSettings();
    m_SinglePlayer.ResetProgress();
    m_AttackModes.Clear();
    for (int i = 0; i < m_Awards.GetAwardCount(); ++i)
        m_Awards.GetAward(i)->Reset(true);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        m_SlotNames[slot] = names ? names[slot] : MultiByteToWideString(kSlotKeys[slot], CP_THREAD_ACP);
}

void XProfileData::ResetSettings()
{
    m_Settings.SetDefaults();
    if (XControlMgrWin32* controls = Controls())
        controls->RestoreDefaults();
}

void XProfileData::ResetControlSettings()
{
    m_Settings.ResetControlPart();
    if (XControlMgrWin32* controls = Controls())
        controls->RestoreDefaults();
}

bool XProfileData::IsControlAssignmentDefault(const XControlSet* defaultSet) const
{
    XControlMgrWin32* controls = Controls();
    if (controls && controls->HasGamepad()) {
        if (m_Settings.IsGamepadAssignmentEmpty())
            return true;
        // Without a set to compare with, a stored assignment cannot be shown to be the default, so
        // the answer is no.
        if (!defaultSet)
            return false;
        // Actions 0 and 1 stay out of the comparison although ApplyControls binds them too; a
        // difference in those two alone still answers true.
        for (int action = 2; action < XProfileSettings::kGamepadCount; ++action)
            if (m_Settings.gamepad[action] != defaultSet->GetControl(action))
                return false;
        return true;
    }
    if (m_Settings.IsKeyboardAssignmentEmpty())
        return true;
    // Index 0 of the keyboard array belongs to action 2, so index 27 is compared with the default
    // of action 29.
    for (int i = 0; i < XProfileSettings::kKeyboardCount; ++i)
        if (m_Settings.keyboard[i] != DefaultBindingOfSlot(XProfileSettings::kFirstKeyAction + i))
            return false;
    return true;
}

void XProfileData::ApplyControls()
{
    XControlMgrWin32* controls = Controls();
    XControllerState* state = m_pControllerState;
    // A state given through SetInput wins; otherwise the control manager's state 0 takes the
    // gamepad assignment. With neither, only that half is skipped.
    if (!state && controls)
        state = controls->GetControllerState(0);
    // An empty array must not be applied: it would bind control 0 to all 13 actions instead of
    // leaving the defaults.
    if (state && !m_Settings.IsGamepadAssignmentEmpty())
        for (int action = 0; action < XProfileSettings::kGamepadCount; ++action)
            state->SetActionControl(action, m_Settings.gamepad[action]);
    if (controls && !m_Settings.IsKeyboardAssignmentEmpty())
        for (int i = 0; i < XProfileSettings::kKeyboardCount; ++i)
            controls->SetBinding(XProfileSettings::kFirstKeyAction + i, m_Settings.keyboard[i]);
}

void XProfileData::ApplyVolumes() const
{
    if (!g_pGameSound)
        return;
    XSoundVolumeOptions volumes;
    volumes.m_effectsVolume = static_cast<uint32_t>(m_Settings.effectsVolume);
    volumes.m_musicVolume = static_cast<uint32_t>(m_Settings.musicVolume);
    volumes.m_voiceVolume = static_cast<uint32_t>(m_Settings.voiceVolume);
    g_pGameSound->ApplyVolumeSettings(volumes);
}

// --- saves and loads ---

bool XProfileData::FillSlot(int slot, TArray<uint8_t>& bytes)
{
    bytes.SetSize(kSlotSizes[slot]);
    // The padding is part of what the checksum covers, so it has to be zeroed before the record is
    // copied in and the slot is sealed.
    std::memset(bytes.GetData(), 0, static_cast<size_t>(bytes.GetCount()));
    if (slot == SLOT_SETTINGS) {
        uint8_t record[XProfileSettings::kStoredSize];
        m_Settings.Write(record);
        std::memcpy(bytes.GetData(), record, sizeof(record));
    } else {
        XFileBuffer buffer;
        if (slot == SLOT_ACHIEVEMENTS)
            m_Awards.Save(buffer);
        else if (slot == SLOT_ATTACK_MODES)
            m_AttackModes.Write(buffer);
        else
            m_SinglePlayer.Write(buffer);
        const size_t written = buffer.GetPosition();
        // The record must leave the trailer free, since SealSlot would overwrite its end. An
        // attack-mode slot of 2048 bytes takes a record of up to 2040 bytes; 2041 is refused and
        // nothing is sent to be saved.
        if (written > static_cast<size_t>(bytes.GetCount()) - kTrailerSize)
            return false;
        std::memcpy(bytes.GetData(), buffer.GetBuffer(), written);
    }
    SealSlot(bytes.GetData(), static_cast<size_t>(bytes.GetCount()));
    return true;
}

bool XProfileData::StartSave(int slot)
{
    Win32UserDataSystem* system = UserData();
    // A block without user data (a tool's, a test's) keeps nothing: no save is asked of it.
    if (!system || slot < 0 || slot >= SLOT_COUNT)
        return false;
    // Kept for FinishSave, because Poll does not say which slot its result belongs to.
    m_nSavingSlot = slot;
    TArray<uint8_t> bytes;
    if (!FillSlot(slot, bytes)) {
        ReportSaveFailure(slot, "", "the record is larger than its slot");
        return false;
    }
    system->SetSlotSize(slot, kSlotSizes[slot]);
    system->Save(m_SlotNames[slot].GetText(), slot, bytes.GetData());
    return true;
}

// Polls once and returns at once, so it is called again until it answers true. That answer means
// the save is over, not that it worked; 'succeeded' or TakeSaveFailure tells that. A missing
// user-data system counts as a failure, which keeps the caller from waiting forever.
bool XProfileData::FinishSave(bool* succeeded)
{
    Win32UserDataSystem* system = UserData();
    const int result = system ? system->Poll() : UserDataSystem::POLL_FAILED;
    if (result == UserDataSystem::POLL_BUSY)
        return false;
    const bool saved = result == UserDataSystem::POLL_SUCCEEDED;
    if (!saved) {
        XString path, why;
        if (!system || !system->GetFailure(path, why))
            why = "it did not complete";
        ReportSaveFailure(m_nSavingSlot, path.GetText(), why.GetText());
    }
    if (succeeded)
        *succeeded = saved;
    return true;
}

// Shared by saves that could not start, failed while polled or failed in SavePlayerSettings. An
// empty path gives the shorter message, as for a record too large for its slot, where no file was
// involved yet.
void XProfileData::ReportSaveFailure(int slot, const char* path, const char* why)
{
    m_bSaveFailed = true;
    const char* name = slot >= 0 && slot < SLOT_COUNT ? kSlotFiles[slot] : "profile";
    if (path && *path)
        TraceError("the %s could not be saved to \"%s\": %s", name, path, why);
    else
        TraceError("the %s could not be saved: %s", name, why);
}

// Reading clears the flag, so several failures since the last call are reported as one.
bool XProfileData::TakeSaveFailure()
{
    const bool failed = m_bSaveFailed;
    m_bSaveFailed = false;
    return failed;
}

// Any earlier pending load is forgotten first, so after a refused start FinishLoad answers true at
// once and changes no part.
bool XProfileData::StartLoad(int slot)
{
    Win32UserDataSystem* system = UserData();
    m_nPendingSlot = -1;
    m_PendingBuffer.Clear();
    if (!system || slot < 0 || slot >= SLOT_COUNT)
        return false;
    int size = kSlotSizes[slot];
    if (slot == SLOT_SETTINGS || slot == SLOT_ACHIEVEMENTS) {
        // The layout is recognized by file size alone: exactly 4096 bytes means the older one. The
        // flag is set anew on every load, and the settings flag later picks ReadOld over Read.
        // Other slots have a single size.
        const bool old = system->GetSlotFileSize(slot, m_SlotNames[slot].GetText()) == kOldSlotSize;
        (slot == SLOT_SETTINGS ? m_bOldSettings : m_bOldAchievements) = old;
        if (old)
            size = kOldSlotSize;
    }
    system->SetSlotSize(slot, size);
    m_PendingBuffer.SetSize(size);
    m_nPendingSlot = slot;
    // The load fills m_PendingBuffer, which FinishLoad reads once Poll reports success; until then
    // the buffer must not be resized or cleared.
    system->Load(m_SlotNames[slot].GetText(), slot, m_PendingBuffer.GetData(), 0);
    return true;
}

// Runs after CheckSlot accepted the bytes. The slot number was already checked by StartLoad, so
// the default case can only be the campaign. 'why' must not be null here, because the awards
// branch writes it without a test.
bool XProfileData::ReadPart(int slot, const uint8_t* bytes, size_t length, const char** why)
{
    switch (slot) {
    case SLOT_SETTINGS:
        return m_bOldSettings ? m_Settings.ReadOld(bytes, length, why) : m_Settings.Read(bytes, length, why);
    case SLOT_ACHIEVEMENTS: {
        XFileBuffer buffer;
        buffer.OpenMemory(const_cast<uint8_t*>(bytes), length);
        if (m_Awards.Load(buffer))
            return true;
        *why = "wrong award count or record too short";
        return false;
    }
    case SLOT_ATTACK_MODES: {
        XFileBuffer buffer;
        buffer.OpenMemory(const_cast<uint8_t*>(bytes), length);
        return m_AttackModes.Read(buffer, why);
    }
    default: {
        XFileBuffer buffer;
        buffer.OpenMemory(const_cast<uint8_t*>(bytes), length);
        return m_SinglePlayer.Read(buffer, why);
    }
    }
}

void XProfileData::ResetPart(int slot)
{
    switch (slot) {
    case SLOT_SETTINGS: ResetSettings(); break;
    case SLOT_ATTACK_MODES: m_AttackModes.Clear(); break;
    case SLOT_CAMPAIGN: m_SinglePlayer.ResetProgress(); break;
    default: break;   // a missing award record leaves the awards as they are
    }
}

// Handles a file that exists but cannot be used, and has to come before any later save to that
// slot, which could otherwise replace the player's data. The text goes to the trace and to
// m_strRefusal, where a second refusal replaces the first.
void XProfileData::Refuse(int slot, const char* why)
{
    XString keptAs;
    Win32UserDataSystem* system = UserData();
    const bool kept = system && system->SetAsideSlotFile(slot, m_SlotNames[slot].GetText(), keptAs);
    XString message;
    if (kept) {
        message.Format("The saved %s could not be read (%s). It was kept as \"%s\" and the defaults are used.",
                       kSlotFiles[slot], why, keptAs.GetText());
    } else {
        // It could not be moved aside either: it stays where it is and no save replaces it.
        if (system)
            system->HoldSlot(slot);
        message.Format("The saved %s could not be read (%s). It was left as it is, the defaults are used "
                       "and they are not saved over it.",
                       kSlotFiles[slot], why);
    }
    TraceMessage("%s", message.GetText());
    m_strRefusal = MultiByteToWideString(message.GetText(), CP_THREAD_ACP);
}

// Answers false only while the system is busy. Otherwise the load ends here in one of three ways:
// the part is read, the file is refused and defaults apply, or there is no file and defaults apply
// without a message. With no load pending it answers true and does nothing.
bool XProfileData::FinishLoad()
{
    Win32UserDataSystem* system = UserData();
    const int slot = m_nPendingSlot;
    if (slot < 0)
        return true;
    const int result = system ? system->Poll() : UserDataSystem::POLL_FAILED;
    if (result == UserDataSystem::POLL_BUSY)
        return false;
    // CheckSlot or ReadPart replaces this text when it knows a better reason; it stands if the
    // reader gives none.
    const char* why = "unreadable";
    bool read = false;
    if (result == UserDataSystem::POLL_SUCCEEDED) {
        const size_t length = static_cast<size_t>(m_PendingBuffer.GetCount());
        // The order matters: a slot with a failed check never reaches ReadPart, so damaged bytes
        // cannot get into the part.
        read = CheckSlot(m_PendingBuffer.GetData(), length, &why) &&
               ReadPart(slot, m_PendingBuffer.GetData(), length, &why);
    } else {
        // A failed load does not tell a new profile from a damaged file, so the file's size
        // decides. From here on a null 'why' means there is no file and nothing to refuse.
        const int64_t size = system ? system->GetSlotFileSize(slot, m_SlotNames[slot].GetText())
                                    : Win32UserDataSystem::SLOT_FILE_MISSING;
        if (size >= 0)
            why = "file too short";   // there, but the load could not take a whole slot from it
        else if (size == Win32UserDataSystem::SLOT_FILE_UNREADABLE)
            why = "the file cannot be opened";   // there all the same: never taken for a new profile
        else
            why = nullptr;   // no file yet: a new profile
    }
    if (read) {
        // Stored settings do nothing by themselves; the bindings and volumes have to be handed to
        // the input and sound managers. The other parts need no such step.
        if (slot == SLOT_SETTINGS) {
            ApplyControls();
            ApplyVolumes();
        }
    } else {
        if (why) {
            Refuse(slot, why);
            // ResetPart leaves the awards alone, which suits a missing file. After a refused one
            // they have to be put back here.
            if (slot == SLOT_ACHIEVEMENTS)
                for (int i = 0; i < m_Awards.GetAwardCount(); ++i)
                    m_Awards.GetAward(i)->Reset(true);
        }
        ResetPart(slot);
    }
    // StartLoad may have lowered the size to 4096 for an older file. It goes back to the current
    // size here, so an older file does not leave its size behind.
    if (system && (slot == SLOT_SETTINGS || slot == SLOT_ACHIEVEMENTS))
        system->SetSlotSize(slot, kSlotSizes[slot]);
    m_PendingBuffer.Clear();
    m_nPendingSlot = -1;
    return true;
}

// Unlike StartSave this blocks until the result is known, so no FinishSave follows. It answers
// false without reporting a failure when settings saving is off or there is no user-data system.
bool XProfileData::SavePlayerSettings()
{
    Win32UserDataSystem* system = UserData();
    if (!m_bSettingsSaving || !system)
        return false;
    m_bSaveDone = false;
    s_pPlayerBeingSaved = m_pOwner;
    TArray<uint8_t> bytes;
    // The settings record has a fixed 196 bytes in a slot of 5020, so this call cannot run out of
    // room, and its result is not needed.
    FillSlot(SLOT_SETTINGS, bytes);
    system->SetSlotSize(SLOT_SETTINGS, kSettingsSlotSize);
    const bool saved = system->SaveAndWait(m_SlotNames[SLOT_SETTINGS].GetText(), SLOT_SETTINGS, bytes.GetData());
    // Done means that the wait is over, so it is set after a failed save too; the return value
    // tells the two apart.
    m_bSaveDone = true;
    if (!saved) {
        XString path, why;
        if (!system->GetFailure(path, why))
            why = "it did not complete";
        ReportSaveFailure(SLOT_SETTINGS, path.GetText(), why.GetText());
    }
    return saved;
}

// --- the player's view ---

const char* XProfileData::GetProfileName() const
{
    // A block without a profile yet answers as the player's own name would.
    return m_strName.IsEmpty() ? kDefaultName : m_strName.GetText();
}

uint32_t XProfileData::GetLookSensitivity() const
{
    // GetSettings hands out a writable record, so a value may not have passed Read's range check.
    // The clamp keeps the answer within 0 to 100.
    return static_cast<uint32_t>(std::clamp(m_Settings.lookSensitivity, 0, 100));
}

uint32_t XProfileData::GetFieldOfView() const
{
    // A negative value would turn into a huge unsigned one, -1 into 4294967295. Only the lower end
    // is held; the limits 65 and 120 are applied when a record is read.
    return static_cast<uint32_t>(std::max(m_Settings.fieldOfView, 0));
}

// Steps 0, 1 and 2 give slots 3, 1 and 2, so a step number must not be used as a slot number.
int XProfileData::GetStepSlot(int step)
{
    // The order the progress save writes them in.
    static constexpr int kStepSlots[kStepCount] = {SLOT_CAMPAIGN, SLOT_ACHIEVEMENTS, SLOT_ATTACK_MODES};
    return step >= 0 && step < kStepCount ? kStepSlots[step] : -1;
}

bool XProfileData::StartStep(bool save, int step)
{
    const int slot = GetStepSlot(step);
    // Cleared before the start is tried, so that after a failed one IsStepComplete answers true
    // and the caller does not wait for something that never began.
    m_nStepKind = 0;
    if (slot < 0 || !(save ? StartSave(slot) : StartLoad(slot)))
        return false;
    m_nStepKind = save ? 1 : 2;
    return true;
}

bool XProfileData::IsStepComplete()
{
    if (m_nStepKind == 0)
        return true;
    // The step kind decides which finishing call is polled. Both answer true on failure as well,
    // so a complete step is not proof of success; TakeSaveFailure and GetRefusalMessage hold the
    // outcome.
    if (!(m_nStepKind == 1 ? FinishSave() : FinishLoad()))
        return false;
    m_nStepKind = 0;
    return true;
}
