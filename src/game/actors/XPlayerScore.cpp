// The local player's score, experience, kill tracking, the scab-plant combo, the tracking
// groups and the aerial pickup chain, and the awards they advance.

#include "game/actors/XPlayerUser.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XItemUpgrades.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemLevels.h"
#include "objects/XPlacedObjectGroup.h"
#include "scene/XArea.h"
#include "scene/XPlacedItem.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Categories 12 and 13 stop taking points once they are above this. AddScore tests before it adds,
// so a category standing at exactly 10000 still takes one more award and may end above the mark.
constexpr int kCappedScore = 10000;
// Kills belong to one volley when their shots' launch times differ by no more than this. For
// launch times of 16 and up neighbouring floats lie further apart than the tolerance, so there
// only equal times match.
constexpr float kVolleyTolerance = 1e-6f;
constexpr float kShortStreak = 10.0f;
constexpr float kLongStreak = 30.0f;
constexpr float kComboWarningLead = 0.8f;
constexpr int kRegenerationRegion = 9;
constexpr int kSkillLevels = XHumanoid::kSkillTypes;

// Thousandths of a value, cut toward zero; no conversion to an integer, so any value is safe.
double Thousandths(double value) { return std::trunc(value * 1000.0); }

// Held within the float range: a sum beyond it stays the largest float.
float ToFloat(double value)
{
    const double limit = std::numeric_limits<float>::max();
    return float(value > limit ? limit : value < -limit ? -limit : value);
}

int CurrentAreaIndex()
{
    XScene* scene = XScene::Current();
    return scene && scene->GetCurrentArea() ? scene->GetAreaIndex(scene->GetCurrentArea()) : -1;
}

int CurrentRegionIndex()
{
    XScene* scene = XScene::Current();
    return scene && scene->GetCurrentRegion() ? scene->GetRegionIndex(scene->GetCurrentRegion()) : -1;
}

bool NamedAllDestroyed(XSceneObject* object, const char* name)
{
    auto* mesh = XCast<XPlacedObjectMesh>(object);
    return mesh && std::strcmp(mesh->GetName(), name) == 0 && mesh->AreAllDestructiblesDestroyed();
}

// Counts a streak kill: within 'window' of the streak's start it adds one, else it starts anew.
int CountStreak(XTimer& timer, int& count, float window)
{
    // The window runs from the first kill of the streak and does not slide. With a window of 10,
    // kills at 0, 6 and 11 count 1, 2 and 1: the third is too late and starts a new streak, and
    // the kill at 6 no longer helps.
    if (timer.IsRunning() && timer.GetElapsed() <= window)
        ++count;
    else {
        timer.Start();
        count = 1;
    }
    return count;
}

}  // namespace

bool XPlayerUser::InCampaign()
{
    const int mode = GetGameMode();
    return (mode == XActorHost::kSinglePlayer || mode == 4) && (!Host() || Host()->GetPlayMode() == 0);
}

void XPlayerUser::PostAward(int award, int value) const
{
    if (Host())
        Host()->ProgressAward(award, value);
}

// ---- score and experience --------------------------------------------------------------------

void XPlayerUser::AddScore(int category, int points, bool hudEvent)
{
    if (!InCampaign() || category < 0 || category >= XPlayerStats::kScoreCategories)
        return;
    if ((category == 12 || category == 13) && m_stats.scores[category] > kCappedScore)
        return;
    // The HUD is given the points before the multiplier, followed by the multiplier's own event;
    // the upgrade applied below changes only what goes into the record.
    if (hudEvent && Host()) {
        Host()->PostHudEvent(kHudEventCustom, points);
        PostMultiplierHudEvent();
    }
    if (const XItemUpgrade* upgrade =
            PowerupUpgrade(POWERUP_TYPE_SCORE_MULTIPLIER, GetPowerupLevel(POWERUP_TYPE_SCORE_MULTIPLIER)))
        points = upgrade->ApplyTo(points);
    m_stats.AddPoints(points, category, true);
}

void XPlayerUser::PostMultiplierHudEvent()
{
    if (!Host())
        return;
    const int level = GetPowerupLevel(POWERUP_TYPE_SCORE_MULTIPLIER);
    if (level == 1)
        Host()->PostHudEvent(kHudEventCustom, m_hudEvent2x);
    else if (level == 2)
        Host()->PostHudEvent(kHudEventCustom, m_hudEvent3x);
}

