/*
 * Drives one peer's connection frame by frame. Update drains the transport's messages into
 * HandleMessage, which advances the handshake, answers clock probes and stores game messages; it
 * then closes a silent or failed connection, or lets SendPeriodic repeat what the current state
 * has to say. The joining side goes from joining through confirming to connected, the host's side
 * from accepting to connected. A state change shows as a difference between m_state and
 * m_previousState, which lasts until Update ends.
 */
#include "net/XNetworkConnection.h"

#include "net/XMessageManager.h"
#include "net/XNetworkTiming.h"
#include "net/XNetworkTransport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

const char* const kDefaultPlayerName = "NotNamed";

} // namespace

XNetworkConnection::XNetworkConnection(XNetworkTransport& transport)
    : m_transport(transport), m_pool(transport.GetMessagePool()), m_clock(transport.GetClock())
{
    m_silenceTimer.Expire();
    m_sendTimer.Start(m_clock);
    m_probeTimer.Start(m_clock);
    m_roundTripAgeTimer.Start(m_clock);
}

XNetworkConnection::~XNetworkConnection()
{
    for (NetworkMessage* message : m_gameMessages)
        m_pool.ReleaseMessage(message);
}

void XNetworkConnection::SetPlayerName(const char* name)
{
    // strncpy adds no terminator when the name fills its limit; the cleared last byte, which the
    // copy never reaches, supplies it.
    std::memset(m_playerName, 0, sizeof(m_playerName));
    if (name)
        std::strncpy(m_playerName, name, kPlayerNameSize - 1);
}

void XNetworkConnection::SetState(int state)
{
    m_silenceTimer.Start(m_clock);
    m_sendTimer.Expire();
    // Must be saved before m_state changes. SendPeriodic compares the two and sends the new
    // state's message without waiting for the interval.
    m_previousState = m_state;
    m_state = state;
}

bool XNetworkConnection::SendMessage(NetworkMessage* message, uint8_t flags)
{
    if (!message)
        return false;
    // Handshake messages have lower types and do not pass this test; SendPeriodic restarts the
    // timer for those itself. The restart does not depend on whether the transport takes the
    // message.
    if (message->GetType() >= NETWORK_MSG_TYPE_ACK)
        m_sendTimer.Start(m_clock);
    return m_transport.QueueMessage(m_addressId, message, flags);
}

NetworkMessage* XNetworkConnection::PopGameMessage()
{
    auto* head = m_gameMessages.GetHead();
    if (!head)
        return nullptr;
    NetworkMessage* message = head->value;
    m_gameMessages.RemoveNode(head);
    return message;
}

// True means that a message was acquired and offered to the transport, not that the transport
// queued it. The reference taken here is given back in either case.
template <class T, class Fill>
bool XNetworkConnection::SendNew(int type, Fill fill)
{
    T* message = m_pool.Acquire<T>(type);
    if (!message)
        return false;
    fill(*message);
    SendMessage(message, 0);
    m_pool.ReleaseMessage(message);
    return true;
}

