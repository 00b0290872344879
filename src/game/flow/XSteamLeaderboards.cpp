/*
 * Runs the leaderboard traffic as chains of asynchronous Steam calls, in which an answer often
 * starts the next step. One chain finds the board handles one after another and can then add up
 * the user's campaign scores for the total board; the others upload scores, download rows or move
 * attachments. A request records its kind, slot and range in members, and the handlers read these
 * when the answer arrives, so a second request made in between would change what the first one's
 * answer means. Handles found once are kept by slot and used again.
 */
#include "game/flow/XSteamLeaderboards.h"

#include "game/flow/XSteamWorksMgr.h"
#include "platform/os/File.h"
#include "platform/steam/SteamServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// UploadScore sends these in the order time, scab ratio, combo, stars, difficulty, and ReadEntries
// takes them back by the same indexes; the two must change together.
constexpr int kUploadDetails = 5;
const char* const kSubBoardSuffix[4] = {"", "-S", "-E", "-B"};

} // namespace

XSteamLeaderboards::XSteamLeaderboards(const XLeaderboardAreas* areas) : m_pAreas(areas) {}

XSteamLeaderboards::~XSteamLeaderboards()
{
    // Each pending callback captures this and a reference to its slot, so none may remain after
    // the object is gone.
    for (steam::CallHandle call : {m_FindCall, m_UploadCall, m_DownloadCall, m_ShareCall, m_UgcCall})
        steam::CancelCallResult(call);
}

template <class T>
void XSteamLeaderboards::Await(steam::CallHandle& slot, steam::CallHandle call,
                               void (XSteamLeaderboards::*handler)(const T&, bool))
{
    steam::CancelCallResult(slot);
    slot = call;
    steam::SetCallResult<T>(call, [this, handler, &slot](const T& result, bool ioFailure) {
        // Cleared before the handler runs, because a handler may start the next call in the same
        // slot, as OnBoardFound does through FindNextBoard; clearing afterwards would lose the new
        // handle.
        slot = steam::kInvalidCall;
        (this->*handler)(result, ioFailure);
    });
}

XString XSteamLeaderboards::GetBoardName(int board, int subBoard) const
{
    XString name;
    if (board == kTotalBoard && subBoard == 0) {
        name = "Global";
    } else if (board >= 0 && board < kBoardCount && subBoard >= 0 && subBoard < 4 && m_pAreas) {
        if (const char* area = m_pAreas->GetAreaName(board); area && *area)
            name.Format("%s%s", area, kSubBoardSuffix[subBoard]);
    }
    return name;
}

// Starts the find chain at slot 0. IsSumming is true from here on, through the finding as well as
// the adding.
void XSteamLeaderboards::FindAllBoards()
{
    m_bSumAfterFinding = true;
    m_bSumming = true;
    m_bBoardsReady = false;
    m_bFindForRequest = false;
    m_nFindBoard = 0;
    m_nFindSubBoard = 0;
    FindNextBoard();
}

void XSteamLeaderboards::FindTotalBoard()
{
    m_bSumAfterFinding = false;
    m_bBoardsReady = false;
    m_bFindForRequest = false;
    m_nFindBoard = kTotalBoard;
    m_nFindSubBoard = 0;
    FindNextBoard();
}

// The result when no area is left is 35, which is also kTotalBoard: FindNextBoard relies on this
// to go on to "Global".
int XSteamLeaderboards::NextAreaBoard(int board) const
{
    while (board < kBoardCount && GetBoardName(board, 0).IsEmpty())
        ++board;
    return board;
}

void XSteamLeaderboards::FindNextBoard()
{
    // A board without an area has no name and no entries: the sequence goes on past it, so a
    // scene of fewer areas than boards still reaches the total board.
    if (m_nFindBoard < kBoardCount && GetBoardName(m_nFindBoard, m_nFindSubBoard).IsEmpty()) {
        m_nFindBoard = NextAreaBoard(m_nFindBoard);
        m_nFindSubBoard = 0;
    }
    const XString name = GetBoardName(m_nFindBoard, m_nFindSubBoard);
    if (name.IsEmpty())
        return;
    Await<steam::LeaderboardFindResult>(m_FindCall, steam::FindLeaderboard(name.GetText()),
                                        &XSteamLeaderboards::OnBoardFound);
    // The flag rises when the total board's find has been sent, not when its handle has arrived.
    if (m_nFindBoard == kTotalBoard && m_nFindSubBoard == 0)
        m_bBoardsReady = true;
}

