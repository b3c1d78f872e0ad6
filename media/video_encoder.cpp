/*
 * Turns RGB frames into an H.264 or VP9 stream in an MP4 or WebM file. begin() opens the codec and
 * the file and makes a scaler and a picture for each slot; prepare() converts pixels into a slot's
 * picture; frames() numbers the pictures and sends them in slot order; finish() flushes the codec
 * and completes the file. Compressed packets reach the muxer through drain(), after each picture
 * sent and once more at the end. The later calls use state_ unchecked, so begin() must have
 * succeeded first.
 */
#include "media/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Encoders are looked up by these exact names. An FFmpeg build without the named one makes begin()
// return EncoderFailed; no other encoder is tried.
struct CodecChoice {
    const char* muxer;
    const char* encoder;
};
constexpr CodecChoice kMp4{"mp4", "libx264"};
constexpr CodecChoice kWebM{"webm", "libvpx-vp9"};

// H.264 at the encoder's balanced speed; VP9 at the "good" deadline with a speed that keeps the
// export of a long animation within seconds, rows encoded in parallel.
constexpr const char* kH264Preset = "medium";
constexpr const char* kVp9Deadline = "good";
constexpr const char* kVp9Speed = "4";
// Input and output have the same size, so the filter matters only for the chroma planes, which are
// halved both ways.
constexpr int kScalerFlags = SWS_BICUBIC | SWS_ACCURATE_RND;

// The libraries log to stderr; only errors are worth it.
void quietLibraries()
{
    // The log level is global to the process, so it is set once however many encoders are made.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

// avcodec_open2 and avformat_write_header leave the options they did not use in the dictionary;
// this frees them on every return path.
struct DictionaryFree {
    AVDictionary* d = nullptr;
    ~DictionaryFree() { av_dict_free(&d); }
};

}  // namespace

