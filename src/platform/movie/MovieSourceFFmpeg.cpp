// The FFmpeg movie: libavformat's Matroska demuxer (WebM is Matroska) and libavcodec's VP8,
// VP9 and Theora decoders, and the Vorbis and Opus decoders for its sound, nothing else, so a
// file from outside reaches only the code those formats need. Frames are converted by
// libswscale to planar 4:2:0 at the header's size; sound by libswresample to interleaved
// 16-bit PCM at the track's rate, its first two channels (a track the decoder refuses leaves
// the movie silent).

#include "platform/movie/MovieSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

namespace movie {
namespace {

// A broken stream may hold any number of packets that decode to nothing.
constexpr int kMaxPacketsPerFrame = 4096;

// The log level belongs to the whole process, so this silences FFmpeg for its other users too. The
// static makes it happen once, even if two threads come here together.
void Quiet()
{
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Asked before a decoder is looked up, so a file with another codec is turned away while opening.
bool IsAllowedCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_VP8 || id == AV_CODEC_ID_VP9 || id == AV_CODEC_ID_THEORA;
}

bool IsAllowedAudioCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_OPUS;
}

// Plays the part of a file for libavformat over bytes it doesn't own. 'position' stays within
// 0..size, which the subtraction in Read relies on.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    static int Read(void* opaque, uint8_t* buffer, int wanted)
    {
        auto* self = static_cast<MemoryReader*>(opaque);
        const size_t left = self->size - self->position;
        // The end must be told as AVERROR_EOF; libavformat doesn't take a count of 0 from a read
        // callback as the end.
        if (left == 0)
            return AVERROR_EOF;
        // A short count is allowed: 10000 bytes asked for in blocks of 4096 come as 4096, 4096 and
        // 1808.
        const size_t count = std::min(left, static_cast<size_t>(wanted));
        std::memcpy(buffer, self->data + self->position, count);
        self->position += count;
        return static_cast<int>(count);
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<MemoryReader*>(opaque);
        // A question about the size, not a move, so the position stays as it is.
        if (whence & AVSEEK_SIZE)
            return static_cast<int64_t>(self->size);
        int64_t base = 0;
        // AVSEEK_FORCE may be mixed into 'whence' and has to be masked off before the compare.
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<int64_t>(self->position); break;
        case SEEK_END: base = static_cast<int64_t>(self->size); break;
        default: return -1;
        }
        // Compared before adding, so a huge offset can't overflow. With size 100 and position 40,
        // SEEK_CUR takes offsets from -40 to 60; landing on 100 itself is fine and the next Read
        // reports the end.
        if (offset > static_cast<int64_t>(self->size) - base || offset < -base)
            return -1;
        self->position = static_cast<size_t>(base + offset);
        return static_cast<int64_t>(self->position);
    }
};

