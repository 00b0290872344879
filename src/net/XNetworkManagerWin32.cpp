/*
 * Puts leaderboard requests on top of the session manager and shows their progress through the
 * same m_status the session uses. Each request goes to m_pLeaderboards, and PollStatus turns the
 * kind of work pending there into a status. Polling from Update starts once a read request has set
 * m_requestState; uploads, shares and downloads set or poll the status themselves. Without a
 * leaderboard object, requests do nothing or return false and the getters return zero or false.
 */
#include "net/XNetworkManagerWin32.h"

#include "net/XNetworkLeaderboards.h"

void XNetworkManagerWin32::Update(float dt)
{
    // Polled ahead of the base update, so whatever runs inside it already sees this frame's
    // request status.
    if (m_requestState != REQUEST_NONE)
        PollStatus();
    XNetworkManager::Update(dt);
}

void XNetworkManagerWin32::PollStatus()
{
    // A null m_pLeaderboards counts as nothing pending, so it takes the default branch.
    switch (m_pLeaderboards ? m_pLeaderboards->GetPendingKind() : XNetworkLeaderboards::PENDING_NONE) {
    case XNetworkLeaderboards::PENDING_USER_ENTRY: m_status = STATUS_USER_ENTRY; break;
    case XNetworkLeaderboards::PENDING_ENTRIES: m_status = STATUS_ENTRIES; break;
    case XNetworkLeaderboards::PENDING_UPLOAD: m_status = STATUS_UPLOAD; break;
    case XNetworkLeaderboards::PENDING_SHARE: m_status = STATUS_SHARE; break;
    case XNetworkLeaderboards::PENDING_DOWNLOAD: m_status = STATUS_DOWNLOAD; break;
    // The test relies on the enum's order: request statuses must be numbered from
    // STATUS_USER_ENTRY up, and session ones such as STATUS_STARTED (7) below it.
    default:
        // A finished request clears its own status, never the session's (lobby, started).
        if (m_status >= STATUS_USER_ENTRY)
            m_status = STATUS_IDLE;
        break;
    }
}

void XNetworkManagerWin32::UploadScore(int board, int value, int, const XPlayerStats& statistics, int)
{
    if (!m_pLeaderboards)
        return;
    m_pLeaderboards->UploadScore(board, m_pLeaderboards->GetPlayMode(), value, statistics);
    m_status = STATUS_UPLOAD;
}

bool XNetworkManagerWin32::IsUploadCompleted() const
{
    return m_pLeaderboards && m_pLeaderboards->IsUploadCompleted();
}

bool XNetworkManagerWin32::RequestUserEntry(int board)
{
    if (!m_pLeaderboards)
        return false;
    m_pLeaderboards->RequestUserEntry(board, m_pLeaderboards->GetPlayMode());
    m_requestState = REQUEST_USER_ENTRY;
    // Polled at once, so the status is current when the caller returns; RequestBoard leaves that
    // to the next Update.
    PollStatus();
    return true;
}

bool XNetworkManagerWin32::RequestBoard(int board, int subBoard, int mode, int rangeStart)
{
    if (!m_pLeaderboards)
        return false;
    m_pLeaderboards->RequestEntries(board, subBoard, mode, rangeStart);
    m_requestState = REQUEST_ENTRIES;
    return true;
}

bool XNetworkManagerWin32::RequestEntries(int board, int)
{
    // The null test must come first, because GetPlayMode is called while the arguments are built,
    // before RequestBoard makes its own check.
    return m_pLeaderboards &&
           RequestBoard(board, m_pLeaderboards->GetPlayMode(), XNetworkLeaderboards::ENTRIES_FRIENDS, 0);
}

bool XNetworkManagerWin32::RequestTotalEntries(int)
{
    return RequestBoard(XNetworkLeaderboards::kTotalBoard, 0, XNetworkLeaderboards::ENTRIES_FRIENDS, 0);
}

