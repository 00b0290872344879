/*
 * Runs the screen at a level's end: it evaluates the run into stars, awards and a final score,
 * then reveals the results line by line. ResetHud collects the rules and statistics and hands them
 * to Begin, which evaluates them and starts either the leaderboard exchange or the tally. Update
 * then drives both state machines, m_flowStep for the network and m_step for the lines, and the
 * end of the exchange starts the tally. Counter events pace the tally until Finish sets
 * m_evaluated, which opens browsing, sharing and accepting. Accepting a won run stores progress
 * and waits for the save before the screen is left, while a lost one leaves on the next frame.
 */
#include "menus/XResultsHud.h"

#include "anim/XAnimId.h"
#include "anim/XAnimMesh.h"
#include "anim/XAnimSequence.h"
#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XWideFormat.h"
#include "fx/XParticleEmitter.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XAward.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XProfileData.h"
#include "game/flow/XSteamWorksMgr.h"
#include "game/items/XItemLevels.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudObject.h"
#include "render/XMeshObject.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "hud/XScrollBoxObject.h"
#include "net/XNetworkManagerWin32.h"
#include "menus/XLeaderboardScreens.h"
#include "menus/XMainHud.h"
#include "menus/XMenuHost.h"
#include "menus/XMenuScreen.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "platform/os/Process.h"
#include "scene/XArea.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneWin32.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Whether one of the area's own meshes is a scab plant. The level's totals count the plants of
// every area the scene holds, so an area without any can still have a total.
bool HoldsScabPlants(XSceneObject* area)
{
    // A local struct with a static function gives the plain function pointer the walk takes, so
    // nothing has to be captured. One matching rule on one destructible is enough to answer yes.
    struct Find {
        static bool Visit(XSceneObject* object, void*)
        {
            // The unchecked downcast relies on the walk below asking for
            // TypeId::XPlacedObjectMesh; widening that filter would make this cast invalid.
            for (const TAutoPtr<XDestructible>& destructible : static_cast<XPlacedObjectMesh*>(object)->GetDestructibles())
                for (const TAutoPtr<XDestructibleRule>& rule : destructible->GetRules())
                    if (rule->GetTrackingGroup() == TRACKING_GROUP_SCAB_PLANT)
                        return true;
            return false;
        }
    };
    return area->ForEachObject(&Find::Visit, nullptr, WALK_SUB_MANAGERS, TypeId::XPlacedObjectMesh);
}

XShareSettings& ShareSettings()
{
    static XShareSettings settings;
    return settings;
}

// Held as a function-local static, so it is built at first use and does not depend on the
// initialisation order of other globals. It holds a callable from the start, which matters because
// invoking an empty std::function throws.
XResultsHud::ShareLauncher& Launcher()
{
    static XResultsHud::ShareLauncher launcher = [](const std::vector<std::string>& arguments,
                                                    const std::string& input) {
        return os::StartDetachedProcess(arguments, input);
    };
    return launcher;
}

// Halves go away from zero on both sides: 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) =
// -3. The rounded value must fit int32_t, because converting a larger double is undefined.
int32_t RoundHalfAway(double value)
{
    return static_cast<int32_t>(value < 0.0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

// Going through unsigned char keeps bytes above 0x7F from being sign-extended where char is
// signed: 0xE9 becomes 0x00E9 and not 0xFFE9. A null pointer gives an empty string.
std::u16string Ascii(const char* text)
{
    std::u16string wide;
    for (const char* c = text; c && *c; ++c)
        wide.push_back(char16_t(static_cast<unsigned char>(*c)));
    return wide;
}

// Picks one, two or three bytes by value: 'A' stays 0x41, U+00E9 becomes C3 A9 and U+20AC becomes
// E2 82 AC. A null pointer gives an empty string.
std::string Utf8(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text; c && *c; ++c) {
        const char32_t cp = *c;
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Null when there is no party, no local player, or a local player of another type, so callers test
// the result before use.
XPlayerUser* LocalPlayer()
{
    return g_pParty ? dynamic_cast<XPlayerUser*>(g_pParty->GetLocalPlayer()) : nullptr;
}

// A null manager needs no test of its own, since dynamic_cast passes null through. Null here also
// makes ResetHud treat the player as not logged on.
XNetworkManagerWin32* LeaderboardNetwork()
{
    return dynamic_cast<XNetworkManagerWin32*>(g_pNetworkMgr);
}

XGameMgrWin32* GameMgr()
{
    return dynamic_cast<XGameMgrWin32*>(g_pGameMgr);
}

XMenuHost* Host()
{
    return XMenuScreen::GetHost();
}

// The result points into the profile, so it is good only as long as the host keeps that profile.
// Without a host or profile there are no awards to credit and callers skip that step.
XAwardMgr* Awards()
{
    XMenuHost* host = Host();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    return profile ? &profile->GetAwards() : nullptr;
}

// Can return null, so the callers that format text supply a fallback such as u"%s".
const char16_t* Localized(const char* key)
{
    XInterfaceHost* host = g_pInterfaceMgr ? g_pInterfaceMgr->GetHost() : nullptr;
    return host && key ? host->GetLocalizedText(key, true) : nullptr;
}

// The children that Begin hides and that the tally reveals in groups. Skip shows the whole list at
// once and then corrects the star and difficulty entries, which depend on the run. Names here must
// match those in ShowLine and IsScabLine, since children are found by text.
constexpr const char* kTallyLines[] = {"AreaName", "AreaStatus", "StatusLabel", "LevelLabel", "Time", "TimeLabel",
    "TimeBonus", "TimeBonusLabel", "Scab", "ScabLabel", "ScabBonus", "ScabBonusLabel", "Accuracy", "AccuracyLabel",
    "AccuracyBonus", "AccuracyBonusLabel", "Combo", "ComboLabel", "Stars", "StarBonus", "StarBonusLabel",
    "DifficultyBonus"};

}  // namespace

XResultsHud::XResultsHud()
{
    SetTraitDefaults();
    // Shown (and made active) only when a level's end makes it current.
    SetDisplayed(false);
    SetActive(false);
}

XResultsHud::~XResultsHud() = default;

// The table is built once and chained to the base class's traits. It ties two named attributes to
// member fields with defaults of 5 and 1; the second is the pause between tally lines.
const XTraitAttributeLink& XResultsHud::ClassTraits()
{
    using C = XResultsHud;
    static const TTraitTable traits{XHudObjectMgr::ClassTraits(),
        TDefaultTraitAttributes{"Results.Camera Cycle Time", &C::m_cameraCycleTime, 5.0f},
        TDefaultTraitAttributes{"Results.Line Item Delay Time", &C::m_lineDelay, 1.0f},
    };
    return traits.Link();
}

// ---- the arithmetic ----------------------------------------------------------------------------

XResultsOutcome XResultsHud::Evaluate(XPlayerStats& stats, const XResultsRules& rules)
{
    XResultsOutcome out;
    out.scoreBeforeStars = stats.totalScore;
    out.experience = rules.experience;
    stats.difficulty = rules.difficulty;
    if (rules.success) {
        // Experience is rounded before the gain is taken, so the gain is measured from the value
        // the player keeps: 1234.6 with a start of 1000.2 gives 1235, and a gain of 234.8 rounded
        // to 235.
        out.experience = float(RoundHalfAway(rules.experience));
        stats.xpGained = RoundHalfAway(out.experience - rules.experienceAtStart);
        stats.levelTimeMs = uint32_t(std::max<int32_t>(0, RoundHalfAway(double(rules.gameTime) * 1000.0)));
        // A copy is changed because the rules arrive as const; the bonus flag has to be in place
        // before ComputeStars reads it.
        XStarRules starRules = rules.stars;
        starRules.isBonusLevel = rules.bonusLevel;
        stats.ComputeStars(starRules);
    }
    out.scoreBeforeDifficulty = stats.totalScore;
    if (rules.difficulty == 1 || rules.difficulty == 2) {
        const float factor = rules.difficulty == 1 ? rules.mediumMultiplier : rules.hardMultiplier;
        // The product is cut, not rounded: 10001 with a factor of 1.5 is 15001.5 and becomes
        // 15001. Other difficulty values leave the score as it is.
        stats.totalScore = int32_t(double(stats.totalScore) * double(factor));
    }
    out.total = stats.totalScore;
    out.stars = stats.CountStars();
    if (rules.success)
        out.awards = EarnedAwards(stats, rules);
    return out;
}

// Returns award ids and leaves the crediting to Begin. The conditions are independent, so one run
// can earn several. Those for ids 24 and 28 do not look at the bonus flag; the others exclude
// bonus levels.
std::vector<int> XResultsHud::EarnedAwards(const XPlayerStats& stats, const XResultsRules& rules)
{
    std::vector<int> awards;
    if (!rules.bonusLevel && stats.timesDamaged == 0 && rules.areaIndex > 15)
        awards.push_back(8);
    if (rules.areaIndex == 22)
        awards.push_back(24);
    if (!rules.bonusLevel && stats.UsedOnlyWeapon(5))
        awards.push_back(26);
    if (!rules.bonusLevel && stats.trackedCount[TRACKING_GROUP_SCAB_PLANT] == 0)
        awards.push_back(27);
    // All three scores must be above 25000; exactly 25000 in one of them is not enough.
    if (stats.scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] > 25000 && stats.scores[SCORE_CATEGORY_ESSENCE_COMPLETE] > 25000 &&
        stats.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] > 25000)
        awards.push_back(28);
    // Area index 0 does not count here, and an accuracy of exactly 0.95 does.
    if (rules.areaIndex > 0 && !rules.bonusLevel && stats.GetAccuracy() >= 0.95f)
        awards.push_back(35);
    return awards;
}

