#pragma once
// XPlayerStats, a player's statistics for the level being played: objects of each tracking
// group destroyed or collected out of those the level holds, shots and hits per weapon kind,
// power-ups collected, the score split into score categories, the level time and the five
// stars. The player code counts into it while the level runs; ComputeStars evaluates it once
// when the level ends, writing the bonus scores and the star flags.
//
// The stored form is 410 bytes, little-endian, without padding (Write / Read): the 32-bit
// fields through the stream's 32-bit writer and reader, the flag and star bytes as bools (a
// non-zero byte is stored and read back as 1). Read throws the stream's file error when the
// bytes run out. Indexed operations ignore an index outside their range.
// A plain record: game thread, no locking.

#include "objects/XTraitEnums.h"

#include "core/TArray.h"
#include "core/XString.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class XFile;
class XFileBuffer;

// What the end-of-level evaluation reads from the local player and from the current area,
// with the defaults of their members.
struct XStarRules {
    uint32_t maxScabPoints = 30000;        // player "Player.Bonus Score.Max Scab Points"
    uint32_t maxAccuracyPoints = 30000;    // player "Player.Bonus Score.Max Accuracy Points"
    float comboPercentage = 0.3f;          // player "Player.Stars.Combo Percentage"
    float timePercentage = 0.5f;           // player "Player.Stars.Time Percentage"
    float scabPercentage = 0.9f;           // player "Player.Stars.Scab Percentage"
    float accuracyPercentage = 0.5f;       // player "Player.Stars.Accuracy Percentage"
    int32_t starBonusPoints[5] = {1, 1, 1, 1, 1};   // player "Player.Stars.Bonus Points"
    int32_t timeBonusPoints = 100000;      // area "Statistics.Time Bonus Points"
    bool isBonusLevel = false;             // area "Area.Is Bonus Level"
    int32_t parTimeSeconds = 0;            // the area's par time at the record's difficulty
};

struct XPlayerStats {
    static constexpr int kTrackingGroups = 22;     // TRACKING_GROUP
    static constexpr int kWeaponKinds = 8;         // SKILL_TYPE "Bullet" to "Swarmer"
    static constexpr int kPowerupTypes = 6;        // POWERUP_TYPE
    static constexpr int kScoreCategories = 23;    // SCORE_CATEGORY
    static constexpr int kStars = 5;
    static constexpr size_t kStoredSize = 410;

    uint32_t trackedCount[kTrackingGroups];
    uint32_t trackedTotal[kTrackingGroups];
    uint32_t essenceCollected;
    uint32_t essenceTotal;
    uint32_t shotsFired[kWeaponKinds];
    uint32_t shotsHit[kWeaponKinds];
    uint32_t powerupsCollected[kPowerupTypes];
    int32_t scores[kScoreCategories];
    int32_t totalScore;
    uint32_t shotsExpired;
    uint32_t levelTimeMs;
    int32_t timeBonus;
    int32_t scabBonus;
    int32_t accuracyBonus;
    uint32_t timesDamaged;
    uint32_t longestCombo;
    int32_t xpGained;
    int32_t difficulty;       // 0 easiest to 2 hardest
    uint8_t levelFlag;
    uint8_t stars[kStars];    // completion, time, scab percentage, accuracy, combo

    // Every field zero.
    void Clear();

    // scores
    // In campaign play only: the points go to the category and to the total. False when nothing
    // was added (another mode, or a category out of range).
    bool AddPoints(int32_t points, int category, bool campaignMode);
    // Clear, then the score values of a leaderboard entry.
    void SetScores(const int32_t (&values)[kScoreCategories]);

    // ratings
    // trackedCount / trackedTotal of the group; 0 without a total.
    float GetRatio(int group) const;
    // All hits over all shots, clamped to 0..1; 0 without a shot.
    float GetAccuracy() const;
    // Hits over shots per weapon kind, unclamped; 0 for a kind never fired.
    void GetWeaponAccuracies(float (&accuracies)[kWeaponKinds]) const;
    // True when that kind was fired and no other kind hit anything.
    bool UsedOnlyWeapon(int kind) const;
    int CountStars() const;
    // The sum of the first CountStars() bonus values.
    int32_t GetStarBonus(const int32_t (&bonusPoints)[kStars]) const;

    // The label key of SCORE_CATEGORY 1 to 22 ("score_starbonus" ...), null for another value.
    static const char* GetCategoryLabelKey(int category);
    // The points with a comma between each group of three digits ("-1,234,567").
    static XWString FormatPoints(int32_t points);
    // For i = 0 to 10: the label of category i + 1, its points, the label of category i + 12,
    // its points; 44 strings appended, zero categories included. 'label' looks a key up in the
    // string table.
    using LabelLookup = std::function<XWString(const char* key)>;
    void GetScoreBreakdown(TArray<XWString>& out, const LabelLookup& label) const;

    // The end-of-level evaluation: star flags, bonus scores and star bonus; the number of stars
    // earned, 1 to 5. Reads levelTimeMs and difficulty, which the results screen writes first.
    int ComputeStars(const XStarRules& rules);

    // the stored form
    XFileBuffer& Write(XFileBuffer& buffer) const;
    XFile& Read(XFile& stream);
};

