/*
 * Packs deterministic sample bytes and unpacks them again, with the parameterized tests run once
 * per codec. Sample makes the input, Pack compresses it and trims the result to its exact size,
 * and the tests hand that stream, whole or altered, to Uncompress. Lengths travel through one
 * in-out variable: capacity going in, bytes produced coming out, and unchanged on failure. Guard
 * bytes of 0xEE past the stated capacity show whether a call wrote too far.
 */
#include "resources/XCompressorPC.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// The bytes depend only on their position, so equal sizes give equal samples and a shorter sample
// is a prefix of a longer one. Bytes 0 to 63 are 0, 64 to 127 are noise, 128 to 191 are 1; the run
// value wraps back to 0 at byte 32768.
std::vector<uint8_t> Sample(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        // The state advances on run bytes too, and unsigned arithmetic wraps at 2^32. The noise
        // takes the top byte because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        // Half noise, half runs: something deflate has work to do on.
        bytes[i] = (i / 64) % 2 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i / 128);
    }
    return bytes;
}

// Failure is reported with EXPECT_TRUE because the ASSERT macros need a function returning void,
// so the caller gets a vector either way.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& source, XCompressorPC::Codec codec)
{
    XCompressorPC compressor(codec);
    uint32_t length = XCompressorPC::CompressBound(static_cast<uint32_t>(source.size()));
    std::vector<uint8_t> packed(length);
    EXPECT_TRUE(compressor.Compress(packed.data(), length, source.data(), static_cast<uint32_t>(source.size())));
    // Compress has replaced the capacity in length with the packed size; this cuts off the unused
    // tail of the bound.
    packed.resize(length);
    return packed;
}

const char* CodecName(XCompressorPC::Codec codec)
{
    return codec == XCompressorPC::CODEC_LIBDEFLATE ? "libdeflate" : "zlib";
}

// Every rule holds with either library doing the work.
class XCompressorPCTest : public testing::TestWithParam<XCompressorPC::Codec> {};

// The lambda's result ends each test name, as in ZlibItselfReadsWhatItPacks/zlib, so CodecName
// must return distinct strings of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, XCompressorPCTest,
                         testing::Values(XCompressorPC::CODEC_LIBDEFLATE, XCompressorPC::CODEC_ZLIB),
                         [](const testing::TestParamInfo<XCompressorPC::Codec>& info) { return CodecName(info.param); });

XCompressorPC::Codec Other(XCompressorPC::Codec codec)
{
    return codec == XCompressorPC::CODEC_ZLIB ? XCompressorPC::CODEC_LIBDEFLATE : XCompressorPC::CODEC_ZLIB;
}

TEST_P(XCompressorPCTest, RoundTripsAcrossRoundSizesAndWithTheOtherCodec)
{
    // One below, on and one above a round, then several rounds with 7 bytes left over. An empty
    // source still packs to a zlib stream with header and checksum, so size 0 must succeed as
    // well.
    const size_t kSizes[] = {0, 1, XCompressorPC::kRoundBytes - 1, XCompressorPC::kRoundBytes,
                             XCompressorPC::kRoundBytes + 1, 3 * XCompressorPC::kRoundBytes + 7, size_t{1} << 20};
    XCompressorPC compressor(GetParam());
    EXPECT_EQ(compressor.GetCodec(), GetParam());
    ASSERT_TRUE(compressor.Init());
    for (size_t size : kSizes) {
        const std::vector<uint8_t> source = Sample(size);
        // Streams of either packer read the same.
        for (XCompressorPC::Codec packer : {GetParam(), Other(GetParam())}) {
            const std::vector<uint8_t> packed = Pack(source, packer);
            // One byte more than the capacity passed below serves as the guard, and it keeps
            // data() pointing at real storage when size is 0.
            std::vector<uint8_t> unpacked(size + 1, 0xEE);
            uint32_t length = static_cast<uint32_t>(size);
            ASSERT_TRUE(compressor.Uncompress(unpacked.data(), length, packed.data(), static_cast<uint32_t>(packed.size())))
                << size << " packed by " << CodecName(packer);
            EXPECT_EQ(length, size);
            EXPECT_TRUE(std::equal(source.begin(), source.end(), unpacked.begin())) << size;
            EXPECT_EQ(unpacked[size], 0xEE) << "written past the capacity, size " << size;
        }
    }
    EXPECT_TRUE(compressor.Shutdown());
}

