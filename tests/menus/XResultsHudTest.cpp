/*
 * Tests the results shown at a level's end, from the arithmetic to the HUD that presents it. The
 * first tests call the static functions of XResultsHud with plain statistics and rules; the
 * fixture tests drive a live HUD through Begin, frames of game time and counter events. A line of
 * the tally that counts holds the next one back until its counter reports completion, so the tests
 * alternate completion events with calls to Run. The share launcher, the leaderboards and the menu
 * host are replaced by recorders, and the tests check the calls and the order that these note
 * down.
 */
#include "MenuTestSupport.h"

#include "anim/XAnimSequence.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "menus/XResultsHud.h"
#include "net/XNetworkLeaderboards.h"
#include "net/XNetworkManagerWin32.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace hudtest;
using namespace menutest;

namespace {

// A won level on fixed counters: 9 of 10 scab plants, 8 hits of 10 shots, a chain of 4, 10000
// points, 100 s on a par time of 120 s.
XPlayerStats WonLevel()
{
    // Zeroed first, so what is not set here, such as timesDamaged, counts as none. The 100 s and
    // the par time are not part of the statistics; they come from Rules.
    XPlayerStats stats {};
    stats.trackedCount[TRACKING_GROUP_SCAB_PLANT] = 9;
    stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 10;
    stats.shotsFired[0] = 10;
    stats.shotsHit[0] = 8;
    stats.longestCombo = 4;
    stats.totalScore = 10000;
    return stats;
}

XResultsRules Rules(bool success, int difficulty)
{
    // The experience carries a fraction on purpose: 150.4 is reported as 150, and the gain over
    // the starting 100 as 50.
    XResultsRules rules;
    rules.success = success;
    rules.difficulty = difficulty;
    rules.areaIndex = 22;
    rules.gameTime = 100.0f;
    rules.experience = 150.4f;
    rules.experienceAtStart = 100.0f;
    rules.stars.parTimeSeconds = 120;
    rules.stars.timeBonusPoints = 100000;
    const int32_t points[5] = {1000, 2000, 3000, 4000, 5000};
    std::copy(points, points + 5, rules.stars.starBonusPoints);
    return rules;
}

// The results HUD, noting the custom events that reach it.
class RecordingResults : public XResultsHud {
public:
    // The event is passed on to the base class after it is noted; without that the tally would
    // never hear that a counter completed.
    void HandleHudEvent(int event, int argument) override
    {
        if (event == HUD_EVENT_CUSTOM_SCRIPT)
            custom.push_back(argument);
        XResultsHud::HandleHudEvent(event, argument);
    }
    std::vector<int> custom;
};

// The stars' HUD object: its model's "4" animation takes 3 s at speed 1.5, and it notes what
// it is asked to play or stop.
class RecordingStars : public XHudObject {
public:
    // The sequence lasts 3 / 1.5 = 2 s of play. It is named after the number of stars it shows, so
    // it is the one asked for when a level earns four.
    RecordingStars()
    {
        auto* four = new XAnimSequence();
        four->SetSequenceName("4");
        four->SetDuration(3.0f);
        four->SetSpeed(1.5f);
        mesh.GetShared().AddAnimSequence(four);
    }
    XMeshObject* GetMeshObject() const override { return const_cast<XMeshObject*>(&mesh); }
    bool PlayAnimation(const char* name) override
    {
        calls.push_back(std::string("play ") + name);
        return true;
    }
    void StopAllAnimations() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
    XMeshObject mesh;
};

// Boards that answer at once: no best score yet, and an upload that reaches its board or not.
class InstantBoards : public XNetworkLeaderboards {
public:
    // With nothing ever pending, a request counts as answered as soon as it is made, so the flow
    // can move on at the next frame.
    int GetPendingKind() const override { return PENDING_NONE; }
    int GetPlayMode() const override { return 0; }
    void UploadScore(int, int, int, const XPlayerStats&) override { calls.push_back("upload"); }
    bool IsUploadCompleted() const override { return uploadCompleted; }
    void RequestUserEntry(int, int) override { calls.push_back("user"); }
    void RequestEntries(int, int, int, int) override { calls.push_back("entries"); }
    bool CancelDownload() override { return true; }
    bool ShareAttachment(int, const int32_t (&)[kAttachmentInts]) override
    {
        calls.push_back("attachment");
        return true;
    }
    bool DownloadAttachment(const XLeaderboardRow&) override { return false; }
    int GetEntryCount() const override { return 0; }
    bool GetEntry(int, XLeaderboardRow&, bool) const override { return false; }
    int GetBoardEntryCount() const override { return 0; }
    int GetFriendsCount() const override { return 0; }
    // A best score of 0 makes the total of the won level a new best, which is what leads to an
    // upload.
    int64_t GetUserScore() const override { return 0; }
    int64_t GetUserBoardScore(bool) const override { return 0; }

