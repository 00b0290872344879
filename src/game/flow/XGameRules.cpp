/*
 * Decides when a level ends in each play mode. Start clears the flags of the previous level, and
 * Update then compares the clock, the player's state, the stats or the scores with the mode's
 * goal. A loss or a time-out starts an end timer, and EndLevel runs when its delay has passed,
 * while a win calls the area's handleLevelComplete script handler. The level-over flags of the
 * party and of the manager keep one outcome from being decided twice. Deathmatch instead goes
 * round between playing and level over, on the host alone.
 */
#include "game/flow/XGameRules.h"

#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerStats.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameMgr.h"
#include "objects/XTraitEnums.h"
#include "scene/XArea.h"

namespace {

constexpr int kSoundBankUi = 0;
constexpr int kStateCombatOver = 8;
constexpr float kDefaultRoundLossDelay = 5.0f;
constexpr float kDefaultBonusRoundDelay = 5.0f;

// The fallback serves both when there is no host and as the default handed to the host's lookup.
float PlayerDelay(XGameFlowHost* host, const char* name, float fallback)
{
    return host ? host->GetPlayerFloat(name, fallback) : fallback;
}

}  // namespace

// ---- the common end --------------------------------------------------------------------------

void XGameRules::DisableControl()
{
    XGameFlowHost* host = m_mgr.GetFlowHost();
    if (host && host->IsPlayerControlEnabled())
        host->SetPlayerControl(false);
}

void XGameRules::EndCombat()
{
    if (!g_pParty)
        return;
    // The whole stack goes: a search or a fight left under it would still take the events
    // offered to every state, and push the monster back into the fight.
    const XCombatant* local = g_pParty->GetLocalPlayer();
    // The local player keeps its states, and dead members are left as they are.
    for (XCombatant* member : g_pParty->GetMembers()) {
        if (member == local || !member->IsAlive())
            continue;
        member->ResetToState(kStateCombatOver);
        const Vec3 at = member->GetPosition();
        TraceMessage("combat over for %s at %.3f %.3f %.3f", member->GetName(), double(at.x), double(at.y), double(at.z));
    }
}

// Sets both level-over flags before combat and the clock are stopped, and the screen comes last.
// Once the state is STATE_LEVEL_OVER, the single player and attack updates return at their first
// test, so no further outcome is judged.
void XGameRules::RunEndSequence(const char* screen)
{
    if (g_pParty)
        g_pParty->SetLevelOver(true);
    m_mgr.SetLevelOver(true);
    // A level its script ends has not been through the rules' own outcome: without this its
    // monsters would go on fighting behind the results, and its clock on running.
    EndCombat();
    m_mgr.PauseGameTimer();
    TraceMessage("level over, level time %.6f", double(m_mgr.GetGameTime()));
    if (XGameFlowHost* host = m_mgr.GetFlowHost()) {
        host->EndPlayerEffects();
        host->RemovePlayerHologram();
        host->ResetCameraZoom();
        host->DeleteAmmunitionInFlight();
    }
    m_mgr.SetGameState(XGameMgr::STATE_LEVEL_OVER);
    if (XGameHudLink* hud = m_mgr.GetHudLink()) {
        hud->ResetHudObjects();
        hud->HidePuzzleHuds();
        hud->GotoScreen(screen);
        hud->SetResultsFlag(true);
    }
}

// ---- single player -----------------------------------------------------------------------------

void XSingleplayerRules::Start()
{
    if (g_pParty)
        g_pParty->SetLevelOver(false);
    m_mgr.SetLevelOver(false);
    m_mgr.SetLevelClockStarted(false);
    // Each cue and the time warning is given once a level, so all three are armed again here.
    m_bThreeSecondCue = m_bTenSecondCue = m_bTimeWarning = false;
    if (XGameFlowHost* host = m_mgr.GetFlowHost())
        host->SetPlayerControl(true);
}

