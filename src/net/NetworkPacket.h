#pragma once
// NetworkPacket, one datagram of the protocol: a 13-byte header (byte 0 is 17, bytes 1-2 the
// datagram's length, byte 8 the message count, the rest zero) followed by encoded messages one
// after another, in a 1400-byte buffer. A datagram is at most 1399 bytes. Packets are pooled
// by the transport and reset whenever they leave the pool.

#include "platform/net/SocketAddress.h"

#include <cstdint>

constexpr int kPacketBufferSize = 1400;
constexpr int kPacketHeaderSize = 13;
constexpr uint8_t kPacketMarker = 17;
constexpr int kPacketCountOffset = 8;

class NetworkPacket {
public:
    NetworkPacket() { Reset(); }
    virtual ~NetworkPacket() = default;

    // Both lengths to 13; address and every buffer byte to zero.
    void Reset();
    // Marks the buffer as a datagram of this protocol.
    void SetMarker() { m_buffer[0] = kPacketMarker; }

    uint16_t GetLength() const { return m_length; }
    void SetReceivedLength(int length) { m_length = static_cast<uint16_t>(length); }
    int GetMessageCount() const { return m_buffer[kPacketCountOffset]; }
    uint8_t* GetBuffer() { return m_buffer; }
    const uint8_t* GetBuffer() const { return m_buffer; }

    net::SocketAddressIn m_address;  // destination when sending, source when received
    uint16_t m_readPosition = kPacketHeaderSize;

private:
    friend class NetworkPacket_Write;
    uint16_t m_length = kPacketHeaderSize;
    uint8_t m_buffer[kPacketBufferSize];
};

class NetworkPacket_Write {
public:
    // Appends one encoded message. Refuses, printing the overload error, when the packet's
    // length plus the message's would reach 1400.
    static bool WriteMessageBuffer(NetworkPacket& packet, const uint8_t* message, int length);
};
