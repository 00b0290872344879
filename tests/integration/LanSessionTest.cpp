// Two copies of the program meet over loopback UDP: the host hosts, the peer browses the
// host's port, joins, both reach the lobby's player list and the match in the same area, and
// the host notices when the peer's process is killed. In a second run the peer's player walks
// and the host's networked copy of it follows to where the peer says it stands. Other runs
// play against the host from this process: floods of JOINs from made-up addresses, and a
// hostile peer on the project's own network classes that teleports and floods GAME_FIREs.

#include "LanSessionRun.h"
#include "net/MessageBytes.h"
#include "net/NetworkMessages.h"
#include "support/ManualNetworkClock.h"
#include "support/SessionSide.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// JOINs to the host on 'port' at 2,000 a second, each from a port of its own (a new address
// every time), until 'count' are sent or 'stop' is set.
void FloodJoins(int port, int count, const std::atomic<bool>* stop = nullptr)
{
    NetworkMessage_JOIN join;
    join.m_request = 1;
    join.SetPlayerName("Flood");
    const Bytes datagram = Datagram({Encoded(join)});
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_port = htons(uint16_t(port));
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < count && !(stop && *stop); ++i) {
        const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (socket < 0)
            return;
        ::sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof(host));
        ::close(socket);
        if (i % 40 == 39)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));   // 2,000 a second
    }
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
    // No message went out before its connection stood (the host's own state while it was
    // alone, the game state, the client's loaded message), and no peer took a player's add for
    // a hologram gone wrong.
    EXPECT_EQ(run.UnaddressedSends(), std::vector<std::string>{});
    for (const std::vector<std::string>* side : {&host, &peer})
        for (const std::string& line : *side)
            EXPECT_EQ(line.find("pMessageAdd->eType"), std::string::npos) << line;
    // The peer's report that it loaded the Pier placed it once.
    EXPECT_EQ(run.host.Lines("WAYPOINT: ").size(), 1u);
    // Both main HUDs name the Pier and give its notice, not the Dock's.
    const std::string pierTexts = "Pier: THE PIER / Boats tie up along the pier, where the lanterns burn all night";
    EXPECT_EQ(run.host.Lines("main hud DockHud shows area "), std::vector<std::string>{pierTexts});
    EXPECT_EQ(run.peer.Lines("main hud DockHud shows area "), std::vector<std::string>{pierTexts});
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
    // Without profiles the host plays as "Player 1" and the one who joins as "Player 2", and
    // the peer's copy of the host's player carries the host's name.
    EXPECT_EQ(hostName, "\"Player 1\"");
    EXPECT_EQ(peerName, "\"Player 2\"");
    EXPECT_TRUE(Has(run.peer.Lines("network player "), "Player 1 made"));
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

// "NAME at x y z" as a name and a position; false for anything else.
struct Standing {
    std::string name;
    float x = 0, y = 0, z = 0;
};
bool ReadStanding(const std::string& line, Standing& out)
{
    const size_t at = line.rfind(" at ");
    if (at == std::string::npos)
        return false;
    out.name = line.substr(0, at);
    return std::sscanf(line.c_str() + at + 4, "%f %f %f", &out.x, &out.y, &out.z) == 3;
}
float Distance(const Standing& a, const Standing& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}
// The number of the last "frame N state H" line; 0 before the first.
int LastFrame(const ProgramProcess& side)
{
    const std::vector<std::string> frames = side.Lines("frame ");
    return frames.empty() ? 0 : std::atoi(frames.back().c_str());
}

// The peer enters its area while it is still joining, before any connection stands: its
// report that it loaded goes once the connection to the host does, and the host places it,
// though the match (which waits here for a third player) never starts.
TEST(LanSession, APeerThatLoadedItsAreaWhileJoiningIsPlacedOnceItsConnectionStands)
{
    LanSessionRun run;
    run.host.options["QDV_NET_PLAYERS"] = "3";
    run.peer.options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.peer.WaitForLine("net session: in the lobby", std::chrono::seconds(90))) << run.Outputs();
    const std::vector<std::string> joining = run.peer.Trace();
    const auto at = [&](const std::string& line) { return std::find(joining.begin(), joining.end(), line); };
    ASSERT_NE(at("entered area Pier"), joining.end());
    EXPECT_LT(at("entered area Pier"), at("net session: in the lobby")) << "the area loaded before the connection";

    EXPECT_TRUE(run.host.WaitForLine("WAYPOINT: ", std::chrono::seconds(30))) << run.Outputs();
    // Some frames more: the report came once, and nothing went out before its connection.
    const int frame = LastFrame(run.peer);
    ASSERT_TRUE(run.peer.WaitForLine("frame " + std::to_string(frame + 40) + " ", std::chrono::seconds(60)));
    EXPECT_EQ(run.host.Lines("WAYPOINT: ").size(), 1u);
    EXPECT_TRUE(run.host.Lines("net session: match started").empty());
    EXPECT_EQ(run.UnaddressedSends(), std::vector<std::string>{});
    EXPECT_EQ(run.SanitizerReports(), "");
}