// The demuxer and its video stream, shared by the probe and the decoder.
class Demuxer {
public:
    // The format goes first because it reads through m_io. With a custom context
    // avformat_close_input leaves m_io alone, and avio_context_free doesn't free the buffer, so
    // both are released here. The buffer is taken from m_io because libavformat may have replaced
    // the one it was given.
    ~Demuxer()
    {
        avformat_close_input(&m_format);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

    bool OpenFile(const std::string& path, std::string* error) { return OpenWith(path.c_str(), error); }

    bool OpenMemory(const uint8_t* data, size_t size, std::string* error)
    {
        // m_io keeps the address of m_reader, so the demuxer must stay where it is from here on.
        // Handing on the unique_ptr that owns it moves only the pointer.
        m_reader = MemoryReader{data, size, 0};
        constexpr int kBufferSize = 4096;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        if (!buffer)
            return Fail(error, "out of memory");
        m_io = avio_alloc_context(buffer, kBufferSize, 0, &m_reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
        if (!m_io) {
            // Until the context exists nothing else owns the buffer; once it does, the destructor
            // frees both, whatever fails later.
            av_free(buffer);
            return Fail(error, "out of memory");
        }
        m_format = avformat_alloc_context();
        if (!m_format)
            return Fail(error, "out of memory");
        m_format->pb = m_io;
        // Tells libavformat that the I/O context is the caller's to free.
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        return OpenWith(nullptr, error);
    }

    // Gives false every time, so that a failing step can report and return in one statement; the
    // movie class borrows it for its own errors.
    bool Fail(std::string* error, const char* why)
    {
        if (error)
            *error = why;
        return false;
    }

    // These are for use after a successful open: Stream follows m_format and m_stream unchecked.
    AVFormatContext* Format() const { return m_format; }
    AVStream* Stream() const { return m_format->streams[m_stream]; }
    int StreamIndex() const { return m_stream; }
    // -1 without a sound track the layer plays.
    int AudioStreamIndex() const { return m_audioStream; }
    AVStream* AudioStream() const { return m_audioStream >= 0 ? m_format->streams[m_audioStream] : nullptr; }
    const MovieInfo& Info() const { return m_info; }

private:
    // Shared by both ways in. For a file m_format is still null and libavformat makes it from the
    // url; for memory it is ready with its reader and the url is null.
    bool OpenWith(const char* url, std::string* error)
    {
        Quiet();
        // Naming the demuxer switches off the guessing of formats, so a file of another type fails
        // here instead of reaching another parser.
        const AVInputFormat* matroska = av_find_input_format("matroska");
        if (!matroska)
            return Fail(error, "no Matroska demuxer");
        // avformat_open_input frees a context it was handed when it fails.
        if (avformat_open_input(&m_format, url, matroska, nullptr) < 0) {
            m_format = nullptr;
            return Fail(error, "not a Matroska or WebM file");
        }
        // Bounds how much is read while looking for stream details to 1 MiB, so a large or odd
        // file can't hold up the opening.
        m_format->probesize = 1 << 20;
        m_format->max_analyze_duration = 0;
        if (avformat_find_stream_info(m_format, nullptr) < 0)
            return Fail(error, "unreadable stream information");
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_stream < 0)
            return Fail(error, "no video stream");
        const AVStream* stream = m_format->streams[m_stream];
        const AVCodecParameters* codec = stream->codecpar;
        if (!IsAllowedCodec(codec->codec_id))
            return Fail(error, "the video is neither VP8, VP9 nor Theora");

        m_info.width = codec->width;
        m_info.height = codec->height;
        AVRational rate = av_guess_frame_rate(m_format, const_cast<AVStream*>(stream), nullptr);
        // A file without a usable rate is played at 30 frames a second.
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{30, 1};
        m_info.rateNumerator = rate.num;
        m_info.rateDenominator = rate.den;
        double frames = 0.0;
        // The container's own count is preferred; without it the length comes from the stream's
        // duration, then the file's, times the rate. 10.01 s at 30000/1001 is 300 frames, and the
        // added half keeps a product of 299.9999 from being cut to 299. With neither duration the
        // count is 0.
        if (stream->nb_frames > 0) {
            frames = static_cast<double>(stream->nb_frames);
        } else {
            double seconds = 0.0;
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
                seconds = static_cast<double>(m_format->duration) / AV_TIME_BASE;
            frames = std::floor(seconds * av_q2d(rate) + 0.5);
        }
        // Written as a negated range so that a NaN fails it as well. The upper bound also keeps
        // the cast to int within range.
        if (!(frames >= 0.0 && frames < 1e7))
            frames = 0.0;
        m_info.frameCount = static_cast<int>(frames);
        // An unknown pixel format has no descriptor and counts as having no alpha.
        const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(codec->format));
        m_info.hasAlpha = format && (format->flags & AV_PIX_FMT_FLAG_ALPHA);
        // Must come before the check below, which judges the sound's channels and rate along with
        // the picture.
        FindAudio();
        if (!IsPlayableInfo(m_info))
            return Fail(error, "the movie's size or rate is out of range");
        return true;
    }

