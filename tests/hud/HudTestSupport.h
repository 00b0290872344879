#pragma once
// Shared pieces of the interface tests: a scene with its two screen containers published as
// g_pScene, the object registry, the clocks (started away from 0, which timers read as "never
// started"), a game manager, a control manager over the scripted input layer and an interface
// manager published as the engine publishes them. Stand-in screens answer the type ids of the
// screens the menus build, and an action records what ran on which element.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudLogic.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XTriviaHud.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XInterfaceScreens.h"
#include "hud/XMenuObject.h"
#include "input/XControlMgrWin32.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XObjectRegistry.h"
#include "scene/SceneTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hudtest {

// What the recording actions saw: the label of the action and the element's name, in order.
struct ActionLog {
    std::vector<std::string> runs;
    std::vector<float> times;   // real time of each run
};
inline ActionLog& Log()
{
    static ActionLog log;
    return log;
}

// An action that notes its label and its element. It answers a real action id so that object
// files can carry it.
class RecordingAction : public XHudAction {
    QDV_DECLARE_TYPE(RecordingAction, TypeId::XHudActionVisibility)

public:
    explicit RecordingAction(std::string label = "") : m_label(std::move(label)) {}
    void Load(XFile&) override {}
    void Execute(XSceneObject* context) override
    {
        Log().runs.push_back(m_label + "@" + (context ? context->GetName() : "none"));
        Log().times.push_back(g_pEngineClocks ? g_pEngineClocks->m_fRealTime : 0.0f);
    }
    XHudAction* Clone() const override { return new RecordingAction(m_label); }

private:
    std::string m_label;
};

// A screen of a given kind that counts its activations and answers the menus' interfaces.
template <int Id>
class TestScreen : public XFileObjectMgr,
                   public XInterfaceMenuScreen,
                   public XInterfacePauseMenu,
                   public XInterfaceSplashScreen,
                   public XInterfaceMovieScreen,
                   public XInterfaceRewardScreen,
                   public XInterfaceMessageScreen {
    QDV_DECLARE_TYPE(TestScreen, Id)

public:
    explicit TestScreen(const char* name) { SetName(name); }
    void Activate() override
    {
        ++activations;
        XFileObjectMgr::Activate();
    }
    void Deactivate() override
    {
        ++deactivations;
        XFileObjectMgr::Deactivate();
    }
    void HandleHudEvent(int event, int argument) override { events.emplace_back(event, argument); }

    const char* GetBackgroundScreenName() const override { return background.c_str(); }
    void OnMediaComplete() override { ++mediaCompletions; }
    void OpenOver(XSceneObject*, bool) override {}
    void SetReturnScreen(XSceneObject* screen) override { returnScreen = screen; }
    void SetOpenedFromMenu(bool fromMenu) override { openedFromMenu = fromMenu; }
    bool PlayMovie(const char* fileName) override
    {
        movie = fileName;
        return true;
    }
    void SetFlag(bool) override {}
    void SetMovie(int kind, XSceneObject*) override { movieKind = kind; }
    void SetArea(XSceneObject* area) override { rewardArea = area; }
    bool HasPendingMessages() const override { return !messages.empty(); }
    void SetCallerContext(XObjectMgr*) override {}
    void PushMessage(int kind) override { messages.push_back(kind); }

    int activations = 0;
    int deactivations = 0;
    std::vector<std::pair<int, int>> events;
    std::string background;
    int mediaCompletions = 0;
    XSceneObject* returnScreen = nullptr;
    bool openedFromMenu = false;
    std::string movie;
    int movieKind = -1;
    XSceneObject* rewardArea = nullptr;
    std::vector<int> messages;
};
using MenuScreen = TestScreen<TypeId::XMenuScreen>;

// A HUD manager of the concrete kind, with an optional puzzle kind and puzzle index.
class TestHud : public XHudObjectMgr {
public:
    explicit TestHud(const char* name, int puzzleType = 0)
    {
        SetName(name);
        SetPuzzleType(puzzleType);
    }
    void HandleHudEvent(int event, int argument) override { events.emplace_back(event, argument); }

    std::vector<std::pair<int, int>> events;
};

// A puzzle HUD showing a puzzle index.
class TestPuzzleHud : public XTriviaHud {
public:
    explicit TestPuzzleHud(const char* name) { SetName(name); }
    int GetPuzzleIndex() const override { return puzzleIndex; }
    int puzzleIndex = 0;
};

