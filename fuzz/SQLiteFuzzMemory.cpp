#include "SQLiteFuzzMemory.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace fuzzing {
namespace {

constexpr size_t kRegionBytes = size_t(64) << 20;
// Above this a block comes from malloc: a connection's lookaside buffer (about 120 KB) still
// fits, text near the length limit does not.
constexpr size_t kLargestPooled = size_t(256) << 10;
// Before each block: its size, poisoned, and 16-byte alignment for what follows.
constexpr size_t kHeaderBytes = 16;
// After each block: at least this many poisoned bytes before the next header.
constexpr size_t kFenceBytes = 16;

struct Region {
    unsigned char* start = nullptr;
    unsigned char* end = nullptr;
    unsigned char* base = nullptr;   // where the bump pointer goes back to; below it, SQLite's own set-up
    unsigned char* next = nullptr;
    size_t live = 0;                 // blocks at or above base not yet freed
    size_t heapLive = 0;             // blocks from malloc not yet freed
    size_t heapLiveAtBase = 0;
};

Region g_region;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

bool InRegion(const void* p)
{
    const auto* byte = static_cast<const unsigned char*>(p);
    return byte >= g_region.start && byte < g_region.end;
}

// The header is poisoned so that an underrun reports; only the allocator reads it.
__attribute__((no_sanitize("address"))) size_t StoredSize(const void* p)
{
    const unsigned char* header = static_cast<const unsigned char*>(p) - kHeaderBytes;
    size_t size = 0;
    for (size_t i = 0; i < sizeof(size); ++i)
        size |= static_cast<size_t>(header[i]) << (8 * i);
    return size;
}

__attribute__((no_sanitize("address"))) void StoreSize(void* p, size_t size)
{
    unsigned char* header = static_cast<unsigned char*>(p) - kHeaderBytes;
    for (size_t i = 0; i < sizeof(size); ++i)
        header[i] = static_cast<unsigned char>(size >> (8 * i));
}

void* Allocate(int bytes)
{
    const size_t n = bytes > 0 ? static_cast<size_t>(bytes) : 8;
    const size_t span = kHeaderBytes + RoundUp(n, 16) + kFenceBytes;
    if (n <= kLargestPooled && span <= static_cast<size_t>(g_region.end - g_region.next)) {
        unsigned char* block = g_region.next + kHeaderBytes;
        g_region.next += span;
        ++g_region.live;
        StoreSize(block, n);
        ASAN_UNPOISON_MEMORY_REGION(block, n);
        return block;
    }
    void* block = std::malloc(n);
    if (block)
        ++g_region.heapLive;
    return block;
}

void Free(void* p)
{
    if (!p)
        return;
    if (!InRegion(p)) {
        --g_region.heapLive;
        std::free(p);
        return;
    }
    ASAN_POISON_MEMORY_REGION(p, StoredSize(p));
    // Everything between base and the bump pointer is poisoned once no block is held.
    if (p >= g_region.base && --g_region.live == 0)
        g_region.next = g_region.base;
}

void* Reallocate(void* p, int bytes)
{
    const size_t n = bytes > 0 ? static_cast<size_t>(bytes) : 8;
    if (!InRegion(p))
        return std::realloc(p, n);
    const size_t old = StoredSize(p);
    if (n <= old) {
        ASAN_POISON_MEMORY_REGION(static_cast<unsigned char*>(p) + n, old - n);
        StoreSize(p, n);
        return p;
    }
    void* grown = Allocate(static_cast<int>(n));
    if (grown) {
        std::memcpy(grown, p, old);
        Free(p);
    }
    return grown;
}

int SizeOf(void* p) { return static_cast<int>(InRegion(p) ? StoredSize(p) : malloc_usable_size(p)); }

int Roundup(int n) { return static_cast<int>(RoundUp(static_cast<size_t>(n), 8)); }

int Init(void*) { return SQLITE_OK; }

void Shutdown(void*) {}

} // namespace

void InstallSQLiteFuzzMemory()
{
    void* mapped = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        std::abort();
    g_region.start = static_cast<unsigned char*>(mapped);
    g_region.end = g_region.start + kRegionBytes;
    g_region.base = g_region.next = g_region.start;
    ASAN_POISON_MEMORY_REGION(g_region.start, kRegionBytes);

    static const sqlite3_mem_methods methods = {Allocate, Free, Reallocate, SizeOf, Roundup, Init, Shutdown, nullptr};
    // No lookaside: SQLite would carve its small blocks out of one large one, unfenced. No
    // mutexes: this allocator, like the target, runs on one thread.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) != SQLITE_OK || sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0) != SQLITE_OK
        || sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) != SQLITE_OK || sqlite3_initialize() != SQLITE_OK)
        std::abort();
    // What SQLite keeps from its set-up stays below base for the life of the process.
    g_region.base = g_region.next;
    g_region.live = 0;
    g_region.heapLiveAtBase = g_region.heapLive;
}

size_t SQLiteFuzzBlocksInUse() { return g_region.live + g_region.heapLive - g_region.heapLiveAtBase; }

} // namespace fuzzing
