/*
 * Draws and steers four full-screen pages: a loading screen with random tips, paged credits, a
 * movie player around levels, and an attract page that waits for the first key press. Activate
 * resets a screen's state and starts its timers; Update then polls those timers and the pressed
 * control to turn pages, end the screen or open the next one. Child elements are looked up by name
 * at each use, and the code tests for a missing one before touching it. The movie screen needs
 * SetMovie before its activation, since the mode and area set there pick both the clip and the
 * screen that follows. Shared managers are reached through globals that may be null.
 */
#include "menus/XFrontEndScreens.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XTrace.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XMenuObject.h"
#include "hud/XMovieObject.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XKeyboardScreen.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuList.h"
#include "menus/XMessageScreen.h"
#include "movie/XBinkMovieMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectScript.h"
#include "platform/os/File.h"
#include "platform/os/PerformanceCounter.h"
#include "scene/XArea.h"
#include "scene/XScene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The credits post this event with a row's style and then 1 when a page loads, and with 2 when the
// page starts to fade.
constexpr int kHudEventCustomCode = 18;
constexpr int kMessageLeaderboardError = 27;
constexpr int kVoAttractCue = 8;

// Null means there is no text under the key. CountTips and ShowTip rely on that to detect gaps,
// and ParseCreditRow turns it into a blank row.
const char16_t* Localized(const char* key)
{
    return XMenuScreen::GetHudText(key);
}

// A true result also proves g_pSteamWorksMgr is non-null, which IsReady and the attract screen's
// Activate rely on when they dereference it.
bool IsLoggedOn()
{
    return g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn();
}

// Null when the child is absent or is not a text object, so callers test the result.
XTextObject* TextChild(const XMenuScreen& screen, const char* name)
{
    return XCast<XTextObject>(screen.FindChild(name, TypeId::XTextObject));
}

} // namespace

// ---- tips -------------------------------------------------------------------------------------

void XTipRing::Reset(int count)
{
    // A negative count is treated as no tips.
    m_count = count < 0 ? 0 : count;
    // The ring is kept one shorter than the number of tips, so at least one number can still be
    // drawn. With 5 tips it has 4 slots; with 1 tip it has none and that tip may repeat; larger
    // counts stop at kMaxRing.
    const int size = m_count >= 1 && m_count <= kMaxRing ? m_count - 1 : (m_count == 0 ? 0 : kMaxRing);
    m_ring.SetSize(size);
    // Tip numbers start at 0, so -1 marks a slot that bars nothing.
    for (int& entry : m_ring)
        entry = -1;
    m_write = 0;
}

bool XTipRing::Contains(int tip) const
{
    return m_ring.Find(tip);
}

// Overwrites the oldest entry once the ring is full: with 4 slots the write position runs 0, 1, 2,
// 3, 0.
void XTipRing::Add(int tip)
{
    // With no slots the modulo below would divide by zero.
    if (m_ring.IsEmpty())
        return;
    m_ring[m_write] = tip;
    m_write = (m_write + 1) % m_ring.GetCount();
}

// ---- loading screen ---------------------------------------------------------------------------

bool XLoadingScreen::ShowTip(int tip)
{
    // A false return asks ShowRandomTip for another draw; it stands for a recently shown tip here
    // and for a missing text below.
    if (m_tips.Contains(tip))
        return false;
    char key[kTipKeySize];
    // Prefix "tip_Dock_" and tip 7 give the key "tip_Dock_007".
    std::snprintf(key, sizeof(key), "%s%03d", m_tipPrefix.GetText(), tip);
    const char16_t* text = Localized(key);
    if (!text)
        return false;
    TraceMessage("loading screen tip %s", key);
    // Recorded before the text is examined, so a tip too short to show is also barred for a while.
    m_tips.Add(tip);
    m_currentTip = tip;
    XWString shown(text);
    const int length = shown.GetLength();
    XTextObject* tipText = TextChild(*this, "Tips_text");
    auto* image = XCast<XImageObject>(FindChild("Tips_image", TypeId::XImageObject));
    // Three characters or fewer leave no body once the image suffix is taken off. Both elements
    // are hidden, yet the result is true, so the drawing stops here.
    if (length <= 3) {
        if (tipText)
            tipText->SetVisible(false);
        if (image)
            image->SetVisible(false);
        return true;
    }
    // The last three characters name the tip's image; "xxx" is none.
    const XWString body(text, length - 3);
    // The suffix becomes part of a narrow file name, so characters outside ASCII turn into '_'.
    // For "Hide!abc" the body is "Hide!" and the image is "game_tips\tip_image_abc".
    std::string suffix;
    for (int i = length - 3; i < length; ++i)
        suffix += static_cast<char>(text[i] < 0x80 ? text[i] : '_');
    if (tipText) {
        tipText->SetText(body.GetText(), kTextColorUnset);
        tipText->SetVisible(true);
    }
    if (XSceneObject* gradient = FindChild("gradient", TypeId::XImageObject))
        gradient->SetVisible(true);
    if (image) {
        const bool none = suffix == "xxx";
        if (!none)
            image->SetImage(("game_tips\\tip_image_" + suffix).c_str());
        image->SetVisible(!none);
    }
    return true;
}

