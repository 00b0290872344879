#include "platform/steam/SteamServices.h"

#include "platform/os/File.h"
#include "platform/os/MessageSink.h"
#include "platform/steam/SteamStore.h"
#include "platform/steam/SteamTestApi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>

namespace steam {
namespace {

constexpr uint64_t kIndividualAccount = 0x0110000100000000ull;
constexpr size_t kMaxPersonaName = 128;
constexpr size_t kKeptDownloads = 32;

struct RankedEntry {
    StoreEntry entry;
    int rank = 0;
};

struct Download {
    uint64_t entries = 0;
    std::vector<RankedEntry> rows;
};

struct Services {
    std::mutex lock;
    bool open = false;
    Options options;
    std::string storePath;
    StoreData data;
    std::vector<std::string> achievedSinceStore;
    std::deque<Download> downloads;
    uint64_t nextDownload = 1;
    std::string lastOverlayDialog;
};

Services& GetServices()
{
    static Services services;
    return services;
}

bool Known(const char* text)
{
    return text && *text && std::strlen(text) <= kMaxStoreText;
}

bool SaveStore(Services& s)
{
    const std::string bytes = EncodeStore(s.data);
    os::FileHandle file = os::OpenFile(s.storePath.c_str(), os::FileMode::Replace);
    if (file == os::kInvalidFile)
        return false;
    const bool written = os::WriteFile(file, bytes.data(), bytes.size());
    return os::CloseFile(file, written) && written;
}

std::string DefaultPersonaName()
{
    const char* login = std::getenv("USER");
    return login && *login ? login : "Player";
}

uint64_t NewUserId()
{
    std::random_device device;
    uint32_t low = 0;
    while (low == 0)
        low = device();
    return kIndividualAccount | low;
}

void Refuse(const std::string& path, const std::string& why)
{
    const std::string text = "The local Steam store \"" + path + "\" cannot be used: " + why +
                             ". It is left as it is, and the game runs without Steam services.";
    os::GetMessageSink().Show(text.c_str(), os::MB_OK | os::MB_ICONEXCLAMATION);
}

bool OpenStore(Services& s)
{
    const uint32_t folder = os::GetFileAttributes(s.options.userFolder.c_str());
    if (s.options.userFolder.empty() || folder == os::INVALID_FILE_ATTRIBUTES ||
        !(folder & os::FILE_ATTRIBUTE_DIRECTORY))
        return false;
    s.storePath = s.options.userFolder + "\\" + kStoreFileName;
    os::RemoveStaleTemporaries(s.storePath.c_str());
    if (os::GetFileAttributes(s.storePath.c_str()) == os::INVALID_FILE_ATTRIBUTES) {
        s.data = StoreData();
        s.data.userId = NewUserId();
        s.data.personaName = s.options.personaName.empty() ? DefaultPersonaName() : s.options.personaName;
        if (s.data.personaName.size() > kMaxPersonaName)
            s.data.personaName.resize(kMaxPersonaName);
        return SaveStore(s);
    }
    std::string bytes;
    std::string why;
    if (!os::ReadWholeFile(s.storePath.c_str(), bytes)) {
        Refuse(s.storePath, "it cannot be read");
        return false;
    }
    StoreData data;
    if (!DecodeStore(bytes, data, why)) {
        Refuse(s.storePath, why);
        return false;
    }
    s.data = std::move(data);
    if (!s.options.personaName.empty())
        s.data.personaName = s.options.personaName.substr(0, kMaxPersonaName);
    return true;
}

StoreBoard* BoardOf(Services& s, uint64_t board)
{
    if (board == 0 || board > s.data.boards.size())
        return nullptr;
    return &s.data.boards[board - 1];
}

uint64_t FindOrMakeBoard(Services& s, const char* name)
{
    for (size_t i = 0; i < s.data.boards.size(); ++i)
        if (s.data.boards[i].name == name)
            return i + 1;
    StoreBoard board;
    board.name = name;
    s.data.boards.push_back(std::move(board));
    return s.data.boards.size();
}

std::vector<RankedEntry> Ranked(const StoreBoard& board)
{
    std::vector<RankedEntry> rows;
    rows.reserve(board.entries.size());
    for (const StoreEntry& entry : board.entries)
        rows.push_back(RankedEntry{entry, 0});
    std::stable_sort(rows.begin(), rows.end(), [](const RankedEntry& a, const RankedEntry& b) {
        if (a.entry.score != b.entry.score)
            return a.entry.score > b.entry.score;
        return a.entry.order < b.entry.order;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = static_cast<int>(i + 1);
    return rows;
}

int RankOf(const std::vector<RankedEntry>& rows, uint64_t user)
{
    for (const RankedEntry& row : rows)
        if (row.entry.user == user)
            return row.rank;
    return 0;
}

bool IsFriend(const Services& s, uint64_t user)
{
    for (const StoreUser& known : s.data.users)
        if (known.id == user)
            return known.isFriend;
    return false;
}

StoreEntry* EntryOf(StoreBoard& board, uint64_t user)
{
    for (StoreEntry& entry : board.entries)
        if (entry.user == user)
            return &entry;
    return nullptr;
}

StoreFile* FileNamed(Services& s, const char* name)
{
    for (StoreFile& file : s.data.files)
        if (file.name == name)
            return &file;
    return nullptr;
}

StoreFile* SharedFile(Services& s, uint64_t handle)
{
    if (handle == 0)
        return nullptr;
    for (StoreFile& file : s.data.files)
        if (file.shared == handle)
            return &file;
    return nullptr;
}

StoreAchievement& AchievementNamed(Services& s, const char* name)
{
    for (StoreAchievement& achievement : s.data.achievements)
        if (achievement.name == name)
            return achievement;
    s.data.achievements.push_back(StoreAchievement{name, false});
    return s.data.achievements.back();
}

} // namespace

bool Init(const Options& options)
{
    Shutdown();
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    s.options = options;
    s.open = options.enabled && OpenStore(s);
    if (!s.open)
        s.data = StoreData();
    return s.open;
}

void Shutdown()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open)
        return;
    s.open = false;
    s.data = StoreData();
    s.downloads.clear();
    s.achievedSinceStore.clear();
    FailPendingCalls();
}

bool IsUserLoggedOn()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open;
}

