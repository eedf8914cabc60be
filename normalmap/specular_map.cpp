/*
 * Derives a specular mask from a PNG's alpha and writes a mask out as an RGBA PNG whose grey comes
 * from the mask and whose alpha comes from the sprite; the write is recorded with the kept images.
 */
#include "normalmap/specular_map.h"

#include <opencv2/core.hpp>

#include "normalmap/image_io.h"
#include "normalmap/nmap_manager.h"
#include "normalmap/png_writer.h"
#include "normalmap/project_paths.h"

namespace NMapTools {

bool specularFromAlpha(const std::string& path, cv::Mat& out) {
    int width = 0, height = 0;
    unsigned char* rgba = loadWinImage(path, width, height);
    if (!rgba) return false;
    cv::Mat image;
    rgbaToMat(rgba, width, height, image, true);
    cv::Mat mask(image.rows, image.cols, CV_8UC1);
    for (int i = 0; i < image.rows; ++i) {
        const cv::Vec4b* in = image.ptr<cv::Vec4b>(i);
        unsigned char* m = mask.ptr<unsigned char>(i);
        for (int j = 0; j < image.cols; ++j) m[j] = in[j][3] != 0 ? 255 : 0;
    }
    out = mask;
    return true;
}

bool nmapManager::saveSpecularPng(const std::string& folder) const {
    // Nothing is written, and specularImage_ keeps its old contents, unless the mask is
    // one-channel, the sprite four-channel and both the same size.
    if (specularMap.type() != CV_8UC1 || textureMap.type() != CV_8UC4 ||
        specularMap.size() != textureMap.size())
        return false;
    cv::Mat& image = specularImage_.mat;
    // The member buffer is reused across saves; create reallocates only when the size or type
    // differs.
    image.create(specularMap.rows, specularMap.cols, CV_8UC4);
    cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const unsigned char* s = specularMap.ptr<unsigned char>(i);
            const cv::Vec4b* sprite = textureMap.ptr<cv::Vec4b>(i);
            cv::Vec4b* out = image.ptr<cv::Vec4b>(i);
            for (int j = 0; j < image.cols; ++j)
                out[j] = cv::Vec4b(s[j], s[j], s[j], sprite[j][3] != 0 ? 255 : 0);
        }
    });
    const std::string path = specularPngPath(folder);
    const bool written = saveMatAsPng(path, image);
    // The outcome is recorded whether the write succeeded or not.
    kept_.recordWrite(keptSpecular, image, written, path);
    return written;
}

}  // namespace NMapTools
