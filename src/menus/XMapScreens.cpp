#include "menus/XMapScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mapscreen {

int PickIcon(const std::vector<Icon>& icons, int highlighted, int sector, int maxDistance, bool activeOnly)
{
    if (highlighted < 0 || highlighted >= int(icons.size()))
        return -1;
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kCone = 0.3926991;
    const double wanted = double(sector) / 6.0 * kTwoPi;
    const Icon& from = icons[size_t(highlighted)];
    const long long limit = (long long)maxDistance * maxDistance;
    long long best = 1000000;
    int found = -1;
    for (int i = 0; i < int(icons.size()); ++i) {
        const Icon& icon = icons[size_t(i)];
        if (i == highlighted || (activeOnly && icon.locked))
            continue;
        const long long dx = icon.left - from.left;
        const long long dy = from.top - icon.top;
        const long long q = dx * dx + dy * dy;
        const double a = std::atan2(double(dx), double(dy));
        const bool inCone = std::fabs(a - wanted) < kCone || std::fabs(a - wanted + kTwoPi) < kCone;
        if (q > 0 && q <= limit && q < best && inCone) {
            best = q;
            found = i;
        }
    }
    return found;
}

std::string FormatBestTime(float seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d:%06.3f", static_cast<int>(seconds) / 60, std::fmod(double(seconds), 60.0));
    return text;
}

}  // namespace mapscreen

namespace regionmap {

int Selection::Slot() const
{
    return std::clamp(region - offset, 0, kSlots - 1);
}

void Step(Selection& s, int step)
{
    if (step < 0) {
        if (s.region == kRegions - 1) {
            s.region = 0;
            s.offset = 0;
            return;
        }
        if (s.region - s.offset == kSlots - 1 && s.region >= kSlots - 1 && s.offset < kRegions - kSlots)
            ++s.offset;
        ++s.region;
    } else if (step > 0) {
        if (s.region == 0) {
            s.region = kRegions - 1;
            if (s.offset == 0)
                s.offset = kRegions - kSlots;
            return;
        }
        if (s.region == s.offset && s.offset > 0)
            --s.offset;
        --s.region;
    }
}

}  // namespace regionmap

namespace gamemode {

int StepGrid(int mode, bool horizontal)
{
    if (mode < 0 || mode > 3)
        return 0;
    return horizontal ? mode ^ 1 : mode ^ 2;
}

}  // namespace gamemode

namespace rewards {

int FirstPage(float experienceEarned, bool regionUnlocked)
{
    if (experienceEarned > 0.0f)
        return EXPERIENCE;
    return regionUnlocked ? REGION : SKILL;
}

}  // namespace rewards
