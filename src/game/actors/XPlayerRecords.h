#pragma once
// Two small records of the local player. XPlayerPuzzleScores: the points of the last answer,
// two running totals and a fourth value, then the player's rank in the party under each of the
// four; the puzzle answers fill the values, the party the ranks. XPlayerProfileState: whether
// the player counts as having a profile for the progress save and profile load; it starts set
// and nothing clears it. Game thread only.

#include <cstdint>

struct XPlayerPuzzleScores {
    static constexpr int kValues = 4;

    int32_t lastPoints = 0;
    int32_t firstTotal = 0;
    int32_t secondTotal = 0;
    int32_t fourthValue = 0;
    int32_t ranks[kValues] = {};

    void Clear()
    {
        lastPoints = firstTotal = secondTotal = fourthValue = 0;
        for (int32_t& rank : ranks)
            rank = 0;
    }
};

struct XPlayerProfileState {
    XPlayerProfileState() = default;
    bool hasProfile = true;
};
