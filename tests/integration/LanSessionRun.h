#pragma once
// Copies of the program on one machine in a LAN session over loopback UDP: a host that hosts
// at once on a port the system picks, and a peer (or two) that browses that port, joins,
// readies and enters the match level; with two peers the host starts once both are in. Each runs the sample data headless with fixed steps and a seed
// of its own; extra run options for either go in before Start. Copies may instead start at
// the front end and reach the session through the screens, as a player does. The traces of
// both are read while they run and afterwards.

#include "integration/SampleTreeLinks.h"
#include "support/ProgramProcesses.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct LanSessionRun {
    static constexpr int kFrames = 1000000;  // ended by the test, never by the count

    ProgramProcess host{kFrames};
    ProgramProcess peer{kFrames};
    std::unique_ptr<ProgramProcess> second;  // the second peer of a run with two
    int port = 0;

    explicit LanSessionRun(const char* area = "Pier", int peers = 1)
    {
        if (peers > 1)
            second = std::make_unique<ProgramProcess>(kFrames);
        for (ProgramProcess* side : Sides()) {
            side->options["QDV_START_AREA"] = area;
            side->options["QDV_NET_PORT"] = "0";
        }
        host.options["QDV_SEED"] = "1";
        host.options["QDV_NET_SESSION"] = "host";
        host.options["QDV_NET_PLAYERS"] = std::to_string(peers + 1);
        int seed = 2;
        for (ProgramProcess* side : Peers()) {
            side->options["QDV_SEED"] = std::to_string(seed++);
            side->options["QDV_NET_SESSION"] = "join";
        }
    }

    std::vector<ProgramProcess*> Peers()
    {
        std::vector<ProgramProcess*> peers{&peer};
        if (second)
            peers.push_back(second.get());
        return peers;
    }
    std::vector<ProgramProcess*> Sides()
    {
        std::vector<ProgramProcess*> sides = Peers();
        sides.insert(sides.begin(), &host);
        return sides;
    }

    // The host, then, once it hosts, the peer at its port. False when either did not start or
    // the host never hosted within the time.
    bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return StartOnceHosting("net session: hosting on port ", timeout);
    }

    // The input that takes a copy from the start menu to the LAN browser: the multiplayer entry
    // (three Downs with the start menu's boards off), then local play.
    static constexpr const char* kToTheBrowser = "10 Key RETURN\n"
                                                 "20 Key DOWN\n"
                                                 "24 Key DOWN\n"
                                                 "28 Key DOWN\n"
                                                 "40 Key RETURN\n"    // the multiplayer menu
                                                 "50 Key DOWN\n"
                                                 "54 Key DOWN\n"
                                                 "58 Key RETURN\n";   // local play: the browser

    // 'side' starts at the front end, in no session, with the start menu's boards off, and
    // with a profile of its own.
    static void FromTheMenus(ProgramProcess& side)
    {
        side.options.erase("QDV_NET_SESSION");
        side.options.erase("QDV_START_AREA");
        side.options["QDV_STEAM"] = "0";
        LinkSampleTree(std::string(QDV_SAMPLE_DIR) + "/loose", side.folder.Posix("data"), "Player");
    }
    // The folder 'side' runs in: its own links once it starts at the front end, else the tree.
    static std::string WorkingFolder(ProgramProcess& side)
    {
        const std::string own = side.folder.Posix("data");
        return std::filesystem::exists(own) ? own : std::string(QDV_SAMPLE_DIR) + "/loose";
    }

    // As Start, for a host whose script hosts from the browser.
    bool StartHostedFromTheMenus(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return StartOnceHosting("LAN session hosted on port ", timeout);
    }

    // Plays 'script' (input script lines) on 'side' from its first frame.
    static void Script(ProgramProcess& side, const std::string& script)
    {
        side.folder.WriteFile("input.txt", script);
        side.options["QDV_INPUT_SCRIPT"] = side.folder.Posix("input.txt");
    }

    // A sanitizer's report in either program's output; empty when both ran clean. The
    // sanitizer builds stop a program at its first report, so a test that reads traces only
    // would miss it.
    std::string SanitizerReports()
    {
        std::string reports;
        for (ProgramProcess* side : Sides()) {
            const std::string output = side->Output();
            for (const char* kind : {"ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "runtime error:",
                                     "ERROR: LeakSanitizer"})
                if (const size_t at = output.find(kind); at != std::string::npos)
                    reports += (side == &host ? "host: " : side == &peer ? "peer: " : "second peer: ") +
                               output.substr(at, 2000) + "\n";
        }
        return reports;
    }

    // The lines of either trace that tell of a message sent to a connection that did not
    // stand (nobody yet, or a handle that is not there); empty when there were none.
    std::vector<std::string> UnaddressedSends()
    {
        std::vector<std::string> lines;
        for (ProgramProcess* side : Sides())
            for (const std::string& line : side->Trace())
                if (line.find("bad address") != std::string::npos || line.rfind("Failed Message ID", 0) == 0)
                    lines.push_back(line);
        return lines;
    }

    // Every side's output, for a failure's message.
    std::string Outputs()
    {
        std::string all;
        for (ProgramProcess* side : Sides())
            all += (side == &host ? "host:\n" : side == &peer ? "peer:\n" : "second peer:\n") + side->Output();
        return all;
    }

    // All in the match: the host started it and each peer took the start.
    bool WaitForMatch(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        for (ProgramProcess* side : Peers())
            if (!side->WaitForLine("net session: match started", timeout))
                return false;
        return host.WaitForLine("net session: match started", timeout).has_value();
    }

    // The host alone, until it hosts; its port is then in 'port'. For a test whose peer is not
    // a copy of the program, or that starts it later.
    bool StartHost(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return StartHostUntil("net session: hosting on port ", timeout);
    }

private:
    bool StartHostUntil(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        if (!host.Start(QDV_PROGRAM, WorkingFolder(host)))
            return false;
        const std::optional<std::string> hosting = host.WaitForLine(prefix, timeout);
        if (!hosting)
            return false;
        port = std::stoi(hosting->substr(prefix.size()));
        return true;
    }

    // The host, then the peers at the port its trace line after 'prefix' gives.
    bool StartOnceHosting(const std::string& prefix, std::chrono::milliseconds timeout)
    {
        if (!StartHostUntil(prefix, timeout))
            return false;
        for (ProgramProcess* side : Peers()) {
            side->options["QDV_NET_BROWSE"] = "127.0.0.1:" + std::to_string(port);
            if (!side->Start(QDV_PROGRAM, WorkingFolder(*side)))
                return false;
        }
        return true;
    }
};
