#pragma once
// Win32UserDataSystem, the user-data system over files in the user folder: at most one task at
// a time, the whole file operation done on its first poll. The engine's load creates it with
// the four slots of AddStandardSlots. Game thread only; reached through g_pUserDataSystem.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "game/flow/UserDataSystem.h"
#include "game/flow/Win32UserDataTask.h"

#include <cstdint>

class Win32UserDataSystem final : public UserDataSystem {
public:
    enum Slot { SLOT_SETTINGS = 0, SLOT_ACHIEVEMENTS = 1, SLOT_ATTACK_MODES = 2, SLOT_CAMPAIGN = 3 };

    Win32UserDataSystem() = default;
    ~Win32UserDataSystem() override = default;

    // The four slots: "Settings" (5020 bytes), "Achievements" (8192), "Attack Modes" (2048),
    // "Campaign Progress" (65536), each named after its slot; 'displayNames' are their
    // localized names, in slot order (null for the keys themselves).
    void AddStandardSlots(const XWString* displayNames = nullptr);

    void Save(const char16_t* displayName, int slotId, const void* data) override;
    void Load(const char16_t* displayName, int slotId, void* destination, int unused) override;
    int Poll() override;

    // the slot files themselves, for the profile's loads
    // The byte length of the slot's file; SLOT_FILE_MISSING when nothing is at its path,
    // SLOT_FILE_UNREADABLE when something is (a folder, a link to nowhere, a FIFO, a file
    // this process may not read) but cannot be read as the slot's file.
    static constexpr int64_t SLOT_FILE_MISSING = -1;
    static constexpr int64_t SLOT_FILE_UNREADABLE = -2;
    int64_t GetSlotFileSize(int slotId, const char16_t* displayName) const;
    // Moves the slot's file aside to the first free name "<file>.damaged", "<file>.damaged2",
    // ..., so that a file that would not read is kept and never overwritten; 'keptAs' receives
    // the new file name. False when there is no file or no free name.
    bool SetAsideSlotFile(int slotId, const char16_t* displayName, XString& keptAs) const;
    // A held slot's file is one a load could not read and could not set aside: every save of
    // the slot fails and leaves it as it is. A load that reads the slot releases it.
    void HoldSlot(int slotId);
    bool IsSlotHeld(int slotId) const;
    // After a poll that answered POLL_FAILED: the file (empty when there was none) and why.
    // False when no task failed.
    bool GetFailure(XString& path, XString& why) const;

protected:
    bool HasTask() const override { return static_cast<bool>(m_pTask); }

private:
    TAutoPtr<Win32UserDataTask> m_pTask;
    TArray<int> m_HeldSlots;
    int m_nLoadingSlot = -1;
};
