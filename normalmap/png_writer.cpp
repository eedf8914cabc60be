#include "normalmap/png_writer.h"

#include <opencv2/core.hpp>
#include <wx/image.h>
#include <wx/log.h>

#include <memory>

#include "normalmap/atomic_write.h"
#include "normalmap/image_io.h"

namespace NMapTools {

bool saveMatAsPng(const std::string& path, const cv::Mat& image) {
    if (image.empty() || image.type() != CV_8UC4) return false;
    // Buffer row r, pixel x = element (x, cols - 1 - r): image rows running bottom first.
    cv::Mat upright;
    cv::transpose(image, upright);
    cv::Mat bottomFirst;
    cv::flip(upright, bottomFirst, 0);
    std::unique_ptr<wxImage> picture(rgbaToWxImage(image.rows, image.cols, bottomFirst.data));
    if (!picture || !picture->IsOk()) return false;
    picture->SetOption(wxIMAGE_OPTION_PNG_FORMAT, wxPNG_TYPE_COLOUR);
    picture->SetOption(wxIMAGE_OPTION_PNG_BITDEPTH, 8);
    return writeFileReplacing(path, [&picture](const std::string& temporary) {
        wxLogNull noLog;
        return picture->SaveFile(wxString::FromUTF8(temporary.c_str()), wxBITMAP_TYPE_PNG);
    });
}

}  // namespace NMapTools
