#pragma once
// Encoded messages as byte vectors, for comparing wire bytes in tests.

#include "net/NetworkMessage.h"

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
