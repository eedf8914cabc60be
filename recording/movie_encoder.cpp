#include "recording/movie_encoder.h"

#include <cstdio>

#include "platform/video/movie_writer.h"

namespace WinVideoEncode {

EncoderWMV::EncoderWMV(std::uint32_t width, std::uint32_t height, const std::string& path)
    : width(width), height(height), outputPath(path), replacement(path) {
    initResult = initSinkWriter();
}

EncoderWMV::~EncoderWMV() = default;

bool EncoderWMV::initSinkWriter() {
    if (!replacement.isOpen()) return false;
    // The muxer is chosen by name, so the temporary needs no extension.
    writer = std::make_unique<platform::video::MovieWriter>(
        replacement.temporaryPath(), static_cast<int>(width), static_cast<int>(height),
        static_cast<int>(kFrameRate), static_cast<std::int64_t>(kBitRate));
    return writer->isOpen();
}

bool EncoderWMV::finish(const std::function<bool()>& dropped) {
    const bool finished = initResult && writer->finish();
    initResult = false;
    if (finished && !(dropped && dropped())) return replacement.putInPlace();
    replacement.discard();
    return false;
}

std::string EncoderWMV::errorText() const {
    // The temporary fails either before the writer opens or after it finished without error.
    if (replacement.error() != 0) return NMapTools::errorText(replacement.error());
    return writer ? writer->errorText() : std::string();
}

void EncoderWMV::discard() {
    if (writer) writer->finish();
    initResult = false;
    replacement.discard();
}

bool EncoderWMV::AddFrame(const unsigned char* frame) {
    if (!initResult) return false;
    // Frame k is shown at k / 60 s; a frame that fails keeps its slot in the time line.
    const bool written = writer->writeFrame(frame, runningTimeValue / kFrameDuration);
    if (!written) std::printf("EncoderWMV::AddFrame() - FAILED to write video frame!\n");
    runningTimeValue += kFrameDuration;
    return written;
}

}  // namespace WinVideoEncode
