#pragma once
// The leaderboard screens' rules: the clip record attached to a leaderboard entry (the run's
// 23 score values and the player's 12 skill levels, 35 int32 stored little-endian in 140
// bytes), the display kinds and the paging of a board's rows, the selection list's paging,
// and the texts of a row. Row names come from other players: at most 15 bytes are ever read,
// and the text is terminated whatever the back end handed over. Game thread only.

#include "game/actors/XPlayerStats.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct XLeaderboardRow;

struct XClipRecord {
    static constexpr int kValues = 35;
    static constexpr int kScoreValues = 23;
    static constexpr int kSkillValues = 12;
    static constexpr size_t kBytes = kValues * 4;

    int32_t values[kValues] = {};

    static XClipRecord From(const XPlayerStats& stats, const int32_t (&skillLevels)[kSkillValues]);
    void Write(uint8_t (&bytes)[kBytes]) const;
    // False, and nothing changed, for any other size than 140 bytes.
    bool Read(const uint8_t* bytes, size_t size);
    // The level record's score values replace the downloaded ones when any of them is set.
    void TakeScoresOf(const XPlayerStats& record);
};

namespace leaderboard {

enum DisplayKind { AROUND_USER = 0, ALL = 1, FRIENDS = 2 };

// A kind step: -1 turns friends into around the user and otherwise moves on; +1 the reverse.
int StepKind(int kind, int step);
const char* KindKey(int kind);
// The rows of the page from 'rangeStart' (1-based) of 'count' rows shown 'window' at a time.
int FriendsPageRows(int count, int window, int rangeStart);
int PageUpStart(int rangeStart, int window);

// The selection list's page moves: the selected and the first shown row after the move, or
// false when the move does not apply.
bool SelectionPageUp(int firstShown, int selected, int window, int& newSelected);
bool SelectionPageDown(int firstShown, int selected, int window, int rows, int& newSelected);

// At most 15 bytes of the row's name.
std::string RowName(const XLeaderboardRow& row);
// "%d:%06.3f" of a time in milliseconds.
std::string FormatMilliseconds(double milliseconds);
// The scab ratio x 100 as "%.2f".
std::string FormatScabRatio(double ratio);
// One "&" per star; nothing for 0 or fewer.
std::string StarText(int stars);

}  // namespace leaderboard