// Draws from a private random sequence by swapping its state into the shared generator and putting
// the shared state back afterwards. Tip draws, whose number depends on how long loading takes,
// therefore leave the shared sequence where it was. The restore must follow the saving of the
// private state.
uint32_t XLoadingScreen::NextTipRandom()
{
    const uint32_t shared = GetNextRandomState();
    SetNextRandomState(m_tipRandomState);
    const uint32_t value = NextRandom();
    m_tipRandomState = GetNextRandomState();
    SetNextRandomState(shared);
    return value;
}

// Draws numbers until ShowTip accepts one. Called on activation and again whenever the tip time
// has run out.
void XLoadingScreen::ShowRandomTip()
{
    if (m_tips.GetCount() == 0 || !TextChild(*this, "Tips_text"))
        return;
    // Bounded: the ring never holds every tip, but a table with gaps may refuse many draws.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The modulo keeps the number within 0 to count - 1; the count was checked against zero
        // above.
        if (ShowTip(static_cast<int>(NextTipRandom() % static_cast<uint32_t>(m_tips.GetCount()))))
            break;
    }
    // Started even if no draw was accepted, so the next attempt waits a full tip time instead of
    // running on each update.
    m_tipTimer.Start();
}

// Gives the highest existing tip number plus one, not the number of texts: tips 000, 001 and 005
// give 6. Draws can then land on the gaps 2 to 4, which ShowTip refuses. Numbers above 999 are not
// looked at.
int XLoadingScreen::CountTips(const char* prefix) const
{
    int count = 0;
    for (int n = 0; n < 1000; ++n) {
        char key[kTipKeySize];
        std::snprintf(key, sizeof(key), "%s%03d", prefix, n);
        if (Localized(key))
            count = n + 1;
    }
    return count;
}

void XLoadingScreen::Activate()
{
    XMenuHost* host = GetHost();
    XScene* scene = XScene::Current();
    // Without a scene or a host there is no area, and the general tips are used.
    const XArea* area = scene && host ? scene->FindArea(host->GetStartArea()) : nullptr;
    // The area being loaded has tips of its own ("tip_Dock_000" ...) or the general ones are
    // drawn; a change of family starts its ring afresh.
    XString prefix("tip_");
    int count = 0;
    // The full key is "tip_", the name, "_", three digits and the terminator, nine characters
    // beyond the name. The limit makes it fit kTipKeySize; a longer key would be cut and its
    // number lost.
    if (area && area->GetName()[0] && std::strlen(area->GetName()) < kTipKeySize - 10) {
        XString own("tip_");
        own += area->GetName();
        own += "_";
        // The prefix changes only if the area has at least one tip; a zero count leads to the
        // general family below.
        if ((count = CountTips(own.GetText())) > 0)
            prefix = own;
    }
    if (count == 0)
        count = CountTips(prefix.GetText());
    // When the same family comes up again, the ring is kept, so tips shown during the previous
    // load stay barred in this one.
    if (m_firstActivation || prefix != m_tipPrefix) {
        // The private sequence starts from the shared generator's current state, once, and runs on
        // by itself from then on.
        if (m_firstActivation)
            m_tipRandomState = GetNextRandomState();
        m_firstActivation = false;
        m_tipPrefix = prefix;
        m_tips.Reset(count);
        // This draw also advances the private sequence, so the tip shown below comes from a later
        // number. The test on count avoids a modulo by zero.
        m_currentTip = count > 0 ? static_cast<int>(NextTipRandom() % static_cast<uint32_t>(count)) : 0;
    }
    // Hidden first because ShowRandomTip may show nothing, and the previous activation's tip would
    // then remain visible.
    for (const char* name : {"gradient", "Tips_image"}) {
        if (XSceneObject* child = FindChild(name, TypeId::XImageObject))
            child->SetVisible(false);
    }
    if (XTextObject* tipText = TextChild(*this, "Tips_text"))
        tipText->SetVisible(false);
    XMenuScreen::Activate();
    ShowRandomTip();
    if (XTextObject* name = TextChild(*this, "AreaName"); name && area)
        name->SetStringId(area->GetAreaNameKey(), true);
    // The friends' third column is the score in the campaign, the completion time otherwise.
    if (auto* extras = XCast<XObjectMgr>(FindChild("Extras", TypeId::XMenuGroup))) {
        // The column title is found by position, so the third child of "Extras" must remain that
        // title.
        int index = 0;
        for (const TAutoPtr<XSceneObject>& child : extras->GetChildren())
            if (index++ == 2) {
                if (auto* title = XCast<XTextObject>(child.Get()))
                    title->SetStringId(g_pGameMgr && g_pGameMgr->IsCampaignMode() ? "splb_score" : "splb_completiontime",
                                       true);
                break;
            }
    }
}