// An unfinished count must not read as 100: 199 of 200 is 0.995, which would round to 100, and is
// reported as 99. 200 of 200 gives 100, and a total of zero gives 0 without dividing.
int XResultsHud::ScabPercent(uint32_t destroyed, uint32_t total)
{
    if (total == 0)
        return 0;
    const double ratio = double(destroyed) / double(total);
    if (ratio >= 0.995 && ratio < 1.0)
        return 99;
    return RoundHalfAway(ratio * 100.0);
}

// Rounds to whole seconds before splitting, so a carry reaches the minutes: 59600 ms becomes 60 s
// and reads "1:00", and 83500 ms reads "1:24". Minutes are not folded into hours, so an hour reads
// "60:00".
std::string XResultsHud::FormatLevelTime(uint32_t milliseconds)
{
    const int seconds = RoundHalfAway(double(milliseconds) / 1000.0);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%2.2d", seconds / 60, seconds % 60);
    return text;
}

// The list comes out in ascending area order without duplicates, and the finished area is included
// even when it was lost. An index outside 0 to kAreaIndices - 1, such as -1, is not added. An
// empty predicate leaves at most the finished area.
std::vector<int> XResultsHud::BrowseList(const std::function<bool(int)>& completed, int finished)
{
    std::vector<int> list;
    for (int area = 0; area < kAreaIndices; ++area)
        if (area == finished || (completed && completed(area)))
            list.push_back(area);
    return list;
}

// The arguments are positional, so their order is part of the contract with the launched program.
// The application secret is left out here; Share passes it through the launcher's input string
// instead.
std::vector<std::string> XResultsHud::ShareArguments(const XShareSettings& settings, const std::string& message,
                                                     const std::string& caption)
{
    return {settings.program, settings.applicationId, message, settings.webAddress, "Kelsu", caption,
            settings.pictureAddress};
}

void XResultsHud::SetShareSettings(const XShareSettings& settings)
{
    ShareSettings() = settings;
}

// An empty launcher restores the default instead of being stored, so Share can call the result
// without testing it.
void XResultsHud::SetShareLauncher(ShareLauncher launcher)
{
    Launcher() = launcher ? std::move(launcher) : ShareLauncher([](const std::vector<std::string>& arguments,
                                                                   const std::string& input) {
        return os::StartDetachedProcess(arguments, input);
    });
}

// ---- children ----------------------------------------------------------------------------------

void XResultsHud::Activate()
{
    XHudObjectMgr::Activate();
}

// Both the recorded total and the area's own meshes must agree. When the scene cannot supply the
// area, the total alone decides.
bool XResultsHud::HasScabLines(const XPlayerStats& record, int area)
{
    if (record.trackedTotal[TRACKING_GROUP_SCAB_PLANT] == 0)
        return false;
    XArea* shown = g_pScene ? g_pScene->GetAreaByIndex(area) : nullptr;
    return !shown || HoldsScabPlants(shown);
}

// The combo lines belong here because the chain threshold is derived from the number of scab
// plants, so without plants they have nothing to measure.
bool XResultsHud::IsScabLine(const char* name)
{
    for (const char* line : {"Scab", "ScabLabel", "ScabBonus", "ScabBonusLabel", "Combo", "ComboLabel"})
        if (std::strcmp(line, name) == 0)
            return true;
    return false;
}

// A request to hide is honoured for any line, while a request to show is dropped for the scab
// lines when m_scabLines is false. m_scabLines must therefore be current before this is called.
void XResultsHud::ShowTallyLine(const char* name, bool shown) const
{
    Show(name, shown && (m_scabLines || !IsScabLine(name)));
}

void XResultsHud::ShowLine(std::initializer_list<const char*> names) const
{
    for (const char* name : names)
        ShowTallyLine(name, true);
}

// Gives the playing time in seconds: a sequence of 3.0 s at speed 1.5 lasts 2.0 s. A speed of zero
// or less would make the division meaningless, so the plain duration is used. Without the child,
// mesh or sequence, the normal line delay keeps the tally moving.
float XResultsHud::StarsAnimationLength(const char* name) const
{
    auto* stars = XCast<XHudObject>(Child("Stars"));
    const XAnimMesh* mesh = stars ? stars->GetMeshObject() : nullptr;
    const XAnimSequence* sequence = mesh ? mesh->FindAnimSequence(XAnimId(name)) : nullptr;
    if (!sequence)
        return m_lineDelay.Get();
    const float speed = sequence->GetSpeed();
    return speed > 0.0f ? sequence->GetDuration() / speed : sequence->GetDuration();
}

// The numbers passed here select the reaction of whoever handles custom script events.
// HandleHudEvent in this class acts on counter events alone, so it does not answer them.
void XResultsHud::PostEvent(int argument) const
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(HUD_EVENT_CUSTOM_SCRIPT, argument);
}

