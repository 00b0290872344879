// The POSIX UDP socket on loopback: non-blocking receive, source addresses, oversized datagrams.

#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <chrono>
#include <thread>
#include <vector>

namespace {

const uint32_t kFirst = net::MakeIPv4(127, 0, 0, 1);
const uint32_t kSecond = net::MakeIPv4(127, 0, 0, 2);

// Datagrams on loopback arrive at once in practice; the wait is bounded all the same.
net::ReceiveStatus ReceiveWithin(net::IUdpSocket& socket, uint8_t* buffer, int& length, net::SocketAddressIn& from)
{
    const int capacity = length;
    for (int attempt = 0; attempt < 200; ++attempt) {
        length = capacity;
        const net::ReceiveStatus status = socket.Receive(buffer, length, from);
        if (status != net::ReceiveStatus::Empty)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return net::ReceiveStatus::Empty;
}

TEST(UdpSocketPosix, ExchangesDatagramsOnLoopback)
{
    auto first = net::CreateUdpSocket();
    auto second = net::CreateUdpSocket();
    ASSERT_TRUE(first->Create(false));
    ASSERT_TRUE(second->Create(false));
    // The system picks a free port for the first; the second takes the same number on its own
    // address, so each sends to the other's port.
    EXPECT_EQ(first->GetLocalPort(), 0);
    ASSERT_TRUE(first->Bind(kFirst, 0)) << first->GetLastError();
    const uint16_t kPort = first->GetLocalPort();
    ASSERT_NE(kPort, 0);
    ASSERT_TRUE(second->Bind(kSecond, kPort)) << second->GetLastError();
    EXPECT_EQ(second->GetLocalPort(), kPort);

    uint8_t buffer[1400];
    int length = sizeof(buffer);
    net::SocketAddressIn from;
    EXPECT_EQ(second->Receive(buffer, length, from), net::ReceiveStatus::Empty);  // never blocks

    const uint8_t hello[] = {17, 1, 2, 3};
    ASSERT_TRUE(first->Send(hello, sizeof(hello), net::SocketAddressIn::Make(kSecond, kPort)));
    length = sizeof(buffer);
    ASSERT_EQ(ReceiveWithin(*second, buffer, length, from), net::ReceiveStatus::Datagram);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(buffer[3], 3);
    EXPECT_EQ(from, net::SocketAddressIn::Make(kFirst, kPort));

    const std::vector<uint8_t> big(1500, 0x55);
    ASSERT_TRUE(first->Send(big.data(), int(big.size()), net::SocketAddressIn::Make(kSecond, kPort)));
    length = sizeof(buffer);
    EXPECT_EQ(ReceiveWithin(*second, buffer, length, from), net::ReceiveStatus::Oversized);

    // Without the broadcast option a broadcast send fails and is only reported.
    EXPECT_FALSE(first->Send(hello, sizeof(hello), net::SocketAddressIn::Make(net::kBroadcastAddress, kPort)));
    first->Close();
    EXPECT_FALSE(first->IsOpen());
}

TEST(UdpSocketPosix, TheBroadcastAddressTakesDatagramsOnlyWithTheOption)
{
    auto socket = net::CreateUdpSocket();
    ASSERT_TRUE(socket->Create(false));
    ASSERT_TRUE(socket->Bind(net::MakeIPv4(127, 0, 0, 1), 0));
    const uint8_t byte = 1;
    const net::SocketAddressIn everyone = net::SocketAddressIn::Make(net::kBroadcastAddress, 9);
    EXPECT_FALSE(socket->Send(&byte, 1, everyone));
    EXPECT_EQ(socket->GetLastError(), EACCES) << "refused for want of the option";
    ASSERT_TRUE(socket->SetBroadcast(true));
    // The machine may have no route for it; it is not refused for want of the option.
    if (!socket->Send(&byte, 1, everyone)) {
        EXPECT_NE(socket->GetLastError(), EACCES);
    }
    ASSERT_TRUE(socket->SetBroadcast(false));
    EXPECT_FALSE(socket->Send(&byte, 1, everyone));
    EXPECT_EQ(socket->GetLastError(), EACCES);
}

TEST(UdpSocketPosix, ABoundAddressCannotBeBoundTwice)
{
    auto first = net::CreateUdpSocket();
    auto second = net::CreateUdpSocket();
    ASSERT_TRUE(first->Create(false));
    ASSERT_TRUE(second->Create(true));
    ASSERT_TRUE(first->Bind(kFirst, 0)) << first->GetLastError();
    EXPECT_FALSE(second->Bind(kFirst, first->GetLocalPort()));
    EXPECT_NE(second->GetLastError(), 0);
}

} // namespace