// Decides both whether the "Extras" group is visible and whether rows are drawn. A true result
// proves that g_pGameMgr is an XGameMgrWin32, which RenderHudObjs needs. Without a scene the
// region is -1, which passes the limit.
bool XLoadingScreen::ShowsFriends() const
{
    const auto* game = dynamic_cast<const XGameMgrWin32*>(g_pGameMgr);
    const XScene* scene = XScene::Current();
    const int region = scene ? scene->GetRegionIndex(scene->GetCurrentRegion()) : -1;
    return g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn() && game && game->GetFirstRowValue() > 0 && region < 9;
}

void XLoadingScreen::RenderHudObjs()
{
    // The progress mark sweeps its track on the wall clock, so the screen moves however it is
    // drawn: in the load's own frames, or alone while the game's clocks stand still (between
    // the slices of an area's unseen first frame). Only the drawing sees it move.
    auto* mark = XCast<XMenuObject>(FindChild("Progress_Mark", TypeId::XImageObject));
    // The layout position is kept here and restored after drawing; otherwise each frame would add
    // its offset to the last one's and the mark would drift away.
    const int32_t markLeft = mark ? mark->GetPlacement().left : 0;
    if (mark) {
        const int64_t frequency = os::QueryPerformanceFrequency();
        const double seconds = frequency > 0 ? double(os::QueryPerformanceCounter()) / double(frequency) : 0.0;
        // The phase runs from 0 up to but not including 1 and then starts over. Halfway through a
        // sweep it is 0.5, which puts the mark half of kMarkTrack to the right.
        const double phase = std::fmod(seconds, kMarkSweepSeconds) / kMarkSweepSeconds;
        mark->GetPlacement().left = markLeft + static_cast<int32_t>(phase * kMarkTrack);
    }
    XMenuScreen::RenderHudObjs();
    if (mark)
        mark->GetPlacement().left = markLeft;
    const auto* game = dynamic_cast<const XGameMgrWin32*>(g_pGameMgr);
    auto* friends = XCast<XScrollBoxObject>(FindChild("Friends", TypeId::XScrollBoxObject));
    // ShowsFriends has to be tested first: it guarantees that game is non-null before the row
    // count is read.
    if (!ShowsFriends() || !friends || game->GetLeaderboardRowCount() < 1)
        return;
    friends->SetRowCount(unsigned(game->GetLeaderboardRowCount()));
    friends->ResetScroll();
    // The flag is true outside the campaign, matching the completion time title that Activate sets
    // for that case.
    leaderboard::DrawCachedRows(*friends, !g_pGameMgr->IsCampaignMode());
}

void XLoadingScreen::Deactivate()
{
    m_tipTimer.Reset();
    XMenuScreen::Deactivate();
}

