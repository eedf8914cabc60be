#pragma once

#include <string>
#include <vector>

// What a test reads back from a movie file with libavformat and libavcodec.
struct DecodedMovie {
    bool opened = false;
    std::string container;
    std::string codec;
    int width = 0;
    int height = 0;
    int frameRateNumerator = 0;
    int frameRateDenominator = 0;
    int sampleAspectNumerator = 0;
    int sampleAspectDenominator = 0;
    bool progressive = false;
    long long streamFrameCount = 0;
    // Presentation time of each decoded frame in seconds, in decoding output order.
    std::vector<double> frameTimes;
    // Each frame as RGB bytes, rows top first.
    std::vector<std::vector<unsigned char>> frames;

    // The decoded colour of frame f at (x, y), y counted from the top.
    const unsigned char* pixel(size_t f, int x, int y) const {
        return &frames[f][(static_cast<size_t>(y) * width + x) * 3];
    }
};

DecodedMovie decodeMovie(const std::string& path);