    bool uploadCompleted = true;
    std::vector<std::string> calls;
};

}  // namespace

TEST(ResultsEvaluation, WonAndLostLevelsOnEachDifficulty)
{
    // Won: time rating (240 - 100) / 240 gives 58333, scab 0.9 x 30000 = 27000, accuracy
    // 0.8 x 30000 = 24000; stars 1, 2, 4 and 5 (the scab star needs more than 0.9) give
    // 1000 + 2000 + 3000 + 4000; 10000 + 58333 + 27000 + 24000 + 10000 = 129333.
    struct Case {
        // The total is the sum before difficulty times difficulty + 1: 129333 x 2 = 258666 on 1
        // and 129333 x 3 = 387999 on 2. A lost level gets no bonuses, so only its 10000 points are
        // multiplied.
        bool success;
        int difficulty;
        int32_t beforeDifficulty;
        int32_t total;
        int stars;
    } cases[] = {
        {true, 0, 129333, 129333, 4},
        {true, 1, 129333, 258666, 4},
        {true, 2, 129333, 387999, 4},
        {false, 0, 10000, 10000, 0},
        {false, 1, 10000, 20000, 0},
        {false, 2, 10000, 30000, 0},
    };
    for (const Case& c : cases) {
        // Evaluate writes the bonuses and the new total back into the statistics, so each case
        // needs a fresh set; a reused one would start from a score already multiplied.
        XPlayerStats stats = WonLevel();
        const XResultsOutcome out = XResultsHud::Evaluate(stats, Rules(c.success, c.difficulty));
        EXPECT_EQ(out.scoreBeforeStars, 10000);
        EXPECT_EQ(out.scoreBeforeDifficulty, c.beforeDifficulty) << c.success << c.difficulty;
        EXPECT_EQ(out.total, c.total) << c.success << c.difficulty;
        EXPECT_EQ(stats.totalScore, c.total);
        EXPECT_EQ(out.stars, c.stars);
        EXPECT_EQ(stats.difficulty, c.difficulty);
        if (c.success) {
            EXPECT_EQ(stats.timeBonus, 58333);
            EXPECT_EQ(stats.scabBonus, 27000);
            EXPECT_EQ(stats.accuracyBonus, 24000);
            EXPECT_EQ(stats.scores[SCORE_CATEGORY_STAR_BONUS], 10000);
            // The 100 s of game time are stored as milliseconds, and only for a win; a lost level
            // keeps 0 here.
            EXPECT_EQ(stats.levelTimeMs, 100000u);
            EXPECT_EQ(stats.xpGained, 50);
            EXPECT_FLOAT_EQ(out.experience, 150.0f);
            // Area 22 without a hit taken: awards 8 and 24.
            EXPECT_EQ(out.awards, (std::vector<int>{8, 24}));
        } else {
            EXPECT_EQ(stats.timeBonus, 0);
            EXPECT_EQ(stats.levelTimeMs, 0u);
            EXPECT_TRUE(out.awards.empty());
        }
    }
}