void XLoadingScreen::Update()
{
    XMenuScreen::Update();
    if (XSceneObject* extras = FindChild("Extras", TypeId::XMenuGroup))
        extras->SetVisible(ShowsFriends());
    if (m_tipTimer.IsExpired(kTipTime))
        ShowRandomTip();
}

// ---- credits ----------------------------------------------------------------------------------

namespace {

enum CreditTag { TAG_NONE, TAG_I, TAG_U, TAG_H1, TAG_H2, TAG_IM, TAG_BR, TAG_P, TAG_SP, TAG_C2, TAG_E };

// The tag at text[i] ("<name>" or "</name>", a name of at most two characters, any case) and
// its length; TAG_NONE for anything else.
CreditTag TagAt(const char16_t* text, size_t i, size_t& length)
{
    // For "</h1>" the name is "h1" and the length is 5, brackets and slash included.
    if (text[i] != u'<')
        return TAG_NONE;
    size_t j = i + 1;
    if (text[j] == u'/')
        ++j;
    char name[3] = {};
    size_t n = 0;
    // Reading stops after three name characters, which is enough to reject a longer name and keeps
    // a stray '<' from scanning the rest of the text.
    while (text[j] && text[j] != u'>' && n < 3) {
        const char16_t c = text[j];
        name[n < 2 ? n : 2] = static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : (c < 0x80 ? c : '?'));
        ++n;
        ++j;
    }
    // Also catches text that ends before the closing bracket. The caller then copies the '<' as an
    // ordinary character.
    if (text[j] != u'>' || n == 0 || n > 2)
        return TAG_NONE;
    length = j + 1 - i;
    static const struct {
        const char* name;
        CreditTag tag;
    } kTags[] = {{"i", TAG_I},   {"u", TAG_U},   {"h1", TAG_H1}, {"h2", TAG_H2}, {"im", TAG_IM},
                 {"br", TAG_BR}, {"p", TAG_P},   {"sp", TAG_SP}, {"c2", TAG_C2}, {"e", TAG_E}};
    for (const auto& known : kTags) {
        if (std::string(name, n) == known.name)
            return known.tag;
    }
    return TAG_NONE;
}

} // namespace

// Sorts one credits text into a row kind, a style and the page and credits end flags. It walks the
// text once and builds several copies: one with style tags, one without tags for image names, and
// the two column halves. "<c2>Art<sp>Smith" gives the columns "Art" and "Smith"; "<im>logo" gives
// the image "credits\logo". Opening and closing tags are handled alike.
XCreditRow ParseCreditRow(const char16_t* text)
{
    XCreditRow row;
    // A missing text is read as an empty one and becomes an EMPTY row.
    if (!text)
        text = u"";
    bool image = false, lineBreak = false, columns = false;
    std::u16string shown, plain, left, right;
    bool afterSplit = false;
    for (size_t i = 0; text[i];) {
        size_t length = 0;
        const CreditTag tag = TagAt(text, i, length);
        if (tag == TAG_NONE) {
            shown += text[i];
            plain += text[i];
            (afterSplit ? right : left) += text[i];
            ++i;
            continue;
        }
        const std::u16string raw(text + i, length);
        switch (tag) {
        case TAG_IM: image = true; break;
        case TAG_BR: lineBreak = true; break;
        case TAG_C2: columns = true; break;
        case TAG_SP: afterSplit = true; break;
        case TAG_P: row.pageEnd = true; break;
        case TAG_E: row.creditsEnd = true; break;
        // Falls through so that the heading tag is also kept in the text, as the other style tags
        // are.
        case TAG_H1: row.style = 3; [[fallthrough]];
        default:
            if (tag == TAG_H2)
                row.style = 4;
            // The style tags stay in the text for the font.
            shown += raw;
            (afterSplit ? right : left) += raw;
            break;
        }
        i += length;
    }
    // The order sets the priority when tags are mixed: image, line break, columns, then plain
    // text. The end flags are already set and hold for whichever kind is chosen.
    if (image) {
        row.kind = XCreditRow::IMAGE;
        row.text.Assign((u"credits\\" + plain).c_str());
    } else if (lineBreak || text[0] == 0) {
        row.kind = XCreditRow::EMPTY;
    } else if (columns) {
        row.kind = XCreditRow::COLUMNS;
        row.text.Assign(left.c_str());
        row.right.Assign(right.c_str());
    } else if (row.creditsEnd && shown.empty()) {
        // A row holding just the end tag shows nothing but still carries creditsEnd to LoadPage.
        row.kind = XCreditRow::EMPTY;
    } else {
        row.kind = XCreditRow::TEXT;
        row.text.Assign(shown.c_str());
    }
    return row;
}