void XResultsHud::Cue(int cue) const
{
    if (g_pGameSound)
        g_pGameSound->PlayCue(SOUND_BANK_UI, cue, {});
}

// Without jump the target is merely set, and the tally starts the counting later. With jump the
// shown value goes to the target at once, as browsing needs. A child that is absent or not a
// counter is skipped.
void XResultsHud::Count(const char* name, int target, bool jump) const
{
    auto* counter = XCast<XCounterTextObject>(Child(name));
    if (!counter)
        return;
    counter->SetTarget(target);
    if (jump)
        counter->ResetValue();
}

XArea* XResultsHud::FinishedArea() const
{
    return g_pScene ? g_pScene->GetCurrentArea() : nullptr;
}

// A supplied source replaces the player's own record completely; the two are not combined.
bool XResultsHud::IsCompleted(int area) const
{
    if (m_completedSource)
        return m_completedSource(area);
    XPlayerUser* player = LocalPlayer();
    return player && player->IsAreaCompleted(area);
}

// Gives -1 when the position lies outside the list, which happens when Begin did not find the
// finished area in it and left the position one past the end.
int XResultsHud::GetShownArea() const
{
    return m_browsePosition >= 0 && m_browsePosition < int(m_browse.size()) ? m_browse[m_browsePosition] : -1;
}

// ---- reset: the evaluation ---------------------------------------------------------------------

void XResultsHud::ResetHud()
{
    XHudObjectMgr::ResetHud();
    if (g_pInterfaceMgr && g_pInterfaceMgr->IsPaused())
        g_pInterfaceMgr->SetPaused(false, false);
    if (XMenuHost* host = Host())
        host->CancelTimeEffect();
    if (XMainHud* main = MainHud())
        main->ClearFadeTexts();

    // StartTally accepts m_step -1 alone, so without this reset a second level's end would show no
    // tally. The delay is restored as well, because the previous tally left it at a longer value.
    m_stepDelay = m_lineDelay.Get();
    m_step = -1;
    m_evaluated = m_newBest = m_friendsBeaten = m_waitingForSave = m_leavePending = false;
    m_showingFinished = true;
    m_success = g_pGameMgr && g_pGameMgr->IsLevelComplete();
    m_stepTimer.Reset();

    // Without a current area there is nothing to evaluate, and Begin is not reached.
    XArea* area = FinishedArea();
    if (!area)
        return;
    XPlayerUser* player = LocalPlayer();
    XResultsRules rules;
    rules.success = m_success;
    rules.bonusLevel = area->IsBonusLevel();
    rules.areaIndex = g_pScene ? g_pScene->GetAreaIndex(area) : -1;
    rules.gameTime = g_pGameMgr ? g_pGameMgr->GetGameTime() : 0.0f;
    XPlayerStats stats {};
    if (player) {
        // A replay must earn no experience, so the player is put back to the spawn value before
        // the rules read it. Start and end are then equal, and with a spawn value of 1000 the gain
        // is 0.
        const bool replay = g_pInterfaceMgr && g_pInterfaceMgr->GetHost() &&
                            g_pInterfaceMgr->GetHost()->IsLocalPlayerReplaying();
        if (replay)
            player->SetExperience(player->GetSpawnExperience());
        rules.difficulty = player->GetDifficulty();
        rules.experience = player->GetExperience();
        rules.experienceAtStart = player->GetSpawnExperience();
        rules.stars = player->GetStarRules();
        rules.mediumMultiplier = player->GetScoreMultiplier(1);
        rules.hardMultiplier = player->GetScoreMultiplier(2);
        stats = player->GetStats();
    }
    // These two fields must be set after the player block: copying the player's star rules
    // replaces the whole structure, and the par time depends on the difficulty read there.
    rules.stars.timeBonusPoints = area->GetTimeBonusPoints();
    rules.stars.parTimeSeconds = area->GetParTime(rules.difficulty);
    // Sampled once for the whole screen. The flow, the buttons and the way out all use this flag,
    // so they agree with each other even if the login changes meanwhile.
    m_loggedOn = g_pSteamWorksMgr && g_pSteamWorksMgr->IsLoggedOn() && LeaderboardNetwork();
    Begin(rules, stats);
}

// Expects ResetHud to have cleared m_step and m_evaluated; otherwise StartTally returns at once or
// RunTally does nothing. From here on Update reads the controls.
void XResultsHud::Begin(const XResultsRules& rules, const XPlayerStats& stats)
{
    XPlayerUser* player = LocalPlayer();
    m_begun = true;
    m_success = rules.success;
    m_areaIndex = rules.areaIndex;
    m_stats = stats;
    Cue(m_success ? kSuccessCue : kFailureCue);
    m_browse = BrowseList([this](int index) { return IsCompleted(index); }, m_areaIndex);
    // If the finished area is not in the list, find returns the end and the position equals the
    // list's size, which GetShownArea reports as -1.
    m_browsePosition = int(std::find(m_browse.begin(), m_browse.end(), m_areaIndex) - m_browse.begin());
    m_experienceAtStart = rules.experienceAtStart;
    // Kept apart from the statistics because Evaluate writes levelTimeMs for a won run only;
    // ShowAreaResults shows this value for a lost one.
    m_playedMs = uint32_t(std::max<int32_t>(0, RoundHalfAway(double(rules.gameTime) * 1000.0)));
    m_scabLines = HasScabLines(m_stats, m_areaIndex);
    // Evaluate changes m_stats, so it has to run before the statistics are copied back to the
    // player and before anything reads the final score, stars or awards.
    m_outcome = Evaluate(m_stats, rules);
    TraceMessage("results of area %d: %s, total %d", m_areaIndex, m_success ? "won" : "lost", m_outcome.total);
    if (player) {
        player->GetStatsForUpdate() = m_stats;
        if (m_success)
            player->SetExperience(m_outcome.experience);
    }
    if (XAwardMgr* awards = Awards())
        for (int id : m_outcome.awards)
            if (XAward* award = awards->FindAward(id))
                award->AddProgress(1, true);
    if (auto* score = XCast<XCounterTextObject>(Child("Score")))
        score->SetValue(0);

    if (XMenuHost* host = Host())
        host->ShowCursor(true);
    // LayOut sets the visibility of all of these again on later frames, from the state flags.
    for (const char* name : {"Extras", "Left", "Right", "Retry", "Share", "Info", "FacebookIcon"})
        Show(name, false);
    XArea* area = FinishedArea();
    if (XTextObject* name = Text("AreaName"); name && area)
        name->SetStringId(area->GetAreaNameKey(), true);
    if (XTextObject* label = Text("TimeBonusLabel"))
        label->SetStringId(rules.bonusLevel ? "res_completion" : "res_time_bonus", true);
    if (XTextObject* label = Text("ScoreLabel"))
        label->SetStringId("res_gamescore", true);
    for (const char* line : kTallyLines)
        Show(line, false);
    if (auto* stars = XCast<XHudObject>(Child("Stars")))
        stars->PlayAnimation("rest");
    SetPerfectChain(false);
    char name[16];
    for (int i = 1; i <= XPlayerStats::kStars; ++i) {
        std::snprintf(name, sizeof name, "Star%d", i);
        Show(name, false);
    }
    // These are the shown counter values at which AfterStep announces a star. With a
    // scabPercentage of 0.8 and a maxScabPoints of 5000, the star is due when the counter reaches
    // 4000, not when it stops. The chain threshold is a share of the plant count instead of
    // points.
    m_scabThreshold = RoundHalfAway(double(rules.stars.scabPercentage) * double(rules.stars.maxScabPoints));
    m_accuracyThreshold = RoundHalfAway(double(rules.stars.maxAccuracyPoints) * double(rules.stars.accuracyPercentage));
    m_chainThreshold = RoundHalfAway(double(m_stats.trackedTotal[TRACKING_GROUP_SCAB_PLANT]) *
                                     double(rules.stars.comboPercentage));

    // The leaderboards run only when logged on; without them the tally starts at once.
    m_flowStep = FLOW_IDLE;
    m_flowBusy = false;
    if (m_loggedOn)
        StartFlow();
    else
        StartTally();
    // The camera cycle runs on behind the results until LeaveLevel or RestartLevel stops it, so a
    // new way out of this screen has to stop it too.
    if (g_pGameMgr) {
        g_pGameMgr->SetLevelClockStarted(false);
        g_pGameMgr->StartCameraCycle(m_cameraCycleTime.Get());
    }
}