// The awards are returned as a list of ids in ascending order. The same statistics and rules are
// altered step by step, so each check builds on the changes made before it.
TEST(ResultsEvaluation, AwardConditions)
{
    XResultsRules rules = Rules(true, 0);
    XPlayerStats stats {};
    stats.shotsFired[5] = 20;
    stats.shotsHit[5] = 19;
    stats.timesDamaged = 1;
    stats.scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] = 25001;
    stats.scores[SCORE_CATEGORY_ESSENCE_COMPLETE] = 25001;
    stats.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] = 25001;
    rules.areaIndex = 3;
    EXPECT_EQ(XResultsHud::EarnedAwards(stats, rules), (std::vector<int>{26, 27, 28, 35}));
    // The bonus flag drops all but award 28 from the list. It stays set for the last check, where
    // the score has gone from 25001 to 25000 and the area from 3 to 0, and no award is left.
    rules.bonusLevel = true;
    EXPECT_EQ(XResultsHud::EarnedAwards(stats, rules), (std::vector<int>{28}));
    stats.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] = 25000;
    rules.areaIndex = 0;
    EXPECT_TRUE(XResultsHud::EarnedAwards(stats, rules).empty());
}

TEST(ResultsEvaluation, ScabPercentAndTimeTexts)
{
    // 100 is shown only when everything is destroyed: 996 of 1000 is 99.6 percent but shows 99. A
    // total of 0 gives 0 even with 5 destroyed, so an area without plants cannot cause a division
    // by zero.
    struct Case {
        uint32_t destroyed, total;
        int shown;
    } cases[] = {{996, 1000, 99}, {1000, 1000, 100}, {995, 1000, 99}, {994, 1000, 99}, {0, 0, 0}, {5, 0, 0},
                 {1, 3, 33}, {0, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(XResultsHud::ScabPercent(c.destroyed, c.total), c.shown) << c.destroyed << "/" << c.total;
    // Times round to the nearest second and the seconds take two digits: 75500 ms is 75.5 s, which
    // becomes 76 s or 1:16.
    EXPECT_EQ(XResultsHud::FormatLevelTime(75500), "1:16");
    EXPECT_EQ(XResultsHud::FormatLevelTime(65000), "1:05");
    EXPECT_EQ(XResultsHud::FormatLevelTime(0), "0:00");
}

TEST(ResultsShare, EachArgumentIsItsOwnElementAndTheSecretIsNotAmongThem)
{
    XShareSettings settings{"poster", "123456789012345", "0123456789abcdef0123456789abcdef", "https://example.test/",
                            "https://example.test/75.png"};
    // The quotes and the apostrophes must come through unchanged, since each text is a whole
    // element of the list and needs no escaping. The order is fixed: program, application id,
    // message, link, game name, user text, picture.
    const auto arguments = XResultsHud::ShareArguments(settings, "I scored 1,000 on O'Brien's \"Dock\"", "It's me");
    EXPECT_EQ(arguments, (std::vector<std::string>{"poster", "123456789012345", "I scored 1,000 on O'Brien's \"Dock\"",
                                                   "https://example.test/", "Kelsu", "It's me",
                                                   "https://example.test/75.png"}));
    // Searches inside every argument rather than comparing whole ones, so the secret would also be
    // found embedded in a longer text.
    for (const std::string& argument : arguments)
        EXPECT_EQ(argument.find(settings.applicationSecret), std::string::npos);
}

// Holds one active HUD with the named text children that the tests read. Tests may add further
// children, such as the stars or the extra labels, as long as they do so before Begin.
class ResultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        hud = world.AddHud(new RecordingResults());
        hud->SetName("ResultsHud");
        hud->SetActive(true);   // as the interface makes it when current
        // Both sources read the fixture's fields when they are called, so a test can set
        // otherCompleted or otherRecord after SetUp. At -1 no other area counts as completed.
        hud->SetCompletedSource([this](int area) { return area == otherCompleted; });
        hud->SetRecordSource([this](int) { return &otherRecord; });
        for (const char* name : {"Left", "Right", "Retry", "Accept", "Share", "AreaStatus", "Scab", "Time"})
            Add<XTextObject>(name);
        hud->Activate();
        // Notes the arguments and the input instead of starting a program, and returns true so
        // that Share reports success.
        XResultsHud::SetShareLauncher([this](const std::vector<std::string>& arguments, const std::string& input) {
            launched.push_back(arguments);
            inputs.push_back(input);
            return true;
        });
    }
    void TearDown() override
    {
        // The launcher and the settings are static and outlive the fixture. The launcher captures
        // this, so leaving it set would keep a pointer to a destroyed test, and leftover settings
        // would break the test that expects sharing to fail without a program.
        XResultsHud::SetShareLauncher(nullptr);
        XResultsHud::SetShareSettings({});
    }
    template <class T>
    T* Add(const char* name)
    {
        auto* child = new T();
        child->SetName(name);
        hud->AddChild(child);
        return child;
    }
    // The name must belong to a child that was added, as the result of the search is used without
    // a check.
    bool Shown(const char* name) { return hud->FindObject(name, 0, TypeId::XSceneObject)->IsVisible(); }
    std::string Text(const char* name)
    {
        std::string out;
        // Each character is narrowed to one byte, which is enough for the digits, colons and
        // percent signs compared here. A null text gives an empty string.
        for (const char16_t* c = XCast<XTextObject>(hud->FindObject(name, 0, TypeId::XSceneObject))->GetText(); c && *c; ++c)
            out.push_back(char(*c));
        return out;
    }
    // Frames of 'seconds' each until 'count' have run.
    void Run(int count, float seconds = 0.25f)
    {
        // The HUD updates before the clock advances, so the first frame sees no new time. Five
        // frames of 0.25 s therefore let the HUD see 1 s pass, one line delay, and nine let it see
        // 2 s.
        for (int i = 0; i < count; ++i) {
            hud->Update();
            world.Advance(seconds);
        }
    }

    MenuWorld world;
    RecordingResults* hud = nullptr;
    int otherCompleted = -1;
    XPlayerStats otherRecord {};
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> inputs;
};

