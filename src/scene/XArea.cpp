/*
 * Runs the start of play in an area and works out its par time and time bonus. Activate and
 * MarkForRestart only raise the start flag; the work happens in Update, which spends one update on
 * the start and later ones waiting for the level clock to pass the fade delay. Sounds, fades,
 * script calls and game time go through the scene's host. The Gather methods must run before their
 * lists are read, since the getters only index what was last collected.
 */
#include "scene/XArea.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "scene/XScene.h"

#include <cmath>
#include <cstring>

namespace {

// Rounds halves away from zero.
int RoundHalfAway(double value)
{
    // Negative values are mirrored, floored and mirrored back: 2.5 gives floor(3.0) = 3, and -2.5
    // gives -floor(3.0) = -3, where a plain floor(value + 0.5) would give -2.
    return static_cast<int>(value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// A walk callback; 'list' must point to a TArray<XSceneObject*>. Returning false keeps the walk
// going, as true would end it at the first object.
bool CollectObject(XSceneObject* object, void* list)
{
    static_cast<TArray<XSceneObject*>*>(list)->Add(object);
    return false;
}

bool CollectBonusCam(XSceneObject* object, void* list)
{
    const char* name = object->GetName();
    // The match is case-sensitive and may fall anywhere in the name, so "Left_BonusCam2" is taken
    // and "bonuscam" is not.
    if (name && std::strstr(name, "BonusCam"))
        static_cast<TArray<XSceneObject*>*>(list)->Add(object);
    return false;
}

}  // namespace

XArea::XArea()
{
    // Virtual calls made while XAreaBase is being constructed do not reach this class, so the
    // defaults are applied again here for the traits XArea adds.
    SetTraitDefaults();
}

const XTraitAttributeLink& XArea::ClassTraits()
{
    using C = XArea;
    static const TTraitTable traits{XAreaBase::ClassTraits(),
        TDefaultTraitAttributes{"Text.Area Name", &C::m_areaName, nullptr},
        TDefaultTraitAttributes{"Text.Book Text", &C::m_bookText, nullptr},
        TDefaultTraitAttributes{"Text.Book Description", &C::m_bookDescription, nullptr},
        XStringCmdTraitAttribute{"Area.Preview Image", &C::m_previewImage, nullptr},
        TDefaultTraitAttributes{"Statistics.Time Bonus Points", &C::m_timeBonusPoints, 100000},
        TDefaultTraitAttributes{"Statistics.Time To Complete", &C::m_timeToComplete, 300},
        XboolTraitAttribute{"Area.Is Final Level", &C::m_finalLevel, false},
        XboolTraitAttribute{"Area.Is Bonus Level", &C::m_bonusLevel, false},
        XboolTraitAttribute{"Area.Multiplayer Level", &C::m_multiplayerLevel, false},
        TDefaultTraitAttributes{"Sound.Ambient Cue Name", &C::m_ambientCue, nullptr},
        TDefaultTraitAttributes{"Sound.Music Cue Name", &C::m_musicCue, nullptr},
        XboolTraitAttribute{"Area.Fade Camera In", &C::m_fadeCameraIn, true},
        TDefaultTraitAttributes{"Area.Fade Camera Delay", &C::m_fadeCameraDelay, 0.5f},
        TDefaultTraitAttributes{"Area.Experience Points", &C::m_experiencePoints, 5.0f},
        TDefaultTraitAttributes{"Area.Movie.Before Level", &C::m_movieBefore, nullptr},
        TDefaultTraitAttributes{"Area.Movie.After Level", &C::m_movieAfter, nullptr},
        TDefaultTraitAttributes{"Area.Region Unlocked on Victory", &C::m_regionUnlocked, nullptr},
        TDefaultTraitAttributes{"Area.Number of Skill Rewards", &C::m_skillRewards, 0},
        XEnumTraitAttribute{"Area.Difficulty", &C::m_difficulty, AREA_DIFFICULTY_EASY},
    };
    return traits.Link();
}

void XArea::Activate()
{
    XAreaBase::Activate();
    XSceneHost& host = XScene::Host();
    if (*GetMusicCueName())
        host.PlayCue(2, GetMusicCueName());
    if (*GetAmbientCueName())
        host.PlayCue(1, GetAmbientCueName());
    // Only asks for the start; the script handler and the fade wait for the next Update, after the
    // base class has activated the objects.
    MarkForRestart();
}

void XArea::Deactivate()
{
    const XScene* scene = XScene::Current();
    // Only the current area stops the sounds, so deactivating another one does not silence the
    // area being played.
    if (scene && scene->GetCurrentArea() == this) {
        m_levelClock.Reset();
        XSceneHost& host = XScene::Host();
        host.StopCategory(1);
        if (*GetAmbientCueName())
            host.StopCue(GetAmbientCueName());
    }
    XAreaBase::Deactivate();
}

void XArea::MarkForRestart()
{
    m_startPending = true;
    m_levelClock.Reset();
}

void XArea::Update()
{
    XAreaBase::Update();
    XSceneHost& host = XScene::Host();
    if (m_startPending) {
        // Cleared before the script runs, so that a handler which calls MarkForRestart keeps its
        // request for the next update.
        m_startPending = false;
        const XScene* scene = XScene::Current();
        if (scene && scene->GetCurrentArea() == this)
            host.CallScriptHandler(*this, "handleStartArea");
        if (m_fadeCameraIn && host.HasCurrentCamera()) {
            host.FadeCamera(false, true);
            m_levelClock.Start();
        }
    } else if (m_levelClock.IsExpired(m_fadeCameraDelay)) {
        host.FadeCamera(true, false);
        // Without the reset the clock would still be past the delay at the next update and the
        // fade would be asked for again.
        m_levelClock.Reset();
    }
}

int XArea::ParTimeOf(int timeToComplete, int difficulty, float factor)
{
    if (difficulty == AREA_DIFFICULTY_HARD)
        return timeToComplete;
    const float scaled = static_cast<float>(timeToComplete) * (1.0f + factor);
    const int rounded = RoundHalfAway(scaled);
    const int remainder = rounded % 5;
    // Lowers to a multiple of 5 in both directions: 333 has remainder 3 and gives 330, while -7
    // has remainder -2 and gives -7 + 2 - 5 = -10.
    return remainder < 0 ? rounded - remainder - 5 : rounded - remainder;
}

int XArea::TimeBonusOf(int points, int parTime, float gameTimeSeconds)
{
    // Twice the par time in milliseconds. With 100000 points, a par time of 300 and 150 seconds
    // played, the limit is 600000, the fraction 450000 / 600000 = 0.75 and the bonus 75000; from
    // 600 seconds on it is 0. A par time of 0 or less skips the division and gives no bonus.
    const double limit = static_cast<double>(parTime) * 2.0 * 1000.0;
    double fraction = 0.0;
    if (limit > 0.0) {
        fraction = (limit - static_cast<double>(gameTimeSeconds) * 1000.0) / limit;
        fraction = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
    }
    return RoundHalfAway(static_cast<double>(points) * fraction);
}

int XArea::GetParTime(int difficulty) const
{
    return ParTimeOf(m_timeToComplete, difficulty, XScene::Host().GetParTimeFactor(difficulty));
}

int XArea::GetTimeBonus(int difficulty) const
{
    return TimeBonusOf(m_timeBonusPoints, GetParTime(difficulty), XScene::Host().GetGameTime());
}

void XArea::GatherCombatZones()
{
    // Its own zones, as the scene's walk of the current area finds them, current or not.
    m_combatZones.RemoveAll();
    ForEachObject(CollectObject, &m_combatZones, WALK_CURRENT_AREA, TypeId::XCombatZone);
}

XSceneObject* XArea::GetCombatZone(int index) const
{
    return index >= 0 && index < m_combatZones.GetCount() ? m_combatZones[index] : nullptr;
}

void XArea::GatherBonusCams()
{
    m_bonusCams.RemoveAll();
    // Walks from the scene, not from this area, so the cameras come from whichever area is
    // current; without a scene the list stays empty.
    if (XScene* scene = XScene::Current())
        scene->ForEachObject(CollectBonusCam, &m_bonusCams, WALK_CURRENT_AREA, TypeId::XCamera);
}

XSceneObject* XArea::GetBonusCam(int index) const
{
    return index >= 0 && index < m_bonusCams.GetCount() ? m_bonusCams[index] : nullptr;
}