// ---- the tally ---------------------------------------------------------------------------------

void XResultsHud::StartTally()
{
    // Guards against a second start, which would set the counters back to zero in the middle of a
    // tally.
    if (m_step != -1)
        return;
    // The silent form fills in texts and counter targets without revealing the results, so it must
    // come before the score starts counting.
    ShowAreaResults(m_areaIndex, true);
    m_step = 0;
    m_stepTimer.Reset();
    if (auto* score = XCast<XCounterTextObject>(Child("Score")))
        score->StartCounting();
}

void XResultsHud::RunTally()
{
    // Performs at most one step per call. A step that calls Start on the timer is followed after
    // m_stepDelay; one that calls Reset waits for its counter, whose completion makes
    // HandleHudEvent start the timer.
    if (m_step < 0 || m_step > 7 || m_evaluated)
        return;
    if (!m_stepTimer.IsExpired(m_stepDelay))
        return;
    const bool bonusLevel = FinishedArea() && FinishedArea()->IsBonusLevel();
    auto counting = [this](const char* name) {
        if (auto* counter = XCast<XCounterTextObject>(Child(name)))
            counter->StartCounting();
    };
    switch (m_step) {
    case 0:
        // The first two stars are announced as their lines appear. The other three wait in
        // AfterStep until a running counter passes its threshold.
        ShowLine({"AreaName", "AreaStatus", "StatusLabel", "LevelLabel"});
        if (StarEarned(0))
            PostEvent(55);
        Cue(kLineCue);
        m_stepTimer.Start();
        m_step = 1;
        break;
    case 1:
        ShowLine({"Time", "TimeLabel", "TimeBonus", "TimeBonusLabel"});
        if (!bonusLevel)
            counting("TimeBonus");
        if (StarEarned(1))
            PostEvent(56);
        Cue(kLineCue);
        // On a bonus level TimeBonus holds a text such as "2 / 3" and does not count, so no
        // completion event would arrive and the step has to start the timer itself.
        if (bonusLevel)
            m_stepTimer.Start();
        else
            m_stepTimer.Reset();
        m_step = 2;
        break;
    case 2:
        // Advanced before the branch so that the tally also moves on when the scab lines are left
        // out.
        m_step = 3;
        // Nothing to count for an area without scab plants: the next line follows at once.
        if (!m_scabLines) {
            m_stepTimer.Start();
            break;
        }
        ShowLine({"Scab", "ScabLabel", "ScabBonus", "ScabBonusLabel"});
        counting("ScabBonus");
        Cue(kLineCue);
        m_stepTimer.Reset();
        break;
    case 3:
        ShowLine({"Accuracy", "AccuracyLabel", "AccuracyBonus", "AccuracyBonusLabel"});
        counting("AccuracyBonus");
        Cue(kLineCue);
        m_stepTimer.Start();
        m_step = 4;
        break;
    case 4:
        // A lost run has no stars to play and goes straight to the star bonus and score step.
        m_step = m_success ? 5 : 6;
        if (!m_scabLines) {
            m_stepTimer.Start();
            break;
        }
        ShowLine({"Combo", "ComboLabel"});
        counting("Combo");
        Cue(kLineCue);
        m_stepTimer.Reset();
        break;
    case 5: {
        Show("Stars", true);
        char name[4];
        std::snprintf(name, sizeof name, "%d", m_outcome.stars);
        if (auto* stars = XCast<XHudObject>(Child("Stars"))) {
            stars->StopAllAnimations();
            stars->PlayAnimation(name);
        }
        // Stretches the pause so that the next line waits for the star animation: 2.0 s of
        // animation gives 2.1 s. The value stays in force until step 6 replaces it.
        m_stepDelay = StarsAnimationLength(name) + 0.1f;
        Cue(kLineCue);
        m_stepTimer.Start();
        m_step = 6;
        break;
    }
    case 6:
        ShowLine({"StarBonusLabel", "StarBonus"});
        if (XTextObject* label = Text("ScoreLabel"))
            label->SetStringId("res_score", true);
        // The score's second count adds the star bonus, from the value before the stars to the
        // value after them. Its completion arrives while m_step is 7.
        if (auto* score = XCast<XCounterTextObject>(Child("Score"))) {
            score->SetValue(m_outcome.scoreBeforeStars);
            score->SetTarget(m_outcome.scoreBeforeDifficulty);
            score->StartCounting();
        }
        m_stepTimer.Reset();
        // Doubles the pause before the difficulty bonus. It takes effect when HandleHudEvent
        // starts the timer, which happens for a nonzero difficulty.
        m_stepDelay = 2.0f * m_lineDelay.Get();
        m_step = 7;
        break;
    case 7:
        if (m_stats.difficulty != 0) {
            // The third count applies the difficulty factor. It completes while m_step is 8, and
            // that event calls Finish.
            if (auto* score = XCast<XCounterTextObject>(Child("Score"))) {
                score->SetValue(m_outcome.scoreBeforeDifficulty);
                score->SetTarget(m_outcome.total);
                score->StartCounting();
            }
            Show("DifficultyBonus", true);
            PostEvent(m_stats.difficulty == 1 ? 61 : 62);
        }
        m_stepTimer.Start();
        m_step = 8;
        break;
    default:
        break;
    }
}

// Called after RunTally, so m_step already names the following step: the scab counter is watched
// while m_step is 3, accuracy at 4, and the combo at 5 or 6. The star image doubles as the record
// of what was announced; an event goes out on each call until that image is visible, and a star
// without an image is not announced.
void XResultsHud::AfterStep()
{
    auto reached = [this](const char* name, int threshold) {
        auto* counter = XCast<XCounterTextObject>(Child(name));
        return counter && counter->GetShownValue() >= threshold;
    };
    auto hidden = [this](int star) {
        char name[16];
        std::snprintf(name, sizeof name, "Star%d", star);
        XSceneObject* image = Child(name);
        return image && !image->IsVisible();
    };
    if (m_step == 3 && StarEarned(2) && reached("ScabBonus", m_scabThreshold) && hidden(3))
        PostEvent(57);
    if (m_step == 4 && StarEarned(3) && reached("AccuracyBonus", m_accuracyThreshold) && hidden(4))
        PostEvent(58);
    // Two steps are accepted because a won run goes to 5 after the combo line and a lost run goes
    // to 6.
    if ((m_step == 5 || m_step == 6) && StarEarned(4) && reached("Combo", m_chainThreshold) && hidden(5)) {
        PostEvent(59);
        if (m_stats.scores[SCORE_CATEGORY_PERFECT_CHAIN] > 0)
            SetPerfectChain(true);
    }
}