TEST_F(ResultsTest, TheTallyPostsItsEventsInOrderAsTheCountersComplete)
{
    hud->Begin(Rules(true, 1), WonLevel());
    EXPECT_EQ(hud->GetTallyStep(), 0);
    Run(8);   // the step timer waits for the score counter
    EXPECT_EQ(hud->GetTallyStep(), 0);
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    Run(5);   // step 0 after its delay, then step 1 after another
    EXPECT_EQ(hud->GetTallyStep(), 1);
    Run(4);
    EXPECT_EQ(hud->GetTallyStep(), 2);   // the time bonus counts: the timer waits
    Run(8);
    EXPECT_EQ(hud->GetTallyStep(), 2);
    // Counters 2 to 5 belong to the time bonus, the scab bonus, the accuracy bonus and the chain.
    // Each must complete before the delay towards the next line can run out, so every event is
    // followed by more than one line delay.
    for (int counter : {2, 3, 4, 5}) {
        hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, counter);
        Run(5);
    }
    Run(5);
    // Step 5 (stars) and step 6 (star bonus) have run; the score counts.
    EXPECT_EQ(hud->GetTallyStep(), 7);
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);   // the star bonus counted
    Run(10);
    EXPECT_EQ(hud->GetTallyStep(), 8);                     // medium: a second count
    EXPECT_FALSE(hud->IsEvaluated());
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    EXPECT_TRUE(hud->IsEvaluated());
    // Events 61 and 63 come with the second count for the difficulty; the easy run further down
    // ends with 60.
    EXPECT_EQ(hud->custom, (std::vector<int>{55, 56, 60, 61, 63}));
    EXPECT_EQ(hud->GetOutcome().total, 258666);
}

// The stars' line starts its animation afresh and holds the tally for the animation's length
// and a tenth of a second, not for the line delay.
TEST_F(ResultsTest, TheStarsLineWaitsForItsAnimation)
{
    auto* stars = Add<RecordingStars>("Stars");
    hud->Begin(Rules(true, 0), WonLevel());   // four stars
    stars->calls.clear();                      // the stars at rest until their line
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    Run(9);
    for (int counter : {2, 3, 4, 5}) {
        hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, counter);
        // Small frames, stopped as soon as the stars' line has run, so that the wait measured
        // below starts within one frame of the animation. For the earlier counters all 20 frames
        // pass, 2 s, which is enough for the next line.
        for (int frame = 0; frame < 20 && hud->GetTallyStep() < 6; ++frame)
            Run(1, 0.1f);
    }
    ASSERT_EQ(hud->GetTallyStep(), 6);
    EXPECT_EQ(stars->calls, (std::vector<std::string>{"stop", "play 4"}));
    Run(20, 0.1f);   // 2 s: the line delay (1 s) is long past
    EXPECT_EQ(hud->GetTallyStep(), 6);
    // The hold is 3 / 1.5 + 0.1 = 2.1 s. The 20 frames above bring the HUD to 2.0 s after the
    // stars' line, just short of it, and these two take it past.
    Run(2, 0.1f);
    EXPECT_EQ(hud->GetTallyStep(), 7);
}