void XSteamLeaderboards::OnBoardFound(const steam::LeaderboardFindResult& result, bool ioFailure)
{
    if (ioFailure || !result.found) {
        if (m_bFindForRequest) {
            m_bFindForRequest = false;
            m_nPendingKind = PENDING_NONE;
        }
        return;
    }
    if (m_bFindForRequest) {
        m_bFindForRequest = false;
        m_Handles[m_nCurrentSlot] = result.board;
        DownloadEntries();
        return;
    }
    m_Handles[SlotOf(m_nFindBoard, m_nFindSubBoard)] = result.board;
    // Goes through the four sub-boards of a board before the next one: after (34, 3) comes (35,
    // 0), the total board in slot 140; its own answer moves on to (35, 1), which ends the chain.
    if (++m_nFindSubBoard == 4) {
        m_nFindSubBoard = 0;
        ++m_nFindBoard;
    }
    if (m_nFindBoard < kTotalBoard || (m_nFindBoard == kTotalBoard && m_nFindSubBoard == 0))
        FindNextBoard();
    else if (m_bSumAfterFinding)
        StartTotalSummation();
}

// Downloads at once and returns true when the slot's handle is known; otherwise it finds the board
// first, leaves the download to OnBoardFound and returns false. The parameters go into members
// because DownloadEntries may run only after that answer. The caller sets the pending kind
// beforehand, since OnEntriesDownloaded chooses its work by it.
bool XSteamLeaderboards::RequestBoardEntries(int board, int subBoard, int requestType, int start, int end)
{
    m_bTotalRequest = board == kTotalBoard;
    m_nRequestType = requestType;
    m_nRangeStart = start;
    m_nRangeEnd = end;
    m_nCurrentSlot = SlotOf(board, subBoard);
    m_nCurrentSubBoard = subBoard;
    m_bFriendsRequest = requestType == static_cast<int>(steam::LeaderboardRequest::Friends);
    if (m_Handles[m_nCurrentSlot] != 0) {
        DownloadEntries();
        return true;
    }
    m_bFindForRequest = true;
    const XString name = GetBoardName(board, subBoard);
    const steam::CallHandle call = steam::FindLeaderboard(name.GetText());
    if (call == steam::kInvalidCall) {
        // Nothing to find (no area, or no Steam): the request ends here.
        m_bFindForRequest = false;
        m_nPendingKind = PENDING_NONE;
        return false;
    }
    Await<steam::LeaderboardFindResult>(m_FindCall, call, &XSteamLeaderboards::OnBoardFound);
    return false;
}

void XSteamLeaderboards::DownloadEntries()
{
    const steam::CallHandle call = steam::DownloadLeaderboardEntries(
        m_Handles[m_nCurrentSlot], static_cast<steam::LeaderboardRequest>(m_nRequestType), m_nRangeStart, m_nRangeEnd);
    if (call == steam::kInvalidCall) {
        m_nPendingKind = PENDING_NONE;
        return;
    }
    Await<steam::LeaderboardScoresDownloaded>(m_DownloadCall, call, &XSteamLeaderboards::OnEntriesDownloaded);
}

void XSteamLeaderboards::ReadEntries(uint64_t entries, int count)
{
    // Keeps the full number of friends although at most 100 get rows: 250 entries give a friends
    // count of 250 and 100 rows.
    if (m_bFriendsRequest)
        m_nFriendsCount = count;
    m_nRowCount = std::clamp(count, 0, m_bFriendsRequest ? kMaxRows : kShownRows);
    const bool campaign = !m_bTotalRequest && m_nCurrentSubBoard == 0;
    for (int i = 0; i < m_nRowCount; ++i) {
        steam::LeaderboardEntry entry;
        int32_t details[kUploadDetails] = {};
        XLeaderboardRow& row = m_Rows[i];
        if (!steam::GetDownloadedLeaderboardEntry(entries, i, &entry, details, m_bTotalRequest ? 0 : kUploadDetails))
            continue;
        row.m_nSteamId = entry.user;
        row.m_nAttachment = entry.file;
        row.m_nGlobalRank = entry.globalRank;
        row.m_nScore = entry.score;
        const std::string name = steam::GetFriendPersonaName(entry.user);
        std::memset(row.m_szName, 0, sizeof(row.m_szName));
        std::memcpy(row.m_szName, name.data(), std::min(name.size(), sizeof(row.m_szName) - 1));
        if (campaign && entry.detailCount == kUploadDetails) {
            row.m_fTime = details[0];
            // Undoes the scaling of the upload: 7500 becomes 0.75.
            row.m_fScabRatio = details[1] / 10000.0;
            row.m_nCombo = details[2];
            row.m_nStars = details[3];
            row.m_nDifficulty = details[4];
        }
    }
}

