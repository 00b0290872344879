/*
 * Holds the calculations behind the map, region, game mode and reward menus as free functions that
 * work on plain values and touch no screen or global object. The map screen passes icon positions
 * to PickIcon and area figures to AreaInfoText, which builds its line through FormatLocalized. The
 * region, game mode and reward helpers stand alone and turn a current state into the next slot,
 * mode or page.
 */
#include "menus/XMapScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mapscreen {

// Returns the index of the nearest icon in the stick's direction, or -1. Sector 0 points up and
// each step turns 60 degrees clockwise. From (100, 100) an icon at (152, 70) has dx 52 and dy 30,
// an angle of about 60 degrees, so sector 1 finds it; its squared distance of 3604 is well inside
// the limit of 90000 for a maximum of 300.
int PickIcon(const std::vector<Icon>& icons, int highlighted, int sector, int maxDistance, bool activeOnly)
{
    if (highlighted < 0 || highlighted >= int(icons.size()))
        return -1;
    constexpr double kTwoPi = 6.283185307179586;
    // An eighth of pi, 22.5 degrees to either side. Sectors are 60 degrees apart, so 15 degrees
    // between neighbouring cones belong to neither.
    constexpr double kCone = 0.3926991;
    const double wanted = double(sector) / 6.0 * kTwoPi;
    const Icon& from = icons[size_t(highlighted)];
    const long long limit = (long long)maxDistance * maxDistance;
    // Also a ceiling: icons 1000 units or more away are not found, however large maxDistance is.
    long long best = 1000000;
    int found = -1;
    for (int i = 0; i < int(icons.size()); ++i) {
        const Icon& icon = icons[size_t(i)];
        if (i == highlighted || (activeOnly && icon.locked))
            continue;
        const long long dx = icon.left - from.left;
        // Screen y grows downwards, so the difference is reversed to make up positive.
        const long long dy = from.top - icon.top;
        const long long q = dx * dx + dy * dy;
        const double a = std::atan2(double(dx), double(dy));
        // atan2 gives -180 to 180 degrees while wanted runs up to 300, so the second test adds a
        // full turn. An icon at -60 degrees matches sector 5 only that way.
        const bool inCone = std::fabs(a - wanted) < kCone || std::fabs(a - wanted + kTwoPi) < kCone;
        // An icon on the very same spot has no direction and is skipped; of two equally near icons
        // the earlier one wins.
        if (q > 0 && q <= limit && q < best && inCone) {
            best = q;
            found = i;
        }
    }
    return found;
}

// Minutes, then seconds padded to two digits with three decimals: 65.25 becomes 1:05.250.
std::string FormatBestTime(float seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d:%06.3f", static_cast<int>(seconds) / 60, std::fmod(double(seconds), 60.0));
    return text;
}

namespace {

bool IsFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

}  // namespace

