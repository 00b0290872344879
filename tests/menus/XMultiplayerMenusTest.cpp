/*
 * Runs the multiplayer screens against a scripted network manager that replaces the global one for
 * the length of each test. The tests set its sessions, players, state and status, run a frame or
 * press a control, and then check both sides: the requests it counted and the screen that became
 * current. The manager changes its state by itself only when hosting succeeds, so a test moves the
 * session along with SetState or the active flag. Level starts are seen through world.menuHost.
 */
#include "MenuTestSupport.h"

#include "core/XGlobalManagers.h"
#include "hud/XImageObject.h"
#include "hud/XOption.h"
#include "hud/XScrollBoxObject.h"
#include "menus/XMultiplayerMenus.h"
#include "net/XNetworkManager.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace hudtest;
using namespace menutest;

namespace {

// A network manager whose sessions the test sets, and which notes what the screens asked.
class ScriptedNetworkManager final : public XNetworkManager {
public:
    bool HostSession(int, int) override
    {
        // Counted before the refusal, so a test can tell a failed request from one that was not
        // made.
        ++hostRequests;
        if (!canHost)
            return false;
        m_sessionState = SESSION_HOST;
        return true;
    }
    bool BrowseSessions() override
    {
        ++browses;
        return true;
    }
    // Records the index and leaves the session inactive; the test decides later when the
    // connection stands by setting active.
    bool JoinSession(int index) override
    {
        joined.push_back(index);
        return true;
    }
    bool EndSession() override
    {
        ++ends;
        return true;
    }
    void LeaveSession() override { ++leaves; }
    bool IsSessionActive() const override { return active; }
    int GetSessionCount() const override { return int(sessions.size()); }
    void GetSessionName(int index, char* buffer, int& inOutLength) const override
    {
        ++nameQueries;
        Copy(index, buffer, inOutLength, true);
    }
    void GetSessionDetails(int index, char* buffer, int& inOutLength) const override
    {
        Copy(index, buffer, inOutLength, false);
    }
    int GetPlayerCount() const override { return players; }
    void GetPlayerName(int, char* buffer, int& inOutLength) const override
    {
        // A name with a format in it is only text.
        std::strncpy(buffer, "%s%n", size_t(inOutLength));
        inOutLength = 4;
    }
    void ToggleReady() override { ++readyToggles; }

    // Writes the inherited state and status directly, so a test can jump to any stage without a
    // real session.
    void SetState(int state, uint8_t status)
    {
        m_sessionState = state;
        m_status = status;
    }

    struct Session {
        std::string name, details;
    };
    std::vector<Session> sessions;
    bool canHost = false;
    bool active = false;
    int players = 0;
    int hostRequests = 0, browses = 0, ends = 0, leaves = 0, readyToggles = 0;
    // Mutable because the counting happens inside a const query.
    mutable int nameQueries = 0;
    std::vector<int> joined;

private:
    // On entry inOutLength is the buffer's size, on return the length of the text without its
    // terminator. With a size of 32, a 200-character name is cut to 31 characters plus the zero.
    // The size must be at least 1. An index past the sessions leaves both buffer and length as the
    // caller set them.
    void Copy(int index, char* buffer, int& inOutLength, bool name) const
    {
        if (index < 0 || index >= int(sessions.size()))
            return;
        const std::string& text = name ? sessions[size_t(index)].name : sessions[size_t(index)].details;
        const int length = std::min(int(text.size()), inOutLength - 1);
        std::memcpy(buffer, text.data(), size_t(length));
        buffer[length] = 0;
        inOutLength = length;
    }
};

class MultiplayerMenusTest : public testing::Test {
protected:
    // The members, world included, are built before this body runs, so the saved pointer is the
    // one in force after the world was set up.
    MultiplayerMenusTest()
    {
        m_savedNetwork = g_pNetworkMgr;
        g_pNetworkMgr = &network;
    }
    // Runs before the members are destroyed, so the global no longer points at network when that
    // object goes.
    ~MultiplayerMenusTest() override { g_pNetworkMgr = m_savedNetwork; }

