/*
 * Runs a menu screen from activation to the move to the next one. Activate starts the fade, the
 * music and the script; Update then updates the elements and handles clicks, while RenderOverlay
 * steps and draws the fade. OpenScreen, OpenScreenByName and OpenOver hand the next screen to the
 * interface manager, and each forward move stores the way back in the screen being opened. All
 * screens share one host pointer, through which the interface cues play.
 */
#include "menus/XMenuScreen.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "render/XGraphics.h"
#include "scene/XScene.h"

#include <cmath>

namespace {

// Shared by all screens and not owned: nothing here deletes it, so the host must outlive its use
// or be reset with SetHost(nullptr).
XMenuHost* s_pHost = nullptr;

} // namespace

XMenuScreen::XMenuScreen()
{
    // During this constructor virtual calls resolve to XMenuScreen, so the traits of a derived
    // class are not reached from here.
    SetTraitDefaults();
}

XMenuScreen::~XMenuScreen() = default;

const XTraitAttributeLink& XMenuScreen::ClassTraits()
{
    using C = XMenuScreen;
    // Built once, on the first call, and linked to the parent class's table. The last value of
    // each entry is the trait's default.
    static const TTraitTable traits{XFileObjectMgr::ClassTraits(),
        TDefaultTraitAttributes{"Screen.Bkgd", &C::m_background, ""},
        XboolTraitAttribute{"Screen.Fade", &C::m_fade, false},
        TDefaultTraitAttributes{"Screen.Fade.Time", &C::m_fadeTime, 0.0f},
        TColorTraitAttributes{"Screen.Fade.Color", &C::m_fadeColor, XColorDWord(0x00000000u)},
        XboolTraitAttribute{"Cam.HDR.Enable", &C::m_hdrEnable, false},
        TDefaultTraitAttributes{"Cam.HDR.Bloom Scale", &C::m_hdrBloomScale, 1.5f},
        TDefaultTraitAttributes{"Cam.HDR.Hot Level", &C::m_hdrHotLevel, 0.5f},
        TDefaultTraitAttributes{"Cam.HDR.Blend Ratio", &C::m_hdrBlendRatio, 0.0f},
        XboolTraitAttribute{"Cam.Glow.Enable", &C::m_glowEnable, false},
        TDefaultTraitAttributes{"Cam.Glow.Scale", &C::m_glowScale, 1.5f},
        TDefaultTraitAttributes{"Cam.Glow.Range", &C::m_glowRange, 1.5f},
        TDefaultTraitAttributes{"Cam.Glow.Blend Ratio", &C::m_glowBlendRatio, 0.0f},
    };
    return traits.Link();
}

void XMenuScreen::SetHost(XMenuHost* host)
{
    s_pHost = host;
}

XMenuHost* XMenuScreen::GetHost()
{
    return s_pHost;
}

void XMenuScreen::PlayCue(int cue)
{
    if (s_pHost)
        s_pHost->PlayInterfaceCue(cue);
}

XSceneObject* XMenuScreen::FindChild(const char* name, int typeId) const
{
    return name ? const_cast<XMenuScreen*>(this)->FindObject(name, 0, typeId) : nullptr;
}

const char16_t* XMenuScreen::GetHudText(const char* key)
{
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    return host && key ? host->GetLocalizedText(key, true) : nullptr;
}

XScreenPostProcess XMenuScreen::GetPostProcess() const
{
    // Each field is copied by hand; a field added to XScreenPostProcess keeps its struct default
    // until it gets a line here.
    XScreenPostProcess settings;
    settings.hdrEnable = m_hdrEnable.Get();
    settings.hdrBloomScale = m_hdrBloomScale.Get();
    settings.hdrHotLevel = m_hdrHotLevel.Get();
    settings.hdrBlendRatio = m_hdrBlendRatio.Get();
    settings.glowEnable = m_glowEnable.Get();
    settings.glowScale = m_glowScale.Get();
    settings.glowRange = m_glowRange.Get();
    settings.glowBlendRatio = m_glowBlendRatio.Get();
    return settings;
}

// ---- activation and the frame -----------------------------------------------------------------

void XMenuScreen::Activate()
{
    XFileObjectMgr::Activate();
    ForEachScreenElement(*this, [](XSceneObject* object) {
        if (auto* element = XCast<XMenuObject>(object))
            element->OnScreenActivate();
    });
    if (m_fade.Get()) {
        m_fadeTimer.Start();
        // Fully covered from the start, so GetFadeLevel is right even before the first
        // RenderOverlay.
        m_fadeLevel = 255;
    } else {
        m_fadeTimer.Reset();
        m_fadeLevel = 0;
    }
    if (g_pInterfaceMgr && g_pInterfaceMgr->m_bMenuMusicOn && g_pGameSound) {
        const XScene* scene = XScene::Current();
        const char* cue = scene ? scene->GetUiMusic(g_pInterfaceMgr->m_nMenuMusicIndex) : nullptr;
        // A missing or empty cue name gives -1, as no lookup is made, and the music is then left
        // as it is.
        const int index = cue && *cue ? g_pGameSound->GetCueIndex(SOUND_BANK_MUSIC, cue) : -1;
        if (index >= 0)
            g_pGameSound->PlayMusic(index);
    }
    InitScript(false);
}

