/*
 * Runs a game session over the connection manager and the transport: hosting, joining, browsing
 * and the lobby. Update reports new peers, then lost ones, then hands on the messages, keeping
 * those of the lobby for itself; messages that the transport gives its listeners come in through
 * OnMessage instead. Session texts, player names and ready flags travel as 8-byte fragments in
 * BROWSE_RESPONSE messages. The host owns the player list and resends it whole after a change,
 * while a client only mirrors it. m_pConnections is non-null exactly while the manager is started,
 * and Stop may clear it from inside a listener's callback.
 */
#include "net/XNetworkManager.h"

#include "core/XGlobalManagers.h"
#include "net/INetworkListener_Game.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTransport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A BROWSE_RESPONSE's value: what the 8 bytes of text are a piece of.
enum FragmentKind : uint32_t {
    FRAGMENT_BROWSE = 1,  // text 0 the session name, 1 its details
    FRAGMENT_ROSTER = 2,  // text k the name of lobby player k
    FRAGMENT_READY = 3,   // a client's ready flag, no text
};
constexpr int kFragmentBytes = 8;
constexpr int kTextFragments = XNetworkManager::kTextSize / kFragmentBytes;
constexpr int kNameFragments = kPlayerNameSize / kFragmentBytes;

struct Fragment {
    uint32_t kind;
    int text;
    int index;
    int count;
    bool ready;
};

// From the top: kind in bits 28 to 31, ready in bit 24, then a byte each for count, text and
// index. Ready player 1 of 3 in a roster, fragment 0, packs to 0x21030100.
uint32_t PackFragment(const Fragment& f)
{
    return (f.kind << 28) | (f.ready ? 1u << 24 : 0u) | (uint32_t(f.count & 0xFF) << 16) |
           (uint32_t(f.text & 0xFF) << 8) | uint32_t(f.index & 0xFF);
}

// The fields come from the network: text, index and count can each be anything from 0 to 255, so
// the receiver checks them before using them as an index.
Fragment UnpackFragment(uint32_t value)
{
    return Fragment{value >> 28, int((value >> 8) & 0xFF), int(value & 0xFF), int((value >> 16) & 0xFF),
                    (value & (1u << 24)) != 0};
}

// One fragment into a text buffer of 'size' bytes, which stays terminated.
void PutFragment(char* text, int size, int index, const uint8_t (&data)[kFragmentBytes])
{
    // For a 16-byte name, index 1 writes bytes 8 to 15 and the last of them is then set to the
    // terminator; index 2 starts at 16 and is dropped.
    const int offset = index * kFragmentBytes;
    if (index < 0 || offset >= size)
        return;
    std::memcpy(text + offset, data, size_t(std::min(kFragmentBytes, size - offset)));
    text[size - 1] = '\0';
}

// At most 'inOutLength' - 1 characters and a terminator.
void CopyText(const char* text, int size, char* buffer, int& inOutLength)
{
    if (!buffer || inOutLength <= 0) {
        inOutLength = 0;
        return;
    }
    // The length goes in as the buffer's size and comes out without the terminator: a size of 5
    // and a name of 8 letters give 4 letters and a length of 4.
    const int length = int(strnlen(text, size_t(std::min(inOutLength - 1, size - 1))));
    std::memcpy(buffer, text, size_t(length));
    buffer[length] = '\0';
    inOutLength = length;
}

// Pooled BROWSE_RESPONSE fragments of one or more texts, handed back when done.
class FragmentBatch {
public:
    FragmentBatch() = default;
    // The batch holds one reference to each fragment, so it has to live until its messages have
    // been passed to the transport.
    ~FragmentBatch()
    {
        for (int i = 0; i < m_count; ++i)
            XMessageManager::GetInstance().ReleaseMessage(m_messages[i]);
    }
    FragmentBatch(const FragmentBatch&) = delete;
    FragmentBatch& operator=(const FragmentBatch&) = delete;

