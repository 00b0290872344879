// Two copies of the program meet over loopback UDP: the host hosts, the peer browses the
// host's port, joins, both reach the lobby's player list and the match in the same area, and
// the host notices when the peer's process is killed.

#include "LanSessionRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(LanSession, TwoProgramsHostJoinStartTheMatchAndTheHostSeesThePeerGo)
{
    LanSessionRun run;
    ASSERT_TRUE(run.Start()) << run.host.Output();
    EXPECT_GT(run.port, 0) << "a port the system picked";
    ASSERT_TRUE(run.WaitForMatch()) << "host:\n" << run.host.Output() << "\npeer:\n" << run.peer.Output();

    // What each saw of the session.
    const std::vector<std::string> host = run.host.Trace();
    const std::vector<std::string> peer = run.peer.Trace();
    EXPECT_TRUE(Has(host, "entered area Pier"));
    EXPECT_TRUE(Has(peer, "entered area Pier"));
    const std::vector<std::string> hostPlayers = run.host.Lines("net session: player ");
    const std::vector<std::string> peerPlayers = run.peer.Lines("net session: player ");
    ASSERT_GE(hostPlayers.size(), 3u) << "itself alone, then both";
    // The last list each holds names both players in the host's order.
    const std::vector<std::string> hostLast(hostPlayers.end() - 2, hostPlayers.end());
    const std::vector<std::string> peerLast(peerPlayers.end() - std::min<ptrdiff_t>(2, ptrdiff_t(peerPlayers.size())),
                                            peerPlayers.end());
    EXPECT_EQ(hostLast, peerLast);
    EXPECT_TRUE(Has(run.host.Lines("net session: "), "2 players"));
    // The peer joined the session of the host's own player name, and the host heard the peer
    // join under the name the peer's list gives it.
    const std::string hostName = hostLast[0].substr(hostLast[0].find('"'));
    const std::string peerName = hostLast[1].substr(hostLast[1].find('"'));
    EXPECT_TRUE(Has(peer, "net session: joining " + hostName));
    const std::vector<std::string> joins = run.host.Lines("network peer ");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_NE(joins[0].find("joined as " + peerName), std::string::npos) << joins[0];
    EXPECT_TRUE(Has(peer, "net session: in the lobby"));
    EXPECT_TRUE(Has(peer, "net session: ready"));

    // The peer's process dies without a word: the host finds it silent and drops it.
    run.peer.Kill(SIGKILL);
    ASSERT_TRUE(run.peer.Wait(std::chrono::seconds(10)));
    const std::string handle = joins[0].substr(0, joins[0].find(' '));
    EXPECT_TRUE(run.host.WaitForLine("network peer " + handle + " left", std::chrono::seconds(60)))
        << run.host.Output();
    EXPECT_TRUE(run.host.IsRunning()) << "the host goes on without its peer";
}

}  // namespace