TEST_P(XCompressorPCTest, ZlibItselfReadsWhatItPacks)
{
    const std::vector<uint8_t> source = Sample(300000);
    const std::vector<uint8_t> packed = Pack(source, GetParam());
    std::vector<uint8_t> unpacked(source.size());
    uLongf length = unpacked.size();
    // Z_OK means zlib decoded the stream to its end and its checksum matched, so the packed bytes
    // are a complete zlib stream and not a private format.
    ASSERT_EQ(uncompress(unpacked.data(), &length, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(length, source.size());
    EXPECT_EQ(unpacked, source);
}

TEST_P(XCompressorPCTest, UncompressNeverWritesPastItsCapacity)
{
    const std::vector<uint8_t> source = Sample(100000);
    const std::vector<uint8_t> packed = Pack(source, GetParam());
    XCompressorPC compressor(GetParam());
    // Each capacity must stay below the 100000 source bytes for the call to fail, kRoundBytes
    // included; 99999 misses by a single byte.
    for (uint32_t capacity : {0u, 1u, 99999u, static_cast<uint32_t>(XCompressorPC::kRoundBytes)}) {
        std::vector<uint8_t> destination(capacity + 64, 0xEE);
        uint32_t length = capacity;
        EXPECT_FALSE(compressor.Uncompress(destination.data(), length, packed.data(), static_cast<uint32_t>(packed.size())))
            << capacity;
        EXPECT_EQ(length, capacity) << "the length stays as given on failure";
        // Only bytes from capacity onward are checked: a failed call may leave partial output
        // inside the capacity.
        for (size_t i = capacity; i < destination.size(); ++i)
            ASSERT_EQ(destination[i], 0xEE) << "byte " << i << " past a capacity of " << capacity;
    }
    // No destination at all holds nothing.
    uint32_t length = 100000;
    EXPECT_FALSE(compressor.Uncompress(nullptr, length, packed.data(), static_cast<uint32_t>(packed.size())));
    EXPECT_EQ(length, 100000u);
    // More room than needed is fine for the compressor; the archive checks the exact size.
    std::vector<uint8_t> roomy(200000);
    length = static_cast<uint32_t>(roomy.size());
    EXPECT_TRUE(compressor.Uncompress(roomy.data(), length, packed.data(), static_cast<uint32_t>(packed.size())));
    EXPECT_EQ(length, 100000u);
}

TEST_P(XCompressorPCTest, DamagedStreamsFailAndKeepTheLength)
{
    const std::vector<uint8_t> source = Sample(50000);
    const std::vector<uint8_t> packed = Pack(source, GetParam());
    std::vector<uint8_t> flipped = packed;
    // The size stays the same, so only the decoding or the final checksum can reveal this change.
    flipped[flipped.size() / 2] ^= 0x5A;
    std::vector<uint8_t> badChecksum = packed;
    // A zlib stream ends with a four-byte checksum. Changing its last byte leaves the compressed
    // data intact, so a decoder that skipped the comparison would pass this case.
    badChecksum.back() ^= 1;
    std::vector<uint8_t> header = packed;
    // The low four bits of the first header byte name the method and must be 8 for deflate; zero
    // is refused there.
    header[0] = 0x00;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(packed.begin(), packed.end() - 1)},
        {"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
        {"without its checksum", std::vector<uint8_t>(packed.begin(), packed.end() - 4)},
        {"only its header", std::vector<uint8_t>(packed.begin(), packed.begin() + 2)},
        {"a flipped byte", flipped},
        {"a wrong checksum", badChecksum},
        {"a wrong header", header},
        {"not zlib at all", std::vector<uint8_t>(source.begin(), source.begin() + 1000)},
    };
    XCompressorPC compressor(GetParam());
    for (const Case& c : kCases) {
        // The capacity is exactly the unpacked size, so no case can fail merely for lack of room.
        std::vector<uint8_t> destination(source.size());
        uint32_t length = static_cast<uint32_t>(destination.size());
        EXPECT_FALSE(compressor.Uncompress(destination.data(), length, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())))
            << c.what;
        EXPECT_EQ(length, source.size()) << c.what;
    }
    // No source at all is empty.
    std::vector<uint8_t> destination(source.size());
    uint32_t length = static_cast<uint32_t>(destination.size());
    EXPECT_FALSE(compressor.Uncompress(destination.data(), length, nullptr, 100));
    EXPECT_EQ(length, source.size());
    // The compressor is reused after failures.
    EXPECT_TRUE(compressor.Uncompress(destination.data(), length, packed.data(), static_cast<uint32_t>(packed.size())));
    EXPECT_EQ(destination, source);
}

TEST_P(XCompressorPCTest, BytesAfterTheStreamAreNotRead)
{
    const std::vector<uint8_t> source = Sample(20000);
    std::vector<uint8_t> packed = Pack(source, GetParam());
    // The size passed below counts these five bytes, so the unpacker has to stop at the end of the
    // stream by itself.
    packed.insert(packed.end(), {1, 2, 3, 4, 5});
    XCompressorPC compressor(GetParam());
    std::vector<uint8_t> destination(source.size());
    uint32_t length = static_cast<uint32_t>(destination.size());
    EXPECT_TRUE(compressor.Uncompress(destination.data(), length, packed.data(), static_cast<uint32_t>(packed.size())));
    EXPECT_EQ(destination, source);
}

TEST_P(XCompressorPCTest, CompressRefusesADestinationTooSmall)
{
    const std::vector<uint8_t> source = Sample(70000);
    const std::vector<uint8_t> packed = Pack(source, GetParam());
    XCompressorPC compressor(GetParam());
    std::vector<uint8_t> destination(packed.size() + 16, 0xEE);
    // One byte less than this codec needs for this source. Packing the same input again gives the
    // same size, which makes the limit exact.
    uint32_t length = static_cast<uint32_t>(packed.size() - 1);
    EXPECT_FALSE(compressor.Compress(destination.data(), length, source.data(), static_cast<uint32_t>(source.size())));
    EXPECT_EQ(length, packed.size() - 1);
    for (size_t i = packed.size() - 1; i < destination.size(); ++i)
        ASSERT_EQ(destination[i], 0xEE) << i;
    // The exact packed size is enough; a caller need not offer the full CompressBound.
    length = static_cast<uint32_t>(packed.size());
    EXPECT_TRUE(compressor.Compress(destination.data(), length, source.data(), static_cast<uint32_t>(source.size())));
    EXPECT_EQ(length, packed.size());
}

TEST(XCompressorPC, LibdeflatePacksNoLargerThanZlibOnTheSample)
{
    const std::vector<uint8_t> source = Sample(1 << 20);
    EXPECT_LE(Pack(source, XCompressorPC::CODEC_LIBDEFLATE).size(), Pack(source, XCompressorPC::CODEC_ZLIB).size());
}

} // namespace
