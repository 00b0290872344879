#pragma once
// XEngineGame, the engine layer that creates the program's managers (in two steps, in a fixed
// order), runs the frame clock and the slow-motion effect, unloads levels, keeps the profiles
// found on disk and reads the engine settings file. Game thread only.

#include "app/XEngine.h"
#include "app/XEngineCameraHost.h"
#include "app/XEngineGameFlowHost.h"
#include "app/XEngineInputHost.h"
#include "app/XEngineInterfaceHost.h"
#include "app/XEngineMenuHost.h"
#include "app/XEngineNetSession.h"
#include "app/XEngineScriptHost.h"
#include "audio/XSoundTypes.h"
#include "core/TAutoPtr.h"
#include "core/TList.h"
#include "core/XTimer.h"
#include "game/actors/XParty.h"
#include "game/flow/XProfileSavedGamePC.h"
#include "hud/XInterfaceGameLink.h"

enum TIME_SCALE_EFFECT_STATE : int {
    TIME_SCALE_RAMP_IN = 0,
    TIME_SCALE_HOLD = 1,
    TIME_SCALE_RAMP_OUT = 2,
};

// The owners' Mersenne twisters, numbered for their derived seeds (XEngineGame::TwisterSeed).
enum TWISTER_STREAM : uint32_t {
    kTwisterGameMgr = 1,
    kTwisterDistributedObjects = 2,
    kTwisterAnimJitter = 3,   // not a twister: the animation jitter's own generator
};

class XEngineGame : public XEngine, public XProfileHost {
public:
    XEngineGame();
    ~XEngineGame() override;

    void CreateCoreManagers() override;
    void CreateGameManagers() override;
    bool StepTime() override;
    void UnloadLevel() override;
    void CreatePhysics() override;
    bool IsProfileNameFree(const XWString& name, const XProfileSavedGamePC* profile) const override;
    XProfileSavedGamePC* GetCurrentProfile() const override { return m_pCurrentProfile; }
    // The profile block takes the current profile's name.
    void SetCurrentProfile(XProfileSavedGamePC* profile) override;

    // The frame clock with a counter value of the caller's: StepTime reads the performance
    // counter (or, with a fixed step, adds exactly that step) and comes here.
    bool AdvanceFrameClock(int64_t counterNow);
    // Reads the counter into now and last; delta and total become 0.
    void RestartFrameClock();
    // Every frame then lasts exactly this many seconds (0: measured), for tests and recordings.
    void SetFixedFrameStep(float seconds) { m_fFixedFrameStep = seconds; }
    // A seeded run: the shared generators start from 'seed' when the engine loads, and each
    // owner's Mersenne twister from a seed derived from it (DeriveSeed), instead of the clock.
    void SetRunSeed(uint32_t seed)
    {
        m_bSeeded = true;
        m_nRunSeed = seed;
    }
    bool IsSeeded() const { return m_bSeeded; }
    int GetCameraPassMode() const { return m_nCameraPassMode; }
    // Where the game sound plays (chosen with the run's other backends).
    void SetSoundOutput(XSoundOutput output) { m_SoundOutput = output; }
    // Whether the Steam services run, and the game language they report.
    void SetSteamOptions(bool enabled, const char* language)
    {
        m_bSteamEnabled = enabled;
        m_strSteamLanguage = language;
    }
    // The UDP port of the network (0: the system picks one) and where a browse asks (an
    // address list; empty: the LAN broadcast).
    void SetNetworkOptions(uint16_t port, const char* browse)
    {
        m_nNetworkPort = port;
        m_strNetworkBrowse = browse ? browse : "";
    }
    // A session the run options host or join without the screens.
    void SetNetworkSession(XEngineNetSession::Mode mode, int players = 2)
    {
        m_NetSession.SetMode(mode);
        m_NetSession.SetPlayers(players);
    }
    void SetNetworkFragLimit(int kills) { m_NetSession.SetFragLimit(kills); }
    // The seed of the shared generators: the run's, else the calendar time.
    uint32_t SharedGeneratorSeed() const;
    // The seed of twister number 'stream': derived from the run's, else the tick count.
    uint32_t TwisterSeed(uint32_t stream) const;

    // slow motion
    void StartTimeScaleEffect(float scale, float hold, float rampIn, float rampOut, const char* startCue,
                              const char* endCue);
    void UpdateTimeScale();
    void ResetTimeScale();

    // engine settings: "qdv.0" in the working folder, else "qdv.ini"
    void ReadEngineSettings();
    // The same from text in memory.
    void ParseEngineSettings(const char* text, size_t length);

    bool IsArchiveMode() const { return m_PathState.m_bArchiveMode; }
    XEngineMenuHost& GetMenuHost() { return m_MenuHost; }
    // The party, published in g_pParty once the scene is initialised and until it is deleted.
    XParty& GetParty() { return m_Party; }

    TList<TAutoPtr<XProfileSavedGamePC>> m_Profiles;
    XProfileSavedGamePC* m_pCurrentProfile = nullptr;   // one of m_Profiles, or null

    XTimer m_EffectTimer;
    int m_nEffectState = TIME_SCALE_RAMP_IN;
    float m_fEffectScale = 0.0f;
    float m_fEffectHold = 0.0f;
    float m_fEffectRampIn = 0.0f;
    float m_fEffectRampOut = 0.0f;
    XString m_strEffectStartCue;
    XString m_strEffectEndCue;

    bool m_bCompileEffects = false;
    bool m_bReadLocalizedTextFromDisk = false;
    bool m_bReadDatabaseFromDisk = false;
    bool m_bResourceThreadTracking = false;
    int m_nDisplayMode = 0;
    XString m_strBuild;
    XString m_strLaunchApp;
    int m_nCameraPassMode = 0;
    // The memory each object script's Lua state may hold ("ScriptMemoryMiB", 1 to 256).
    int m_nScriptMemoryMiB = 8;

private:
    float m_fFixedFrameStep = 0.0f;
    bool m_bSeeded = false;
    XSoundOutput m_SoundOutput = XSoundOutput::Null;

protected:
    bool m_bSteamEnabled = true;
    XString m_strSteamLanguage = "english";
    uint16_t m_nNetworkPort = 10000;
    XString m_strNetworkBrowse;
    XEngineNetSession m_NetSession;

private:
    // The hosts, handed to their layers by XEngineHosts.
    friend class XEngineHosts;
    XEngineScriptHost m_ScriptHost;
    XEngineCameraHost m_CameraHost;
    XEngineInputHost m_InputHost{*this};
    XEngineInterfaceHost m_InterfaceHost{*this};
    XEngineMenuHost m_MenuHost{*this};
    // What the game manager asks of the engine and of the interface.
    XEngineGameFlowHost m_GameFlowHost{*this};
    XInterfaceGameLink m_GameHudLink;
    uint32_t m_nRunSeed = 0;
    XParty m_Party;
};