    // The fragments of 'text' (of 'size' bytes) up to its terminator, at least one.
    bool Add(Fragment fragment, const char* text, int size)
    {
        const int used = text ? int(strnlen(text, size_t(size))) : 0;
        // Counts the terminator as well: 5 letters need (5 + 8) / 8 = 1 fragment, 8 letters need
        // 2. The second is then all zeros and ends the text at the receiver. A text that fills its
        // buffer is held to the buffer's own number of fragments.
        const int fragments = std::max(1, std::min(size / kFragmentBytes, (used + kFragmentBytes) / kFragmentBytes));
        for (int i = 0; i < fragments; ++i) {
            // On failure the fragments added so far stay in the batch and are released with it.
            if (m_count == kCapacity)
                return false;
            auto* message = XMessageManager::GetInstance().Acquire<NetworkMessage_BROWSE_RESPONSE>(
                NETWORK_MSG_TYPE_BROWSE_RESPONSE);
            if (!message)
                return false;
            // Clears the bytes behind the end of the text, which the receiver copies along with
            // it.
            std::memset(message->m_data, 0, sizeof(message->m_data));
            const int offset = i * kFragmentBytes;
            if (text && offset < used)
                std::memcpy(message->m_data, text + offset, size_t(std::min(kFragmentBytes, used - offset)));
            fragment.index = i;
            message->m_value = PackFragment(fragment);
            m_messages[m_count++] = message;
        }
        return true;
    }
    NetworkMessage* const* GetMessages() const { return m_messages; }
    int GetCount() const { return m_count; }

private:
    // Room for both browse texts and a full roster together, although each batch built here holds
    // only one of the two.
    static constexpr int kCapacity = 2 * kTextFragments + XNetworkManager::kMaxPlayers * kNameFragments;
    NetworkMessage* m_messages[kCapacity] = {};
    int m_count = 0;
};

} // namespace

XNetworkManager::XNetworkManager(XNetworkTransport* transport) : m_pTransport(transport) {}

XNetworkManager::~XNetworkManager()
{
    Stop();
}

XNetworkTransport& XNetworkManager::GetTransport() const
{
    return m_pTransport ? *m_pTransport : XNetworkTransport::GetInstance();
}

// Can be called again at any time: a manager that already runs returns at once, so it is never
// added to the transport twice. When the transport cannot be opened, nothing has been created yet.
bool XNetworkManager::Start()
{
    if (m_pConnections)
        return true;
    XNetworkTransport& transport = GetTransport();
    if (!transport.IsOpen() && !transport.Open())
        return false;
    m_pConnections = new XConnectionManager(transport);
    m_pConnections->Start();
    transport.AddListener(this);
    m_bListening = true;
    return true;
}

// Returns false in every case, so the result tells nothing. The transport stays open and the found
// sessions are kept, so one of them can still be joined by its index.
bool XNetworkManager::Stop()
{
    if (m_pConnections) {
        m_pConnections->Stop();
        delete m_pConnections;
        m_pConnections = nullptr;
    }
    if (m_bListening) {
        GetTransport().RemoveListener(this);
        m_bListening = false;
    }
    m_sessionState = SESSION_NONE;
    m_hostConnection = 0;
    EndLobby();
    return false;
}

// Also ends browsing, so late answers are ignored. Only the two lobby states are cleared from
// m_status; any other value in it belongs to another operation and stays.
void XNetworkManager::EndLobby()
{
    m_players.RemoveAll();
    m_bReady = false;
    m_bStarted = false;
    m_bBrowsing = false;
    if (m_status == STATUS_LOBBY || m_status == STATUS_STARTED)
        m_status = STATUS_NONE;
}