XCreditsScreen::XCreditsScreen()
{
    SetTraitDefaults();
}

// Adds the two page timings to the base screen's traits. With the defaults, a page starts to fade
// after 4.5 seconds and is replaced after 5.
const XTraitAttributeLink& XCreditsScreen::ClassTraits()
{
    using C = XCreditsScreen;
    static const TTraitTable traits{XMenuScreen::ClassTraits(),
        TDefaultTraitAttributes{"Credits.Page Delay Time", &C::m_pageDelay, 5.0f},
        TDefaultTraitAttributes{"Credits.Fade Time", &C::m_fadeTime, 0.5f},
    };
    return traits.Link();
}

// Fills the rows of one page from consecutive "Credit" texts, starting at m_credit, and returns
// true when the row tagged as the end of the credits was reached. Activate and Update store that
// result to know that the page on display is the last.
bool XCreditsScreen::LoadPage()
{
    bool pageBreak = false;
    bool ended = false;
    for (int row = 1; row <= kRows; ++row) {
        char name[24];
        std::snprintf(name, sizeof(name), "Line%d", row);
        XTextObject* line = TextChild(*this, name);
        std::snprintf(name, sizeof(name), "Line2a-%d", row);
        XTextObject* leftColumn = TextChild(*this, name);
        std::snprintf(name, sizeof(name), "Line2b-%d", row);
        XTextObject* rightColumn = TextChild(*this, name);
        std::snprintf(name, sizeof(name), "Image%d", row);
        auto* image = XCast<XImageObject>(FindChild(name, TypeId::XImageObject));
        // Hidden up front because only an IMAGE row shows it again.
        if (image)
            image->SetVisible(false);
        auto set = [](XTextObject* text, const char16_t* value) {
            if (text)
                text->SetText(value, kTextColorUnset);
        };
        auto empty = [&] {
            set(line, u"");
            set(leftColumn, u"");
            set(rightColumn, u"");
        };
        // Rows after a page or credits end are blanked without advancing m_credit. If the first
        // page ends at its third row, it has used Credit1 to Credit3 and the next page begins with
        // Credit4.
        if (pageBreak || ended) {
            empty();
            continue;
        }
        char key[24];
        std::snprintf(key, sizeof(key), "Credit%d", m_credit++);
        const XCreditRow parsed = ParseCreditRow(Localized(key));
        switch (parsed.kind) {
        case XCreditRow::IMAGE: {
            empty();
            std::string file;
            for (const char16_t* c = parsed.text.GetText(); *c; ++c)
                file += static_cast<char>(*c < 0x80 ? *c : '_');
            // The other elements are already blank, so without an image element the row just stays
            // empty.
            if (image) {
                image->SetImage(file.c_str());
                image->SetVisible(true);
            }
            break;
        }
        case XCreditRow::EMPTY:
            empty();
            break;
        case XCreditRow::COLUMNS:
            set(line, u"");
            set(leftColumn, parsed.text.GetText());
            set(rightColumn, parsed.right.GetText());
            break;
        case XCreditRow::TEXT:
            set(line, parsed.text.GetText());
            set(leftColumn, u"");
            set(rightColumn, u"");
            break;
        }
        if (g_pInterfaceMgr && line) {
            // Posted for each row that was read, whatever its kind, and in this order: the style
            // first, then code 1.
            g_pInterfaceMgr->PostHudEventToObject(line, kHudEventCustomCode, parsed.style);
            g_pInterfaceMgr->PostHudEventToObject(line, kHudEventCustomCode, 1);
        }
        pageBreak = parsed.pageEnd;
        ended = parsed.creditsEnd;
    }
    return ended;
}

