#pragma once
// XResultsHud, the end-of-level screen of the campaign: it evaluates the level once when shown
// (stars, bonuses, the difficulty multiplier, awards), tallies the result line by line with
// counting numbers, cues and HUD events for its object file's logic, lets the player browse
// the results of the completed areas and offers Accept, Retry, Share and Statistics.
//
// The evaluation's arithmetic and the share program's argument list are static so that they
// can be checked on their own. A level without scab plants shows 0% (nothing to destroy is not
// a ratio). Share starts the score-posting program with an argument vector (never a shell);
// the application secret goes to the program's standard input, not its command line, where
// every local user could read it. Game thread only.

#include "core/XTimer.h"
#include "game/actors/XPlayerStats.h"
#include "hud/XHudObjectMgr.h"
#include "objects/TTrait.h"
#include "menus/XMessageScreen.h"

#include <functional>
#include <string>
#include <vector>

class XArea;
class XPlayerUser;
class XTextObject;

// What the evaluation reads besides the statistics record.
struct XResultsRules {
    bool success = false;
    bool bonusLevel = false;
    int areaIndex = -1;
    int difficulty = 0;
    float experience = 0.0f;         // the player's points now
    float experienceAtStart = 0.0f;  // at the level start
    float gameTime = 0.0f;           // seconds
    float mediumMultiplier = 2.0f;   // "Player.Difficulty.Score Mult.Medium"
    float hardMultiplier = 3.0f;     // "Player.Difficulty.Score Mult.Hard"
    XStarRules stars;
};

struct XResultsOutcome {
    int32_t scoreBeforeStars = 0;
    int32_t scoreBeforeDifficulty = 0;
    int32_t total = 0;
    int stars = 0;
    float experience = 0.0f;   // the player's points after the evaluation
    std::vector<int> awards;   // ids that progress by one
};

// The score-posting program's settings.
struct XShareSettings {
    std::string program;
    std::string applicationId;
    std::string applicationSecret;
    std::string webAddress;
    std::string pictureAddress;
};

class XResultsHud : public XHudObjectMgr {
    QDV_DECLARE_TYPE(XResultsHud, TypeId::XResultsHud)

public:
    static constexpr int kAreaIndices = 35;
    static constexpr int kRetryMessage = 24;
    static constexpr int kSuccessCue = 62, kFailureCue = 63, kLineCue = 68, kDoneCue = 64, kDoneFailedCue = 65;
    static constexpr int kPerfectChainCue = 79;

    XResultsHud();
    ~XResultsHud() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Update() override;
    void RenderHudObjs() override;
    void HandleHudEvent(int event, int argument) override;
    void OnMessageBoxResult(int kind, int button) override;
    // Evaluates the level and starts the tally.
    void ResetHud() override;
    // The evaluation and the tally's start on a record and rules (what ResetHud reads of the
    // local player, the game manager and the finished area).
    void Begin(const XResultsRules& rules, const XPlayerStats& stats);

    // the evaluation's arithmetic
    static XResultsOutcome Evaluate(XPlayerStats& stats, const XResultsRules& rules);
    static std::vector<int> EarnedAwards(const XPlayerStats& stats, const XResultsRules& rules);
    // The scab ratio as shown: rounded, but never 100 before every plant is destroyed; 0
    // for a level without plants.
    static int ScabPercent(uint32_t destroyed, uint32_t total);
    static std::string FormatLevelTime(uint32_t milliseconds);
    // The browse list: the completed areas and the finished one, in index order.
    static std::vector<int> BrowseList(const std::function<bool(int)>& completed, int finished);
    // The share program's arguments (program first); the secret is not among them.
    static std::vector<std::string> ShareArguments(const XShareSettings& settings, const std::string& message,
                                                   const std::string& caption);

    // settings and the program start (tests put a recorder in its place)
    using ShareLauncher = std::function<bool(const std::vector<std::string>& arguments, const std::string& input)>;
    static void SetShareSettings(const XShareSettings& settings);
    static void SetShareLauncher(ShareLauncher launcher);
    bool Share();

    // the controls, as the frame reads them
    void Accept();
    void Retry();
    void ShowStatistics();
    void Browse(int step);
    void Skip();

