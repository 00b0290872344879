/*
 * Takes the player from the multiplayer menu through browsing, hosting or joining to the start of
 * a networked match. The screens share their state through two global managers: the network
 * manager holds the session, and the game manager holds the option bytes that name the match type,
 * region and area. The options screen edits those bytes in place, and the lobby and the level
 * start read them back through FindMatchArea. A LAN host goes from the browser straight into the
 * level, while the lobby waits for the session's started status. Child objects are held by handle
 * and resolved at each use.
 */
#include "menus/XMultiplayerMenus.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTextConvert.h"
#include "core/XTrace.h"
#include "game/actors/XParty.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XOption.h"
#include "hud/XScrollBoxObject.h"
#include "hud/XTextObject.h"
#include "menus/XMenuHost.h"
#include "net/XNetworkManager.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XScene.h"

#include <cstring>

namespace {

XNetworkManager* Network()
{
    return g_pNetworkMgr;
}

// True only when the network manager exists, so code behind this test may use it without a null
// check, as the lobby does when it ends the session.
bool IsHosting()
{
    return Network() && Network()->IsHost();
}

// Points at the game manager's own options, not a copy, so a write through it changes the match at
// once. Null without a game manager.
XGameOptions* Options()
{
    return g_pGameMgr ? &g_pGameMgr->GetGameOptions() : nullptr;
}

// The match level starts in the match options' area, when it is there. It starts as every
// level from a menu does, through the engine's area change: the area loads in a later frame,
// behind the loading screen, and not inside this screen's update, whose press the load's own
// interface frames would otherwise take again (a second hosting, which undid the host's ready).
void StartMatchLevel()
{
    XMenuHost* host = XMenuScreen::GetHost();
    if (!host)
        return;
    // When no area matches, the host keeps the start area it had, and the level is started all the
    // same.
    if (const XArea* area = FindMatchArea())
        host->SetStartArea(area->GetName());
    host->StartLevel();
}

void PlaySelectSound()
{
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
}

void RemoveNonLocalPartyMembers()
{
    if (g_pParty)
        g_pParty->RemoveNonLocalPlayers();
}

void ReturnToMultiplayerMenu()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ReturnToFrontEnd(FRONT_END_MULTIPLAYER);
}

// The nth child of a manager of that kind, skipping none; null past the end.
XSceneObject* NthChild(const XObjectMgr& manager, int index)
{
    // Counts by position among the children, whatever their type, so the order of regions and
    // areas in the scene is part of what the option bytes mean.
    int i = 0;
    for (const TAutoPtr<XSceneObject>& child : manager.GetChildren()) {
        if (i++ == index)
            return child.Get();
    }
    return nullptr;
}

// The handle is resolved on each call, so a child that was not found or no longer exists is
// skipped.
void ShowObject(const XObjectHandle& handle, bool visible)
{
    if (XSceneObject* object = handle.Resolve())
        object->SetVisible(visible);
}

// A text from another machine: at most 63 characters, terminated, shown as it is.
XWString PeerText(const char* text, int length)
{
    char bounded[XNetworkManager::kTextSize] = {};
    // The copy stops one short of the buffer, which starts zeroed, so a terminator remains: a
    // length of 80 copies 63 bytes, and a length of 0 or less leaves the text empty.
    if (length > 0)
        std::memcpy(bounded, text, size_t(length < int(sizeof(bounded)) - 1 ? length : int(sizeof(bounded)) - 1));
    char16_t wide[XNetworkManager::kTextSize] = {};
    MultiByteToWide(wide, bounded, XNetworkManager::kTextSize);
    // Ends the text even if the conversion has filled the whole buffer.
    wide[XNetworkManager::kTextSize - 1] = 0;
    return XWString(wide);
}

// Shows the area's preview on the image, when both are there.
void ShowPreview(XSceneObject* image, const XArea& area)
{
    if (auto* preview = XCast<XImageObject>(image))
        preview->SetImage(area.GetPreviewImageName());
}

// Kept outside the class because UpdateLevelPreview is static, as the option callback needs, and
// so has no screen to ask for its image.
XObjectHandle g_levelPreview;  // the options screen's "LevelPreview", for the area option's callback

} // namespace