void XCreditsScreen::Activate()
{
    if (g_pInterfaceMgr) {
        // Saved so that Deactivate can put back the value in force before the credits opened.
        m_savedReturnKind = g_pInterfaceMgr->GetReturnToScreenKind();
        g_pInterfaceMgr->SetReturnToScreenKind(3);
    }
    if (g_pGameMgr)
        g_pGameMgr->SetGameMode(XGameMgr::MODE_MENU);
    m_faded = false;
    m_finished = false;
    // Numbering starts at 1, and resetting it makes reopened credits begin from the first page.
    m_credit = 1;
    XMenuScreen::Activate();
    m_finished = LoadPage();
    m_pageTimer.Start();
}

void XCreditsScreen::Deactivate()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetReturnToScreenKind(m_savedReturnKind);
    // Single-player mode comes back only if an area is loaded; otherwise the game stays in menu
    // mode.
    const XScene* scene = XScene::Current();
    if (scene && scene->GetCurrentArea() && g_pGameMgr)
        g_pGameMgr->SetGameMode(XGameMgr::MODE_SINGLE);
    XMenuScreen::Deactivate();
}

// Reached from the last page's timeout and from A or B. If a menu screen lies behind the credits,
// the front end's start menu is opened.
void XCreditsScreen::Leave()
{
    if (XCast<XMenuScreen>(GetBackScreen()) && g_pInterfaceMgr)
        g_pInterfaceMgr->ReturnToFrontEnd(FRONT_END_START_MENU);
    else
        OpenScreen(nullptr, false);
}

void XCreditsScreen::Update()
{
    const float elapsed = m_pageTimer.GetElapsed();
    if (m_pageTimer.IsRunning() && elapsed >= m_pageDelay.Get()) {
        // The last page is given its full delay too, because the flag is tested only when the time
        // is up.
        if (m_finished) {
            Leave();
            // The screen has been left, so neither the base update nor the key check below may run
            // and leave it a second time.
            return;
        }
        m_finished = LoadPage();
        m_faded = false;
        // m_faded makes the fade go out once per page. A frame long enough to pass the whole page
        // delay turns the page without a fade.
        m_pageTimer.Start();
    } else if (!m_faded && m_pageTimer.IsRunning() && elapsed >= m_pageDelay.Get() - m_fadeTime.Get()) {
        m_faded = true;
        ForEachScreenElement(*this, [](XSceneObject* object) {
            if (g_pInterfaceMgr && XCast<XTextObject>(object))
                g_pInterfaceMgr->PostHudEventToObject(object, kHudEventCustomCode, 2);
        });
    }
    XMenuScreen::Update();
    const int pressed = GetMenuPressedControl();
    if (pressed == MENU_CONTROL_A || pressed == MENU_CONTROL_B)
        Leave();
}

// ---- movie screen -----------------------------------------------------------------------------

void XMovieScreen::SetMovie(int kind, XSceneObject* context)
{
    // Stores the choice only; Activate reads it to start the clip and End reads it again to choose
    // what follows.
    m_mode = kind;
    m_area = XObjectHandle::Of(context);
}

void XMovieScreen::Activate()
{
    XMenuScreen::Activate();
    if (XMenuHost* host = GetHost())
        host->ShowCursor(false);
    m_finished = false;
    m_ended = false;
    auto* area = m_area.ResolveAs<XArea>();
    if (!area)
        return;
    // The area's movie plays in the "Clip" element; its end (or A, B or a click) ends the
    // screen. A level without a movie goes on at once.
    auto* clip = XCast<XMovieObject>(FindChild("Clip", TypeId::XMovieObject));
    if (m_mode == MODE_BEFORE_LEVEL) {
        // End runs inside Activate here, and the return keeps the script from being told about a
        // movie that is not there.
        if (area->GetMovieBeforeLevel().IsEmpty()) {
            End();
            return;
        }
        if (clip)
            clip->SetMovie(area->GetMovieBeforeLevel().GetText(), true);
    } else if (m_mode == MODE_AFTER_LEVEL) {
        // The level just played is released before its closing movie is started.
        if (XScene* scene = XScene::Current(); scene && scene->GetCurrentArea())
            scene->ReleaseArea();
        if (area->GetMovieAfterLevel().IsEmpty()) {
            End();
            return;
        }
        if (clip)
            clip->SetMovie(area->GetMovieAfterLevel().GetText(), true);
    }
    if (XObjectScript* script = GetScript()) {
        const bool tutorial = g_pGameMgr && g_pGameMgr->IsObjectInTutorialRegion(area);
        // The script gets 0 for an area in the tutorial region and 1 for other areas.
        script->CallHandlerWithNumber("handleMovieScreenStart", tutorial ? 0 : 1);
    }
}

