/*
 * Drives the menu screens that list online leaderboards: a list of boards to choose from, the
 * overall board, and one area's board with a view of a downloaded run. The two board screens share
 * a base that holds the kind of rows shown, the rank the page starts at, and what happens to the
 * selection once rows arrive. Activate resets this state and asks for the user's own entry; later
 * updates read that score, request a page of rows, and let FinishDownload place the selection and
 * start a cool-down. RenderHudObjs draws what the network manager holds once neither score nor
 * page is pending. Prepare must come before a single board is opened.
 */
#include "menus/XLeaderboardScreens.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "core/XTrace.h"
#include "core/XWideFormat.h"
#include "game/actors/XItemUpgrades.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamLeaderboards.h"
#include "game/flow/XSteamWorksMgr.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "menus/XMenuHost.h"
#include "menus/XMessageScreen.h"
#include "menus/XStatisticsHud.h"
#include "net/XNetworkManagerWin32.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Packs the scores first and the skill levels behind them, from index kScoreValues on.
// TakeScoresOf and ShowClip index the record by this layout, so the two blocks must keep their
// order.
XClipRecord XClipRecord::From(const XPlayerStats& stats, const int32_t (&skillLevels)[kSkillValues])
{
    XClipRecord record;
    for (int i = 0; i < kScoreValues; ++i)
        record.values[i] = stats.scores[i];
    for (int i = 0; i < kSkillValues; ++i)
        record.values[kScoreValues + i] = skillLevels[i];
    return record;
}

// Stores the values least significant byte first, whatever the byte order of the machine:
// 0x01020304 becomes 04 03 02 01. Read rebuilds them in the same order, so both must change
// together.
void XClipRecord::Write(uint8_t (&bytes)[kBytes]) const
{
    for (int i = 0; i < kValues; ++i) {
        // Shifting is done on the unsigned form, so a negative value gives its plain bit pattern:
        // -1 is written as four FF bytes.
        const uint32_t value = static_cast<uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

// Accepts exactly kBytes bytes. On null or another size it returns false before writing, so the
// record keeps its former values.
bool XClipRecord::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size != kBytes)
        return false;
    for (int i = 0; i < kValues; ++i) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        values[i] = static_cast<int32_t>(value);
    }
    return true;
}

// Replaces the score part and leaves the skill levels alone. A record whose scores are all zero
// counts as no record, so it cannot wipe the scores already held.
void XClipRecord::TakeScoresOf(const XPlayerStats& record)
{
    const bool any = std::any_of(std::begin(record.scores), std::end(record.scores), [](int32_t v) { return v != 0; });
    if (!any)
        return;
    for (int i = 0; i < kScoreValues; ++i)
        values[i] = record.scores[i];
}

namespace leaderboard {

// Walks the kinds as a ring that closes between FRIENDS and AROUND_USER. The direction is
// inverted: a negative step raises the value, a positive one lowers it. The size of the step does
// not matter, so -3 still moves one place.
int StepKind(int kind, int step)
{
    if (step < 0)
        return kind == FRIENDS ? AROUND_USER : kind + 1;
    if (step > 0)
        return kind == AROUND_USER ? FRIENDS : kind - 1;
    return kind;
}

// A kind other than ALL or FRIENDS gets the text for the rows around the user.
const char* KindKey(int kind)
{
    return kind == ALL ? "splb_showall" : kind == FRIENDS ? "splb_showfriends" : "splb_showyou";
}

// Rows of the friends list on the page that starts at the 1-based rangeStart. With 25 friends, a
// window of 10 and a start of 21, min(10, 25 - 21 + 1) gives 5. A start past the end gives 0, and
// a list shorter than the window is one page whatever the start.
int FriendsPageRows(int count, int window, int rangeStart)
{
    if (count < window)
        return std::max(count, 0);
    return std::max(0, std::min(window, count - rangeStart + 1));
}

// Ranks start at 1, so a step back from 8 with a window of 10 stops at 1 instead of -2.
int PageUpStart(int rangeStart, int window)
{
    return std::max(rangeStart - window, 1);
}

// Moves the selection up by one window within rows already listed. It refuses when the list stands
// at its top or the first row is selected, and then leaves newSelected unwritten, so callers must
// test the result.
bool SelectionPageUp(int firstShown, int selected, int window, int& newSelected)
{
    if (firstShown <= 0 || selected <= 0)
        return false;
    newSelected = std::max(selected - window, 0);
    return true;
}

// Counterpart of SelectionPageUp. With 24 rows and a window of 10 it refuses from first row 14 on,
// where the last row is already in view. Selected row 18 goes to min(28, 23) = 23. newSelected is
// written only on success.
bool SelectionPageDown(int firstShown, int selected, int window, int rows, int& newSelected)
{
    if (firstShown >= rows - window)
        return false;
    newSelected = std::min(selected + window, rows - 1);
    return true;
}

// Searches for the terminator within 15 bytes at most, so a name that fills its array without one
// is still read within bounds and cut to 15 bytes.
std::string RowName(const XLeaderboardRow& row)
{
    const size_t limit = std::min<size_t>(15, sizeof row.m_szName);
    const char* end = static_cast<const char*>(std::memchr(row.m_szName, '\0', limit));
    return std::string(row.m_szName, end ? size_t(end - row.m_szName) : limit);
}

// Minutes are not carried into hours. 83456 gives 83.456 seconds and so "1:23.456"; the width of 6
// pads the seconds with a zero, so 5200 gives "0:05.200".
std::string FormatMilliseconds(double milliseconds)
{
    const double seconds = milliseconds / 1000.0;
    char text[48];
    std::snprintf(text, sizeof text, "%d:%06.3f", static_cast<int>(seconds) / 60, std::fmod(seconds, 60.0));
    return text;
}

// Turns the fraction into a percentage without a sign: 0.375 becomes "37.50".
std::string FormatScabRatio(double ratio)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", ratio * 100.0);
    return text;
}

// One '&' for each star, so 3 gives "&&&". The lower bound matters because a negative count cast
// to size_t would ask for a huge string.
std::string StarText(int stars)
{
    return std::string(size_t(std::max(stars, 0)), '&');
}

}  // namespace leaderboard

