#pragma once
// The Steam client's services as the engine asks for them. This first form answers as a
// machine without Steam: no user is logged on, and the game language is English. The local
// backend (achievements, statistics, leaderboards and remote storage in files) replaces it.

namespace steam {

// True when the client runs and a user is logged on.
bool IsUserLoggedOn();
// The game language the client reports ("english", "german", ...).
const char* GetCurrentGameLanguage();
// Hands the client's queued callbacks to their handlers; nothing without a client.
void RunCallbacks();

} // namespace steam
