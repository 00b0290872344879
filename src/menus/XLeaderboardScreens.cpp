#include "menus/XLeaderboardScreens.h"

#include "game/flow/XSteamLeaderboards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

XClipRecord XClipRecord::From(const XPlayerStats& stats, const int32_t (&skillLevels)[kSkillValues])
{
    XClipRecord record;
    for (int i = 0; i < kScoreValues; ++i)
        record.values[i] = stats.scores[i];
    for (int i = 0; i < kSkillValues; ++i)
        record.values[kScoreValues + i] = skillLevels[i];
    return record;
}

void XClipRecord::Write(uint8_t (&bytes)[kBytes]) const
{
    for (int i = 0; i < kValues; ++i) {
        const uint32_t value = static_cast<uint32_t>(values[i]);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
    }
}

bool XClipRecord::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size != kBytes)
        return false;
    for (int i = 0; i < kValues; ++i) {
        uint32_t value = 0;
        for (int b = 0; b < 4; ++b)
            value |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
        values[i] = static_cast<int32_t>(value);
    }
    return true;
}

void XClipRecord::TakeScoresOf(const XPlayerStats& record)
{
    const bool any = std::any_of(std::begin(record.scores), std::end(record.scores), [](int32_t v) { return v != 0; });
    if (!any)
        return;
    for (int i = 0; i < kScoreValues; ++i)
        values[i] = record.scores[i];
}

namespace leaderboard {

int StepKind(int kind, int step)
{
    if (step < 0)
        return kind == FRIENDS ? AROUND_USER : kind + 1;
    if (step > 0)
        return kind == AROUND_USER ? FRIENDS : kind - 1;
    return kind;
}

const char* KindKey(int kind)
{
    return kind == ALL ? "splb_showall" : kind == FRIENDS ? "splb_showfriends" : "splb_showyou";
}

int FriendsPageRows(int count, int window, int rangeStart)
{
    if (count < window)
        return std::max(count, 0);
    return std::max(0, std::min(window, count - rangeStart + 1));
}

int PageUpStart(int rangeStart, int window)
{
    return std::max(rangeStart - window, 1);
}

bool SelectionPageUp(int firstShown, int selected, int window, int& newSelected)
{
    if (firstShown <= 0 || selected <= 0)
        return false;
    newSelected = std::max(selected - window, 0);
    return true;
}

bool SelectionPageDown(int firstShown, int selected, int window, int rows, int& newSelected)
{
    if (firstShown >= rows - window)
        return false;
    newSelected = std::min(selected + window, rows - 1);
    return true;
}

std::string RowName(const XLeaderboardRow& row)
{
    const size_t limit = std::min<size_t>(15, sizeof row.m_szName);
    const char* end = static_cast<const char*>(std::memchr(row.m_szName, '\0', limit));
    return std::string(row.m_szName, end ? size_t(end - row.m_szName) : limit);
}

std::string FormatMilliseconds(double milliseconds)
{
    const double seconds = milliseconds / 1000.0;
    char text[48];
    std::snprintf(text, sizeof text, "%d:%06.3f", static_cast<int>(seconds) / 60, std::fmod(seconds, 60.0));
    return text;
}

std::string FormatScabRatio(double ratio)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", ratio * 100.0);
    return text;
}

std::string StarText(int stars)
{
    return std::string(size_t(std::max(stars, 0)), '&');
}

}  // namespace leaderboard