namespace {

// Converts by the calling thread's ANSI code page. The result is copied into a string of its own,
// so it does not depend on the temporary that the conversion returns.
std::u16string Wide(const std::string& text)
{
    return std::u16string(MultiByteToWideString(text.c_str(), CP_THREAD_ACP).GetText());
}

// The formatter takes an int while scores are 64-bit, so the value is clamped rather than wrapped:
// 3000000000 is shown as 2147483647 with its separators.
std::u16string Commas(int64_t value)
{
    char16_t text[32];
    FormatNumberWithCommas(text, static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    return text;
}

}  // namespace

namespace leaderboard {

// Looks at the first row the game manager has cached. It is false when there is no such row or
// when the row is the user's own; beaten is called only for another player's score.
bool IsFriendsBestBeaten(uint64_t user, const std::function<bool(int64_t firstScore)>& beaten)
{
    const auto* game = dynamic_cast<const XGameMgrWin32*>(g_pGameMgr);
    XLeaderboardRow first;
    return game && game->GetLeaderboardRow(0, first) && first.m_nSteamId != user && beaten(first.m_nScore);
}

// Draws rank, name and score of the rows cached in the game manager, without a request to the
// network. asTimes reads the score as milliseconds. The row count of the box is not set here.
void DrawCachedRows(XScrollBoxObject& box, bool asTimes)
{
    const auto* game = dynamic_cast<const XGameMgrWin32*>(g_pGameMgr);
    if (!game)
        return;
    for (int i = 0; i < game->GetLeaderboardRowCount(); ++i) {
        XLeaderboardRow row;
        // The first row that cannot be read ends the list.
        if (!game->GetLeaderboardRow(i, row))
            break;
        const std::u16string rank = Commas(row.m_nGlobalRank);
        const std::u16string name = Wide(RowName(row));
        const std::u16string score = asTimes ? Wide(FormatMilliseconds(double(row.m_nScore))) : Commas(row.m_nScore);
        // These pointers borrow from the three strings above, which live until the end of this
        // pass and so outlast the draw call.
        const char16_t* cells[] = {rank.c_str(), name.c_str(), score.c_str()};
        box.DrawRow(unsigned(i), cells, 3, kTextColorUnset);
    }
}

}  // namespace leaderboard

// ---- the screens ---------------------------------------------------------------------------

namespace {

// Goes into the same parameter of RequestUserEntry that takes an area's board index on the
// single-area screen.
constexpr int kTotalBoard = 35;
constexpr int kCampaignAreas = 23;   // the areas of the first four regions
// Indexed by the play mode, which Activate clamps to 0..3. The order must follow the mode numbers,
// and another entry needs a wider clamp.
constexpr const char* kModeNames[] = {"gm_normal", "gm_scab", "gm_essence", "gm_brain"};

// The HUD table's text, else the key itself, so a missing entry still shows something.
std::u16string Localized(const char* key)
{
    if (const char16_t* text = XMenuScreen::GetHudText(key))
        return text;
    std::u16string fallback;
    // Each byte is widened by itself, through unsigned char so that a byte above 127 is not
    // sign-extended into a wrong character.
    for (const char* c = key; c && *c; ++c)
        fallback.push_back(char16_t(static_cast<unsigned char>(*c)));
    return fallback;
}

int Pressed()
{
    if (!g_pControlMgr)
        return XGAMEPAD_CONTROL_NONE;
    return g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState());
}

XPlayerUser* LocalPlayer()
{
    return XPlayerUser::Local();
}

// Without a game manager the answer is campaign, so the screens fall back to scores rather than
// times.
bool CampaignMode()
{
    return !g_pGameMgr || g_pGameMgr->IsCampaignMode();
}

// Two screens of the same class exist under different names, and the play mode picks between them.
// The result can be null, which callers must check.
XSingleLeaderboardScreen* SingleBoardScreen()
{
    if (!g_pInterfaceMgr)
        return nullptr;
    return XCast<XSingleLeaderboardScreen>(g_pInterfaceMgr->FindInterfaceScreen(
        CampaignMode() ? "LeaderboardSP" : "LeaderboardAttack", TypeId::XSingleLeaderboardScreen));
}

// The list's callback is a plain function without a pointer to its screen, so the screen is found
// again by name and type.
void ChooseBoardOfList(XScrollBoxObject&)
{
    if (!g_pInterfaceMgr)
        return;
    if (auto* list = XCast<XLeaderboardSelect>(g_pInterfaceMgr->FindInterfaceScreen("LeaderboardSelect",
                                                                                    TypeId::XLeaderboardSelect)))
        list->ChooseBoard();
}

}  // namespace

// ---- the selection list --------------------------------------------------------------------

XLeaderboardSelect::XLeaderboardSelect() = default;
XLeaderboardSelect::~XLeaderboardSelect() = default;

XScrollBoxObject* XLeaderboardSelect::GetList() const
{
    return XCast<XScrollBoxObject>(FindChild("Leaderboards", TypeId::XScrollBoxObject));
}

// Builds the list on the first activation only; later visits reuse it. Row 0 is the overall board
// and row r stands for m_boards[r - 1], a mapping that RenderHudObjs and ChooseBoard also rely on.
void XLeaderboardSelect::Activate()
{
    XMenuScreen::Activate();
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    m_boards.clear();
    for (int area = 0; area < kCampaignAreas; ++area)
        m_boards.push_back(area);
    // Then the areas of regions 4 to 7, region by region in the scene's order.
    if (g_pScene) {
        int index = 0;
        for (const TAutoPtr<XSceneObject>& child : g_pScene->GetRegions().GetChildren()) {
            auto* region = XCast<XRegionBase>(child.Get());
            if (region && index >= 4 && index <= 7)
                for (const TAutoPtr<XSceneObject>& area : region->GetChildren())
                    if (auto* placed = XCast<XAreaBase>(area.Get()))
                        m_boards.push_back(g_pScene->GetAreaIndex(placed));
            // Counted for a child that is no region as well, so the range 4 to 7 means places
            // among the scene's children, not the number of regions met.
            ++index;
        }
    }
    if (XScrollBoxObject* list = GetList()) {
        list->Init(false, true, -1);
        list->ResetScroll();
        list->SetCallback(&ChooseBoardOfList);
        // One more than the areas, for the overall board in row 0.
        list->SetRowCount(unsigned(m_boards.size() + 1));
    }
}