// Serves three kinds of request. A summation and a campaign user entry ask for a further board
// from here and leave the pending kind standing, so that the next answer returns to the same case.
void XSteamLeaderboards::OnEntriesDownloaded(const steam::LeaderboardScoresDownloaded& result, bool ioFailure)
{
    if (ioFailure) {
        m_nPendingKind = PENDING_NONE;
        return;
    }
    steam::LeaderboardEntry entry;
    switch (m_nPendingKind) {
    case PENDING_SUMMATION:
        // The range 0 to 0 around the user asks for the user's entry alone, so one row is a score,
        // and none means the user has no entry there and the board adds nothing.
        if (result.count == 1 && steam::GetDownloadedLeaderboardEntry(result.entries, 0, &entry, nullptr, 0)) {
            if (entry.score > 0)
                m_nTotal += entry.score;
        } else {
            std::fputs("No score on this leaderboard\n", stdout);
        }
        m_nSummationBoard = NextAreaBoard(m_nSummationBoard + 1);
        if (m_nSummationBoard < kBoardCount) {
            RequestBoardEntries(m_nSummationBoard, 0, static_cast<int>(steam::LeaderboardRequest::AroundUser), 0, 0);
            return;
        }
        m_bSumming = false;
        if (m_nTotal < 1)
            return;
        // Marks the upload as one to the total board, so OnScoreUploaded neither sends it there
        // again nor touches m_bUploadCompleted. Two boards of 2000000000 sum to 4000000000 and are
        // sent as 2147483647.
        m_bTotalRequest = true;
        // The total of 35 boards of 32-bit scores is kept in 64 bits; the board takes 32.
        UploadToBoard(kTotalBoard, 0, static_cast<int>(std::min<int64_t>(m_nTotal, INT32_MAX)), nullptr, 0);
        WriteSummaryFile();
        return;
    case PENDING_USER_ENTRY: {
        XLeaderboardRow& user = m_bTotalRequest ? m_UserTotalEntry : m_UserEntry;
        user = XLeaderboardRow();
        if (result.count == 1 && steam::GetDownloadedLeaderboardEntry(result.entries, 0, &entry, nullptr, 0)) {
            user.m_nSteamId = entry.user;
            user.m_nGlobalRank = entry.globalRank;
            user.m_nScore = entry.score;
        }
        // For a campaign board the first answer fills m_UserEntry and asks for the total board;
        // the second arrives with m_bTotalRequest set, fills m_UserTotalEntry and ends the
        // request. Attack modes end after one answer.
        if (m_bTotalRequest || m_nCurrentSubBoard != 0) {
            m_bTotalRequest = false;
            m_nPendingKind = PENDING_NONE;
            return;
        }
        RequestBoardEntries(kTotalBoard, 0, static_cast<int>(steam::LeaderboardRequest::AroundUser), 0, 0);
        return;
    }
    case PENDING_ENTRIES:
        ReadEntries(result.entries, result.count);
        m_nPendingKind = PENDING_NONE;
        return;
    default:
        return;
    }
}

void XSteamLeaderboards::StartTotalSummation()
{
    m_bSumming = true;
    m_nPendingKind = PENDING_SUMMATION;
    m_bTotalRequest = false;
    m_nSummationBoard = NextAreaBoard(0);
    m_nTotal = 0;
    if (m_nSummationBoard == kBoardCount) {
        m_bSumming = false;  // no area board: nothing to sum
        return;
    }
    RequestBoardEntries(m_nSummationBoard, 0, static_cast<int>(steam::LeaderboardRequest::AroundUser), 0, 0);
}

