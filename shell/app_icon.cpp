/*
 * Loads the application icon from an embedded PNG resource and turns it into a wx bitmap or icon.
 * Any step that fails gives an empty bitmap or icon rather than an error.
 */
#include "shell/app_icon.h"

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "platform/resources.h"

namespace {

// Icons are filed under the icon-resource type.
constexpr int kResourceTypeIcon = 14;

}  // namespace

wxBitmap appIconBitmap() {
    platform::ResourceBytes bytes = platform::findNamedResource(kResourceTypeIcon, "aaa_app_icon");
    // A missing resource returns an invalid bitmap, which both appIcon overloads check with IsOk.
    if (bytes.empty()) return wxBitmap();
    // The PNG handler is registered only if no PNG handler exists yet, so repeated calls do not
    // add duplicates.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes.data, bytes.size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
}

wxIcon appIcon() {
    wxIcon icon;
    wxBitmap bitmap = appIconBitmap();
    if (bitmap.IsOk()) icon.CopyFromBitmap(bitmap);
    return icon;
}

wxIcon appIcon(int size) {
    wxIcon icon;
    const wxBitmap bitmap = appIconBitmap();
    if (!bitmap.IsOk()) return icon;
    // The image is scaled to size by size with high-quality resampling before conversion, and the
    // aspect ratio is not kept.
    icon.CopyFromBitmap(wxBitmap(bitmap.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH)));
    return icon;
}
