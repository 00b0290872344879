#pragma once
// XSteamAchievements reads the user's achievement state from Steam and unlocks achievements.
// Built while a user is logged on, it keeps the game's table and asks for the statistics; built
// without one, it keeps nothing and ignores every callback. Unlock works once the statistics
// have arrived. Game thread only.

#include "platform/steam/SteamCallbacks.h"

#include <cstdint>

struct XAchievementRecord {
    int32_t m_nNumber = 0;
    const char* m_pchApiName = "";
    char m_szName[128] = {};
    char m_szDescription[256] = {};
    bool m_bAchieved = false;
};

class XSteamAchievements {
public:
    static constexpr int kAchievementCount = 46;

    XSteamAchievements(XAchievementRecord* table, int count);
    ~XSteamAchievements();
    XSteamAchievements(const XSteamAchievements&) = delete;
    XSteamAchievements& operator=(const XSteamAchievements&) = delete;

    // The game's 46 records in their order, each named by an English title until Steam answers.
    static void FillGameTable(XAchievementRecord (&table)[kAchievementCount]);

    // Sets the achievement by its Steam name and stores the statistics; false before they arrived.
    bool Unlock(const char* steamName);
    bool HasReceivedStats() const { return m_bReceived; }
    uint64_t GetGameId() const { return m_nGameId; }
    const XAchievementRecord* GetRecord(int index) const;

private:
    void OnStatsReceived(const steam::UserStatsReceived& stats);

    uint64_t m_nGameId = 0;
    XAchievementRecord* m_pTable = nullptr;
    int m_nCount = 0;
    bool m_bReceived = false;
    steam::CallbackId m_Callbacks[3] = {};
};