void XSingleplayerRules::CheckTime()
{
    XArea* area = m_mgr.GetCurrentArea();
    if (!area)
        return;
    XGameFlowHost* host = m_mgr.GetFlowHost();
    const int difficulty = host ? host->GetPlayerDifficulty() : 0;
    const float parTime = float(area->GetParTime(difficulty));
    if (area->IsBonusLevel()) {
        // With a par time of 60, 5 seconds of bonus time and a game time of 56, 9 seconds remain
        // and the ten-second cue plays. The chain takes one branch an update: if 2 seconds remain
        // at the first check, the ten-second cue plays now and the three-second cue at the next
        // update.
        const float remaining = parTime + m_mgr.GetBonusTime() - m_mgr.GetGameTime();
        if (remaining <= 10.0f && !m_bTenSecondCue) {
            if (host)
                host->PlayCue(kSoundBankUi, kTenSecondCue);
            m_bTenSecondCue = true;
        } else if (remaining <= 3.0f && !m_bThreeSecondCue) {
            if (host)
                host->PlayCue(kSoundBankUi, kThreeSecondCue);
            m_bThreeSecondCue = true;
        } else if (remaining <= 0.0f && m_mgr.GetLevelTimer().IsRunning() && !m_mgr.IsLevelOver()) {
            // Once: taken again every frame, the end timer would never run out.
            m_mgr.PostHudEvent(kHudEventScript, kTimeOutArgument);
            if (host) {
                host->HidePlayer();
                host->SetPlayerControl(false);
                host->RemovePlayerHologram();
            }
            // Update calls CheckTime before it reads these flags, so a time-out already rules out
            // a win or loss in the same update.
            if (g_pParty)
                g_pParty->SetLevelOver(true);
            m_mgr.SetLevelOver(true);
            m_fEndDelay = PlayerDelay(host, "Player.Delay After Bonus Round", kDefaultBonusRoundDelay);
            m_endTimer.Start();
        }
        return;
    }
    // Outside bonus levels running late ends nothing. A par time of 120 brings the warning once
    // the level timer has run 240 seconds, and the time pickups go with it.
    if (m_mgr.GetLevelTimer().HasElapsed(2.0f * parTime) && m_mgr.GetLevelTimer().IsRunning() && !m_bTimeWarning) {
        m_bTimeWarning = true;
        m_mgr.RemoveTimePickups(false);
        m_mgr.PostHudEvent(kHudEventScript, kTimeWarningArgument);
    }
}

void XSingleplayerRules::Update(float)
{
    if (m_mgr.GetGameState() != XGameMgr::STATE_PLAYING)
        return;
    CheckTime();
    if (m_mgr.IsFreezeOver()) {
        m_mgr.PostHudEvent(kHudEventScript, kFreezeOverArgument);
        m_mgr.ResumeGameTimer();
    }
    XArea* area = m_mgr.GetCurrentArea();
    if (!area)
        return;
    XGameFlowHost* host = m_mgr.GetFlowHost();
    const bool bonus = area->IsBonusLevel();
    const bool success = m_mgr.IsLevelComplete() && !bonus;
    // Death alone is not yet a loss: the player's death timer must have run too.
    const bool loss = host && host->IsPlayerDead() && host->HasPlayerDeathTimerRun();
    // Decided once: by the party's flag, or by the manager's that a loss also sets.
    const bool partyOver = (g_pParty && g_pParty->IsLevelOver()) || m_mgr.IsLevelOver();
    const bool hasCritical = g_pParty && g_pParty->CountCriticalCombatants() > 0;
    // A loss ends any level: without critical combatants the dead player would wait for ever.
    if ((success || loss) && !partyOver && (hasCritical || bonus || loss)) {
        if (g_pParty)
            g_pParty->SetLevelOver(true);
        if (host)
            host->RemovePlayerHologram();
        EndCombat();
        // Success and loss in the same update count as a loss. A success starts no end timer; it
        // goes to the area's script handler.
        if (success && !loss) {
            if (host && !m_mgr.IsAreaExperienceGranted())
                host->AwardExperience(area->GetExperiencePoints());
            // Marks the reward as given, so that it is not awarded a second time for this level.
            m_mgr.SetAreaExperienceGranted(true);
            m_mgr.CallAreaHandler(*area, "handleLevelComplete");
        } else {
            m_mgr.SetLevelOver(true);
            m_fEndDelay = PlayerDelay(host, "Player.Delay After Round Loss", kDefaultRoundLossDelay);
            m_endTimer.Start();
            if (host)
                host->SetPlayerControl(false);
        }
    } else if (bonus && !partyOver) {
        // A bonus level is complete when all three scores are above zero: 1, 1 and 0 is not
        // enough. Without stats it cannot be completed this way.
        const XPlayerStats* stats = host ? host->GetPlayerStats() : nullptr;
        if (stats && stats->scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] > 0
            && stats->scores[SCORE_CATEGORY_ESSENCE_COMPLETE] > 0
            && stats->scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE] > 0) {
            if (g_pParty)
                g_pParty->SetLevelOver(true);
            m_fEndDelay = PlayerDelay(host, "Player.Delay After Bonus Round", kDefaultBonusRoundDelay);
            m_mgr.CallAreaHandler(*area, "handleLevelComplete");
        }
    }
    // Stands outside the branches above, because the level-over flags are already set while the
    // delay runs. The timer is reset first so that one expiry ends the level once.
    if (m_endTimer.IsExpired(m_fEndDelay)) {
        m_endTimer.Reset();
        EndLevel();
        DisableControl();
    }
}

// ---- the attack modes --------------------------------------------------------------------------

