/*
 * Empties a packet to a bare header and appends encoded messages to it, rewriting the header's
 * length and message count on each append.
 */
#include "net/NetworkPacket.h"

#include "net/NetworkLog.h"

#include <cstring>

void NetworkPacket::Reset()
{
    m_address = net::SocketAddressIn();
    m_length = kPacketHeaderSize;
    m_readPosition = kPacketHeaderSize;
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

bool NetworkPacket_Write::WriteMessageBuffer(NetworkPacket& packet, const uint8_t* message, int length)
{
    // An empty packet takes at most 1386 bytes, since 13 + 1386 is 1399.
    if (length <= 0 || packet.m_length + length >= kPacketBufferSize) {
        NetworkPrint("NetworkPacket_Write::WriteMessageBuffer Error: Packet is overloaded...\n");
        return false;
    }
    std::memcpy(packet.m_buffer + packet.m_length, message, static_cast<size_t>(length));
    packet.m_length = static_cast<uint16_t>(packet.m_length + length);
    // Low byte first: a length of 300 is stored as 44, 1.
    packet.m_buffer[1] = static_cast<uint8_t>(packet.m_length);
    packet.m_buffer[2] = static_cast<uint8_t>(packet.m_length >> 8);
    ++packet.m_buffer[kPacketCountOffset];
    return true;
}
