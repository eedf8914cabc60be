#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
namespace video {

// An H.264 movie in an MP4 file: constant frame rate, average bit rate, progressive, square
// pixels, yuv420p. Frames come in as 4-byte pixels blue, green, red, alpha with rows bottom
// first; they are encoded at their size rounded down to even numbers (the right column and
// the bottom row of an odd size are dropped). finish() drains the encoder and finalises the
// file; the destructor does so when it was not called.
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

    // Drains the encoder, writes the trailer and closes the file; false when any of it failed
    // or the writer never opened. No frame is written afterwards.
    bool finish();

    // FFmpeg's text for the first error of opening, writing or finishing the movie ("File too
    // large"); empty while none happened.
    std::string errorText() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace video
}  // namespace platform