void XMenuScreen::Update()
{
    XFileObjectMgr::Update();
    XFileObjectMgr::PostUpdate();
    // Clicks are read after the elements have updated, and not while a message box shows, so
    // elements beneath it press nothing.
    if (!g_pInterfaceMgr || !g_pInterfaceMgr->IsMessageBoxShown())
        ProcessMouseClicks();
}

void XMenuScreen::ProcessMouseClicks()
{
    ProcessScreenMouseClicks(*this);
}

int XMenuScreen::StepFade()
{
    const float time = m_fadeTime.Get();
    // Written as !(time > 0) so that zero, negative and NaN times all end here, before the
    // division below.
    if (!m_fade.Get() || !m_fadeTimer.IsRunning() || !(time > 0.0f)) {
        m_fadeLevel = 0;
        return 0;
    }
    const float elapsed = m_fadeTimer.GetElapsed();
    // The cover lifts from full (255) to none (0) as the time runs out.
    const long progress = std::lround(255.0f * elapsed / time);
    // With a time of 2 s and 0.5 s elapsed, progress is 63.75, rounded to 64, and the level is
    // 191. The clamp keeps a late frame from going below 0.
    m_fadeLevel = 255 - static_cast<int>(progress < 0 ? 0 : (progress > 255 ? 255 : progress));
    if (elapsed >= time) {
        m_fadeTimer.Reset();
        m_fadeLevel = 0;
    }
    return m_fadeLevel;
}

void XMenuScreen::RenderOverlay()
{
    // Stepped before the graphics check, so the fade runs out even when nothing can be drawn.
    const int level = StepFade();
    if (level == 0 || !g_pGraphics)
        return;
    // The trait's own alpha is dropped and the level takes the top byte: level 191 over black
    // gives 0xBF000000.
    const uint32_t colour = (m_fadeColor.Get().value & 0x00FFFFFFu) | (static_cast<uint32_t>(level) << 24);
    g_pGraphics->DrawScreenQuad(0.0f, 0.0f, static_cast<float>(g_pGraphics->GetScreenWidth()),
                                static_cast<float>(g_pGraphics->GetScreenHeight()), colour, true);
}

// ---- moving between screens -------------------------------------------------------------------

void XMenuScreen::OpenScreen(XSceneObject* target, bool playSound)
{
    // The cue is chosen before 'target' is replaced by the back screen below; afterwards a move
    // back would sound like one forward.
    if (playSound)
        PlayCue(target ? kCueSelect : kCueBack);
    if (target) {
        if (auto* menu = XCast<XMenuScreen>(target))
            menu->SetBackScreen(this);
    } else {
        // The screen returned to keeps its own back screen, so repeated steps back walk up the
        // chain instead of bouncing between two screens. Without a back screen 'target' stays null
        // and is passed on so.
        target = GetBackScreen();
    }
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetCurrentScreen(target, true);
}

void XMenuScreen::OpenScreenByName(const char* name, bool playSound)
{
    XSceneObject* target = nullptr;
    if (name && *name && g_pInterfaceMgr)
        target = g_pInterfaceMgr->FindInterfaceScreen(name, TypeId::XMenuScreen);
    OpenScreen(target, playSound);
}

void XMenuScreen::OpenOver(XSceneObject* from, bool playSound)
{
    // A menu screen does the move itself, with this screen as the target. Any other object has no
    // OpenScreen, so the same steps are done by hand below.
    if (auto* menu = XCast<XMenuScreen>(from)) {
        menu->OpenScreen(this, playSound);
        return;
    }
    if (playSound)
        PlayCue(kCueSelect);
    SetBackScreen(from);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetCurrentScreen(this, true);
}

void XMenuScreen::OnListenerEvent(int kind, const char* text)
{
    if (kind != kProfileListenerEvent || (text && *text) || !g_pInterfaceMgr || !g_pGameMgr)
        return;
    // Only the current screen answers, so several listening screens do not each show the message.
    if (g_pInterfaceMgr->GetCurrentScreen() != this)
        return;
    // The one local player plays on controller 0.
    const int pending = g_pGameMgr->GetPendingProfileController();
    if (pending != kLocalController)
        return;
    g_pInterfaceMgr->ShowMessage(kProfileNotIntactMessage + pending, this);
    // Clearing the pending controller after the message keeps a later event from showing it again,
    // since -1 fails the check above.
    g_pGameMgr->SetPendingProfileController(-1);
}
