#pragma once
// The entry steps the network fuzz targets drive, shared with the test that feeds the stored
// inputs through them in the normal build. Each takes one input and must never crash, overrun
// or leak, whatever the bytes.

#include "net/NetworkMessages.h"
#include "net/XMessageManager.h"
#include "net/XNetworkTransport.h"
#include "support/ManualNetworkClock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzing {

// One datagram through the transport's receive step, then one update so that whatever it
// queued (acknowledgements) is flushed. The first byte picks the source: the connected peer
// (even) or a stranger whose port follows from the byte (odd).
inline void RunDatagram(const uint8_t* data, size_t size)
{
    static XMessageManager pool;
    static ManualNetworkClock clock;
    static XNetworkTransport* transport = [] {
        auto* t = new XNetworkTransport(net::CreateUdpSocket(), clock, pool, XNetworkTransport::Config{});
        t->CreateConnection(t->RegisterAddress(net::MakeIPv4(127, 0, 0, 2)));
        return t;
    }();
    if (size == 0)
        return;
    const net::SocketAddressIn source =
        (data[0] & 1) ? net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 3), static_cast<uint16_t>(4000 + data[0]))
                      : net::SocketAddressIn::Make(net::MakeIPv4(127, 0, 0, 2), kNetworkPort);
    transport->ProcessDatagram(data + 1, static_cast<int>(size - 1), source);
    // Drain what arrived so the lists stay small across inputs.
    int ids[8];
    const int count = transport->GetConnectionIds(ids, 8);
    for (int i = 0; i < count; ++i)
        while (NetworkMessage* message = transport->PopMessage(ids[i], true))
            pool.ReleaseMessage(message);
    clock.Advance(0.6f);
    transport->Update();
}

// One encoded message: decoded by the class of its type byte; a message that decodes must
// encode again.
inline void RunMessage(const uint8_t* data, size_t size)
{
    static XMessageManager pool;
    if (size == 0)
        return;
    NetworkMessage* message = pool.AcquireMessage(data[0]);
    if (!message)
        return;
    if (message->Deserialize(data, static_cast<int>(size > kMaxMessageSize ? kMaxMessageSize : size))) {
        uint8_t buffer[kMaxMessageSize];
        int length = 0;
        if (!message->Serialize(buffer, length) || length > kMaxMessageSize)
            std::abort();
    }
    pool.ReleaseMessage(message);
}

} // namespace fuzzing