void XNetworkManager::Update(float dt)
{
    if (!m_pConnections)
        return;
    m_pConnections->Update(dt);
    GetTransport().Update();
    // New peers first, so the game knows a peer before any of its messages.
    // A listener may end the session while it handles a report: every loop checks.
    TArray<int> refused;
    int handle = 0;
    while (m_pConnections && (handle = m_pConnections->PopNewConnection()) != 0) {
        // The host's own entry counts towards kMaxPlayers, as it is part of m_players.
        if (IsHost() && (m_bStarted || m_players.GetCount() >= kMaxPlayers)) {
            // A full or running session takes nobody more; the game never hears of them.
            m_pConnections->RemoveConnection(handle);
            // Remembered for this frame, so that the loop below does not report the loss of a peer
            // the game was never told about.
            refused.Add(handle);
            continue;
        }
        // Before the listener is told, so that on the host the player list already holds the peer
        // when the game asks for it.
        OnPeerJoined(handle);
        if (m_pListener)
            m_pListener->OnNetworkEvent(INetworkListener_Game::EVENT_PEER_CONNECTED, &handle);
    }
    while (m_pConnections && (handle = m_pConnections->PopLostConnection()) != 0) {
        if (refused.Find(handle))
            continue;
        OnPeerLost(handle);
        if (m_pListener)
            m_pListener->OnNetworkEvent(INetworkListener_Game::EVENT_PEER_LEFT, &handle);
    }
    int sender = 0;
    NetworkMessage* message = nullptr;
    while (m_pConnections && (message = m_pConnections->PopGameMessage(sender)) != nullptr) {
        if (!HandleSessionMessage(message, sender) && m_pListener)
            m_pListener->OnNetworkMessage(message, sender);
        // Gives back the reference that came with the popped message; a listener that wants to
        // keep the message needs one of its own.
        XMessageManager::GetInstance().ReleaseMessage(message);
    }
    // A callback above may have called Stop, and then the distributed objects are not updated any
    // more.
    if (!m_pConnections)
        return;
    XDistributedObjectManager* objects = m_pObjects ? m_pObjects : g_pDistributedObjectMgr;
    if (objects)
        objects->Update(dt);
}

// ---- sessions

bool XNetworkManager::HostSession(int, int)
{
    // A client has to leave its session first. For a manager that already hosts, the call succeeds
    // and leaves the lobby as it is.
    if (IsClient() || !Start())
        return false;
    if (!IsHost()) {
        m_pConnections->Host();
        m_sessionState = SESSION_HOST;
        EndLobby();
        // The host is handle 0 and always the first entry; ToggleReady, OnPeerLost and
        // HandleSessionMessage rely on that place.
        LobbyPlayer self{0, {}, false};
        std::snprintf(self.name, sizeof(self.name), "%s", m_playerName[0] ? m_playerName : "Host");
        m_players.Add(self);
    }
    return true;
}

bool XNetworkManager::JoinSessionAt(uint32_t hostAddress, uint16_t port)
{
    if (m_sessionState != SESSION_NONE || !Start())
        return false;
    EndLobby();
    // From here on the join name is the player's name, also for a session hosted later, until
    // SetPlayerName is called again.
    if (m_joinName[0])
        std::memcpy(m_playerName, m_joinName, sizeof(m_playerName));
    m_hostConnection = m_pConnections->Join(hostAddress, port, m_playerName[0] ? m_playerName : nullptr);
    m_sessionState = SESSION_CLIENT;
    return m_hostConnection > 0;
}

bool XNetworkManager::GetSessionAddress(int index, net::SocketAddressIn& out) const
{
    if (index < 0 || index >= m_sessions.GetCount())
        return false;
    out = m_sessions[index].address;
    return true;
}

bool XNetworkManager::JoinSession(int index)
{
    if (index < 0 || index >= m_sessions.GetCount())
        return false;
    const net::SocketAddressIn address = m_sessions[index].address;
    return JoinSessionAt(address.GetHostAddress(), address.GetPort());
}

bool XNetworkManager::EndSession()
{
    if (!IsHost())
        return false;
    Stop();
    return true;
}

void XNetworkManager::LeaveSession()
{
    if (IsClient())
        Stop();
}

// Works in both roles, where EndSession serves only the host and LeaveSession only a client.
bool XNetworkManager::CancelSession()
{
    if (m_sessionState == SESSION_NONE)
        return false;
    Stop();
    return true;
}

// A host is active from the moment it hosts, even alone; a client only once its handshake with the
// host is complete.
bool XNetworkManager::IsSessionActive() const
{
    if (!m_pConnections)
        return false;
    if (IsHost())
        return true;
    const XNetworkConnection* host = IsClient() ? m_pConnections->GetConnection(m_hostConnection) : nullptr;
    return host && host->IsConnected();
}

