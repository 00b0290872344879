// Arbitrary text as a content source's puzzle script: whatever it does, AddSource and the
// operations after it either work or throw SQLException, no file appears and the database
// gives back all of SQLite's memory. The target runs in a scratch folder of its own, where any
// file a script managed to create would show.

#include "SQLiteFuzzMemory.h"

#include "game/flow/QuestionDatabase.h"
#include "game/flow/SQLException.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char g_scratch[] = "/tmp/fuzz_puzzle_script_XXXXXX";
int g_scratchFolder = -1;

void RemoveScratch()
{
    close(g_scratchFolder);
    if (chdir("/") == 0)
        rmdir(g_scratch);   // only when empty: a file found there stays for a look
}

// Read afresh through a descriptor kept open: opendir would allocate a buffer on every input.
bool FolderIsEmpty()
{
    if (lseek(g_scratchFolder, 0, SEEK_SET) != 0)
        return false;
    alignas(dirent64) char entries[4096];
    for (;;) {
        const ssize_t bytes = getdents64(g_scratchFolder, entries, sizeof(entries));
        if (bytes < 0)
            return false;
        if (bytes == 0)
            return true;
        for (ssize_t at = 0; at < bytes;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                return false;
            at += entry->d_reclen;
        }
    }
}

// What a script can change for the whole process rather than its connection: the folder for
// temporary files (a block of SQLite's, which would count as held) and the heap limits. Each
// input starts without them, as the first one did.
void ResetProcessWideSettings()
{
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = nullptr;
    sqlite3_soft_heap_limit64(0);
    sqlite3_hard_heap_limit64(0);
}

// The script as a content source, then the draws and the forgetting over what it made.
void RunScript(const std::string& script, size_t size)
{
    QuestionDatabase db;
    db.LoadScript("", false, true);
    try {
        db.AddSource(script.c_str(), "fuzz");
        // Only the puzzle tables the script made: a draw from a missing one answers at once.
        const TArray<XString> made = db.ListTables();
        for (int i = 0; i < GetQuestionTableCount(); ++i) {
            const QuestionTable& table = GetQuestionTable(i);
            bool present = false;
            for (const XString& name : made)
                present = present || name == table.name;
            if (!present)
                continue;
            QuestionRecord record;
            SequentialsRecord sequence;
            if (table.IsSequentials() ? db.DrawSequentials(sequence) : db.DrawQuestion(table.name, record))
                db.MarkClipFamilySeen(table.IsSequentials() ? sequence.id.GetText() : record.id.GetText());
            db.ForgetOldest(table.name, 1 + static_cast<int>(size % 5));
        }
        db.RemoveSource("fuzz");
    } catch (const SQLException&) {
        // A script that fails is refused; the database stays usable.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!mkdtemp(g_scratch) || chdir(g_scratch) != 0)
        std::abort();
    g_scratchFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (g_scratchFolder < 0)
        std::abort();
    std::atexit(RemoveScratch);
    fuzzing::InstallSQLiteFuzzMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A script file with a NUL is refused before it runs (LoadScript); text never holds one.
    if (std::memchr(data, 0, size))
        return -1;
    RunScript(std::string(reinterpret_cast<const char*>(data), size), size);
    ResetProcessWideSettings();
    if (const size_t held = fuzzing::SQLiteFuzzBlocksInUse()) {
        std::fprintf(stderr, "SQLite still holds %zu blocks after its database closed\n", held);
        std::abort();
    }
    if (!FolderIsEmpty()) {
        std::fprintf(stderr, "a puzzle script created a file\n");
        std::abort();
    }
    return 0;
}
