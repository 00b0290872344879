// libFuzzer target: one user-data slot file per input, its first byte choosing the reader:
// 0 settings, 1 older settings, 2 awards, 3 attack modes, 4 campaign, 5 byte-swapped campaign.
// A refused record must change nothing; an accepted one must write back to bytes that read
// back to the same record.

#include "core/XFileBuffer.h"
#include "game/flow/XProfileData.h"

#include "game/flow/ProgressOwnerDouble.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the writer on a fresh buffer and copies only the bytes up to its position, so two results
// compare by what was written. The swap is set first because it has to be in force while the
// values go in.
template <class Write>
Bytes Written(Write write, bool swap = false)
{
    XFileBuffer buffer;
    buffer.SetByteSwap(swap);
    write(buffer);
    return Bytes(buffer.GetBuffer(), buffer.GetBuffer() + buffer.GetPosition());
}

// Both readers fill the same settings object, and Write gives one stored form for either, which is
// why the second pass uses Read even after ReadOld. That pass compares the two written forms, not
// the input, so a reader may adjust values as it loads.
void Settings(const uint8_t* data, size_t size, bool old)
{
    XProfileSettings settings;
    settings.SetDefaults();
    uint8_t before[XProfileSettings::kStoredSize];
    settings.Write(before);
    const bool read = old ? settings.ReadOld(data, size) : settings.Read(data, size);
    uint8_t after[XProfileSettings::kStoredSize];
    settings.Write(after);
    if (!read) {
        if (std::memcmp(before, after, sizeof(before)))
            std::abort();
        return;
    }
    XProfileSettings again;
    again.SetDefaults();
    if (!again.Read(after, sizeof(after)))
        std::abort();
    uint8_t twice[XProfileSettings::kStoredSize];
    again.Write(twice);
    if (std::memcmp(after, twice, sizeof(after)))
        std::abort();
}

void Awards(const uint8_t* data, size_t size)
{
    XAwardMgr awards;
    awards.CreateAwards(nullptr);
    const Bytes before = Written([&](XFileBuffer& b) { awards.Save(b); });
    XFileBuffer in;
    in.OpenMemory(const_cast<uint8_t*>(data), size);
    // The second save runs only when the load is refused, and must then equal the one taken before
    // it.
    if (!awards.Load(in) && Written([&](XFileBuffer& b) { awards.Save(b); }) != before)
        std::abort();
}

void AttackModes(const uint8_t* data, size_t size)
{
    XAttackModeDataMgr times;
    XFileBuffer in;
    in.OpenMemory(const_cast<uint8_t*>(data), size);
    const bool read = times.Read(in);
    Bytes written = Written([&](XFileBuffer& b) { times.Write(b); });
    if (!read) {
        // The manager was new before the read, so another new one supplies the expected bytes.
        if (written != Written([](XFileBuffer& b) { XAttackModeDataMgr().Write(b); }))
            std::abort();
        return;
    }
    // Stricter than the settings check: the input itself must come back byte for byte, over the
    // length written.
    if (std::memcmp(written.data(), data, written.size()))
        std::abort();
}

void Campaign(const uint8_t* data, size_t size, bool swap)
{
    ProgressOwnerDouble owner(60);
    // A marker value: a refused read that reached the owner would show here or in the restore
    // count.
    owner.experience = 3.0f;
    XSinglePlayerDataMgr progress;
    progress.SetOwner(&owner);
    XFileBuffer in;
    in.OpenMemory(const_cast<uint8_t*>(data), size);
    in.SetByteSwap(swap);
    if (!progress.Read(in)) {
        if (owner.experience != 3.0f || owner.restores != 0 || progress.CountLevelFlags() != 0)
            std::abort();
        return;
    }
    Bytes written = Written([&](XFileBuffer& b) { progress.Write(b); }, swap);
    // This copy has no owner, so its bytes must match those of the owned one without it.
    XSinglePlayerDataMgr again;
    XFileBuffer back;
    back.OpenMemory(written.data(), written.size());
    back.SetByteSwap(swap);
    if (!again.Read(back) || Written([&](XFileBuffer& b) { again.Write(b); }, swap) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t* record = data + 1;
    const size_t length = size - 1;
    // The remainder lets every first byte choose a reader: 8 gives 2, awards, and 11 gives 5, the
    // swapped campaign.
    switch (data[0] % 6) {
    case 0: Settings(record, length, false); break;
    case 1: Settings(record, length, true); break;
    case 2: Awards(record, length); break;
    case 3: AttackModes(record, length); break;
    case 4: Campaign(record, length, false); break;
    default: Campaign(record, length, true); break;
    }
    return 0;
}
