#include "platform/steam/SteamStore.h"

#include <zlib.h>

#include <cstring>

namespace steam {
namespace {

constexpr char kMagic[4] = {'Q', 'S', 'T', 'O'};
constexpr size_t kHeaderSize = 16;

class Writer {
public:
    void U8(uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v)
    {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes += text;
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

class Reader {
public:
    Reader(const char* data, size_t size) : m_data(data), m_size(size) {}

    bool U8(uint8_t& v)
    {
        if (m_size - m_at < 1)
            return Fail("the store ends early");
        v = static_cast<uint8_t>(m_data[m_at++]);
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (m_size - m_at < 4)
            return Fail("the store ends early");
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(m_data[m_at + i])) << (8 * i);
        m_at += 4;
        return true;
    }
    bool U64(uint64_t& v)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        if (!U32(low) || !U32(high))
            return false;
        v = low | (static_cast<uint64_t>(high) << 32);
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Bool(bool& v)
    {
        uint8_t u = 0;
        if (!U8(u))
            return false;
        if (u > 1)
            return Fail("a flag is neither 0 nor 1");
        v = u == 1;
        return true;
    }
    bool Text(std::string& text, size_t limit)
    {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        if (length > limit || length > m_size - m_at)
            return Fail("a text is longer than its limit or the store");
        text.assign(m_data + m_at, length);
        m_at += length;
        return true;
    }
    // A count of records, each at least 'minimum' bytes long, that the rest of the store can hold.
    bool Count(uint32_t& count, size_t minimum)
    {
        if (!U32(count))
            return false;
        if (count > (m_size - m_at) / minimum)
            return Fail("a count is larger than the store can hold");
        return true;
    }
    bool AtEnd() const { return m_at == m_size; }
    const std::string& Error() const { return m_error; }
    bool Fail(const char* why)
    {
        if (m_error.empty())
            m_error = why;
        return false;
    }

private:
    const char* m_data;
    size_t m_size;
    size_t m_at = 0;
    std::string m_error;
};

bool ReadPayload(Reader& in, StoreData& data)
{
    uint32_t count = 0;
    if (!in.U64(data.userId) || !in.Text(data.personaName, kMaxStoreText) || !in.Count(count, 13))
        return false;
    data.users.resize(count);
    for (StoreUser& user : data.users)
        if (!in.U64(user.id) || !in.Text(user.name, kMaxStoreText) || !in.Bool(user.isFriend))
            return false;
    if (!in.Count(count, 5))
        return false;
    data.achievements.resize(count);
    for (StoreAchievement& achievement : data.achievements)
        if (!in.Text(achievement.name, kMaxStoreText) || !in.Bool(achievement.achieved))
            return false;
    if (!in.Count(count, 8))
        return false;
    data.stats.resize(count);
    for (StoreStat& stat : data.stats)
        if (!in.Text(stat.name, kMaxStoreText) || !in.I32(stat.value))
            return false;
    if (!in.Count(count, 8))
        return false;
    data.boards.resize(count);
    for (StoreBoard& board : data.boards) {
        if (!in.Text(board.name, kMaxStoreText) || !in.Count(count, 28))
            return false;
        board.entries.resize(count);
        for (StoreEntry& entry : board.entries) {
            uint32_t details = 0;
            if (!in.U64(entry.user) || !in.I32(entry.score) || !in.U64(entry.file) || !in.U32(entry.order) ||
                !in.U32(details))
                return false;
            if (details > kMaxEntryDetails)
                return in.Fail("an entry has more details than a board takes");
            entry.details.resize(details);
            for (int32_t& detail : entry.details)
                if (!in.I32(detail))
                    return false;
        }
    }
    if (!in.Count(count, 16))
        return false;
    data.files.resize(count);
    uint64_t used = 0;
    for (StoreFile& file : data.files) {
        if (!in.Text(file.name, kMaxStoreText) || !in.Text(file.data, kRemoteStorageQuota) || !in.U64(file.shared))
            return false;
        used += file.data.size();
    }
    if (used > kRemoteStorageQuota)
        return in.Fail("the files take more than the quota");
    if (!in.U64(data.nextShare) || !in.U32(data.nextOrder))
        return false;
    if (!in.AtEnd())
        return in.Fail("bytes follow the store");
    return true;
}

} // namespace

std::string EncodeStore(const StoreData& data)
{
    Writer out;
    out.U64(data.userId);
    out.Text(data.personaName);
    out.U32(static_cast<uint32_t>(data.users.size()));
    for (const StoreUser& user : data.users) {
        out.U64(user.id);
        out.Text(user.name);
        out.U8(user.isFriend ? 1 : 0);
    }
    out.U32(static_cast<uint32_t>(data.achievements.size()));
    for (const StoreAchievement& achievement : data.achievements) {
        out.Text(achievement.name);
        out.U8(achievement.achieved ? 1 : 0);
    }
    out.U32(static_cast<uint32_t>(data.stats.size()));
    for (const StoreStat& stat : data.stats) {
        out.Text(stat.name);
        out.I32(stat.value);
    }
    out.U32(static_cast<uint32_t>(data.boards.size()));
    for (const StoreBoard& board : data.boards) {
        out.Text(board.name);
        out.U32(static_cast<uint32_t>(board.entries.size()));
        for (const StoreEntry& entry : board.entries) {
            out.U64(entry.user);
            out.I32(entry.score);
            out.U64(entry.file);
            out.U32(entry.order);
            out.U32(static_cast<uint32_t>(entry.details.size()));
            for (int32_t detail : entry.details)
                out.I32(detail);
        }
    }
    out.U32(static_cast<uint32_t>(data.files.size()));
    for (const StoreFile& file : data.files) {
        out.Text(file.name);
        out.Text(file.data);
        out.U64(file.shared);
    }
    out.U64(data.nextShare);
    out.U32(data.nextOrder);

    const std::string& payload = out.Bytes();
    Writer header;
    header.Bytes().append(kMagic, sizeof(kMagic));
    header.U32(kStoreVersion);
    header.U32(static_cast<uint32_t>(payload.size()));
    header.U32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()))));
    return header.Bytes() + payload;
}

bool DecodeStore(const std::string& bytes, StoreData& out, std::string& error)
{
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = "it is not a store";
        return false;
    }
    Reader header(bytes.data() + 4, kHeaderSize - 4);
    uint32_t version = 0;
    uint32_t size = 0;
    uint32_t check = 0;
    header.U32(version);
    header.U32(size);
    header.U32(check);
    if (version != kStoreVersion) {
        error = "it has version " + std::to_string(version) + ", not " + std::to_string(kStoreVersion);
        return false;
    }
    if (size != bytes.size() - kHeaderSize) {
        error = "its size does not match its header";
        return false;
    }
    const char* payload = bytes.data() + kHeaderSize;
    if (static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(payload), size)) != check) {
        error = "it fails its check";
        return false;
    }
    Reader in(payload, size);
    StoreData data;
    if (!ReadPayload(in, data)) {
        error = in.Error();
        return false;
    }
    out = std::move(data);
    return true;
}

uint64_t RemoteStorageUsed(const StoreData& data)
{
    uint64_t used = 0;
    for (const StoreFile& file : data.files)
        used += file.data.size();
    return used;
}

} // namespace steam
