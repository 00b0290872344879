#pragma once
// One copy of the network stack as a test drives it: transport, connections, network manager
// and distributed objects, with a recording player as its own player and a host that makes
// recording players for the peers' ones. On the in-memory network or a real socket, so a test
// can be a peer of the real program too.

#include "net/INetworkListener_Game.h"
#include "net/XNetworkTransport.h"
#include "support/DistributedObjectDoubles.h"

#include <memory>

// What the game manager does with the session's reports.
struct SessionListener : INetworkListener_Game {
    explicit SessionListener(XDistributedObjectManager& o) : objects(o) {}
    bool OnNetworkMessage(NetworkMessage* message, int sender) override
    {
        objects.HandleMessage(*message, sender);
        return false;
    }
    bool OnNetworkEvent(int kind, void* data) override
    {
        const int handle = *static_cast<const int*>(data);
        if (kind == EVENT_PEER_CONNECTED)
            objects.AddPeer(handle);
        else
            objects.RemovePeer(handle);
        return false;
    }
    XDistributedObjectManager& objects;
};

// A networked player standing for the object with that id elsewhere; null if none.
inline TestPlayer* CopyIn(const TestObjectHost& host, const XDistributedObjectManager& objects, int objectId)
{
    return host.Created(objects.FindObject(objectId));
}

struct SessionSide {
    SessionSide(std::unique_ptr<net::IUdpSocket> socket, const INetworkClock& clock, XNetworkTransport::Config config,
                const char* name)
        : transport(std::move(socket), clock, XMessageManager::GetInstance(), config),
          manager(&transport),
          local(name),
          listener(objects)
    {
        objects.SetNetworkManager(&manager);
        objects.SetHost(&host);
        objects.SetClock(&clock);
        objects.SeedRandom(11);
        manager.SetDistributedObjectManager(&objects);
        manager.SetListener(&listener);
        manager.SetPlayerName(name);
        host.local = &local;
    }
    ~SessionSide() { manager.Stop(); }
    SessionSide(const SessionSide&) = delete;
    SessionSide& operator=(const SessionSide&) = delete;

    TestPlayer* CopyOf(int objectId) const { return CopyIn(host, objects, objectId); }

    XNetworkTransport transport;
    XNetworkManager manager;
    XDistributedObjectManager objects;
    TestObjectHost host;
    TestPlayer local;
    SessionListener listener;
    bool silent = false;   // the test stops updating it
};
