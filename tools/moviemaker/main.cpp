// qdv_moviemaker: writes a short WebM movie (VP8 video through libavcodec's libvpx encoder) of
// a moving test picture, for the sample game's intro and the tests.
//
//   qdv_moviemaker <out.webm> [--size WxH] [--frames N] [--rate R] [--tone HZ]
//
// Every frame has a solid block in its top-left 32 x 32 pixels (luminance 81, cB 90, cR 240: a
// pure red) over a luminance ramp, and a light bar that crosses the picture once over the
// movie. With --tone the movie has a sound track too: a sine of that pitch (half of full
// level), mono Vorbis at 22050 Hz, as long as the pictures. The file is written next to its
// final name and renamed into place when complete.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The defaults give a two-second movie, 60 pictures at 30 a second. An empty 'out' means that no
// file name has been met yet, which ParseOptions uses to tell a first name from a second.
struct Options {
    std::string out;
    int width = 320;
    int height = 180;
    int frames = 60;
    int rate = 30;
    int tone = 0;   // Hz; 0: no sound track
};

// Also the sound encoder's time base, so a sound timestamp is simply a sample number.
constexpr int kSoundRate = 22050;

int Usage()
{
    std::fprintf(stderr, "usage: qdv_moviemaker <out.webm> [--size WxH] [--frames N] [--rate R]\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    // An option that needs a value but comes last fails its 'i + 1 < argc' test and ends in the
    // final else, so it is refused, as is a second file name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2)
                return false;
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--rate" && i + 1 < argc) {
            options.rate = std::atoi(argv[++i]);
        } else if (arg == "--tone" && i + 1 < argc) {
            options.tone = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && options.out.empty()) {
            options.out = arg;
        } else {
            return false;
        }
    }
    // Width and height must be even because the colour planes hold one sample for each 2 x 2
    // pixels, and at least 16 so that the 16-pixel bar fits. Text that atoi reads as 0 is refused
    // here for frames and rate. The tone must stay below half the sample rate, the highest pitch
    // the samples can carry.
    return !options.out.empty() && options.width >= 16 && options.height >= 16 && options.width <= 1920
        && options.height <= 1080 && options.width % 2 == 0 && options.height % 2 == 0 && options.frames > 0
        && options.frames <= 100000 && options.rate > 0 && options.rate <= 120 && options.tone >= 0
        && options.tone < kSoundRate / 2;
}

// Fills the three planes of a YUV 4:2:0 frame: full-size luminance, then cB and cR at half size
// each way. Rows are found through linesize, which may be larger than the width because of
// padding.
void Paint(AVFrame* frame, int index, const Options& options)
{
    // The left edge goes from 0 to width - 16, so the bar ends flush with the right side: at 320
    // pixels and 60 frames, frame 59 gives 59 * 304 / 59 = 304. A single frame would divide by
    // zero, so it keeps the bar at 0.
    const int bar = options.frames > 1 ? index * (options.width - 16) / (options.frames - 1) : 0;
    for (int y = 0; y < options.height; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < options.width; ++x) {
            // At width 320 the ramp runs from 16 to 16 + 319 * 200 / 320 = 215, always darker than
            // the bar's 220. The block is tested last, so the bar passes behind it.
            uint8_t luma = static_cast<uint8_t>(16 + (x * 200) / options.width);
            if (x >= bar && x < bar + 16)
                luma = 220;
            if (x < 32 && y < 32)
                luma = 81;
            row[x] = luma;
        }
    }
    for (int y = 0; y < options.height / 2; ++y) {
        uint8_t* cb = frame->data[1] + y * frame->linesize[1];
        uint8_t* cr = frame->data[2] + y * frame->linesize[2];
        for (int x = 0; x < options.width / 2; ++x) {
            // 16 x 16 colour samples cover the same area as the block's 32 x 32 luminance pixels;
            // 128 in both planes is colourless.
            const bool block = x < 16 && y < 16;
            cb[x] = block ? 90 : 128;
            cr[x] = block ? 240 : 128;
        }
    }
}

// Moves the packets the encoder has ready into the file. It is called after every frame sent, and
// once more after the null frame that ends a stream.
bool Drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet)
{
    for (;;) {
        const int received = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants more input, EOF that it has been flushed and is empty;
        // both are normal ends here.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        // The muxer may replace a stream's time base when the header is written, so timestamps are
        // converted from the encoder's units for each packet. With a 1/30 encoder base and a
        // 1/1000 stream base, picture 3 becomes 100.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, ready for the next
        // receive.
        if (av_interleaved_write_frame(format, packet) < 0)
            return false;
    }
}

// The sound track: its encoder and the samples written so far.
struct Sound {
    // Belongs to the format context and is freed with it, so the destructor leaves it alone.
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    int64_t written = 0;

