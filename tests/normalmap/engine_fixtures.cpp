/*
 * Builds repeatable test inputs and checks outputs for the engine tests. It makes seeded random
 * height fields and premultiplied sprites, reads and writes PNGs through wxImage, compares
 * matrices byte for byte and reads whole files. Matrices here use the engine orientation, where a
 * row index is the image x and a column index is the image y. A picture W pixels wide and H pixels
 * high therefore becomes a matrix of W rows and H columns.
 */
#include "engine_fixtures.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace enginefixtures {

// Each element takes one extra draw to choose its kind. About one in three becomes an integer
// level from 0 to 4, and the rest become a uniform fraction in [-3, 3). The same seed gives the
// same field.
cv::Mat randomField(int rows, int cols, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 4);
    std::uniform_real_distribution<float> fraction(-3.0f, 3.0f);
    cv::Mat field(rows, cols, CV_32FC1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            field.at<float>(i, j) = random() % 3 == 0 ? static_cast<float>(level(random))
                                                      : fraction(random);
    return field;
}

cv::Mat randomSprite(int rows, int cols, unsigned seed) {
    std::mt19937 random(seed);
    cv::Mat sprite(rows, cols, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Starting at 1 and stopping one short leaves the outermost rows and columns at zero, which
    // forms the transparent border.
    for (int i = 1; i + 1 < rows; ++i)
        for (int j = 1; j + 1 < cols; ++j) {
            // Alpha is 255 three times in four, otherwise 128 to 255. Each colour is then scaled
            // by a/255: an alpha of 200 and a drawn 255 give 200.
            const int a = random() % 4 == 0 ? 128 + random() % 128 : 255;
            cv::Vec4b& p = sprite.at<cv::Vec4b>(i, j);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((random() % 256) * a / 255);
            p[3] = static_cast<unsigned char>(a);
        }
    return sprite;
}

cv::Mat readPngRaw(const std::string& path) {
    // wxLogNull silences the toolkit's error logging while a missing or bad file is loaded. The
    // failure shows only as the empty matrix.
    wxLogNull noLog;
    wxImage image;
    if (!image.LoadFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG)) return cv::Mat();
    const int w = image.GetWidth(), h = image.GetHeight();
    // The width becomes the row count, so out(x, y) is the picture's pixel at column x, row y.
    cv::Mat out(w, h, CV_8UC4);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            out.at<cv::Vec4b>(x, y) =
                cv::Vec4b(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                          image.HasAlpha() ? image.GetAlpha(x, y) : 255);
    return out;
}

bool writePngRaw(const std::string& path, const cv::Mat& image) {
    // The picture is image.rows wide and image.cols high, which undoes the engine orientation.
    wxImage picture(image.rows, image.cols);
    // InitAlpha gives the picture an alpha channel so that SetAlpha below can store the fourth
    // byte.
    picture.InitAlpha();
    for (int x = 0; x < image.rows; ++x)
        for (int y = 0; y < image.cols; ++y) {
            // The matrix must be CV_8UC4. Its four bytes are written as R, G, B and alpha, with no
            // premultiplication undone.
            const cv::Vec4b p = image.at<cv::Vec4b>(x, y);
            picture.SetRGB(x, y, p[0], p[1], p[2]);
            picture.SetAlpha(x, y, p[3]);
        }
    wxLogNull noLog;
    return picture.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
    // Rows are compared one at a time because a view into a larger matrix has a stride wider than
    // its pixels. Only the pixel bytes are compared, so padding never matters. Two empty matrices
    // of the same type match.
    if (a.rows != b.rows || a.cols != b.cols || a.type() != b.type()) return false;
    for (int i = 0; i < a.rows; ++i)
        if (std::memcmp(a.ptr(i), b.ptr(i), a.cols * a.elemSize()) != 0) return false;
    return true;
}

std::string readText(const std::string& path) {
    // Binary mode keeps bytes such as NUL and CR unchanged. A file that cannot be opened reads as
    // an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace enginefixtures
