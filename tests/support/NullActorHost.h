/*
 * Stands in for the host that actor code reaches through g_pActorHost. Queries answer from public
 * fields that a test sets beforehand; commands leave their traces in other fields, as counters,
 * last values, running sums or lists in call order. The HUD clock links the two sides, since its
 * pause command changes a later query. The commands do not clear old traces, so a test that reuses
 * one host sees those of its earlier steps too.
 */
#pragma once
// An actor host that answers as a single-player game with nothing above the actors; tests set
// the answers they need and read what was asked. Installs itself as g_pActorHost while it lives.

#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "net/NetworkMessage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct NullActorHost : XActorHost {
    int gameMode = kSinglePlayer;
    bool networkGame = false;
    bool networkHost = false;
    int gameState = 1;
    bool levelOver = false;
    float gameTime = 0.0f;
    // Stays put between draws: RandomBelow reduces it modulo the count asked for, so 7 gives 1 for
    // a count of 3 and 3 for a count of 4. Keep it at zero or above, as a negative value can give
    // a negative remainder.
    int nextRandom = 0;
    int matchOption = 0;
    int maxHologramLevel = 3;
    bool cinema = false;
    XCombatZone* zone = nullptr;
    XHologramMgr* holograms = nullptr;
    // One character for each open destructible; the length is the count, so "AC" reports 2 and
    // index 1 answers 'C'. Callers must keep the index from 0 to the count less one.
    std::string destructibleLetters;
    int countedItems = 0;
    int scoresSent = 0;
    int aliveIconRefreshes = 0;
    std::vector<int> interfaceCues;
    bool levelRunning = true;
    bool gamePauseTimerRunning = false;
    bool gameTimerPaused = false;
    bool hudScreenCurrent = true;
    bool paused = false;
    int pauseMenusOpened = 0;
    int snapDirectionUpdates = 0;
    std::vector<bool> weaponDisplayUpdates;   // the hand of each, true = primary
    XPlacedObject* hudAimTarget = nullptr;
    bool hudCrosshair = false;
    bool hudClockPaused = false;
    bool hudClockRunning = false;
    std::vector<bool> hudDamage;   // the armour flag of each flash asked for
    int hudStanceUpdates = 0;
    std::vector<std::pair<int, int>> soundCues;   // bank, cue
    std::vector<std::pair<int, int>> hudEvents;   // event, argument
    XPlacedObjectMesh* hologramPreview = nullptr;
    std::vector<int> hologramPreviewRequests;
    // Holds the address of each deployed preview, not a copy, so it may be followed just while
    // that object lives.
    std::vector<std::pair<XPlacedObjectMesh*, int>> hologramsDeployed;
    std::vector<std::pair<std::vector<uint8_t>, bool>> sentMessages;   // bytes, reliable
    int playMode = 0;
    std::vector<std::pair<int, int>> awards;   // award, value
    float timeBonus = 0.0f;
    float gameTimerHeld = 0.0f;
    int gameTotal = 0;
    std::vector<int> stoppedInterfaceCues;
    bool hudBarkSkin = false;
    bool hudPowerupSlots[6] = {};
    std::vector<int> hudPowerups;
    std::vector<int> removedHudPowerups;
    bool hudCombo = false;
    float hudTimeBonus = 0.0f;

    // The old pointer is saved before the body overwrites it, so hosts can nest. They must go in
    // reverse order of creation: with A then B, destroying A first would leave B to put back a
    // pointer to the dead A.
    NullActorHost() : m_previous(g_pActorHost) { g_pActorHost = this; }
    ~NullActorHost() override { g_pActorHost = m_previous; }
    // A copy would not be installed, yet its destructor would still overwrite g_pActorHost.
    NullActorHost(const NullActorHost&) = delete;
    NullActorHost& operator=(const NullActorHost&) = delete;

    int GetGameMode() const override { return gameMode; }
    bool IsNetworkGame() const override { return networkGame; }
    bool IsNetworkHost() const override { return networkHost; }
    int GetGameState() const override { return gameState; }
    bool IsLevelOver() const override { return levelOver; }
    float GetGameTime() const override { return gameTime; }
    // A count below 1 answers 0, which also keeps the remainder from dividing by zero.
    int RandomBelow(int count) override { return count < 1 ? 0 : nextRandom % count; }
    int GetMatchOption(int) const override { return matchOption; }
    void SendScores() override { ++scoresSent; }
    int GetOpenTrackedDestructibleCount() const override { return int(destructibleLetters.size()); }
    char GetOpenTrackedDestructibleLetter(int index) const override { return destructibleLetters[size_t(index)]; }
    int GetCountedItemCount() const override { return countedItems; }
    void PostHudEvent(int event, int argument) override { hudEvents.emplace_back(event, argument); }
    bool IsInterfacePaused() const override { return paused; }
    void PlayInterfaceCue(int cue) override { interfaceCues.push_back(cue); }
    void RefreshAliveIcons() override { ++aliveIconRefreshes; }
    XCombatZone* GetCurrentCombatZone() const override { return zone; }
    int GetMaxHologramLevel() const override { return maxHologramLevel; }
    XHologramMgr* GetHologramMgr() const override { return holograms; }
    bool IsCameraInCinemaMode() const override { return cinema; }
    bool IsLevelRunning() const override { return levelRunning; }
    bool IsGamePauseTimerRunning() const override { return gamePauseTimerRunning; }
    void PauseGameTimer(bool pause) override { gameTimerPaused = pause; }
    bool IsHudScreenCurrent() const override { return hudScreenCurrent; }
    void OpenPauseMenu() override { ++pauseMenusOpened; }
    void UpdateHudSnapDirection() override { ++snapDirectionUpdates; }
    void UpdateHudWeaponDisplay(bool primary) override { weaponDisplayUpdates.push_back(primary); }
    void SetHudAimTarget(XPlacedObject* target) override { hudAimTarget = target; }
    void SetHudCrosshair(bool over) override { hudCrosshair = over; }
    void SetHudClockPaused(bool pausedClock) override { hudClockPaused = pausedClock; }
    // The test's running flag counts only while the clock is not paused through SetHudClockPaused;
    // unpausing brings the flag's answer back without the test setting it again.
    bool IsHudClockRunning() const override { return hudClockRunning && !hudClockPaused; }
    void ShowHudDamage(bool armor) override { hudDamage.push_back(armor); }
    void UpdateHudStance() override { ++hudStanceUpdates; }
    void PlaySoundCue(int bank, int cue) override { soundCues.emplace_back(bank, cue); }
    XPlacedObjectMesh* CreateHologramPreview(XHumanoid&, int index) override
    {
        hologramPreviewRequests.push_back(index);
        return hologramPreview;
    }
    void DeployHologram(XPlacedObjectMesh& preview, int index) override { hologramsDeployed.emplace_back(&preview, index); }
    bool SendToPeers(NetworkMessage& message, bool reliable) override
    {
        uint8_t buffer[kMaxMessageSize];
        int length = 0;
        // A message that fails to serialize is reported as unsent and leaves no entry in
        // sentMessages.
        if (!message.Serialize(buffer, length))
            return false;
        // Copies just the length reported by Serialize, since the local buffer is gone once the
        // call returns.
        sentMessages.emplace_back(std::vector<uint8_t>(buffer, buffer + length), reliable);
        return true;
    }

    int GetPlayMode() const override { return playMode; }
    void ProgressAward(int award, int value) override { awards.emplace_back(award, value); }
    void AddTimeBonus(float seconds) override { timeBonus += seconds; }
    // Keeps the latest hold, unlike AddTimeBonus, which sums: 5 then 3 leaves 3 here but 8 there.
    void HoldGameTimer(float seconds) override { gameTimerHeld = seconds; }
    void AddGameTotal(int amount) override { gameTotal += amount; }
    void StopInterfaceCue(int cue) override { stoppedInterfaceCues.push_back(cue); }
    void ShowHudBarkSkin(bool shown) override { hudBarkSkin = shown; }
    void ShowHudPowerupSlot(int slot, bool shown) override
    {
        // Slots outside 0 to 5 are ignored, as they would write past the six-element array.
        if (slot >= 0 && slot < 6)
            hudPowerupSlots[slot] = shown;
    }
    void ShowHudPowerup(int kind) override { hudPowerups.push_back(kind); }
    void RemoveHudPowerup(int kind) override { removedHudPowerups.push_back(kind); }
    void ShowHudCombo(bool shown) override { hudCombo = shown; }
    void AddHudTimeBonus(float seconds) override { hudTimeBonus += seconds; }
    // How often award 'award' progressed.
    int AwardCount(int award) const
    {
        int n = 0;
        // Counts entries whatever their value: awards of (3, 1), (5, 2) and (3, 4) give 2 for
        // award 3.
        for (const auto& a : awards)
            n += a.first == award ? 1 : 0;
        return n;
    }
    // Both numbers must match in the same entry: after (2, 0) and (4, 1), asking for (2, 1)
    // answers false.
    bool Posted(int event, int argument) const
    {
        for (const auto& e : hudEvents)
            if (e.first == event && e.second == argument)
                return true;
        return false;
    }

private:
    XActorHost* m_previous;
};
