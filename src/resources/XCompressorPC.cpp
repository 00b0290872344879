/*
 * Turns whole buffers into zlib streams and back, through libdeflate or through zlib itself. Each
 * direction creates its libdeflate object on the first call that wants it and keeps it for later
 * calls; when that fails, the call takes the zlib path instead. The zlib path opens and ends the
 * one shared stream within a single call, so nothing of it carries over. On both paths the
 * caller's length is written only once the whole result is known to fit.
 */
#include "resources/XCompressorPC.h"

#include "core/TArray.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace {

// The version text handed to zlib's compatibility check (only its major number is compared).
const char kZlibVersion[] = "1.2.5";

} // namespace

XCompressorPC::XCompressorPC(Codec codec) : m_codec(codec)
{
    std::memset(&m_stream, 0, sizeof(m_stream));
}

XCompressorPC::~XCompressorPC()
{
    libdeflate_free_compressor(m_deflater);
    libdeflate_free_decompressor(m_inflater);
}

uint32_t XCompressorPC::CompressBound(uint32_t sourceLength)
{
    // A null compressor asks libdeflate for a bound that holds at any level. The larger bound is
    // taken because Compress may fall back to zlib.
    const size_t bound = std::max<size_t>(compressBound(sourceLength), libdeflate_zlib_compress_bound(nullptr, sourceLength));
    return bound > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bound);
}

template <class Step>
bool XCompressorPC::RunRounds(void* destination, uint32_t& length, Step step)
{
    auto* out = static_cast<Bytef*>(destination);
    const uint32_t capacity = destination ? length : 0;
    uint32_t produced = 0;
    Bytef spare = 0;
    int result;
    do {
        // With a capacity of 40000 the windows are 16384, 16384 and 7232 bytes. The destination is
        // then full, yet the stream may still have its checksum to read, so a round with one spare
        // byte lets the library finish.
        const bool full = produced == capacity;
        const uInt window = full ? 1 : std::min(kRoundBytes, capacity - produced);
        m_stream.next_out = full ? &spare : out + produced;
        m_stream.avail_out = window;
        result = step();
        const uInt written = window - m_stream.avail_out;
        if (full && written > 0)
            return false;
        produced += written;
    } while (result == Z_OK);
    // A truncated input ends here too: inflate answers Z_BUF_ERROR once it can make no progress.
    if (result != Z_STREAM_END)
        return false;
    length = produced;
    return true;
}

bool XCompressorPC::Compress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
{
    if (m_codec == CODEC_LIBDEFLATE && !m_deflater)
        m_deflater = libdeflate_alloc_compressor(kLibdeflateLevel);
    if (m_codec == CODEC_ZLIB || !m_deflater)
        return CompressZlib(destination, length, source, sourceLength);
    uint8_t empty = 0;
    const void* in = source ? source : &empty;
    const size_t inLength = source ? sourceLength : 0;
    const size_t capacity = destination ? length : 0;
    // libdeflate answers 0 when the result does not fit; a zlib stream is never 0 bytes.
    size_t produced = libdeflate_zlib_compress(m_deflater, in, inLength, destination, capacity);
    const size_t bound = libdeflate_zlib_compress_bound(m_deflater, inLength);
    // With room for the whole bound, 0 is a real failure and a second try would not help. The
    // bound must also fit an int, the type TArray takes its size in.
    if (produced == 0 && capacity < bound && bound <= static_cast<size_t>(INT32_MAX)) {
        // libdeflate may need some room past the end of its result: give it all it can use,
        // then see whether the result fits.
        TArray<uint8_t> scratch;
        scratch.SetSize(static_cast<int>(bound));
        produced = libdeflate_zlib_compress(m_deflater, in, inLength, scratch.GetData(), bound);
        if (produced == 0 || produced > capacity)
            return false;
        std::memcpy(destination, scratch.GetData(), produced);
    }
    if (produced == 0)
        return false;
    length = static_cast<uint32_t>(produced);
    return true;
}

bool XCompressorPC::Uncompress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
{
    if (m_codec == CODEC_LIBDEFLATE && !m_inflater)
        m_inflater = libdeflate_alloc_decompressor();
    if (m_codec == CODEC_ZLIB || !m_inflater)
        return UncompressZlib(destination, length, source, sourceLength);
    // Stands in for a null pointer on either side; the length passed with it is then 0.
    uint8_t spare = 0;
    size_t produced = 0;
    // Bytes after the end of the stream are not looked at, as with zlib.
    const libdeflate_result result =
        libdeflate_zlib_decompress(m_inflater, source ? source : &spare, source ? sourceLength : 0,
                                   destination ? destination : &spare, destination ? length : 0, &produced);
    if (result != LIBDEFLATE_SUCCESS)
        return false;
    // Because 'produced' is asked for, a stream shorter than the destination succeeds too: a
    // caller that expects an exact size must compare the length itself.
    length = static_cast<uint32_t>(produced);
    return true;
}

bool XCompressorPC::CompressZlib(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
{
    m_stream.zalloc = Z_NULL;
    m_stream.zfree = Z_NULL;
    m_stream.opaque = Z_NULL;
    if (deflateInit_(&m_stream, Z_BEST_COMPRESSION, kZlibVersion, sizeof(z_stream)) != Z_OK)
        return false;
    m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    m_stream.avail_in = source ? sourceLength : 0;
    const bool ok = RunRounds(destination, length, [this] { return deflate(&m_stream, Z_FINISH); });
    deflateEnd(&m_stream);
    return ok;
}

bool XCompressorPC::UncompressZlib(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
{
    m_stream.zalloc = Z_NULL;
    m_stream.zfree = Z_NULL;
    m_stream.opaque = Z_NULL;
    // inflateInit_ requires next_in and avail_in to be set before it is called; deflateInit_ does
    // not.
    m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    m_stream.avail_in = source ? sourceLength : 0;
    if (inflateInit_(&m_stream, kZlibVersion, sizeof(z_stream)) != Z_OK)
        return false;
    const bool ok = RunRounds(destination, length, [this] { return inflate(&m_stream, Z_NO_FLUSH); });
    inflateEnd(&m_stream);
    return ok;
}