TEST(LanSession, ThePeersPlayerWalksAndTheHostsCopyStandsWhereThePeerSaysItStands)
{
    // W held over the frames the match starts in and released well before the test ends.
    constexpr int kWalkEnds = 300;
    LanSessionRun run;
    run.peer.folder.WriteFile("walk.txt", "1 Hold Key W " + std::to_string(kWalkEnds - 1) + "\n");
    run.peer.options["QDV_INPUT_SCRIPT"] = run.peer.folder.Posix("walk.txt");
    for (ProgramProcess* side : {&run.host, &run.peer})
        side->options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << "host:\n" << run.host.Output() << "\npeer:\n" << run.peer.Output();
    ASSERT_GT(LastFrame(run.peer), 0);
    EXPECT_LT(LastFrame(run.peer), kWalkEnds) << "the match started after the walk";

    // The peer stops, then the host runs on long enough for the last state to arrive and the
    // copy's interpolation to settle.
    ASSERT_TRUE(run.peer.WaitForLine("frame " + std::to_string(kWalkEnds + 20) + " ", std::chrono::seconds(120)));
    const int hostFrame = LastFrame(run.host);
    ASSERT_TRUE(run.host.WaitForLine("frame " + std::to_string(hostFrame + 20) + " ", std::chrono::seconds(120)));
    for (ProgramProcess* side : {&run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }

    const std::vector<std::string> copyLines = run.host.Lines("network player ");
    const std::vector<std::string> peerSelf = run.peer.Lines("local player ");
    ASSERT_GE(peerSelf.size(), 2u) << "where it entered and where it ended";
    Standing started, ended, copy;
    ASSERT_TRUE(ReadStanding(peerSelf.front(), started)) << peerSelf.front();
    ASSERT_TRUE(ReadStanding(peerSelf.back(), ended)) << peerSelf.back();
    EXPECT_GT(Distance(started, ended), 1.0f) << "the peer's player walked";
    std::vector<std::string> copies;
    for (const std::string& line : copyLines)
        if (line.find(" made") != std::string::npos)
            copies.push_back(line);
    ASSERT_EQ(copies.size(), 1u) << "the host made one copy, of the peer's player";
    ASSERT_TRUE(ReadStanding(copyLines.back(), copy)) << copyLines.back();
    EXPECT_EQ(copies[0], copy.name + " made");
    EXPECT_LT(Distance(copy, ended), 0.25f) << "copy " << copyLines.back() << ", peer " << peerSelf.back();
}

}  // namespace

namespace {

// The point after " at " in a trace line, and the hand after " hand "; false without them.
struct Shot {
    float x = 0, y = 0, z = 0;
    int hand = -1;
};
bool ReadShot(const std::string& line, Shot& out)
{
    const size_t at = line.find(" at ");
    const size_t hand = line.find(" hand ");
    return at != std::string::npos && hand != std::string::npos &&
           std::sscanf(line.c_str() + at + 4, "%f %f %f", &out.x, &out.y, &out.z) == 3 &&
           std::sscanf(line.c_str() + hand + 6, "%d", &out.hand) == 1;
}
bool SameShot(const Shot& a, const Shot& b)
{
    return a.hand == b.hand && std::fabs(a.x - b.x) < 0.002f && std::fabs(a.y - b.y) < 0.002f &&
           std::fabs(a.z - b.z) < 0.002f;
}
// "... health A to B ..." as its two values.
bool ReadHealth(const std::string& line, float& before, float& after)
{
    const size_t at = line.find(" health ");
    return at != std::string::npos && std::sscanf(line.c_str() + at + 8, "%f to %f", &before, &after) == 2;
}
// Polls 'done' until it holds; false when the time ran out first.
template <class Done>
bool WaitUntil(std::chrono::milliseconds timeout, Done done)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
// Clicks the left mouse button every 'every' frames from 'first' on, for the whole run.
std::string ClickEvery(int first, int every)
{
    std::string script;
    for (int frame = first; frame < 20000; frame += every)
        script += std::to_string(frame) + " MouseClick Left\n";
    return script;
}

}  // namespace

// Both players fire. The host's copy of the peer's player, named as the peer's player plays,
// fires each shot the peer reports at the same aim point with the same hand; and the host's
// own shots, which the copy stands in the way of, reach the peer as its new health.
TEST(LanSession, ThePeersShotsAreFiredByTheHostsCopyAndTheHostsShotsOnTheCopyLowerThePeersHealth)
{
    LanSessionRun run;
    // The host backs off its start position, which the peer's player is given, and looks a
    // little down, so that its shots cross the copy standing there. It fires from frame 120,
    // once the copy has surely left the start (the peer's frames begin after the host's).
    LanSessionRun::Script(run.host, "1 Hold Key S 40\n50 MouseMove 0 60\n" + ClickEvery(120, 20));
    // The peer walks ahead of it on that line and fires once it stands.
    LanSessionRun::Script(run.peer, "1 Hold Key W 199\n" + ClickEvery(220, 40));
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << "host:\n" << run.host.Output() << "\npeer:\n" << run.peer.Output();

    std::optional<std::string> reported;
    ASSERT_TRUE(WaitUntil(std::chrono::seconds(90), [&] {
        for (const std::string& line : run.peer.Lines("player "))
            if (line.find(" from the host") != std::string::npos)
                reported = line;
        return reported.has_value();
    })) << "the host's shots never reached the peer's health\nhost:\n" << run.host.Output();
    const std::vector<std::string> names = run.peer.Lines("net session: playing as ");
    ASSERT_EQ(names.size(), 1u);
    const std::string name = names[0].substr(1, names[0].size() - 2);
    EXPECT_FALSE(name.empty());
    // A few of the peer's shots fired by the copy, to compare.
    EXPECT_TRUE(WaitUntil(std::chrono::seconds(60), [&] {
        return run.host.Lines("network player " + name + " fired ").size() >= 3;
    })) << run.Outputs();
    for (ProgramProcess* side : {&run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    EXPECT_EQ(run.SanitizerReports(), "");
    // The host fired while it was still alone too: those shots went to nobody, quietly.
    EXPECT_EQ(run.UnaddressedSends(), std::vector<std::string>{});

    // The copy carries the name the peer's player plays under, and the host heard it join so.
    EXPECT_TRUE(Has(run.host.Lines("network player "), name + " made"));
    const std::vector<std::string> joins = run.host.Lines("network peer ");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_NE(joins[0].find("joined as \"" + name + "\""), std::string::npos) << joins[0];

    // Every shot the copy fired is one the peer sent, at its aim point and with its hand.
    std::vector<Shot> sent;
    for (const std::string& line : run.peer.Lines("player Player fire sent")) {
        Shot shot;
        ASSERT_TRUE(ReadShot(line, shot)) << line;
        sent.push_back(shot);
    }
    std::vector<Shot> fired;
    for (const std::string& line : run.host.Lines("network player " + name + " fired ")) {
        Shot shot;
        ASSERT_TRUE(ReadShot(line, shot)) << line;
        EXPECT_EQ(line.find("fired 0 shots"), std::string::npos) << "the copy's gun launched nothing: " << line;
        fired.push_back(shot);
    }
    ASSERT_GE(fired.size(), 3u) << "host:\n" << run.host.Output();
    for (const Shot& shot : fired)
        EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const Shot& s) { return SameShot(s, shot); }))
            << "a copy's shot at " << shot.x << " " << shot.y << " " << shot.z << " the peer never sent";

    // The host's first hit on the copy: the peer's health becomes the value the host sent. (By
    // how much it falls there is not checked: the Pier's enemies may have hurt the peer's own
    // player meanwhile, and the host's value stands over that.)
    float copyBefore = 0, copyAfter = 0, peerBefore = 0, peerAfter = 0;
    const std::vector<std::string> hits = run.host.Lines("network player " + name + " health ");
    ASSERT_FALSE(hits.empty());
    ASSERT_TRUE(ReadHealth(" health " + hits[0], copyBefore, copyAfter)) << hits[0];
    ASSERT_TRUE(ReadHealth(*reported, peerBefore, peerAfter)) << *reported;
    EXPECT_LT(copyAfter, copyBefore);
    // Where the copy had walked to: its body went with it. (The host's muzzle stands at the
    // host's player, so a shot may strike the copy before it walks off its start too.)
    bool struckAway = false;
    for (const std::string& hit : hits) {
        Standing struck;
        ASSERT_TRUE(ReadStanding(hit, struck)) << hit;
        struckAway |= struck.y > 1.0f;
    }
    EXPECT_TRUE(struckAway) << "host:\n" << run.host.Output();
    EXPECT_FLOAT_EQ(peerAfter, copyAfter);
    EXPECT_GT(peerBefore, 0.0f);
}