void XResultsHud::HandleHudEvent(int event, int argument)
{
    XHudObjectMgr::HandleHudEvent(event, argument);
    // Once evaluated, late completions must not restart the timer or finish a second time.
    if (event != HUD_EVENT_COUNTER_COMPLETE || m_evaluated)
        return;
    // Here argument names the counter that finished, and 1 is the score. At step 0 the score has
    // completed its first count from zero, so its end starts the pause before the first line.
    if ((argument >= 2 && argument <= 5) || (argument == 1 && m_step == 0)) {
        m_stepTimer.Start();
        return;
    }
    if (argument != 1)
        return;
    // With no difficulty bonus the score is final at step 7. Otherwise the timer starts and the
    // last count follows, ending at step 8.
    if (m_step == 7) {
        Cue(m_success ? kDoneCue : kDoneFailedCue);
        PostEvent(60);
        if (m_stats.difficulty != 0)
            m_stepTimer.Start();
        else
            Finish();
    } else if (m_step == 8) {
        PostEvent(63);
        Finish();
    }
}

// Can be called again without harm: the announcements for a new best and for beaten friends go out
// on the first call alone. With a login the exchange ends before the tally starts, so both flags
// are settled by then.
void XResultsHud::Finish()
{
    const bool was = m_evaluated;
    m_evaluated = true;
    if (!was)
        TraceMessage("results evaluated");
    if (!was && m_showingFinished) {
        if (m_newBest)
            PostEvent(36);
        if (m_friendsBeaten)
            PostEvent(37);
    }
    m_stepTimer.Reset();
}

void XResultsHud::Skip()
{
    // Reveals the whole list first; the calls below then correct the star and difficulty entries
    // in it, so the order matters.
    for (const char* line : kTallyLines)
        ShowTallyLine(line, true);
    Show("Stars", m_success);
    Show("StarBonus", m_success);
    Show("StarBonusLabel", m_success);
    Show("DifficultyBonus", m_stats.difficulty == 1 || m_stats.difficulty == 2);
    if (m_success && m_stats.scores[SCORE_CATEGORY_PERFECT_CHAIN] > 0)
        SetPerfectChain(true);
    if (m_stats.difficulty == 1 || m_stats.difficulty == 2)
        PostEvent(m_stats.difficulty == 1 ? 61 : 62);
    XArea* area = FinishedArea();
    if (area && area->IsBonusLevel()) {
        // Each comparison adds 0 or 1, so two nonzero scores give "2 / 3".
        const int goals = (m_stats.scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] != 0) +
                          (m_stats.scores[SCORE_CATEGORY_ESSENCE_COMPLETE] != 0) +
                          (m_stats.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] != 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d / 3", goals);
        if (XTextObject* bonus = Text("TimeBonus"))
            bonus->SetText(Ascii(text).c_str(), kTextColorUnset);
    } else if (auto* bonus = XCast<XCounterTextObject>(Child("TimeBonus"))) {
        bonus->ResetValue();
    }
    for (const char* name : {"AccuracyBonus", "ScabBonus", "Combo"})
        if (auto* counter = XCast<XCounterTextObject>(Child(name)))
            counter->ResetValue();
    if (m_success)
        if (auto* stars = XCast<XHudObject>(Child("Stars"))) {
            char name[4];
            std::snprintf(name, sizeof name, "%d", m_outcome.stars);
            stars->PlayAnimation(name);
        }
    if (XTextObject* label = Text("ScoreLabel"))
        label->SetStringId("res_score", true);
    if (auto* score = XCast<XCounterTextObject>(Child("Score"))) {
        // Setting the target to the final total and jumping there skips all three counts of the
        // normal tally.
        score->SetValue(m_outcome.scoreBeforeStars);
        score->SetTarget(m_outcome.total);
        score->ResetValue();
    }
    char name[16];
    for (int i = 1; i <= XPlayerStats::kStars; ++i) {
        std::snprintf(name, sizeof name, "Star%d", i);
        Show(name, StarEarned(i - 1));
    }
    Cue(m_success ? kDoneCue : kDoneFailedCue);
    Finish();
    // Step 8 lies outside the ranges that RunTally and AfterStep act on, so no pending line or
    // star follows a skip.
    m_step = 8;
}