// Sends a score to a board whose handle has been found already. Unlike a download, an upload does
// not look the board up: without a handle it clears the pending kind and returns false. KeepBest
// leaves a better score on Steam in place.
bool XSteamLeaderboards::UploadToBoard(int board, int subBoard, int score, const int32_t* details, int count)
{
    const uint64_t handle = m_Handles[SlotOf(board, subBoard)];
    const steam::CallHandle call =
        handle ? steam::UploadLeaderboardScore(handle, steam::LeaderboardUpload::KeepBest, score, details, count)
               : steam::kInvalidCall;
    if (call == steam::kInvalidCall) {
        m_nPendingKind = PENDING_NONE;
        return false;
    }
    Await<steam::LeaderboardScoreUploaded>(m_UploadCall, call, &XSteamLeaderboards::OnScoreUploaded);
    return true;
}

void XSteamLeaderboards::OnScoreUploaded(const steam::LeaderboardScoreUploaded& result, bool ioFailure)
{
    m_nPendingKind = PENDING_NONE;
    if (!m_bTotalRequest)
        m_bUploadCompleted = !ioFailure && result.success;
    if (ioFailure || !result.success || m_bTotalRequest || m_nCurrentSubBoard != 0)
        return;
    // Set before the second upload, so its answer stops at the check above and leaves
    // m_bUploadCompleted as the first answer set it.
    m_bTotalRequest = true;
    m_nPendingKind = PENDING_UPLOAD;
    UploadToBoard(kTotalBoard, 0, m_nTotalBoardValue, nullptr, 0);
}

// A campaign board receives details.m_nTotalScore with the five details, and value goes to the
// total board once that has succeeded; an attack board receives value itself. For board 3,
// sub-board 0, value 90000 and a total score of 5000, slot 12 is sent 5000, then slot 140 is sent
// 90000.
void XSteamLeaderboards::UploadScore(int board, int subBoard, int value, const XLeaderboardUploadDetails& details)
{
    if (board < 0 || board > kTotalBoard || subBoard < 0 || subBoard > 3)
        return;
    m_nPendingKind = PENDING_UPLOAD;
    m_nTotalBoardValue = value;
    m_bTotalRequest = false;
    m_bUploadCompleted = false;
    m_nCurrentSlot = SlotOf(board, subBoard);
    m_nCurrentSubBoard = subBoard;
    if (subBoard == 0) {
        const int32_t sent[kUploadDetails] = {details.m_nTimeMs, details.m_nScabRatio, details.m_nCombo, details.m_nStars,
                                              details.m_nDifficulty};
        UploadToBoard(board, 0, details.m_nTotalScore, sent, kUploadDetails);
    } else {
        UploadToBoard(board, subBoard, value, nullptr, 0);
    }
}

void XSteamLeaderboards::RequestUserEntry(int board, int subBoard)
{
    if (board < 0 || board > kTotalBoard || subBoard < 0 || subBoard > 3)
        return;
    m_nPendingKind = PENDING_USER_ENTRY;
    m_bTotalRequest = false;
    RequestBoardEntries(board, subBoard, static_cast<int>(steam::LeaderboardRequest::AroundUser), 0, 0);
}

void XSteamLeaderboards::RequestEntries(int board, int subBoard, int mode, int rangeStart)
{
    if (board < 0 || board > kTotalBoard || subBoard < 0 || subBoard > 3)
        return;
    m_nPendingKind = PENDING_ENTRIES;
    switch (mode) {
    case 0:
        // Six places above the user to five below make 12 rows, the kShownRows that ReadEntries
        // keeps.
        RequestBoardEntries(board, subBoard, static_cast<int>(steam::LeaderboardRequest::AroundUser), -6, 5);
        break;
    case 1:
        RequestBoardEntries(board, subBoard, static_cast<int>(steam::LeaderboardRequest::Global), rangeStart,
                            rangeStart + kShownRows - 1);
        break;
    default:
        RequestBoardEntries(board, subBoard, static_cast<int>(steam::LeaderboardRequest::Friends), 0, 0);
        break;
    }
}

