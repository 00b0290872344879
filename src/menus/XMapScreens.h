#pragma once
// The rules of the screens between levels: the map screen's stick selection among the area
// icons, the region map's stepping over its eight regions in four slots, the game mode
// screen's 2 x 2 grid, the best-time text, and the reward screen's pages. Game thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mapscreen {

// An icon's "Placement" Left and Top on the virtual screen, and whether its area is locked.
struct Icon {
    int left = 0;
    int top = 0;
    bool locked = false;
};

// The icon the stick reaches from 'highlighted' in 'sector' of 6 (0 straight up, clockwise):
// the nearest within 'maxDistance' inside +/-22.5 degrees of the sector's direction; the
// earlier of two at the same distance. -1 when none.
int PickIcon(const std::vector<Icon>& icons, int highlighted, int sector, int maxDistance, bool activeOnly);

// "%d:%06.3f": whole minutes of the truncated seconds, then the seconds modulo 60.
std::string FormatBestTime(float seconds);

// One argument of a localised format: a whole number, a real number or a text.
struct FormatArg {
    enum Kind { INTEGER, REAL, TEXT } kind = INTEGER;
    long long integer = 0;
    double real = 0.0;
    std::u16string text;
    static FormatArg Of(long long value) { return {INTEGER, value, 0.0, {}}; }
    static FormatArg OfReal(double value) { return {REAL, 0, value, {}}; }
    static FormatArg OfText(std::u16string value) { return {TEXT, 0, 0.0, std::move(value)}; }
};
// A format of the string table filled in order from 'args'. The format comes from data, so
// each conversion takes the next argument as the kind it names (a whole-number conversion of
// a real truncates it, of a text shows 0; a text conversion shows a number's digits); a
// conversion past the arguments, or of a kind not named here, shows nothing; "%%" is "%". At most
// 'maxChars' characters are kept.
std::u16string FormatLocalized(const std::u16string& format, const std::vector<FormatArg>& args, size_t maxChars);

// What the map screen's info line of an area tells.
struct AreaInfo {
    bool completed = false;
    bool bonusLevel = false;
    int parSeconds = 0;       // the par time at the player's difficulty
    float experience = 0.0f;  // "Area.Experience Points"
    int stars = 0;            // of the area's level record
    int difficulty = 0;       // of the area's level record
    bool perfectChain = false;
};
// The info line: "map_info_complete" ("map_info_bonus_complete" on a bonus level) with the par
// minutes and seconds, one "&" a star and the difficulty's name, and "map_perfect_chain" after
// it when earned; "map_info_bonus" with the par time; else "map_info" with the par time and
// the experience points. 'text' looks a key up (null when missing).
std::u16string AreaInfoText(const AreaInfo& info, const std::function<const char16_t*(const char*)>& text);

}  // namespace mapscreen

namespace regionmap {

constexpr int kRegions = 8;
constexpr int kSlots = 4;

struct Selection {
    int region = 0;
    int offset = 0;   // the first region shown
    int Slot() const;
};

// step -1: the next region, +1: the previous one, wrapping over the eight; the slots scroll.
void Step(Selection& selection, int step);

}  // namespace regionmap

namespace gamemode {

// Row 0 holds modes 0 and 1, row 1 modes 2 and 3: a horizontal step swaps within the row, a
// vertical one within the column.
int StepGrid(int mode, bool horizontal);

}  // namespace gamemode

namespace rewards {

enum Page { EXPERIENCE = 0, REGION = 1, SKILL = 2 };

int FirstPage(float experienceEarned, bool regionUnlocked);
// The list entry at 'index', or nothing for an index outside 0..count-1 (a negative index
// included: more rewards counted for the area than were ever granted).
template <class T>
T* RewardAt(const std::vector<T*>& list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

}  // namespace rewards
