#include "resources/XCompressorPC.h"

#include <algorithm>
#include <cstring>

namespace {

// The version text handed to zlib's compatibility check (only its major number is compared).
const char kZlibVersion[] = "1.2.5";

} // namespace

XCompressorPC::XCompressorPC()
{
    std::memset(&m_stream, 0, sizeof(m_stream));
}

uint32_t XCompressorPC::CompressBound(uint32_t sourceLength)
{
    const uLong bound = compressBound(sourceLength);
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
    if (result != Z_STREAM_END)
        return false;
    length = produced;
    return true;
}

bool XCompressorPC::Compress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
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

bool XCompressorPC::Uncompress(void* destination, uint32_t& length, const void* source, uint32_t sourceLength)
{
    m_stream.zalloc = Z_NULL;
    m_stream.zfree = Z_NULL;
    m_stream.opaque = Z_NULL;
    m_stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    m_stream.avail_in = source ? sourceLength : 0;
    if (inflateInit_(&m_stream, kZlibVersion, sizeof(z_stream)) != Z_OK)
        return false;
    const bool ok = RunRounds(destination, length, [this] { return inflate(&m_stream, Z_NO_FLUSH); });
    inflateEnd(&m_stream);
    return ok;
}