// Difficulty 0 multiplies by one, so there is no second count: completing the score in step 7
// finishes the tally at once, without passing through step 8.
TEST_F(ResultsTest, OnEasyTheTallyFinishesWhenTheScoreCompletesInStepSeven)
{
    hud->Begin(Rules(true, 0), WonLevel());
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    Run(9);
    for (int counter : {2, 3, 4, 5}) {
        hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, counter);
        Run(5);
    }
    Run(5);
    ASSERT_EQ(hud->GetTallyStep(), 7);
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    EXPECT_TRUE(hud->IsEvaluated());
    EXPECT_EQ(hud->custom, (std::vector<int>{55, 56, 60}));
}

// With no stars to show, the line after the chain is step 6 instead of step 5, and none of the
// custom events is posted. The scab share is still shown from the statistics: 9 of 10 gives 90%.
TEST_F(ResultsTest, ALostLevelSkipsTheStarsAndShowsItsStatus)
{
    hud->Begin(Rules(false, 0), WonLevel());
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    Run(9);
    for (int counter : {2, 3, 4}) {
        hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, counter);
        Run(5);
    }
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 5);
    Run(5);
    EXPECT_EQ(hud->GetTallyStep(), 7);   // 4 went to 6
    EXPECT_EQ(hud->custom, std::vector<int>{});
    EXPECT_EQ(XCast<XTextObject>(hud->FindObject("AreaStatus", 0, TypeId::XSceneObject))->GetStringId(), std::string("res_time_failed"));
    EXPECT_EQ(Text("Scab"), "90%");
}

TEST_F(ResultsTest, NotLoggedOnRetryIsAlwaysShownAndOneAreaHidesTheArrows)
{
    hud->Begin(Rules(true, 0), WonLevel());
    // One frame lets Update set the visibility and the captions. The same control reads as skip
    // while the tally runs and as accept once it is over.
    Run(1);
    EXPECT_TRUE(Shown("Retry"));
    EXPECT_FALSE(Shown("Left"));
    EXPECT_EQ(XCast<XTextObject>(hud->FindObject("Accept", 0, TypeId::XSceneObject))->GetStringId(), std::string("res_skip"));
    hud->Skip();
    Run(1);
    EXPECT_TRUE(hud->IsEvaluated());
    EXPECT_EQ(hud->GetTallyStep(), 8);
    // The area just played is always in this list after a win, even when the source names no
    // other. With a single entry there is nothing to browse to, so both arrows stay hidden.
    EXPECT_EQ(hud->GetBrowseList(), std::vector<int>{22});
    EXPECT_FALSE(Shown("Left"));
    EXPECT_FALSE(Shown("Right"));
    EXPECT_TRUE(Shown("Retry"));
    EXPECT_TRUE(Shown("Share"));
    EXPECT_EQ(XCast<XTextObject>(hud->FindObject("Accept", 0, TypeId::XSceneObject))->GetStringId(), std::string("res_accept"));
}