uint64_t GetSteamID()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open ? s.data.userId : 0;
}

std::string GetPersonaName()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open ? s.data.personaName : std::string();
}

std::string GetFriendPersonaName(uint64_t user)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open)
        return std::string();
    if (user == s.data.userId)
        return s.data.personaName;
    for (const StoreUser& known : s.data.users)
        if (known.id == user)
            return known.name;
    return std::string();
}

bool ActivateGameOverlay(const char* dialog)
{
    Services& s = GetServices();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return false;
        s.lastOverlayDialog = dialog ? dialog : "";
    }
    Post(GameOverlayActivated{1});
    return true;
}

bool ActivateGameOverlayToUser(const char* dialog, uint64_t user)
{
    Services& s = GetServices();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return false;
        s.lastOverlayDialog = std::string(dialog ? dialog : "") + ":" + std::to_string(user);
    }
    Post(GameOverlayActivated{1});
    return true;
}

const char* GetCurrentGameLanguage()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    // The pointer must outlive the lock: the options change only in Init.
    return s.open ? s.options.language.c_str() : "english";
}

uint32_t GetAppID()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open ? s.options.appId : 0;
}

bool RequestCurrentStats()
{
    Services& s = GetServices();
    uint64_t game = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return false;
        game = s.options.appId;
    }
    Post(UserStatsReceived{game, kResultOK});
    return true;
}

bool GetAchievement(const char* name, bool* achieved)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name) || !achieved)
        return false;
    *achieved = false;
    for (const StoreAchievement& achievement : s.data.achievements)
        if (achievement.name == name)
            *achieved = achievement.achieved;
    return true;
}

std::string GetAchievementDisplayAttribute(const char* name, const char* key)
{
    (void)name;
    (void)key;
    return std::string();
}

bool SetAchievement(const char* name)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name))
        return false;
    StoreAchievement& achievement = AchievementNamed(s, name);
    if (!achievement.achieved) {
        achievement.achieved = true;
        s.achievedSinceStore.push_back(name);
    }
    return true;
}

bool ClearAchievement(const char* name)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name))
        return false;
    AchievementNamed(s, name).achieved = false;
    return true;
}

bool GetStat(const char* name, int32_t* value)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name) || !value)
        return false;
    *value = 0;
    for (const StoreStat& stat : s.data.stats)
        if (stat.name == name)
            *value = stat.value;
    return true;
}

bool SetStat(const char* name, int32_t value)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name))
        return false;
    for (StoreStat& stat : s.data.stats)
        if (stat.name == name) {
            stat.value = value;
            return true;
        }
    s.data.stats.push_back(StoreStat{name, value});
    return true;
}

bool StoreStats()
{
    Services& s = GetServices();
    uint64_t game = 0;
    bool saved = false;
    std::vector<std::string> achieved;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return false;
        game = s.options.appId;
        saved = SaveStore(s);
        if (saved)
            achieved.swap(s.achievedSinceStore);
    }
    Post(UserStatsStored{game, saved ? kResultOK : kResultFail});
    for (const std::string& name : achieved)
        Post(UserAchievementStored{game, name});
    return saved;
}