// ---- browsing and the lobby

void XNetworkManager::SetBrowseAddresses(const TArray<net::SocketAddressIn>& addresses)
{
    m_browseAddresses.RemoveAll();
    for (int i = 0; i < addresses.GetCount(); ++i)
        m_browseAddresses.Add(addresses[i]);
}

// Reads entries of four decimal parts and an optional port, separated by commas without spaces. It
// is all or nothing: one bad entry empties the list. One comma at the very end is accepted, an
// empty entry between two commas is not.
bool XNetworkManager::ParseAddressList(const char* text, uint16_t defaultPort, TArray<net::SocketAddressIn>& out)
{
    auto fail = [&out] {
        out.RemoveAll();
        return false;
    };
    out.RemoveAll();
    if (!text)
        return false;
    const char* at = text;
    while (*at) {
        unsigned part[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && *at++ != '.')
                return fail();
            int digits = 0;
            // Reads up to four digits so that a part that is too long is noticed below; stopping
            // at three would leave the fourth for the next check.
            while (*at >= '0' && *at <= '9' && digits < 4) {
                part[i] = part[i] * 10 + unsigned(*at++ - '0');
                ++digits;
            }
            if (digits == 0 || digits > 3 || part[i] > 255)
                return fail();
        }
        unsigned port = defaultPort;
        if (*at == ':') {
            ++at;
            port = 0;
            int digits = 0;
            // Six digits are enough to recognise a port above 65535 and too few to overflow the
            // sum.
            while (*at >= '0' && *at <= '9' && digits < 6) {
                port = port * 10 + unsigned(*at++ - '0');
                ++digits;
            }
            if (digits == 0 || port == 0 || port > 65535)
                return fail();
        }
        if (*at != ',' && *at != '\0')
            return fail();
        if (*at == ',')
            ++at;
        out.Add(net::SocketAddressIn::Make(net::MakeIPv4(uint8_t(part[0]), uint8_t(part[1]), uint8_t(part[2]),
                                                          uint8_t(part[3])),
                                           uint16_t(port)));
    }
    return !out.IsEmpty();
}

// Null counts as empty. An empty session name is replaced by the player's name, or by "Host", when
// a browse request is answered.
void XNetworkManager::SetSessionText(const char* name, const char* details)
{
    std::snprintf(m_sessionName, sizeof(m_sessionName), "%s", name ? name : "");
    std::snprintf(m_sessionDetails, sizeof(m_sessionDetails), "%s", details ? details : "");
}

bool XNetworkManager::BrowseSessions()
{
    // Answers arrive through OnMessage, so the manager must be started and listening before the
    // request goes out.
    if (IsHost() || !Start())
        return false;
    m_sessions.RemoveAll();
    m_bBrowsing = true;
    auto* browse = XMessageManager::GetInstance().Acquire<NetworkMessage_BROWSE>(NETWORK_MSG_TYPE_BROWSE);
    if (!browse)
        return false;
    std::memset(browse->m_data, 0, sizeof(browse->m_data));
    XNetworkTransport& transport = GetTransport();
    NetworkMessage* const messages[1] = {browse};
    bool sent = false;
    if (m_browseAddresses.IsEmpty()) {
        sent = transport.SendDirect(kBroadcastAddressId, messages, 1);
    } else {
        for (int i = 0; i < m_browseAddresses.GetCount(); ++i) {
            const net::SocketAddressIn& address = m_browseAddresses[i];
            const int id = transport.RegisterAddress(address.GetHostAddress(), address.GetPort());
            // The send stands first in the expression so that every address is asked; with 'sent'
            // first, the addresses after one success would be skipped.
            sent = transport.SendDirect(id, messages, 1) || sent;
        }
    }
    XMessageManager::GetInstance().ReleaseMessage(browse);
    return sent;
}