bool XNetworkManagerWin32::RequestEntriesByMode(int board, bool global, int rangeStart)
{
    // A start other than 0 forces the global list even when 'global' is false: (false, 0) asks
    // around the user, (false, 20) asks for global entries from 20.
    const int mode = global || rangeStart != 0 ? XNetworkLeaderboards::ENTRIES_GLOBAL
                                               : XNetworkLeaderboards::ENTRIES_AROUND_USER;
    return m_pLeaderboards && RequestBoard(board, m_pLeaderboards->GetPlayMode(), mode, rangeStart);
}

bool XNetworkManagerWin32::RequestTotalEntriesByMode(bool global, int rangeStart)
{
    const int mode = global || rangeStart != 0 ? XNetworkLeaderboards::ENTRIES_GLOBAL
                                               : XNetworkLeaderboards::ENTRIES_AROUND_USER;
    return RequestBoard(XNetworkLeaderboards::kTotalBoard, 0, mode, rangeStart);
}

bool XNetworkManagerWin32::GetEntry(int index, XLeaderboardRow& out) const
{
    // An index outside the list returns false before the leaderboards are asked, leaving 'out'
    // untouched.
    return m_pLeaderboards && index >= 0 && index < m_pLeaderboards->GetEntryCount() &&
           m_pLeaderboards->GetEntry(index, out, false);
}

bool XNetworkManagerWin32::GetEntrySummary(int index, XLeaderboardRow& out) const
{
    return m_pLeaderboards && index >= 0 && index < m_pLeaderboards->GetEntryCount() &&
           m_pLeaderboards->GetEntry(index, out, true);
}

int XNetworkManagerWin32::GetEntryCount() const
{
    return m_pLeaderboards ? m_pLeaderboards->GetEntryCount() : 0;
}

int XNetworkManagerWin32::GetBoardEntryCount() const
{
    return m_pLeaderboards ? m_pLeaderboards->GetBoardEntryCount() : 0;
}

int XNetworkManagerWin32::GetFriendsEntryCount() const
{
    return m_pLeaderboards ? m_pLeaderboards->GetFriendsCount() : 0;
}

int64_t XNetworkManagerWin32::GetUserScore() const
{
    return m_pLeaderboards ? m_pLeaderboards->GetUserScore() : 0;
}

bool XNetworkManagerWin32::CancelRequest()
{
    if (!m_pLeaderboards)
        return false;
    // True means only that leaderboards exist, not that a download was running. m_status keeps its
    // value until the next poll.
    m_pLeaderboards->CancelDownload();
    return true;
}

void XNetworkManagerWin32::UploadAttachment(int board, const int32_t (&record)[35])
{
    if (!m_pLeaderboards)
        return;
    m_pLeaderboards->ShareAttachment(board, record);
    m_status = STATUS_SHARE;
}

bool XNetworkManagerWin32::DownloadEntryAttachment(const XLeaderboardRow& entry)
{
    if (!m_pLeaderboards || !m_pLeaderboards->DownloadAttachment(entry))
        return false;
    // The screen that waits for the clip reads the download's status from now on, not from the
    // next poll; a download that could not start leaves none.
    PollStatus();
    return true;
}

bool XNetworkManagerWin32::IsLeaderboardIdle() const
{
    // Missing leaderboards count as idle, so a caller waiting for idle is not held up.
    return !m_pLeaderboards || m_pLeaderboards->GetPendingKind() == XNetworkLeaderboards::PENDING_NONE;
}

int64_t XNetworkManagerWin32::GetUserBoardScore(bool requestedBoard) const
{
    const int64_t score = m_pLeaderboards ? m_pLeaderboards->GetUserBoardScore(requestedBoard) : 0;
    // Negative scores are reported as 0, so -1 becomes 0; GetUserScore passes its value on
    // unchanged.
    return score < 0 ? 0 : score;
}