// Serves two callers. The tally passes silent to prepare texts and targets while counters, stars
// and animation wait for their steps. Browsing and skipping pass false, and everything jumps to
// its final value.
void XResultsHud::ShowAreaResults(int area, bool silent)
{
    const bool finished = area == m_areaIndex;
    const XPlayerStats* source = &m_stats;
    // A browsed area takes its record from the supplied source first, then from the profile.
    // Without either, the finished run's statistics stand in so that source is not null.
    if (!finished) {
        source = m_recordSource ? m_recordSource(area) : nullptr;
        if (!source) {
            XMenuHost* host = Host();
            XProfileData* profile = host ? host->GetProfile() : nullptr;
            source = profile ? &profile->GetSinglePlayer().GetLevelRecord(area) : &m_stats;
        }
    }
    const XPlayerStats& record = *source;
    XArea* shownArea = nullptr;
    if (g_pScene)
        shownArea = g_pScene->GetAreaByIndex(area);
    if (shownArea)
        if (XTextObject* name = Text("AreaName"))
            name->SetStringId(shownArea->GetAreaNameKey(), true);
    if (!finished && shownArea)
        if (auto* preview = XCast<XImageObject>(Child("AreaPreview")))
            preview->SetImage(shownArea->GetPreviewImage().GetText());

    if (auto* score = XCast<XCounterTextObject>(Child("Score"))) {
        if (silent) {
            // The tally's first count ends at the score before the stars; steps 6 and 7 add the
            // rest.
            score->SetValue(0);
            score->SetTarget(m_outcome.scoreBeforeStars);
        } else {
            score->SetValue(m_outcome.scoreBeforeStars);
            score->SetTarget(record.totalScore);
            score->ResetValue();
        }
    }
    const bool completed = finished ? m_success : IsCompleted(area);
    // The failure text is the default. All stars select the epic win, any other completed area the
    // plain one, and the epic fail applies just to the finished run when it was lost.
    const char* status = "res_time_failed";
    if (completed)
        status = record.CountStars() == XPlayerStats::kStars ? "res_status_epic_win" : "res_status_completed";
    else if (finished && g_pGameMgr && g_pGameMgr->AreMostCriticalAlive())
        status = "res_time_epic_fail";
    if (XTextObject* text = Text("AreaStatus"))
        text->SetStringId(status, true);
    // For a lost run the level time was not written into the statistics, so the played time is
    // shown instead, and the time, scab and accuracy bonuses are shown as zero.
    const bool lost = finished && !m_success;
    if (XTextObject* text = Text("Time"))
        text->SetText(Ascii(FormatLevelTime(lost ? m_playedMs : record.levelTimeMs).c_str()).c_str(), kTextColorUnset);
    // Browsing after the tally: each area shows the scab lines only when it has scab plants.
    const bool scabLines = HasScabLines(record, area);
    if (!silent && scabLines != m_scabLines && m_evaluated) {
        // Updated before the loop because ShowTallyLine reads it to decide whether each scab line
        // appears.
        m_scabLines = scabLines;
        for (const char* line : kTallyLines)
            if (IsScabLine(line))
                ShowTallyLine(line, true);
    }
    const bool bonusLevel = shownArea && shownArea->IsBonusLevel();
    if (bonusLevel) {
        const int goals = (record.scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] != 0) +
                          (record.scores[SCORE_CATEGORY_ESSENCE_COMPLETE] != 0) +
                          (record.scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] != 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d / 3", goals);
        if (XTextObject* bonus = Text("TimeBonus"))
            bonus->SetText(Ascii(text).c_str(), kTextColorUnset);
    } else {
        Count("TimeBonus", lost ? 0 : record.timeBonus, !silent);
    }
    if (XTextObject* label = Text("TimeBonusLabel"))
        label->SetStringId(bonusLevel ? "res_completion" : "res_time_bonus", true);
    char text[16];
    std::snprintf(text, sizeof text, "%d%%",
                  ScabPercent(record.trackedCount[TRACKING_GROUP_SCAB_PLANT], record.trackedTotal[TRACKING_GROUP_SCAB_PLANT]));
    if (XTextObject* scab = Text("Scab"))
        scab->SetText(Ascii(text).c_str(), kTextColorUnset);
    Count("ScabBonus", lost ? 0 : record.scabBonus, !silent);
    std::snprintf(text, sizeof text, "%d%%", RoundHalfAway(double(record.GetAccuracy()) * 100.0));
    if (XTextObject* accuracy = Text("Accuracy"))
        accuracy->SetText(Ascii(text).c_str(), kTextColorUnset);
    Count("AccuracyBonus", lost ? 0 : record.accuracyBonus, !silent);
    Count("Combo", int(record.longestCombo), !silent);
    const int stars = record.CountStars();
    if (!silent)
        if (auto* starsObject = XCast<XHudObject>(Child("Stars"))) {
            char name[8];
            std::snprintf(name, sizeof name, "%d", stars);
            starsObject->PlayAnimation(stars > 0 ? name : "rest");
        }
    if (XTextObject* starBonus = Text("StarBonus"))
        starBonus->SetNumber(record.scores[SCORE_CATEGORY_STAR_BONUS], kTextColorUnset);
    if (XTextObject* difficulty = Text("DifficultyBonus"))
        difficulty->SetStringId(record.difficulty == 1   ? "res_difficulty_x2"
                                : record.difficulty == 2 ? "res_difficulty_x3"
                                                         : "",
                                true);
    // In silent mode the star images stay hidden, because AfterStep takes a visible image to mean
    // that the star was already announced.
    if (!silent) {
        char name[16];
        for (int i = 1; i <= XPlayerStats::kStars; ++i) {
            std::snprintf(name, sizeof name, "Star%d", i);
            Show(name, record.stars[i - 1] != 0);
        }
    }
}

// Switching off both hides the emitters and moves them away from their place on the screen;
// switching on reverses both and plays the cue.
void XResultsHud::SetPerfectChain(bool on)
{
    m_perfectChain = on;
    for (const char* name : {"PerfectChain", "PerfectChainSparkle"}) {
        auto* emitter = XCast<XPlacedObject>(Child(name));
        if (!emitter)
            continue;
        emitter->SetVisible(on);
        emitter->SetPosition(on ? Vec3(48.0f, -178.0f, 0.0f) : Vec3(1000.0f, 1000.0f, 0.0f), false);
    }
    if (on)
        Cue(kPerfectChainCue);
}

// ---- the leaderboard flow ----------------------------------------------------------------------

void XResultsHud::StartFlow()
{
    m_newBest = m_friendsBeaten = false;
    m_flowBusy = true;
    XNetworkManagerWin32* network = LeaderboardNetwork();
    // A lost run has no score to compare or upload, so it goes straight to the friends' rows. So
    // does a won run whose request was not accepted.
    if (m_success && network && network->RequestUserEntry(m_areaIndex))
        m_flowStep = FLOW_USER_ENTRY;
    else
        m_flowStep = FLOW_FRIENDS;
}

// Polled once per frame while m_flowBusy is set. Each state returns until its request is done,
// then issues the next request or ends the flow, so the game does not block on the network.
void XResultsHud::RunFlow()
{
    XNetworkManagerWin32* network = LeaderboardNetwork();
    if (!network) {
        EndFlow();
        return;
    }
    const int status = network->GetStatus();
    switch (m_flowStep) {
    case FLOW_USER_ENTRY: {
        if (status == XNetworkManagerWin32::STATUS_USER_ENTRY)
            return;
        const int64_t best = network->GetUserBoardScore(true);
        const int64_t totalBoard = network->GetUserBoardScore(false);
        XPlayerUser* player = LocalPlayer();
        if (player) {
            player->SetOwnBoardValue(best);
            player->SetTotalBoardValue(totalBoard);
        }
        // A score equal to the stored best is not a new best, and nothing is uploaded for it.
        if (best >= m_stats.totalScore) {
            m_flowStep = FLOW_FRIENDS;
            return;
        }
        m_newBest = true;
        if (XTextObject* text = Text("PersonalBest")) {
            char16_t number[32];
            // The board's values are 64-bit and the formatter takes an int, so the value is
            // clamped instead of wrapping round.
            FormatNumberWithCommas(number, int(std::clamp<int64_t>(best, INT32_MIN, INT32_MAX)));
            // The first score on the board has no previous one to name.
            const char16_t* format = Localized(best > 0 ? "res_personal_best" : "res_personal_best_first");
            const char16_t* args[] = {number};
            text->SetText(FormatStringArgs(format ? format : u"%s", args, 1, 128).GetText(), kTextColorUnset);
        }
        // Friends' best is beaten when another player leads the friends with less than this run.
        const int32_t total = m_stats.totalScore;
        m_friendsBeaten = leaderboard::IsFriendsBestBeaten(g_pSteamWorksMgr ? g_pSteamWorksMgr->GetSteamID() : 0,
                                                           [total](int64_t first) { return first < total; });
        // The overall total swaps this area's old best for the new score: with a total of 50000,
        // an old best of 8000 and a run of 9500 it becomes 51500. The sum is 64-bit so that it can
        // be clamped for the upload.
        const int64_t newTotal = int64_t(m_stats.totalScore) + totalBoard - best;
        network->UploadScore(m_areaIndex, int(std::clamp<int64_t>(newTotal, INT32_MIN, INT32_MAX)), 0, m_stats, 0);
        m_flowStep = FLOW_ATTACHMENT;
        return;
    }
    case FLOW_ATTACHMENT: {
        if (status == XNetworkManagerWin32::STATUS_UPLOAD)
            return;
        // A score that did not reach the board has no entry to attach the clip to.
        if (!network->IsUploadCompleted()) {
            EndFlow();
            return;
        }
        // The run's clip: its score values and the skill levels it was played with.
        int32_t skills[XClipRecord::kSkillValues] = {};
        if (XPlayerUser* player = LocalPlayer())
            for (int i = 0; i < XClipRecord::kSkillValues; ++i)
                skills[i] = player->GetSkillLevel(i);
        const XClipRecord clip = XClipRecord::From(m_stats, skills);
        network->UploadAttachment(m_areaIndex, clip.values);
        m_flowStep = FLOW_FRIENDS;
        return;
    }
    case FLOW_FRIENDS: {
        // Sharing the clip has to end before the rows are requested.
        if (status == XNetworkManagerWin32::STATUS_SHARE)
            return;
        XGameMgrWin32* game = GameMgr();
        if (game && game->RequestLeaderboardScores(m_areaIndex))
            m_flowStep = FLOW_FRIENDS_ROWS;
        else
            EndFlow();
        return;
    }
    case FLOW_FRIENDS_ROWS: {
        XGameMgrWin32* game = GameMgr();
        if (!game) {
            EndFlow();
            return;
        }
        if (!game->CheckLeaderboardScores())
            return;
        // The list keeps its row count and scroll position when the answer holds no rows. The test
        // also makes the conversion to unsigned valid.
        if (game->GetLeaderboardRowCount() > 0)
            if (auto* friends = XCast<XScrollBoxObject>(Child("Friends"))) {
                friends->SetRowCount(unsigned(game->GetLeaderboardRowCount()));
                friends->ResetScroll();
            }
        EndFlow();
        return;
    }
    default:
        EndFlow();
        return;
    }
}