    // A Vorbis or Opus track of a sane rate and at least one channel; its first two channels.
    void FindAudio()
    {
        // Passing the video stream asks for a track that belongs with it, if the file groups its
        // streams.
        const int index = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_stream, nullptr, 0);
        if (index < 0)
            return;
        const AVCodecParameters* codec = m_format->streams[index]->codecpar;
        const int channels = codec->ch_layout.nb_channels;
        // A track that fails this leaves m_info without sound, and the movie still opens silent.
        if (!IsAllowedAudioCodec(codec->codec_id) || channels <= 0 || codec->sample_rate <= 0 ||
            codec->sample_rate > 192000)
            return;
        m_audioStream = index;
        // The count the player hears, not the track's: six channels become 2, and ConvertAudio
        // makes the samples fit.
        m_info.audioChannels = channels >= 2 ? 2 : 1;
        m_info.audioRate = codec->sample_rate;
    }

    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    MemoryReader m_reader;
    int m_stream = -1;
    int m_audioStream = -1;
    MovieInfo m_info;
};

// One opened movie: packets come from the demuxer, pictures go through the scaler into the base's
// planes and sound through the resampler into its queue. Open must have succeeded before
// DecodeNext or Rewind is called, since they use the codec and the demuxer unchecked.
class MovieSourceFFmpeg final : public MovieSource {
public:
    // Each of these calls accepts a null, so an Open that failed halfway is cleaned up here too.
    // The demuxer is a member and goes after this body, hence after the decoders.
    ~MovieSourceFFmpeg() override
    {
        swr_free(&m_resampler);
        av_channel_layout_uninit(&m_resamplerLayout);
        avcodec_free_context(&m_audioCodec);
        sws_freeContext(m_scaler);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
    }

