#pragma once
// XEngineNetSession, a LAN session the run options ask for ("NetSession", QDV_NET_SESSION):
// "host" hosts at once on the network port and is ready once the lobby holds the players it
// waits for ("NetPlayers", QDV_NET_PLAYERS, 2 by default), so that the match starts with all
// of them; "join" browses the browse addresses until a session answers, joins the first,
// browses and joins again when a join times out (a session that never answered a join gives
// way to another that answered the browse), readies in the lobby and enters the match level when the host starts it. It does what a
// player does on the multiplayer screens, through the same session operations, so copies of
// the program meet on one machine without input. Each step leaves a line in the trace. The
// frag limit of the run options ("NetFragLimit", QDV_NET_FRAG_LIMIT) stands over the match
// options' own however the session comes about, so a round can end without ten kills. Game
// thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "platform/net/SocketAddress.h"

class XNetworkManager;

class XEngineNetSession {
public:
    enum Mode { MODE_NONE, MODE_HOST, MODE_JOIN };
    // Frames between two browses while nothing answered.
    static constexpr int kBrowseFrames = 20;

    // "host", "join" or empty (none); false, with 'out' unchanged, for anything else.
    static bool ParseMode(const char* text, Mode& out);
    void SetMode(Mode mode) { m_mode = mode; }
    // The players a host waits for, itself included, before it is ready.
    void SetPlayers(int players) { m_players = players; }
    // The kills that end a match's round (0 to 50); -1 leaves the match options' own.
    void SetFragLimit(int kills) { m_fragLimit = kills; }
    Mode GetMode() const { return m_mode; }

    // Once a frame, after the network manager's update.
    void Update(XNetworkManager& network);

private:
    void UpdateHost(XNetworkManager& network);
    void UpdateJoin(XNetworkManager& network);
    void TracePlayers(const XNetworkManager& network);
    // The first found session whose host has not let a join time out. When all found have,
    // the first of them once a browse has had kBrowseFrames for its answers; -1 until then
    // and while none is found.
    int ChooseSession(const XNetworkManager& network) const;

    Mode m_mode = MODE_NONE;
    bool m_started = false;
    bool m_joining = false;
    bool m_inLobby = false;
    bool m_matchStarted = false;
    bool m_ended = false;
    int m_frames = 0;   // frames since browsing began, or since the last join timed out
    int m_playerCount = -1;
    int m_players = 2;
    int m_fragLimit = -1;
    bool m_ready = false;
    net::SocketAddressIn m_joinedAddress{};
    TArray<net::SocketAddressIn> m_unanswered;   // hosts a join timed out at
};
