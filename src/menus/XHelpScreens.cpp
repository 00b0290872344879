/*
 * Fills text objects with level counts and control names, and steps a movie object through a chain
 * of films. The two text screens do their formatting in Activate, through the helpers below, and
 * their Update mostly handles input. The splash screen is driven by the name of the film in its
 * movie object: Update turns the name into a logo number, and when the film ends or is skipped,
 * Next uses that number to choose what follows. Completion arrives through m_finished, which is
 * cleared whenever another film begins.
 */
#include "menus/XHelpScreens.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerStats.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XMovieObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XControlEditorScreen.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuList.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The statistics counters the progress screen reads.
constexpr int kTrackScabPlants = 18;
constexpr int kTrackBrains = 21;

// A missing text becomes an empty string, so callers can format or copy the result without a null
// check.
const char16_t* Localized(const char* key)
{
    const char16_t* text = XMenuScreen::GetHudText(key);
    return text ? text : u"";
}

XTextObject* Text(const XMenuScreen& screen, const char* name)
{
    return XCast<XTextObject>(screen.FindChild(name, TypeId::XTextObject));
}

// Puts the names of the controls bound to the given actions into a localized format. The order of
// the actions decides which name fills which argument. There is room for four names, so count must
// not exceed 4.
void SetFormatted(const XMenuScreen& screen, const char* name, const char* formatKey, const int* actions, int count,
                  int maxChars)
{
    XTextObject* text = Text(screen, name);
    if (!text)
        return;
    XWString names[4];
    // These pointers refer into names, which therefore has to stay alive and unchanged until
    // FormatStringArgs has returned.
    const char16_t* args[4] = {};
    for (int i = 0; i < count && i < 4; ++i) {
        names[i] = XHowToPlayScreen::ActionName(actions[i]);
        args[i] = names[i].GetText();
    }
    const XWString shown = FormatStringArgs(Localized(formatKey), args, count, maxChars);
    text->SetText(shown.GetText(), kTextColorUnset);
}

void SetCount(const XMenuScreen& screen, const char* name, uint32_t count, uint32_t total)
{
    XTextObject* text = Text(screen, name);
    if (!text)
        return;
    char narrow[XProgressScreen::kMaxChars + 1];
    std::snprintf(narrow, sizeof(narrow), "%u / %u", count, total);
    // Zero-filled, and the loop stops at kMaxChars, so the last element remains the terminator.
    // Widening character by character is enough because the text holds only digits, spaces and a
    // slash.
    char16_t wide[XProgressScreen::kMaxChars + 1] = {};
    for (size_t i = 0; narrow[i] && i < XProgressScreen::kMaxChars; ++i)
        wide[i] = static_cast<char16_t>(narrow[i]);
    text->SetText(wide, kTextColorUnset);
}

bool IsBackPressed()
{
    return GetMenuPressedControl() == MENU_CONTROL_B;
}

} // namespace

// ---- progress ---------------------------------------------------------------------------------

void XProgressScreen::ShowStatistics(const XPlayerStats& stats)
{
    if (XTextObject* damage = Text(*this, "Damage")) {
        char narrow[16];
        std::snprintf(narrow, sizeof(narrow), "%u", stats.timesDamaged);
        char16_t number[16] = {};
        for (size_t i = 0; narrow[i]; ++i)
            number[i] = static_cast<char16_t>(narrow[i]);
        const char16_t* args[] = {number};
        // The count goes in as text: the format's "%d" (or "%s") takes it, nothing is read
        // past the one argument whatever the data says.
        std::u16string format(Localized("prg_damage"));
        // Rewrites the first "%d" as "%s" because the argument is text. A "%%" pair is stepped
        // over whole, so in "100%%d" the second percent sign is not taken for the start of a "%d".
        for (size_t i = 0; i + 1 < format.size(); ++i) {
            if (format[i] == u'%' && format[i + 1] == u'%') {
                ++i;
            } else if (format[i] == u'%' && format[i + 1] == u'd') {
                format[i + 1] = u's';
                break;
            }
        }
        const XWString shown = FormatStringArgs(format.c_str(), args, 1, kMaxChars);
        damage->SetText(shown.GetText(), kTextColorUnset);
    }
    SetCount(*this, "Scabs", stats.trackedCount[kTrackScabPlants], stats.trackedTotal[kTrackScabPlants]);
    SetCount(*this, "Essence", stats.essenceCollected, stats.essenceTotal);
    SetCount(*this, "Brains", stats.trackedCount[kTrackBrains], stats.trackedTotal[kTrackBrains]);
}

