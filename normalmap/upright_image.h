#pragma once

#include <opencv2/core/mat.hpp>

namespace NMapTools {

// A 4-channel byte image in the engine orientation (element (x, y) is pixel x of image row y)
// as RGBA rows top first into out, which holds rows * cols * 4 bytes. Straight colour is
// premultiplied by alpha exactly as loadWinImage premultiplies what it decodes.
void uprightRgba(const cv::Mat& image, bool alreadyPremultiplied, unsigned char* out);

}  // namespace NMapTools
