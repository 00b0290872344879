#pragma once
// An actor host that answers as a single-player game with nothing above the actors; tests set
// the answers they need and read what was asked. Installs itself as g_pActorHost while it lives.

#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"

#include <string>
#include <vector>

struct NullActorHost : XActorHost {
    int gameMode = kSinglePlayer;
    bool networkGame = false;
    bool networkHost = false;
    int gameState = 1;
    bool levelOver = false;
    float gameTime = 0.0f;
    int nextRandom = 0;
    int matchOption = 0;
    int maxHologramLevel = 3;
    bool cinema = false;
    XCombatZone* zone = nullptr;
    XHologramMgr* holograms = nullptr;
    std::string destructibleLetters;
    int countedItems = 0;
    int scoresSent = 0;
    int aliveIconRefreshes = 0;
    std::vector<int> interfaceCues;

    NullActorHost() : m_previous(g_pActorHost) { g_pActorHost = this; }
    ~NullActorHost() override { g_pActorHost = m_previous; }
    NullActorHost(const NullActorHost&) = delete;
    NullActorHost& operator=(const NullActorHost&) = delete;

    int GetGameMode() const override { return gameMode; }
    bool IsNetworkGame() const override { return networkGame; }
    bool IsNetworkHost() const override { return networkHost; }
    int GetGameState() const override { return gameState; }
    bool IsLevelOver() const override { return levelOver; }
    float GetGameTime() const override { return gameTime; }
    int RandomBelow(int count) override { return count < 1 ? 0 : nextRandom % count; }
    int GetMatchOption(int) const override { return matchOption; }
    void SendScores() override { ++scoresSent; }
    int GetOpenTrackedDestructibleCount() const override { return int(destructibleLetters.size()); }
    char GetOpenTrackedDestructibleLetter(int index) const override { return destructibleLetters[size_t(index)]; }
    int GetCountedItemCount() const override { return countedItems; }
    void PostHudEvent(int, int) override {}
    bool IsInterfacePaused() const override { return false; }
    void PlayInterfaceCue(int cue) override { interfaceCues.push_back(cue); }
    void RefreshAliveIcons() override { ++aliveIconRefreshes; }
    XCombatZone* GetCurrentCombatZone() const override { return zone; }
    int GetMaxHologramLevel() const override { return maxHologramLevel; }
    XHologramMgr* GetHologramMgr() const override { return holograms; }
    bool IsCameraInCinemaMode() const override { return cinema; }

private:
    XActorHost* m_previous;
};
