#pragma once
// Two copies of the program on one machine in a LAN session over loopback UDP: a host that
// hosts at once on a port the system picks, and a peer that browses that port, joins, readies
// and enters the match level. Each runs the sample data headless with fixed steps and a seed
// of its own; extra run options for either go in before Start. The traces of both are read
// while they run and afterwards.

#include "support/ProgramProcesses.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

struct LanSessionRun {
    static constexpr int kFrames = 1000000;  // ended by the test, never by the count

    ProgramProcess host{kFrames};
    ProgramProcess peer{kFrames};
    int port = 0;

    explicit LanSessionRun(const char* area = "Pier")
    {
        for (ProgramProcess* side : {&host, &peer}) {
            side->options["QDV_START_AREA"] = area;
            side->options["QDV_NET_PORT"] = "0";
        }
        host.options["QDV_SEED"] = "1";
        host.options["QDV_NET_SESSION"] = "host";
        peer.options["QDV_SEED"] = "2";
        peer.options["QDV_NET_SESSION"] = "join";
    }

    // The host, then, once it hosts, the peer at its port. False when either did not start or
    // the host never hosted within the time.
    bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        if (!host.Start(QDV_PROGRAM, std::string(QDV_SAMPLE_DIR) + "/loose"))
            return false;
        const std::string prefix = "net session: hosting on port ";
        const std::optional<std::string> hosting = host.WaitForLine(prefix, timeout);
        if (!hosting)
            return false;
        port = std::stoi(hosting->substr(prefix.size()));
        peer.options["QDV_NET_BROWSE"] = "127.0.0.1:" + std::to_string(port);
        return peer.Start(QDV_PROGRAM, std::string(QDV_SAMPLE_DIR) + "/loose");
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
    std::string SanitizerReports() const
    {
        std::string reports;
        for (const ProgramProcess* side : {&host, &peer}) {
            const std::string output = side->Output();
            for (const char* kind : {"ERROR: AddressSanitizer", "WARNING: ThreadSanitizer", "runtime error:",
                                     "ERROR: LeakSanitizer"})
                if (const size_t at = output.find(kind); at != std::string::npos)
                    reports += (side == &host ? "host: " : "peer: ") + output.substr(at, 2000) + "\n";
        }
        return reports;
    }

    // Both in the match: the host started it and the peer took the start.
    bool WaitForMatch(std::chrono::milliseconds timeout = std::chrono::seconds(90))
    {
        return peer.WaitForLine("net session: match started", timeout) &&
               host.WaitForLine("net session: match started", timeout);
    }
};
