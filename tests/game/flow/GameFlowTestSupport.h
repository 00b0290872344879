/*
 * Lets game flow rules run without an engine: one fixture owns the clocks, the host and HUD
 * doubles and the manager, and its constructor connects them. A test sets plain fields such as
 * dead or host, runs Frame, and then reads the lists that the doubles filled. Host and HUD keep
 * separate call lists, so the order of calls within one can be checked, but not the order between
 * the two. Methods with empty bodies leave no trace. A test that needs an area sets the manager's
 * pointer to one it owns.
 */
#pragma once
// Doubles of the game manager's two links above it: a flow host that records what the manager
// and its rules ask of the engine (and captures what they send), a HUD link that records the
// interface calls, and a game manager over an area of the test's own. The engine clocks are the
// fixture's, starting at 1 s (a timer started at 0 counts as not started).

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameMgrWin32.h"
#include "net/NetworkMessages.h"
#include "scene/XArea.h"
#include "scene/XPlacedObjectMesh.h"

#include <set>
#include <string>
#include <vector>

struct RecordingFlowHost : XGameFlowHost {
    // Holds calls in the order made, so a test can check sequence as well as presence. Some
    // entries leave out their arguments: "experience" does not say how much was awarded.
    std::vector<std::string> calls;
    bool control = true;
    bool dead = false;
    bool deathTimerRun = false;
    bool host = false;
    int hostConnection = 7;
    int difficulty = 2;   // Hard: the par time is the area's own
    XPlayerStats stats{};
    // Filled by the test with the objects that are to count as destroyed. They are compared by
    // address and not owned.
    std::set<const XPlacedObjectMesh*> destroyed;
    // Each message sent, as its wire bytes.
    std::vector<std::vector<uint8_t>> sent;
    std::vector<int> objectMessages;

    RecordingFlowHost() { stats.Clear(); }

    bool HasPlayer() const override { return true; }
    void SetPlayerControl(bool enabled) override
    {
        control = enabled;
        calls.push_back(enabled ? "control on" : "control off");
    }
    bool IsPlayerControlEnabled() const override { return control; }
    bool IsPlayerDead() const override { return dead; }
    bool HasPlayerDeathTimerRun() const override { return deathTimerRun; }
    void ResetPlayer() override { calls.push_back("reset player"); }
    void PlayPlayerIdle() override { calls.push_back("idle"); }
    void HidePlayer() override { calls.push_back("hide player"); }
    void EndPlayerEffects() override { calls.push_back("end effects"); }
    void RemovePlayerHologram() override { calls.push_back("remove hologram"); }
    void AwardExperience(float) override { calls.push_back("experience"); }
    void AwardAreaExperience() override { calls.push_back("area experience"); }
    void SetPlayerChainCount(int) override {}
    XPlayerStats* GetPlayerStats() override { return &stats; }
    int GetPlayerDifficulty() const override { return difficulty; }
    // Answers with the caller's own default, so player values looked up by name do not influence a
    // test.
    float GetPlayerFloat(const char*, float fallback) const override { return fallback; }
    const char* GetPendingAreaName() const override { return ""; }
    void ShowLoadingScreen(bool) override {}
    void HideMouseCursor() override {}
    void PlayCue(int bank, int cue) override { calls.push_back("cue " + std::to_string(bank) + " " + std::to_string(cue)); }
    void StopCue(int bank, int cue) override { calls.push_back("stop cue " + std::to_string(bank) + " " + std::to_string(cue)); }
    void StopSoundCategory(int category) override { calls.push_back("stop category " + std::to_string(category)); }
    void StopMovie() override {}
    void FadeInCurrentCamera() override {}
    void ResetCameraZoom() override {}
    void SwitchCamera(XSceneObject* camera) override { cameras.push_back(camera); }
    void DeleteAmmunitionInFlight() override {}
    void ForgetCombatZone() override {}
    void ResetAI() override { calls.push_back("reset AI"); }
    bool IsObjectDestroyed(const XPlacedObjectMesh& object) const override { return destroyed.count(&object) > 0; }
    // Adds 1 for each entry not in the destroyed set: three objects with one destroyed give 2. An
    // object listed twice is counted twice.
    int CountStandingObjects(const TArray<XPlacedObjectMesh*>& objects) const override
    {
        int standing = 0;
        for (const XPlacedObjectMesh* object : objects)
            standing += !IsObjectDestroyed(*object);
        return standing;
    }
    bool IsNetworkHost() const override { return host; }
    int GetHostConnection() const override { return hostConnection; }
    bool SendToAll(NetworkMessage& message) override
    {
        // Serialized at once into a buffer of the largest size and then cut to the written length,
        // so the record does not depend on the message after the call. If serializing fails,
        // nothing is recorded and the caller gets false.
        std::vector<uint8_t> bytes(kMaxMessageSize);
        int length = 0;
        if (!message.Serialize(bytes.data(), length))
            return false;
        bytes.resize(size_t(length));
        sent.push_back(bytes);
        return true;
    }
    // Keeps only the type of the message; the second argument is dropped.
    void HandleObjectMessage(NetworkMessage& message, int) override { objectMessages.push_back(message.GetType()); }
    void AddNetworkedPlayer(int connection) override { calls.push_back("add player " + std::to_string(connection)); }
    void RemovePeerObjects(int connection) override { calls.push_back("remove peer " + std::to_string(connection)); }

