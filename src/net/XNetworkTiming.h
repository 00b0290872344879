#pragma once
// The timing constants of the network stack, in one record read by the transport and the
// connections.

struct XNetworkTiming {
    float heartbeatIntervalMs = 1000.0f;     // between heartbeats of a connected connection
    float handshakeIntervalMs = 1000.0f;     // between repeats of a handshake message
    float handshakeSilenceMs = 5000.0f;      // a connection not yet connected closes after this
    float connectedSilenceMs = 15000.0f;     // a connected peer silent this long is lost
    float probeIntervalMs = 500.0f;          // between clock probes
    float roundTripExpiryMs = 998.0f;        // age after which the last round trip expires
    float resendIntervalSeconds = 0.5f;      // game time between sends of an unacknowledged message
    int reliableSendLimit = 30;              // sends of one reliable message before the peer is lost
    unsigned reliableWindow = 50;            // how far past the expected sequence a message is taken
    double unconfirmedAddressLifetimeMs = 10000.0;  // an address without a connection is forgotten after
    int unconfirmedAddressLimit = 64;        // addresses without a connection kept at once
    int datagramsPerUpdate = 256;            // received per update at most; the rest wait

    static const XNetworkTiming& Get();
};
