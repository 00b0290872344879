#pragma once
// XNetworkManagerWin32, the program's network manager (g_pNetworkMgr): created by the
// engine's load, updated with the frame step every running frame. Over the base manager's
// sessions it runs the online leaderboard requests. A leaderboard request keeps its own state
// (7 after a user-entry request, 8 after an entries request), apart from the session state
// that IsHost and IsClient read, so a request never changes who hosts. While a request state
// is set, each update maps the leaderboards' pending kind to the status: 9 user entry, 10
// entries, 15 upload, 13 attachment upload, 14 attachment download; with nothing pending a
// leaderboard status returns to 0 and the session's statuses (3, 7) stay.
// Game thread only.

#include "net/XNetworkManager.h"

#include <cstdint>

class XNetworkLeaderboards;
struct XLeaderboardRow;
struct XPlayerStats;

class XNetworkManagerWin32 : public XNetworkManager {
public:
    enum RequestState : int { REQUEST_NONE = 0, REQUEST_USER_ENTRY = 7, REQUEST_ENTRIES = 8 };
    enum Status : uint8_t {
        STATUS_IDLE = 0,
        STATUS_USER_ENTRY = 9,
        STATUS_ENTRIES = 10,
        STATUS_SHARE = 13,
        STATUS_DOWNLOAD = 14,
        STATUS_UPLOAD = 15,
    };

    explicit XNetworkManagerWin32(XNetworkTransport* transport = nullptr) : XNetworkManager(transport) {}

    // Not owned; null: every request is refused.
    void SetLeaderboards(XNetworkLeaderboards* leaderboards) { m_pLeaderboards = leaderboards; }

    void Update(float dt) override;

    // leaderboards
    void UploadScore(int board, int value, int, const XPlayerStats& statistics, int);
    // The last upload reached its board; false without leaderboards.
    bool IsUploadCompleted() const;
    bool RequestUserEntry(int board);
    bool RequestEntries(int board, int);
    bool RequestTotalEntries(int);
    bool RequestEntriesByMode(int board, bool global, int rangeStart);
    bool RequestTotalEntriesByMode(bool global, int rangeStart);
    bool GetEntry(int index, XLeaderboardRow& out) const;
    bool GetEntrySummary(int index, XLeaderboardRow& out) const;
    int GetEntryCount() const;
    int GetBoardEntryCount() const;
    int GetFriendsEntryCount() const;
    int64_t GetUserScore() const;
    bool CancelRequest();
    void UploadAttachment(int board, const int32_t (&record)[35]);
    bool DownloadEntryAttachment(const XLeaderboardRow& entry);
    int64_t GetUserBoardScore(bool requestedBoard) const;
    bool IsBusy() const { return m_status == STATUS_USER_ENTRY || m_status == STATUS_ENTRIES; }
    // Whether the leaderboards have no request in flight, read now rather than at the last update.
    bool IsLeaderboardIdle() const;

    int GetRequestState() const { return m_requestState; }

private:
    void PollStatus();
    bool RequestBoard(int board, int subBoard, int mode, int rangeStart);

    XNetworkLeaderboards* m_pLeaderboards = nullptr;
    int m_requestState = REQUEST_NONE;
};
