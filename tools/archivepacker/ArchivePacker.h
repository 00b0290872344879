#pragma once
// ArchivePacker writes a data archive (the format the engine's XResourceArchive reads, see
// resources/XArchiveEntry.h): "data.qdv" or a numbered content archive. Entries are given by
// group, in order; each keeps the name by which the game will ask for it (its hash is the
// entry's key; a sky box is asked for as its name + ".sky", which the packer appends), its
// kind and its bytes, which are packed with the engine's compressor: by libdeflate at its
// highest level and by zlib at level 9, keeping the smaller stream. Groups are written in
// the order they first appear. Entries are compressed on several threads; the file is
// replaced whole when it is written.

#include <cstdint>
#include <string>
#include <vector>

namespace packer {

struct Entry {
    std::string name;
    int kind = 0;
    std::vector<uint8_t> bytes;
};

struct Group {
    std::string name;
    std::vector<Entry> entries;
};

class ArchivePacker {
public:
    // Adds an entry to the group (created on first use). False, with a reason, for a kind
    // outside 0..7.
    // The group, empty, when it is not there yet: a group the game asks for is in the archive
    // even when the sample has nothing for it.
    void AddGroup(const std::string& group);
    bool AddEntry(const std::string& group, const std::string& name, int kind, std::vector<uint8_t> bytes,
                  std::string* error = nullptr);
    void SetFlags(uint8_t flags) { m_flags = flags; }
    // Packs with zlib at level 9 alone, byte for byte as archives were packed before
    // libdeflate (tests read both kinds).
    void SetZlibOnly(bool zlibOnly) { m_zlibOnly = zlibOnly; }

    // The whole archive in memory; false (with a reason) when it would not fit the format's
    // 32-bit offsets or an entry cannot be packed.
    bool Build(std::vector<uint8_t>& archive, std::string* error = nullptr) const;
    // Builds and writes the archive to an engine path.
    bool Write(const std::string& path, std::string* error = nullptr) const;

    const std::vector<Group>& GetGroups() const { return m_groups; }
    // The hash an entry is stored under.
    static uint32_t EntryHash(const Entry& entry);

private:
    std::vector<Group> m_groups;
    uint8_t m_flags = 0;
    bool m_zlibOnly = false;
};

} // namespace packer