// Each way out of RunFlow has to come through here, because this starts the tally. Otherwise
// m_step would stay at -1 and, for a logged-on player, A could not skip either.
void XResultsHud::EndFlow()
{
    m_flowBusy = false;
    m_flowStep = FLOW_IDLE;
    Show("menu_spinner", false);
    Show("UpdatingMessage", false);
    StartTally();
}

void XResultsHud::RenderHudObjs()
{
    XHudObjectMgr::RenderHudObjs();
    const XGameMgrWin32* game = GameMgr();
    auto* friends = XCast<XScrollBoxObject>(Child("Friends"));
    // These conditions match the ones LayOut uses to show the Friends box, apart from the test for
    // the game manager; keep the two together.
    if (m_loggedOn && m_showingFinished && game && !game->IsRequestPending() && m_evaluated && !m_flowBusy && friends)
        leaderboard::DrawCachedRows(*friends, false);
}

// ---- the frame ---------------------------------------------------------------------------------

void XResultsHud::Update()
{
    XHudObjectMgr::Update();
    // Until a level's end shows it, the screen reads no controls.
    if (!m_begun)
        return;
    if (m_flowBusy)
        RunFlow();
    RunTally();
    AfterStep();
    if (m_waitingForSave) {
        XMenuHost* host = Host();
        // The notice is not consulted until the save has finished. A missing host counts as a
        // finished save, so the screen cannot get stuck waiting for one.
        if ((!host || host->StepProgressSave()) && !m_saveNotice.Holds(host, this)) {
            m_waitingForSave = false;
            m_leavePending = true;
        }
        // Returning before the controls are read keeps a second A from granting the rewards of
        // Accept again while the save runs.
        return;
    }
    if (m_leavePending) {
        Leave();
        return;
    }
    LayOut();
    XControlMgrWin32* controls = g_pControlMgr;
    if (!controls)
        return;
    XControllerState& state = controls->GetGlobalState();
    const int pressed = controls->GetPressedControl(state);
    const int step = controls->GetMenuDirection(true, true, true, state);
    if (m_evaluated && m_browse.size() >= 2 && step != 0)
        Browse(step);
    const bool waiting = m_flowBusy && m_loggedOn;
    switch (pressed) {
    case XGAMEPAD_CONTROL_A:
        // A does two things: before the evaluation it skips the tally, and a later press accepts
        // the result.
        if (!m_evaluated || waiting) {
            // A skip waits for the tally while the leaderboards still answer.
            if (m_step >= 0 || !m_loggedOn)
                Skip();
            if (!m_loggedOn) {
                ShowAreaResults(m_areaIndex, false);
                m_step = 8;
            }
        } else {
            Accept();
        }
        break;
    case XGAMEPAD_CONTROL_B:
        // With a login, B waits until the results are evaluated and the leaderboards are done.
        // Without one it may interrupt the tally.
        if ((m_evaluated && !m_flowBusy) || !m_loggedOn)
            Retry();
        break;
    case XGAMEPAD_CONTROL_X:
        // Sharing uses the finished run's score, so it is not offered while another area is being
        // browsed. The same holds for the statistics below.
        if (m_evaluated && m_showingFinished)
            Share();
        break;
    case XGAMEPAD_CONTROL_Y:
        if (m_evaluated && m_showingFinished)
            ShowStatistics();
        break;
    default:
        break;
    }
}

// Derives the visibility of the panels and buttons from the state flags on each call, so other
// methods need only change the flags. Extras appears for a browsed area, where it accompanies the
// preview, or for the finished one when the friends' rows apply.
void XResultsHud::LayOut()
{
    const bool e = m_evaluated, f = m_showingFinished, l = m_loggedOn;
    const bool o = e && f && l;
    const bool b = m_flowBusy;
    const XGameMgrWin32* game = GameMgr();
    const bool requestPending = game && game->IsRequestPending();
    Show("Extras", e && (!f || o));
    Show("FriendTitle", o);
    Show("Friends", o && !b && !requestPending);
    Show("menu_spinner", !e && f && l && b);
    Show("UpdatingMessage", !e && f && l && b);
    Show("AreaPreview", !f);
    if (XTextObject* accept = Text("Accept")) {
        accept->SetStringId(e ? "res_accept" : "res_skip", true);
        accept->SetVisible(!(b && l));
    }
    // The same condition guards B in Update, so the button is shown exactly when it works.
    Show("Retry", (e && !b) || !l);
    Show("Share", e && f);
    Show("FacebookIcon", e && f);
    Show("Info", e && f);
    Show("Left", e && m_browse.size() >= 2);
    Show("Right", e && m_browse.size() >= 2);
    Show("PersonalBest", f && m_newBest);
    Show("FriendsBest", f && m_friendsBeaten);
}

void XResultsHud::Browse(int step)
{
    if (m_browse.empty())
        return;
    const int count = int(m_browse.size());
    // A positive step moves towards the front of the list and wraps: with three areas, position 0
    // goes to (0 + 2) % 3 = 2, while a negative step goes to 1. Adding count keeps the left
    // operand of % from going negative.
    m_browsePosition = step > 0 ? (m_browsePosition + count - 1) % count : (m_browsePosition + 1) % count;
    m_showingFinished = GetShownArea() == m_areaIndex;
    ShowAreaResults(GetShownArea(), false);
}

