#pragma once
// XGameMgr, the game manager: it runs a level from its start to its end. It holds the game
// mode (1 single player, 2 LAN, 3 live, 4 menu screen), the play mode (0 campaign, 1 scab
// attack, 2 essence attack, 3 brain attack) and the game state (0 none, 1 playing, 2 level
// over, 3 results left), owns the rules of the mode being played, keeps the level clock with
// its freeze, correction and bonus time, cycles the showcase cameras while a level is over and
// takes the game messages of a network session. XGameMgrWin32 adds the leaderboard rows.
//
// What lies above it is reached through two interfaces: the HUD link (the interface manager
// and the main HUD) and the flow host (the engine: the local player, sound, cameras, the
// network session). Without them it runs with nothing above it. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XMersenneTwister.h"
#include "core/XTimer.h"
#include "game/items/XHologramMgr.h"
#include "net/INetworkListener_Game.h"
#include "objects/XObjectHandle.h"

#include <cstdint>

class XArea;
class XGameFlowHost;
class XGameHudLink;
class XGameRules;
class XItemSkillLevel;
class XPlacedItem;
class XPlacedObjectMesh;
class XSceneObject;

// The multiplayer match options, 11 bytes.
struct XGameOptions {
    static constexpr int kSize = 11;
    static constexpr int kFragLimit = 1;
    static constexpr int kRegion = 3;
    static constexpr int kArea = 4;

    uint8_t bytes[kSize] = {10, 10, 4, 0, 0, 0, 0, 0, 0, 10, 0};

    void SetDefaults() { *this = XGameOptions(); }
};

struct XGameReward {
    int skill;   // SKILL_TYPE
    int level;   // 1 to 3
};

// One entry of a showcase camera list: a camera, or a camera group that may be disabled.
struct XCameraCycleEntry {
    XSceneObject* camera = nullptr;
    bool enabled = true;
};

class XGameMgr : public INetworkListener_Game, public XHologramHost {
public:
    enum GameMode : int { MODE_NONE = 0, MODE_SINGLE = 1, MODE_LAN = 2, MODE_LIVE = 3, MODE_MENU = 4 };
    enum GameState : int { STATE_NONE = 0, STATE_PLAYING = 1, STATE_LEVEL_OVER = 2, STATE_RESULTS_LEFT = 3 };
    static constexpr int kRewardCount = 36;
    static constexpr int kMaxScoreEntries = 10;
    static constexpr float kAreaChangeDelay = 1.0f;
    static constexpr int kCountdownVoiceCue = 84;
    static constexpr int kTutorialRegion = 9;

    explicit XGameMgr(uint32_t seed);
    ~XGameMgr() override;
    XGameMgr(const XGameMgr&) = delete;
    XGameMgr& operator=(const XGameMgr&) = delete;

    void SetHudLink(XGameHudLink* link) { m_hud = link; }
    void SetFlowHost(XGameFlowHost* host) { m_host = host; }
    XGameHudLink* GetHudLink() const { return m_hud; }
    XGameFlowHost* GetFlowHost() const { return m_host; }

    // the network session
    // Types 19 to 38 and 40 go to the distributed objects; 39 (GAME_STATE) sets the state on
    // a client when it comes from the host with a state of 0 to 3. Always false.
    bool OnNetworkMessage(NetworkMessage* message, int sender) override;
    // On the host: a peer that connected gets its networked player and the options; a peer
    // that left loses its objects. Always false.
    bool OnNetworkEvent(int kind, void* data) override;

    // The hologram manager takes the inventory's hard holograms (g_pInventory); nothing
    // without one.
    virtual void SetupHolograms();
    virtual void SetGameMode(int mode) { m_nGameMode = mode; }
    int GetGameMode() const override { return m_nGameMode; }
    virtual void ReadLeaderboardRows() {}
    virtual int GetLeaderboardRowCount() const { return 0; }
    virtual int64_t GetFirstRowValue() const { return 0; }
    virtual bool IsFirstRowEmpty() const { return false; }
    virtual void StartLevel(bool restart);
    virtual void ResetGameState();
    virtual void OnResultsClosed(int) {}
    virtual void Update(float frameStep);
    // The hologram manager, made with the game manager; its update is the first step of Update.
    virtual XHologramMgr* GetHologramMgr() const { return m_hologramMgr.Get(); }

    // modes and state
    int GetPlayMode() const { return m_nPlayMode; }
    void SetPlayMode(int mode) { m_nPlayMode = mode; }
    // The controller whose profile did not load intact and is still to be told so; -1 none.
    int GetPendingProfileController() const { return m_nPendingProfileController; }
    void SetPendingProfileController(int index) { m_nPendingProfileController = index; }
    int GetGameState() const { return m_nGameState; }
    // Stores it and sends it to the peers when hosting.
    void SetGameState(int state);
    bool IsNetworkGame() const override { return m_nGameMode == MODE_LAN || m_nGameMode == MODE_LIVE; }
    bool IsNetworkHost() const override;
    int GetHologramLevel(const XSceneObject* humanoid) const override;
    bool IsCampaignMode() const { return (m_nGameMode == MODE_SINGLE || m_nGameMode == MODE_MENU) && m_nPlayMode == 0; }
    bool IsLevelOver() const { return m_bLevelOver; }
    void SetLevelOver(bool over) { m_bLevelOver = over; }
    // This level's experience reward is granted once: by the rules' success, or else by the
    // script's EndLevel. A level start clears it.
    bool IsAreaExperienceGranted() const { return m_bAreaExperienceGranted; }
    void SetAreaExperienceGranted(bool granted) { m_bAreaExperienceGranted = granted; }
    bool IsLevelClockStarted() const { return m_bLevelClockStarted; }
    void SetLevelClockStarted(bool started) { m_bLevelClockStarted = started; }