void XProgressScreen::Activate()
{
    m_firstActivation = false;
    XMenuHost* host = GetHost();
    // With no host or no statistics the texts keep what they showed before.
    if (const XPlayerStats* stats = host ? host->GetLevelStatistics() : nullptr)
        ShowStatistics(*stats);
    XMenuScreen::Activate();
}

void XProgressScreen::Update()
{
    XMenuScreen::Update();
    if (IsBackPressed())
        OpenScreen(nullptr, true);
}

// ---- how to play ------------------------------------------------------------------------------

XWString XHowToPlayScreen::ActionName(int action)
{
    if (!g_pControlMgr)
        return XWString();
    if (g_pControlMgr->IsGamepadActive()) {
        // With no live controller state, control 0 is passed, which yields the tag for an unbound
        // action.
        const XControllerState* live = GetLiveControllerState();
        return GetGamepadControlTag(live ? live->GetActionControl(action) : 0);
    }
    char16_t name[64] = {};
    g_pControlMgr->GetControlName(action, name, 64);
    return XWString(name);
}

void XHowToPlayScreen::ShowPage()
{
    for (int i = 0; i < m_pages.GetCount(); ++i) {
        if (XSceneObject* page = m_pages[i].Resolve())
            page->SetVisible(i == m_page);
    }
}

// The page groups are collected once, in child order, which is therefore the page order. The texts
// are formatted again on every activation, so new bindings show the next time the screen opens.
void XHowToPlayScreen::Activate()
{
    XMenuScreen::Activate();
    if (m_firstActivation) {
        m_firstActivation = false;
        for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
            if (XCast<XMenuGroup>(child.Get()))
                m_pages.Add(XObjectHandle::Of(child.Get()));
        }
    }
    // Action numbers, one for each format argument. A repeated number fills two places with the
    // same name; "FlightIndicDesc3" passes a count of 1 and uses just the first.
    static const int kJump[] = {11, 11};
    static const int kSnap[] = {4, 7};
    static const int kStance[] = {10, 8, 9};
    static const int kHologram[] = {12, 12};
    SetFormatted(*this, "JumpDesc", "how_flight_desc_alt1", kJump, 2, kMaxChars);
    SetFormatted(*this, "FlightIndicDesc3", "how_flight_rejump_alt1", kJump, 1, kMaxChars);
    SetFormatted(*this, "SnapDesc", "how_snap_desc5", kSnap, 2, kMaxChars);
    SetFormatted(*this, "StanceDesc", "how_stance_desc_alt", kStance, 3, kMaxChars);
    SetFormatted(*this, "HologramDesc", "how_hologram_desc_alt", kHologram, 2, kMaxChars);
    const bool gamepad = g_pControlMgr && g_pControlMgr->IsGamepadActive();
    if (XTextObject* upgrade = Text(*this, "UpgradeDesc"))
        upgrade->SetStringId(gamepad ? "how_upgrade_desc" : "how_upgrade_desc_alt", true);
    if (XTextObject* upgrade = Text(*this, "UpgradeDesc1"))
        upgrade->SetStringId(gamepad ? "how_upgrade_desc1" : "how_upgrade_desc1_alt", true);
    m_page = 0;
    ShowPage();
    m_waitForRelease = false;
}

