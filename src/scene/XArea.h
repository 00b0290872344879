#pragma once
// XArea, the area of the game: its texts, statistics (time bonus, par time), flags, sounds,
// movies and rewards; its level clock (on game time) and start-pending flag drive the start
// of play: the first update after an activation or a restart calls the script's
// "handleStartArea", blanks the screen and starts the clock, and once the clock has run the
// fade delay the camera fades in. It gathers the area's combat zones and bonus cameras.
// Game thread only.

#include "core/TArray.h"
#include "core/XTimer.h"
#include "objects/XTraitEnums.h"
#include "scene/XAreaBase.h"

class XArea : public XAreaBase {
    QDV_DECLARE_TYPE(XArea, TypeId::XArea)

public:
    XArea();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Activate() override;
    void Deactivate() override;
    void Update() override;

    // Seconds: "Statistics.Time To Complete" for Hard; otherwise scaled by the leader's
    // par-time factor, rounded (halves away from zero) and lowered to a multiple of 5.
    int GetParTime(int difficulty) const;
    // "Statistics.Time Bonus Points" times the share of twice the par time still left.
    int GetTimeBonus(int difficulty) const;
    // The same from the factor and the game time given.
    static int ParTimeOf(int timeToComplete, int difficulty, float factor);
    static int TimeBonusOf(int points, int parTime, float gameTimeSeconds);

    void GatherCombatZones();
    XSceneObject* GetCombatZone(int index) const;
    int GetCombatZoneCount() const { return m_combatZones.GetCount(); }
    void GatherBonusCams();
    int GetBonusCamCount() const { return m_bonusCams.GetCount(); }
    XSceneObject* GetBonusCam(int index) const;

    // A restart: the clock stops and the next update starts the area again.
    void MarkForRestart();
    bool IsStartPending() const { return m_startPending; }
    XTimer& GetLevelClock() { return m_levelClock; }
    int GetDifficulty() const { return m_difficulty.Get(); }
    const char* GetMusicCueName() const { return m_musicCue.Get().GetText(); }
    const char* GetAmbientCueName() const { return m_ambientCue.Get().GetText(); }
    // What the screens after the level read.
    const XString& GetMovieAfterLevel() const { return m_movieAfter.Get(); }
    const XString& GetMovieBeforeLevel() const { return m_movieBefore.Get(); }
    bool IsFinalLevel() const { return m_finalLevel.Get(); }
    // The "Hud" key of the area's name.
    const char* GetAreaNameKey() const { return m_areaName.Get().GetText(); }
    // The image the match screens show of the area.
    const char* GetPreviewImageName() const { return m_previewImage.Get().GetText(); }
    const XString& GetRegionUnlockedOnVictory() const { return m_regionUnlocked.Get(); }
    int GetNumberOfSkillRewards() const { return m_skillRewards.Get(); }
    bool IsBonusLevel() const { return m_bonusLevel.Get(); }
    bool IsMultiplayerLevel() const { return m_multiplayerLevel.Get(); }
    float GetExperiencePoints() const { return m_experiencePoints.Get(); }
    int GetTimeBonusPoints() const { return m_timeBonusPoints.Get(); }
    const XString& GetPreviewImage() const { return m_previewImage.Get(); }
    // The "Hud" keys of the area's book on the map screen.
    const char* GetBookTextKey() const { return m_bookText.Get().GetText(); }
    const char* GetBookDescriptionKey() const { return m_bookDescription.Get().GetText(); }

private:
    XTraitString m_areaName;
    XTraitString m_bookText;
    XTraitString m_bookDescription;
    XTraitString m_previewImage;
    XTraitInt m_timeBonusPoints;
    XTraitInt m_timeToComplete;
    XTraitbool m_finalLevel;
    XTraitbool m_bonusLevel;
    XTraitbool m_multiplayerLevel;
    XTraitString m_ambientCue;
    XTraitString m_musicCue;
    XTraitbool m_fadeCameraIn;
    XTraitFloat m_fadeCameraDelay;
    XTraitFloat m_experiencePoints;
    XTraitString m_movieBefore;
    XTraitString m_movieAfter;
    XTraitString m_regionUnlocked;
    XTraitInt m_skillRewards;
    XTraitEnum<AREA_DIFFICULTY> m_difficulty;

    XTimer m_levelClock;
    bool m_startPending = false;
    TArray<XSceneObject*> m_combatZones;
    TArray<XSceneObject*> m_bonusCams;
};