void XPlayerUser::AddXP(float amount)
{
    if (Host() && Host()->GetGameState() == 1 && m_replay)
        return;
    // The sum is made in whole thousandths, so small errors do not pile up over many additions:
    // 1.2345 plus 0.5 becomes 1234 + 500 = 1734, stored as 1.734.
    m_experience = ToFloat((Thousandths(m_experience) + Thousandths(amount)) / 1000.0);
    if (amount > 0.0f)
        m_upgradePrompt = true;
}

// Both values are set, so the shown number jumps to the new one instead of being counted up to it
// by UpdateDisplayedValues.
void XPlayerUser::SetXP(float amount) { m_experience = m_displayedExperience = ToFloat(Thousandths(amount) / 1000.0); }

void XPlayerUser::AddAreaXP()
{
    XScene* scene = XScene::Current();
    if (XArea* area = scene ? scene->GetCurrentArea() : nullptr)
        AddXP(area->GetExperiencePoints());
}

// ---- kills ---------------------------------------------------------------------------------

void XPlayerUser::OnKill(XActorObject* victim, XAmmunitionBase* source)
{
    XActorHost* host = Host();
    auto* humanoid = XCast<XHumanoid>(victim);
    const bool turret = victim && DynamicCast(victim, TypeId::XTurret);
    const bool monster = humanoid && humanoid->IsMonster();
    auto* nonCombatant = XCast<XNonCombatant>(victim);
    if (auto* shot = dynamic_cast<XAmmunition*>(source)) {
        if (shot->IsMalfunctioning())
            PostAward(17);
        const float launch = shot->GetLaunchTime();
        // The first kill of a launch stores its time with a count of 0; the next monster or turret
        // killed by the same launch makes it 1. A victim of another kind takes the second branch
        // and sets the count back to 0.
        if (std::fabs(launch - m_volleyTimeA) <= kVolleyTolerance && (monster || turret))
            ++m_volleyA;
        else {
            m_volleyTimeA = launch;
            m_volleyA = 0;
        }
        if (std::fabs(launch - m_volleyTimeB) <= kVolleyTolerance && nonCombatant)
            ++m_volleyB;
        else {
            m_volleyTimeB = launch;
            m_volleyB = 0;
        }
        // Equality posts the award when the count reaches 1 and keeps further kills of the same
        // volley from posting it again.
        if (m_volleyA == 1) {
            if (host)
                host->PostHudEvent(kHudEventCustom, 29);
            PostAward(4);
        }
        if (m_volleyB == 1 && shot->GetDefinition().GetAmmoType() == AMMO_TYPE_INSTANT_MULTI_HIT_BULLET)
            PostAward(32);
    }
    if (!humanoid) {
        if (nonCombatant && nonCombatant->IsSpawned() && nonCombatant->GetCollisionCount() == 0 &&
            !nonCombatant->IsImmune())
            PostAward(38);
    } else {
        // Both streaks count the same kill independently. Reaching the mark clears the streak, so
        // six quick kills post award 5 twice, after the third and the sixth, and award 40 once.
        if (CountStreak(m_streak10, m_streak10Count, kShortStreak) >= 3) {
            m_streak10.Reset();
            m_streak10Count = 0;
            if (host)
                host->PostHudEvent(kHudEventCustom, 26);
            PostAward(5);
        }
        if (CountStreak(m_streak30, m_streak30Count, kLongStreak) >= 6) {
            m_streak30.Reset();
            m_streak30Count = 0;
            PostAward(40);
        }
    }
    if (AreWingsOpen()) {
        if (humanoid || turret) {
            if (host)
                host->PostHudEvent(kHudEventCustom, 24);
            PostAward(2);
            // The count is not cleared after the award, so one run of airborne kills posts it
            // once. A kill made with the wings closed ends the run, and so does ResetLifeTracking.
            if (++m_airborneKills == 5)
                PostAward(33);
        }
    } else {
        m_airborneKills = 0;
    }
    if (host)
        host->PostHudEvent(kHudEventCustom, 41);
    XHumanoid::OnKill(victim, source);
}

// ---- tracking groups and the combo ---------------------------------------------------------

bool XPlayerUser::OnTrackDestructibleEvent(XSceneEvent& event)
{
    OnTrackDestructible(int(reinterpret_cast<intptr_t>(event.argument)), event.sender);
    return true;
}