// Writes the record to the user's Steam storage, shares that file and leaves it to
// OnAttachmentShared to attach it to the campaign board. A false return leaves the pending kind
// untouched.
bool XSteamLeaderboards::ShareAttachment(int board, const int32_t (&record)[35])
{
    if (board < 0 || board >= kBoardCount || !m_pAreas)
        return false;
    const char* area = m_pAreas->GetAreaName(board);
    if (!area || !*area)
        return false;
    // The remote name is a key inside the Steam store, never a path on this machine.
    XString name;
    name.Format("%s\\%s", area, "clip.dat");
    unsigned char bytes[kAttachmentBytes];
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01,
    // which OnAttachmentDownloaded puts together again.
    for (int i = 0; i < 35; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(static_cast<uint32_t>(record[i]) >> (8 * b));
    if (!steam::FileWrite(name.GetText(), bytes, kAttachmentBytes))
        return false;
    const steam::CallHandle call = steam::FileShare(name.GetText());
    if (call == steam::kInvalidCall)
        return false;
    m_nCurrentSlot = SlotOf(board, 0);
    Await<steam::RemoteStorageFileShareResult>(m_ShareCall, call, &XSteamLeaderboards::OnAttachmentShared);
    m_nPendingKind = PENDING_SHARE;
    return true;
}

void XSteamLeaderboards::OnAttachmentShared(const steam::RemoteStorageFileShareResult& result, bool ioFailure)
{
    m_nPendingKind = PENDING_NONE;
    if (!ioFailure && result.result == steam::kResultOK && m_Handles[m_nCurrentSlot] != 0)
        steam::AttachLeaderboardUGC(m_Handles[m_nCurrentSlot], result.file);
}

bool XSteamLeaderboards::DownloadAttachment(uint64_t attachment)
{
    m_nPendingKind = PENDING_DOWNLOAD;
    const steam::CallHandle call = steam::UGCDownload(attachment);
    if (call == steam::kInvalidCall) {
        m_nPendingKind = PENDING_NONE;
        return true;
    }
    Await<steam::RemoteStorageDownloadUGCResult>(m_UgcCall, call, &XSteamLeaderboards::OnAttachmentDownloaded);
    return true;
}

void XSteamLeaderboards::OnAttachmentDownloaded(const steam::RemoteStorageDownloadUGCResult& result, bool ioFailure)
{
    m_nPendingKind = PENDING_NONE;
    if (ioFailure || result.result != steam::kResultOK)
        return;
    unsigned char bytes[kAttachmentBytes];
    // The read alone would accept the first 140 bytes of a longer file, so the reported size must
    // match too. On a mismatch m_Attachment keeps its earlier record.
    if (steam::UGCRead(result.file, bytes, kAttachmentBytes, 0) != kAttachmentBytes ||
        result.size != kAttachmentBytes)
        return;
    for (int i = 0; i < 35; ++i) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        m_Attachment[i] = static_cast<int32_t>(value);
    }
}

bool XSteamLeaderboards::CancelDownload()
{
    steam::CancelCallResult(m_DownloadCall);
    m_DownloadCall = steam::kInvalidCall;
    return true;
}

bool XSteamLeaderboards::HasCloudSpace() const
{
    uint64_t total = 0;
    uint64_t available = 0;
    // Strictly more than the record's size is asked for: 140 free bytes are refused, 141 are
    // enough.
    return steam::GetQuota(&total, &available) && available > kAttachmentBytes;
}

bool XSteamLeaderboards::GetEntry(int index, XLeaderboardRow& out) const
{
    if (index < 0 || index >= m_nRowCount)
        return false;
    out = m_Rows[index];
    return true;
}

// Looks only in the rows now held, so 0 means either a score of 0 or that the user is not among
// them.
int64_t XSteamLeaderboards::GetUserScore() const
{
    const uint64_t user = steam::GetSteamID();
    for (int i = 0; i < m_nRowCount; ++i)
        if (m_Rows[i].m_nSteamId == user)
            return m_Rows[i].m_nScore;
    return 0;
}

int64_t XSteamLeaderboards::GetUserBoardScore(bool requestedBoard) const
{
    const int64_t score = requestedBoard ? m_UserEntry.m_nScore : m_UserTotalEntry.m_nScore;
    return score < 0 ? 0 : score;
}

int XSteamLeaderboards::GetBoardEntryCount() const
{
    return steam::GetLeaderboardEntryCount(m_Handles[m_nCurrentSlot]);
}

bool XSteamLeaderboards::GetSummaryPath(XPath& out)
{
    return XSteamWorksMgr::GetUserFolder(out) && out.Append("\\xlbd1.rpr");
}

void XSteamLeaderboards::WriteSummaryFile() const
{
    XPath path;
    if (!GetSummaryPath(path))
        return;
    const unsigned char one[4] = {1, 0, 0, 0};
    os::FileHandle file = os::OpenFile(path.GetText(), os::FileMode::Replace);
    if (file == os::kInvalidFile)
        return;
    // The write is an argument, so it is done before CloseFile runs, and its result is handed
    // over.
    os::CloseFile(file, os::WriteFile(file, one, sizeof(one)));
}