// Two lookups by position: with region byte 1 and area byte 2, the second child of the scene's
// regions is taken, then the third child of that region. An index past the end gives null, so
// callers must test the result.
XArea* FindMatchArea()
{
    const XGameOptions* options = Options();
    XScene* scene = XScene::Current();
    if (!options || !scene)
        return nullptr;
    const auto* region = XCast<XRegionBase>(NthChild(scene->GetRegions(), options->bytes[XGameOptions::kRegion]));
    return region ? XCast<XArea>(NthChild(*region, options->bytes[XGameOptions::kArea])) : nullptr;
}

// ---- multiplayer menu -------------------------------------------------------------------------

void XMultiPlayerMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"Option_MPOptions", "Option_Live", "Option_Local"};
        // The order of these names sets the meaning of m_selection in Update: index 2 is
        // Option_Local.
        SetItems(kItems, 3, false);
        m_signOut = XObjectHandle::Of(FindChild("SignOut_button", TypeId::XTextObject));
        m_spinner = XObjectHandle::Of(FindChild("Loading_spinner", TypeId::XImageObject));
    }
    m_timer.Start();
    XMenuListEx::Activate();
    // Coming back to this menu drops players of other machines from the party, so none are left
    // over from an earlier session.
    RemoveNonLocalPartyMembers();
}

void XMultiPlayerMenu::Update()
{
    XMenuListEx::Update();
    // The press counts only while this screen is the current one, so it does nothing here once
    // another screen has taken over.
    if (GetMenuPressedControl() == MENU_CONTROL_A && g_pInterfaceMgr && g_pInterfaceMgr->GetCurrentScreen() == this) {
        if (m_selection == 0) {
            OpenScreenByName("Game_Browse", true);
        } else if (m_selection == 2) {
            // The mode must be set to LAN for the browser to accept Y for hosting. The first item
            // opens the same browser but leaves the mode as it is.
            if (g_pGameMgr)
                g_pGameMgr->SetGameMode(kGameModeLan);
            OpenScreenByName("Game_Browse", true);
        }
    }
    XMenuListEx::Update();
}

// ---- live menu --------------------------------------------------------------------------------

void XLiveMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"Option_QuickMatch", "Option_CustomMatch", "Option_RankedMatch",
                                             "Option_CreateGame", "Option_Leaderboards"};
        // Update relies on this order: index 3, Option_CreateGame, is the one item that leads to
        // the match options; the others open the browser.
        SetItems(kItems, 5, false);
        m_signOut = XObjectHandle::Of(FindChild("SignOut_button", TypeId::XTextObject));
        m_spinner = XObjectHandle::Of(FindChild("Loading_spinner", TypeId::XImageObject));
    }
    m_timer.Start();
    XMenuListEx::Activate();
    RemoveNonLocalPartyMembers();
}

void XLiveMenu::Update()
{
    const int pressed = GetMenuPressedControl();
    const bool current = g_pInterfaceMgr && g_pInterfaceMgr->GetCurrentScreen() == this;
    if (pressed == MENU_CONTROL_A && current) {
        OpenScreenByName(m_selection == 3 ? "Game_Options_Screen" : "Game_Browse", true);
    } else if (pressed == MENU_CONTROL_B && current) {
        // The session is left before the front end is asked for, and the early return skips the
        // list's own update, so the same press is not handled there too.
        if (XNetworkManager* network = Network())
            network->LeaveSession();
        ReturnToMultiplayerMenu();
        return;
    }
    XMenuListEx::Update();
}

// ---- game browser -----------------------------------------------------------------------------

XScrollBoxObject* XGameBrowseScreen::GetList() const
{
    return m_list.ResolveAs<XScrollBoxObject>();
}

void XGameBrowseScreen::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        m_list = XObjectHandle::Of(FindChild("BrowseList", TypeId::XScrollBoxObject));
        if (XScrollBoxObject* list = GetList())
            list->Init(false, true, -1);
        m_search = XObjectHandle::Of(FindChild("SearchNotifier", TypeId::XImageObject));
        m_connecting = XObjectHandle::Of(FindChild("ConnectingNotifier", TypeId::XImageObject));
        m_connected = XObjectHandle::Of(FindChild("ConnectedNotifier", TypeId::XImageObject));
    }
    XMenuScreen::Activate();
    // A running session is left alone; the list of hosts is asked for only when there is none. The
    // timer starts after this first request, so the next follows a full interval later.
    if (XNetworkManager* network = Network(); network && !network->IsSessionActive())
        network->BrowseSessions();
    m_browseTimer.Start();
}