void XPlayerUser::OnTrackDestructible(int group, XSceneObject* object)
{
    if (group < 0 || group >= XPlayerStats::kTrackingGroups)
        return;
    // Counted before the switch, because the secrets case and OnScabPlant compare this count with
    // the total and must include the object just taken. Groups without a case of their own are
    // still counted.
    ++m_stats.trackedCount[group];
    XActorHost* host = Host();
    switch (group) {
    case TRACKING_GROUP_GENERIC:
        if (NamedAllDestroyed(object, "Robothead"))
            PostAward(36, CurrentAreaIndex());
        if (InCampaign() && NamedAllDestroyed(object, "OrbBrainWinter"))
            PostAward(45);
        break;
    case TRACKING_GROUP_TURRET:
        PostAward(15);
        break;
    case TRACKING_GROUP_LANDMINE:
        if (auto* mine = XCast<XCombatant>(object); mine && mine->IsDefused())
            PostAward(16);
        break;
    case TRACKING_GROUP_DAZEVAD_BOMBER:
        PostAward(13);
        PostAward(15);
        break;
    case TRACKING_GROUP_SCAB_PLANT:
        OnScabPlant();
        break;
    case TRACKING_GROUP_SECRETS:
        // Equality makes this happen at the object that completes the group and not at later ones.
        // A total of 0 does not match, as the count is at least 1 by now.
        if (m_stats.trackedCount[group] == m_stats.trackedTotal[group]) {
            if (host)
                host->PostHudEvent(kHudEventCustom, 33);
            PostAward(23);
            if (m_stats.scores[20] != 0 && m_stats.scores[21] != 0 && AreaQualifiesForGoals())
                PostAward(41);
        }
        break;
    default:
        break;
    }
}

void XPlayerUser::OnScabPlant()
{
    XActorHost* host = Host();
    const int n = ++m_comboCount;
    // Kept when the combo ends, because ComputeStars reads the longest combo of the level for the
    // combo star.
    m_stats.longestCombo = std::max(m_stats.longestCombo, uint32_t(n));
    m_comboTimer.Start();
    m_comboWarned = false;
    if (host)
        host->ShowHudCombo(true);
    if (!m_replay && n == m_comboBonusThreshold && CurrentRegionIndex() != kRegenerationRegion) {
        AddXP(1.0f);
        if (host)
            host->PostHudEvent(kHudEventCustom, 53);
    }
    // The cue rises with the first nine plants, from 13 for the first to 21 for the ninth, then
    // stays 92 up to 24 and 91 from 25 on. The level is non-zero at 5, 10 and 25 plants only.
    int cue = 91;
    int level = 0;
    if (n < 10) {
        cue = n + 12;
        level = n == 5 ? 1 : 0;
    } else if (n < 25) {
        cue = 92;
        level = n == 10 ? 2 : 0;
    } else if (n == 25) {
        PostAward(18);
        level = 3;
        if (++m_combos25 >= 10)
            PostAward(37);
    } else if (n == 50) {
        PostAward(19);
    } else if (n == 100) {
        PostAward(20);
    }
    if (host) {
        host->PlayInterfaceCue(cue);
        if (level) {
            host->PostHudEvent(18, level);
            host->PostHudEvent(kHudEventCustom, 42);
            host->PlayInterfaceCue(22);
        }
    }
    const int group = TRACKING_GROUP_SCAB_PLANT;
    if (m_stats.trackedCount[group] == m_stats.trackedTotal[group]) {
        if (host)
            host->PostHudEvent(kHudEventCustom, 30);
        PostAward(21);
        if (m_stats.scores[21] != 0 && m_stats.scores[22] != 0 && AreaQualifiesForGoals())
            PostAward(41);
        // The combo is as long as the whole group when no plant fell outside it. With 40 plants, a
        // combo of 40 on the last one passes, while a combo of 12 that finishes the group gets the
        // completion awards alone.
        if (uint32_t(n) == m_stats.trackedTotal[group]) {
            if (host)
                host->PostHudEvent(kHudEventCustom, 40);
            PostAward(7, CurrentAreaIndex());
            PostAward(22);
            if (GetPowerupLevel(POWERUP_TYPE_SCORE_MULTIPLIER) != 0)
                PostAward(29);
        }
    }
    PostAward(3);
    PostAward(12);
}

void XPlayerUser::UpdateCombo()
{
    if (!m_comboTimer.IsRunning())
        return;
    const float elapsed = m_comboTimer.GetElapsed();
    // The flag limits the cue to once per plant. The test below is separate, so one long frame
    // that passes both marks plays both cues.
    if (!m_comboWarned && elapsed >= m_comboTimeLimit - kComboWarningLead) {
        m_comboWarned = true;
        if (Host())
            Host()->PlayInterfaceCue(26);
    }
    if (elapsed >= m_comboTimeLimit) {
        EndCombo();
        if (Host())
            Host()->PlayInterfaceCue(23);
    }
}