// A small printf for translated formats, whose text can't be checked at compile time. Arguments
// are used in order and converted to what the placeholder asks for; a placeholder without an
// argument prints nothing, and an unknown conversion uses up its argument silently.
std::u16string FormatLocalized(const std::u16string& format, const std::vector<FormatArg>& args, size_t maxChars)
{
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size() && out.size() < maxChars; ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // The conversion's flags, width and precision, kept to what snprintf can take safely.
        std::string spec = "%";
        size_t j = i + 1;
        while (j < format.size() && IsFlag(format[j]) && spec.size() < 8)
            spec += char(format[j++]);
        // The first pass reads the width, the second the precision if a point follows. Only two
        // digits of each are kept, so %123d is printed as %12lld.
        for (int part = 0; part < 2; ++part) {
            if (part == 1) {
                if (j >= format.size() || format[j] != u'.')
                    break;
                spec += '.';
                ++j;
            }
            int digits = 0;
            while (j < format.size() && format[j] >= u'0' && format[j] <= u'9') {
                if (digits++ < 2)
                    spec += char(format[j]);
                ++j;
            }
        }
        // Length letters are dropped because the calls below add the one that fits the type they
        // pass.
        while (j < format.size() && (format[j] == u'l' || format[j] == u'h'))
            ++j;
        if (j >= format.size())
            break;
        const char16_t conversion = format[j];
        // Moves the outer loop to the conversion letter, so its own increment continues with the
        // text behind it.
        i = j;
        if (next >= args.size())
            continue;
        const FormatArg& arg = args[next++];
        char buffer[96] = {};
        if (conversion == u'd' || conversion == u'i' || conversion == u'u') {
            const long long value = arg.kind == FormatArg::INTEGER ? arg.integer
                                    : arg.kind == FormatArg::REAL ? static_cast<long long>(arg.real)
                                                                  : 0;
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), value);
        } else if (conversion == u'f' || conversion == u'F' || conversion == u'g' || conversion == u'e') {
            const double value = arg.kind == FormatArg::REAL ? arg.real
                                 : arg.kind == FormatArg::INTEGER ? double(arg.integer)
                                                                  : 0.0;
            std::snprintf(buffer, sizeof buffer, (spec + char(conversion)).c_str(), value);
        } else if (conversion == u's' || conversion == u'S') {
            if (arg.kind == FormatArg::TEXT) {
                out += arg.text;
                continue;
            }
            if (arg.kind == FormatArg::INTEGER)
                std::snprintf(buffer, sizeof buffer, "%lld", arg.integer);
            else
                std::snprintf(buffer, sizeof buffer, "%g", arg.real);
        }
        for (const char* c = buffer; *c; ++c)
            out += char16_t(static_cast<unsigned char>(*c));
    }
    // The loop checks the length only between pieces, so one long argument can overshoot the
    // limit.
    if (out.size() > maxChars)
        out.resize(maxChars);
    return out;
}

std::u16string AreaInfoText(const AreaInfo& info, const std::function<const char16_t*(const char*)>& text)
{
    const auto lookup = [&](const char* key) {
        const char16_t* found = text ? text(key) : nullptr;
        return std::u16string(found ? found : u"");
    };
    // A par time of 125 seconds gives 2 and 5.
    const FormatArg minutes = FormatArg::Of(info.parSeconds / 60), seconds = FormatArg::Of(info.parSeconds % 60);
    constexpr size_t kMaxChars = 127;
    if (info.completed) {
        static constexpr const char* kDifficulties[] = {"co_diff_easy", "co_diff_medium", "co_diff_hard"};
        const char* difficulty = kDifficulties[std::clamp(info.difficulty, 0, 2)];
        // Stars are written as one & each, so three stars give &&&.
        std::u16string line = FormatLocalized(lookup(info.bonusLevel ? "map_info_bonus_complete" : "map_info_complete"),
                                              {minutes, seconds, FormatArg::OfText(std::u16string(size_t(std::max(info.stars, 0)), u'&')),
                                               FormatArg::OfText(lookup(difficulty))},
                                              kMaxChars);
        if (info.perfectChain)
            line += lookup("map_perfect_chain");
        // Cut again, because the chain text was added after the formatter had applied its limit.
        return line.substr(0, kMaxChars);
    }
    if (info.bonusLevel)
        return FormatLocalized(lookup("map_info_bonus"), {minutes, seconds}, kMaxChars);
    return FormatLocalized(lookup("map_info"), {minutes, seconds, FormatArg::OfReal(info.experience)}, kMaxChars);
}

}  // namespace mapscreen

namespace regionmap {

int Selection::Slot() const
{
    return std::clamp(region - offset, 0, kSlots - 1);
}

// A negative step goes to the next region, a positive one to the previous, and both ends wrap
// around. The visible window scrolls by one only when the highlight is already in its last or
// first slot.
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
    // The four modes form a two by two grid. Flipping bit 0 swaps 0 with 1 and 2 with 3, flipping
    // bit 1 swaps 0 with 2 and 1 with 3, so either direction along an axis gives the same result.
    return horizontal ? mode ^ 1 : mode ^ 2;
}

}  // namespace gamemode

namespace rewards {

int FirstPage(float experienceEarned, bool regionUnlocked)
{
    // Earned experience comes first even when a region was unlocked too.
    if (experienceEarned > 0.0f)
        return EXPERIENCE;
    return regionUnlocked ? REGION : SKILL;
}

}  // namespace rewards
