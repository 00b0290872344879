#pragma once
// XSteamLeaderboards finds, reads and writes the game's 141 leaderboards and their 140-byte
// attachments. A board is a board number (0 to 34: the scene's areas by running index; 35:
// the total board "Global") and a sub-board (the play mode: 0 campaign, 1 scab, 2 essence,
// 3 brain attack); its slot is board x 4 + sub-board. Every request sets the pending kind and
// returns it to 0 when its last answer arrives; the screens make one request at a time and
// wait for that. Answers arrive in the Steam services' callbacks, on the game thread.

#include "core/XPath.h"
#include "core/XString.h"
#include "platform/steam/SteamCallbacks.h"

#include <cstdint>

// The names of the scene's areas by running index; null past the last area.
class XLeaderboardAreas {
public:
    virtual ~XLeaderboardAreas() = default;
    virtual const char* GetAreaName(int index) const = 0;
};

// A downloaded leaderboard row, as the screens and the network manager read it.
struct XLeaderboardRow {
    uint64_t m_nSteamId = 0;
    uint64_t m_nAttachment = 0;
    char m_szName[16] = {};
    int32_t m_nGlobalRank = 0;
    int64_t m_nScore = 0;
    // Filled for campaign boards only.
    double m_fTime = 0.0;       // milliseconds
    double m_fScabRatio = 0.0;
    int32_t m_nCombo = 0;
    int32_t m_nStars = 0;
    int32_t m_nDifficulty = 0;
};

// What a campaign upload carries beside its score, in the order it is sent.
struct XLeaderboardUploadDetails {
    int32_t m_nTotalScore = 0;
    int32_t m_nTimeMs = 0;
    int32_t m_nScabRatio = 0;  // the scab-plant ratio times 10000, rounded half away from zero
    int32_t m_nCombo = 0;
    int32_t m_nStars = 0;
    int32_t m_nDifficulty = 0;
};

class XSteamLeaderboards {
public:
    enum Pending {
        PENDING_NONE = 0,
        PENDING_USER_ENTRY = 1,
        PENDING_ENTRIES = 2,
        PENDING_UPLOAD = 3,
        PENDING_SHARE = 4,
        PENDING_DOWNLOAD = 5,
        PENDING_SUMMATION = 6,
    };
    static constexpr int kBoardCount = 35;          // area boards
    static constexpr int kTotalBoard = 35;
    static constexpr int kSlotCount = 141;
    static constexpr int kMaxRows = 100;
    static constexpr int kShownRows = 12;
    static constexpr int kAttachmentBytes = 140;

    // 'areas' may be null: no board has an area then. 'userFolder' is where the summary file goes.
    explicit XSteamLeaderboards(const XLeaderboardAreas* areas);
    ~XSteamLeaderboards();
    XSteamLeaderboards(const XSteamLeaderboards&) = delete;
    XSteamLeaderboards& operator=(const XSteamLeaderboards&) = delete;

    // The board's name on Steam: the area's name, with "-S", "-E" or "-B" for the attack
    // modes; "Global" for the total board; empty for a board without an area.
    XString GetBoardName(int board, int subBoard) const;
    static int SlotOf(int board, int subBoard) { return board * 4 + subBoard; }

    // find sequences
    void FindAllBoards();
    void FindTotalBoard();

    // requests
    void UploadScore(int board, int subBoard, int value, const XLeaderboardUploadDetails& details);
    // The score of the last UploadScore reached its board (its total-board follow-up aside).
    bool IsUploadCompleted() const { return m_bUploadCompleted; }
    void RequestUserEntry(int board, int subBoard);
    void RequestEntries(int board, int subBoard, int mode, int rangeStart);
    bool ShareAttachment(int board, const int32_t (&record)[35]);
    bool DownloadAttachment(uint64_t attachment);
    bool CancelDownload();
    bool HasCloudSpace() const;

    // answers
    bool GetEntry(int index, XLeaderboardRow& out) const;
    int64_t GetUserScore() const;
    int64_t GetUserBoardScore(bool requestedBoard) const;
    int GetBoardEntryCount() const;
    int GetPendingKind() const { return m_nPendingKind; }
    int GetRowCount() const { return m_nRowCount; }
    int GetFriendsCount() const { return m_nFriendsCount; }
    bool AreBoardsReady() const { return m_bBoardsReady; }
    bool IsSumming() const { return m_bSumming; }
    uint64_t GetBoardHandle(int slot) const { return slot >= 0 && slot < kSlotCount ? m_Handles[slot] : 0; }
    const int32_t (&GetAttachmentRecord() const)[35] { return m_Attachment; }
    // The summary file "xlbd1.rpr" that says the total summation is done.
    static bool GetSummaryPath(XPath& out);

private:
    void FindNextBoard();
    // The first board from 'board' on that has an area; kBoardCount when none.
    int NextAreaBoard(int board) const;
    void OnBoardFound(const steam::LeaderboardFindResult& result, bool ioFailure);
    bool RequestBoardEntries(int board, int subBoard, int requestType, int start, int end);
    void DownloadEntries();
    void OnEntriesDownloaded(const steam::LeaderboardScoresDownloaded& result, bool ioFailure);
    void StartTotalSummation();
    bool UploadToBoard(int board, int subBoard, int score, const int32_t* details, int count);
    void OnScoreUploaded(const steam::LeaderboardScoreUploaded& result, bool ioFailure);
    void OnAttachmentShared(const steam::RemoteStorageFileShareResult& result, bool ioFailure);
    void OnAttachmentDownloaded(const steam::RemoteStorageDownloadUGCResult& result, bool ioFailure);
    void ReadEntries(uint64_t entries, int count);
    void WriteSummaryFile() const;

    // Each kind of call holds at most one pending call; a new one replaces the old.
    template <class T>
    void Await(steam::CallHandle& slot, steam::CallHandle call,
               void (XSteamLeaderboards::*handler)(const T&, bool));

    const XLeaderboardAreas* m_pAreas;
    int m_nPendingKind = PENDING_NONE;
    steam::CallHandle m_FindCall = steam::kInvalidCall;
    steam::CallHandle m_UploadCall = steam::kInvalidCall;
    steam::CallHandle m_DownloadCall = steam::kInvalidCall;
    steam::CallHandle m_ShareCall = steam::kInvalidCall;
    steam::CallHandle m_UgcCall = steam::kInvalidCall;
    uint64_t m_Handles[kSlotCount] = {};
    int m_nFindBoard = 0;
    int m_nFindSubBoard = 0;
    int m_nCurrentSlot = 0;
    int m_nCurrentSubBoard = 0;
    int m_nSummationBoard = 0;
    int64_t m_nTotal = 0;
    int m_nFriendsCount = 0;
    bool m_bSumAfterFinding = false;
    bool m_bSumming = false;
    bool m_bBoardsReady = true;
    bool m_bFindForRequest = false;
    bool m_bTotalRequest = false;
    bool m_bUploadCompleted = false;
    bool m_bFriendsRequest = false;
    int m_nRowCount = 0;
    int m_nTotalBoardValue = 0;
    int m_nRequestType = 0;
    int m_nRangeStart = 0;
    int m_nRangeEnd = 0;
    int32_t m_Attachment[35] = {};
    XLeaderboardRow m_Rows[kMaxRows];
    XLeaderboardRow m_UserEntry;       // the user's entry on the requested board
    XLeaderboardRow m_UserTotalEntry;  // and on the total board
};
