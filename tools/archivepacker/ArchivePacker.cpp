/*
 * Collects entries in named groups, compresses them on several threads and lays them out as one
 * archive in memory, which can then be written to a file. AddEntry and AddGroup fill the group
 * list; Build flattens it into one entry list, has the entries packed, adds up the size and only
 * then writes tables and streams. The flat list and both passes over the groups must keep the same
 * order, since a packed stream is found by its running index alone.
 */
#include "archivepacker/ArchivePacker.h"

#include "core/HashNameNoCase.h"
#include "core/XFile.h"
#include "core/XMemory.h"
#include "platform/os/LastError.h"
#include "resources/XArchiveEntry.h"
#include "resources/XCompressorPC.h"
#include "resources/XResourceKind.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace packer {

namespace {

// Callers may pass null when they do not want the reason.
void Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
}

// Copied bytewise because offsets after a stream of odd length need not be aligned; the four bytes
// must already exist in 'out'.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    std::memcpy(out.data() + at, &value, sizeof(value));
}

struct Packed {
    std::vector<uint8_t> bytes;
    bool ok = false;
};

// Packs every entry with both codecs, keeping the smaller stream (libdeflate's on a tie: it
// reads faster), spreading the entries over the machine's threads.
std::vector<Packed> PackAll(const std::vector<const Entry*>& entries, bool zlibOnly)
{
    // One slot per entry, sized before the threads start, so workers write to different elements
    // and need no lock.
    std::vector<Packed> packed(entries.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        XCompressorPC compressors[] = {XCompressorPC(XCompressorPC::CODEC_LIBDEFLATE),
                                       XCompressorPC(XCompressorPC::CODEC_ZLIB)};
        std::vector<uint8_t> candidate;
        // The atomic increment gives each index to one worker, and a worker stops at its first
        // index past the end.
        for (size_t i = next++; i < entries.size(); i = next++) {
            const std::vector<uint8_t>& source = entries[i]->bytes;
            // The slot stays not ok, which makes Build fail with this entry's name.
            if (source.size() > UINT32_MAX)
                continue;
            const uint32_t bound = XCompressorPC::CompressBound(static_cast<uint32_t>(source.size()));
            for (XCompressorPC& compressor : compressors) {
                if (zlibOnly && compressor.GetCodec() != XCompressorPC::CODEC_ZLIB)
                    continue;
                // Goes in as the room available and comes back as the stream's length, so it is
                // reset for each codec.
                uint32_t length = bound;
                candidate.resize(bound);
                if (!compressor.Compress(candidate.data(), length, source.data(), static_cast<uint32_t>(source.size())))
                    continue;
                // The comparison is strict and libdeflate runs first: 100 bytes against 100 keeps
                // its stream, 100 against 99 takes zlib's.
                if (!packed[i].ok || length < packed[i].bytes.size()) {
                    packed[i].bytes.assign(candidate.begin(), candidate.begin() + length);
                    packed[i].ok = true;
                }
            }
        }
    };
    // hardware_concurrency may answer 0, hence the lower bound of one.
    const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& thread : pool)
        thread.join();
    return packed;
}

} // namespace

uint32_t ArchivePacker::EntryHash(const Entry& entry)
{
    // A sky texture "dawn" is hashed as "dawn.sky", which keeps its key apart from that of another
    // kind of entry named "dawn".
    const std::string key = entry.kind == RESOURCE_SKYBOX_TEXTURE ? entry.name + ".sky" : entry.name;
    return HashNameNoCase(key.c_str());
}

bool ArchivePacker::AddEntry(const std::string& group, const std::string& name, int kind, std::vector<uint8_t> bytes,
                             std::string* error)
{
    if (!IsResourceKind(kind)) {
        Fail(error, "entry " + name + ": kind " + std::to_string(kind) + " is not 0..7");
        return false;
    }
    // Makes sure the search below finds a group, so its result is used unchecked.
    AddGroup(group);
    auto found = std::find_if(m_groups.begin(), m_groups.end(),
                              [&](const Group& g) { return NamesEqualNoCase(g.name.c_str(), group.c_str()); });
    found->entries.push_back(Entry{name, kind, std::move(bytes)});
    return true;
}