    std::vector<XSceneObject*> cameras;
};

struct RecordingHudLink : XGameHudLink {
    std::vector<std::string> calls;
    // Event and argument as a pair, kept apart from calls, so their order relative to the other
    // HUD calls is not recorded.
    std::vector<std::pair<int, int>> events;
    bool results = false;
    bool waiting = false;

    void ShowOnlyMainHud() override { calls.push_back("main hud"); }
    void GotoScreen(const char* name) override { calls.push_back(std::string("screen ") + name); }
    void PostHudEvent(int event, int argument) override { events.emplace_back(event, argument); }
    void ResetHudObjects() override { calls.push_back("reset hud"); }
    void HidePuzzleHuds() override { calls.push_back("hide puzzle huds"); }
    void OpenPauseMenu() override {}
    void ClearFadeTexts() override { calls.push_back("clear fade texts"); }
    void SetResultsFlag(bool shown) override { results = shown; }
    void ShowWaitingForNextRound(bool shown) override { waiting = shown; }
    void StartStopwatch(float) override { calls.push_back("stopwatch"); }
};

// A game manager over the test's area (or none), with its handler calls recorded.
class TestGameMgr : public XGameMgrWin32 {
public:
    // Not owned. While it is null the manager is told that there is no current area.
    XArea* area = nullptr;
    std::vector<std::string> handlers;

    XArea* GetCurrentArea() const override { return area; }
    // Records the handler's name in place of running it; the area it was meant for is not kept.
    void CallAreaHandler(XArea&, const char* handler) override { handlers.emplace_back(handler); }
    void AddLevelCritical(XPlacedObjectMesh* object) { m_levelCritical.Add(object); }
};

class GameFlowFixture {
public:
    static constexpr float kStep = 1.0f / 30.0f;

    // The members are already built when this body runs, so the manager is constructed under the
    // previous clocks and sees these only from here on.
    GameFlowFixture() : m_savedClocks(g_pEngineClocks)
    {
        clocks.m_fGameTime = 1.0f;
        clocks.m_fFrameStep = kStep;
        g_pEngineClocks = &clocks;
        mgr.SetFlowHost(&host);
        mgr.SetHudLink(&hud);
    }
    // The members are destroyed after this body, so the manager goes while the previous clocks are
    // back in place.
    ~GameFlowFixture() { g_pEngineClocks = m_savedClocks; }
    // A copy would restore the clocks a second time, and its manager could still point at the
    // first fixture's doubles.
    GameFlowFixture(const GameFlowFixture&) = delete;
    GameFlowFixture& operator=(const GameFlowFixture&) = delete;

    void Advance(float seconds) { clocks.m_fGameTime += seconds; }
    // One frame of the game manager.
    void Frame()
    {
        // Time moves before the update, so the manager sees a clock that already includes the step
        // it is given.
        Advance(kStep);
        mgr.Update(kStep);
    }

    XEngineClocks clocks;
    RecordingFlowHost host;
    RecordingHudLink hud;
    // Declared after the clocks and both doubles, so it is destroyed before the objects it was
    // given pointers to.
    TestGameMgr mgr;

private:
    XEngineClocks* m_savedClocks;
};
