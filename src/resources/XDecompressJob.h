#pragma once
// XDecompressJob, the body of the decompression thread: it takes the ready packed blocks of
// the input arena in offset order, inflates each entry into a block of the output arena and
// commits it, then frees the input block. An entry that does not inflate to exactly its
// unpacked size, or that is larger than the output arena, goes on as a failure notice (an
// output block with 'missing' set); notices from the loader pass through. An entry whose
// input block carries a buffer of its own ('adopted', prepared by the loader) is inflated
// into it instead of the output arena and goes on as an output block of no size carrying
// that buffer: the game thread hands it to the handler without a copy. The job registers
// its two events with the arenas for its lifetime. The thread body is Run; a test can drive
// it one block at a time with RunOnce.

#include "platform/os/Event.h"
#include "resources/XCompressorPC.h"

#include <atomic>
#include <cstdint>

class XAdoptionBudget;
class XResourceBuffer;
struct XArchiveEntry;
struct XResourceBlock;

class XDecompressJob {
public:
    XDecompressJob(XResourceBuffer& output, XResourceBuffer& input);
    ~XDecompressJob();
    XDecompressJob(const XDecompressJob&) = delete;
    XDecompressJob& operator=(const XDecompressJob&) = delete;

    // Handles one ready input block, waiting up to 'waitMs' for one; false when none came in
    // that time or a stop was asked for.
    bool RunOnce(uint32_t waitMs = os::kInfinite);
    // Until RequestStop.
    void Run();
    void RequestStop();
    // Where the bytes of prepared buffers go back once their entries are inflated (null: none
    // are prepared). Set before the thread starts.
    void SetAdoptionBudget(XAdoptionBudget* budget) { m_budget = budget; }

private:
    void Inflate(const XResourceBlock& input, const XArchiveEntry& entry, const uint8_t* packed, uint32_t available,
                 uint8_t* own);
    // 'own', when not null, is the entry's own buffer, taken over from its input block.
    void SendNotice(const XResourceBlock& input, const XArchiveEntry* entry, int32_t missing);

    XResourceBuffer& m_output;
    XResourceBuffer& m_input;
    XCompressorPC m_compressor;
    os::Event m_ready;
    os::Event m_space;
    std::atomic<bool> m_stop{false};
    XAdoptionBudget* m_budget = nullptr;
};
