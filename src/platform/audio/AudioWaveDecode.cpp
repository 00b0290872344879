/*
 * Turns a bank's stored waves into interleaved 16-bit samples, and encodes such samples as Ogg
 * Vorbis. DecodeWave copies PCM as it lies and sends any other codec through DecodeVorbis, where
 * vorbisfile reads the bytes in memory through the callbacks below. The stream is held to the
 * channels, rate and length its directory entry gives. EncodeVorbis goes the other way: samples
 * become packets, packets become Ogg pages, and the pages are appended to 'out'.
 */
#include "platform/audio/AudioWaveDecode.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

// Borrows the bytes. 'position' stays between 0 and 'size', which the subtraction in ReadMemory
// relies on.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* m = static_cast<MemorySource*>(source);
    if (size == 0)
        return 0;
    size_t wanted = size * count;
    size_t available = m->size - m->position;
    // Rounds down to whole items, as fread does: with size 4, count 10 and 30 bytes left it copies
    // 28 and returns 7. At the end it returns 0, which vorbisfile takes as end of data.
    size_t n = std::min(wanted, available) / size * size;
    std::memcpy(out, m->data + m->position, n);
    m->position += n;
    return n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<MemorySource*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->position) : ogg_int64_t(m->size);
    ogg_int64_t target = base + offset;
    // The end itself is a valid place to seek to. A refused seek leaves the position as it was.
    if (target < 0 || target > ogg_int64_t(m->size))
        return -1;
    m->position = size_t(target);
    return 0;
}

long TellMemory(void* source) { return long(static_cast<MemorySource*>(source)->position); }

bool DecodeVorbis(const WaveDesc& wave, const uint8_t* bytes, std::vector<int16_t>& frames, std::string& error)
{
    MemorySource source{bytes, wave.size, 0};
    // The close callback is null because the bytes belong to the bank.
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    // A failed open leaves nothing to clear, so this path may return at once. Later failures set
    // 'ok' instead, so that ov_clear is still reached.
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream: " + wave.name;
        return false;
    }
    bool ok = true;
    vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels != wave.channels || info->rate != long(wave.sampleRate)) {
        error = "Vorbis stream does not match its directory entry: " + wave.name;
        ok = false;
    }
    // Counted in samples over all channels: 1000 stereo frames give 2000.
    const size_t limit = size_t(wave.frameCount) * wave.channels;
    frames.clear();
    // The directory's count is only a claim: reserve a bounded part of it, the decode grows
    // the rest as the stream really holds it.
    constexpr size_t kReserveLimit = size_t(1) << 20;
    if (ok)
        frames.reserve(std::min(limit, kReserveLimit));
    char chunk[4096];
    int section = 0;
    while (ok) {
        // The 0, 2 and 1 ask for little-endian, two-byte, signed samples. The result is in bytes
        // and may be less than the chunk holds.
        long got = ov_read(&file, chunk, sizeof chunk, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) {
            error = "damaged Vorbis stream: " + wave.name;
            ok = false;
            break;
        }
        size_t samples = size_t(got) / 2;
        // Checked before the vector grows, so it stays within the limit. A shorter stream is
        // accepted, and 'frames' then holds just what was decoded.
        if (frames.size() + samples > limit) {
            error = "Vorbis stream is longer than its directory entry says: " + wave.name;
            ok = false;
            break;
        }
        size_t at = frames.size();
        frames.resize(at + samples);
        std::memcpy(frames.data() + at, chunk, samples * 2);
    }
    ov_clear(&file);
    return ok;
}

}  // namespace

bool DecodeWave(const WaveBankData& bank, size_t waveIndex, std::vector<int16_t>& frames, std::string& error)
{
    if (waveIndex >= bank.waves.size()) {
        error = "wave index out of range in bank " + bank.name;
        return false;
    }
    const WaveDesc& wave = bank.waves[waveIndex];
    const uint8_t* bytes = bank.data.data() + wave.offset;   // the reader checked the range
    if (wave.codec == WaveCodec::Pcm16) {
        frames.resize(size_t(wave.frameCount) * wave.channels);
        std::memcpy(frames.data(), bytes, wave.size);
        return true;
    }
    return DecodeVorbis(wave, bytes, frames, error);
}

bool EncodeVorbis(const std::vector<int16_t>& frames, int channels, int rate, float quality,
                  std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "Vorbis encoder refused the format";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x51445653);   // a fixed serial keeps builds byte-identical
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // A page is a header and a body, which must follow each other directly in the output.
    auto emit = [&](ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    // Flushing closes the header pages even when part full, because the Vorbis mapping wants audio
    // to begin on a new page.
    while (ogg_stream_flush(&stream, &page))
        emit(page);

    // Samples that do not fill a last frame are dropped: 5 samples in stereo are 2 frames.
    const size_t total = frames.size() / channels;
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which marks the end.
        size_t count = std::min<size_t>(1024, total - done);
        if (count == 0) {
            // Writing 0 frames tells the encoder that the input is over, so it releases what it
            // held back and marks the last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            // Splits the interleaved samples into one float array per channel: -32768 becomes -1.0
            // and 16384 becomes 0.5.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = frames[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        // The encoder looks ahead, so one write may yield no block or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // Gives out a page once enough data has gathered; the rest waits in the stream.
                while (ogg_stream_pageout(&stream, &page)) {
                    emit(page);
                    if (ogg_page_eos(&page))
                        finished = true;
                }
            }
        }
        // Ends the loop after the closing pass even if no page carried the end mark, as with pages
        // still waiting for the flush below.
        if (count == 0)
            finished = true;
    }
    while (ogg_stream_flush(&stream, &page))
        emit(page);
    // The info goes last because the encoder state and its block still refer to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

}  // namespace audio