void XAttackRules::Start()
{
    // Set later by death as well as by the goal, so it means that the run's outcome is decided.
    m_bGoalReached = false;
    if (g_pParty) {
        g_pParty->SetLevelOver(false);
        g_pParty->SetLevelWon(false);
    }
    m_mgr.SetLevelOver(false);
    m_mgr.SetLevelClockStarted(false);
    if (XGameFlowHost* host = m_mgr.GetFlowHost())
        host->SetPlayerControl(true);
    m_mgr.RemoveTimePickups(true);
}

void XAttackRules::UpdateWithGoal(bool goalMet, uint32_t done, uint32_t total)
{
    if (m_mgr.GetGameState() != XGameMgr::STATE_PLAYING)
        return;
    XGameFlowHost* host = m_mgr.GetFlowHost();
    const bool dead = host && host->IsPlayerDead();
    // The first outcome stands, and death wins a tie. A player who dies first cannot win by a goal
    // met afterwards, and one who dies after winning keeps the win.
    if (!m_bGoalReached && (dead || goalMet)) {
        m_bGoalReached = true;
        if (dead) {
            m_endTimer.Start();
        } else {
            // The goal met alive wins the run: the results read it from the party.
            TraceMessage("attack goal reached: %u of %u", unsigned(done), unsigned(total));
            if (g_pParty)
                g_pParty->SetLevelWon(true);
            if (XArea* area = m_mgr.GetCurrentArea())
                m_mgr.CallAreaHandler(*area, "handleLevelComplete");
        }
    } else if (dead && !m_endTimer.IsRunning()) {
        m_endTimer.Start();
    }
    if (m_endTimer.IsExpired(PlayerDelay(host, "Player.Delay After Bonus Round", kDefaultBonusRoundDelay))) {
        m_endTimer.Reset();
        EndLevel();
        DisableControl();
    }
}

namespace {

const XPlayerStats* StatsOf(XGameMgr& mgr)
{
    XGameFlowHost* host = mgr.GetFlowHost();
    return host ? host->GetPlayerStats() : nullptr;
}

}  // namespace

void XAttackScabRules::Update(float)
{
    const XPlayerStats* stats = StatsOf(m_mgr);
    const uint32_t done = stats ? stats->trackedCount[TRACKING_GROUP_SCAB_PLANT] : 0;
    const uint32_t total = stats ? stats->trackedTotal[TRACKING_GROUP_SCAB_PLANT] : 0;
    // The test for stats matters: without them done and total are both 0 and would compare as a
    // goal met.
    UpdateWithGoal(stats && done == total, done, total);
}

void XAttackEssenceRules::Update(float)
{
    const XPlayerStats* stats = StatsOf(m_mgr);
    const uint32_t done = stats ? stats->essenceCollected : 0;
    const uint32_t total = stats ? stats->essenceTotal : 0;
    // Collecting more than the total also meets this goal, so 12 of 10 counts, unlike the exact
    // match of the other two modes.
    UpdateWithGoal(stats && done >= total, done, total);
}

void XAttackBrainRules::Update(float)
{
    const XPlayerStats* stats = StatsOf(m_mgr);
    const uint32_t done = stats ? stats->trackedCount[TRACKING_GROUP_SECRETS] : 0;
    const uint32_t total = stats ? stats->trackedTotal[TRACKING_GROUP_SECRETS] : 0;
    UpdateWithGoal(stats && done == total, done, total);
}

// ---- deathmatch --------------------------------------------------------------------------------

void XDeathmatchRules::Start()
{
    if (g_pParty)
        g_pParty->SetLevelOver(false);
    m_mgr.SetLevelOver(false);
}

void XDeathmatchRules::Update(float)
{
    // Peers that are not the host judge nothing here; SetGameState sends them each change of
    // state.
    if (!m_mgr.IsNetworkHost() || !g_pParty)
        return;
    if (m_mgr.GetGameState() == XGameMgr::STATE_PLAYING) {
        const int limit = int(m_mgr.GetGameOptions().bytes[XGameOptions::kFragLimit]);
        for (const XCombatant* member : g_pParty->GetMembers()) {
            // One member at the limit is enough: with the default of 10, the tenth kill ends the
            // round. The break keeps a second member at the limit from setting the state again.
            if (member->GetScore(XCombatant::SCORE_KILLS) >= limit) {
                m_mgr.SetGameState(XGameMgr::STATE_LEVEL_OVER);
                m_roundTimer.Start();
                break;
            }
        }
    } else if (m_mgr.GetGameState() == XGameMgr::STATE_LEVEL_OVER && m_roundTimer.IsExpired(kRoundResetDelay)) {
        // The scores must be cleared before play resumes, or the next update would find the old
        // kills still at the limit and end the new round at once.
        g_pParty->ResetScores();
        g_pParty->SendAllStates();
        m_roundTimer.Reset();
        m_mgr.SetGameState(XGameMgr::STATE_PLAYING);
    }
}
