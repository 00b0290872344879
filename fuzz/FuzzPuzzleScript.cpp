// Arbitrary text as a content source's puzzle script: whatever it does, AddSource and the
// operations after it either work or throw SQLException, and no file appears. The target runs
// in a scratch folder of its own, where any file a script managed to create would show.

#include "game/flow/QuestionDatabase.h"
#include "game/flow/SQLException.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char g_scratch[] = "/tmp/fuzz_puzzle_script_XXXXXX";

void RemoveScratch()
{
    if (chdir("/") == 0)
        rmdir(g_scratch);   // only when empty: a file found there stays for a look
}

bool FolderIsEmpty()
{
    DIR* folder = opendir(".");
    if (!folder)
        return false;
    bool empty = true;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    }
    closedir(folder);
    return empty;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!mkdtemp(g_scratch) || chdir(g_scratch) != 0)
        std::abort();
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A script file with a NUL is refused before it runs (LoadScript); text never holds one.
    if (std::memchr(data, 0, size))
        return -1;
    const std::string script(reinterpret_cast<const char*>(data), size);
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
    if (!FolderIsEmpty()) {
        std::fprintf(stderr, "a puzzle script created a file\n");
        std::abort();
    }
    return 0;
}
