#pragma once
// Encoded messages as byte vectors, for comparing wire bytes in tests.

#include "net/NetworkMessage.h"
#include "net/NetworkPacket.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

inline Bytes Encoded(NetworkMessage& message)
{
    uint8_t buffer[kMaxMessageSize];
    int length = 0;
    EXPECT_TRUE(message.Serialize(buffer, length));
    return Bytes(buffer, buffer + length);
}

// A datagram of the protocol around already encoded messages; the count byte may be forced.
inline Bytes Datagram(const std::vector<Bytes>& messages, int countOverride = -1)
{
    Bytes d(kPacketHeaderSize, 0);
    d[0] = kPacketMarker;
    for (const Bytes& m : messages)
        d.insert(d.end(), m.begin(), m.end());
    d[1] = static_cast<uint8_t>(d.size());
    d[2] = static_cast<uint8_t>(d.size() >> 8);
    d[kPacketCountOffset] = static_cast<uint8_t>(countOverride >= 0 ? countOverride : int(messages.size()));
    return d;
}
