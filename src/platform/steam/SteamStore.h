#pragma once
// The local store that stands in for the Steam servers: the local user, the other users the
// leaderboards know (seeded by tests), achievements, statistics, leaderboards with their
// entries and details, and the remote-storage files with their share handles.
//
// File form, little-endian: "QSTO", version (u32), payload size (u32), CRC-32 of the payload
// (u32), then the payload. Text is a u32 length and its bytes. A file that is short, of
// another version, fails its check or holds a count or size past its limits is refused whole:
// DecodeStore says why and leaves 'out' as it was.

#include <cstdint>
#include <string>
#include <vector>

namespace steam {

constexpr uint32_t kStoreVersion = 1;
constexpr size_t kMaxStoreText = 4096;
constexpr size_t kMaxEntryDetails = 64;          // the client's limit on an entry's details
constexpr uint64_t kRemoteStorageQuota = 1 << 20;  // bytes of remote storage a user has

struct StoreEntry {
    uint64_t user = 0;
    int32_t score = 0;
    std::vector<int32_t> details;
    uint64_t file = 0;     // attached shared file, 0 for none
    uint32_t order = 0;    // when the score was set: of two equal scores the earlier ranks higher
};

struct StoreBoard {
    std::string name;
    std::vector<StoreEntry> entries;
};

struct StoreUser {
    uint64_t id = 0;
    std::string name;
    bool isFriend = false;
};

struct StoreAchievement {
    std::string name;
    bool achieved = false;
};

struct StoreStat {
    std::string name;
    int32_t value = 0;
};

struct StoreFile {
    std::string name;
    std::string data;
    uint64_t shared = 0;  // the share handle, 0 while not shared
};

struct StoreData {
    uint64_t userId = 0;
    std::string personaName;
    std::vector<StoreUser> users;
    std::vector<StoreAchievement> achievements;
    std::vector<StoreStat> stats;
    std::vector<StoreBoard> boards;
    std::vector<StoreFile> files;
    uint64_t nextShare = 1;
    uint32_t nextOrder = 1;
};

std::string EncodeStore(const StoreData& data);
bool DecodeStore(const std::string& bytes, StoreData& out, std::string& error);

// Bytes of remote storage the files take.
uint64_t RemoteStorageUsed(const StoreData& data);

} // namespace steam
