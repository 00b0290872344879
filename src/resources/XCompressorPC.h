#pragma once
// XCompressorPC, the compressor over zlib: deflate at level 9 into a zlib stream (RFC 1950),
// and inflate of such a stream. Output is produced in rounds of at most 16 KiB straight into
// the destination. A stream that does not end, is damaged, or would produce more than the
// destination holds fails. One z_stream, reused by every call: one thread at a time.

#include "resources/XCompressor.h"

#include <zlib.h>

class XCompressorPC : public XCompressor {
public:
    static constexpr uint32_t kRoundBytes = 0x4000;

    XCompressorPC();

    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    bool Compress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) override;
    bool Uncompress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) override;

    // The most bytes Compress can produce for 'sourceLength' bytes.
    static uint32_t CompressBound(uint32_t sourceLength);

private:
    // Runs 'step' (deflate or inflate) in rounds into the destination; a round that finds the
    // destination full offers one spare byte, and any byte landing there means the output
    // would not fit.
    template <class Step>
    bool RunRounds(void* destination, uint32_t& length, Step step);

    z_stream m_stream;
};