    bool Open(std::unique_ptr<Demuxer> demuxer, std::string* error)
    {
        m_demuxer = std::move(demuxer);
        const AVCodecParameters* parameters = m_demuxer->Stream()->codecpar;
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder)
            return m_demuxer->Fail(error, "no decoder for the video");
        m_codec = avcodec_alloc_context3(decoder);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_codec || !m_frame || !m_packet)
            return m_demuxer->Fail(error, "out of memory");
        // The parameters carry the codec's setup data from the file header, so they have to be
        // copied in before the decoder is opened.
        if (avcodec_parameters_to_context(m_codec, parameters) < 0 || avcodec_open2(m_codec, decoder, nullptr) < 0)
            return m_demuxer->Fail(error, "the decoder refused the video");
        m_info = m_demuxer->Info();
        // With no channels the base's TakeAudio and AppendAudio do nothing, and with m_audioCodec
        // null DecodeNext passes over the sound packets.
        if (!OpenAudio()) {
            m_info.audioChannels = 0;
            m_info.audioRate = 0;
        }
        // Needs m_info filled, as the plane sizes and the alpha plane come from it.
        AllocatePlanes();
        return true;
    }

    // Asks the decoder for a picture first and feeds it a packet only when it has none, because
    // one packet may give no picture or several. Sound packets met on the way are decoded at once,
    // so the sound grows along with the pictures. Packets of both kinds count towards the limit.
    bool DecodeNext() override
    {
        for (int packets = 0; packets < kMaxPacketsPerFrame; ++packets) {
            const int received = avcodec_receive_frame(m_codec, m_frame);
            if (received == 0) {
                const bool converted = Convert();
                av_frame_unref(m_frame);
                if (!converted)
                    return false;
                ++m_frameNumber;
                return true;
            }
            if (received != AVERROR(EAGAIN))
                return false;   // the end, or a broken stream
            // The decoder has had its end marker, so there is nothing more to feed it.
            if (m_drained)
                return false;
            const int read = av_read_frame(m_demuxer->Format(), m_packet);
            // The end of the file and a read error are treated alike. The null packet makes the
            // decoder give out the pictures it still holds back, which the next rounds collect
            // before it reports the end.
            if (read < 0) {
                m_drained = true;
                avcodec_send_packet(m_codec, nullptr);
                continue;
            }
            if (m_audioCodec && m_packet->stream_index == m_demuxer->AudioStreamIndex()) {
                // Borrows m_frame, which is free at this point because the video decoder has just
                // said it has no picture.
                DecodeAudio(m_packet);
            } else if (m_packet->stream_index == m_demuxer->StreamIndex()) {
                const int sent = avcodec_send_packet(m_codec, m_packet);
                // A damaged packet is skipped and the movie goes on; other errors end it.
                if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
                    av_packet_unref(m_packet);
                    return false;
                }
            }
            // av_read_frame hands over a reference with each packet, so each way out of a round
            // that read one has to drop it, or its data leaks.
            av_packet_unref(m_packet);
        }
        return false;
    }

    // If the seek fails, the decoders, the waiting sound and the frame number are left as they
    // were.
    bool Rewind() override
    {
        if (av_seek_frame(m_demuxer->Format(), m_demuxer->StreamIndex(), 0, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Drops pictures kept from the old position and lifts the drained state; without it a
        // movie played to its end would refuse new packets.
        avcodec_flush_buffers(m_codec);
        if (m_audioCodec)
            avcodec_flush_buffers(m_audioCodec);
        // Otherwise sound from before the jump would be heard over the first pictures.
        ClearAudio();
        m_drained = false;
        m_frameNumber = 0;
        return true;
    }

private:
    // The decoded frame into the planes at the header's size, whatever size it came in.
    bool Convert()
    {
        // The header's size was checked at opening, but a stream can carry frames of another size,
        // so each one is held to the limits again.
        if (m_frame->width <= 0 || m_frame->height <= 0 || m_frame->width > kMaxMovieSize
            || m_frame->height > kMaxMovieSize || m_frame->format < 0)
            return false;
        const AVPixelFormat target = m_info.hasAlpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
        // Gives back the same scaler while sizes and format stay the same and otherwise frees it
        // and makes a new one, so the result must replace m_scaler.
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height,
                                        static_cast<AVPixelFormat>(m_frame->format), m_info.width, m_info.height,
                                        target, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return false;
        // swscale's planes in its order: Y, U (cB), V (cR), alpha.
        uint8_t* planes[4] = {PlaneData(0), PlaneData(2), PlaneData(1), m_info.hasAlpha ? PlaneData(3) : nullptr};
        // Same order as the planes above, with cB before cR; the two arrays have to change
        // together.
        int pitches[4] = {PlanePitch(0), PlanePitch(2), PlanePitch(1), m_info.hasAlpha ? PlanePitch(3) : 0};
        return sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, pitches) > 0;
    }

    bool OpenAudio()
    {
        const AVStream* stream = m_demuxer->AudioStream();
        if (!stream)
            return false;
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder)
            return false;
        m_audioCodec = avcodec_alloc_context3(decoder);
        if (!m_audioCodec || avcodec_parameters_to_context(m_audioCodec, stream->codecpar) < 0 ||
            avcodec_open2(m_audioCodec, decoder, nullptr) < 0) {
            // Also sets the pointer to null, which is how DecodeNext knows there is no sound to
            // decode.
            avcodec_free_context(&m_audioCodec);
            return false;
        }
        return true;
    }

    // Every frame the packet gives, converted and kept for TakeAudio; a packet the decoder
    // refuses is skipped.
    void DecodeAudio(const AVPacket* packet)
    {
        if (avcodec_send_packet(m_audioCodec, packet) < 0)
            return;
        // Emptied fully, so that the decoder has room for the next packet.
        while (avcodec_receive_frame(m_audioCodec, m_frame) == 0) {
            ConvertAudio();
            av_frame_unref(m_frame);
        }
    }

    void ConvertAudio()
    {
        if (m_frame->nb_samples <= 0 || m_frame->sample_rate <= 0 || m_frame->ch_layout.nb_channels <= 0)
            return;
        // The resampler fits one input only, so a change of rate, sample format or channel layout
        // in mid-stream builds a new one.
        if (!m_resampler || m_resamplerRate != m_frame->sample_rate || m_resamplerFormat != m_frame->format ||
            av_channel_layout_compare(&m_resamplerLayout, &m_frame->ch_layout) != 0) {
            swr_free(&m_resampler);
            av_channel_layout_uninit(&m_resamplerLayout);
            AVChannelLayout out;
            av_channel_layout_default(&out, m_info.audioChannels);
            // The output stays at m_info's rate and channels whatever the frame brings, so what
            // TakeAudio hands out matches the info: a six-channel frame comes out as stereo.
            const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, m_info.audioRate,
                                                 &m_frame->ch_layout, static_cast<AVSampleFormat>(m_frame->format),
                                                 m_frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&out);
            if (made < 0 || swr_init(m_resampler) < 0) {
                // Left null, so this frame is silent and the next one tries again.
                swr_free(&m_resampler);
                return;
            }
            // A copy of its own, because the frame's layout is released with the frame.
            av_channel_layout_copy(&m_resamplerLayout, &m_frame->ch_layout);
            m_resamplerRate = m_frame->sample_rate;
            m_resamplerFormat = m_frame->format;
        }
        // An upper bound that includes samples the resampler still holds. A room of 960 frames in
        // stereo needs 1920 values; the true count comes from swr_convert.
        const int room = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        if (room <= 0)
            return;
        m_converted.resize(static_cast<size_t>(room) * m_info.audioChannels);
        // Interleaved output is a single plane, so one pointer is enough.
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_converted.data())};
        // extended_data reaches the channels of planar sound beyond the eight that 'data' can
        // point to.
        const int frames = swr_convert(m_resampler, out, room, const_cast<const uint8_t**>(m_frame->extended_data),
                                       m_frame->nb_samples);
        if (frames > 0)
            AppendAudio(m_converted.data(), static_cast<size_t>(frames));
    }

    std::unique_ptr<Demuxer> m_demuxer;
    AVCodecContext* m_audioCodec = nullptr;
    SwrContext* m_resampler = nullptr;
    AVChannelLayout m_resamplerLayout{};
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    // Kept between frames so that its memory is reused.
    std::vector<int16_t> m_converted;
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    // Set once the file has run out; Rewind clears it.
    bool m_drained = false;
};