TEST_F(ResultsTest, BrowsingWrapsOverTheCompletedAreas)
{
    otherCompleted = 4;
    otherRecord.levelTimeMs = 65000;
    hud->Begin(Rules(true, 0), WonLevel());
    hud->Skip();
    Run(1);
    // The list is in area order, not in order of play, yet the area just played is the one shown
    // first.
    EXPECT_EQ(hud->GetBrowseList(), (std::vector<int>{4, 22}));
    EXPECT_TRUE(Shown("Left"));
    EXPECT_EQ(hud->GetShownArea(), 22);
    hud->Browse(-1);   // next, past the last: the first
    EXPECT_EQ(hud->GetShownArea(), 4);
    // The time comes from the other area's record, 65000 ms, and is written by Browse itself. The
    // visibility of Share follows only at the next frame, hence the Run below; it is hidden for an
    // area other than the one just played.
    EXPECT_EQ(Text("Time"), "1:05");
    Run(1);
    EXPECT_FALSE(Shown("Share"));
    hud->Browse(+1);   // previous, before the first: the last
    EXPECT_EQ(hud->GetShownArea(), 22);
}

// Sharing needs settings that name a program, so the first call fails and launches nothing. Once
// they are set, the seven arguments go to the launcher, while the secret travels apart from them
// as one line of input ending in a newline.
TEST_F(ResultsTest, ShareHandsTheSecretOnStandardInput)
{
    hud->Begin(Rules(true, 0), WonLevel());
    EXPECT_FALSE(hud->Share());   // no program set
    XResultsHud::SetShareSettings({"poster", "123456789012345", "0123456789abcdef0123456789abcdef", "https://w/",
                                   "https://p/"});
    EXPECT_TRUE(hud->Share());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].size(), 7u);
    EXPECT_EQ(launched[0][0], "poster");
    EXPECT_EQ(launched[0][4], "Kelsu");
    EXPECT_EQ(inputs[0], "0123456789abcdef0123456789abcdef\n");
}

// The test answers the message box directly: 0 is no and leaves the level alone, 1 is yes and asks
// the host for one reset.
TEST_F(ResultsTest, RetryAsksAndAnswerYesRestarts)
{
    hud->Begin(Rules(false, 0), WonLevel());
    hud->OnMessageBoxResult(XResultsHud::kRetryMessage, 0);
    EXPECT_EQ(world.menuHost.retryResets, 0);
    hud->OnMessageBoxResult(XResultsHud::kRetryMessage, 1);
    EXPECT_EQ(world.menuHost.retryResets, 1);
}

// Leaving waits for the save. Accept starts it at once; with two save steps the first frame still
// waits, the second ends the wait and marks the leave as pending, and the third carries it out.
TEST_F(ResultsTest, AcceptOnAWinSavesThenLeaves)
{
    hud->Begin(Rules(true, 0), WonLevel());
    hud->Skip();
    world.menuHost.saveSteps = 2;
    hud->Accept();
    EXPECT_EQ(world.menuHost.progressSaves, 1);
    EXPECT_TRUE(hud->IsWaitingForSave());
    Run(1);
    EXPECT_TRUE(hud->IsWaitingForSave());
    Run(1);
    EXPECT_FALSE(hud->IsWaitingForSave());
    EXPECT_TRUE(hud->IsLeavePending());
    Run(1);
    EXPECT_FALSE(hud->IsLeavePending());
}

// Uses a plain world rather than the fixture, whose SetUp activates the HUD and would hide what is
// tested here. The button press is put into the control state before Update, so the HUD would act
// on it if it listened.
TEST(ResultsScreen, StaysHiddenAndIdleUntilALevelEndShowsIt)
{
    MenuWorld world;
    auto* hud = world.AddHud(new XResultsHud());
    EXPECT_FALSE(hud->IsDisplayed());
    EXPECT_FALSE(hud->IsActive());
    // Before a level's end no control reaches it.
    world.controls->GetGlobalState().controlEvent = XGAMEPAD_CONTROL_A;
    hud->Update();
    EXPECT_FALSE(hud->IsEvaluated());
    EXPECT_FALSE(hud->IsWaitingForSave());
}

