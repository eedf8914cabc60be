/*
 * Encodes bottom-up BGRA frames into an H.264 MP4 file through FFmpeg. The constructor runs
 * State::open, which sets up the MP4 muxer, the encoder, one reusable YUV420P frame, a packet and
 * a BGRA-to-YUV scaler, then opens the file and writes the header; when any step fails, the
 * constructor calls finish at once. writeFrame converts one picture into the shared frame and
 * hands it to encode, which passes every ready packet to the muxer. finish drains the encoder,
 * writes the trailer and closes the file. FFmpeg failures go through succeeded, so errorText
 * reports only the first.
 */
#include "platform/video/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <mutex>

namespace platform {
namespace video {
namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
// Closes the output first when finish has not; avio_closep sets pb to null, so a file that finish
// already closed is not closed twice.
struct FormatContextDeleter {
    void operator()(AVFormatContext* format) const {
        if (format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }
};

// FFmpeg and x264 report through av_log; the program's own lines are its only output.
void silenceLibraryLog() {
    // The log level is process-wide, so it is set only once, however many writers are built and
    // from however many threads.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

struct MovieWriter::State {
    std::string path;
    int width = 0;
    int height = 0;
    // Width and height rounded down to even numbers; the encoder, the frame and the scaler all use
    // this size.
    int encodedWidth = 0;
    int encodedHeight = 0;
    // fileOpened marks that the file exists on disk, and headerWritten that frames may be encoded;
    // finish uses the pair to decide what to drain and whether to delete the file.
    bool fileOpened = false;
    bool headerWritten = false;
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> codec;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    AVStream* stream = nullptr;
    // The first FFmpeg error code; 0 while none happened.
    int firstError = 0;

    // True for a result of 0 or more; otherwise keeps it when it is the first error.
    bool succeeded(int result);
    bool open(int framesPerSecond, std::int64_t bitRate);
    bool openEncoder(int framesPerSecond, std::int64_t bitRate);
    bool openFile();
    bool encode(AVFrame* input);
    bool finish();
};

bool MovieWriter::State::succeeded(int result) {
    if (result >= 0) return true;
    if (firstError == 0) firstError = result;
    return false;
}

bool MovieWriter::State::openEncoder(int framesPerSecond, std::int64_t bitRate) {
    // The libx264 encoder is preferred by name; any other registered H.264 encoder is the
    // fallback.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) return succeeded(AVERROR_ENCODER_NOT_FOUND);
    stream = avformat_new_stream(format.get(), nullptr);
    codec.reset(avcodec_alloc_context3(encoder));
    if (!stream || !codec) return succeeded(AVERROR(ENOMEM));

    AVCodecContext* c = codec.get();
    c->width = encodedWidth;
    c->height = encodedHeight;
    // With a time base of one frame, a frame's pts is its index: frame 30 at 30 frames per second
    // is shown at 1 second.
    c->time_base = AVRational{1, framesPerSecond};
    c->framerate = AVRational{framesPerSecond, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->bit_rate = bitRate;
    c->sample_aspect_ratio = AVRational{1, 1};
    c->field_order = AV_FIELD_PROGRESSIVE;
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    // When the muxer asks for it, this flag makes the encoder put its parameter sets in the stream
    // header instead of repeating them in the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!succeeded(avcodec_open2(c, encoder, nullptr))) return false;
    // The copy is made only after the encoder is open, so the stream parameters include any header
    // data the encoder produced.
    if (!succeeded(avcodec_parameters_from_context(stream->codecpar, c))) return false;
    // The muxer may change this time base while writing the header, which is why encode rescales
    // every packet.
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;
    stream->sample_aspect_ratio = c->sample_aspect_ratio;
    return true;
}

bool MovieWriter::State::openFile() {
    // The "file:" prefix and the whitelist keep the path a plain file name: no protocol,
    // pipe or device prefix inside the path takes effect.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result =
        avio_open2(&format->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (!succeeded(result)) return false;
    // This is set before the header is written, so finish deletes the file if the header fails.
    fileOpened = true;
    if (!succeeded(avformat_write_header(format.get(), nullptr))) return false;
    headerWritten = true;
    return true;
}

bool MovieWriter::State::open(int framesPerSecond, std::int64_t bitRate) {
    silenceLibraryLog();
    // Clearing the lowest bit rounds down to even, as yuv420p needs: 641 x 481 becomes 640 x 480,
    // and a width of 1 becomes 0 and is rejected.
    encodedWidth = width & ~1;
    encodedHeight = height & ~1;
    if (encodedWidth < 2 || encodedHeight < 2 || framesPerSecond <= 0 || path.empty())
        return succeeded(AVERROR(EINVAL));

    AVFormatContext* raw = nullptr;
    if (!succeeded(avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr))) return false;
    if (!raw) return succeeded(AVERROR(ENOMEM));
    format.reset(raw);
    if (!openEncoder(framesPerSecond, bitRate)) return false;

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) return succeeded(AVERROR(ENOMEM));
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = encodedWidth;
    frame->height = encodedHeight;
    if (!succeeded(av_frame_get_buffer(frame.get(), 0))) return false;
    // Source and destination have the same even size, so the scaler only converts colour, and
    // pixels past that size in an odd-sized input are never read.
    scaler.reset(sws_getContext(encodedWidth, encodedHeight, AV_PIX_FMT_BGRA, encodedWidth,
                                encodedHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                nullptr));
    if (!scaler) return succeeded(AVERROR(EINVAL));
    return openFile();
}

bool MovieWriter::State::encode(AVFrame* input) {
    // A null input puts the encoder into drain mode; receive_packet then returns the buffered
    // packets and finally AVERROR_EOF.
    if (!succeeded(avcodec_send_frame(codec.get(), input))) return false;
    for (;;) {
        const int result = avcodec_receive_packet(codec.get(), packet.get());
        // EAGAIN means the encoder needs more input, and EOF means draining is done; both end the
        // call successfully.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (!succeeded(result)) return false;
        // A packet without a duration is given one frame, so the muxer can time the last frame.
        if (packet->duration == 0) packet->duration = 1;
        av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (!succeeded(av_interleaved_write_frame(format.get(), packet.get()))) return false;
    }
}

bool MovieWriter::State::finish() {
    // A writer that never wrote its header has nothing to drain and reports failure.
    bool ok = headerWritten;
    if (headerWritten) {
        // Each call comes before && ok, so it still runs after an earlier failure; for example,
        // the trailer is still attempted after a failed drain.
        ok = encode(nullptr) && ok;
        ok = succeeded(av_write_trailer(format.get())) && ok;
    }
    // Closing flushes the last buffered bytes, so its result counts too.
    if (format && format->pb) ok = succeeded(avio_closep(&format->pb)) && ok;
    // A file whose header was never written holds no movie.
    if (fileOpened && !headerWritten) unlink(path.c_str());
    // Resetting both flags makes a second finish, such as the destructor's, return false without
    // draining or deleting again.
    fileOpened = false;
    headerWritten = false;
    return ok;
}

MovieWriter::MovieWriter(const std::string& path, int width, int height, int framesPerSecond,
                         std::int64_t bitRate)
    : state(new State) {
    state->path = path;
    state->width = width;
    state->height = height;
    // A failed open is cleaned up at once, which deletes a file that was created before its header
    // failed.
    if (!state->open(framesPerSecond, bitRate)) state->finish();
}

MovieWriter::~MovieWriter() {
    state->finish();
}

bool MovieWriter::finish() {
    return state->finish();
}

std::string MovieWriter::errorText() const {
    if (state->firstError == 0) return std::string();
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(state->firstError, text, sizeof(text));
    return text;
}

bool MovieWriter::isOpen() const {
    return state->headerWritten;
}

int MovieWriter::encodedWidth() const {
    return state->encodedWidth;
}

int MovieWriter::encodedHeight() const {
    return state->encodedHeight;
}

bool MovieWriter::writeFrame(const unsigned char* bgraBottomUp, std::int64_t frameIndex) {
    if (!state->headerWritten || !bgraBottomUp) return false;
    AVFrame* frame = state->frame.get();
    // The encoder may still reference the frame's buffer from the previous call; this makes sure
    // the frame has a buffer that can be overwritten.
    if (!state->succeeded(av_frame_make_writable(frame))) return false;
    // Start at the top row and step backwards, so the picture is upright.
    const int stride = state->width * 4;
    // With rows bottom first, the last row in memory is the top of the picture: for a 3 x 3 frame
    // the start is byte 24, and a stride of -12 walks up the buffer.
    const uint8_t* source[1] = {bgraBottomUp +
                                static_cast<std::ptrdiff_t>(state->height - 1) * stride};
    const int sourceStride[1] = {-stride};
    // Only encodedHeight rows are converted, so an odd height loses the picture's bottom row,
    // which is the first row in memory.
    sws_scale(state->scaler.get(), source, sourceStride, 0, state->encodedHeight, frame->data,
              frame->linesize);
    frame->pts = frameIndex;
    return state->encode(frame);
}

}  // namespace video
}  // namespace platform
