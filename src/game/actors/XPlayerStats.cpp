/*
 * Does the arithmetic on one level's statistics: adding points, ratios and accuracies, the closing
 * evaluation, display text and the stored form. AddPoints keeps the category scores and the total
 * in step while the level runs. ComputeStars then turns the counters into ratings, stars and
 * bonuses; it must run after the level time is set and once per level, because it adds the bonuses
 * to the running total. Write and Read walk the fields in the same order and have to be changed
 * together.
 */
#include "game/actors/XPlayerStats.h"

#include "core/XFileBuffer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

float Clamp01(float value)
{
    if (value > 1.0f)
        return 1.0f;
    if (value < 0.0f)
        return 0.0f;
    return value;
}

// Halves away from zero, then toward zero to 32 bits; out-of-range values saturate instead of
// overflowing.
int32_t RoundToInt(float value)
{
    // The half is added in double: in float, 0.49999997 plus 0.5 would already round up to 1,
    // while here it gives 0. 2.5 becomes 3 and -2.5 becomes -3.
    const double rounded = value >= 0.0f ? static_cast<double>(value) + 0.5 : static_cast<double>(value) - 0.5;
    if (rounded >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

// Score sums wrap in 32 bits rather than overflow.
int32_t AddWrapping(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Scores stop at the ends of the 32-bit range: a total never turns negative by overflow.
int32_t AddSaturating(int32_t a, int32_t b)
{
    const int64_t sum = int64_t(a) + int64_t(b);
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

// A memory stream reads back in its own byte order, as its 32-bit writer wrote.
void Read32(XFile& stream, uint32_t& value)
{
    if (auto* buffer = dynamic_cast<XFileBuffer*>(&stream)) {
        value = buffer->Read32();
        return;
    }
    stream.Read(&value, sizeof(value));
}
void Read32(XFile& stream, int32_t& value)
{
    uint32_t bits;
    Read32(stream, bits);
    value = static_cast<int32_t>(bits);
}
void ReadByte(XFile& stream, uint8_t& value)
{
    value = stream.ReadStreamBool() ? 1 : 0;
}

}  // namespace

void XPlayerStats::Clear()
{
    // Works because the record holds plain numbers and arrays; a member with a constructor, such
    // as a string, must not be added without changing this.
    std::memset(this, 0, sizeof(*this));
}

bool XPlayerStats::AddPoints(int32_t points, int category, bool campaignMode)
{
    if (!campaignMode || category < 0 || category >= kScoreCategories)
        return false;
    totalScore = AddSaturating(totalScore, points);
    scores[category] = AddSaturating(scores[category], points);
    return true;
}

void XPlayerStats::SetScores(const int32_t (&values)[kScoreCategories])
{
    // Clear also zeroes totalScore, and it is not summed up again from the values.
    Clear();
    std::memcpy(scores, values, sizeof(scores));
}

float XPlayerStats::GetRatio(int group) const
{
    if (group < 0 || group >= kTrackingGroups || trackedTotal[group] == 0)
        return 0.0f;
    return static_cast<float>(trackedCount[group]) / static_cast<float>(trackedTotal[group]);
}

const char* XPlayerStats::GetCategoryLabelKey(int category)
{
    static const char* const kKeys[kScoreCategories] = {
        nullptr,           "score_starbonus",   "score_time",          "score_acc",
        "score_scab_pct",  "score_enemy",       "score_scabs",         "score_essence",
        "score_globes",    "score_pickups",     "score_breakables",    "score_secrets",
        "score_ammo",      "score_hologram",    "score_wingflap",      "score_aerial",
        "score_jumpkill",  "score_speedkill",   "score_multikill",     "score_perfect_chain",
        "score_terraform_complete", "score_essence_complete", "score_brains_complete",
    };
    return category >= 0 && category < kScoreCategories ? kKeys[category] : nullptr;
}

XWString XPlayerStats::FormatPoints(int32_t points)
{
    // Through 64 bits so that the most negative value has a magnitude.
    int64_t magnitude = points < 0 ? -int64_t(points) : int64_t(points);
    // Digits are written lowest first and reversed afterwards: -1234567 is built as 765,432,1- and
    // turned into -1,234,567. The longest result, ten digits with three commas and a sign, takes
    // 14 characters.
    char16_t digits[32];
    int length = 0;
    int inGroup = 0;
    do {
        if (inGroup == 3) {
            digits[length++] = u',';
            inGroup = 0;
        }
        digits[length++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
        ++inGroup;
    } while (magnitude > 0);
    if (points < 0)
        digits[length++] = u'-';
    char16_t text[32];
    for (int i = 0; i < length; ++i)
        text[i] = digits[length - 1 - i];
    text[length] = u'\0';
    return XWString(text);
}

void XPlayerStats::GetScoreBreakdown(TArray<XWString>& out, const LabelLookup& label) const
{
    // Each pass adds one row of two columns, categories 1 and 12 first, 11 and 22 last. Without a
    // lookup the labels are empty, but the count of strings stays 44.
    for (int i = 0; i <= 10; ++i) {
        out.Add(label ? label(GetCategoryLabelKey(i + 1)) : XWString());
        out.Add(FormatPoints(scores[i + 1]));
        out.Add(label ? label(GetCategoryLabelKey(i + 12)) : XWString());
        out.Add(FormatPoints(scores[i + 12]));
    }
}

float XPlayerStats::GetAccuracy() const
{
    float hits = 0.0f;
    float fired = 0.0f;
    for (int k = 0; k < kWeaponKinds; ++k) {
        // Hits and shots are summed before dividing, so each shot weighs the same: 9 of 10 with
        // one kind and 0 of 90 with another give 0.09, not the mean of 0.45.
        hits += static_cast<float>(shotsHit[k]);
        fired += static_cast<float>(shotsFired[k]);
    }
    if (!(fired > 0.0f))
        return 0.0f;
    return Clamp01(hits / fired);
}

void XPlayerStats::GetWeaponAccuracies(float (&accuracies)[kWeaponKinds]) const
{
    for (int k = 0; k < kWeaponKinds; ++k)
        accuracies[k] = shotsFired[k] ? static_cast<float>(shotsHit[k]) / static_cast<float>(shotsFired[k]) : 0.0f;
}

bool XPlayerStats::UsedOnlyWeapon(int kind) const
{
    if (kind < 0 || kind >= kWeaponKinds || shotsFired[kind] == 0)
        return false;
    for (int k = 0; k < kWeaponKinds; ++k) {
        // Hits decide, so shots with another kind that all missed do not spoil the answer.
        if (k != kind && shotsHit[k] != 0)
            return false;
    }
    return true;
}

int XPlayerStats::CountStars() const
{
    int count = 0;
    for (uint8_t star : stars)
        count += star ? 1 : 0;
    return count;
}

int32_t XPlayerStats::GetStarBonus(const int32_t (&bonusPoints)[kStars]) const
{
    int32_t bonus = 0;
    // How many stars were earned matters, not which: the first and the fifth star together bring
    // bonusPoints[0] plus bonusPoints[1].
    for (int i = 0; i < CountStars(); ++i)
        bonus = AddWrapping(bonus, bonusPoints[i]);
    return bonus;
}

int XPlayerStats::ComputeStars(const XStarRules& rules)
{
    std::memset(stars, 0, sizeof(stars));
    stars[0] = 1;
    int count = 1;

    float timeRating = 0.0f;
    if (levelTimeMs == 0) {
        // No time played: no time star.
    } else if (rules.isBonusLevel) {
        if (scores[SCORE_CATEGORY_TERRAFORM_COMPLETE] && scores[SCORE_CATEGORY_ESSENCE_COMPLETE] &&
            scores[SCORE_CATEGORY_ORB_BRAINS_COMPLETE]) {
            stars[1] = 1;
            ++count;
        }
    } else {
        // The scale is twice the par time. With a par of 300 seconds the limit is 600000 ms;
        // 240000 ms played rates 0.6 and beats the default 0.5, while exactly par rates 0.5 and
        // does not. A par of 0 divides a negative number by zero, and the clamp turns that minus
        // infinity into 0.
        const float limit = static_cast<float>(static_cast<double>(rules.parTimeSeconds * 2) * 1000.0);
        timeRating = Clamp01((limit - static_cast<float>(levelTimeMs)) / limit);
        if (rules.timePercentage < timeRating) {
            stars[1] = 1;
            ++count;
        }
    }

    const float scabRating = Clamp01(GetRatio(TRACKING_GROUP_SCAB_PLANT));
    // The rating has to be strictly above the mark: at the default 0.9, 90 of 100 plants earn
    // nothing and 91 earn the star.
    if (rules.scabPercentage < scabRating) {
        stars[2] = 1;
        ++count;
    }

    const float accuracyRating = Clamp01(GetAccuracy());
    if (rules.accuracyPercentage < accuracyRating) {
        stars[3] = 1;
        ++count;
    }

    const float kNoRating = 1e-6f;
    // With all three ratings at 0 the bonus fields and their score entries keep what they held
    // before.
    if (std::fabs(timeRating) > kNoRating || std::fabs(scabRating) > kNoRating || std::fabs(accuracyRating) > kNoRating) {
        timeBonus = RoundToInt(timeRating * static_cast<float>(rules.timeBonusPoints));
        scabBonus = RoundToInt(scabRating * static_cast<float>(rules.maxScabPoints));
        accuracyBonus = RoundToInt(accuracyRating * static_cast<float>(rules.maxAccuracyPoints));
        scores[SCORE_CATEGORY_TIME] = timeBonus;
        scores[SCORE_CATEGORY_SCAB_PERCENTAGE] = scabBonus;
        scores[SCORE_CATEGORY_ACCURACY] = accuracyBonus;
        totalScore = AddWrapping(AddWrapping(AddWrapping(totalScore, timeBonus), scabBonus), accuracyBonus);
    }

    const float scabTotal = static_cast<float>(trackedTotal[TRACKING_GROUP_SCAB_PLANT]);
    // At the default 0.3 and 100 plants a longest combo of 30 is not enough and 31 is. A level
    // without plants cannot give this star.
    if (scabTotal > 0.0f && static_cast<float>(longestCombo) > rules.comboPercentage * scabTotal) {
        stars[4] = 1;
        ++count;
    }

    // Has to come after the last star flag is set, since GetStarBonus counts the flags.
    const int32_t starBonus = GetStarBonus(rules.starBonusPoints);
    scores[SCORE_CATEGORY_STAR_BONUS] = starBonus;
    totalScore = AddWrapping(totalScore, starBonus);

    return count < 1 ? 1 : (count > kStars ? kStars : count);
}

XFileBuffer& XPlayerStats::Write(XFileBuffer& buffer) const
{
    // The sizes add up to kStoredSize: 176 bytes of groups, 64 of shots, 24 of power-ups, 92 of
    // scores, 48 for the twelve single values and 6 flag bytes make 410.
    for (int g = 0; g < kTrackingGroups; ++g) {
        buffer.Write32(trackedCount[g]);
        buffer.Write32(trackedTotal[g]);
    }
    for (int k = 0; k < kWeaponKinds; ++k) {
        buffer.Write32(shotsFired[k]);
        buffer.Write32(shotsHit[k]);
    }
    for (uint32_t collected : powerupsCollected)
        buffer.Write32(collected);
    for (int32_t score : scores)
        buffer.Write32(static_cast<uint32_t>(score));
    // This order is not the order of declaration in the struct. Read follows this list, so a value
    // moved here must move there.
    for (uint32_t value : {essenceCollected, essenceTotal, static_cast<uint32_t>(totalScore), shotsExpired,
                           timesDamaged, levelTimeMs, longestCombo, static_cast<uint32_t>(timeBonus),
                           static_cast<uint32_t>(scabBonus), static_cast<uint32_t>(accuracyBonus),
                           static_cast<uint32_t>(xpGained), static_cast<uint32_t>(difficulty)})
        buffer.Write32(value);
    buffer.WriteBool(levelFlag != 0);
    for (uint8_t star : stars)
        buffer.WriteBool(star != 0);
    return buffer;
}

XFile& XPlayerStats::Read(XFile& stream)
{
    // When the stream throws part way, the fields read so far have already been replaced; a caller
    // that needs the old record must read into a copy.
    for (int g = 0; g < kTrackingGroups; ++g) {
        Read32(stream, trackedCount[g]);
        Read32(stream, trackedTotal[g]);
    }
    for (int k = 0; k < kWeaponKinds; ++k) {
        Read32(stream, shotsFired[k]);
        Read32(stream, shotsHit[k]);
    }
    for (uint32_t& collected : powerupsCollected)
        Read32(stream, collected);
    for (int32_t& score : scores)
        Read32(stream, score);
    Read32(stream, essenceCollected);
    Read32(stream, essenceTotal);
    Read32(stream, totalScore);
    Read32(stream, shotsExpired);
    Read32(stream, timesDamaged);
    Read32(stream, levelTimeMs);
    Read32(stream, longestCombo);
    Read32(stream, timeBonus);
    Read32(stream, scabBonus);
    Read32(stream, accuracyBonus);
    Read32(stream, xpGained);
    Read32(stream, difficulty);
    ReadByte(stream, levelFlag);
    for (uint8_t& star : stars)
        ReadByte(stream, star);
    return stream;
}