// Returns true for the three session types even when it ignores the message, and false for a type
// it does not know.
bool XNetworkManager::OnMessage(NetworkMessage* message, int senderAddressId)
{
    const int type = message->GetType();
    if (type == NETWORK_MSG_TYPE_XBOXLIVE_START_GAME) {
        // The transport hands the types below BROWSE to its listeners: only the host starts.
        const XNetworkConnection* host =
            IsClient() && m_pConnections ? m_pConnections->GetConnection(m_hostConnection) : nullptr;
        // Counts only from the connected host and only as a reliable message; a start from
        // elsewhere, or a second one, changes nothing.
        if (host && host->IsConnected() && host->GetAddressId() == senderAddressId && !m_bStarted &&
            message->IsReliable()) {
            m_bStarted = true;
            m_status = STATUS_STARTED;
        }
        return true;
    }
    if (type == NETWORK_MSG_TYPE_BROWSE) {
        if (IsHost() && !m_bStarted)
            SendBrowseAnswer(senderAddressId);
        return true;
    }
    if (type != NETWORK_MSG_TYPE_BROWSE_RESPONSE)
        return false;
    const auto& answer = *static_cast<const NetworkMessage_BROWSE_RESPONSE*>(message);
    const Fragment fragment = UnpackFragment(answer.m_value);
    net::SocketAddressIn source;
    // Roster and ready fragments use the same message type but belong to connected peers, so only
    // browse fragments with text 0 or 1 go further.
    if (!m_bBrowsing || IsHost() || fragment.kind != FRAGMENT_BROWSE || fragment.text > 1 ||
        !GetTransport().GetAddress(senderAddressId, source))
        return true;
    // Told which hosts to ask, the joiner takes answers from those alone: anyone else on the
    // network could offer a session of its own.
    if (!m_browseAddresses.IsEmpty()) {
        bool asked = false;
        for (int i = 0; i < m_browseAddresses.GetCount() && !asked; ++i)
            asked = m_browseAddresses[i] == source;
        if (!asked)
            return true;
    }
    int index = 0;
    // The sender's address and port identify a session, so all fragments of one host, and its
    // repeated answers, meet in one entry.
    while (index < m_sessions.GetCount() && m_sessions[index].address != source)
        ++index;
    if (index == m_sessions.GetCount()) {
        if (index >= kMaxSessions)
            return true;
        FoundSession found{};
        found.address = source;
        m_sessions.Add(found);
    }
    FoundSession& session = m_sessions[index];
    session.playerCount = std::min(fragment.count, int(kMaxPlayers));
    // Each fragment writes only its own 8 bytes, so they may arrive in any order; until the first
    // one is there, the name reads as empty.
    PutFragment(fragment.text == 0 ? session.name : session.details, kTextSize, fragment.index, answer.m_data);
    return true;
}

void XNetworkManager::SendBrowseAnswer(int addressId)
{
    FragmentBatch batch;
    const Fragment fragment{FRAGMENT_BROWSE, 0, 0, m_players.GetCount(), false};
    const char* name = m_sessionName[0] ? m_sessionName : (m_playerName[0] ? m_playerName : "Host");
    // Both texts are built before anything is sent, so a lack of messages means no answer instead
    // of half of one.
    if (!batch.Add(fragment, name, kTextSize) ||
        !batch.Add(Fragment{FRAGMENT_BROWSE, 1, 0, m_players.GetCount(), false}, m_sessionDetails, kTextSize))
        return;
    // A datagram from outside a connection carries one message, so one a fragment.
    for (int i = 0; i < batch.GetCount(); ++i)
        GetTransport().SendDirect(addressId, batch.GetMessages() + i, 1);
}

// Gives 0 for the host's own entry and -1 for an unknown handle, so callers that mean a remote
// peer test for an index above 0.
int XNetworkManager::FindPlayer(int handle) const
{
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (m_players[i].handle == handle)
            return i;
    return -1;
}

void XNetworkManager::OnPeerJoined(int handle)
{
    if (IsClient()) {
        if (handle == m_hostConnection && !m_bStarted)
            m_status = STATUS_LOBBY;
        return;
    }
    // A handle already in the list is not added again, which keeps one entry per peer.
    if (!IsHost() || FindPlayer(handle) >= 0)
        return;
    LobbyPlayer player{handle, {}, false};
    GetPeerName(handle, player.name);
    m_players.Add(player);
    SendRoster();
}

