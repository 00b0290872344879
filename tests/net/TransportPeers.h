#pragma once
// Two transports on one in-memory network, each with a connection record for the other:
// A at 127.0.0.1, B at 127.0.0.2, both on port 10000.

#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTransport.h"
#include "support/InMemoryNetwork.h"
#include "support/ManualNetworkClock.h"

#include <gtest/gtest.h>

#include <memory>

constexpr uint32_t kAddressA = net::MakeIPv4(127, 0, 0, 1);
constexpr uint32_t kAddressB = net::MakeIPv4(127, 0, 0, 2);

struct TransportPeer {
    TransportPeer(InMemoryNetwork& network, ManualNetworkClock& clock, XMessageManager& pool, uint32_t address)
        : transport(network.CreateSocket(), clock, pool, XNetworkTransport::Config{address, kNetworkPort})
    {
    }
    XNetworkTransport transport;
    int peerId = 0;  // the other side's id in this transport's registry
};

class TransportPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(a.transport.Open());
        ASSERT_TRUE(b.transport.Open());
        a.peerId = a.transport.RegisterAddress(kAddressB);
        b.peerId = b.transport.RegisterAddress(kAddressA);
        a.transport.CreateConnection(a.peerId);
        b.transport.CreateConnection(b.peerId);
    }

    // One frame: both sides pump, time moves on, the network delivers.
    void Frame(float seconds = 0.1f)
    {
        a.transport.Update();
        b.transport.Update();
        clock.Advance(seconds);
        network.Step();
    }

    // Pops every ACK waiting on a side and acknowledges its outgoing entry, as a connection
    // does; other messages are handed to 'other'.
    template <class F>
    void Drain(TransportPeer& side, F other)
    {
        while (NetworkMessage* m = side.transport.PopMessage(side.peerId, true)) {
            if (m->GetType() == NETWORK_MSG_TYPE_ACK) {
                auto* ack = static_cast<NetworkMessage_ACK*>(m);
                side.transport.AcknowledgeMessage(side.peerId, XNetworkTransport::kOutgoingList, ack->m_ackFlags,
                                                  ack->m_ackSequence);
                pool.ReleaseMessage(m);
            } else {
                other(m);
            }
        }
    }

    template <class T>
    T* Make(int type)
    {
        return pool.Acquire<T>(type);
    }

    XMessageManager pool;
    ManualNetworkClock clock;
    InMemoryNetwork network{7};
    TransportPeer a{network, clock, pool, kAddressA};
    TransportPeer b{network, clock, pool, kAddressB};
};
