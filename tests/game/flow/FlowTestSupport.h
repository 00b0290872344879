#pragma once
// Helpers of the SQL layer and question database tests: the message of a thrown SQL failure,
// a random source that answers a scripted sequence, the sample script's path, and seen-history
// buffers built record by record.

#include "game/flow/SQLException.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace questiontest {

// The message of the SQLException that 'action' throws, or "<no exception>".
template <class Action>
std::string MessageOf(Action action)
{
    try {
        action();
    } catch (const SQLException& e) {
        return e.GetMessage().GetText();
    }
    return "<no exception>";
}

// Answers the values given to Script() in order, then zeros; counts what was drawn.
struct ScriptedRandom {
    static inline std::vector<uint32_t> values;
    static inline size_t next = 0;

    static void Script(std::initializer_list<uint32_t> sequence)
    {
        values = sequence;
        next = 0;
    }
    static uint32_t Next() { return next < values.size() ? values[next++] : (++next, 0u); }
    static size_t Drawn() { return next; }
};

inline std::string SampleScriptPath() { return std::string(QDV_SAMPLE_DATA_DIR) + "/database/MarquilPuzzles.sql"; }

struct SeenRecord {
    std::string id;
    std::string time;
};

// A buffer that says it holds 'count' records and holds 'records' (count defaults to all).
inline std::vector<unsigned char> SeenHistoryBuffer(const std::vector<SeenRecord>& records, int64_t count = -1)
{
    const uint32_t stored = static_cast<uint32_t>(count < 0 ? records.size() : count);
    std::vector<unsigned char> buffer(4 + records.size() * 32, 0);
    for (int i = 0; i < 4; ++i)
        buffer[i] = static_cast<unsigned char>(stored >> (8 * i));
    for (size_t i = 0; i < records.size(); ++i) {
        unsigned char* record = buffer.data() + 4 + i * 32;
        std::memcpy(record, records[i].id.data(), records[i].id.size() < 21 ? records[i].id.size() : 21);
        std::memcpy(record + 21, records[i].time.data(), records[i].time.size() < 11 ? records[i].time.size() : 11);
    }
    return buffer;
}

} // namespace questiontest
