// A group of about 200 MiB unpacked (entries from 16 KiB to 4 MiB) streamed from a packed
// archive through the loader and decompression threads into the resource manager's raw
// handler, against inflating the same packed entries in one thread in a plain loop, once with
// zlib and once with libdeflate. The libdeflate loop is the limit of a pipeline with one
// decompression thread, so its ratio is what reading, handing over and creating cost on top;
// the zlib loop is the speed the engine had before. Goal: the engine at least 1.6 times as
// fast as the zlib loop (ratio vs zlib at most 0.625) and at least 0.8 of the libdeflate loop
// (ratio vs libdeflate at most 1.25). The archive is built once, in the temporary folder, and
// read warm from the page cache. Compare the wall-clock times: the engine's CPU column is the
// game thread's alone. scripts/bench.sh pins the program to one core, where the engine's three
// threads take turns: the ratio to the libdeflate loop is then the whole cost of reading,
// handing over and creating, with every wake of a waiting thread a switch on that core.

#include "archivepacker/ArchivePacker.h"
#include "core/HashNameNoCase.h"
#include "core/XFile.h"
#include "resources/XArchiveEntry.h"
#include "resources/XCompressorPC.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "support/BaselineRatio.h"
#include "support/TemporaryFile.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kGroup[] = "Area_bench";

struct EntrySpan {
    size_t offset;
    uint32_t packed;
    uint32_t unpacked;
};

struct Archive {
    std::string path;
    std::vector<uint8_t> bytes;
    std::vector<EntrySpan> entries;
    uint64_t unpackedTotal = 0;
};

// Image-like bytes that deflate about 3:1: rows of 256 bytes, each the row above with a
// few bytes changed.
std::vector<uint8_t> EntryBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 7;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (size_t i = 0; i < size; ++i)
        bytes[i] = i < 256 ? static_cast<uint8_t>(next()) : (next() % 6 == 0 ? static_cast<uint8_t>(next()) : bytes[i - 256]);
    return bytes;
}

const Archive& GetArchive()
{
    static const Archive archive = [] {
        Archive built;
        packer::ArchivePacker packer;
        struct Mix {
            int count;
            size_t size;
        };
        const Mix kMix[] = {{10, 4 << 20}, {40, 2 << 20}, {200, 256 << 10}, {2000, 16 << 10}};
        uint32_t seed = 0;
        for (const Mix& mix : kMix) {
            for (int i = 0; i < mix.count; ++i, ++seed) {
                packer.AddEntry(kGroup, "entry" + std::to_string(seed), RESOURCE_RAW, EntryBytes(mix.size, seed));
                built.unpackedTotal += mix.size;
            }
        }
        std::string error;
        if (!packer.Build(built.bytes, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        built.path = bench::TemporaryPath(".qdv");
        std::FILE* out = std::fopen(built.path.c_str(), "wb");
        if (!out || std::fwrite(built.bytes.data(), 1, built.bytes.size(), out) != built.bytes.size() || std::fclose(out)) {
            std::fprintf(stderr, "cannot write %s\n", built.path.c_str());
            std::exit(1);
        }
        // The entry table of the one group.
        uint32_t groupOffset;
        std::memcpy(&groupOffset, built.bytes.data() + archive::kHeaderSize + 4, 4);
        uint32_t count;
        std::memcpy(&count, built.bytes.data() + groupOffset, 4);
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* record = built.bytes.data() + groupOffset + 4 + k * XArchiveEntry::kStoredSize;
            EntrySpan span;
            uint32_t fileOffset;
            std::memcpy(&span.unpacked, record + 4, 4);
            std::memcpy(&span.packed, record + 8, 4);
            std::memcpy(&fileOffset, record + 12, 4);
            span.offset = fileOffset;
            built.entries.push_back(span);
        }
        return built;
    }();
    // Made after the archive, so destroyed before it.
    static const bench::TemporaryFile removal{archive.path};
    return archive;
}

void Count(benchmark::State& state, const Archive& archive)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * archive.unpackedTotal));
    state.counters["unpacked_MiB"] = static_cast<double>(archive.unpackedTotal) / (1 << 20);
}

void StreamEngine(benchmark::State& state)
{
    const Archive& archive = GetArchive();
    XResourceMgr manager;
    if (!manager.Start(true, archive.path.c_str())) {
        state.SkipWithError("the manager did not start");
        return;
    }
    for (auto _ : state) {
        const uint32_t group = manager.CreateGroup(kGroup);
        manager.SetCurrentGroup(group);
        if (!manager.LoadGroupFromArchive(kGroup, XResourceMgr::ARCHIVE_MAIN))
            state.SkipWithError("the group did not load");
        manager.SetCurrentGroup(0);
        state.PauseTiming();
        if (manager.GetResourceCount() != static_cast<int>(archive.entries.size()))
            state.SkipWithError("entries are missing");
        manager.ReleaseGroup(group, true);
        state.ResumeTiming();
    }
    manager.Shutdown();
    Count(state, archive);
}

// Inflates every entry of the archive, in table order, into one reused buffer: the work of
// the decompression thread alone, with nothing to read, hand over or create.
template <class Inflate>
void InflateLoop(benchmark::State& state, Inflate inflate)
{
    const Archive& archive = GetArchive();
    std::vector<uint8_t> destination(4 << 20);
    for (auto _ : state) {
        for (const EntrySpan& entry : archive.entries) {
            if (!inflate(destination.data(), archive.bytes.data() + entry.offset, entry))
                state.SkipWithError("an entry did not inflate");
        }
        benchmark::DoNotOptimize(destination.data());
    }
    Count(state, archive);
}

void StreamZlib(benchmark::State& state)
{
    XCompressorPC compressor(XCompressorPC::CODEC_ZLIB);
    InflateLoop(state, [&](uint8_t* destination, const uint8_t* packed, const EntrySpan& entry) {
        uint32_t length = entry.unpacked;
        return compressor.Uncompress(destination, length, packed, entry.packed) && length == entry.unpacked;
    });
}

void StreamLibdeflate(benchmark::State& state)
{
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    InflateLoop(state, [&](uint8_t* destination, const uint8_t* packed, const EntrySpan& entry) {
        return libdeflate_zlib_decompress(inflater, packed, entry.packed, destination, entry.unpacked, nullptr) ==
               LIBDEFLATE_SUCCESS;
    });
    libdeflate_free_decompressor(inflater);
}

} // namespace

#define QDV_STREAM_BENCHMARK(function, name) \
    BENCHMARK(function)->Name(name)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()
QDV_STREAM_BENCHMARK(StreamEngine, "stream_group/engine");
QDV_STREAM_BENCHMARK(StreamZlib, "stream_group/baseline_zlib");
QDV_STREAM_BENCHMARK(StreamLibdeflate, "stream_group/baseline_libdeflate");

QDV_BENCHMARK_MAIN_WITH_RATIOS()