void XNetworkManager::OnPeerLost(int handle)
{
    if (IsClient() && handle == m_hostConnection) {
        m_hostConnection = -1;  // the session is over; no later handle is the host
        EndLobby();
        return;
    }
    const int index = FindPlayer(handle);
    // Leaves out both an unknown handle (-1) and the host's own entry (0).
    if (!IsHost() || index <= 0)
        return;
    m_players.RemoveAt(index);
    SendRoster();
    // The peer that left may have been the last one not ready, so the others may now be able to
    // start.
    StartWhenReady();
}

// Sends the whole list each time. Every fragment repeats the player count and that player's ready
// flag, so a client can size its list from whichever comes first.
void XNetworkManager::SendRoster()
{
    if (!IsHost() || !m_pConnections)
        return;
    FragmentBatch batch;
    for (int i = 0; i < m_players.GetCount(); ++i)
        batch.Add(Fragment{FRAGMENT_ROSTER, i, 0, m_players.GetCount(), m_players[i].ready}, m_players[i].name,
                  kPlayerNameSize);
    for (int i = 0; i < batch.GetCount(); ++i)
        SendToAll(batch.GetMessages()[i], kMessageFlagReliable);
}

void XNetworkManager::SendReady()
{
    auto* ready = XMessageManager::GetInstance().Acquire<NetworkMessage_BROWSE_RESPONSE>(
        NETWORK_MSG_TYPE_BROWSE_RESPONSE);
    if (!ready)
        return;
    std::memset(ready->m_data, 0, sizeof(ready->m_data));
    // Sends the flag's new value, not a request to flip it, so the host can tell when nothing has
    // changed.
    ready->m_value = PackFragment(Fragment{FRAGMENT_READY, 0, 0, 0, m_bReady});
    SendTo(m_hostConnection, ready, kMessageFlagReliable);
    XMessageManager::GetInstance().ReleaseMessage(ready);
}

void XNetworkManager::ToggleReady()
{
    if (m_bStarted)
        return;
    if (IsHost() && !m_players.IsEmpty()) {
        // The host changes its own entry directly. A client flips m_bReady and sees the change in
        // its player list only when the host's next roster arrives.
        m_players[0].ready = !m_players[0].ready;
        SendRoster();
        StartWhenReady();
    } else if (IsClient() && IsSessionActive()) {
        m_bReady = !m_bReady;
        SendReady();
    }
}

// Needs at least two players, all of them ready, the host included. If no message can be acquired,
// m_bStarted stays false and the next change to the lobby tries again.
void XNetworkManager::StartWhenReady()
{
    if (!IsHost() || m_bStarted || m_players.GetCount() < 2)
        return;
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (!m_players[i].ready)
            return;
    auto* start = XMessageManager::GetInstance().AcquireMessage(NETWORK_MSG_TYPE_XBOXLIVE_START_GAME);
    if (!start)
        return;
    SendToAll(start, kMessageFlagReliable);
    XMessageManager::GetInstance().ReleaseMessage(start);
    m_bStarted = true;
    m_status = STATUS_STARTED;
}

