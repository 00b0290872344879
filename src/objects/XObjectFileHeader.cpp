/*
 * Reads and writes the version word in front of a record.
 */
#include "objects/XObjectFileHeader.h"

#include "core/XFileBuffer.h"

bool ReadObjectFileHeader(XFile& stream, int32_t* found)
{
    int32_t version = 0;
    stream.ReadPod(version);
    // Stored even on a mismatch, so the caller can report it.
    if (found)
        *found = version;
    return version == kObjectFileVersion;
}

void WriteObjectFileHeader(XFileBuffer& buffer)
{
    buffer.Write32(static_cast<uint32_t>(kObjectFileVersion));
}
