#pragma once
// Win32UserDataSystem, the user-data system over files in the user folder: at most one task at
// a time, the whole file operation done on its first poll. The engine's load creates it with
// the four slots of AddStandardSlots. Game thread only; reached through g_pUserDataSystem.

#include "core/TAutoPtr.h"
#include "game/flow/UserDataSystem.h"
#include "game/flow/Win32UserDataTask.h"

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

protected:
    bool HasTask() const override { return static_cast<bool>(m_pTask); }

private:
    TAutoPtr<Win32UserDataTask> m_pTask;
};