// A lost level shows the time it was played for; an area without scab plants shows no scab
// lines, in the tally (which goes on without their counters) or skipped.
TEST_F(ResultsTest, ALostLevelShowsItsTimeAndAnAreaWithoutScabPlantsHidesItsScabLines)
{
    for (const char* name : {"ScabLabel", "ComboLabel", "AccuracyLabel"})
        Add<XTextObject>(name);
    // The chain of 4 stays in the statistics, which shows that the combo line is hidden for lack
    // of plants and not for lack of a chain.
    XPlayerStats noScabs = WonLevel();
    noScabs.trackedCount[TRACKING_GROUP_SCAB_PLANT] = 0;
    noScabs.trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 0;
    XResultsRules lost = Rules(false, 0);
    lost.gameTime = 31.4f;
    hud->Begin(lost, noScabs);
    // A lost level leaves levelTimeMs at 0, so the text has to come from the game time: 31.4 s
    // rounds to 0:31.
    EXPECT_EQ(Text("Time"), "0:31");
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 1);
    Run(9);
    ASSERT_EQ(hud->GetTallyStep(), 2);
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 2);   // the time bonus counted
    Run(9);
    EXPECT_EQ(hud->GetTallyStep(), 4);                     // the scab line passed at once
    hud->HandleHudEvent(HUD_EVENT_COUNTER_COMPLETE, 4);   // the accuracy bonus counted
    Run(9);
    EXPECT_EQ(hud->GetTallyStep(), 7);                     // no chain to count either
    for (const char* name : {"Scab", "ScabLabel", "ComboLabel"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(Shown("AccuracyLabel"));
    hud->Skip();
    EXPECT_FALSE(Shown("Scab"));
    EXPECT_TRUE(Shown("Time"));

    // The same lines show for an area with scab plants.
    hud->Begin(Rules(true, 0), WonLevel());
    hud->Skip();
    for (const char* name : {"Scab", "ScabLabel", "ComboLabel"})
        EXPECT_TRUE(Shown(name)) << name;
}

// The leaderboards: a new best is uploaded; the clip is attached only to a score that reached
// the board, and a failed upload ends the flow (the tally then starts).
TEST_F(ResultsTest, AFailedUploadEndsTheLeaderboardFlowWithoutAttachingTheClip)
{
    for (bool reached : {true, false}) {
        SCOPED_TRACE(reached ? "reached" : "failed");
        // The boards are declared before the manager that points to them, so they are destroyed
        // after it. New ones for each pass also start with an empty call log.
        InstantBoards boards;
        boards.uploadCompleted = reached;
        XNetworkManagerWin32 network;
        network.SetLeaderboards(&boards);
        XNetworkManager* saved = g_pNetworkMgr;
        g_pNetworkMgr = &network;
        // Must come before Begin, which starts the leaderboard flow for a logged-on player; the
        // other tests stay logged off and go straight to the tally.
        hud->SetLoggedOn(true);
        hud->Begin(Rules(true, 0), WonLevel());
        // The network is updated before the HUD, so the HUD sees its newest state in the same
        // frame. The loop ends when the flow reaches the friends' rows or stops, and after four
        // rounds at the latest, so a stuck flow fails the checks instead of hanging the test.
        for (int i = 0; i < 4 && hud->GetFlowStep() != XResultsHud::FLOW_FRIENDS_ROWS && hud->IsFlowBusy(); ++i) {
            network.Update(0.25f);
            Run(1);
        }
        // The global is restored before any assertion: a failing ASSERT returns from the test at
        // once and would otherwise leave it pointing to a destroyed local.
        g_pNetworkMgr = saved;
        network.SetLeaderboards(nullptr);
        // Guards the two index accesses below. The player's own entry is asked for first, because
        // the upload depends on whether the new total beats it.
        ASSERT_GE(boards.calls.size(), 2u);
        EXPECT_EQ(boards.calls[0], "user");
        EXPECT_EQ(boards.calls[1], "upload");
        const bool attached = std::find(boards.calls.begin(), boards.calls.end(), "attachment") != boards.calls.end();
        EXPECT_EQ(attached, reached);
        if (!reached) {
            // A failed upload leaves exactly the two calls above: no clip, no request for the
            // friends' scores, and the tally waiting at step 0.
            EXPECT_FALSE(hud->IsFlowBusy());
            EXPECT_EQ(boards.calls.size(), 2u) << "the friends' scores were asked for after a failed upload";
            EXPECT_EQ(hud->GetTallyStep(), 0);
        }
        hud->SetLoggedOn(false);
    }
}
