#pragma once
// XProfileData, the profile block the local player holds: its settings record, campaign
// progress, attack-mode results and awards, each stored in one of the four user-data slots
// through g_pUserDataSystem (or the system given to it). A caller starts a slot's save or load
// and then calls the finishing step from its update until it reports done.
//
// The last 8 bytes of each slot, zero in older files, hold a check of the rest. A slot file
// that is there but does not read (too short, a wrong version or count, a value out of its
// range, a failed check) is refused: it is moved aside under a new name (never overwritten), the
// defaults of that part apply in memory, and GetRefusalMessage says what happened until the
// next refusal or ClearRefusalMessage. A missing file gives the defaults without a message.
//
// As the local player's XPlayerProfile it answers the settings the player applies and runs the
// progress as three steps: the campaign progress, the awards, the attack-mode results. The
// record keeps no hand: the player holds the gun in its right hand, and settings byte 3 is its
// hand-swap flag. Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "game/actors/XPlayerProfile.h"
#include "game/flow/XAttackModeDataMgr.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XSinglePlayerDataMgr.h"

#include <cstddef>
#include <cstdint>

class Win32UserDataSystem;
class XControlMgrWin32;
class XControlSet;
struct XControllerState;

// The 196-byte settings record ("Settings" slot), little-endian.
struct XProfileSettings {
    static constexpr size_t kStoredSize = 196;
    static constexpr size_t kOldStoredSize = 188;
    static constexpr int kGamepadCount = 13;    // the actions' gamepad controls
    static constexpr int kKeyboardCount = 28;   // the keys of actions 2 to 29
    static constexpr int kFirstKeyAction = 2;

    uint8_t vibration;
    uint8_t invertX;
    uint8_t invertY;
    uint8_t playerFlag;   // the player's own
    uint8_t dpadLayout;
    uint8_t glow;
    uint8_t refraction;
    uint8_t scroll;
    uint8_t scheme;
    int32_t lookSensitivity;
    int32_t effectsVolume;   // percent
    int32_t musicVolume;
    int32_t voiceVolume;
    int32_t fieldOfView;
    int32_t gamepad[kGamepadCount];     // all 0: the defaults stay
    int32_t keyboard[kKeyboardCount];   // all 0: the defaults stay

    void SetDefaults();
    // partial defaults for the option screens
    void ResetControlPart();   // bytes 0-4, 7, 8, look sensitivity, both assignments
    void ResetDisplayPart();   // field of view, glow, refraction
    void ResetVolumes();
    bool AreVolumesDefault() const;
    bool IsGamepadAssignmentEmpty() const;
    bool IsKeyboardAssignmentEmpty() const;

    void Write(uint8_t (&bytes)[kStoredSize]) const;
    // The record, or the older 188-byte one (which leaves glow, refraction, scroll and the
    // field of view at their defaults). False, and nothing changed, for a value out of its
    // range; 'why' says which.
    bool Read(const uint8_t* bytes, size_t length, const char** why = nullptr);
    bool ReadOld(const uint8_t* bytes, size_t length, const char** why = nullptr);
};

class XProfileData : public XPlayerProfile {
public:
    enum Slot { SLOT_SETTINGS = 0, SLOT_ACHIEVEMENTS = 1, SLOT_ATTACK_MODES = 2, SLOT_CAMPAIGN = 3, SLOT_COUNT = 4 };
    static constexpr int kSettingsSlotSize = 5020;
    static constexpr int kAchievementsSlotSize = 8192;
    static constexpr int kAttackModesSlotSize = 2048;
    static constexpr int kCampaignSlotSize = 65536;
    static constexpr int kOldSlotSize = 4096;

    XProfileData();
    ~XProfileData();
    XProfileData(const XProfileData&) = delete;
    XProfileData& operator=(const XProfileData&) = delete;

    // collaborators; null ones fall back to the published managers
    void SetOwner(XProgressOwner* owner);
    void SetUserDataSystem(Win32UserDataSystem* system) { m_pUserData = system; }
    void SetInput(XControlMgrWin32* controls, XControllerState* state);

    // Save state 0, the settings-saving flag, every part at its defaults, the four slot names
    // (the localized "UserDataName0" to "UserDataName3", or the keys without 'names').
    void Initialize(bool settingsSaving, const XWString* names = nullptr);
    // The settings' defaults; the control manager's keys go back to theirs too.
    void ResetSettings();
    // The control and look part, with the control manager's keys.
    void ResetControlSettings();
    // Whether the stored assignment of the active device (the gamepad when the control manager
    // has one, else the keyboard) is empty or the default: the gamepad's actions 2 to 12
    // against 'defaultSet' (the scene's first control set), the keys of actions 2 to 29
    // against the control manager's defaults.
    bool IsControlAssignmentDefault(const XControlSet* defaultSet) const;
    // A stored gamepad assignment binds the controller state's 13 actions, a stored keyboard
    // assignment the control manager's keys of actions 2 to 29; an empty one changes nothing.
    void ApplyControls();