// The source owns the demuxer even when Open fails, so dropping it here releases the file as well.
std::unique_ptr<MovieSource> Finish(std::unique_ptr<Demuxer> demuxer, std::string* error)
{
    auto source = std::make_unique<MovieSourceFFmpeg>();
    if (!source->Open(std::move(demuxer), error))
        return nullptr;
    return source;
}

} // namespace

std::unique_ptr<MovieSource> OpenFFmpegSource(const std::string& path, std::string* error)
{
    auto demuxer = std::make_unique<Demuxer>();
    if (!demuxer->OpenFile(path, error))
        return nullptr;
    return Finish(std::move(demuxer), error);
}

// The demuxer reads from 'data' for as long as the movie is open, as no copy of the bytes is made.
std::unique_ptr<MovieSource> OpenFFmpegMemory(const uint8_t* data, size_t size, std::string* error)
{
    auto demuxer = std::make_unique<Demuxer>();
    if (!demuxer->OpenMemory(data, size, error))
        return nullptr;
    return Finish(std::move(demuxer), error);
}

// Opens no decoder, so a sound track that the decoder would refuse is still listed here, while an
// opened movie would show none. On failure 'out' is left alone.
bool ProbeFFmpeg(const std::string& path, MovieInfo& out)
{
    Demuxer demuxer;
    if (!demuxer.OpenFile(path, nullptr))
        return false;
    out = demuxer.Info();
    return true;
}

} // namespace movie
