#pragma once
// The entry steps the network fuzz targets drive, shared with the test that feeds the stored
// inputs through them in the normal build. Each takes one input and must never crash, overrun
// or leak, whatever the bytes.

#include "net/NetworkMessages.h"
#include "support/DistributedObjectDoubles.h"
#include "support/InMemoryNetwork.h"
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

// One game message through the distributed object manager's entry, as a host with two
// peers or as a client of one host. The first byte picks the side (bit 0: client) and the
// sender (bits 1 and 2: the first peer or the host, the second peer, a handle nobody has,
// handle 0); the rest is one encoded message. What the message created is taken away again
// so that inputs do not pile up.
inline void RunObjectMessage(const uint8_t* data, size_t size)
{
    struct Side {
        RecordingNetworkManager network;
        TestObjectHost host;
        ManualNetworkClock clock;
        XDistributedObjectManager objects;
        TestPlayer local{"Local"};
        XPlacement hologramPlacement;
        XDistributedObject hologram;
        size_t baseCreated = 0;

        explicit Side(bool client)
        {
            objects.SetNetworkManager(&network);
            objects.SetHost(&host);
            objects.SetClock(&clock);
            objects.SeedRandom(1);
            host.local = &local;
            if (client) {
                network.BeClient(1);
                local.object.SetObjectId(0x10002);
                for (int id : {0x10000, 0x10001}) {
                    XDistributedObject* other = host.CreateNetworkPlayer("Other");
                    other->SetObjectId(id);
                    objects.AddObjectNoId(other);
                }
            } else {
                network.BeHost();
                objects.AddObject(&local.object);
                objects.AddPeer(3);
                objects.AddPeer(7);
            }
            hologram.SetTypeId(kTypeIdHologram);
            hologram.SetReplicationMode(XDistributedObject::REPLICATION_RELIABLE);
            hologram.AddPlacementVariable(&hologramPlacement);
            objects.AddObject(&hologram);
            baseCreated = host.created.size();
        }
    };
    static Side* sides[2] = {new Side(false), new Side(true)};
    if (size < 2)
        return;
    Side& side = *sides[data[0] & 1];
    static const int kSenders[2][4] = {{3, 7, 99, 0}, {1, 2, 99, 0}};
    const int sender = kSenders[data[0] & 1][(data[0] >> 1) & 3];
    NetworkMessage* message = XMessageManager::GetInstance().AcquireMessage(data[1]);
    if (!message)
        return;
    const int length = static_cast<int>(size - 1 > size_t(kMaxMessageSize) ? kMaxMessageSize : size - 1);
    if (message->Deserialize(data + 1, length))
        side.objects.HandleMessage(*message, sender);
    XMessageManager::GetInstance().ReleaseMessage(message);
    side.clock.Advance(0.05f);
    side.objects.Update(0.05f);
    side.network.sent.clear();
    while (side.host.created.size() > side.baseCreated)
        side.objects.RemoveObjectById(side.host.created.back()->object.GetObjectId());
}

// One datagram into a session on the in-memory network: a host with a joined client in its
// lobby, and a second client that browses. The first byte picks the receiver (0 the host,
// 1 the joined client, 2 the browsing client) and the source (bit 2: the joined peer's
// address, else a stranger's); the rest is the datagram. Then every side runs a frame; a
// session the input ended is joined again.
namespace session {
constexpr uint32_t kHost = net::MakeIPv4(10, 0, 0, 1);
constexpr uint32_t kClient = net::MakeIPv4(10, 0, 0, 2);
constexpr uint32_t kBrowser = net::MakeIPv4(10, 0, 0, 3);
} // namespace session

inline void RunSessionDatagram(const uint8_t* data, size_t size)
{
    using namespace session;
    struct Session {
        InMemoryNetwork network{5};
        ManualNetworkClock clock;
        XNetworkTransport hostTransport{network.CreateSocket(), clock, XMessageManager::GetInstance(),
                                        XNetworkTransport::Config{kHost, kNetworkPort}};
        XNetworkTransport clientTransport{network.CreateSocket(), clock, XMessageManager::GetInstance(),
                                          XNetworkTransport::Config{kClient, kNetworkPort}};
        XNetworkTransport browserTransport{network.CreateSocket(), clock, XMessageManager::GetInstance(),
                                           XNetworkTransport::Config{kBrowser, kNetworkPort}};
        XNetworkManager host{&hostTransport};
        XNetworkManager client{&clientTransport};
        XNetworkManager browser{&browserTransport};

        Session()
        {
            host.SetPlayerName("Host");
            client.SetPlayerName("Client");
            TArray<net::SocketAddressIn> addresses;
            addresses.Add(net::SocketAddressIn::Make(kHost, kNetworkPort));
            browser.SetBrowseAddresses(addresses);
            Restore();
        }
        void Frame()
        {
            host.Update(0.05f);
            client.Update(0.05f);
            browser.Update(0.05f);
            clock.Advance(0.05f);
            network.Step();
        }
        void Restore()
        {
            if (!host.IsHost()) {
                host.Stop();
                host.HostSession(0, 0);
            }
            if (!client.IsSessionActive()) {
                client.Stop();
                client.JoinSessionAt(kHost, kNetworkPort);
                for (int i = 0; i < 20 && !client.IsSessionActive(); ++i)
                    Frame();
            }
            browser.BrowseSessions();
        }
    };
    static Session* session = new Session();
    if (size < 1)
        return;
    static const uint32_t kReceivers[3] = {kHost, kClient, kBrowser};
    const uint32_t to = kReceivers[(data[0] & 3) % 3];
    const uint32_t from = (data[0] & 4) ? (to == kHost ? kClient : kHost) : net::MakeIPv4(10, 0, 0, 9);
    session->network.Inject(net::SocketAddressIn::Make(from, kNetworkPort), net::SocketAddressIn::Make(to, kNetworkPort),
                            std::vector<uint8_t>(data + 1, data + size));
    session->Frame();
    session->Restore();
}

} // namespace fuzzing