void XHowToPlayScreen::Update()
{
    XMenuScreen::Update();
    if (XTextObject* next = Text(*this, "Continue"))
        next->SetStringId(m_page + 1 < m_pages.GetCount() ? "how_more" : "how_done", true);
    const int pressed = GetMenuPressedControl();
    const bool held = g_pControlMgr && g_pControlMgr->GetGlobalState().buttons != 0;
    // After a page turn all input, B included, is ignored until nothing is pressed or held.
    // Without this, one long press of A could run through several pages.
    if (m_waitForRelease) {
        if (pressed == MENU_CONTROL_NONE && !held)
            m_waitForRelease = false;
        return;
    }
    if (pressed == MENU_CONTROL_A) {
        // Wraps round: with 3 pages, A goes 0, 1, 2 and back to 0. The test for an empty list
        // avoids a modulo by zero.
        m_page = m_pages.GetCount() > 0 ? (m_page + 1) % m_pages.GetCount() : 0;
        PlayCue(kCueSelect);
        ShowPage();
        m_waitForRelease = true;
    } else if (pressed == MENU_CONTROL_B) {
        OpenScreen(nullptr, true);
    }
}

// ---- splash -----------------------------------------------------------------------------------

int XSplashScreen::LogoNumber(const char* fileName)
{
    if (!fileName || std::strncmp(fileName, "logo", 4) != 0)
        return -1;
    const char* digit = std::strncmp(fileName, "logo_", 5) == 0 ? fileName + 5 : nullptr;
    return digit && *digit >= '0' && *digit <= '9' ? *digit - '0' : -1;
}

// Looks the child up again whenever the stored handle no longer resolves. GetMovieName is const
// and uses the stored handle alone, which is why PostLoad calls this early.
XMovieObject* XSplashScreen::Movie()
{
    if (!m_movie.Resolve())
        m_movie = XObjectHandle::Of(FindChild("Movie", TypeId::XMovieObject));
    return m_movie.ResolveAs<XMovieObject>();
}

const char* XSplashScreen::GetMovieName() const
{
    const auto* movie = m_movie.ResolveAs<XMovieObject>();
    return movie ? movie->GetMovieName() : "";
}

void XSplashScreen::PostLoad()
{
    XMenuScreen::PostLoad();
    Movie();
}

bool XSplashScreen::PlayMovie(const char* fileName)
{
    XMovieObject* movie = Movie();
    if (!movie)
        return false;
    // Cleared before the new film is set, so that the end of the previous one cannot be taken for
    // the end of this one.
    m_finished = false;
    movie->SetMovie(fileName, true);
    return true;
}

void XSplashScreen::Activate()
{
    XMenuScreen::Activate();
    if (XMenuHost* host = GetHost())
        host->ShowCursor(false);
}

void XSplashScreen::Update()
{
    XMenuScreen::Update();
    const int logo = LogoNumber(GetMovieName());
    bool skipped = false;
    // The first logo always plays to its end.
    if (logo != 1 && g_pControlMgr) {
        const int pressed = GetMenuPressedControl();
        skipped = pressed == MENU_CONTROL_A || pressed == XGAMEPAD_CONTROL_START
            || g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT];
    }
    if (m_finished || skipped)
        Next(logo);
}

// Logos 0 to 2 lead to the next number, so "logo_1.bik" is followed by "logo_2.bik". Logo 3 and
// films numbered -1 fall through to the credits, if asked for, and then to the front end.
void XSplashScreen::Next(int logo)
{
    m_finished = false;
    if (logo >= 0 && logo < 3) {
        // Game sound is suspended as logo 1 gives way to logo 2 and is resumed at the bottom of
        // this method, once the front end has been entered.
        if (logo == 1 && g_pGameSound)
            g_pGameSound->SuspendForMovie();
        char next[24];
        std::snprintf(next, sizeof(next), "logo_%d.bik", logo + 1);
        PlayMovie(next);
        return;
    }
    if (m_credits) {
        // Cleared before playing: the credits film comes back here with -1 as well, and a flag
        // still set would play it forever.
        m_credits = false;
        PlayMovie("credits.bik");
        return;
    }
    // Undoes the hiding of the cursor in Activate, since the front end needs it.
    if (XMenuHost* host = GetHost())
        host->ShowCursor(true);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->GotoFrontEnd(false, true);
    if (g_pGameSound) {
        g_pGameSound->ResumeCategory(SOUND_CATEGORY_MUSIC);
        g_pGameSound->ResumeAfterMovie();
    }
}