void XMovieScreen::Update()
{
    XMenuScreen::Update();
    // End may already have run, even from Activate, and running it twice would start the level or
    // change the screen again.
    if (m_ended)
        return;
    const int pressed = GetMenuPressedControl();
    const bool clicked = g_pControlMgr && g_pControlMgr->m_bMouseClick[MOUSE_BUTTON_LEFT];
    // A clip whose movie did not start (a file missing or unreadable) or stopped without its
    // end reported holds nothing: the screen goes on as at the movie's end.
    auto* clip = XCast<XMovieObject>(FindChild("Clip", TypeId::XMovieObject));
    // The element still reports playing while the movie manager does not; a null manager counts as
    // not playing.
    const bool stalled = clip && clip->IsPlaying() && !(g_pMovieMgr && g_pMovieMgr->IsPlaying());
    if (pressed == MENU_CONTROL_A || pressed == MENU_CONTROL_B || m_finished || clicked || stalled)
        End();
}

// Stops the clip, brings back the cursor, lifts the pause and moves on according to the mode. The
// flag is set first so that later updates leave the screen alone.
void XMovieScreen::End()
{
    m_ended = true;
    // A skipped movie stops here, and the sound it held comes back.
    if (auto* clip = XCast<XMovieObject>(FindChild("Clip", TypeId::XMovieObject)); clip && (clip->IsPlaying() || clip->IsPlayRequested()))
        clip->StopMedia();
    XMenuHost* host = GetHost();
    if (host)
        host->ShowCursor(true);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->SetPaused(false, false);
    auto* area = m_area.ResolveAs<XArea>();
    // A replayed level skips both the credits and the reward screen and goes straight to the
    // upgrades.
    const bool replay = g_pInterfaceMgr && g_pInterfaceMgr->GetHost() && g_pInterfaceMgr->GetHost()->IsLocalPlayerReplaying();
    switch (m_mode) {
    case MODE_BEFORE_LEVEL:
        if (host)
            host->StartLevel();
        break;
    case MODE_AFTER_LEVEL:
        if (!g_pInterfaceMgr)
            break;
        // Tested before the rewards, so a final level that also has skill rewards still leads to
        // the credits.
        if (area && area->IsFinalLevel() && !replay) {
            g_pInterfaceMgr->GotoScreen("Credits_Screen");
        } else if (area && area->GetNumberOfSkillRewards() > 0 && !replay) {
            XSceneObject* reward = g_pInterfaceMgr->FindInterfaceScreen("Reward_Screen", TypeId::XRewardScreen);
            // The area is handed over before the screen becomes current, so it is already set when
            // the screen opens.
            if (auto* rewards = dynamic_cast<XInterfaceRewardScreen*>(reward))
                rewards->SetArea(area);
            if (reward)
                g_pInterfaceMgr->SetCurrentScreen(reward, true);
        } else {
            g_pInterfaceMgr->GotoScreen("Upgrade_Screen");
        }
        break;
    default:
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->SetCurrentScreen(nullptr, true);
        break;
    }
}

// ---- attract screen ---------------------------------------------------------------------------

void XAttractScreen::Show(const char* name, bool shown)
{
    if (XSceneObject* child = FindChild(name, TypeId::XSceneObject))
        child->SetVisible(shown);
}

// Tells whether the start prompt may appear. There is nothing to wait for when the player is not
// logged on, the wait has timed out or the summary file already existed; otherwise the boards must
// be ready and no longer summing.
bool XAttractScreen::IsReady() const
{
    if (!IsLoggedOn() || m_cacheFailed || m_cacheComplete)
        return true;
    const XSteamLeaderboards* boards = g_pSteamWorksMgr->GetLeaderboards();
    return !boards || (boards->AreBoardsReady() && !boards->IsSumming());
}