void XLeaderboardSelect::RenderHudObjs()
{
    XMenuScreen::RenderHudObjs();
    XScrollBoxObject* list = GetList();
    if (!list)
        return;
    list->DrawRowText(0, Localized("ldrs_overall").c_str(), kTextColorUnset);
    for (size_t i = 0; i < m_boards.size(); ++i) {
        XArea* area = g_pScene ? g_pScene->GetAreaByIndex(m_boards[i]) : nullptr;
        auto* region = area ? XCast<XRegion>(area->GetRegion()) : nullptr;
        // An area without a name or region is passed over, but its row number stays taken. Closing
        // the gap would make the rows drawn disagree with the one ChooseBoard opens.
        if (!area || !region || !*area->GetAreaNameKey() || !*region->GetRegionText())
            continue;
        std::u16string text = Localized(region->GetRegionText()) + u" - " + Localized(area->GetAreaNameKey());
        if (text.size() > 127)
            text.resize(127);
        list->DrawRowText(unsigned(i + 1), text.c_str(), kTextColorUnset);
    }
}

// Until the boards are ready the spinner replaces the "Select" text and the A button does nothing;
// B and paging work meanwhile.
void XLeaderboardSelect::Update()
{
    XMenuScreen::Update();
    const XSteamLeaderboards* boards = g_pSteamWorksMgr ? g_pSteamWorksMgr->GetLeaderboards() : nullptr;
    const bool ready = boards && boards->AreBoardsReady();
    if (XSceneObject* select = FindChild("Select", TypeId::XTextObject))
        select->SetVisible(ready);
    if (XSceneObject* spinner = FindChild("menu_spinner", TypeId::XParticleEmitter))
        spinner->SetVisible(!ready);
    XScrollBoxObject* list = GetList();
    const int pressed = Pressed();
    if (pressed == XGAMEPAD_CONTROL_A) {
        if (ready)
            ChooseBoard();
    } else if (pressed == XGAMEPAD_CONTROL_B) {
        OpenScreen(nullptr, true);
        return;
    } else if (list && (pressed == XGAMEPAD_CONTROL_LEFT_SHOULDER || pressed == XGAMEPAD_CONTROL_RIGHT_SHOULDER)) {
        int selected = 0;
        // The page helpers compare signed numbers such as rows - window, which is negative for a
        // short list. With the box's unsigned values that difference would wrap around.
        const int window = int(list->GetWindowSize());
        const bool moved = pressed == XGAMEPAD_CONTROL_LEFT_SHOULDER
                               ? leaderboard::SelectionPageUp(int(list->GetFirstRow()), int(list->GetSelectedRow()),
                                                              window, selected)
                               : leaderboard::SelectionPageDown(int(list->GetFirstRow()), int(list->GetSelectedRow()),
                                                                window, int(list->GetRowCount()), selected);
        // selected holds a new row only if the helper returned true; otherwise it is still the
        // initial 0 and must not be applied.
        if (moved) {
            list->SetSelectedRow(unsigned(selected));
            if (g_pGameSound)
                g_pGameSound->PlayMenuScrollSound();
        }
    }
    if (list && list->WasNavigated() && g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

// Opens the board of the selected row, or shows a message when the user is not logged on. Without
// a list the row counts as 0, which leads to the overall board.
void XLeaderboardSelect::ChooseBoard()
{
    const bool loggedOn = g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn();
    if (!loggedOn) {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ShowMessage(XMessageScreen::kNoLeaderboard, this);
        return;
    }
    XScrollBoxObject* list = GetList();
    const int row = list ? int(list->GetSelectedRow()) : 0;
    if (row == 0) {
        OpenScreenByName("GlobalLeaderboard", true);
        return;
    }
    // Row 0 is handled above, so row - 1 cannot be negative here and only the upper end needs a
    // check.
    if (row - 1 >= int(m_boards.size()))
        return;
    XSingleLeaderboardScreen* single = SingleBoardScreen();
    if (!single)
        return;
    // Must come before OpenScreen, because the screen's Activate derives its title and board index
    // from the area stored here.
    single->Prepare(g_pScene ? g_pScene->GetAreaByIndex(m_boards[size_t(row - 1)]) : nullptr,
                    XSingleLeaderboardScreen::FROM_LIST, false, false);
    OpenScreen(single, true);
}

// ---- what the boards share -------------------------------------------------------------------

XNetworkManagerWin32* XLeaderboardScreenBase::Network()
{
    // Null when there is no manager or it is of another class.
    return dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
}

// Also requires the network manager. Code that has seen true may therefore use Network() and
// g_pSteamWorksMgr without a further null check, as both Activate methods do.
bool XLeaderboardScreenBase::IsLoggedOn()
{
    return g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn() && Network();
}

XScrollBoxObject* XLeaderboardScreenBase::GetBoard() const
{
    return XCast<XScrollBoxObject>(FindChild("Leaderboard", TypeId::XScrollBoxObject));
}

XTextObject* XLeaderboardScreenBase::Text(const char* name) const
{
    return XCast<XTextObject>(FindChild(name, TypeId::XTextObject));
}

void XLeaderboardScreenBase::ShowTotals(int value)
{
    if (XTextObject* totals = Text("Totals")) {
        std::u16string text = XStatisticsHud::FillNumber(Localized("splb_total"), value);
        if (text.size() > 63)
            text.resize(63);
        totals->SetText(text.c_str(), kTextColorUnset);
    }
}

// True while the pause still runs, which makes the caller's update end early. Once the time is
// over the timer is reset and the same update carries on.
bool XLeaderboardScreenBase::RunCoolDown()
{
    if (!m_coolDown.IsRunning())
        return false;
    if (!m_coolDown.HasElapsed(kCoolDown))
        return true;
    m_coolDown.Reset();
    return false;
}

// Runs once the rows have arrived: applies the pending action to the selection, clears it, and
// starts the pause. For the friends list it also runs after a page turn that sent no request.
void XLeaderboardScreenBase::FinishDownload()
{
    XNetworkManagerWin32* network = Network();
    XScrollBoxObject* board = GetBoard();
    if (board && network) {
        if (m_action == ACTION_SCROLL_TOP) {
            board->ResetScroll();
        } else if (m_action == ACTION_SELECT_LAST) {
            // A short page ends before the window does: 7 entries in a window of 10 select row 6.
            // An empty page gives -1, which must not reach the unsigned row number.
            const int last = std::min(network->GetEntryCount(), int(board->GetWindowSize())) - 1;
            if (last >= 0)
                board->SetSelectedRow(unsigned(last));
        } else if (m_action == ACTION_FIND_USER && m_kind == leaderboard::AROUND_USER) {
            const uint64_t user = g_pSteamWorksMgr ? g_pSteamWorksMgr->GetSteamID() : 0;
            bool found = false;
            for (int i = 0; i < network->GetEntryCount(); ++i) {
                XLeaderboardRow row;
                if (!ReadRow(i, row))
                    break;
                // Rows around the user are requested without a known rank, so the page start is
                // learned from the first row. If that row has rank 41 and the page holds 10 rows,
                // PageDown next asks from 51.
                if (i == 0)
                    m_rangeStart = row.m_nGlobalRank;
                if (!found && row.m_nSteamId == user) {
                    board->SetSelectedRow(unsigned(i));
                    found = true;
                }
            }
        }
    }
    if (network)
        TraceMessage("%s: %d rows of %d from rank %d", GetName(), network->GetEntryCount(), network->GetBoardEntryCount(),
                     m_rangeStart);
    m_action = ACTION_NONE;
    m_downloadPending = false;
    // Both screens call RunCoolDown before they handle row controls, so a held button cannot turn
    // page after page without a pause.
    m_coolDown.Start();
}

// entries is the length of the whole list, pageRows the rows on the current page; both are 0 when
// not logged on. For friends the page is cut out of the full list by the window, while for the
// other kinds the network manager holds just one page.
void XLeaderboardScreenBase::PageSizes(int& entries, int& pageRows) const
{
    entries = pageRows = 0;
    const XNetworkManagerWin32* network = Network();
    if (!IsLoggedOn() || !network)
        return;
    const XScrollBoxObject* board = GetBoard();
    const int window = board ? int(board->GetWindowSize()) : 0;
    if (m_kind == leaderboard::FRIENDS) {
        entries = network->GetFriendsEntryCount();
        pageRows = leaderboard::FriendsPageRows(entries, window, m_rangeStart);
    } else {
        entries = network->GetBoardEntryCount();
        pageRows = network->GetEntryCount();
    }
}

void XLeaderboardScreenBase::PageUp()
{
    const XScrollBoxObject* board = GetBoard();
    m_rangeStart = leaderboard::PageUpStart(m_rangeStart, board ? int(board->GetWindowSize()) : 0);
    // The cursor left the page at its top, so it continues on the last row of the page before.
    m_action = ACTION_SELECT_LAST;
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
    // Set for friends too, where nothing is requested: only the page start moves, but the next
    // update must still run FinishDownload to place the selection and start the pause.
    m_downloadPending = true;
    if (m_kind != leaderboard::FRIENDS)
        RequestRows(true, m_rangeStart);
}

// rows is the size of the page being left, so a page of 10 from rank 11 is followed by one from
// 21. The caller checks that a row exists there. As in PageUp, the friends list pages without a
// request.
void XLeaderboardScreenBase::PageDown(int rows)
{
    m_rangeStart += rows;
    m_action = ACTION_SCROLL_TOP;
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
    m_downloadPending = true;
    if (m_kind != leaderboard::FRIENDS)
        RequestRows(true, m_rangeStart);
}

// Changes the kind of rows and requests its first page. The action is set to scroll to the top and
// replaced only when the user's own row can be looked for.
void XLeaderboardScreenBase::StepKind(int step)
{
    if (g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
    m_kind = leaderboard::StepKind(m_kind, step);
    if (XTextObject* display = Text("Display"))
        display->SetStringId(leaderboard::KindKey(m_kind), true);
    if (XScrollBoxObject* board = GetBoard())
        board->ResetScroll();
    m_downloadPending = true;
    m_action = ACTION_SCROLL_TOP;
    if (m_kind == leaderboard::AROUND_USER) {
        if (m_hasScore) {
            // The start is given as 0 because it is not known yet; FinishDownload takes it from
            // the first row under ACTION_FIND_USER.
            RequestRows(false, 0);
            m_action = ACTION_FIND_USER;
        } else {
            // Without a score there is no place to centre on, so rows are requested by rank from
            // the start the previous kind left behind.
            RequestRows(true, m_rangeStart);
        }
    } else if (m_kind == leaderboard::ALL) {
        m_rangeStart = 1;
        RequestRows(true, 1);
    } else {
        m_rangeStart = 1;
        RequestFriends();
    }
}

// Turns buttons into page turns, kind changes and the overlay of the selected player. moved says
// whether the list used the up or down press itself; only a press it did not use, on the window's
// first or last row, turns the page. The shoulder buttons turn it from any row.
void XLeaderboardScreenBase::HandleRowControls(int pressed, bool moved)
{
    const bool loggedOn = IsLoggedOn();
    XScrollBoxObject* board = GetBoard();
    XNetworkManagerWin32* network = Network();
    int entries = 0, pageRows = 0;
    PageSizes(entries, pageRows);
    const int selected = board ? int(board->GetSelectedRow()) : 0;
    const int window = board ? int(board->GetWindowSize()) : 0;
    if (pressed == XGAMEPAD_CONTROL_Y) {
        XLeaderboardRow row;
        if (loggedOn && network && network->GetEntryCount() > 0 && ReadRow(selected, row) && !m_coolDown.IsRunning() &&
            !g_pSteamWorksMgr->IsOverlayActive()) {
            // Makes the next updates stop in RunCoolDown, so one press does not open the overlay
            // again at once.
            m_coolDown.Start();
            g_pSteamWorksMgr->ActivateOverlayToUser(row.m_nSteamId);
        }
    } else if ((pressed == XGAMEPAD_CONTROL_DPAD_UP && !moved && loggedOn && selected == 0) ||
               (pressed == XGAMEPAD_CONTROL_LEFT_SHOULDER && loggedOn)) {
        if (m_rangeStart > 1)
            PageUp();
    } else if ((pressed == XGAMEPAD_CONTROL_DPAD_DOWN && !moved && loggedOn && selected == window - 1) ||
               (pressed == XGAMEPAD_CONTROL_RIGHT_SHOULDER && loggedOn)) {
        // A next page exists only if its first rank is within the list: start 11 with 10 rows
        // needs at least 21 entries.
        if (m_rangeStart + pageRows <= entries)
            PageDown(pageRows);
    } else if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT) {
        // The signs look reversed because leaderboard::StepKind inverts them: left lowers the
        // kind's value and right raises it.
        StepKind(+1);
    } else if (pressed == XGAMEPAD_CONTROL_DPAD_RIGHT) {
        StepKind(-1);
    }
}

// Fills the list anew from the network manager on each call. Rows have three cells, or seven when
// campaignDetails is set and the board does not hold times.
void XLeaderboardScreenBase::DrawRows(bool campaignDetails) const
{
    XScrollBoxObject* board = GetBoard();
    if (!board)
        return;
    int entries = 0, pageRows = 0;
    PageSizes(entries, pageRows);
    board->SetRowCount(unsigned(std::max(pageRows, 0)));
    for (int i = 0; i < pageRows; ++i) {
        XLeaderboardRow row;
        // The friends list is held whole, so the 1-based start is turned into an index: start 11
        // and i = 0 read entry 10. For the other kinds the manager holds just the page, and i is
        // the index itself.
        const int index = m_kind == leaderboard::FRIENDS ? m_rangeStart + i - 1 : i;
        // An unreadable row is passed over without moving the following rows up, so the selected
        // row still matches its entry.
        if (!ReadRow(index, row))
            continue;
        std::u16string cells[7];
        cells[0] = Commas(row.m_nGlobalRank);
        cells[1] = Wide(leaderboard::RowName(row));
        unsigned count = 3;
        if (m_attackTimes) {
            cells[2] = Wide(leaderboard::FormatMilliseconds(double(row.m_nScore)));
        } else {
            cells[2] = Commas(row.m_nScore);
            if (campaignDetails) {
                cells[3] = Wide(leaderboard::FormatMilliseconds(row.m_fTime));
                cells[4] = Wide(leaderboard::FormatScabRatio(row.m_fScabRatio));
                cells[5] = Wide(std::to_string(row.m_nCombo));
                cells[6] = Wide(leaderboard::StarText(row.m_nStars));
                count = 7;
            }
        }
        const char16_t* texts[7];
        // Only the first count pointers are set; the rest stay uninitialised, so DrawRow must be
        // given this same count. They point into cells, which must not change before the call.
        for (unsigned c = 0; c < count; ++c)
            texts[c] = cells[c].c_str();
        board->DrawRow(unsigned(i), texts, count, kTextColorUnset);
    }
}

// ---- the overall board -----------------------------------------------------------------------

XGlobalLeaderboard::XGlobalLeaderboard() = default;
XGlobalLeaderboard::~XGlobalLeaderboard() = default;

void XGlobalLeaderboard::RequestRows(bool global, int rangeStart)
{
    if (XNetworkManagerWin32* network = Network())
        network->RequestTotalEntriesByMode(global, rangeStart);
}

void XGlobalLeaderboard::RequestFriends()
{
    if (XNetworkManagerWin32* network = Network())
        network->RequestTotalEntries(0);
}

bool XGlobalLeaderboard::ReadRow(int index, XLeaderboardRow& out) const
{
    const XNetworkManagerWin32* network = Network();
    return network && network->GetEntrySummary(index, out);
}

// Clears the former visit's rows and state, then asks for the user's own entry. The row request
// waits for that answer, since the score decides between rows around the user and rows from the
// top.
void XGlobalLeaderboard::Activate()
{
    XMenuScreen::Activate();
    if (m_firstActivation) {
        m_firstActivation = false;
        if (XScrollBoxObject* board = GetBoard())
            board->Init(false, true, -1);
    }
    if (g_pScene)
        g_pScene->SetCurrentArea(nullptr, 0);
    if (XScrollBoxObject* board = GetBoard()) {
        board->SetRowCount(0);
        board->ResetScroll();
    }
    m_downloadPending = false;
    m_kind = leaderboard::AROUND_USER;
    m_action = ACTION_NONE;
    m_attackTimes = false;
    if (XTextObject* display = Text("Display"))
        display->SetStringId(leaderboard::KindKey(m_kind), true);
    m_scoreRequestPending = false;
    if (IsLoggedOn()) {
        ShowTotals(0);
        // Set only when a request goes out. Without a login it stays false, and RenderHudObjs then
        // shows an empty board instead of waiting.
        m_scoreRequestPending = true;
        Network()->RequestUserEntry(kTotalBoard);
    }
}

// The order of the steps is the sequence of a download: while the manager is busy only B works,
// then come the pause, the user's score, the finished rows and last the buttons. A step that
// starts or finishes a request returns, so no button acts on half-loaded rows.
void XGlobalLeaderboard::Update()
{
    XMenuScreen::Update();
    XNetworkManagerWin32* network = Network();
    const int pressed = Pressed();
    if (network && network->IsBusy()) {
        if (pressed == XGAMEPAD_CONTROL_B) {
            network->CancelRequest();
            OpenScreen(nullptr, true);
        }
        return;
    }
    if (RunCoolDown())
        return;
    const bool loggedOn = IsLoggedOn();
    if (m_scoreRequestPending && loggedOn) {
        m_scoreRequestPending = false;
        // The total read with false decides here whether the user has a score. The single-area
        // screen decides by the value read with true.
        const int64_t total = network->GetUserBoardScore(false);
        if (XPlayerUser* player = LocalPlayer()) {
            player->SetOwnBoardValue(network->GetUserBoardScore(true));
            player->SetTotalBoardValue(total);
        }
        m_hasScore = total > 0;
        m_rangeStart = 1;
        if (m_hasScore) {
            network->RequestTotalEntriesByMode(false, 0);
            m_action = ACTION_FIND_USER;
        } else {
            network->RequestTotalEntriesByMode(true, 1);
            m_action = ACTION_SCROLL_TOP;
        }
        m_downloadPending = true;
        return;
    }
    // The busy test above has already passed, so a pending download that gets this far is over and
    // its rows can be used.
    if (m_downloadPending && loggedOn) {
        FinishDownload();
        return;
    }
    XScrollBoxObject* board = GetBoard();
    const bool moved = board && board->WasNavigated();
    if (pressed == XGAMEPAD_CONTROL_B) {
        OpenScreen(nullptr, true);
        return;
    }
    HandleRowControls(pressed, moved);
    if (moved && g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

// Draws nothing of the board while a score or page is awaited, so rows of the former request are
// not mixed with the new kind or page start.
void XGlobalLeaderboard::RenderHudObjs()
{
    XMenuScreen::RenderHudObjs();
    if (m_downloadPending || m_scoreRequestPending)
        return;
    const XNetworkManagerWin32* network = Network();
    if (!IsLoggedOn() || !network) {
        ShowTotals(0);
        if (XScrollBoxObject* board = GetBoard())
            board->SetRowCount(0);
        return;
    }
    ShowTotals(m_kind == leaderboard::FRIENDS ? network->GetFriendsEntryCount() : network->GetBoardEntryCount());
    DrawRows(false);
}

// ---- one area's board ------------------------------------------------------------------------

XSingleLeaderboardScreen::XSingleLeaderboardScreen() = default;
XSingleLeaderboardScreen::~XSingleLeaderboardScreen() = default;

// Only stores its arguments. Activate turns the area into a board index, and the origin later
// decides the button label and where B leads. A null area is allowed: the index becomes -1 and no
// request is sent.
void XSingleLeaderboardScreen::Prepare(XArea* area, int origin, bool clearArea, bool success)
{
    m_area = area;
    m_origin = origin;
    m_clearArea = clearArea;
    m_success = success;
}

// Relies on m_boardIndex, which Activate sets, so it must not be called before the screen has been
// activated.
void XSingleLeaderboardScreen::RequestRows(bool global, int rangeStart)
{
    if (XNetworkManagerWin32* network = Network())
        network->RequestEntriesByMode(m_boardIndex, global, rangeStart);
}

void XSingleLeaderboardScreen::RequestFriends()
{
    if (XNetworkManagerWin32* network = Network())
        network->RequestEntries(m_boardIndex, 0);
}

bool XSingleLeaderboardScreen::ReadRow(int index, XLeaderboardRow& out) const
{
    const XNetworkManagerWin32* network = Network();
    return network && network->GetEntry(index, out);
}

// "Continue" is shown only when the screen was reached from the results and no run is shown;
// otherwise the text reads "Back". Call it after m_clipShown changes.
void XSingleLeaderboardScreen::UpdateContinue()
{
    if (XTextObject* next = Text("Continue"))
        next->SetStringId(m_origin != FROM_RESULTS || m_clipShown ? "Back" : "Continue", true);
}

// Reverses the visibility ShowClip sets. Activate calls it too, so a run left open on an earlier
// visit does not reappear.
void XSingleLeaderboardScreen::HideClip()
{
    m_clipShown = false;
    for (const char* name : {"GameClipGlobal", "GameClipScore", "GameClipSkill"})
        if (XSceneObject* group = FindChild(name, TypeId::XMenuGroup))
            group->SetVisible(false);
    for (const char* name : {"PageUp", "PageDown"})
        if (XSceneObject* text = Text(name))
            text->SetVisible(true);
    UpdateContinue();
}

// Prepares the board for the area stored by Prepare: sets up the lists once, clears old rows,
// builds the title and asks for the user's entry. As on the overall board, rows are requested only
// after that entry has arrived.
void XSingleLeaderboardScreen::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        for (const char* name : {"Leaderboard", "ScoreTable"})
            if (auto* box = XCast<XScrollBoxObject>(FindChild(name, TypeId::XScrollBoxObject)))
                box->Init(false, true, -1);
    }
    if (m_clearArea && g_pScene)
        g_pScene->SetCurrentArea(nullptr, 0);
    XMenuScreen::Activate();
    m_attackTimes = !CampaignMode();
    if (XScrollBoxObject* board = GetBoard()) {
        board->SetRowCount(0);
        board->ResetScroll();
    }
    if (auto* table = XCast<XScrollBoxObject>(FindChild("ScoreTable", TypeId::XScrollBoxObject)))
        table->SetRowCount(kScoreTableRows);
    m_downloadPending = false;
    m_kind = leaderboard::AROUND_USER;
    m_action = ACTION_NONE;
    // -1 stands for no board. It stops the request at the end of this method and keeps ShowClip
    // from looking up a level record.
    m_boardIndex = m_area && g_pScene ? g_pScene->GetAreaIndex(m_area) : -1;
    if (XTextObject* display = Text("Display"))
        display->SetStringId(leaderboard::KindKey(m_kind), true);
    if (XTextObject* title = Text("Title"); title && m_area && *m_area->GetAreaNameKey()) {
        const std::u16string name = Localized(m_area->GetAreaNameKey());
        const std::u16string format = Localized("splb_title");
        const char16_t* args[] = {name.c_str()};
        std::u16string text = FormatStringArgs(format.c_str(), args, 1, 255).GetText();
        if (m_attackTimes && g_pGameMgr) {
            // Clamped because the mode indexes a table of four names.
            const int mode = std::clamp(g_pGameMgr->GetPlayMode(), 0, 3);
            text += u" : " + Localized(kModeNames[mode]);
        }
        title->SetText(text.c_str(), kTextColorUnset);
    }
    HideClip();
    m_scoreRequestPending = m_clipDownloadPending = false;
    if (m_area && m_boardIndex >= 0 && IsLoggedOn()) {
        ShowTotals(0);
        Network()->RequestUserEntry(m_boardIndex);
        m_scoreRequestPending = true;
    }
}

// Leaves the screen by the way it was entered: the results lead to the front end, the map back to
// the map, and the list to the previous screen. From the map the play mode is first set back to 0.
void XSingleLeaderboardScreen::GoBack()
{
    if (m_origin == FROM_RESULTS) {
        if (g_pGameSound)
            g_pGameSound->PlayMenuBackSound();
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ReturnToFrontEnd(1);
    } else if (m_origin == FROM_MAP) {
        if (g_pGameMgr)
            g_pGameMgr->SetPlayMode(0);
        if (g_pGameSound)
            g_pGameSound->PlayMenuBackSound();
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->GotoScreen("Map_Screen");
    } else {
        OpenScreen(nullptr, true);
    }
}

// Follows the same sequence as the overall board's update, with the arrival of a downloaded run
// handled between the busy test and the pause.
void XSingleLeaderboardScreen::Update()
{
    XMenuScreen::Update();
    if (XTextObject* next = Text("Continue"))
        next->SetTraitText("PC.Mouse Click Event", m_clipShown || m_origin != FROM_RESULTS ? "B" : "A");
    XNetworkManagerWin32* network = Network();
    const int pressed = Pressed();
    if (network && network->IsBusy()) {
        if (pressed == XGAMEPAD_CONTROL_B) {
            network->CancelRequest();
            m_clipShown = false;
            GoBack();
        }
        return;
    }
    // Placed before the pause so that an arrived run is shown without waiting for it. The flag is
    // cleared first, so each download opens the view once.
    if (m_clipDownloadPending && network && network->GetStatus() != XNetworkManagerWin32::STATUS_DOWNLOAD) {
        m_clipDownloadPending = false;
        const XSteamLeaderboards* boards = g_pSteamWorksMgr ? g_pSteamWorksMgr->GetLeaderboards() : nullptr;
        if (boards) {
            XClipRecord record;
            // Copies as many values as the attachment holds, so that array must not be longer than
            // record.values.
            std::copy(std::begin(boards->GetAttachmentRecord()), std::end(boards->GetAttachmentRecord()),
                      record.values);
            ShowClip(record);
        }
    }
    if (RunCoolDown())
        return;
    const bool loggedOn = IsLoggedOn();
    if (m_scoreRequestPending && loggedOn && m_area) {
        m_scoreRequestPending = false;
        const int64_t own = network->GetUserBoardScore(true);
        if (XPlayerUser* player = LocalPlayer()) {
            player->SetOwnBoardValue(own);
            player->SetTotalBoardValue(network->GetUserBoardScore(false));
        }
        m_hasScore = own > 0;
        m_rangeStart = 1;
        if (m_hasScore) {
            network->RequestEntriesByMode(m_boardIndex, false, 0);
            m_action = ACTION_FIND_USER;
        } else {
            network->RequestEntriesByMode(m_boardIndex, true, 1);
            m_action = ACTION_SCROLL_TOP;
            // Without a score there are no rows around the user, so the kind and its label switch
            // to the full list to match the page requested from rank 1.
            m_kind = leaderboard::ALL;
            if (XTextObject* display = Text("Display"))
                display->SetStringId(leaderboard::KindKey(m_kind), true);
        }
        m_downloadPending = true;
        return;
    }
    if (m_downloadPending) {
        if (loggedOn)
            FinishDownload();
        return;
    }
    XScrollBoxObject* board = GetBoard();
    const bool moved = board && board->WasNavigated();
    switch (pressed) {
    case XGAMEPAD_CONTROL_A:
        // A matters only after a level, where it goes on to the post-level screen with the stored
        // area and success flag.
        if (m_origin == FROM_RESULTS) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuSelectSound();
            if (g_pInterfaceMgr)
                g_pInterfaceMgr->ShowPostLevelScreen(m_area, m_success);
        }
        return;
    case XGAMEPAD_CONTROL_B:
        // B first closes the run and leaves the screen only when none is shown.
        if (m_clipShown) {
            if (g_pGameSound)
                g_pGameSound->PlayMenuBackSound();
            HideClip();
        } else {
            GoBack();
        }
        return;
    case XGAMEPAD_CONTROL_X:
        if (!m_clipShown && loggedOn && network->GetEntryCount() > 0 && CampaignMode()) {
            XLeaderboardRow row;
            // The flag is set only if the download really started; otherwise a later update would
            // show an attachment that was never fetched.
            if (ReadRow(board ? int(board->GetSelectedRow()) : 0, row) && network->DownloadEntryAttachment(row))
                m_clipDownloadPending = true;
        }
        return;
    default:
        break;
    }
    if (m_clipShown) {
        if (pressed == XGAMEPAD_CONTROL_DPAD_LEFT || pressed == XGAMEPAD_CONTROL_DPAD_RIGHT) {
            // There are just two pages, scores and skills, so left and right both switch to the
            // other one.
            m_clipScorePage = !m_clipScorePage;
            if (XSceneObject* group = FindChild("GameClipScore", TypeId::XMenuGroup))
                group->SetVisible(m_clipScorePage);
            if (XSceneObject* group = FindChild("GameClipSkill", TypeId::XMenuGroup))
                group->SetVisible(!m_clipScorePage);
        } else if (pressed == XGAMEPAD_CONTROL_Y) {
            // While a run is shown only Y is passed on, so the page and the kind cannot change
            // behind it.
            HandleRowControls(pressed, moved);
        }
    } else {
        HandleRowControls(pressed, moved);
    }
    if (moved && g_pGameSound)
        g_pGameSound->PlayMenuScrollSound();
}

// Fills and shows the view of one run, combining the selected row (name, total, difficulty, stars)
// with the record (scores and skill levels). If the row cannot be read, its fields fall back to an
// empty name, zeros and the first difficulty.
void XSingleLeaderboardScreen::ShowClip(const XClipRecord& downloaded)
{
    XClipRecord record = downloaded;
    XNetworkManagerWin32* network = Network();
    XScrollBoxObject* board = GetBoard();
    XLeaderboardRow row;
    const bool haveRow = ReadRow(board ? int(board->GetSelectedRow()) : 0, row);
    // The user's own run: the level record kept here is whole, the download may be older.
    if (haveRow && g_pSteamWorksMgr && row.m_nSteamId == g_pSteamWorksMgr->GetSteamID() && m_boardIndex >= 0) {
        XMenuHost* host = GetHost();
        if (XProfileData* profile = host ? host->GetProfile() : nullptr)
            record.TakeScoresOf(profile->GetSinglePlayer().GetLevelRecord(m_boardIndex));
    }
    (void)network;
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
    m_clipShown = true;
    m_clipScorePage = true;
    for (const char* name : {"GameClipGlobal", "GameClipScore"})
        if (XSceneObject* group = FindChild(name, TypeId::XMenuGroup))
            group->SetVisible(true);
    if (XSceneObject* group = FindChild("GameClipSkill", TypeId::XMenuGroup))
        group->SetVisible(false);
    for (const char* name : {"PageUp", "PageDown"})
        if (XSceneObject* text = Text(name))
            text->SetVisible(false);
    if (XTextObject* name = Text("ClipGamertag"))
        name->SetText(haveRow ? Wide(leaderboard::RowName(row)).c_str() : u"", kTextColorUnset);
    if (XTextObject* total = Text("TotalScore"))
        total->SetNumber(haveRow ? int(std::clamp<int64_t>(row.m_nScore, INT32_MIN, INT32_MAX)) : 0, kTextColorUnset);
    XPlayerStats stats {};
    int32_t scores[XPlayerStats::kScoreCategories];
    // Copies kScoreValues numbers into an array of kScoreCategories, so the first constant must
    // not exceed the second.
    std::copy(record.values, record.values + XClipRecord::kScoreValues, scores);
    stats.SetScores(scores);
    // Cleared so that cells of a run shown earlier cannot remain. RenderHudObjs later reads the
    // list four cells to a table row.
    m_breakdown.RemoveAll();
    stats.GetScoreBreakdown(m_breakdown, [](const char* key) { return XWString(Localized(key).c_str()); });
    static constexpr const char* kDifficulty[] = {"score_diff_easy", "score_diff_med", "score_diff_hard"};
    if (XTextObject* difficulty = Text("Difficulty"))
        difficulty->SetStringId(kDifficulty[std::clamp(haveRow ? row.m_nDifficulty : 0, 0, 2)], true);
    if (XTextObject* stars = Text("ScoreStars")) {
        const std::u16string text = Localized("splb_stars") + u": " + Wide(leaderboard::StarText(haveRow ? row.m_nStars : 0));
        stars->SetText(text.c_str(), kTextColorUnset);
    }
    // Lists the titles of a range of skills, one per line, reading levels from the part of the
    // record behind the scores. Level 0 is left out, while a skill with a level but no title still
    // takes an empty line.
    auto skills = [&record](int first, int last) {
        std::u16string text;
        for (int skill = first; skill <= last; ++skill) {
            const int level = record.values[XClipRecord::kScoreValues + skill];
            if (level == 0)
                continue;
            const XItemUpgrade* upgrade = SkillUpgrade(skill, level);
            const char* key = upgrade ? upgrade->GetTitleKey() : nullptr;
            text += (key ? Localized(key) : std::u16string()) + u"\n";
        }
        return text;
    };
    // The first eight skills go into one column and the last four into the other, so the record
    // must hold skill values up to index 11.
    if (XTextObject* text = Text("ClipSkill1"))
        text->SetText(skills(0, 7).c_str(), kTextColorUnset);
    if (XTextObject* text = Text("ClipSkill2"))
        text->SetText(skills(8, 11).c_str(), kTextColorUnset);
    UpdateContinue();
}

// Draws either the score table of the shown run or the board, never both.
void XSingleLeaderboardScreen::RenderHudObjs()
{
    XMenuScreen::RenderHudObjs();
    if (m_downloadPending || m_scoreRequestPending)
        return;
    XScrollBoxObject* board = GetBoard();
    const XNetworkManagerWin32* network = Network();
    if (XTextObject* info = Text("Info")) {
        XLeaderboardRow row;
        // The "Info" text appears only in campaign mode with no run shown, on a row that can be
        // read and has a rank above 0.
        const bool ranked = board && ReadRow(int(board->GetSelectedRow()), row) && row.m_nGlobalRank > 0;
        info->SetVisible(!m_clipShown && CampaignMode() && ranked);
    }
    if (m_clipShown) {
        auto* table = XCast<XScrollBoxObject>(FindChild("ScoreTable", TypeId::XScrollBoxObject));
        if (table && m_clipScorePage)
            for (int r = 0; r < kScoreTableRows; ++r) {
                const char16_t* cells[4];
                unsigned count = 0;
                // The breakdown is stored row by row, so row 2, column 1 is cell 9. When the cells
                // run out the row gets fewer than four, or none, and count tells DrawRow how many
                // were set.
                for (int c = 0; c < 4 && 4 * r + c < m_breakdown.GetCount(); ++c)
                    cells[count++] = m_breakdown[4 * r + c].GetText();
                table->DrawRow(unsigned(r), cells, count, kTextColorUnset);
            }
        return;
    }
    if (!IsLoggedOn() || !network) {
        ShowTotals(0);
        if (board)
            board->SetRowCount(0);
        return;
    }
    ShowTotals(m_kind == leaderboard::FRIENDS ? network->GetFriendsEntryCount() : network->GetBoardEntryCount());
    // The extra columns for time, ratio, combo and stars belong to campaign boards; boards of
    // times show three columns.
    DrawRows(!m_attackTimes);
}