// A shot at the head of the peer's player as the host draws it strikes there: the copy's
// capsule reaches from its feet to over its head (its model's "Collidable Placement"). The
// host stands at the start and looks straight ahead, its eye 1.65 units up; the peer's player
// walks ahead of it along that line. Every shot of the host that strikes the copy once it stands
// two units ahead strikes it over 1.55 units above its feet, where the copy's head is drawn.
// (Nearer, the shot from the muzzle below the eye meets the copy lower: on a loaded machine the
// host may fire before the peer's walk has taken the copy off its start.)
TEST(LanSession, TheHostsShotsAtTheHeadOfThePeersCopyStrikeIt)
{
    LanSessionRun run;
    LanSessionRun::Script(run.host, ClickEvery(120, 20));
    LanSessionRun::Script(run.peer, "1 Hold Key W 199\n");
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << run.Outputs();
    const std::vector<std::string> names = run.peer.Lines("net session: playing as ");
    ASSERT_EQ(names.size(), 1u);
    const std::string name = names[0].substr(1, names[0].size() - 2);
    // Each strike's height above the copy's feet, of the strikes on the copy two units ahead or
    // more: the host traces where the copy stood when hit, then the strike's height.
    const auto strikesAhead = [&] {
        std::vector<std::pair<std::string, float>> heights;
        Standing standing;
        for (const std::string& line : run.host.Lines("network player " + name + " ")) {
            float height = 0.0f;
            if (line.rfind("health ", 0) == 0) {
                if (!ReadStanding(line, standing))
                    standing = Standing{};
            } else if (std::sscanf(line.c_str(), "struck %f above its feet", &height) == 1 && standing.y >= 2.0f) {
                heights.emplace_back(line, height);
            }
        }
        return heights;
    };
    const bool hit = WaitUntil(std::chrono::seconds(120), [&] { return strikesAhead().size() >= 3; });
    for (ProgramProcess* side : {&run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    ASSERT_TRUE(hit) << "the host's shots at the copy's head went over it\n" << run.Outputs();
    EXPECT_EQ(run.SanitizerReports(), "");
    // The eye the shots are fired along.
    const std::vector<std::string> fired = run.host.Lines("player Player fires looking from ");
    ASSERT_FALSE(fired.empty());
    float eyeX = 0, eyeY = 0, eyeZ = 0, atX = 0, atY = 0, atZ = 0;
    ASSERT_EQ(std::sscanf(fired.back().c_str(), "%f %f %f toward %f %f %f", &eyeX, &eyeY, &eyeZ, &atX, &atY, &atZ), 6);
    EXPECT_GT(eyeZ, 1.6f);
    EXPECT_NEAR(atZ, eyeZ, 0.01f) << "the host looks straight ahead";
    for (const auto& [line, height] : strikesAhead()) {
        EXPECT_GT(height, 1.55f) << line;
        EXPECT_LT(height, 2.05f) << line;
        RecordProperty(line, std::to_string(height));
    }
}

// Three programs: the host waits for both peers before the match starts. The first peer walks,
// then fires; the host relays its shots to the second peer, whose copy of the first peer's
// player, named as that player plays, fires them at the same aim points, and stands where the
// first peer's player stands. Nothing the first peer sends comes back to it.
TEST(LanSession, TheHostRelaysOnePeersShotsAndPlacementToTheOther)
{
    constexpr int kWalkEnds = 400;
    LanSessionRun run("Pier", 2);
    ASSERT_TRUE(run.second);
    LanSessionRun::Script(run.peer, "1 Hold Key W " + std::to_string(kWalkEnds - 1) + "\n" + ClickEvery(kWalkEnds + 20, 40));
    for (ProgramProcess* side : run.Sides())
        side->options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << run.Outputs();
    EXPECT_TRUE(Has(run.host.Lines("net session: "), "3 players"));

    const std::vector<std::string> names = run.peer.Lines("net session: playing as ");
    ASSERT_EQ(names.size(), 1u);
    const std::string name = names[0].substr(1, names[0].size() - 2);
    ASSERT_TRUE(WaitUntil(std::chrono::seconds(120), [&] {
        return run.second->Lines("network player " + name + " fired ").size() >= 3;
    })) << run.Outputs();
    // The second peer's copy has had time to settle where the first peer's player stands.
    const int frame = LastFrame(*run.second);
    ASSERT_TRUE(run.second->WaitForLine("frame " + std::to_string(frame + 20) + " ", std::chrono::seconds(120)));
    for (ProgramProcess* side : {run.second.get(), &run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    EXPECT_EQ(run.SanitizerReports(), "");

    // The second peer made a copy of the host's player, named by the host's own introduction,
    // and one of the first peer's, named by the first peer's join.
    const std::vector<std::string> made = run.second->Lines("network player ");
    EXPECT_TRUE(Has(made, "Player 1 made"));
    EXPECT_TRUE(Has(made, name + " made"));

    std::vector<Shot> sent;
    for (const std::string& line : run.peer.Lines("player Player fire sent")) {
        Shot shot;
        ASSERT_TRUE(ReadShot(line, shot)) << line;
        sent.push_back(shot);
    }
    ASSERT_FALSE(sent.empty());
    for (ProgramProcess* side : {&run.host, run.second.get()}) {
        const std::vector<std::string> fired = side->Lines("network player " + name + " fired ");
        ASSERT_FALSE(fired.empty()) << (side == &run.host ? "host" : "second peer");
        for (const std::string& line : fired) {
            Shot shot;
            ASSERT_TRUE(ReadShot(line, shot)) << line;
            EXPECT_EQ(line.find("fired 0 shots"), std::string::npos) << line;
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const Shot& s) { return SameShot(s, shot); }))
                << (side == &run.host ? "host: " : "second peer: ") << line;
        }
    }
    // Only the first peer fired, and the host sent its shots to everyone but it.
    for (const std::string& line : run.peer.Lines("network player "))
        EXPECT_EQ(line.find(" fired "), std::string::npos) << line;

    // Where the first peer's player ended, its copies on the host and on the second peer stand.
    // (Both peers' players play under the same name here, so the host holds two copies of it.)
    const std::vector<std::string> self = run.peer.Lines("local player ");
    ASSERT_FALSE(self.empty());
    Standing ended;
    ASSERT_TRUE(ReadStanding(self.back(), ended)) << self.back();
    for (ProgramProcess* side : {&run.host, run.second.get()}) {
        float nearest = 1e9f;
        for (const std::string& line : side->Lines("network player " + name + " at ")) {
            Standing copy;
            if (std::sscanf(line.c_str(), "%f %f %f", &copy.x, &copy.y, &copy.z) == 3)
                nearest = std::min(nearest, Distance(copy, ended));
        }
        EXPECT_LT(nearest, 0.25f) << (side == &run.host ? "host" : "second peer");
    }
}

// Lets 'side' run 'frames' more frames, then ends both programs, each cleanly and with no
// sanitizer report.
void EndAfterFrames(LanSessionRun& run, ProgramProcess& side, int frames)
{
    const int frame = LastFrame(side);
    ASSERT_TRUE(side.WaitForLine("frame " + std::to_string(frame + frames) + " ", std::chrono::seconds(120)));
    for (ProgramProcess* program : {&run.peer, &run.host}) {
        program->Kill(SIGTERM);
        EXPECT_EQ(program->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    EXPECT_EQ(run.SanitizerReports(), "");
}

// A player hosts from the menus: the start menu's multiplayer entry, local play, Y (its key,
// Tab) on the browser. The host hosts once and is ready in its match level, so the peer that
// joins and readies starts the match with it.
TEST(LanSession, AHostFromTheMenusHostsOnceAndTheMatchStartsWhenThePeerIsReady)
{
    LanSessionRun run("Dock");
    LanSessionRun::FromTheMenus(run.host);
    LanSessionRun::Script(run.host, std::string(LanSessionRun::kToTheBrowser) + "70 Key TAB\n");   // Y: host
    ASSERT_TRUE(run.StartHostedFromTheMenus()) << run.Outputs();

    EXPECT_TRUE(run.peer.WaitForLine("net session: match started", std::chrono::seconds(90))) << run.Outputs();
    EXPECT_TRUE(run.host.WaitForLine("entered area Dock", std::chrono::seconds(30))) << run.Outputs();
    EXPECT_EQ(run.host.Lines("LAN session hosted on port ").size(), 1u) << "one press, one hosting";
    EXPECT_EQ(run.host.Lines("network peer ").size(), 1u) << run.Outputs();
    EXPECT_EQ(run.SanitizerReports(), "");
}

// Both copies come through the screens, as two players would: the start menu's multiplayer
// entry and local play, then Y (Tab) hosts on one, and A (Return) joins and then readies on
// the other. The host plays as "Player 1" and the one who joined as "Player 2", each names its
// copy of the other so, the match in the Dock shows neither copy the campaign's welcome, and
// Escape opens the pause menu over the match on both. Resumed, the match goes on: the peer's
// player walks, and the host's copy of it stands where it ended.
TEST(LanSession, TwoCopiesFromTheMenusPlayAsTwoPlayersWithoutTheWelcomeAndEachPauses)
{
    constexpr int kPause = 400;   // well after both are in the match
    constexpr int kWalkEnds = 540;
    LanSessionRun run("Dock");
    for (ProgramProcess* side : run.Sides()) {
        LanSessionRun::FromTheMenus(*side);
        side->options["QDV_FRAME_HASH"] = "1";
    }
    const std::string toBrowser = LanSessionRun::kToTheBrowser;
    const std::string pause = std::to_string(kPause) + " Key ESC\n" + std::to_string(kPause + 20) + " Key ESC\n";
    LanSessionRun::Script(run.host, toBrowser + "70 Key TAB\n" + pause);   // Y: host
    // The browser has asked the host's port by frame 120; A joins, and A in the lobby readies.
    LanSessionRun::Script(run.peer, toBrowser + "120 Key RETURN\n200 Key RETURN\n" + pause +
                                        std::to_string(kPause + 40) + " Hold Key W " +
                                        std::to_string(kWalkEnds - kPause - 40) + "\n");
    ASSERT_TRUE(run.StartHostedFromTheMenus()) << run.Outputs();
    ASSERT_TRUE(run.peer.WaitForLine("frame " + std::to_string(kWalkEnds + 20) + " ", std::chrono::seconds(120)))
        << run.Outputs();
    const int hostFrame = LastFrame(run.host);
    ASSERT_TRUE(run.host.WaitForLine("frame " + std::to_string(hostFrame + 20) + " ", std::chrono::seconds(120)));
    for (ProgramProcess* side : {&run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    EXPECT_EQ(run.SanitizerReports(), "");

    EXPECT_EQ(run.host.Lines("net session: playing as "), std::vector<std::string>{"\"Player 1\""});
    EXPECT_EQ(run.peer.Lines("net session: playing as "), std::vector<std::string>{"\"Player 2\""});
    const std::vector<std::string> joins = run.host.Lines("network peer ");
    ASSERT_EQ(joins.size(), 1u) << run.Outputs();
    EXPECT_NE(joins[0].find(" joined as \"Player 2\""), std::string::npos) << joins[0];
    EXPECT_TRUE(Has(run.host.Lines("network player "), "Player 2 made"));
    EXPECT_TRUE(Has(run.peer.Lines("network player "), "Player 1 made"));
    for (ProgramProcess* side : {&run.host, &run.peer}) {
        const char* who = side == &run.host ? "host" : "peer";
        const std::vector<std::string> trace = side->Trace();
        const auto entered = std::find(trace.begin(), trace.end(), "lua: entered Dock");
        ASSERT_NE(entered, trace.end()) << who;
        // No intro flight and no welcome: the player's own view, and no dialog waits to be read.
        EXPECT_EQ(side->Lines("dialog line "), std::vector<std::string>{}) << who;
        EXPECT_EQ(std::find(entered, trace.end(), "camera intro_cam1"), trace.end()) << who;
        const auto paused = std::find(entered, trace.end(), "screen Pause_Menu");
        EXPECT_NE(paused, trace.end()) << who;
        EXPECT_NE(std::find(paused, trace.end(), "screen DockHud"), trace.end()) << who << " resumed";
    }
    const std::vector<std::string> self = run.peer.Lines("local player ");
    ASSERT_GE(self.size(), 2u);
    const std::vector<std::string> copies = run.host.Lines("network player ");
    ASSERT_FALSE(copies.empty());
    Standing started, ended, copy;
    ASSERT_TRUE(ReadStanding(self.front(), started)) << self.front();
    ASSERT_TRUE(ReadStanding(self.back(), ended)) << self.back();
    ASSERT_TRUE(ReadStanding(copies.back(), copy)) << copies.back();
    EXPECT_GT(Distance(started, ended), 1.0f) << "the peer's player walked after the pause";
    EXPECT_EQ(copy.name, "Player 2");
    EXPECT_LT(Distance(copy, ended), 0.25f) << "copy " << copies.back() << ", peer " << self.back();
}

// A round ends when a player reaches the frag limit; with a limit of 0 the host's first round
// is over at once. Both main HUDs then say so, and ten seconds later the host's next round
// begins and its text goes, to come back as that round ends too.
TEST(LanSession, ARoundsEndShowsTheRoundOverTextOnBothMainHuds)
{
    LanSessionRun run;
    run.host.options["QDV_NET_FRAG_LIMIT"] = "0";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << run.Outputs();
    const std::string shown = "main hud DockHud shows \"Round over: waiting for the next round\"";
    const std::string hidden = "main hud DockHud hides \"Round over: waiting for the next round\"";
    EXPECT_TRUE(run.peer.WaitForLine(shown, std::chrono::seconds(60))) << run.Outputs();
    EXPECT_TRUE(WaitUntil(std::chrono::seconds(120), [&] { return run.host.Lines(shown).size() >= 2; }))
        << run.Outputs();
    for (ProgramProcess* side : {&run.peer, &run.host}) {
        side->Kill(SIGTERM);
        EXPECT_EQ(side->Wait(std::chrono::seconds(60)), std::optional<int>(0));
    }
    EXPECT_EQ(run.SanitizerReports(), "");
    const std::vector<std::string> host = run.host.Trace();
    const auto first = std::find(host.begin(), host.end(), shown);
    ASSERT_NE(first, host.end());
    const auto next = std::find(first, host.end(), hidden);
    ASSERT_NE(next, host.end()) << "the next round began";
    EXPECT_NE(std::find(next, host.end(), shown), host.end());
}

// A flood of 2,000 JOINs from as many addresses, sent by this process at the host while the
// match runs: the host keeps running and its peer stays, and none of the handshakes it could
// not finish is reported as a peer that left.
TEST(LanSession, AFloodOfJoinsLeavesTheMatchAndReportsNoPeerThatNeverJoined)
{
    LanSessionRun run;
    for (ProgramProcess* side : {&run.host, &run.peer})
        side->options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << run.Outputs();

    FloodJoins(run.port, 2000);
    // Past the five seconds an unfinished handshake may wait, the host still runs frames.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    EndAfterFrames(run, run.host, 30);
    const std::vector<std::string> peers = run.host.Lines("network peer ");
    ASSERT_EQ(peers.size(), 1u) << "the real peer's join, and nothing of the flood";
    EXPECT_NE(peers[0].find(" joined as "), std::string::npos) << peers[0];
}

// A stranger floods the host with 2,000 JOINs a second from new addresses from before the peer
// starts until it is in: the oldest unanswered handshakes give way, so the peer's join is
// answered and it reaches the lobby and the match. The time from its join to the lobby is
// printed (the figure is judged outside the tests).
TEST(LanSession, ARealJoinerGetsInWhileAStrangerFloodsTheHostWithJoins)
{
    LanSessionRun run;
    for (ProgramProcess* side : {&run.host, &run.peer})
        side->options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.StartHost()) << run.host.Output();
    std::atomic<bool> stop{false};
    std::thread flood([&] { FloodJoins(run.port, 2000 * 120, &stop); });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.peer.options["QDV_NET_BROWSE"] = "127.0.0.1:" + std::to_string(run.port);
    const bool started = run.peer.Start(QDV_PROGRAM, std::string(QDV_SAMPLE_DIR) + "/loose");
    std::optional<std::string> joining, lobby;
    std::chrono::steady_clock::time_point joinedAt{}, lobbyAt{};
    if (started) {
        joining = run.peer.WaitForLine("net session: joining", std::chrono::seconds(90));
        joinedAt = std::chrono::steady_clock::now();
        if (joining) {
            lobby = run.peer.WaitForLine("net session: in the lobby", std::chrono::seconds(60));
            lobbyAt = std::chrono::steady_clock::now();
        }
    }
    stop = true;
    flood.join();
    ASSERT_TRUE(started);
    ASSERT_TRUE(joining) << run.peer.Output();
    ASSERT_TRUE(lobby) << "the flood kept the real joiner out\n" << run.Outputs();
    std::printf("a real joiner in the lobby %.2f s after it joined, under 2,000 JOINs a second\n",
                std::chrono::duration<double>(lobbyAt - joinedAt).count());
    EXPECT_TRUE(run.WaitForMatch()) << run.Outputs();
    EndAfterFrames(run, run.host, 30);
    const std::vector<std::string> peers = run.host.Lines("network peer ");
    ASSERT_EQ(peers.size(), 1u) << "the real peer's join, and nothing of the flood";
}

// The peer's player walks over the Pier's hologram battery, which gives it its first hologram
// level, then presses and lets go of the hologram control: the peer asks the host for a decoy,
// the host makes it for its copy of the peer's player where the peer placed it and publishes
// it, and the peer takes the host's announcement for the hologram it has, making no second one.
TEST(LanSession, ThePeersPlayerCollectsTheBatteryAndTheHologramItDeploysAppearsOnTheHost)
{
    constexpr int kWalkEnds = 300;
    LanSessionRun run;
    // Tab is the keyboard's hologram control: a press every second after the walk.
    std::string script = "1 Hold Key W " + std::to_string(kWalkEnds - 1) + "\n";
    for (int frame = kWalkEnds + 10; frame < 20000; frame += 30)
        script += std::to_string(frame) + " Hold Key TAB 5\n";
    LanSessionRun::Script(run.peer, script);
    for (ProgramProcess* side : {&run.host, &run.peer})
        side->options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.Start()) << run.host.Output();
    ASSERT_TRUE(run.WaitForMatch()) << run.Outputs();
    EXPECT_LT(LastFrame(run.peer), kWalkEnds) << "the match started after the walk";

    // The host names its copy of the peer's player by the peer's join, the peer its own player
    // by the player's own name.
    const std::vector<std::string> names = run.peer.Lines("net session: playing as ");
    ASSERT_EQ(names.size(), 1u);
    const std::string copyName = names[0].substr(1, names[0].size() - 2);
    const std::string made = "hologram Decoy of " + copyName + " made for a peer at ";
    ASSERT_TRUE(WaitUntil(std::chrono::seconds(120), [&] { return !run.host.Lines(made).empty(); }))
        << run.Outputs();
    // The host deploys for a peer only what the peer's player could: its copy there took the
    // battery too.
    EXPECT_EQ(run.host.Lines("network player " + copyName + " took Hologram Battery").size(), 1u);
    // The host's announcement has had time to reach the peer.
    EndAfterFrames(run, run.peer, 20);

    const std::vector<std::string> self = run.peer.Lines("local player ");
    ASSERT_FALSE(self.empty());
    Standing entered;
    ASSERT_TRUE(ReadStanding(self.front(), entered)) << self.front();
    const std::string& name = entered.name;
    // The battery came before the first request, and the request before the host's hologram.
    const std::vector<std::string> peer = run.peer.Trace();
    const auto collected = std::find(peer.begin(), peer.end(), "player " + name + " collected Hologram Battery");
    ASSERT_NE(collected, peer.end()) << "the peer's player never took the battery";
    const std::string requested = "hologram Decoy of " + name + " requested";
    const auto request = std::find_if(peer.begin(), peer.end(), [&](const std::string& line) {
        return line.compare(0, requested.size(), requested) == 0;
    });
    ASSERT_NE(request, peer.end());
    EXPECT_LT(collected, request);
    for (const std::string& line : peer)
        EXPECT_EQ(line.find(" made for a peer "), std::string::npos) << "the peer made a second hologram: " << line;

    // Where the peer placed its hologram, the host's stands, and the host published that one.
    Standing placed, appeared, published;
    ASSERT_TRUE(ReadStanding(*request, placed)) << *request;
    const std::vector<std::string> hostMade = run.host.Lines(made);
    ASSERT_TRUE(ReadStanding("x at " + hostMade.front(), appeared)) << hostMade.front();
    EXPECT_LT(Distance(placed, appeared), 0.002f) << *request << " / " << hostMade.front();
    const std::vector<std::string> hostPublished = run.host.Lines("hologram Decoy of " + copyName + " published at ");
    ASSERT_FALSE(hostPublished.empty());
    ASSERT_TRUE(ReadStanding("x at " + hostPublished.front(), published)) << hostPublished.front();
    EXPECT_LT(Distance(appeared, published), 0.002f);
    // Four units before the peer's player (which stood still after its walk), where it looks.
    Standing ended;
    ASSERT_TRUE(ReadStanding(self.back(), ended)) << self.back();
    const float ahead = std::hypot(placed.x - ended.x, placed.y - ended.y);
    EXPECT_GT(ahead, 3.0f) << *request << " / " << self.back();
    EXPECT_LT(ahead, 5.5f) << *request << " / " << self.back();
}

namespace {

// A peer in this process on the project's own network stack, on the loopback at a port the
// system picks: it joins the real host as a copy of the program would, and its player is a
// recording one the test moves and speaks for. Its clock follows the real one. While the test
// waits it keeps pumping, so the host never finds it silent.
struct InProcessPeer {
    static constexpr uint32_t kLoopback = net::MakeIPv4(127, 0, 0, 1);
    // More than a humanoid's state takes: a longer state is read as far as the object goes.
    static constexpr uint32_t kHumanoidStateRoom = 128;

    explicit InProcessPeer(const char* name)
        : side(net::CreateUdpSocket(), clock, XNetworkTransport::Config{kLoopback, 0}, name)
    {
    }

    void Pump()
    {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - last).count();
        last = now;
        clock.Advance(seconds);
        side.manager.Update(seconds);
    }
    // Pumps every 5 ms; 'done' is asked every 100 ms (it may read a program's trace).
    template <class Done>
    bool PumpUntil(std::chrono::milliseconds timeout, Done done)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (int i = 0;; ++i) {
            Pump();
            if (i % 20 == 0 && done())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void PumpFor(std::chrono::milliseconds time)
    {
        PumpUntil(time, [] { return false; });
    }

    bool SendToHost(NetworkMessage& message)
    {
        return side.manager.SendTo(side.manager.GetHostConnection(), &message, kMessageFlagReliable);
    }
    // Reliable messages sent to the host and not yet acknowledged; -1 without a connection.
    int Unacknowledged() const
    {
        const XConnectionManager* connections = side.manager.GetConnectionManager();
        const XNetworkConnection* host = connections ? connections->GetConnection(side.manager.GetHostConnection()) : nullptr;
        return host ? side.transport.GetListLength(host->GetAddressId(), XNetworkTransport::kOutgoingList) : -1;
    }
    // Its player's state as a humanoid's, standing at 'at', sent as the game sends states
    // (unreliably) every 50 ms for 'time'. Its placement leads the state; the humanoid's other
    // variables follow as zero bytes, which read as each one's lowest value.
    void StandAt(const Vec3& at, std::chrono::milliseconds time)
    {
        XPlacement placement(at);
        XDistributedVariable_Placement variable(&placement);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            PoolMessage<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
            state->m_typeId = kTypeIdPlayer;
            state->m_objectId = side.local.object.GetObjectId();
            std::memset(state->m_state, 0, sizeof(state->m_state));
            variable.Write(state->m_state, int(sizeof(state->m_state)));
            state->m_stateLength = kHumanoidStateRoom;
            side.manager.SendTo(side.manager.GetHostConnection(), state.message, 0);
            PumpFor(std::chrono::milliseconds(50));
        }
    }
    bool AskForHologram(const Vec3& at)
    {
        PoolMessage<NetworkMessage_GAME_DEPLOY_HOLOGRAM> request(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM);
        request->m_requestHandle = ++requests;
        request->m_kind = 0;
        request->m_placement.placement = XPlacement(at);
        return SendToHost(*request.message);
    }

    ManualNetworkClock clock;
    SessionSide side;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    uint32_t requests = 0;
};

// The index of the first line at or after 'from' that starts with 'prefix'; the size when none.
size_t FindLine(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return i;
    return lines.size();
}

}  // namespace

// A hostile peer built on the project's own network classes joins the real host and plays by
// none of its player's limits. It puts its player 1,200 units off in one state and then asks
// for a hologram beside it: the host refuses both, its copy stays where it stood, and once the
// peer stands where it could be again its next request is no longer refused for the jump. It
// then sends 1,000 GAME_FIREs as fast as the host takes them: the host's copy fires no more
// often than its gun refires, however many arrive.
TEST(LanSession, AHostilePeersTeleportAndFireFloodAreHeldToWhatItsPlayerCouldDo)
{
    // The sample's quickest gun (the bullet barrel's rounds) refires after 0.25 s, the host's
    // frames last 0.05 s.
    constexpr float kFastestRefire = 0.25f;
    constexpr float kHostFrame = 0.05f;
    constexpr int kFlood = 1000;
    LanSessionRun run;
    run.host.options["QDV_FRAME_HASH"] = "1";
    ASSERT_TRUE(run.StartHost()) << run.host.Output();
    InProcessPeer peer("Hostile");
    ASSERT_TRUE(peer.side.manager.JoinSessionAt(InProcessPeer::kLoopback, uint16_t(run.port)));
    XDistributedObject& self = peer.side.local.object;
    ASSERT_TRUE(peer.PumpUntil(std::chrono::seconds(60), [&] {
        return peer.side.manager.GetStatus() == XNetworkManager::STATUS_LOBBY && self.GetObjectId() != 0;
    })) << run.host.Output();
    peer.side.manager.ToggleReady();
    ASSERT_TRUE(peer.PumpUntil(std::chrono::seconds(60), [&] { return peer.side.manager.IsMatchStarted(); }))
        << run.host.Output();
    ASSERT_TRUE(peer.PumpUntil(std::chrono::seconds(30), [&] { return !run.host.Lines("network player Hostile made").empty(); }));
    const std::vector<std::string> joins = run.host.Lines("network peer ");
    ASSERT_EQ(joins.size(), 1u);
    const std::string handle = joins[0].substr(0, joins[0].find(' '));

    // A step its player could take from where the host made its copy (by the host's own
    // player), then the jump, then a request beside where it jumped to.
    const Vec3 step{6.0f, 1.0f, 0.0f};
    const Vec3 jump{900.0f, 800.0f, 0.0f};
    peer.StandAt(step, std::chrono::seconds(1));
    peer.StandAt(jump, std::chrono::seconds(1));
    ASSERT_TRUE(peer.AskForHologram(jump + Vec3{3.0f, 0.0f, 0.0f}));
    const std::string refusedJump = "hologram request refused: the peer's player went further than it can";
    EXPECT_TRUE(peer.PumpUntil(std::chrono::seconds(30), [&] { return !run.host.Lines(refusedJump).empty(); }))
        << run.host.Output();
    // Back where it could be: the placement is taken, and the next request is judged on what
    // else it asks (the kind its level gives, how near it is), not on the jump.
    peer.StandAt(step + Vec3{0.5f, 0.0f, 0.0f}, std::chrono::seconds(1));
    ASSERT_TRUE(peer.AskForHologram(step + Vec3{3.0f, 0.0f, 0.0f}));
    const std::string received = "Received: NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM";
    EXPECT_TRUE(peer.PumpUntil(std::chrono::seconds(30), [&] {
        const std::vector<std::string> trace = run.host.Trace();
        return FindLine(trace, received, FindLine(trace, received) + 1) < trace.size();
    })) << run.host.Output();

    // The flood, at most 100 unacknowledged at a time so that the reliable stream keeps up.
    const Vec3 aim{60.0f, 1.0f, 1.0f};   // away from the host's player
    int sent = 0;
    const bool flooded = peer.PumpUntil(std::chrono::seconds(120), [&] {
        while (sent < kFlood && peer.Unacknowledged() >= 0 && peer.Unacknowledged() < 100) {
            PoolMessage<NetworkMessage_GAME_FIRE> fire(NETWORK_MSG_TYPE_GAME_FIRE);
            fire->m_aim = aim;
            fire->m_typeId = kTypeIdPlayer;
            fire->m_objectId = self.GetObjectId();
            if (!peer.SendToHost(*fire.message))
                break;
            ++sent;
        }
        return sent == kFlood && peer.Unacknowledged() == 0;
    });
    ASSERT_TRUE(flooded) << sent << " sent, " << peer.Unacknowledged() << " unacknowledged\n" << run.host.Output();
    // The host has taken every one; some frames more for it to act on the last.
    const int frame = LastFrame(run.host);
    ASSERT_TRUE(peer.PumpUntil(std::chrono::seconds(60), [&] {
        return LastFrame(run.host) >= frame + 20;
    }));
    run.host.Kill(SIGTERM);
    EXPECT_EQ(run.host.Wait(std::chrono::seconds(60)), std::optional<int>(0));
    EXPECT_EQ(run.SanitizerReports(), "");

    const std::vector<std::string> trace = run.host.Trace();
    // The jump was refused where it came in, and the request beside it for that reason; after
    // the peer came back, no request was refused for a jump again.
    const size_t refused = FindLine(trace, "XDistributedObjectManager: peer " + handle + "'s placement refused");
    ASSERT_LT(refused, trace.size()) << run.host.Output();
    const size_t request = FindLine(trace, received, refused);
    ASSERT_LT(request, trace.size());
    EXPECT_EQ(FindLine(trace, refusedJump, request), request + 1);
    const size_t second = FindLine(trace, received, request + 1);
    ASSERT_LT(second, trace.size());
    EXPECT_EQ(FindLine(trace, refusedJump, second), trace.size());
    EXPECT_EQ(run.host.Lines("hologram Decoy of Hostile made for a peer at ").size(), 0u) << "beside a jump";
    // The copy stands where the peer came back to, never having been at the jump.
    Standing copy;
    const std::vector<std::string> at = run.host.Lines("network player Hostile at ");
    ASSERT_EQ(at.size(), 1u);
    ASSERT_TRUE(ReadStanding("Hostile at " + at[0], copy)) << at[0];
    EXPECT_LT(std::hypot(copy.x - step.x - 0.5f, copy.y - step.y), 0.1f) << at[0];
    EXPECT_GT(std::hypot(copy.x - jump.x, copy.y - jump.y), 1000.0f) << at[0];

    // Shots: no more than the gun's refire time allows over the host frames from the first
    // shot to the last, and most of the flood fired nothing.
    const std::string firedPrefix = "network player Hostile fired ";
    std::vector<int> shotFrames;   // the last frame finished before each shot
    int lastFrame = 0;
    for (const std::string& line : trace) {
        if (line.rfind("frame ", 0) == 0)
            lastFrame = std::atoi(line.c_str() + 6);
        else if (line.rfind(firedPrefix, 0) == 0)
            shotFrames.push_back(lastFrame);
    }
    ASSERT_FALSE(shotFrames.empty()) << "the copy's gun never fired";
    const float span = float(shotFrames.back() - shotFrames.front() + 1) * kHostFrame;
    const int allowed = int(span / kFastestRefire + 0.01f) + 1;
    EXPECT_LE(int(shotFrames.size()), allowed) << "over " << span << " s of the host's game time";
    EXPECT_LT(int(shotFrames.size()), kFlood / 4) << "most of the flood was dropped";
}

// A UDP port free on this machine now, for a host that must start after its joiner.
uint16_t FreePort()
{
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (socket >= 0)
        ::close(socket);
    return bound ? ntohs(address.sin_port) : 0;
}

// A session in this process answers every browse and never a JOIN. The joiner (the real
// program), told to browse it and then the host's port, finds only it and joins it; the host
// starts only then. The join times out, the joiner browses again, finds the host now, and
// reaches its lobby and the match.
TEST(LanSession, AJoinerThatASilentSessionLetTimeOutBrowsesAgainAndJoinsTheHost)
{
    LanSessionRun run;
    const uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    run.host.options["QDV_NET_PORT"] = std::to_string(port);
    run.host.options["QDV_FRAME_HASH"] = "1";
    InProcessPeer silent("Silent");
    ASSERT_TRUE(silent.side.manager.HostSession(0, 0));
    silent.side.manager.SetSessionText("Silent", "");
    silent.side.transport.RemoveListener(silent.side.manager.GetConnectionManager());
    run.peer.options["QDV_NET_BROWSE"] = "127.0.0.1:" + std::to_string(silent.side.transport.GetPort()) +
                                         ",127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(run.peer.Start(QDV_PROGRAM, LanSessionRun::WorkingFolder(run.peer)));
    ASSERT_TRUE(silent.PumpUntil(std::chrono::seconds(90), [&] {
        return !run.peer.Lines("net session: joining \"Silent\"").empty() || !run.peer.IsRunning();
    })) << run.peer.Output();
    ASSERT_TRUE(run.StartHost()) << run.host.Output();
    ASSERT_EQ(run.port, port);
    ASSERT_TRUE(silent.PumpUntil(std::chrono::seconds(120), [&] {
        return !run.peer.Lines("net session: in the lobby").empty() || !run.peer.IsRunning();
    })) << "the joiner never found the host\n" << run.Outputs();
    const std::vector<std::string> joins = run.peer.Lines("net session: joining ");
    ASSERT_GE(joins.size(), 2u);
    EXPECT_EQ(joins.front(), "\"Silent\"");
    EXPECT_EQ(joins.back(), "\"Player 1\"") << "the host's session";
    // Each join of the silent session timed out before the next join.
    const size_t silentJoins = size_t(std::count(joins.begin(), joins.end(), "\"Silent\""));
    EXPECT_EQ(run.peer.Lines("net session: the join timed out; browsing again").size(), silentJoins);
    EXPECT_TRUE(run.WaitForMatch()) << run.Outputs();
    EndAfterFrames(run, run.host, 20);
}