void XGameBrowseScreen::Update()
{
    XNetworkManager* network = Network();
    // At most one of the three notifiers is visible: the connected one during a session, otherwise
    // the one for connecting or searching, according to the session state.
    if (network && network->IsSessionActive()) {
        ShowObject(m_connected, true);
        ShowObject(m_connecting, false);
        ShowObject(m_search, false);
        PlaySelectSound();
    } else {
        const int state = network ? network->GetSessionState() : XNetworkManager::SESSION_NONE;
        ShowObject(m_connected, false);
        ShowObject(m_connecting, state == 4);
        ShowObject(m_search, state == 2);
    }
    // Once the network manager reports the lobby, the screen hands over and returns, so a press in
    // the same frame can no longer host or join.
    if (network && network->GetStatus() == XNetworkManager::STATUS_LOBBY) {
        PlaySelectSound();
        OpenScreenByName("Lobby_Screen", true);
        return;
    }
    XScrollBoxObject* list = GetList();
    const int count = network ? network->GetSessionCount() : 0;
    // RenderOverlay sets the count to the fixed number of drawn rows, so the real number of
    // sessions is put back here before the selected row is used.
    if (list)
        list->SetRowCount(unsigned(count));
    const int pressed = GetMenuPressedControl();
    if (pressed == MENU_CONTROL_B) {
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->SetFrontEndEntryState(2);
        OpenScreen(nullptr, true);
        return;
    }
    if (pressed == MENU_CONTROL_Y) {
        // HostSession comes last in the test, so no session is opened outside LAN mode, and the
        // ready toggle and the level start follow only when hosting succeeded.
        if (g_pGameMgr && g_pGameMgr->GetGameMode() == kGameModeLan && network && network->HostSession(0, 0)) {
            // The host goes into the match: it is ready, and starts it once every peer is.
            network->ToggleReady();
            TraceMessage("LAN session hosted on port %u", unsigned(network->GetTransport().GetPort()));
            PlaySelectSound();
            StartMatchLevel();
        }
    } else if (pressed == MENU_CONTROL_A && network && !network->IsSessionActive() && list &&
               int(list->GetSelectedRow()) < count) {
        // The selected row must be below the session count, so A does nothing on an empty list or
        // on a drawn row with no session behind it.
        network->JoinSession(int(list->GetSelectedRow()));
    }
    // Hosts come and go: the list is asked for again while no session runs.
    if (network && !network->IsSessionActive() && !network->IsHost() && m_browseTimer.GetElapsed() >= kBrowseInterval) {
        network->BrowseSessions();
        // The timer restarts only when a request is sent. After a session of 30 seconds the
        // interval has long passed, so the next update without a session asks at once.
        m_browseTimer.Start();
    }
    XMenuScreen::Update();
}

void XGameBrowseScreen::RenderOverlay()
{
    XMenuScreen::RenderOverlay();
    XScrollBoxObject* list = GetList();
    if (!list)
        return;
    // All six rows are drawn however many sessions there are. Without a network manager they are
    // drawn with empty texts.
    list->SetRowCount(kRows);
    const XNetworkManager* network = Network();
    for (int i = 0; i < kRows; ++i) {
        char text[XNetworkManager::kTextSize] = {};
        int length = XNetworkManager::kTextSize - 1;
        if (network)
            network->GetSessionName(i, text, length);
        const XWString name = PeerText(text, network ? length : 0);
        // The buffer is cleared and the length set back to its full value, so nothing of the name
        // can show up in the details.
        std::memset(text, 0, sizeof(text));
        length = XNetworkManager::kTextSize - 1;
        if (network)
            network->GetSessionDetails(i, text, length);
        const XWString details = PeerText(text, network ? length : 0);
        // The cells point into the two strings above, which must therefore live until DrawRow has
        // returned.
        const char16_t* cells[2] = {name.GetText(), details.GetText()};
        list->DrawRow(unsigned(i), cells, 2, kRowColour);
    }
}

// ---- match options ----------------------------------------------------------------------------