CallHandle FindLeaderboard(const char* name)
{
    Services& s = GetServices();
    uint64_t board = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open || !Known(name))
            return kInvalidCall;
        board = FindOrMakeBoard(s, name);
    }
    const CallHandle call = NewCallHandle();
    Post(LeaderboardFindResult{board, 1}, call);
    return call;
}

std::string GetLeaderboardName(uint64_t board)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    const StoreBoard* found = s.open ? BoardOf(s, board) : nullptr;
    return found ? found->name : std::string();
}

int GetLeaderboardEntryCount(uint64_t board)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    const StoreBoard* found = s.open ? BoardOf(s, board) : nullptr;
    return found ? static_cast<int>(found->entries.size()) : 0;
}

CallHandle DownloadLeaderboardEntries(uint64_t board, LeaderboardRequest request, int start, int end)
{
    Services& s = GetServices();
    LeaderboardScoresDownloaded result;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const StoreBoard* found = s.open ? BoardOf(s, board) : nullptr;
        if (!found)
            return kInvalidCall;
        const std::vector<RankedEntry> ranked = Ranked(*found);
        Download download;
        download.entries = s.nextDownload++;
        if (request == LeaderboardRequest::Friends) {
            for (const RankedEntry& row : ranked)
                if (row.entry.user == s.data.userId || IsFriend(s, row.entry.user))
                    download.rows.push_back(row);
        } else {
            int first = start;
            int last = end;
            if (request == LeaderboardRequest::AroundUser) {
                const int rank = RankOf(ranked, s.data.userId);
                first = rank + start;
                last = rank + end;
                if (rank == 0)
                    last = first - 1;  // no entry of the user: nothing around it
            }
            first = std::max(first, 1);
            last = std::min(last, static_cast<int>(ranked.size()));
            for (int rank = first; rank <= last; ++rank)
                download.rows.push_back(ranked[rank - 1]);
        }
        result.board = board;
        result.entries = download.entries;
        result.count = static_cast<int>(download.rows.size());
        s.downloads.push_back(std::move(download));
        if (s.downloads.size() > kKeptDownloads)
            s.downloads.pop_front();
    }
    const CallHandle call = NewCallHandle();
    Post(result, call);
    return call;
}

bool GetDownloadedLeaderboardEntry(uint64_t entries, int index, LeaderboardEntry* entry, int32_t* details,
                                   int capacity)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !entry)
        return false;
    for (const Download& download : s.downloads) {
        if (download.entries != entries)
            continue;
        if (index < 0 || index >= static_cast<int>(download.rows.size()))
            return false;
        const RankedEntry& row = download.rows[index];
        entry->user = row.entry.user;
        entry->globalRank = row.rank;
        entry->score = row.entry.score;
        entry->detailCount = static_cast<int>(row.entry.details.size());
        entry->file = row.entry.file;
        const int copied = details ? std::min(std::max(capacity, 0), entry->detailCount) : 0;
        for (int i = 0; i < copied; ++i)
            details[i] = row.entry.details[i];
        return true;
    }
    return false;
}

CallHandle UploadLeaderboardScore(uint64_t board, LeaderboardUpload method, int32_t score, const int32_t* details,
                                  int detailCount)
{
    Services& s = GetServices();
    LeaderboardScoreUploaded result;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        StoreBoard* found = s.open ? BoardOf(s, board) : nullptr;
        if (!found || detailCount < 0 || static_cast<size_t>(detailCount) > kMaxEntryDetails ||
            (detailCount > 0 && !details))
            return kInvalidCall;
        result.board = board;
        result.score = score;
        result.globalRankPrevious = RankOf(Ranked(*found), s.data.userId);
        StoreEntry* entry = EntryOf(*found, s.data.userId);
        const bool better = !entry || method == LeaderboardUpload::ForceUpdate || score > entry->score;
        const StoreData before = better ? s.data : StoreData();
        if (better) {
            if (!entry) {
                found->entries.push_back(StoreEntry());
                entry = &found->entries.back();
                entry->user = s.data.userId;
            }
            entry->score = score;
            entry->details.assign(details, details + detailCount);
            entry->order = s.data.nextOrder++;
        }
        result.success = 1;
        if (better && !SaveStore(s)) {
            s.data = before;  // what was not kept is not claimed either
            result.success = 0;
        }
        result.scoreChanged = better && result.success ? 1 : 0;
        result.globalRankNew = RankOf(Ranked(*BoardOf(s, board)), s.data.userId);
    }
    const CallHandle call = NewCallHandle();
    Post(result, call);
    return call;
}

