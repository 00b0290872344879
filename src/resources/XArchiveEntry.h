#pragma once
// The records of the data archive ("data.qdv" and the content archives), little-endian:
//   header     uint32 version (2), uint32 group count G, uint8 flags (not interpreted),
//              then G x {uint32 group name hash, uint32 file offset of the group};
//   group      uint32 entry count N, N entries of 20 bytes, then the packed bytes of every
//              entry back to back in table order;
//   entry      uint32 resource name hash, uint32 unpacked size, uint32 packed size, uint32
//              absolute file offset of the packed bytes, uint8 resource kind, 3 bytes unused.
// Names are not stored: groups and entries are known by HashNameNoCase of their names. The
// packed bytes of an entry are one zlib stream that inflates to exactly the unpacked size.

#include <cstdint>

struct XArchiveEntry {
    static constexpr uint32_t kStoredSize = 20;

    uint32_t nameHash;
    uint32_t unpackedSize;
    uint32_t packedSize;
    uint32_t fileOffset;
    uint8_t kind;
    uint8_t unused[3];
};

struct XArchiveGroupRecord {
    static constexpr uint32_t kStoredSize = 8;

    uint32_t nameHash;
    uint32_t fileOffset;
};

namespace archive {

constexpr uint32_t kVersion = 2;
constexpr uint32_t kHeaderSize = 9;  // version, group count, flags

} // namespace archive
