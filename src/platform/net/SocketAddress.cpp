/*
 * Converts between the host byte order callers use and the network order the struct keeps, where
 * port 80 is stored as the bytes 0 and 80.
 */
#include "platform/net/SocketAddress.h"

#include <arpa/inet.h>

namespace net {

SocketAddressIn SocketAddressIn::Make(uint32_t hostAddress, uint16_t port)
{
    SocketAddressIn address;
    address.family = kAddressFamilyInet;
    address.portNetworkOrder = htons(port);
    address.addressNetworkOrder = htonl(hostAddress);
    return address;
}

uint32_t SocketAddressIn::GetHostAddress() const { return ntohl(addressNetworkOrder); }
uint16_t SocketAddressIn::GetPort() const { return ntohs(portNetworkOrder); }
// A default address has family 0, so even Make(kAnyAddress, 0) does not count as empty.
bool SocketAddressIn::IsEmpty() const { return *this == SocketAddressIn(); }

} // namespace net