void XPlayerUser::EndCombo()
{
    m_comboCount = 0;
    m_comboWarned = false;
    m_comboTimer.Reset();
    if (Host())
        Host()->ShowHudCombo(false);
}

float XPlayerUser::GetComboFraction() const
{
    // A paused clock keeps its fraction, so the value holds while UpdatePause has stopped it. The
    // limit comes from data, and a limit of 0 gives 0 instead of a division by zero.
    const bool started = m_comboTimer.IsRunning() || m_comboTimer.IsPaused();
    return started && m_comboTimeLimit > 0.0f ? m_comboTimer.GetElapsed() / m_comboTimeLimit : 0.0f;
}

// ---- the aerial pickup chain -----------------------------------------------------------------

namespace {

int CountPlacedItems(const XSceneObject& group)
{
    int count = 0;
    for (const TAutoPtr<XSceneObject>& child : static_cast<const XPlacedObjectGroup&>(group).GetChildren())
        count += XCast<XPlacedItem>(child.Get()) ? 1 : 0;
    return count;
}

bool OthersCollected(const XSceneObject& group, const XPlacedItem& taken)
{
    // The item being taken is passed over, so the answer does not depend on whether it has been
    // marked collected yet.
    for (const TAutoPtr<XSceneObject>& child : static_cast<const XPlacedObjectGroup&>(group).GetChildren()) {
        auto* item = XCast<XPlacedItem>(child.Get());
        if (item && item != &taken && !item->IsCollected())
            return false;
    }
    return true;
}

}  // namespace

void XPlayerUser::StartAerialChain(XSceneObject* group)
{
    // The first pickup already counts as taken. m_chainsInARow is kept, so a run of completed
    // chains carries on into the next group until ClearAerialChain.
    m_chainGroup = group;
    m_chainTaken = 1;
    m_chainItems = group ? CountPlacedItems(*group) : 0;
}

void XPlayerUser::ContinueAerialChain(XSceneObject* group, XPlacedItem& taken)
{
    ++m_chainTaken;
    // Both tests are needed: in a group of 5 with one item collected before the chain began, the
    // last pickup finds the others collected, but only 4 were taken in the chain, and it does not
    // complete.
    if (!group || !OthersCollected(*group, taken) || m_chainTaken != m_chainItems)
        return;
    XActorHost* host = Host();
    ++m_chainsCompleted;
    ++m_chainsInARow;
    PostAward(9);
    if (m_chainsCompleted == 10)
        PostAward(10);
    if (m_chainsInARow == 3)
        PostAward(30);
    if (m_chainsCompleted == m_chainGroupCount && m_chainGroupCount > 10)
        PostAward(34);
    if (host) {
        host->PostHudEvent(kHudEventCustom, 31);
        host->PlayInterfaceCue(35);
        if (!InCampaign()) {
            host->AddGameTotal(1);
            host->PostHudEvent(kHudEventCustom, 87);
        }
    }
}

void XPlayerUser::ClearAerialChain()
{
    // The number of completed chains survives; what is lost is the chain in progress and the run
    // in a row.
    m_chainGroup = nullptr;
    m_chainTaken = 0;
    m_chainItems = 0;
    m_chainsInARow = 0;
}

void XPlayerUser::ResetLifeTracking()
{
    ClearAerialChain();
    // -1 lies outside the tolerance of any launch time from 0 up, so a volley cannot carry over
    // from one life into the next.
    m_volleyTimeA = m_volleyTimeB = -1.0f;
    m_volleyA = m_volleyB = 0;
    m_streak10.Reset();
    m_streak30.Reset();
    m_streak10Count = m_streak30Count = 0;
    m_airborneKills = 0;
}

// ---- per-area flags and results ----------------------------------------------------------------

void XPlayerUser::SetAreaFlag(int area, bool set) { SetAreaCompleted(area, set); }

void XPlayerUser::SetAreaFlagByName(const char* name, bool set)
{
    XScene* scene = XScene::Current();
    if (scene && name)
        SetAreaFlag(scene->FindAreaIndex(name), set);
}

void XPlayerUser::GetResults(int32_t (&out)[XPlayerStats::kScoreCategories + kSkillCount]) const
{
    // Category i goes to entry i and skill i to entry kScoreCategories + i, so with 23 categories
    // the first skill level is entry 23.
    for (int i = 0; i < XPlayerStats::kScoreCategories; ++i)
        out[i] = m_stats.scores[i];
    for (int i = 0; i < kSkillLevels; ++i)
        out[XPlayerStats::kScoreCategories + i] = GetSkillLevel(i);
}