// Borrows the message: Update releases it after the call. During the handshake only the one
// expected message has an effect, and other traffic does not restart the silence timer, so each
// handshake state has a limited time from its start.
void XNetworkConnection::HandleMessage(NetworkMessage* message)
{
    const int type = message->GetType();
    switch (m_state) {
    case XCONNECTION_STATE_JOINING:
        if (type == NETWORK_MSG_TYPE_JOIN_RESPONSE && static_cast<NetworkMessage_JOIN_RESPONSE*>(message)->m_status == 1)
            SetState(XCONNECTION_STATE_CONFIRMING);
        break;
    case XCONNECTION_STATE_ACCEPTING:
        if (type == NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK) {
            SetState(XCONNECTION_STATE_CONNECTED);
            m_newConnection = true;
        }
        break;
    case XCONNECTION_STATE_CONFIRMING:
        // The host sends a heartbeat as soon as it becomes connected, so the first one proves that
        // the confirmation arrived.
        if (type == NETWORK_MSG_TYPE_HEARTBEAT) {
            SetState(XCONNECTION_STATE_CONNECTED);
            m_newConnection = true;
        }
        break;
    case XCONNECTION_STATE_CONNECTED:
        // Below the acknowledgement only the lobby's player list travels between connected peers.
        if (type < NETWORK_MSG_TYPE_ACK && type != NETWORK_MSG_TYPE_BROWSE_RESPONSE)
            break;
        // Restarted only past the filter above, so leftover handshake messages do not keep a peer
        // alive. For a heartbeat this restart is the whole effect.
        m_silenceTimer.Start(m_clock);
        if (type == NETWORK_MSG_TYPE_ACK) {
            auto* ack = static_cast<NetworkMessage_ACK*>(message);
            m_transport.AcknowledgeMessage(m_addressId, XNetworkTransport::kOutgoingList, ack->m_ackFlags,
                                           ack->m_ackSequence);
        } else if (type == NETWORK_MSG_TYPE_HEARTBEAT) {
        } else if (type == NETWORK_MSG_TYPE_GAME_TIME) {
            const float probeTime = static_cast<NetworkMessage_TIME*>(message)->m_time;
            SendNew<NetworkMessage_TIME_ACK>(NETWORK_MSG_TYPE_GAME_TIME_ACK, [&](NetworkMessage_TIME_ACK& answer) {
                // The peer's own time goes back unchanged, so it can subtract it on its own clock
                // and the two clocks need not agree.
                answer.m_probeTime = probeTime;
                answer.m_peerTime = m_clock.GetGameTime();
            });
        } else if (type == NETWORK_MSG_TYPE_GAME_TIME_ACK) {
            auto* answer = static_cast<NetworkMessage_TIME_ACK*>(message);
            // A probe stamped 10.00 whose answer is handled at 10.08 gives 0.08, which includes
            // the wait for the next Update on both sides.
            m_roundTrip = std::fabs(m_clock.GetGameTime() - answer->m_probeTime);
            m_peerClock = answer->m_peerTime;
            m_roundTripAgeTimer.Start(m_clock);
        } else if (!message->IsReliable() && IsTakenOnlyReliably(type)) {
            // Not from this peer's reliable stream: anyone may forge a datagram with its address.
        } else {
            // The list needs a reference of its own; without it the release in Update would put
            // the message back in the pool while it is still listed.
            message->AddRef();
            m_gameMessages.AddTail(message);
        }
        break;
    default:
        break;
    }
}

bool XNetworkConnection::Update(float dt)
{
    if (m_state == XCONNECTION_STATE_IDLE || m_state == XCONNECTION_STATE_CLOSED)
        return false;
    const XNetworkTiming& timing = XNetworkTiming::Get();
    m_silenceTimer.Sample(m_clock);
    m_sendTimer.Sample(m_clock);
    m_probeTimer.Sample(m_clock);
    m_roundTripAgeTimer.Sample(m_clock);
    m_peerClock += dt;

    // Reliable messages wait until the game has been told of a new peer.
    for (;;) {
        // Worked out anew for each message, because the one just handled may have completed the
        // handshake and set m_newConnection.
        const bool allowReliable = m_state == XCONNECTION_STATE_CONNECTED && !m_newConnection;
        NetworkMessage* message = m_transport.PopMessage(m_addressId, allowReliable);
        if (!message)
            break;
        HandleMessage(message);
        m_pool.ReleaseMessage(message);
    }

    // 0.999 stands for a measurement that is too old; GetIdleUntil tests for this same value, so
    // the two must change together.
    if (m_roundTripAgeTimer.GetElapsedMs() > timing.roundTripExpiryMs)
        m_roundTrip = 0.999f;

    const bool connected = m_state == XCONNECTION_STATE_CONNECTED;
    // Read after the loop, so a message that arrived in time counts before the connection is
    // judged silent.
    const float silence = m_silenceTimer.GetElapsedMs();
    if ((!connected && silence >= timing.handshakeSilenceMs) || (connected && silence >= timing.connectedSilenceMs) ||
        m_transport.HasConnectionFailed(m_addressId)) {
        SetState(XCONNECTION_STATE_CLOSED);
        return false;
    }

    SendPeriodic();
    // Only now, since SendPeriodic needs the difference to see that the state has just changed.
    m_previousState = m_state;
    return true;
}

