#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
namespace video {
class MovieWriter;
}
}  // namespace platform

namespace WinVideoEncode {

// The movie being written: H.264 at 60 frames per second and 7,200,000 bit/s. Frames are
// width x height pixels blue, green, red, alpha, rows bottom first. Destruction finalises the
// file.
class EncoderWMV {
public:
    EncoderWMV(std::uint32_t width, std::uint32_t height, const std::string& path);
    virtual ~EncoderWMV();
    EncoderWMV(const EncoderWMV&) = delete;
    EncoderWMV& operator=(const EncoderWMV&) = delete;

    // Writes one frame; false when it was not written (or the encoder did not open).
    bool AddFrame(const unsigned char* frame);
    bool isOpen() const { return initResult; }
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
    std::unique_ptr<platform::video::MovieWriter> writer;
    std::int64_t runningTimeValue = 0;
};

}  // namespace WinVideoEncode