const char* const XGameOptionsMenu::kGameTypeKeys[5] = {"gom_gametype_singleplayer", "gom_gametype_deathmatch",
                                                        "gom_gametype_teamdeathmatch", "None", "None"};

// Runs on activation and as the area option's callback, so the image follows the choice. With no
// image or no matching area, the old picture stays.
void XGameOptionsMenu::UpdateLevelPreview()
{
    XSceneObject* image = g_levelPreview.Resolve();
    if (!image)
        return;
    if (const XArea* area = FindMatchArea())
        ShowPreview(image, *area);
}

void XGameOptionsMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        static const char* const kItems[] = {"GameType", "Area", "TimeLimit", "FragLimit",
                                             "MaxPlayers", "Target", "Pickups", "FriendlyFire"};
        SetItems(kItems, 8, false);
        g_levelPreview = XObjectHandle::Of(FindChild("LevelPreview", TypeId::XImageObject));
        m_createGame = XObjectHandle::Of(FindChild("CreateGame", TypeId::XTextObject));
        m_spinner = XObjectHandle::Of(FindChild("Loading_spinner", TypeId::XImageObject));
    }
    XOptionsMenuBase::Activate();
    m_areaIndex = 0;
    // The options are built anew on each activation, so the earlier set has to go first or every
    // entry would be there twice.
    DestroyOptions();
    if (XGameOptions* options = Options()) {
        uint8_t* bytes = options->bytes;
        // Each option is bound to the address of its byte and edits the match options directly.
        // The byte numbers do not follow the order of the entries: pickups use byte 7 and friendly
        // fire byte 6, so check the number when adding or moving one.
        AddOption(new XIncrementOption(15, 1, "gom_time_extra"), "TimeLimitVal", &bytes[0], nullptr);
        AddOption(new XIncrementOption(50, 0), "FragLimitVal", &bytes[1], nullptr);
        AddOption(new XListOptionFixed(kGameTypeKeys, 5, bytes[2]), "GameTypeVal", &bytes[2], nullptr);
        // The location writes region and area into bytes 3 and 4; its own value is the index.
        static_assert(sizeof(XLocationRecord) == 2 && alignof(XLocationRecord) == 1 &&
                          XGameOptions::kArea == XGameOptions::kRegion + 1,
                      "a location record is the two bytes of region and area");
        auto* record = reinterpret_cast<XLocationRecord*>(&bytes[XGameOptions::kRegion]);
        // The option's own value lives in this screen's m_areaIndex, while the choice itself goes
        // to the record, where FindMatchArea reads it when the callback refreshes the preview.
        AddOption(new XListOptionLocation(XListOptionLocation::MULTIPLAYER_LEVELS, record), "AreaVal", &m_areaIndex,
                  &XGameOptionsMenu::UpdateLevelPreview);
        AddOption(new XIncrementOption(10, 0), "MaxPlayersVal", &bytes[9], nullptr);
        AddOption(new XBooleanOption(0, bytes[5]), "TargetVal", &bytes[5], nullptr);
        AddOption(new XBooleanOption(0, bytes[7]), "PickupsVal", &bytes[7], nullptr);
        AddOption(new XBooleanOption(0, bytes[6]), "FriendlyFireVal", &bytes[6], nullptr);
    }
    UpdateLevelPreview();
    // A host is changing a session that already runs, so the button's text differs from that of a
    // player about to create one.
    if (auto* create = m_createGame.ResolveAs<XTextObject>())
        create->SetStringId(IsHosting() ? "gom_change" : "gom_create_game", true);
}

void XGameOptionsMenu::Update()
{
    XOptionsMenuBase::Update();
    const int pressed = GetMenuPressedControl();
    if (pressed == MENU_CONTROL_A) {
        // A host's A resets the game state, while for anyone else it clears option bytes 10 and 8.
        // Both happen after the base update has handled the options.
        if (IsHosting()) {
            if (g_pGameMgr)
                g_pGameMgr->ResetGameState();
        } else if (XGameOptions* options = Options()) {
            options->bytes[10] = 0;
            options->bytes[8] = 0;
        }
    } else if (pressed == MENU_CONTROL_B) {
        // A host can come here from the lobby with X, so B does not send them to the multiplayer
        // menu as it does others, and the session is not ended.
        if (IsHosting())
            OpenScreen(nullptr, true);
        else
            ReturnToMultiplayerMenu();
    }
}

