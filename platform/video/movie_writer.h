#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
namespace video {

// An H.264 movie in an MP4 file: constant frame rate, average bit rate, progressive, square
// pixels, yuv420p. Frames come in as 4-byte pixels blue, green, red, alpha with rows bottom
// first; they are encoded at their size rounded down to even numbers (the right column and
// the bottom row of an odd size are dropped). The destructor drains the encoder and finalises
// the file.
class MovieWriter {
public:
    MovieWriter(const std::string& path, int width, int height, int framesPerSecond,
                std::int64_t bitRate);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // False when the file or the encoder could not be set up; nothing is written then.
    bool isOpen() const;
    int encodedWidth() const;
    int encodedHeight() const;

    // Writes one frame of width x height pixels (stride width * 4) shown at
    // frameIndex / framesPerSecond seconds; frame indices must increase.
    bool writeFrame(const unsigned char* bgraBottomUp, std::int64_t frameIndex);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace video
}  // namespace platform
