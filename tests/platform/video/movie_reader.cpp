/*
 * Decodes a whole movie file for tests. libavformat opens it and picks the best video stream,
 * libavcodec decodes its packets, and libswscale turns each frame into tightly packed RGB24, which
 * is stored in DecodedMovie with the stream's metadata and each frame's time in seconds. The
 * closer structs let unique_ptr free each FFmpeg object on every early return. Any failure before
 * the decoder opens returns a movie with opened left false.
 */
#include "movie_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

struct InputCloser {
    // The FFmpeg free functions take a pointer to the pointer and null it; here that is only the
    // local copy, which is all unique_ptr needs.
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerCloser {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

void takeFrames(AVCodecContext* codec, AVFrame* frame, const AVStream* stream,
                DecodedMovie& movie) {
    // Drains every frame the decoder has ready, since one packet can give zero frames or several.
    while (avcodec_receive_frame(codec, frame) >= 0) {
        // A scaler made for each frame keeps the conversion right even if the size or pixel format
        // changes between frames.
        std::unique_ptr<SwsContext, ScalerCloser> scaler(sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr));
        std::vector<unsigned char> rgb(static_cast<size_t>(frame->width) * frame->height * 3);
        uint8_t* target[1] = {rgb.data()};
        // Rows are width × 3 bytes with no padding, the layout that DecodedMovie::pixel indexes.
        const int targetStride[1] = {frame->width * 3};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, target,
                  targetStride);
        movie.frames.push_back(std::move(rgb));
        // best_effort_timestamp is counted in stream time-base units; at a base of 1/15360, 256
        // becomes 1/60 second.
        movie.frameTimes.push_back(static_cast<double>(frame->best_effort_timestamp) *
                                   av_q2d(stream->time_base));
        // Unreferencing the frame lets the next receive reuse it.
        av_frame_unref(frame);
    }
}

}  // namespace

DecodedMovie decodeMovie(const std::string& path) {
    DecodedMovie movie;
    AVFormatContext* raw = nullptr;
    // The "file:" prefix makes libavformat treat the whole path as a local file, so a name that
    // starts like another protocol, such as "pipe:", is not read through it.
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0) return movie;
    std::unique_ptr<AVFormatContext, InputCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return movie;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return movie;
    const AVStream* stream = format->streams[index];
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return movie;
    std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), parameters);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return movie;

    movie.opened = true;
    movie.container = format->iformat->name;
    movie.codec = decoder->name;
    movie.width = parameters->width;
    movie.height = parameters->height;
    movie.frameRateNumerator = stream->avg_frame_rate.num;
    movie.frameRateDenominator = stream->avg_frame_rate.den;
    movie.sampleAspectNumerator = parameters->sample_aspect_ratio.num;
    movie.sampleAspectDenominator = parameters->sample_aspect_ratio.den;
    // An unknown field order counts as progressive.
    movie.progressive = parameters->field_order == AV_FIELD_PROGRESSIVE ||
                        parameters->field_order == AV_FIELD_UNKNOWN;
    // nb_frames is the container's own count and is 0 when the container does not store one.
    movie.streamFrameCount = stream->nb_frames;

    std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        // Packets from other streams, or ones the decoder rejects, are skipped but still
        // unreferenced below.
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            takeFrames(codec.get(), frame.get(), stream, movie);
        av_packet_unref(packet.get());
    }
    // A null packet puts the decoder into draining mode, so the frames it still holds come out in
    // the final takeFrames.
    avcodec_send_packet(codec.get(), nullptr);
    takeFrames(codec.get(), frame.get(), stream, movie);
    return movie;
}
