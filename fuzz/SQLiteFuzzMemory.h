#pragma once
// SQLite's memory in a fuzz process. The sanitizer's malloc records a stack and quarantines
// every block, and SQLite makes thousands of small allocations for each database it opens and
// each statement it parses, so a target that builds a database per input spends most of its
// time there. This allocator hands SQLite its small blocks from one region, a bump pointer
// that goes back to its start whenever SQLite holds no block, and keeps what the sanitizer
// checks: each block is fenced by poisoned bytes and is poisoned again when freed (an overrun
// or a read after free by our code reports a use-after-poison), and a block still held when
// every database is closed is a leak the target reports. Large blocks, and any block once the
// region is full, still come from the sanitizer's malloc. One thread only.

#include <cstddef>

namespace fuzzing {

// Gives SQLite this allocator and initialises SQLite; call once, before any database opens.
void InstallSQLiteFuzzMemory();

// Blocks SQLite holds that it took after initialising: zero whenever no database is open.
size_t SQLiteFuzzBlocksInUse();

} // namespace fuzzing
