#pragma once
// Builds archives for tests with the packer, patches their bytes to damage them, and writes
// them into a temporary folder.

#include "archivepacker/ArchivePacker.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Bytes that deflate about 3:1: runs of a label and a slow counter with noise between.
inline std::vector<uint8_t> TestBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = (i % 16) < 10 ? static_cast<uint8_t>('a' + (i / 4096 + seed) % 26) : static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Bytes that do not deflate at all.
inline std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint64_t state = seed + 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<uint8_t>(state);
    }
    return bytes;
}

// An entry's bytes that name it: "<name>:" and then TestBytes.
inline std::vector<uint8_t> NamedBytes(const std::string& name, size_t size)
{
    std::vector<uint8_t> bytes = TestBytes(size, static_cast<uint32_t>(name.size()));
    const std::string label = name + ":";
    std::memcpy(bytes.data(), label.data(), std::min(label.size(), size));
    return bytes;
}

inline uint32_t GetU32(const std::vector<uint8_t>& archive, size_t at)
{
    uint32_t value;
    std::memcpy(&value, archive.data() + at, sizeof(value));
    return value;
}

inline void PutU32(std::vector<uint8_t>& archive, size_t at, uint32_t value)
{
    std::memcpy(archive.data() + at, &value, sizeof(value));
}

// Where things stand in a built archive.
inline size_t GroupOffset(const std::vector<uint8_t>& archive, int group)
{
    return GetU32(archive, 9 + 8 * group + 4);
}
inline size_t EntryRecord(const std::vector<uint8_t>& archive, int group, int entry)
{
    return GroupOffset(archive, group) + 4 + 20 * entry;
}
inline size_t EntryData(const std::vector<uint8_t>& archive, int group, int entry)
{
    return GetU32(archive, EntryRecord(archive, group, entry) + 12);
}

class ArchiveBuilder {
public:
    void Add(const std::string& group, const std::string& name, int kind, std::vector<uint8_t> bytes)
    {
        std::string error;
        ASSERT_TRUE(packer.AddEntry(group, name, kind, std::move(bytes), &error)) << error;
    }
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> archive;
        std::string error;
        EXPECT_TRUE(packer.Build(archive, &error)) << error;
        return archive;
    }
    // Writes the archive (built now unless given) and returns its engine path.
    std::string Write(const std::string& name = "data.qdv") const { return Write(Build(), name); }
    std::string Write(const std::vector<uint8_t>& archive, const std::string& name = "data.qdv") const
    {
        folder.WriteFile(name, std::string(archive.begin(), archive.end()));
        return folder.EnginePath(name);
    }

    packer::ArchivePacker packer;
    TempFolder folder;
};
