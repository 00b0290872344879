#pragma once
// XNetworkLeaderboards, what the network manager's leaderboard operations ask of the online
// leaderboards and of the game manager (its play mode is the sub-board). The game's layer
// implements it over the Steam leaderboards; the network manager keeps the request state and
// the status the screens poll. Rows and statistics records are the game's, passed through.
// Game thread only.

#include <cstdint>

struct XLeaderboardRow;
struct XPlayerStats;

class XNetworkLeaderboards {
public:
    enum Pending : int {
        PENDING_NONE = 0,
        PENDING_USER_ENTRY = 1,
        PENDING_ENTRIES = 2,
        PENDING_UPLOAD = 3,
        PENDING_SHARE = 4,
        PENDING_DOWNLOAD = 5,
    };
    enum EntriesMode : int { ENTRIES_AROUND_USER = 0, ENTRIES_GLOBAL = 1, ENTRIES_FRIENDS = 2 };
    static constexpr int kTotalBoard = 35;
    static constexpr int kAttachmentInts = 35;

    virtual ~XNetworkLeaderboards() = default;

    virtual int GetPendingKind() const = 0;
    virtual int GetPlayMode() const = 0;

    virtual void UploadScore(int board, int subBoard, int value, const XPlayerStats& statistics) = 0;
    // Whether the last score uploaded reached its board (false while it is on its way).
    virtual bool IsUploadCompleted() const = 0;
    virtual void RequestUserEntry(int board, int subBoard) = 0;
    virtual void RequestEntries(int board, int subBoard, int mode, int rangeStart) = 0;
    virtual bool CancelDownload() = 0;
    virtual bool ShareAttachment(int board, const int32_t (&record)[kAttachmentInts]) = 0;
    virtual bool DownloadAttachment(const XLeaderboardRow& entry) = 0;

    virtual int GetEntryCount() const = 0;
    // The downloaded row; 'summary' leaves the caller's attachment handle and zeroes the five
    // detail values. False for an index outside the rows.
    virtual bool GetEntry(int index, XLeaderboardRow& out, bool summary) const = 0;
    virtual int GetBoardEntryCount() const = 0;
    virtual int GetFriendsCount() const = 0;
    virtual int64_t GetUserScore() const = 0;
    virtual int64_t GetUserBoardScore(bool requestedBoard) const = 0;
};
