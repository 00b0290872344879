/*
 * Implements the UDP interface over one POSIX descriptor, with -1 for closed. Create has to
 * succeed before binding, sending or receiving can. Failures in those calls go through Fail, which
 * keeps errno for GetLastError. Addresses cross through ToNative and FromNative, which copy port
 * and address unswapped because both sides hold network order.
 */
#include "platform/net/UdpSocket.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

class UdpSocketPosix final : public IUdpSocket {
public:
    ~UdpSocketPosix() override { Close(); }

    bool Create(bool broadcast) override
    {
        // A second Create replaces the socket, so the old descriptor is closed first and does not
        // leak.
        Close();
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        if (m_fd < 0)
            return Fail();
        if (broadcast && !SetBroadcast(true))
            return false;
        // The current flags are read first so that adding O_NONBLOCK leaves the others as they
        // were.
        const int flags = ::fcntl(m_fd, F_GETFL, 0);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0)
            return Fail();
        return true;
    }

    bool SetBroadcast(bool on) override
    {
        const int value = on ? 1 : 0;
        if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) != 0)
            return Fail();
        return true;
    }

    void Close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // With -1 stored, a second Close, such as the destructor's, does nothing instead of
        // closing a number the system may have given to another file.
        m_fd = -1;
    }

    bool IsOpen() const override { return m_fd >= 0; }

    bool Bind(uint32_t hostAddress, uint16_t port) override
    {
        const SocketAddressIn address = SocketAddressIn::Make(hostAddress, port);
        sockaddr_in native = ToNative(address);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&native), sizeof(native)) != 0)
            return Fail();
        return true;
    }

    uint16_t GetLocalPort() const override
    {
        sockaddr_in native{};
        socklen_t length = sizeof(native);
        if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&native), &length) != 0)
            return 0;
        return FromNative(native).GetPort();
    }

    ReceiveStatus Receive(uint8_t* buffer, int& inOutLength, SocketAddressIn& from) override
    {
        sockaddr_in native{};
        socklen_t nativeLength = sizeof(native);
        // MSG_TRUNC makes the call report the datagram's real length, so one that did not fit
        // is recognised and dropped rather than handled cut.
        const ssize_t received = ::recvfrom(m_fd, buffer, static_cast<size_t>(inOutLength), MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&native), &nativeLength);
        if (received < 0) {
            // An empty queue is the normal case on a non-blocking socket, so it leaves the last
            // error alone.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return ReceiveStatus::Empty;
            Fail();
            return ReceiveStatus::Failed;
        }
        // With a 1200-byte buffer and a 1500-byte datagram, 'received' is 1500: the rest is gone,
        // and the caller's length and 'from' stay unchanged.
        if (received > inOutLength)
            return ReceiveStatus::Oversized;
        inOutLength = static_cast<int>(received);
        from = FromNative(native);
        return ReceiveStatus::Datagram;
    }

    bool Send(const uint8_t* buffer, int length, const SocketAddressIn& to) override
    {
        sockaddr_in native = ToNative(to);
        const ssize_t sent = ::sendto(m_fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&native), sizeof(native));
        // Fail returns false, so this one expression both records the error and gives the result.
        return sent == length || Fail();
    }

    int GetLastError() const override { return m_lastError; }

private:
    // Has to run straight after the failing call, before another one can change errno.
    bool Fail()
    {
        m_lastError = errno;
        return false;
    }

    static sockaddr_in ToNative(const SocketAddressIn& address)
    {
        sockaddr_in native{};
        native.sin_family = AF_INET;
        native.sin_port = address.portNetworkOrder;
        native.sin_addr.s_addr = address.addressNetworkOrder;
        return native;
    }

    static SocketAddressIn FromNative(const sockaddr_in& native)
    {
        // The default value zeroes the 8 trailing bytes, which the bytewise comparison of
        // addresses relies on.
        SocketAddressIn address;
        address.family = kAddressFamilyInet;
        address.portNetworkOrder = native.sin_port;
        address.addressNetworkOrder = native.sin_addr.s_addr;
        return address;
    }

    int m_fd = -1;
    // A later success does not clear it, so it says something only after a call has failed.
    int m_lastError = 0;
};

} // namespace

std::unique_ptr<IUdpSocket> CreateUdpSocket()
{
    return std::make_unique<UdpSocketPosix>();
}

} // namespace net