    template <class T>
    T* AddScreen(const char* name, std::initializer_list<const char*> texts)
    {
        T* screen = world.AddMenu(new T());
        screen->SetName(name);
        for (const char* text : texts)
            MenuWorld::AddText(*screen, text);
        return screen;
    }
    static XImageObject* AddImage(XObjectMgr& screen, const char* name)
    {
        auto* image = new XImageObject();
        image->SetName(name);
        screen.AddChild(image);
        return image;
    }
    static XScrollBoxObject* AddList(XObjectMgr& screen, const char* name)
    {
        auto* list = new XScrollBoxObject();
        list->SetName(name);
        screen.AddChild(list);
        return list;
    }
    // Selects an entry by name and accepts it with A. The list must already be current, since the
    // press goes through the running frame. A failed ASSERT here leaves this helper, not the
    // calling test.
    void Choose(XMenuListEx& list, const char* entry)
    {
        const int index = list.FindItem(entry);
        ASSERT_GE(index, 0) << entry;
        list.SelectItem(static_cast<unsigned>(index));
        world.Press(XGAMEPAD_CONTROL_A);
    }
    // Supplies the children the browser works with by name: the session list and the three
    // notifier images.
    XGameBrowseScreen* AddBrowser()
    {
        auto* browser = AddScreen<XGameBrowseScreen>("Game_Browse", {});
        AddList(*browser, "BrowseList");
        for (const char* name : {"SearchNotifier", "ConnectingNotifier", "ConnectedNotifier"})
            AddImage(*browser, name);
        return browser;
    }
    // False for a missing image as well as for a hidden one.
    static bool Shown(XMenuScreen& screen, const char* name)
    {
        XSceneObject* child = screen.FindChild(name, TypeId::XImageObject);
        return child && child->IsVisible();
    }

    MenuWorld world;
    ScriptedNetworkManager network;

private:
    XNetworkManager* m_savedNetwork;
};

}  // namespace

TEST_F(MultiplayerMenusTest, LocalPlaySetsTheLanModeBeforeTheBrowserOpens)
{
    auto* menu = AddScreen<XMultiPlayerMenu>("Multiplayer_Menu", {"Option_MPOptions", "Option_Live", "Option_Local"});
    auto* browser = AddBrowser();
    struct Case {
        const char* entry;
        int mode;
        bool opens;
    };
    for (const Case& c : {Case{"Option_MPOptions", XGameMgr::MODE_MENU, true},
                          Case{"Option_Live", XGameMgr::MODE_MENU, false},
                          Case{"Option_Local", XGameMgr::MODE_LAN, true}}) {
        // Mode and current screen are both reset for each entry, because Option_Local leaves LAN
        // mode set and an opened browser stays current.
        world.gameMgr.SetGameMode(XGameMgr::MODE_MENU);
        world.ui.SetCurrentScreen(menu, true);
        Choose(*menu, c.entry);
        EXPECT_EQ(world.gameMgr.GetGameMode(), c.mode) << c.entry;
        // Option_MPOptions and Option_Local both end in the browser, so the mode is what tells
        // them apart; Option_Live must leave the menu where it is.
        EXPECT_EQ(world.ui.GetCurrentScreen() == browser, c.opens) << c.entry;
    }
}