    ~Sound()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    // Adds the sound stream and opens its encoder. It has to run before the header is written,
    // since the header describes all streams. After a failure the destructor frees whatever was
    // allocated.
    bool Open(AVFormatContext* format)
    {
        const AVCodec* encoder = avcodec_find_encoder_by_name("libvorbis");
        if (!encoder) {
            std::fprintf(stderr, "qdv_moviemaker: libavcodec has no Vorbis encoder (libvorbis)\n");
            return false;
        }
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        frame = av_frame_alloc();
        if (!stream || !codec || !frame)
            return false;
        // Planar float puts each channel in its own plane; with one channel, data[0] holds all the
        // samples WriteUntil writes.
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = kSoundRate;
        av_channel_layout_default(&codec->ch_layout, 1);
        codec->time_base = AVRational{1, kSoundRate};
        codec->bit_rate = 64000;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, encoder, nullptr) < 0 || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return false;
        stream->time_base = codec->time_base;
        frame->format = codec->sample_fmt;
        frame->sample_rate = kSoundRate;
        // A frame_size of 0 means the encoder accepts any number of samples, and 1024 is used
        // then. Format, layout and sample count must be set before av_frame_get_buffer, which
        // sizes the buffer from them.
        frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
        return av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
    }

    // Encodes the tone up to sample 'until' (whole encoder frames, the last one cut short).
    bool WriteUntil(int64_t until, int tone, AVFormatContext* format, AVPacket* packet)
    {
        while (written < until) {
            if (av_frame_make_writable(frame) < 0)
                return false;
            const int count = static_cast<int>(std::min<int64_t>(frame->nb_samples, until - written));
            frame->nb_samples = count;
            auto* samples = reinterpret_cast<float*>(frame->data[0]);
            // The phase comes from the absolute sample number, so the sine continues without a
            // jump from one frame or call to the next.
            for (int i = 0; i < count; ++i)
                samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * tone * double(written + i) / kSoundRate));
            frame->pts = written;
            written += count;
            if (avcodec_send_frame(codec, frame) < 0 || !Drain(codec, format, stream, packet))
                return false;
            // The full size is restored because the next pass takes nb_samples as its upper limit;
            // a shortened count would otherwise stick.
            frame->nb_samples = codec->frame_size > 0 ? codec->frame_size : 1024;
        }
        return true;
    }
};

// Encodes the whole movie to 'path' and returns 0 only once the trailer is written. Failures
// inside the do block break out to the shared cleanup with status still 1.
int Make(const Options& options, const std::string& path)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name("libvpx");
    if (!encoder) {
        std::fprintf(stderr, "qdv_moviemaker: libavcodec has no VP8 encoder (libvpx)\n");
        return 1;
    }
    AVFormatContext* format = nullptr;
    // The container is named outright because the path from main ends in ".partial", which says
    // nothing about the format.
    if (avformat_alloc_output_context2(&format, nullptr, "webm", path.c_str()) < 0 || !format) {
        std::fprintf(stderr, "qdv_moviemaker: no WebM muxer\n");
        return 1;
    }
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    Sound sound;
    int status = 1;
    do {
        if (!stream || !codec || !frame || !packet)
            break;
        codec->width = options.width;
        codec->height = options.height;
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick per picture, so a frame's timestamp is its index.
        codec->time_base = AVRational{1, options.rate};
        codec->framerate = AVRational{options.rate, 1};
        // At most one second between key frames.
        codec->gop_size = options.rate;
        codec->bit_rate = 2000000;
        codec->thread_count = 1;   // the same bytes on every machine
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // These options belong to the libvpx wrapper, hence priv_data. With a bit rate set as
        // well, crf asks for constrained quality, with the bit rate as the ceiling.
        av_opt_set(codec->priv_data, "deadline", "good", 0);
        av_opt_set_int(codec->priv_data, "cpu-used", 4, 0);
        av_opt_set_int(codec->priv_data, "crf", 10, 0);
        if (avcodec_open2(codec, encoder, nullptr) < 0)
            break;
        // Copied after opening, because the encoder settles its parameters and any header data
        // only then.
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            break;
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        if (options.tone > 0 && !sound.Open(format))
            break;
        if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            break;
        if (avformat_write_header(format, nullptr) < 0)
            break;
        frame->format = codec->pix_fmt;
        frame->width = codec->width;
        frame->height = codec->height;
        if (av_frame_get_buffer(frame, 0) < 0)
            break;
        bool ok = true;
        // Sound follows each picture so that the two streams advance together in the file. Its
        // target is computed from the start of the movie, so rounding does not add up: at 24
        // pictures a second the first ends at sample 918 (of 918.75) and the fourth at exactly
        // 3675.
        for (int index = 0; index < options.frames && ok; ++index) {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame a buffer of its own before it is painted again.
            if (av_frame_make_writable(frame) < 0)
                ok = false;
            Paint(frame, index, options);
            frame->pts = index;
            ok = ok && avcodec_send_frame(codec, frame) >= 0 && Drain(codec, format, stream, packet);
            // The sound up to the end of this picture.
            if (options.tone > 0)
                ok = ok && sound.WriteUntil(int64_t(index + 1) * kSoundRate / options.rate, options.tone, format, packet);
        }
        // A null frame tells the encoder to give up the packets it has held back. Both encoders
        // must be emptied before the trailer closes the file.
        ok = ok && avcodec_send_frame(codec, nullptr) >= 0 && Drain(codec, format, stream, packet);
        if (options.tone > 0)
            ok = ok && avcodec_send_frame(sound.codec, nullptr) >= 0 && Drain(sound.codec, format, sound.stream, packet);
        if (!ok || av_write_trailer(format) < 0)
            break;
        status = 0;
    } while (false);
    // The file was opened here with avio_open, so it is closed here; freeing the format context
    // would not do it.
    if (format && format->pb)
        avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_free_context(format);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    const std::string partial = options.out + ".partial";
    // Make has closed the file by the time it returns, so the rename below moves a finished movie.
    if (Make(options, partial) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "qdv_moviemaker: could not write %s\n", options.out.c_str());
        return 1;
    }
    if (std::rename(partial.c_str(), options.out.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "qdv_moviemaker: could not move %s into place\n", options.out.c_str());
        return 1;
    }
    return 0;
}
