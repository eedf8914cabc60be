#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "normalmap/atomic_write.h"

namespace platform {
namespace video {
class MovieWriter;
}
}  // namespace platform

namespace WinVideoEncode {

// The movie being written: H.264 at 60 frames per second and 7,200,000 bit/s. Frames are
// width x height pixels blue, green, red, alpha, rows bottom first. The movie is encoded into a
// temporary file beside the path and replaces the file there only when finish() completes it;
// a movie destroyed unfinished is dropped and the earlier file stays.
class EncoderWMV {
public:
    EncoderWMV(std::uint32_t width, std::uint32_t height, const std::string& path);
    virtual ~EncoderWMV();
    EncoderWMV(const EncoderWMV&) = delete;
    EncoderWMV& operator=(const EncoderWMV&) = delete;

    // Writes one frame; false when it was not written (or the encoder did not open).
    bool AddFrame(const unsigned char* frame);
    bool isOpen() const { return initResult; }
    // Finalises the movie and puts it in place of the file at the path, unless dropped, asked
    // once the movie is complete, says it must not be; false when the encoder did not open, the
    // movie could not be completed or was dropped, the earlier file then stays as it was.
    bool finish(const std::function<bool()>& dropped = nullptr);
    // Drops the movie; the earlier file stays as it was.
    void discard();
    // The system's text for the first thing that failed: making or placing the file ("No such
    // file or directory") or encoding into it ("File too large"); empty while nothing did.
    std::string errorText() const;
    std::int64_t runningTime() const { return runningTimeValue; }

    static constexpr std::uint32_t kFrameRate = 60;
    // 100-nanosecond units.
    static constexpr std::int64_t kFrameDuration = 166666;
    static constexpr std::uint32_t kBitRate = 7200000;

private:
    bool initSinkWriter();

    std::uint32_t width;
    std::uint32_t height;
    std::string outputPath;
    bool initResult = false;
    NMapTools::ReplacementFile replacement;
    // Destroyed before the replacement, which then drops a movie not put in place.
    std::unique_ptr<platform::video::MovieWriter> writer;
    std::int64_t runningTimeValue = 0;
};

}  // namespace WinVideoEncode
