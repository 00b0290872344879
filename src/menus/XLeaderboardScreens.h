#pragma once
// The leaderboard screens' rules: the clip record attached to a leaderboard entry (the run's
// 23 score values and the player's 12 skill levels, 35 int32 stored little-endian in 140
// bytes), the display kinds and the paging of a board's rows, the selection list's paging,
// and the texts of a row. Row names come from other players: at most 15 bytes are ever read,
// and the text is terminated whatever the back end handed over. Game thread only.

#include "core/XString.h"
#include "core/XTimer.h"
#include "game/actors/XPlayerStats.h"
#include "menus/XMenuScreen.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class XArea;
class XNetworkManagerWin32;
class XScrollBoxObject;
class XTextObject;
struct XLeaderboardRow;

struct XClipRecord {
    static constexpr int kValues = 35;
    static constexpr int kScoreValues = 23;
    static constexpr int kSkillValues = 12;
    static constexpr size_t kBytes = kValues * 4;

    int32_t values[kValues] = {};

    static XClipRecord From(const XPlayerStats& stats, const int32_t (&skillLevels)[kSkillValues]);
    void Write(uint8_t (&bytes)[kBytes]) const;
    // False, and nothing changed, for any other size than 140 bytes.
    bool Read(const uint8_t* bytes, size_t size);
    // The level record's score values replace the downloaded ones when any of them is set.
    void TakeScoresOf(const XPlayerStats& record);
};

namespace leaderboard {

enum DisplayKind { AROUND_USER = 0, ALL = 1, FRIENDS = 2 };

// A kind step: -1 turns friends into around the user and otherwise moves on; +1 the reverse.
int StepKind(int kind, int step);
const char* KindKey(int kind);
// The rows of the page from 'rangeStart' (1-based) of 'count' rows shown 'window' at a time.
int FriendsPageRows(int count, int window, int rangeStart);
int PageUpStart(int rangeStart, int window);

// The selection list's page moves: the selected and the first shown row after the move, or
// false when the move does not apply.
bool SelectionPageUp(int firstShown, int selected, int window, int& newSelected);
bool SelectionPageDown(int firstShown, int selected, int window, int rows, int& newSelected);

// At most 15 bytes of the row's name.
std::string RowName(const XLeaderboardRow& row);
// "%d:%06.3f" of a time in milliseconds.
std::string FormatMilliseconds(double milliseconds);
// The scab ratio x 100 as "%.2f".
std::string FormatScabRatio(double ratio);
// One "&" per star; nothing for 0 or fewer.
std::string StarText(int stars);

// Whether the user's run beats the friends' best among the game manager's cached rows (asked
// for before the level): the first row is another player's and 'beaten' says of its score.
bool IsFriendsBestBeaten(uint64_t user, const std::function<bool(int64_t firstScore)>& beaten);

// The game manager's cached friends' rows drawn into 'box': rank and name, then the score, or
// the time for the attack modes' boards (milliseconds).
void DrawCachedRows(XScrollBoxObject& box, bool asTimes);

}  // namespace leaderboard

// ---- the screens ---------------------------------------------------------------------------
//
// Three menu screens show the boards the network manager reads from the Steam leaderboards:
// the selection list (the total board and every area's), the total board, and one area's board
// for the play mode chosen before ("LeaderboardSP" in the campaign, "LeaderboardAttack" in the
// attack modes), which can also show the clip of a selected entry. Boards 0 to 34 are the
// areas by running index, 35 the total board. Each screen asks for the user's entry when it
// activates, then for one page of rows at a time; a finished download is handled once, and a
// 0.5 s cool-down follows before the next page or overlay request. Without the user logged on
// the boards show a total of 0 and no rows. Game thread only.

class XLeaderboardSelect : public XMenuScreen {
    QDV_DECLARE_TYPE(XLeaderboardSelect, TypeId::XLeaderboardSelect)

public:
    XLeaderboardSelect();
    ~XLeaderboardSelect() override;

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;

    // Opens the board of the selected row: 0 the total board, i the area of list entry i - 1.
    void ChooseBoard();
    // The area running indices after the total board's row.
    const std::vector<int>& GetBoards() const { return m_boards; }
    XScrollBoxObject* GetList() const;

private:
    std::vector<int> m_boards;
};