void ArchivePacker::AddGroup(const std::string& group)
{
    // Names match without regard to case, and the first spelling stays: "menu" after "Menu" adds
    // nothing.
    const bool there = std::any_of(m_groups.begin(), m_groups.end(),
                                   [&](const Group& g) { return NamesEqualNoCase(g.name.c_str(), group.c_str()); });
    if (!there)
        m_groups.push_back(Group{group, {}});
}

bool ArchivePacker::Build(std::vector<uint8_t>& archive, std::string* error) const
{
    std::vector<const Entry*> entries;
    for (const Group& group : m_groups) {
        for (const Entry& entry : group.entries)
            entries.push_back(&entry);
    }
    const std::vector<Packed> packed = PackAll(entries, m_zlibOnly);

    // Summed in 64 bits so that a total past 4 GiB is noticed before offsets are narrowed to 32
    // bits.
    uint64_t size = archive::kHeaderSize + XArchiveGroupRecord::kStoredSize * m_groups.size();
    size_t index = 0;
    for (const Group& group : m_groups) {
        size += 4 + XArchiveEntry::kStoredSize * group.entries.size();
        for (size_t k = 0; k < group.entries.size(); ++k, ++index) {
            if (!packed[index].ok) {
                Fail(error, "entry " + group.entries[k].name + " cannot be packed");
                return false;
            }
            size += packed[index].bytes.size();
        }
    }
    if (size > UINT32_MAX) {
        Fail(error, "the archive would be larger than 4 GiB");
        return false;
    }

    archive.assign(static_cast<size_t>(size), 0);
    PutU32(archive, 0, archive::kVersion);
    PutU32(archive, 4, static_cast<uint32_t>(m_groups.size()));
    archive[8] = m_flags;
    // The first group's block starts after the header and all group records.
    size_t at = archive::kHeaderSize + XArchiveGroupRecord::kStoredSize * m_groups.size();
    index = 0;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        const size_t record = archive::kHeaderSize + XArchiveGroupRecord::kStoredSize * g;
        PutU32(archive, record, HashNameNoCase(group.name.c_str()));
        PutU32(archive, record + 4, static_cast<uint32_t>(at));
        PutU32(archive, at, static_cast<uint32_t>(group.entries.size()));
        // From here 'table' steps through the fixed-size entry records while 'at' steps through
        // the streams behind them. With two entries whose first stream has 10 bytes, the second
        // stream starts 10 bytes after the end of the table.
        size_t table = at + 4;
        at = table + XArchiveEntry::kStoredSize * group.entries.size();
        for (size_t k = 0; k < group.entries.size(); ++k, ++index, table += XArchiveEntry::kStoredSize) {
            const Entry& entry = group.entries[k];
            const std::vector<uint8_t>& bytes = packed[index].bytes;
            PutU32(archive, table, EntryHash(entry));
            // Unpacked size first, then packed size, then the stream's offset from the start of
            // the archive.
            PutU32(archive, table + 4, static_cast<uint32_t>(entry.bytes.size()));
            PutU32(archive, table + 8, static_cast<uint32_t>(bytes.size()));
            PutU32(archive, table + 12, static_cast<uint32_t>(at));
            archive[table + 16] = static_cast<uint8_t>(entry.kind);
            std::copy(bytes.begin(), bytes.end(), archive.begin() + static_cast<ptrdiff_t>(at));
            at += bytes.size();
        }
    }
    return true;
}

bool ArchivePacker::Write(const std::string& path, std::string* error) const
{
    std::vector<uint8_t> archive;
    // Built completely before the file is opened, so a failed build does not touch the path.
    if (!Build(archive, error))
        return false;
    XFile file;
    if (!file.Open(path.c_str(), false, true)) {
        Fail(error, path + " cannot be written: " + os::ErrorText(os::GetLastError()));
        return false;
    }
    try {
        file.Write(archive.data(), archive.size());
        // Closed inside the try, so an exception from closing also counts as a failed write.
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        Fail(error, path + " cannot be written: " + os::ErrorText(os::GetLastError()));
        return false;
    }
    return true;
}

} // namespace packer
