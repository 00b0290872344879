#pragma once
// The world of the menu tests: the interface world of the HUD tests with the menus' types
// registered, a control manager over the scripted input layer (gamepad mode, so the tests set
// the controls on the global state), and a menu host that records the cues and what the
// screens asked of the engine.

#include "hud/HudTestSupport.h"
#include "hud/XTextObject.h"
#include "game/flow/XProfileData.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuList.h"
#include "menus/XMenuTypes.h"
#include "menus/XMessageScreen.h"
#include "platform/input/InputSystemHeadless.h"

#include <memory>
#include <string>
#include <vector>

namespace menutest {

class TestMenuHost : public XMenuHost {
public:
    void PlayInterfaceCue(int cue) override { cues.push_back(cue); }
    void ShowCursor(bool shown) override { cursorShown = shown; }
    void RequestApplicationClose() override { ++closeRequests; }
    void SetStartArea(const char* name) override { startArea = name ? name : ""; }
    const char* GetStartArea() const override { return startArea.c_str(); }
    void StartLevel() override { ++levelStarts; }
    bool IsFullScreen() const override { return fullScreen; }
    bool AreOptionsDisabled() const override { return optionsDisabled; }
    XProfileData* GetProfile() override { return profile; }
    ProfileResult CreateProfile(const char16_t* name) override
    {
        createdProfiles.push_back(name);
        return profileResult;
    }
    bool HasProfiles() const override { return hasProfiles; }
    uint8_t* GetDisplayModeChoice() override { return &modeChoice; }
    uint8_t* GetFullScreenChoice() override { return &fullScreenChoice; }
    void CancelTimeEffect() override { ++timeEffectCancels; }
    bool IsProfileLoaded() const override { return profileLoaded; }
    void BeginProfileLoad() override { ++profileLoads; }
    bool StepProfileLoad() override
    {
        if (profileSteps > 0)
            --profileSteps;
        profileLoaded = profileLoaded || profileSteps == 0;
        return profileSteps == 0;
    }
    int CountLevelsWithProgress() const override { return levelsWithProgress; }
    void ResetProgress() override { ++progressResets; }
    void SetReplaying(bool replaying) override { this->replaying = replaying; }
    int GetDifficulty() const override { return difficulty; }
    void SetDifficulty(int value) override { difficulty = value; }
    bool RequestSettingsSave() override { return profile && profile->StartSave(XProfileData::SLOT_SETTINGS); }
    bool FlushSettingsSave() override { return !profile || profile->FinishSave(); }
    void BeginProgressSave() override { ++progressSaves; }
    bool StepProgressSave() override
    {
        if (saveSteps > 0)
            --saveSteps;
        return saveSteps == 0;
    }
    void ResetPlayerForRetry() override { ++retryResets; }
    void ResetPlayerForTutorialSkip() override { ++skipResets; }
    const XPlayerStats* GetLevelStatistics() const override { return stats; }

    std::vector<int> cues;
    bool cursorShown = false;
    int closeRequests = 0;
    std::string startArea;
    bool optionsDisabled = false;
    bool profileLoaded = true;
    bool hasProfiles = true;
    int profileLoads = 0;
    int profileSteps = 0;
    int levelsWithProgress = 0;
    int progressResets = 0;
    bool replaying = false;
    bool fullScreen = false;
    XProfileData* profile = nullptr;
    std::vector<std::u16string> createdProfiles;
    ProfileResult profileResult = PROFILE_CREATED;
    uint8_t modeChoice = 0;
    uint8_t fullScreenChoice = 0;
    int levelStarts = 0;
    int difficulty = 0;
    int progressSaves = 0;
    int saveSteps = 0;
    int timeEffectCancels = 0;
    int retryResets = 0;
    int skipResets = 0;
    const XPlayerStats* stats = nullptr;
};

class MenuWorld : public hudtest::InterfaceWorld {
public:
    MenuWorld()
    {
        RegisterMenuTypes();
        auto* layer = new input::InputSystemHeadless();
        controls.reset(XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer)));
        controls->SetGamepadActive(true);
        g_pControlMgr = controls.get();
        XMenuScreen::SetHost(&menuHost);
    }
    ~MenuWorld()
    {
        XMenuScreen::SetHost(nullptr);
        // Areas a test added go before the object registry.
        scene.ReleaseArea();
        scene.GetRegions().ClearChildren();
    }

    // A text item of a screen, named and keyed by 'name', with its sub-screen.
    static XTextObject* AddText(XObjectMgr& screen, const char* name, const char* subHud = "")
    {
        auto* text = new XTextObject();
        text->SetName(name);
        text->SetTraitText("Text.String ID", name);
        text->SetTraitText("Text.Sub Hud", subHud);
        screen.AddChild(text);
        return text;
    }

    // The interface's message box ("Messages") with its text and its three answers.
    XMessageScreen* AddMessageBox()
    {
        auto* box = AddMenu(new XMessageScreen());
        box->SetName("Messages");
        for (const char* name : {"Message", "A_Text", "B_Text", "X_Text"})
            AddText(*box, name);
        ui.InitMessageScreen();
        return box;
    }

    static void Place(XMenuObject& element, int left, int top, int width, int height)
    {
        element.SetTraitText("Placement.Left", std::to_string(left).c_str());
        element.SetTraitText("Placement.Top", std::to_string(top).c_str());
        element.SetTraitText("Placement.Width", std::to_string(width).c_str());
        element.SetTraitText("Placement.Height", std::to_string(height).c_str());
    }

    // One frame of the current screen with 'control' pressed (and held down as a D-pad).
    void Press(int control)
    {
        XControllerState& state = controls->GetGlobalState();
        state.SetControl(control, true);
        state.controlEvent = control;
        ui.Update();
        state.SetControl(control, false);
        state.controlEvent = 0;
        Advance(1.0f / 30.0f);
    }
    void Frame()
    {
        ui.Update();
        Advance(1.0f / 30.0f);
    }
    // One frame with the pointer at (x, y), just moved there or resting, with or without a click.
    void MouseFrame(int x, int y, bool moved, bool click)
    {
        ui.m_nPrevMouseX = moved ? x + 1 : x;
        ui.m_nPrevMouseY = y;
        ui.m_nMouseX = x;
        ui.m_nMouseY = y;
        controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = click;
        Frame();
        controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = false;
    }

    TestMenuHost menuHost;
    std::unique_ptr<XControlMgrWin32> controls;
};

}  // namespace menutest