TEST_F(MultiplayerMenusTest, TheBrowserListsSessionsShowsItsNotifiersAndJoinsTheChosenOne)
{
    auto* browser = AddBrowser();
    auto* lobby = AddScreen<XLiveLobbyMenu>("Lobby_Screen", {});
    world.ui.SetCurrentScreen(browser, true);
    EXPECT_EQ(network.browses, 1) << "asked when it opens";

    // Nothing found while searching: only the search notifier.
    network.SetState(2, 0);
    world.Frame();
    EXPECT_TRUE(Shown(*browser, "SearchNotifier"));
    EXPECT_FALSE(Shown(*browser, "ConnectingNotifier"));
    EXPECT_FALSE(Shown(*browser, "ConnectedNotifier"));
    browser->RenderOverlay();
    // The overlay asks for a name for each visible row without looking at the session count, so
    // the name query has to cope with an index that has no session.
    EXPECT_EQ(network.nameQueries, XGameBrowseScreen::kRows) << "six rows, found or not";

    // The first entry is ordinary. The second has a name of 200 characters and details made of
    // format codes, to test cutting and plain drawing together.
    network.sessions = {{"Hosting", "Pier"}, {std::string(200, 'N'), "%s%s%s"}};
    world.Frame();
    EXPECT_EQ(browser->GetList()->GetRowCount(), 2u);
    browser->RenderOverlay();  // long and formatted texts are bounded and drawn as text
    // The row number is passed on as the session index: row 1 must arrive at JoinSession as 1.
    browser->GetList()->SetSelectedRow(1);
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(network.joined, std::vector<int>{1});

    network.active = true;
    world.Frame();
    EXPECT_TRUE(Shown(*browser, "ConnectedNotifier"));
    EXPECT_FALSE(Shown(*browser, "SearchNotifier"));
    // An active session changes the notifiers but does not leave the browser; the lobby opens once
    // the state is client and the status is STATUS_LOBBY.
    EXPECT_EQ(world.ui.GetCurrentScreen(), browser);
    network.SetState(XNetworkManager::SESSION_CLIENT, XNetworkManager::STATUS_LOBBY);
    world.Frame();
    EXPECT_EQ(world.ui.GetCurrentScreen(), lobby) << "status 3 opens the lobby";
}

TEST_F(MultiplayerMenusTest, YHostsOnlyInLanPlay)
{
    auto* browser = AddBrowser();
    world.ui.SetCurrentScreen(browser, true);
    struct Case {
        const char* what;
        int mode;
        bool canHost;
        int requests;
    };
    // The order matters. A successful host leaves SESSION_HOST set, and neither that state nor
    // readyToggles is reset in the loop, so the succeeding case has to come last. In the second
    // case one request is made and refused, so no ready toggle and no level start may follow.
    for (const Case& c : {Case{"outside LAN play", XGameMgr::MODE_MENU, true, 0},
                          Case{"a host that cannot start", XGameMgr::MODE_LAN, false, 1},
                          Case{"LAN play", XGameMgr::MODE_LAN, true, 1}}) {
        network.hostRequests = 0;
        network.canHost = c.canHost;
        world.menuHost.levelStarts = 0;
        world.gameMgr.SetGameMode(c.mode);
        world.Press(XGAMEPAD_CONTROL_Y);
        EXPECT_EQ(network.hostRequests, c.requests) << c.what;
        EXPECT_EQ(network.IsHost(), c.canHost && c.requests > 0) << c.what;
        EXPECT_EQ(network.readyToggles, network.IsHost() ? 1 : 0) << c.what << ": a host in the match is ready";
        EXPECT_EQ(world.menuHost.levelStarts, network.IsHost() ? 1 : 0) << c.what << ": the match level is asked for";
    }
}

TEST_F(MultiplayerMenusTest, OptionsWrapAndYRestoresTheDefaults)
{
    // Each of the eight options is a label with a partner ending in "Val" that shows its value,
    // which is why seventeen texts give an option count of 8. CreateGame stands outside the pairs.
    auto* options = AddScreen<XGameOptionsMenu>(
        "Game_Options_Screen", {"GameType", "Area", "TimeLimit", "FragLimit", "MaxPlayers", "Target", "Pickups",
                                "FriendlyFire", "TimeLimitVal", "FragLimitVal", "GameTypeVal", "AreaVal",
                                "MaxPlayersVal", "TargetVal", "PickupsVal", "FriendlyFireVal", "CreateGame"});
    // Points into the live options, so each Change below can be read here at once.
    uint8_t* bytes = world.gameMgr.GetGameOptions().bytes;
    bytes[0] = 15;
    bytes[1] = 0;
    world.ui.SetCurrentScreen(options, true);
    ASSERT_EQ(options->GetOptionCount(), 8);
    options->GetOption(0)->Change(true);
    // 15 is the last time value, so stepping up goes round to the first, 1. The frag limit wraps
    // the other way: stepping down from 0 gives 50.
    EXPECT_EQ(bytes[0], 1) << "time 15 up";
    options->GetOption(1)->Change(false);
    EXPECT_EQ(bytes[1], 50) << "frags 0 down";
    options->GetOption(5)->Change(true);
    EXPECT_EQ(bytes[5], 1);
    world.Press(XGAMEPAD_CONTROL_Y);
    // Every byte is compared, so the three values changed above must all return: byte 0 from 1 to
    // 10, byte 1 from 50 to 10 and byte 5 from 1 to 0.
    const uint8_t defaults[XGameOptions::kSize] = {10, 10, 4, 0, 0, 0, 0, 0, 0, 10, 0};
    EXPECT_EQ(std::memcmp(bytes, defaults, sizeof defaults), 0);
    EXPECT_EQ(options->GetAreaIndex(), 0);
    EXPECT_STREQ(XCast<XTextObject>(options->FindChild("CreateGame", TypeId::XTextObject))->GetStringId(),
                 "gom_create_game") << "not hosting";
}