    // state
    bool IsEvaluated() const { return m_evaluated; }
    bool IsSuccess() const { return m_success; }
    int GetTallyStep() const { return m_step; }
    const XResultsOutcome& GetOutcome() const { return m_outcome; }
    const std::vector<int>& GetBrowseList() const { return m_browse; }
    int GetShownArea() const;
    bool IsLeavePending() const { return m_leavePending; }
    bool IsWaitingForSave() const { return m_waitingForSave; }
    const XPlayerStats& GetStats() const { return m_stats; }
    // Leaving a finished level: the HUDs and the player reset, the game state 3, then the
    // single leaderboard of the area (logged on) or the post-level screens. The attack results
    // leave the same way.
    static void LeaveLevel(XArea* area, bool success, bool loggedOn);
    // A retried level: the player reset with its experience at the level start, the level
    // started again.
    static void RestartLevel(float experienceAtStart);

    // The finish step of GetResultsRanking.
    void MarkEvaluated() { Finish(); }
    // The records of the other areas (the stored level records by default).
    void SetRecordSource(std::function<const XPlayerStats*(int area)> source) { m_recordSource = std::move(source); }
    // Whether the player is logged on to the leaderboards (false by default, as without Steam;
    // ResetHud reads the Steam manager).
    void SetLoggedOn(bool loggedOn) { m_loggedOn = loggedOn; }
    bool IsLoggedOn() const { return m_loggedOn; }

    // The leaderboard flow: 0 idle, 1 read the user's entries, 3 request the friends' scores,
    // 4 attach the clip, 5 wait for the friends' rows. It runs while busy; the tally starts
    // when it ends (or at once without the leaderboards).
    enum FlowStep { FLOW_IDLE = 0, FLOW_USER_ENTRY = 1, FLOW_FRIENDS = 3, FLOW_ATTACHMENT = 4, FLOW_FRIENDS_ROWS = 5 };
    int GetFlowStep() const { return m_flowStep; }
    bool IsFlowBusy() const { return m_flowBusy; }
    bool IsNewPersonalBest() const { return m_newBest; }
    bool IsFriendsBestBeaten() const { return m_friendsBeaten; }
    // Which areas count as completed (the player's flags by default).
    void SetCompletedSource(std::function<bool(int area)> source) { m_completedSource = std::move(source); }

private:
    void ShowLine(std::initializer_list<const char*> names) const;
    // The scab lines (the plants destroyed, their bonus and the best chain) of an area that
    // has no scab plants stay hidden: it cannot earn them.
    static bool IsScabLine(const char* name);
    // Whether the area's record counts scab plants and the area holds some itself.
    static bool HasScabLines(const XPlayerStats& record, int area);
    void ShowTallyLine(const char* name, bool shown) const;
    // The seconds the "Stars" object's animation of that name lasts; the line delay without one.
    float StarsAnimationLength(const char* name) const;
    void PostEvent(int argument) const;
    void Cue(int cue) const;
    void StartTally();
    void RunTally();
    void AfterStep();
    void Finish();
    void ShowAreaResults(int area, bool silent);
    void Count(const char* name, int target, bool jump) const;
    void SetPerfectChain(bool on);
    void LayOut();
    void Leave();
    void StartFlow();
    void RunFlow();
    void EndFlow();
    XArea* FinishedArea() const;
    bool IsCompleted(int area) const;
    bool StarEarned(int index) const { return index >= 0 && index < XPlayerStats::kStars && m_stats.stars[index]; }

    XTraitFloat m_cameraCycleTime;
    XTraitFloat m_lineDelay;

    XPlayerStats m_stats {};
    XResultsOutcome m_outcome;
    bool m_success = false;
    int m_areaIndex = -1;
    std::vector<int> m_browse;
    int m_browsePosition = 0;
    int m_step = -1;
    XTimer m_stepTimer;
    float m_stepDelay = 1.0f;
    bool m_evaluated = false;
    bool m_showingFinished = true;
    bool m_newBest = false;
    bool m_friendsBeaten = false;
    bool m_statisticsCreated = false;
    bool m_waitingForSave = false;
    XSaveFailureNotice m_saveNotice;
    bool m_leavePending = false;
    bool m_loggedOn = false;
    int m_flowStep = FLOW_IDLE;
    bool m_flowBusy = false;
    bool m_begun = false;
    bool m_perfectChain = false;
    float m_experienceAtStart = 0.0f;
    // The time played, which a lost level's record does not keep.
    uint32_t m_playedMs = 0;
    // The shown area has scab plants: its scab lines show.
    bool m_scabLines = true;
    int m_scabThreshold = 0, m_accuracyThreshold = 0, m_chainThreshold = 0;
    std::function<const XPlayerStats*(int area)> m_recordSource;
    std::function<bool(int area)> m_completedSource;
};

// GetResultsRanking: the stars of the player's record, the current results screen marked
// evaluated.
void RegisterResultsScriptFunctions();
