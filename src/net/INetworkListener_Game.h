#pragma once
// INetworkListener_Game, what the network manager tells the game: each game message received
// with the connection it came from, and the session events (0 a peer connected, its connection
// id in 'data'; 1 a peer left). Both answer whether the call was consumed. Game thread only.

class NetworkMessage;

class INetworkListener_Game {
public:
    enum Event : int { EVENT_PEER_CONNECTED = 0, EVENT_PEER_LEFT = 1 };

    virtual ~INetworkListener_Game() = default;
    virtual bool OnNetworkMessage(NetworkMessage* message, int sender) = 0;
    virtual bool OnNetworkEvent(int kind, void* data) = 0;
};