TEST_F(MultiplayerMenusTest, BOnTheOptionsGoesBackAsHostAndToTheMultiplayerMenuAsClient)
{
    // The options screen is handed no pointer to this menu, so it has to be in the world for the
    // client case to reach it.
    auto* menu = AddScreen<XMultiPlayerMenu>("Multiplayer_Menu", {"Option_MPOptions", "Option_Live", "Option_Local"});
    auto* lobby = AddScreen<XLiveLobbyMenu>("Lobby_Screen", {});
    auto* options = AddScreen<XGameOptionsMenu>("Game_Options_Screen", {});
    for (bool host : {true, false}) {
        network.SetState(host ? XNetworkManager::SESSION_HOST : XNetworkManager::SESSION_CLIENT, 0);
        world.ui.SetCurrentScreen(lobby, true);
        // Lets the lobby run once under the new session state before the options open over it.
        world.Frame();
        lobby->OpenScreen(options, false);
        world.Press(XGAMEPAD_CONTROL_B);
        world.Frame();
        // The cast gives both branches a common pointer type, as lobby and menu are of different
        // classes.
        EXPECT_EQ(world.ui.GetCurrentScreen(), host ? static_cast<XMenuScreen*>(lobby) : menu) << host;
    }
}

TEST_F(MultiplayerMenusTest, TheLobbyReadiesAndStartsTheMatchOnce)
{
    auto* lobby = AddScreen<XLiveLobbyMenu>("Lobby_Screen", {"ChangeOptions"});
    AddList(*lobby, "PlayerList");
    network.SetState(XNetworkManager::SESSION_CLIENT, XNetworkManager::STATUS_LOBBY);
    network.players = 3;
    world.ui.SetCurrentScreen(lobby, true);
    EXPECT_FALSE(lobby->FindChild("ChangeOptions", TypeId::XTextObject)->IsVisible()) << "only a host changes them";
    // Before the first frame the list has its full number of rows; the frame run by the press
    // below cuts it to the three players.
    EXPECT_EQ(lobby->GetList()->GetRowCount(), unsigned(XLiveLobbyMenu::kRows));
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(network.readyToggles, 1);
    EXPECT_EQ(lobby->GetList()->GetRowCount(), 3u);
    lobby->RenderOverlay();  // a name with a format in it is drawn as text

    // The options name the second area of the first region: it is where the match starts.
    auto* region = new XRegion;
    region->SetName("Harbor");
    for (const char* name : {"Dock", "Pier"}) {
        auto* area = new XArea();
        area->SetName(name);
        region->AddChild(area);
    }
    world.scene.GetRegions().AddChild(region);
    // The index counts from zero within the region, so 1 means "Pier" and not "Dock".
    world.gameMgr.GetGameOptions().bytes[XGameOptions::kArea] = 1;
    network.SetState(XNetworkManager::SESSION_CLIENT, XNetworkManager::STATUS_STARTED);
    world.Frame();
    EXPECT_EQ(world.menuHost.startArea, "Pier");
    // Clearing the recorded name while the status stays STATUS_STARTED shows whether the lobby
    // asks again: the next frame must leave it empty.
    world.menuHost.startArea.clear();
    world.Frame();
    EXPECT_EQ(world.menuHost.startArea, "") << "asked for once";
    EXPECT_EQ(world.menuHost.levelStarts, 1) << "asked for once";
    EXPECT_EQ(network.ends, 0) << "a client does not end the session";
}