// Takes every BROWSE_RESPONSE, also one it ignores, so the game's listener never sees the lobby's
// traffic.
bool XNetworkManager::HandleSessionMessage(NetworkMessage* message, int sender)
{
    if (message->GetType() != NETWORK_MSG_TYPE_BROWSE_RESPONSE)
        return false;
    const auto& piece = *static_cast<const NetworkMessage_BROWSE_RESPONSE*>(message);
    const Fragment fragment = UnpackFragment(piece.m_value);
    if (IsHost()) {
        const int index = FindPlayer(sender);
        // An unchanged flag is dropped here, which spares everyone another full roster.
        if (fragment.kind == FRAGMENT_READY && index > 0 && !m_bStarted && m_players[index].ready != fragment.ready) {
            m_players[index].ready = fragment.ready;
            SendRoster();
            StartWhenReady();
        }
        return true;
    }
    // These checks make the indexing below valid: the list is sized to 'count', and 'text' must be
    // smaller than that.
    if (!IsClient() || sender != m_hostConnection || fragment.kind != FRAGMENT_ROSTER ||
        fragment.count > kMaxPlayers || fragment.text >= fragment.count)
        return true;
    // With 4 entries and a count of 3 the last one goes. The entries left may still name the wrong
    // players until the rest of the roster has overwritten them.
    while (m_players.GetCount() > fragment.count)
        m_players.RemoveAt(m_players.GetCount() - 1);
    while (m_players.GetCount() < fragment.count)
        m_players.Add(LobbyPlayer{-1, {}, false});
    LobbyPlayer& player = m_players[fragment.text];
    // Keeps the tail of a longer old name from showing behind a shorter new one. Fragment 0 must
    // therefore be handled before fragment 1, the order in which SendRoster sends them.
    if (fragment.index == 0)
        std::memset(player.name, 0, sizeof(player.name));
    PutFragment(player.name, kPlayerNameSize, fragment.index, piece.m_data);
    player.ready = fragment.ready;
    return true;
}

// An index outside the list leaves both the buffer and the length untouched, and the same holds
// for the two getters below.
void XNetworkManager::GetSessionName(int index, char* buffer, int& inOutLength) const
{
    if (index >= 0 && index < m_sessions.GetCount())
        CopyText(m_sessions[index].name, kTextSize, buffer, inOutLength);
}

void XNetworkManager::GetSessionDetails(int index, char* buffer, int& inOutLength) const
{
    if (index >= 0 && index < m_sessions.GetCount())
        CopyText(m_sessions[index].details, kTextSize, buffer, inOutLength);
}

void XNetworkManager::GetPlayerName(int index, char* buffer, int& inOutLength) const
{
    if (index >= 0 && index < m_players.GetCount())
        CopyText(m_players[index].name, kPlayerNameSize, buffer, inOutLength);
}

bool XNetworkManager::IsPlayerReady(int index) const
{
    return index >= 0 && index < m_players.GetCount() && m_players[index].ready;
}

void XNetworkManager::SetPlayerName(const char* name, const char* joinName)
{
    std::snprintf(m_playerName, sizeof(m_playerName), "%s", name ? name : "");
    // Without a join name of its own, the player joins under the name just stored, already cut to
    // size.
    std::snprintf(m_joinName, sizeof(m_joinName), "%s", joinName ? joinName : m_playerName);
    // A host that hosted before its player had a name is renamed in its own lobby entry.
    if (IsHost() && m_playerName[0] && !m_players.IsEmpty() && m_players[0].handle == 0)
        std::snprintf(m_players[0].name, sizeof(m_players[0].name), "%s", m_playerName);
}

// A handle without a connection gives an empty name.
void XNetworkManager::GetPeerName(int handle, char (&out)[kPlayerNameSize]) const
{
    const XNetworkConnection* connection = m_pConnections ? m_pConnections->GetConnection(handle) : nullptr;
    std::snprintf(out, sizeof(out), "%s", connection ? connection->GetPlayerName() : "");
}

// ---- sending

bool XNetworkManager::SendToAll(NetworkMessage* message, uint8_t flags)
{
    // A host still alone or a client still joining has nobody to send to: nothing goes out,
    // and that is no fault to report.
    return m_pConnections && message && m_pConnections->HasConnected() &&
           m_pConnections->SendMessage(0, message, flags);
}

bool XNetworkManager::SendTo(int handle, NetworkMessage* message, uint8_t flags)
{
    // Handle 0 means every peer to the connection manager and -1 is a lost host, so neither may
    // pass as a single receiver.
    return m_pConnections && message && handle > 0 && m_pConnections->SendMessage(handle, message, flags);
}

bool XNetworkManager::SendToAllExcept(int handle, NetworkMessage* message, uint8_t flags)
{
    return m_pConnections && message && m_pConnections->SendToAllExcept(handle, message, flags);
}
