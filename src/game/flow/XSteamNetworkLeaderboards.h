#pragma once
// XSteamNetworkLeaderboards, the network manager's leaderboards over the Steam leaderboards:
// the game manager's play mode is the sub-board, and a campaign upload sends the statistics
// record's total score with its five details (level time, scab ratio x 10000, longest combo,
// stars, difficulty). The leaderboards outlive it; the game manager is the current one
// (g_pGameMgr), read at each call. Game thread only.

#include "game/flow/XSteamLeaderboards.h"
#include "net/XNetworkLeaderboards.h"

class XSteamNetworkLeaderboards final : public XNetworkLeaderboards {
public:
    explicit XSteamNetworkLeaderboards(XSteamLeaderboards& leaderboards) : m_leaderboards(leaderboards) {}

    static XLeaderboardUploadDetails MakeUploadDetails(const XPlayerStats& statistics);

    int GetPendingKind() const override { return m_leaderboards.GetPendingKind(); }
    int GetPlayMode() const override;
    void UploadScore(int board, int subBoard, int value, const XPlayerStats& statistics) override;
    bool IsUploadCompleted() const override { return m_leaderboards.IsUploadCompleted(); }
    void RequestUserEntry(int board, int subBoard) override { m_leaderboards.RequestUserEntry(board, subBoard); }
    void RequestEntries(int board, int subBoard, int mode, int rangeStart) override
    {
        m_leaderboards.RequestEntries(board, subBoard, mode, rangeStart);
    }
    bool CancelDownload() override { return m_leaderboards.CancelDownload(); }
    bool ShareAttachment(int board, const int32_t (&record)[kAttachmentInts]) override
    {
        return m_leaderboards.ShareAttachment(board, record);
    }
    bool DownloadAttachment(const XLeaderboardRow& entry) override
    {
        return m_leaderboards.DownloadAttachment(entry.m_nAttachment);
    }
    int GetEntryCount() const override { return m_leaderboards.GetRowCount(); }
    bool GetEntry(int index, XLeaderboardRow& out, bool summary) const override;
    int GetBoardEntryCount() const override { return m_leaderboards.GetBoardEntryCount(); }
    int GetFriendsCount() const override { return m_leaderboards.GetFriendsCount(); }
    int64_t GetUserScore() const override { return m_leaderboards.GetUserScore(); }
    int64_t GetUserBoardScore(bool requestedBoard) const override
    {
        return m_leaderboards.GetUserBoardScore(requestedBoard);
    }

private:
    XSteamLeaderboards& m_leaderboards;
};
