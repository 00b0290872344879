#pragma once
// XCompressorPC, the compressor of zlib streams (RFC 1950), over one of two libraries:
//   CODEC_LIBDEFLATE  whole buffers in one call: inflate straight into the destination, deflate
//                     at libdeflate's highest level (12). The default.
//   CODEC_ZLIB        zlib in rounds of at most 16 KiB straight into the destination, deflate at
//                     level 9: the form for a stream that is read piece by piece.
// Both read and write the same format. Uncompress fails on a stream that does not end, is
// damaged, is empty, or would produce more than the destination holds; on failure the length
// is left as given. Not safe for concurrent calls: one thread at a time.

#include "resources/XCompressor.h"

#include <zlib.h>

struct libdeflate_compressor;
struct libdeflate_decompressor;

class XCompressorPC : public XCompressor {
public:
    static constexpr uint32_t kRoundBytes = 0x4000;
    static constexpr int kLibdeflateLevel = 12;

    enum Codec : uint8_t { CODEC_LIBDEFLATE, CODEC_ZLIB };

    explicit XCompressorPC(Codec codec = CODEC_LIBDEFLATE);
    ~XCompressorPC() override;
    XCompressorPC(const XCompressorPC&) = delete;
    XCompressorPC& operator=(const XCompressorPC&) = delete;

    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    bool Compress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) override;
    bool Uncompress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength) override;

    Codec GetCodec() const { return m_codec; }
    // The most bytes Compress can produce for 'sourceLength' bytes, with either codec.
    static uint32_t CompressBound(uint32_t sourceLength);

private:
    // Runs 'step' (deflate or inflate) in rounds into the destination; a round that finds the
    // destination full offers one spare byte, and any byte landing there means the output
    // would not fit.
    template <class Step>
    bool RunRounds(void* destination, uint32_t& length, Step step);
    bool CompressZlib(void* destination, uint32_t& length, const void* source, uint32_t sourceLength);
    bool UncompressZlib(void* destination, uint32_t& length, const void* source, uint32_t sourceLength);

    z_stream m_stream;
    const Codec m_codec;
    // Made on first use; when libdeflate cannot make one, the call goes through zlib.
    libdeflate_compressor* m_deflater = nullptr;
    libdeflate_decompressor* m_inflater = nullptr;
};
