#pragma once
// XMenuScreen, the base of every front-end and in-game menu screen: an object file whose
// children are the screen's text, image, movie and HUD elements. The interface manager makes
// one current and draws it; the screen activates its elements, fades itself in from a colour,
// plays the menu music, starts its script and turns clicks on its elements into control
// presses. OpenScreen moves to another screen, remembering this one as the way back.
//
// The screen it came from is held by handle, so a screen deleted with its container is never
// opened. Game thread only (the interface path of the frame).

#include "core/XTimer.h"
#include "hud/XInterfaceScreens.h"
#include "objects/TTrait.h"
#include "objects/XFileObjectMgr.h"
#include "objects/XObjectHandle.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitVector.h"

class XMenuHost;

// A listener of the user-data and Steam services' events.
class IListener {
public:
    virtual void OnListenerEvent(int kind, const char* text) = 0;

protected:
    ~IListener() = default;
};

// The post-processing settings a screen asks for while it is shown ("Cam.HDR.*", "Cam.Glow.*").
struct XScreenPostProcess {
    bool hdrEnable = false;
    float hdrBloomScale = 1.5f;
    float hdrHotLevel = 0.5f;
    float hdrBlendRatio = 0.0f;
    bool glowEnable = false;
    float glowScale = 1.5f;
    float glowRange = 1.5f;
    float glowBlendRatio = 0.0f;
};

class XMenuScreen : public XFileObjectMgr, public XInterfaceMenuScreen, public IListener {
    QDV_DECLARE_TYPE(XMenuScreen, TypeId::XMenuScreen)

public:
    // The UI cues the screens play.
    static constexpr int kCueMove = 81;
    static constexpr int kCueSelect = 88;
    static constexpr int kCueBack = 89;
    // The user-data event of a profile that did not load intact, and the message kind of its
    // first controller ("warning_prof_not_intact_1").
    static constexpr int kProfileListenerEvent = 2;
    static constexpr int kProfileNotIntactMessage = 10;
    static constexpr int kLocalController = 0;

    XMenuScreen();
    ~XMenuScreen() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The engine's side of every screen; null leaves the screens without sounds and player.
    static void SetHost(XMenuHost* host);
    static XMenuHost* GetHost();
    // A UI cue through the host.
    static void PlayCue(int cue);
    // The "Hud" string of the key through the interface's host; null when it is missing.
    static const char16_t* GetHudText(const char* key);

    // the scene-object protocol
    void Activate() override;
    void Update() override;
    void RenderOverlay() override;

    // XInterfaceMenuScreen
    const char* GetBackgroundScreenName() const override { return m_background.Get().GetText(); }
    void OnMediaComplete() override {}
    void OpenOver(XSceneObject* from, bool playSound) override;

    // IListener: the profile message of a pad whose profile did not load intact.
    void OnListenerEvent(int kind, const char* text) override;

    // Goes to 'target' (which remembers this screen as its way back), or back with none; with
    // the sound, the select cue forward and the back cue back.
    void OpenScreen(XSceneObject* target, bool playSound);
    // The menu screen of that name in the interface container; none (or a name not found)
    // goes back.
    void OpenScreenByName(const char* name, bool playSound);
    XSceneObject* GetBackScreen() const { return m_backScreen.Resolve(); }
    void SetBackScreen(XSceneObject* screen) { m_backScreen = XObjectHandle::Of(screen); }

    // The first menu element of the screen (directly or in a group) that is clicked and names a
    // "PC.Mouse Click Event" control makes the control manager press that control.
    void ProcessMouseClicks();

    // How much the fade colour covers the screen: 255 fully .. 0 clear; advanced by RenderOverlay.
    int GetFadeLevel() const { return m_fadeLevel; }
    bool IsFadeRunning() const { return m_fadeTimer.IsRunning(); }
    // Steps the fade to the real clock; the level the overlay draws.
    int StepFade();
    XScreenPostProcess GetPostProcess() const;

    // A child of this screen of that name and type id, null when missing.
    XSceneObject* FindChild(const char* name, int typeId) const;

protected:
    bool m_firstActivation = true;

private:
    XTraitString m_background;
    XTraitbool m_fade;
    XTraitFloat m_fadeTime;
    XTraitColorDWord m_fadeColor;
    XTraitbool m_hdrEnable;
    XTraitFloat m_hdrBloomScale;
    XTraitFloat m_hdrHotLevel;
    XTraitFloat m_hdrBlendRatio;
    XTraitbool m_glowEnable;
    XTraitFloat m_glowScale;
    XTraitFloat m_glowRange;
    XTraitFloat m_glowBlendRatio;

    XRealTimer m_fadeTimer;
    int m_fadeLevel = 0;
    XObjectHandle m_backScreen;
};

// The movie screens' base; the behaviour is their own.
class XMovieScreenBase : public XMenuScreen {};
