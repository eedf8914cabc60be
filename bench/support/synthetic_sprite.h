/*
 * Builds a size-by-size four-channel image. Pixels inside a wobbly disc are opaque with striped,
 * noisy colour, and all pixels outside stay zero. The generator is seeded with the size, so equal
 * sizes give identical sprites.
 */
#pragma once

#include <cmath>
#include <opencv2/core.hpp>

// A sprite with a round alpha outline and a textured, premultiplied colour.
inline cv::Mat syntheticSprite(int size) {
    cv::Mat sprite(size, size, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const float centre = size * 0.5f, radius = size * 0.42f;
    cv::RNG random(size);
    for (int i = 0; i < size; ++i) {
        cv::Vec4b* row = sprite.ptr<cv::Vec4b>(i);
        for (int j = 0; j < size; ++j) {
            const float dx = i - centre, dy = j - centre;
            // The sine of seven times the angle gives the edge seven lobes, each swinging by up to
            // 5% of the radius.
            const float wobble = 0.05f * radius * std::sin(std::atan2(dy, dx) * 7.0f);
            if (std::sqrt(dx * dx + dy * dy) > radius + wobble) continue;
            const int stripes = ((i / 9) + (j / 13)) % 2 == 0 ? 60 : 0;
            for (int c = 0; c < 3; ++c)
                row[j][c] = cv::saturate_cast<unsigned char>(100 + stripes + random.uniform(0, 90));
            row[j][3] = 255;
        }
    }
    return sprite;
}