    // slots: start a save or load, then finish it from the update until it answers true; a
    // start that finds no user-data system, an unknown slot or a record too large answers false
    bool StartSave(int slot);
    // True once the save is over; 'succeeded' says how it went. A save that failed names its
    // file and why on stderr and in the trace, and is kept for TakeSaveFailure.
    bool FinishSave(bool* succeeded = nullptr);
    // Whether a save failed (or could not start) since the last call; clears it. The screen
    // that asked for the save tells the player.
    bool TakeSaveFailure();
    bool StartLoad(int slot);
    // True once the load is over and its part is read, or at its defaults.
    bool FinishLoad();
    // The settings into the "Settings" slot, waiting for the result, when settings saving is
    // on; the save-done flag is clear meanwhile. True when it was saved.
    bool SavePlayerSettings();

    // The player's view of the block (XPlayerProfile): the profile's name, the option values
    // and the three progress steps, each started once the one before is complete.
    void SetProfileName(const char* name) { m_strName = name ? name : ""; }
    const char* GetProfileName() const override;
    int GetHandPreference() const override { return 0; }
    int GetControlSetId() const override { return m_Settings.scheme; }
    uint32_t GetLookSensitivity() const override;
    uint32_t GetFieldOfView() const override;
    bool IsVibrationOn() const override { return m_Settings.vibration != 0; }
    bool IsScrollOn() const override { return m_Settings.scroll != 0; }
    bool IsHandSwap() const override { return m_Settings.playerFlag != 0; }
    bool StartStep(bool save, int step) override;
    bool IsStepComplete() override;
    bool StartSettingsSave() override { return StartSave(SLOT_SETTINGS); }
    bool IsSettingsSaveComplete() override { return FinishSave(); }
    void ApplyStoredControls() override { ApplyControls(); }
    // The slot of progress step 0..2; -1 for any other step.
    static int GetStepSlot(int step);

    const XWString& GetRefusalMessage() const { return m_strRefusal; }
    void ClearRefusalMessage() { m_strRefusal.Clear(); }

    // parts
    XProfileSettings& GetSettings() { return m_Settings; }
    const XProfileSettings& GetSettings() const { return m_Settings; }
    XSinglePlayerDataMgr& GetSinglePlayer() { return m_SinglePlayer; }
    const XSinglePlayerDataMgr& GetSinglePlayer() const { return m_SinglePlayer; }
    XAttackModeDataMgr& GetAttackModes() { return m_AttackModes; }
    XAwardMgr& GetAwards() { return m_Awards; }
    const XWString& GetSlotName(int slot) const;
    int GetSaveState() const { return m_nSaveState; }
    bool IsSettingsSaving() const { return m_bSettingsSaving; }
    void SetSettingsSaving(bool saving) { m_bSettingsSaving = saving; }
    bool IsSaveDone() const { return m_bSaveDone; }
    bool IsOldSettings() const { return m_bOldSettings; }
    bool IsOldAchievements() const { return m_bOldAchievements; }
    // The owner of the block whose settings SavePlayerSettings last wrote.
    static const XProgressOwner* GetPlayerBeingSaved() { return s_pPlayerBeingSaved; }

private:
    Win32UserDataSystem* UserData() const;
    XControlMgrWin32* Controls() const;
    void ApplyVolumes() const;
    // The slot's bytes: its part's record, zero padding, and the check in the last 8 bytes.
    bool FillSlot(int slot, TArray<uint8_t>& bytes);
    // Reads the loaded bytes into the slot's part; 'why' receives the reason of a refusal.
    bool ReadPart(int slot, const uint8_t* bytes, size_t length, const char** why);
    void ResetPart(int slot);
    void Refuse(int slot, const char* why);
    void ReportSaveFailure(int slot, const char* path, const char* why);

    XProfileSettings m_Settings;
    XSinglePlayerDataMgr m_SinglePlayer;
    XAttackModeDataMgr m_AttackModes;
    XAwardMgr m_Awards;
    int m_nSaveState = 0;
    bool m_bSettingsSaving = true;
    bool m_bSaveDone = true;
    XWString m_SlotNames[SLOT_COUNT];
    TArray<uint8_t> m_PendingBuffer;
    int m_nPendingSlot = -1;
    bool m_bOldSettings = false;
    bool m_bOldAchievements = false;
    XWString m_strRefusal;
    XString m_strName;
    int m_nStepKind = 0;   // 0 none, 1 a save, 2 a load
    int m_nSavingSlot = -1;
    bool m_bSaveFailed = false;
    XProgressOwner* m_pOwner = nullptr;
    Win32UserDataSystem* m_pUserData = nullptr;
    XControlMgrWin32* m_pControls = nullptr;
    XControllerState* m_pControllerState = nullptr;

    static inline const XProgressOwner* s_pPlayerBeingSaved = nullptr;
};
