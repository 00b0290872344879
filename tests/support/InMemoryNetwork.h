#pragma once
// An in-memory datagram network for tests: sockets made here bind to an address and port of
// the network and exchange datagrams without the system. Step() moves time on by one tick;
// a datagram sent during a tick arrives at the next Step() unless the scripted faults lose,
// duplicate or delay it (delayed copies overtake nothing, later datagrams overtake them).
// Faults are drawn from a seeded generator, so a run repeats exactly.

#include "platform/net/UdpSocket.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <vector>

class InMemoryNetwork {
public:
    struct Faults {
        double loss = 0.0;         // chance that a datagram is lost
        double duplication = 0.0;  // chance that it arrives twice
        double reordering = 0.0;   // chance that a copy is held back 1 to 3 ticks
    };

    explicit InMemoryNetwork(uint32_t seed = 1) : m_random(seed) {}

    void SetFaults(const Faults& faults) { m_faults = faults; }
    std::unique_ptr<net::IUdpSocket> CreateSocket() { return std::make_unique<Socket>(*this); }

    // Delivers the datagrams that are due.
    void Step()
    {
        ++m_now;
        std::vector<Datagram> waiting;
        for (Datagram& d : m_inFlight) {
            if (d.due > m_now) {
                waiting.push_back(std::move(d));
                continue;
            }
            if (d.to.GetHostAddress() == net::kBroadcastAddress) {
                // Every other socket bound on the port hears a broadcast.
                for (auto& [key, socket] : m_bound)
                    if (socket->GetLocalPort() == d.to.GetPort() && !(socket->m_self == d.from))
                        socket->m_inbox.push_back({d.from, d.bytes});
                continue;
            }
            auto it = m_bound.find(Key(d.to));
            if (it != m_bound.end())
                it->second->m_inbox.push_back({d.from, std::move(d.bytes)});
        }
        m_inFlight = std::move(waiting);
    }

    // A datagram from any source, straight into the socket bound at 'to' (no faults).
    void Inject(const net::SocketAddressIn& from, const net::SocketAddressIn& to, const std::vector<uint8_t>& bytes)
    {
        auto it = m_bound.find(Key(to));
        if (it != m_bound.end())
            it->second->m_inbox.push_back({from, bytes});
    }

    int InFlight() const { return static_cast<int>(m_inFlight.size()); }
    int SentCount() const { return m_sent; }
    // Whether the socket bound at that address has the broadcast option on.
    bool AllowsBroadcast(const net::SocketAddressIn& bound) const
    {
        auto it = m_bound.find(Key(bound));
        return it != m_bound.end() && it->second->IsBroadcastAllowed();
    }
    // Datagrams sent to the broadcast address (with the option on).
    int BroadcastCount() const { return m_broadcasts; }
    const std::vector<std::vector<uint8_t>>& SentLog() const { return m_sentLog; }
    void KeepSentLog(bool keep) { m_keepLog = keep; }

private:
    struct Received {
        net::SocketAddressIn from;
        std::vector<uint8_t> bytes;
    };
    struct Datagram {
        net::SocketAddressIn from, to;
        std::vector<uint8_t> bytes;
        int due;
    };

    class Socket final : public net::IUdpSocket {
    public:
        explicit Socket(InMemoryNetwork& network) : m_network(network) {}
        ~Socket() override { Close(); }

        bool Create(bool broadcast) override
        {
            m_open = true;
            m_broadcast = broadcast;
            return true;
        }
        bool SetBroadcast(bool on) override
        {
            if (!m_open)
                return false;
            m_broadcast = on;
            return true;
        }
        bool IsBroadcastAllowed() const { return m_broadcast; }
        void Close() override
        {
            if (m_bound)
                m_network.m_bound.erase(Key(m_address));
            m_bound = false;
            m_open = false;
            m_inbox.clear();
        }
        bool IsOpen() const override { return m_open; }
        bool Bind(uint32_t hostAddress, uint16_t port) override
        {
            const net::SocketAddressIn address = net::SocketAddressIn::Make(hostAddress, port);
            if (!m_open || m_bound || m_network.m_bound.count(Key(address)))
                return false;
            m_address = address;
            m_self = address;
            m_bound = true;
            m_network.m_bound[Key(address)] = this;
            return true;
        }
        uint16_t GetLocalPort() const override { return m_bound ? m_address.GetPort() : 0; }
        net::ReceiveStatus Receive(uint8_t* buffer, int& inOutLength, net::SocketAddressIn& from) override
        {
            if (m_inbox.empty())
                return net::ReceiveStatus::Empty;
            Received r = std::move(m_inbox.front());
            m_inbox.pop_front();
            if (static_cast<int>(r.bytes.size()) > inOutLength)
                return net::ReceiveStatus::Oversized;
            if (!r.bytes.empty())
                std::memcpy(buffer, r.bytes.data(), r.bytes.size());
            inOutLength = static_cast<int>(r.bytes.size());
            from = r.from;
            return net::ReceiveStatus::Datagram;
        }
        bool Send(const uint8_t* buffer, int length, const net::SocketAddressIn& to) override
        {
            // As a system's socket: no broadcast without the option.
            if (!m_bound || (to.GetHostAddress() == net::kBroadcastAddress && !m_broadcast))
                return false;
            if (to.GetHostAddress() == net::kBroadcastAddress)
                ++m_network.m_broadcasts;
            m_network.Enqueue(m_address, to, std::vector<uint8_t>(buffer, buffer + length));
            return true;
        }
        int GetLastError() const override { return 0; }

        std::deque<Received> m_inbox;
        net::SocketAddressIn m_self;

    private:
        InMemoryNetwork& m_network;
        net::SocketAddressIn m_address;
        bool m_open = false;
        bool m_bound = false;
        bool m_broadcast = false;
    };

    static uint64_t Key(const net::SocketAddressIn& a) { return (uint64_t(a.addressNetworkOrder) << 16) | a.portNetworkOrder; }

    bool Chance(double p) { return p > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_random) < p; }

    void Enqueue(const net::SocketAddressIn& from, const net::SocketAddressIn& to, std::vector<uint8_t> bytes)
    {
        ++m_sent;
        if (m_keepLog)
            m_sentLog.push_back(bytes);
        if (Chance(m_faults.loss))
            return;
        const int copies = Chance(m_faults.duplication) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            const int delay = Chance(m_faults.reordering) ? 1 + static_cast<int>(m_random() % 3) : 0;
            m_inFlight.push_back({from, to, bytes, m_now + 1 + delay});
        }
    }

    std::mt19937 m_random;
    Faults m_faults;
    int m_now = 0;
    int m_sent = 0;
    int m_broadcasts = 0;
    bool m_keepLog = false;
    std::vector<std::vector<uint8_t>> m_sentLog;
    std::vector<Datagram> m_inFlight;
    std::map<uint64_t, Socket*> m_bound;
};
