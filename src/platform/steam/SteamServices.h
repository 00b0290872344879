#pragma once
// The Steam client's services as the engine asks for them, kept on this machine: a local
// store (SteamStore.h) in the user folder stands in for the servers. Init opens or creates it;
// while it is open a local user is logged on with a stable id. Calls that need the servers
// answer through callbacks and call results (SteamCallbacks.h) that RunCallbacks delivers on
// the game thread a frame later. Finding a leaderboard always succeeds (a new board is made).
//
// Every change that the servers would keep is written to the store at once, through a
// temporary file that is flushed and renamed into place. A damaged store is refused with a
// message and left as it is; the services then stay off, as they do when Init is told so or
// there is no user folder. Off, no user is logged on and every call fails or answers nothing.
// Game thread only, except the read-only questions (logged on, id, language), which any thread
// may ask.

#include "platform/steam/SteamCallbacks.h"

#include <cstdint>
#include <string>

namespace steam {

constexpr uint32_t kLocalAppId = 100000;
constexpr const char* kStoreFileName = "SteamStore.dat";

struct Options {
    bool enabled = true;
    std::string userFolder;            // engine path of the folder the store lives in
    std::string language = "english";  // what GetCurrentGameLanguage answers
    std::string personaName;           // the local user's name; empty: the login name, else "Player"
    uint32_t appId = kLocalAppId;
};

// False, with the services off, when they are disabled, the folder is missing or the store is
// damaged. A second Init first shuts the open services down.
bool Init(const Options& options);
// Closes the store; handlers of calls still waiting hear an I/O failure at the next run.
void Shutdown();

// user
bool IsUserLoggedOn();
uint64_t GetSteamID();

// friends and overlay
std::string GetPersonaName();
std::string GetFriendPersonaName(uint64_t user);  // "" for a user the store does not know
// Queue GameOverlayActivated (active) when logged on; false otherwise.
bool ActivateGameOverlay(const char* dialog);
bool ActivateGameOverlayToUser(const char* dialog, uint64_t user);

// apps and utils
const char* GetCurrentGameLanguage();
uint32_t GetAppID();

// user statistics and achievements
bool RequestCurrentStats();  // UserStatsReceived follows
bool GetAchievement(const char* name, bool* achieved);
// The store keeps no display texts: every attribute answers "" (as the client does for one it
// does not know).
std::string GetAchievementDisplayAttribute(const char* name, const char* key);
bool SetAchievement(const char* name);
bool ClearAchievement(const char* name);
bool GetStat(const char* name, int32_t* value);
bool SetStat(const char* name, int32_t value);
// Writes the store; UserStatsStored follows, and UserAchievementStored for each achievement
// set since the last store.
bool StoreStats();

// leaderboards
enum class LeaderboardRequest { Global = 0, AroundUser = 1, Friends = 2 };
enum class LeaderboardUpload { KeepBest = 1, ForceUpdate = 2 };

struct LeaderboardEntry {
    uint64_t user = 0;
    int globalRank = 0;
    int32_t score = 0;
    int detailCount = 0;
    uint64_t file = 0;
};

CallHandle FindLeaderboard(const char* name);  // LeaderboardFindResult
std::string GetLeaderboardName(uint64_t board);
int GetLeaderboardEntryCount(uint64_t board);
// Global: ranks start to end (from 1). AroundUser: the user's rank plus start to plus end,
// nothing when the user has no entry. Friends: the user and the friends, whatever the range.
// Entries rank by score, highest first; equal scores by who got there first.
CallHandle DownloadLeaderboardEntries(uint64_t board, LeaderboardRequest request, int start, int end);
// Copies an entry of a download and up to 'capacity' of its details.
bool GetDownloadedLeaderboardEntry(uint64_t entries, int index, LeaderboardEntry* entry, int32_t* details,
                                   int capacity);
CallHandle UploadLeaderboardScore(uint64_t board, LeaderboardUpload method, int32_t score, const int32_t* details,
                                  int detailCount);  // LeaderboardScoreUploaded
// Attaches a shared file to the user's entry on the board; nothing is answered.
bool AttachLeaderboardUGC(uint64_t board, uint64_t file);

// remote storage: files by name inside the store; a name is never a path on this machine
bool FileWrite(const char* name, const void* data, int32_t size);
int32_t FileRead(const char* name, void* data, int32_t size);  // bytes read, 0 for none
bool FileExists(const char* name);
CallHandle FileShare(const char* name);              // RemoteStorageFileShareResult
CallHandle UGCDownload(uint64_t file);               // RemoteStorageDownloadUGCResult
int32_t UGCRead(uint64_t file, void* data, int32_t size, uint32_t offset);
bool GetQuota(uint64_t* total, uint64_t* available);

} // namespace steam