int64_t XNetworkConnection::GetIdleUntil() const
{
    // A state that has just changed still owes its first message, so Update must run at once.
    if (m_state != XCONNECTION_STATE_ACCEPTING || m_state != m_previousState)
        return INT64_MIN;
    const XNetworkTiming& timing = XNetworkTiming::Get();
    int64_t until = std::min(m_silenceTimer.GetCountAfterMs(timing.handshakeSilenceMs),
                             m_sendTimer.GetCountAfterMs(timing.handshakeIntervalMs));
    // Once the round trip is marked as expired, that deadline has nothing left to do and would
    // only keep the result in the past.
    if (m_roundTrip != 0.999f)
        until = std::min(until, m_roundTripAgeTimer.GetCountAfterMs(timing.roundTripExpiryMs));
    // A millisecond early: the elapsed times Update compares are rounded to floats.
    return until - m_clock.GetFrequency() / 1000 - 1;
}

void XNetworkConnection::SendPeriodic()
{
    const XNetworkTiming& timing = XNetworkTiming::Get();
    const bool due = m_sendTimer.GetElapsedMs() >= timing.handshakeIntervalMs || m_state != m_previousState;
    bool sent = false;
    switch (m_state) {
    case XCONNECTION_STATE_JOINING:
        if (due)
            sent = SendNew<NetworkMessage_JOIN>(NETWORK_MSG_TYPE_JOIN, [this](NetworkMessage_JOIN& join) {
                join.m_request = 1;
                // A joining connection's own name is the local player's.
                join.SetPlayerName(m_playerName[0] ? m_playerName : kDefaultPlayerName);
            });
        break;
    case XCONNECTION_STATE_ACCEPTING:
        if (due)
            sent = SendNew<NetworkMessage_JOIN_RESPONSE>(NETWORK_MSG_TYPE_JOIN_RESPONSE,
                                                         [this](NetworkMessage_JOIN_RESPONSE& response) {
                                                             response.m_value = 1;
                                                             response.m_status = static_cast<uint32_t>(m_joinStatus);
                                                         });
        break;
    case XCONNECTION_STATE_CONFIRMING:
        if (due)
            sent = SendNew<NetworkMessage_JOIN_RESPONSE_ACK>(NETWORK_MSG_TYPE_JOIN_RESPONSE_ACK,
                                                             [](NetworkMessage_JOIN_RESPONSE_ACK&) {});
        break;
    case XCONNECTION_STATE_CONNECTED:
        // Sending any message from the acknowledgement type upward restarts this timer, so
        // heartbeats fill only the quiet stretches.
        if (m_sendTimer.GetElapsedMs() >= timing.heartbeatIntervalMs || m_state != m_previousState)
            sent = SendNew<NetworkMessage_HEARTBEAT>(NETWORK_MSG_TYPE_HEARTBEAT, [](NetworkMessage_HEARTBEAT&) {});
        if (sent)
            m_sendTimer.Start(m_clock);
        if (m_probeTimer.GetElapsedMs() >= timing.probeIntervalMs) {
            if (SendNew<NetworkMessage_TIME>(NETWORK_MSG_TYPE_GAME_TIME,
                                             [this](NetworkMessage_TIME& probe) { probe.m_time = m_clock.GetGameTime(); }))
                m_sendTimer.Start(m_clock);
            // Restarted even when the pool had no message, so a missed probe waits a full
            // interval, unlike a missed heartbeat.
            m_probeTimer.Start(m_clock);
        }
        return;
    default:
        return;
    }
    // A send that the pool could not supply leaves the timer running, so it is tried again.
    if (sent)
        m_sendTimer.Start(m_clock);
}