// Puts the default options back. The area index returns to 0 together with the bytes, and both are
// done before the base class runs, so it works on the restored values.
void XGameOptionsMenu::ApplyOptions()
{
    m_areaIndex = 0;
    if (XGameOptions* options = Options())
        options->SetDefaults();
    XOptionsMenuBase::ApplyOptions();
}

// ---- lobby ------------------------------------------------------------------------------------

XScrollBoxObject* XLiveLobbyMenu::GetList() const
{
    return m_list.ResolveAs<XScrollBoxObject>();
}

void XLiveLobbyMenu::Activate()
{
    if (m_firstActivation) {
        m_firstActivation = false;
        m_list = XObjectHandle::Of(FindChild("PlayerList", TypeId::XScrollBoxObject));
        if (XScrollBoxObject* list = GetList())
            list->Init(true, true, -1);
        m_changeOptions = XObjectHandle::Of(FindChild("ChangeOptions", TypeId::XTextObject));
        m_preview = XObjectHandle::Of(FindChild("LevelPreview", TypeId::XImageObject));
        m_levelName = XObjectHandle::Of(FindChild("LevelName", TypeId::XTextObject));
        m_gameType = XObjectHandle::Of(FindChild("GameType", TypeId::XTextObject));
    }
    XMenuScreen::Activate();
    // Cleared on each activation, so a lobby entered again can start another match.
    m_starting = false;
    ShowObject(m_changeOptions, IsHosting());
    if (XScrollBoxObject* list = GetList())
        list->SetRowCount(kRows);
    // Area, level name and game type are read here and not in Update, so they show the options as
    // they were when the lobby was last activated.
    if (const XArea* area = FindMatchArea()) {
        ShowPreview(m_preview.Resolve(), *area);
        if (auto* name = m_levelName.ResolveAs<XTextObject>())
            name->SetStringId(area->GetAreaNameKey(), true);
    }
    const XGameOptions* options = Options();
    // The game type byte indexes a table of five keys, so a value of 5 or more leaves the text as
    // it was instead of reading past the end.
    if (auto* type = m_gameType.ResolveAs<XTextObject>(); type && options && options->bytes[2] < 5)
        type->SetStringId(XGameOptionsMenu::kGameTypeKeys[options->bytes[2]], true);
}

void XLiveLobbyMenu::Update()
{
    XNetworkManager* network = Network();
    const int pressed = GetMenuPressedControl();
    if (pressed == MENU_CONTROL_A) {
        if (network)
            network->ToggleReady();
        PlaySelectSound();
    } else if (pressed == MENU_CONTROL_B) {
        ReturnToMultiplayerMenu();
        // Only the host ends the session. IsHosting has already proved that the manager exists,
        // which is why the pointer is not tested again.
        if (IsHosting())
            network->EndSession();
    } else if (pressed == MENU_CONTROL_X && IsHosting()) {
        OpenScreenByName("Game_Options_Screen", true);
    }
    if (XScrollBoxObject* list = GetList())
        list->SetRowCount(unsigned(network ? network->GetPlayerCount() : 0));
    // The started status can last for many frames while the area change is pending. The flag lets
    // only the first of them ask for the level.
    if (network && network->GetStatus() == XNetworkManager::STATUS_STARTED && !m_starting) {
        m_starting = true;
        StartMatchLevel();
    }
    XMenuScreen::Update();
}

void XLiveLobbyMenu::RenderOverlay()
{
    XMenuScreen::RenderOverlay();
    XScrollBoxObject* list = GetList();
    const XNetworkManager* network = Network();
    if (!list || !network)
        return;
    const int count = network->GetPlayerCount();
    // Draws as many players as there are, up to the ten rows: with 12 players the last two are not
    // drawn. The first row has its own colour.
    for (int i = 0; i < count && i < kRows; ++i) {
        char text[XNetworkManager::kTextSize] = {};
        int length = XNetworkManager::kTextSize - 1;
        network->GetPlayerName(i, text, length);
        const XWString name = PeerText(text, length);
        list->DrawRowText(unsigned(i), name.GetText(), i == 0 ? kFirstRowColour : kRowColour);
    }
}