// Acts on the finished area even while another is being browsed. It does not leave the level
// itself; it sets a flag that Update picks up on a later frame.
void XResultsHud::Accept()
{
    TraceMessage("results accepted");
    XPlayerUser* player = LocalPlayer();
    XMenuHost* host = Host();
    XProfileData* profile = host ? host->GetProfile() : nullptr;
    if (profile)
        profile->GetSinglePlayer().StoreLevelResult(m_areaIndex);
    XArea* area = FinishedArea();
    if (m_success) {
        const bool replay = g_pInterfaceMgr && g_pInterfaceMgr->GetHost() &&
                            g_pInterfaceMgr->GetHost()->IsLocalPlayerReplaying();
        // A replay grants no further skill rewards. Otherwise rewards are unlocked in the player's
        // own order: with the next reward at 4 and two for this area, 4 and 5 are unlocked and the
        // next becomes 6. The position moves on even when no reward is found.
        if (player && area && !replay) {
            for (int i = 0; i < area->GetNumberOfSkillRewards(); ++i) {
                const int next = player->GetNextReward();
                if (XItemSkillLevel* reward = g_pGameMgr ? g_pGameMgr->GetReward(next) : nullptr)
                    reward->Unlock();
                player->SetNextReward(next + 1);
            }
        }
        // Only the first four regions carry a lock (the player's).
        if (area && !area->GetRegionUnlockedOnVictory().IsEmpty() && g_pScene && player) {
            const int index = g_pScene->FindRegionIndex(area->GetRegionUnlockedOnVictory().GetText());
            // The lower bound rejects a region name that was not found, the upper one a region
            // without a lock.
            if (index >= 0 && index < XProgressOwner::kRegionCount)
                player->SetRegionLocked(index, false);
        }
        if (player)
            player->SetAreaCompleted(m_areaIndex, true);
        // Unlike the awards credited in Begin, this one passes the area index as its progress.
        if (m_stats.difficulty == 2 && m_outcome.stars == XPlayerStats::kStars)
            if (XAwardMgr* awards = Awards())
                if (XAward* award = awards->FindAward(6))
                    award->AddProgress(m_areaIndex, true);
        // Started after the rewards, region lock, completion mark and award have been applied, so
        // that the save can include them.
        if (host)
            host->BeginProgressSave();
        m_waitingForSave = true;
    } else {
        // A lost run keeps no experience: the player goes back to the value held at the start of
        // the level.
        if (player)
            player->SetExperience(m_experienceAtStart);
        m_leavePending = true;
    }
    SetPerfectChain(false);
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
}

void XResultsHud::Leave()
{
    // Both flags are cleared before the level is left, so Update neither leaves twice nor reads
    // controls until the next Begin.
    m_leavePending = false;
    m_begun = false;
    LeaveLevel(FinishedArea(), m_success, m_loggedOn);
}

// Takes what it needs as arguments and reads no results state. Level and player are put back in
// order before the next screen is chosen, and without an interface manager that clean-up is all
// that happens.
void XResultsHud::LeaveLevel(XArea* area, bool success, bool loggedOn)
{
    if (XMainHud* main = MainHud())
        main->ResetHud();
    // The level's crates, monsters and pickups as the area file placed them, for its next start.
    if (g_pScene && area)
        g_pScene->RestoreAreaObjects(area);
    if (g_pGameMgr) {
        g_pGameMgr->StopCameraCycle();
        g_pGameMgr->SetGameState(XGameMgr::STATE_RESULTS_LEFT);
    }
    if (XPlayerUser* player = LocalPlayer())
        player->Reset();
    if (!g_pInterfaceMgr)
        return;
    // A missing game manager counts as campaign mode. If the chosen leaderboard screen cannot be
    // found, the normal post-level screen is shown, as it is without a login.
    const bool campaign = !g_pGameMgr || g_pGameMgr->IsCampaignMode();
    auto* board = loggedOn ? XCast<XSingleLeaderboardScreen>(g_pInterfaceMgr->FindInterfaceScreen(
                                 campaign ? "LeaderboardSP" : "LeaderboardAttack", TypeId::XSingleLeaderboardScreen))
                           : nullptr;
    if (board) {
        board->Prepare(area, XSingleLeaderboardScreen::FROM_RESULTS, true, success);
        g_pInterfaceMgr->SetCurrentScreen(board, true);
        return;
    }
    g_pInterfaceMgr->ShowPostLevelScreen(area, success);
}

// Asks for confirmation only; the restart happens in OnMessageBoxResult when button 1 is chosen.
void XResultsHud::Retry()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ShowMessage(kRetryMessage, this);
}

void XResultsHud::OnMessageBoxResult(int kind, int button)
{
    if (kind != kRetryMessage || button != 1)
        return;
    // Stops this screen from reading controls once the level runs again.
    m_begun = false;
    RestartLevel(m_experienceAtStart);
    SetPerfectChain(false);
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
}

void XResultsHud::RestartLevel(float experienceAtStart)
{
    if (XMenuHost* host = Host()) {
        host->ShowCursor(false);
        host->ResetPlayerForRetry();
    }
    if (XMainHud* main = MainHud())
        main->ResetHud();
    // Set after the host has reset the player and before the level starts, so the new run begins
    // from the given value whatever the reset left behind.
    if (XPlayerUser* player = LocalPlayer())
        player->SetExperience(experienceAtStart);
    if (g_pGameMgr) {
        g_pGameMgr->StopCameraCycle();
        g_pGameMgr->StartLevel(true);
    }
}

void XResultsHud::ShowStatistics()
{
    // The results flags are left as they are, so the evaluated results are still there if this
    // screen is shown again without ResetHud.
    SetDisplayed(false);
    SetActive(false);
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->GotoScreen("StatisticsHud");
    m_statisticsCreated = true;
    if (g_pGameSound)
        g_pGameSound->PlayMenuSelectSound();
}

bool XResultsHud::Share()
{
    const XShareSettings& settings = ShareSettings();
    // An empty program name turns sharing off.
    if (settings.program.empty())
        return false;
    char16_t score[32];
    FormatNumberWithCommas(score, m_stats.totalScore);
    XArea* area = FinishedArea();
    const char16_t* areaName = area ? Localized(area->GetAreaNameKey()) : nullptr;
    const char16_t* format = Localized("res_sharescore");
    // The order is fixed as score, then area name, and localized formats have to expect it. A
    // missing name becomes an empty text instead of a null argument.
    const char16_t* args[] = {score, areaName ? areaName : u""};
    const XWString message = FormatStringArgs(format ? format : u"%s %s", args, 2, 512);
    const char16_t* caption = Localized("res_sharecaption");
    return Launcher()(ShareArguments(settings, Utf8(message.GetText()), Utf8(caption ? caption : u"")),
                      settings.applicationSecret + "\n");
}

// ---- the script function -----------------------------------------------------------------------

namespace {

// Besides returning the star count, this has a side effect: if the results screen is the current
// one, it is marked as evaluated. The count comes from the player's statistics, which Begin has
// updated, and is 0 without a player.
struct GetResultsRanking {
    static constexpr const char* kName = "GetResultsRanking";
    static int Body(XScriptArgs& args)
    {
        if (g_pInterfaceMgr)
            if (auto* results = dynamic_cast<XResultsHud*>(g_pInterfaceMgr->GetCurrentScreen()))
                results->MarkEvaluated();
        XPlayerUser* player = LocalPlayer();
        args.PushNumber(player ? player->GetStats().CountStars() : 0);
        return 1;
    }
};

}  // namespace

void RegisterResultsScriptFunctions()
{
    RegisterScriptFunction<GetResultsRanking>();
}