// The engine's side; a local player only through its camera.
class TestInterfaceHost : public XInterfaceHost {
public:
    bool IsWideScreen() const override { return wideScreen; }
    const char16_t* GetLocalizedText(const char* key, bool hudTable) const override
    {
        const auto& table = hudTable ? hudTexts : dialogTexts;
        const auto found = table.find(key ? key : "");
        return found == table.end() ? nullptr : found->second.c_str();
    }
    uint32_t GetLocalizedTextColor(const char* key, bool hudTable) const override
    {
        if (!GetLocalizedText(key, hudTable))
            return 0;
        const auto found = hudTable ? hudColors.find(key) : hudColors.end();
        return found == hudColors.end() ? 0 : found->second;
    }
    XCamera* GetLocalPlayerCamera() const override { return playerCamera; }
    void RestoreLocalPlayerForPause() override { ++playerRestores; }
    bool IsLocalPlayerReplaying() const override { return replaying; }
    int GetLocalPlayerXPAward() const override { return xpAward; }
    const XProgressOwner* GetLocalPlayerProgress() const override { return progress; }
    int GetLocalPlayerEffectsVolume() const override { return effectsVolume; }
    void AddLocalPlayerScore(int points, int category) override { scores.emplace_back(points, category); }
    void EnableLocalPlayerControl(bool enable) override { playerControl = enable; }
    bool HasLocalPlayerCinemaCallback() const override { return !cinemaCallback.empty(); }
    void SkipLocalPlayerCinema() override
    {
        // The stored name is cleared before the handler runs.
        const std::string callback = cinemaCallback;
        cinemaCallback.clear();
        if (!callback.empty())
            cinemaCallbacksRun.push_back(callback);
    }

    bool wideScreen = true;
    XCamera* playerCamera = nullptr;
    int playerRestores = 0;
    std::map<std::string, std::u16string> hudTexts;
    std::map<std::string, std::u16string> dialogTexts;
    std::map<std::string, uint32_t> hudColors;   // the "Hud" entries' colours; 0 for the others
    bool replaying = false;
    int xpAward = 0;
    const XProgressOwner* progress = nullptr;
    int effectsVolume = -1;
    std::vector<std::pair<int, int>> scores;
    bool playerControl = true;
    std::string cinemaCallback;
    std::vector<std::string> cinemaCallbacksRun;
};

// A behaviour on an event with a recording action named 'label'.
inline XHudBehavior* MakeBehavior(HUD_EVENT event, const char* label, int argument = 0)
{
    auto* behavior = new XHudBehavior();
    behavior->SetHudEvent(event);
    behavior->SetCustomEventArgument(argument);
    behavior->SetLabel(label);
    behavior->AddAction(new RecordingAction(label));
    return behavior;
}

// A logic of a game mode holding the behaviours.
inline XHudLogic* MakeLogic(GAME_MODE mode, std::initializer_list<XHudBehavior*> behaviors)
{
    auto* logic = new XHudLogic();
    logic->SetGameMode(mode);
    for (XHudBehavior* behavior : behaviors)
        logic->AddBehavior(behavior);
    return logic;
}

// A menu object named 'name' with the logics.
inline XMenuObject* MakeElement(const char* name, std::initializer_list<XHudLogic*> logics = {})
{
    auto* element = new XMenuObject();
    element->SetName(name);
    for (XHudLogic* logic : logics)
        element->GetLogics().AddTail(TAutoPtr<XHudLogic>(logic));
    return element;
}

// The whole world of the interface tests.
class InterfaceWorld : public SceneFixture {
public:
    InterfaceWorld()
    {
        RegisterHudTypes();
        XRuntimeType::Register<RecordingAction>();
        Log() = ActionLog();
        clocks.m_fRealTime = 1.0f;
        clocks.m_fGameTime = 1.0f;
        clocks.m_nTickCount = 1;
        m_saved = {g_pGameMgr, g_pInterfaceMgr, g_pMainHud, g_pControlMgr};
        g_pGameMgr = &gameMgr;
        g_pInterfaceMgr = &ui;
        g_pMainHud = nullptr;
        g_pControlMgr = nullptr;
        ui.SetScene(&scene);
        ui.SetHost(&uiHost);
    }
    ~InterfaceWorld()
    {
        scene.GetHudScreens().ClearChildren();
        scene.GetFrontEnds().ClearChildren();
        scene.GetHudLights().ClearChildren();
        g_pGameMgr = m_saved.gameMgr;
        g_pInterfaceMgr = m_saved.ui;
        g_pMainHud = m_saved.mainHud;
        g_pControlMgr = m_saved.controls;
    }

    template <class T>
    T* AddHud(T* hud)
    {
        scene.GetHudScreens().AddChild(hud);
        return hud;
    }
    template <class T>
    T* AddMenu(T* screen)
    {
        scene.GetFrontEnds().AddChild(screen);
        return screen;
    }

    // One frame of 'seconds' on both clocks; the update counter moves on.
    void Advance(float seconds)
    {
        clocks.m_fRealTime += seconds;
        clocks.m_fGameTime += seconds;
        clocks.m_fFrameStep = seconds;
        ++clocks.m_nTickCount;
    }

    XObjectRegistry::Scope registry;
    XGameMgrWin32 gameMgr;
    TestInterfaceHost uiHost;
    XInterfaceMgr ui;

private:
    struct Saved {
        XGameMgrWin32* gameMgr;
        XInterfaceMgr* ui;
        XHudScreen* mainHud;
        XControlMgrWin32* controls;
    } m_saved{};
};

}  // namespace hudtest