struct VideoEncoder::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    // One converter and one picture per slot of a batch.
    std::vector<SwsContext*> scalers;
    std::vector<AVFrame*> frames;
    AVPacket* packet = nullptr;
    AnimFrameSize size;
    // Number of the next picture, in units of 1/fps seconds; it runs on across batches.
    int64_t pts = 0;

    // begin() may return at any step, so members can still be null, which FFmpeg's free functions
    // accept. avformat_free_context does not close pb, hence the separate close; after finish()
    // has closed it, pb is null and is skipped.
    ~State()
    {
        av_packet_free(&packet);
        for (AVFrame*& f : frames) av_frame_free(&f);
        for (SwsContext* c : scalers) sws_freeContext(c);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoEncoder::VideoEncoder(const std::string& path, const AnimOutputSettings& settings)
    : path_(path), settings_(settings)
{
}

VideoEncoder::~VideoEncoder() = default;

AnimStatus VideoEncoder::begin(const AnimFrameSize& size, int, int slots)
{
    quietLibraries();
    // 4:2:0 keeps one chroma sample per 2 × 2 pixels: 640 × 360 gives planes of 320 × 180, while
    // an odd side would not divide.
    if (size.channels != 3 || (size.width & 1) || (size.height & 1)) return AnimStatus::EncoderFailed;
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.size = size;
    const bool mp4 = settings_.format == AnimFormat::Mp4;
    const CodecChoice choice = mp4 ? kMp4 : kWebM;
    const int fps = std::clamp(settings_.fps, 1, 60);
    // A negative factor asks for the format's default; larger ones are capped at the format's
    // maximum.
    const int crf = settings_.crf < 0 ? animDefaultCrf(settings_.format)
                                      : std::min(settings_.crf, animMaxCrf(settings_.format));
    // The muxer reads the file back by this name to move the index to the front.
    const std::string url = "file:" + path_;
    // The muxer is named outright, so the format is not guessed from the file name, which may be a
    // temporary one without a usable extension. The "file:" prefix keeps a colon in the path from
    // being read as a protocol.
    if (avformat_alloc_output_context2(&s.format, nullptr, choice.muxer, url.c_str()) < 0 || !s.format)
        return AnimStatus::OutOfMemory;
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.encoder);
    if (!codec) return AnimStatus::EncoderFailed;
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    s.packet = av_packet_alloc();
    if (!s.stream || !s.codec || !s.packet) return AnimStatus::OutOfMemory;

    AVCodecContext* c = s.codec;
    c->width = size.width;
    c->height = size.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    // These tags describe what swscale makes by default from RGB: BT.601 coefficients in limited
    // range. With other tags, players would decode the same samples to shifted colours.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->thread_count = 0;  // one per processor
    // Such containers store the codec's headers once in the file header instead of in the packets.
    // The flag works only if set before avcodec_open2.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    DictionaryFree options;
    av_dict_set_int(&options.d, "crf", crf, 0);
    if (mp4) {
        av_dict_set(&options.d, "preset", kH264Preset, 0);
    } else {
        // With libvpx a bit rate of 0 makes crf a pure constant quality mode; otherwise the bit
        // rate would act as a ceiling.
        av_dict_set(&options.d, "b", "0", 0);
        av_dict_set(&options.d, "deadline", kVp9Deadline, 0);
        av_dict_set(&options.d, "cpu-used", kVp9Speed, 0);
        av_dict_set(&options.d, "row-mt", "1", 0);
    }
    if (avcodec_open2(c, codec, &options.d) < 0) return AnimStatus::EncoderFailed;
    if (avcodec_parameters_from_context(s.stream->codecpar, c) < 0) return AnimStatus::OutOfMemory;
    // Only a wish: avformat_write_header may choose another time base, which is why drain()
    // rescales every packet.
    s.stream->time_base = c->time_base;
    s.stream->avg_frame_rate = c->framerate;
    s.stream->r_frame_rate = c->framerate;

    if (avio_open(&s.format->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return AnimStatus::CannotCreate;
    DictionaryFree muxing;
    if (mp4) av_dict_set(&muxing.d, "movflags", "+faststart", 0);
    if (avformat_write_header(s.format, &muxing.d) < 0) return AnimStatus::WriteFailed;

    for (int i = 0; i < slots; ++i) {
        // Each scaler and picture is stored before it is checked, so the State destructor frees it
        // when a later step fails.
        s.scalers.push_back(sws_getContext(size.width, size.height, AV_PIX_FMT_RGB24, size.width, size.height,
                                           AV_PIX_FMT_YUV420P, kScalerFlags, nullptr, nullptr, nullptr));
        s.frames.push_back(av_frame_alloc());
        AVFrame* f = s.frames.back();
        if (!s.scalers.back() || !f) return AnimStatus::OutOfMemory;
        f->format = AV_PIX_FMT_YUV420P;
        f->width = size.width;
        f->height = size.height;
        if (av_frame_get_buffer(f, 0) < 0) return AnimStatus::OutOfMemory;
    }
    return AnimStatus::Done;
}

// Moves all packets that are ready from the codec to the muxer. One picture may yield none, as the
// codec can hold pictures back, or several; EAGAIN (more input wanted) and EOF (flushed) are both
// normal ends.
AnimStatus VideoEncoder::drain()
{
    State& s = *state_;
    for (;;) {
        const int r = avcodec_receive_packet(s.codec, s.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return AnimStatus::Done;
        if (r < 0) return AnimStatus::EncoderFailed;
        // From 1/fps units to the stream's: at 25 fps, time 50 becomes 2000 in a stream counting
        // milliseconds.
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so it can be reused
        // without an unref.
        const int w = av_interleaved_write_frame(s.format, s.packet);
        if (w < 0) return AnimStatus::WriteFailed;
    }
}

bool VideoEncoder::prepare(int slot, const uint8_t* pixels)
{
    State& s = *state_;
    AVFrame* f = s.frames[size_t(slot)];
    // The encoder may still hold the picture sent from this slot before.
    if (av_frame_make_writable(f) < 0) return false;
    const uint8_t* src[1] = {pixels};
    const int stride[1] = {int(s.size.stride())};
    sws_scale(s.scalers[size_t(slot)], src, stride, 0, s.size.height, f->data, f->linesize);
    return true;
}

// The pixel pointers go unused because prepare() must already have converted these slots.
AnimStatus VideoEncoder::frames(const uint8_t* const*, int firstSlot, int count)
{
    State& s = *state_;
    for (int i = 0; i < count; ++i) {
        AVFrame* f = s.frames[size_t(firstSlot + i)];
        f->pts = s.pts++;
        // Draining after each send leaves the codec room for the next picture, so any negative
        // result here is a real error.
        if (avcodec_send_frame(s.codec, f) < 0) return AnimStatus::EncoderFailed;
        const AnimStatus st = drain();
        if (st != AnimStatus::Done) return st;
    }
    return AnimStatus::Done;
}

AnimStatus VideoEncoder::finish()
{
    State& s = *state_;
    // A null frame starts the flush: the codec gives out the pictures it held back and takes no
    // more.
    if (avcodec_send_frame(s.codec, nullptr) < 0) return AnimStatus::EncoderFailed;
    const AnimStatus st = drain();
    if (st != AnimStatus::Done) return st;
    if (av_write_trailer(s.format) < 0) return AnimStatus::WriteFailed;
    // Read before avio_closep, which frees pb. Closing writes out the remaining buffer and can
    // fail by itself, so both results count.
    const bool ok = s.format->pb->error >= 0;
    if (avio_closep(&s.format->pb) < 0 || !ok) return AnimStatus::WriteFailed;
    return AnimStatus::Done;
}