// What the overall and single boards share: the display kind, the range of rows asked for,
// the download in flight and what to do once it lands, and the cool-down.
class XLeaderboardScreenBase : public XMenuScreen {
public:
    enum DownloadAction { ACTION_NONE = 0, ACTION_SCROLL_TOP = 1, ACTION_SELECT_LAST = 2, ACTION_FIND_USER = 3 };
    static constexpr float kCoolDown = 0.5f;

    int GetDisplayKind() const { return m_kind; }
    int GetRangeStart() const { return m_rangeStart; }
    bool IsDownloadPending() const { return m_downloadPending; }
    bool IsScoreRequestPending() const { return m_scoreRequestPending; }
    XScrollBoxObject* GetBoard() const;

    void PageUp();
    void PageDown(int rows);

protected:
    // Asks for the page of rows from the range start (the user's neighbourhood for kind 0
    // with a score on the board); friends' rows come all at once.
    virtual void RequestRows(bool global, int rangeStart) = 0;
    virtual void RequestFriends() = 0;
    // The row as the screen reads it (the single board reads the details too).
    virtual bool ReadRow(int index, XLeaderboardRow& out) const = 0;

    static XNetworkManagerWin32* Network();
    static bool IsLoggedOn();
    XTextObject* Text(const char* name) const;
    void ShowTotals(int value);

    // The shared steps of Update: true while the frame ends there.
    bool RunCoolDown();
    void FinishDownload();
    // The rows of the current page (e) and of the whole list (f) as the kind counts them.
    void PageSizes(int& entries, int& pageRows) const;
    // Y, the D-pad and the shoulders on the rows; the kind steps.
    void HandleRowControls(int pressed, bool moved);
    void StepKind(int step);
    // The row count of the board and each row's cells, for RenderHudObjs.
    void DrawRows(bool campaignDetails) const;

    int m_kind = 0;
    int m_rangeStart = 1;
    int m_action = ACTION_NONE;
    bool m_downloadPending = false;
    bool m_scoreRequestPending = false;
    bool m_hasScore = false;
    XRealTimer m_coolDown;
    bool m_attackTimes = false;
};

class XGlobalLeaderboard : public XLeaderboardScreenBase {
    QDV_DECLARE_TYPE(XGlobalLeaderboard, TypeId::XGlobalLeaderboard)

public:
    XGlobalLeaderboard();
    ~XGlobalLeaderboard() override;

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;

protected:
    void RequestRows(bool global, int rangeStart) override;
    void RequestFriends() override;
    bool ReadRow(int index, XLeaderboardRow& out) const override;
};

class XSingleLeaderboardScreen : public XLeaderboardScreenBase {
    QDV_DECLARE_TYPE(XSingleLeaderboardScreen, TypeId::XSingleLeaderboardScreen)

public:
    enum Origin { FROM_RESULTS = 0, FROM_MAP = 1, FROM_LIST = 2 };
    static constexpr int kScoreTableRows = 11;

    XSingleLeaderboardScreen();
    ~XSingleLeaderboardScreen() override;

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;

    // The area, where the screen was opened from, whether it clears the scene's current area,
    // and the level's success (for the post-level screens); the caller then opens it.
    void Prepare(XArea* area, int origin, bool clearArea, bool success);
    void ShowClip(const XClipRecord& record);
    void HideClip();

    XArea* GetArea() const { return m_area; }
    int GetOrigin() const { return m_origin; }
    int GetBoardIndex() const { return m_boardIndex; }
    bool IsClipShown() const { return m_clipShown; }
    bool IsClipScorePage() const { return m_clipScorePage; }
    bool IsClipDownloadPending() const { return m_clipDownloadPending; }
    const TArray<XWString>& GetBreakdown() const { return m_breakdown; }

protected:
    void RequestRows(bool global, int rangeStart) override;
    void RequestFriends() override;
    bool ReadRow(int index, XLeaderboardRow& out) const override;

private:
    void UpdateContinue();
    void GoBack();

    XArea* m_area = nullptr;
    int m_boardIndex = -1;
    int m_origin = FROM_LIST;
    bool m_clearArea = false;
    bool m_success = false;
    bool m_clipShown = false;
    bool m_clipScorePage = true;
    bool m_clipDownloadPending = false;
    TArray<XWString> m_breakdown;
};
