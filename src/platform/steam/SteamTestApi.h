#pragma once
// What the servers would know of other users, for tests: seeded users and their leaderboard
// entries go into the open store (and are written with its next change), and the overlay can
// be closed as a player would. Nothing here runs in the game.

#include <cstdint>
#include <string>
#include <vector>

namespace steam::test {

// Adds or renames a user the store knows; false while the services are off.
bool SeedUser(uint64_t id, const char* name, bool isFriend);
// Sets a user's entry on a board (made when missing), replacing any earlier entry of theirs.
bool SeedLeaderboardEntry(const char* board, uint64_t user, int32_t score, const std::vector<int32_t>& details,
                          uint64_t file = 0);
// Queues GameOverlayActivated (not active).
void CloseOverlay();
// The dialog the overlay was last opened on ("" when never); a user overlay's is "steamid:<id>".
std::string LastOverlayDialog();

} // namespace steam::test
