// The seen-history reader on arbitrary bytes: no crash, no overrun, and never more records
// than the bytes hold.

#include "core/TAutoPtr.h"
#include "game/flow/QuestionDatabase.h"
#include "game/flow/SQLDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuestionDatabase* db = [] {
        QuestionDatabase* created = new QuestionDatabase;
        created->LoadScript("", false, true);
        return created;
    }();
    db->GetDatabase().Execute("DELETE FROM PuzzlesSeen");
    db->LoadSeenHistory(data, size);

    TAutoPtr<SQLResult> counted(db->GetDatabase().Query("SELECT COUNT(*), MAX(LENGTH(ID)), MAX(LENGTH(Time)) FROM PuzzlesSeen"));
    const long rows = std::strtol(counted->GetValue(0, 0).GetText(), nullptr, 10);
    const size_t fitting = size < 4 ? 0 : (size - 4) / QuestionDatabase::kSeenRecordSize;
    if (rows < 0 || static_cast<size_t>(rows) > fitting)
        std::abort();
    if (std::strtol(counted->GetValue(0, 1).GetText(), nullptr, 10) > static_cast<long>(QuestionDatabase::kSeenIdField)
        || std::strtol(counted->GetValue(0, 2).GetText(), nullptr, 10) > static_cast<long>(QuestionDatabase::kSeenTimeField))
        std::abort();
    return 0;
}
