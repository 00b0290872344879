#pragma once
// The IPv4 socket address as the network layer keeps it: 16 bytes laid out like the system's
// (family, port in network order, address in network order, 8 zero bytes), so two addresses
// are equal exactly when their bytes are.

#include <cstdint>
#include <cstring>

namespace net {

constexpr uint16_t kAddressFamilyInet = 2;
constexpr uint32_t kAnyAddress = 0;                 // every local address
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu; // 255.255.255.255

struct SocketAddressIn {
    uint16_t family = 0;
    uint16_t portNetworkOrder = 0;
    uint32_t addressNetworkOrder = 0;
    uint8_t zero[8] = {};

    // 'hostAddress' and 'port' in host order, e.g. MakeIPv4(127, 0, 0, 1).
    static SocketAddressIn Make(uint32_t hostAddress, uint16_t port);
    uint32_t GetHostAddress() const;
    uint16_t GetPort() const;
    bool IsEmpty() const;

    bool operator==(const SocketAddressIn& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const SocketAddressIn& other) const { return !(*this == other); }
};
static_assert(sizeof(SocketAddressIn) == 16, "the socket address is 16 bytes");

constexpr uint32_t MakeIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | d;
}

} // namespace net
