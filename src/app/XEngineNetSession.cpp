#include "app/XEngineNetSession.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/flow/XGameMgrWin32.h"
#include "net/XNetworkManager.h"
#include "net/XNetworkTransport.h"

#include <cstring>

namespace {

constexpr int kLanMode = 2;

} // namespace

bool XEngineNetSession::ParseMode(const char* text, Mode& out)
{
    if (!text || !*text)
        out = MODE_NONE;
    else if (std::strcmp(text, "host") == 0)
        out = MODE_HOST;
    else if (std::strcmp(text, "join") == 0)
        out = MODE_JOIN;
    else
        return false;
    return true;
}

void XEngineNetSession::Update(XNetworkManager& network)
{
    if (m_fragLimit >= 0 && g_pGameMgr) {
        g_pGameMgr->GetGameOptions().bytes[XGameOptions::kFragLimit] = uint8_t(m_fragLimit);
        m_fragLimit = -1;
    }
    if (m_mode == MODE_HOST)
        UpdateHost(network);
    else if (m_mode == MODE_JOIN)
        UpdateJoin(network);
}

void XEngineNetSession::TracePlayers(const XNetworkManager& network)
{
    const int count = network.GetPlayerCount();
    if (count == m_playerCount)
        return;
    m_playerCount = count;
    TraceMessage("net session: %d players", count);
    for (int i = 0; i < count; ++i) {
        char name[XNetworkManager::kTextSize] = {};
        int length = XNetworkManager::kTextSize - 1;
        network.GetPlayerName(i, name, length);
        TraceMessage("net session: player %d \"%s\"", i, name);
    }
}

int XEngineNetSession::ChooseSession(const XNetworkManager& network) const
{
    const int count = network.GetSessionCount();
    for (int i = 0; i < count; ++i) {
        net::SocketAddressIn address{};
        if (network.GetSessionAddress(i, address) && !m_unanswered.Find(address))
            return i;
    }
    // Only hosts that let a join time out: another may still answer this browse.
    return count > 0 && m_frames >= kBrowseFrames ? 0 : -1;
}

void XEngineNetSession::UpdateHost(XNetworkManager& network)
{
    if (!m_started) {
        m_started = true;
        if (g_pGameMgr)
            g_pGameMgr->SetGameMode(kLanMode);
        if (!network.HostSession(0, 0)) {
            TraceMessage("net session: cannot host");
            m_mode = MODE_NONE;
            return;
        }
        TraceMessage("net session: hosting on port %u", unsigned(network.GetTransport().GetPort()));
    }
    TracePlayers(network);
    // The host is in the match already: once its players are in, it waits for them to be
    // ready, and the match starts when they are.
    if (!m_ready && network.GetPlayerCount() >= m_players) {
        m_ready = true;
        network.ToggleReady();
    }
    if (!m_matchStarted && network.GetStatus() == XNetworkManager::STATUS_STARTED) {
        m_matchStarted = true;
        TraceMessage("net session: match started");
    }
}

void XEngineNetSession::UpdateJoin(XNetworkManager& network)
{
    if (!m_started) {
        m_started = true;
        if (g_pGameMgr)
            g_pGameMgr->SetGameMode(kLanMode);
    }
    if (m_ended)
        return;
    if (!m_joining) {
        if (const int index = ChooseSession(network); index >= 0) {
            char name[XNetworkManager::kTextSize] = {};
            int length = XNetworkManager::kTextSize - 1;
            network.GetSessionName(index, name, length);
            network.GetSessionAddress(index, m_joinedAddress);
            m_joining = network.JoinSession(index);
            TraceMessage("net session: joining \"%s\"%s", name, m_joining ? "" : " refused");
        } else if (m_frames++ % kBrowseFrames == 0) {
            network.BrowseSessions();
        }
        return;
    }
    if (!m_inLobby && !network.HasHostConnection()) {
        // The host never answered (or a stranger's flood kept it busy): ask again. The sessions
        // found before the join are forgotten with the browse, so a host that answered only
        // after it can be chosen.
        TraceMessage("net session: the join timed out; browsing again");
        if (!m_unanswered.Find(m_joinedAddress))
            m_unanswered.Add(m_joinedAddress);
        network.CancelSession();
        network.BrowseSessions();
        m_joining = false;
        m_frames = 1;
        return;
    }
    if (!m_inLobby && network.GetStatus() == XNetworkManager::STATUS_LOBBY) {
        m_inLobby = true;
        TraceMessage("net session: in the lobby");
        network.ToggleReady();
        TraceMessage("net session: ready");
    }
    if (m_inLobby)
        TracePlayers(network);
    if (!m_matchStarted && network.GetStatus() == XNetworkManager::STATUS_STARTED) {
        m_matchStarted = true;
        TraceMessage("net session: match started");
        // As the lobby does: the level starts, and the host hears that this copy has loaded.
        if (g_pGameMgr)
            g_pGameMgr->StartLevel(false);
    }
    if (m_inLobby && !network.IsSessionActive()) {
        m_ended = true;
        TraceMessage("net session: the session ended");
    }
}
