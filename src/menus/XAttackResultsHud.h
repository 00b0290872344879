#pragma once
// XAttackResultsHud, the end screen of the three attack modes, where the result is a time: the
// level time and its time bonus, the mode and the area, the personal best and the friends'
// times of the area's board, and browsing the other areas with a stored time in this mode.
// Accept keeps a better time as the area's best and saves the progress; Retry asks and starts
// the level again. Without the user logged on the leaderboard part stays hidden. Game thread
// only.

#include "hud/XHudObjectMgr.h"
#include "menus/XMessageScreen.h"

#include <vector>

class XArea;
class XTextObject;

class XAttackResultsHud : public XHudObjectMgr {
    QDV_DECLARE_TYPE(XAttackResultsHud, TypeId::XAttackResultsHud)

public:
    static constexpr int kAreaIndices = 35;
    static constexpr float kCameraCycleTime = 5.0f;

    // The leaderboard flow: 1 read and upload, 2 request the friends' rows, 3 wait for them.
    enum FlowStep { FLOW_IDLE = 0, FLOW_USER_ENTRY = 1, FLOW_FRIENDS = 2, FLOW_FRIENDS_ROWS = 3 };

    XAttackResultsHud();
    ~XAttackResultsHud() override;

    void Update() override;
    void RenderHudObjs() override;
    void OnMessageBoxResult(int kind, int button) override;
    void ResetHud() override;

    // The reset's steps on the level's outcome (what ResetHud reads of the game manager).
    void Begin(bool success, int areaIndex, float levelSeconds);
    void Browse(int step);
    void Accept();

    bool IsSuccess() const { return m_success; }
    int GetShownArea() const;
    const std::vector<int>& GetBrowseList() const { return m_browse; }
    int GetFlowStep() const { return m_flowStep; }
    bool IsFlowBusy() const { return m_flowBusy; }
    bool IsNewPersonalBest() const { return m_newBest; }
    bool IsFriendsBestBeaten() const { return m_friendsBeaten; }
    bool IsWaitingForSave() const { return m_waitingForSave; }
    bool IsLoggedOn() const { return m_loggedOn; }
    void SetLoggedOn(bool loggedOn) { m_loggedOn = loggedOn; }

private:
    void ShowAreaResults(int area);
    void RunFlow();
    void EndFlow();
    float StoredBestTime(int area) const;
    XArea* FinishedArea() const;

    bool m_begun = false;
    bool m_success = false;
    int m_areaIndex = -1;
    float m_levelSeconds = 0.0f;
    std::vector<int> m_browse;
    int m_browsePosition = 0;
    bool m_showingFinished = true;
    int m_flowStep = FLOW_IDLE;
    bool m_flowBusy = false;
    bool m_newBest = false;
    bool m_friendsBeaten = false;
    bool m_waitingForSave = false;
    XSaveFailureNotice m_saveNotice;
    bool m_leavePending = false;
    bool m_loggedOn = false;
    float m_experienceAtStart = 0.0f;
};