bool AttachLeaderboardUGC(uint64_t board, uint64_t file)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    StoreBoard* found = s.open ? BoardOf(s, board) : nullptr;
    StoreEntry* entry = found ? EntryOf(*found, s.data.userId) : nullptr;
    if (!entry || (file != 0 && !SharedFile(s, file)))
        return false;
    const uint64_t before = entry->file;
    entry->file = file;
    if (SaveStore(s))
        return true;
    entry->file = before;
    return false;
}

bool FileWrite(const char* name, const void* data, int32_t size)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(name) || size < 0 || (size > 0 && !data))
        return false;
    StoreFile* file = FileNamed(s, name);
    const uint64_t others = RemoteStorageUsed(s.data) - (file ? file->data.size() : 0);
    if (others + static_cast<uint64_t>(size) > kRemoteStorageQuota)
        return false;
    const StoreData before = s.data;
    if (!file) {
        s.data.files.push_back(StoreFile{name, std::string(), 0});
        file = &s.data.files.back();
    }
    file->data.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    if (SaveStore(s))
        return true;
    s.data = before;
    return false;
}

int32_t FileRead(const char* name, void* data, int32_t size)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    const StoreFile* file = s.open && Known(name) ? FileNamed(s, name) : nullptr;
    if (!file || size <= 0 || !data)
        return 0;
    const size_t count = std::min(file->data.size(), static_cast<size_t>(size));
    std::memcpy(data, file->data.data(), count);
    return static_cast<int32_t>(count);
}

bool FileExists(const char* name)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.open && Known(name) && FileNamed(s, name);
}

CallHandle FileShare(const char* name)
{
    Services& s = GetServices();
    RemoteStorageFileShareResult result;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return kInvalidCall;
        StoreFile* file = Known(name) ? FileNamed(s, name) : nullptr;
        if (!file) {
            result.result = kResultFileNotFound;
        } else {
            if (file->shared == 0) {
                file->shared = s.data.nextShare++;
                if (!SaveStore(s)) {
                    file->shared = 0;
                    --s.data.nextShare;
                    result.result = kResultFail;
                }
            }
            result.file = file->shared;
        }
    }
    const CallHandle call = NewCallHandle();
    Post(result, call);
    return call;
}

CallHandle UGCDownload(uint64_t file)
{
    Services& s = GetServices();
    RemoteStorageDownloadUGCResult result;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.open)
            return kInvalidCall;
        const StoreFile* shared = SharedFile(s, file);
        result.file = file;
        result.result = shared ? kResultOK : kResultFileNotFound;
        result.size = shared ? static_cast<int32_t>(shared->data.size()) : 0;
    }
    const CallHandle call = NewCallHandle();
    Post(result, call);
    return call;
}

int32_t UGCRead(uint64_t file, void* data, int32_t size, uint32_t offset)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    const StoreFile* shared = s.open ? SharedFile(s, file) : nullptr;
    if (!shared || size <= 0 || !data || offset >= shared->data.size())
        return 0;
    const size_t count = std::min(shared->data.size() - offset, static_cast<size_t>(size));
    std::memcpy(data, shared->data.data() + offset, count);
    return static_cast<int32_t>(count);
}

bool GetQuota(uint64_t* total, uint64_t* available)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !total || !available)
        return false;
    *total = kRemoteStorageQuota;
    *available = kRemoteStorageQuota - RemoteStorageUsed(s.data);
    return true;
}

namespace test {

bool SeedUser(uint64_t id, const char* name, bool isFriend)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !name || std::strlen(name) > kMaxStoreText)
        return false;
    for (StoreUser& user : s.data.users)
        if (user.id == id) {
            user.name = name;
            user.isFriend = isFriend;
            return true;
        }
    s.data.users.push_back(StoreUser{id, name, isFriend});
    return true;
}

bool SeedLeaderboardEntry(const char* board, uint64_t user, int32_t score, const std::vector<int32_t>& details,
                          uint64_t file)
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.open || !Known(board) || details.size() > kMaxEntryDetails)
        return false;
    StoreBoard& found = *BoardOf(s, FindOrMakeBoard(s, board));
    StoreEntry* entry = EntryOf(found, user);
    if (!entry) {
        found.entries.push_back(StoreEntry());
        entry = &found.entries.back();
        entry->user = user;
    }
    entry->score = score;
    entry->details = details;
    entry->file = file;
    entry->order = s.data.nextOrder++;
    return true;
}

void CloseOverlay()
{
    Post(GameOverlayActivated{0});
}

std::string LastOverlayDialog()
{
    Services& s = GetServices();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.lastOverlayDialog;
}

} // namespace test

} // namespace steam