    // the sends; false when nothing was sent
    bool SendGameState(int state);
    bool SendGameOptions();
    bool SendScores();
    // A client's report that it loaded the area, kept until its connection to the host stands
    // (a level that starts while the client is still joining) and sent once it does.
    bool SendClientLoaded();
    bool IsClientLoadedPending() const { return m_bClientLoadedPending; }
    XGameOptions& GetGameOptions() { return m_options; }
    const XGameOptions& GetGameOptions() const { return m_options; }

    // the level clock
    float GetGameTime() const;
    // "StartGameTimer": the clock starts, the correction returns to 0.
    void StartGameTimer();
    void FreezeGameTimer(float seconds);
    // The level timer stops (the player's control is off) until ResumeGameTimer.
    void PauseGameTimer();
    void ResumeGameTimer();
    bool IsFreezeOver() const;
    // A freeze was started and has not lasted its duration yet (never started: not frozen).
    bool IsClockFrozen() const { return m_freezeTimer.IsRunningWithin(m_fFreezeDuration); }
    void AddTimeCorrection(float seconds) { m_fTimeCorrection += seconds; }
    void AddBonusTime(float seconds) { m_fBonusTime += seconds; }
    float GetBonusTime() const { return m_fBonusTime; }
    XTimer& GetLevelTimer() { return m_levelTimer; }
    void RearmCountdownWarnings();

    // the showcase cameras
    void StartCameraCycle(float interval);
    void StopCameraCycle();
    int GetCameraCycleIndex() const { return m_nCameraCycleIndex; }
    // One step over the list: the next entry, disabled ones skipped (at most one turn); the
    // camera reached, or null. Nothing for an empty list.
    static XSceneObject* StepCameraCycle(const TArray<XCameraCycleEntry>& list, int& index);

    // the level
    void CreateRules();
    XGameRules* GetRules() const { return m_rules.Get(); }
    void BeginLevelState();
    void QuitLevel();
    bool IsLevelComplete();
    bool AreMostCriticalAlive() const;
    // The region of the current area (or of the object's area) is the tutorial region.
    bool IsInTutorialRegion() const;
    bool IsObjectInTutorialRegion(const XSceneObject* object) const;
    void RemoveTimePickups(bool immediately);
    // "GotoArea": one second later Update changes the level.
    void RestartAreaChangeTimer() { m_areaChangeTimer.Start(); }
    bool IsAreaChangePending() const { return m_areaChangeTimer.IsRunning(); }

    // rewards and draws
    static const XGameReward kRewards[kRewardCount];
    const TArray<XGameReward>& GetRewards() const { return m_rewards; }
    // Null for an index outside the list.
    XItemSkillLevel* GetReward(int index) const;
    int RandomBelow(int n);

    const TArray<XPlacedObjectMesh*>& GetLevelCriticalObjects() const { return m_levelCritical; }
    // A tracked destructible that still stands (every one does without a flow host to ask).
    bool IsCriticalObjectOpen(const XPlacedObjectMesh& object) const;
    // The level-critical items of the level's area still shown and not taken.
    int CountOpenCriticalItems() const;

    // the HUD and host calls, doing nothing without them
    void PostHudEvent(int event, int argument);
    // The scene's current area, or null.
    virtual XArea* GetCurrentArea() const;
    // The area's script handler of that name.
    virtual void CallAreaHandler(XArea& area, const char* handler);

protected:
    // The showcase list of the current area: its bonus cameras in a bonus level, else its
    // camera groups. False without a current area.
    virtual bool GatherCycleCameras(TArray<XCameraCycleEntry>& list) const;
    // The area the level starts in; null when it cannot be found.
    virtual XArea* FindPendingArea() const;
    // Makes the area current (mode 2 on a restart); false when it could not.
    virtual bool EnterArea(XArea& area, bool restart);
    void AdvanceCameraCycle();
    void RebuildLevelCritical();
    // The level-critical placed items of the area, by handle (an item may go during the level).
    void RebuildCriticalItems(XArea* area);
    void CountTotals();

    int m_nGameMode = MODE_SINGLE;
    int m_nPlayMode = 0;
    int m_nPendingProfileController = -1;
    int m_nGameState = STATE_NONE;
    XMersenneTwister m_random;
    TAutoPtr<XGameRules> m_rules;
    TAutoPtr<XHologramMgr> m_hologramMgr;
    int m_nCameraCycleIndex = 0;
    float m_fCameraCycleInterval = 0.0f;
    XTimer m_cameraCycleTimer;
    TArray<XPlacedObjectMesh*> m_levelCritical;
    XTimer m_freezeTimer;
    float m_fFreezeDuration = 0.0f;
    float m_fBonusTime = 0.0f;
    XTimer m_levelTimer;
    float m_fTimeCorrection = 0.0f;
    TArray<XGameReward> m_rewards;
    bool m_bLevelOver = false;
    bool m_bAreaExperienceGranted = false;
    bool m_bLevelClockStarted = false;
    bool m_bClientLoadedPending = false;
    XTimer m_areaChangeTimer;
    XGameOptions m_options;
    int m_nOpenCriticalItems = 0;
    int m_nOpenCriticalObjects = 0;
    TArray<XObjectHandle> m_criticalItems;
    const XArea* m_criticalItemsArea = nullptr;
    // The items the handles resolved to, good while the registry's stamp is the one kept.
    mutable TArray<const XPlacedItem*> m_criticalItemObjects;
    mutable uint64_t m_criticalItemsStamp = 0;

    XGameHudLink* m_hud = nullptr;
    XGameFlowHost* m_host = nullptr;
};