void XAttractScreen::Activate()
{
    // The board search is requested once; later visits to the screen reuse its outcome.
    if (m_firstActivation) {
        m_firstActivation = false;
        if (IsLoggedOn()) {
            XPath summary;
            XSteamLeaderboards* boards = g_pSteamWorksMgr->GetLeaderboards();
            // The mere presence of the summary file counts as a complete cache; its contents are
            // not examined here.
            m_cacheComplete = XSteamLeaderboards::GetSummaryPath(summary)
                              && os::GetFileAttributes(summary.GetText()) != os::INVALID_FILE_ATTRIBUTES;
            if (boards && !m_cacheComplete) {
                boards->FindAllBoards();
                m_cacheTimer.Start();
            }
        }
    }
    const bool hasGamepad = g_pControlMgr && g_pControlMgr->HasGamepad();
    // The controller choice is offered only while a gamepad is present and no start press has
    // settled it.
    if (m_choiceMade || !hasGamepad) {
        Show("ControllerSelection", false);
    } else {
        Show("ControllerSelection", true);
        Show("MouseSel", true);
        Show("GamepadSel", false);
    }
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_VO, kVoAttractCue, {});
    m_idleTimer.Start();
    XMenuScreen::Activate();
}

void XAttractScreen::Update()
{
    XMenuScreen::Update();
    if (m_cacheTimer.IsExpired(kCacheTimeout)) {
        // From here on IsReady returns true, so a failed search costs the player the wait but does
        // not block the start.
        m_cacheFailed = true;
        m_cacheTimer.Reset();
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(kMessageLeaderboardError, this);
    }
    const bool ready = IsReady();
    // Stops the timeout as soon as the boards are done, so that it cannot report an error
    // afterwards.
    if (ready)
        m_cacheTimer.Reset();
    Show("LeaderboardCache", !ready);
    Show("Option_Start", ready);
    Show("menu_select_a", ready);
    // While the cache is being built, input is ignored and the attract movie does not start.
    if (!ready || !g_pControlMgr)
        return;

    const int pressed = GetMenuPressedControl();
    // Left or a click on "Mouse" picks the mouse, right or a click on "Gamepad" the gamepad. The
    // choice is applied only when A or Start is pressed.
    if (!m_choiceMade && g_pControlMgr->HasGamepad()) {
        auto clicked = [this](const char* name) {
            const auto* element = XCast<XMenuObject>(FindChild(name, TypeId::XMenuObject));
            return element && element->IsClicked();
        };
        if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT || clicked("Mouse"))
            m_mouseChosen = true;
        else if (pressed == XGAMEPAD_CONTROL_DPAD_RIGHT || clicked("Gamepad"))
            m_mouseChosen = false;
        Show("MouseSel", m_mouseChosen);
        Show("GamepadSel", !m_mouseChosen);
    }
    if (pressed == MENU_CONTROL_NONE) {
        if (m_idleTimer.IsExpired(kIdleTime) && g_pInterfaceMgr) {
            // Restarted before the movie, so the next one needs a full idle time again.
            m_idleTimer.Start();
            if (g_pGameSound)
                g_pGameSound->SuspendForMovie();
            g_pInterfaceMgr->PlaySplashMovie("attract.bik", false);
        }
        return;
    }
    // Any control counts as activity, even one that does not start the game.
    m_idleTimer.Start();
    if (pressed != MENU_CONTROL_A && pressed != XGAMEPAD_CONTROL_START)
        return;
    m_choiceMade = true;
    // Without a gamepad there is nothing to make active.
    g_pControlMgr->SetGamepadActive(g_pControlMgr->HasGamepad() && !m_mouseChosen);
    XMenuHost* host = GetHost();
    if (host)
        host->ShowCursor(true);
    if (XPlayerUser* player = XPlayerUser::Local())
        player->GetPuzzleScores().Clear();
    // A player without any profile names one first; the keyboard opens the start menu after.
    if (host && !host->HasProfiles() && g_pInterfaceMgr) {
        g_pInterfaceMgr->ShowKeyboard(u"", 0, 0, int32_t(XKeyboardScreenBase::kDefaultLimit));
        // If the keyboard did open, it is now the current screen, and opening the start menu here
        // would replace it. If this screen is still current, the start menu opens directly.
        if (g_pInterfaceMgr->GetCurrentScreen() != this)
            return;
    }
    OpenScreenByName("Start_Menu", true);
}
