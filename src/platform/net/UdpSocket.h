#pragma once
// One non-blocking UDP socket, the only thing the transport asks of the platform. The real form
// is a POSIX socket; tests put an in-memory network of their own behind the same interface.
// CreateUdpSocket is the one place that names the real backend. Game thread only.

#include "platform/net/SocketAddress.h"

#include <cstdint>
#include <memory>

namespace net {

enum class ReceiveStatus {
    Datagram,   // one datagram is in the buffer
    Empty,      // nothing is waiting
    Oversized,  // a datagram longer than the buffer arrived and was discarded
    Failed,     // the socket reported an error (its code is kept)
};

class IUdpSocket {
public:
    virtual ~IUdpSocket() = default;

    // A UDP socket in non-blocking mode; the broadcast option only when asked.
    virtual bool Create(bool broadcast) = 0;
    // Allows or forbids sends to the broadcast address from then on; false when the socket
    // refuses the change.
    virtual bool SetBroadcast(bool on) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // 'hostAddress' kAnyAddress binds every local address; 'port' 0 lets the system pick one.
    virtual bool Bind(uint32_t hostAddress, uint16_t port) = 0;
    // The port the socket is bound to (the one picked for port 0), host order; 0 when unbound.
    virtual uint16_t GetLocalPort() const = 0;

    // In: the buffer's size. Out: the datagram's length when the status is Datagram.
    virtual ReceiveStatus Receive(uint8_t* buffer, int& inOutLength, SocketAddressIn& from) = 0;
    virtual bool Send(const uint8_t* buffer, int length, const SocketAddressIn& to) = 0;

    // The system's code for the last failure, 0 when none.
    virtual int GetLastError() const = 0;
};

std::unique_ptr<IUdpSocket> CreateUdpSocket();

} // namespace net
