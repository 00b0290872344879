// The seen-history reader on arbitrary bytes, over the sample game's questions: no crash, no
// overrun, never more records than the bytes hold, and the draws and the forgetting that read
// the history afterwards work whatever it held.

#include "core/TAutoPtr.h"
#include "game/flow/QuestionDatabase.h"
#include "game/flow/QuestionTable.h"
#include "game/flow/SQLDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The same numbers for every run of an input.
uint32_t g_randomState = 1;

uint32_t NextNumber()
{
    g_randomState = g_randomState * 1664525u + 1013904223u;
    return g_randomState >> 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuestionDatabase* db = [] {
        QuestionDatabase* created = new QuestionDatabase(&NextNumber);
        created->LoadScript(QDV_SAMPLE_SCRIPT, true, false);
        return created;
    }();
    g_randomState = 1;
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

    // What the history steers: which question of a table comes next, and which are forgotten
    // first. One table an input, chosen by its size, keeps each run short.
    const QuestionTable& table = GetQuestionTable(static_cast<int>(size % GetQuestionTableCount()));
    if (table.IsSequentials()) {
        SequentialsRecord sequence;
        db->DrawSequentials(sequence);
    } else {
        QuestionRecord record;
        db->DrawQuestion(table.name, record);
    }
    db->ForgetOldest(table.name, 1);
    return 0;
}
