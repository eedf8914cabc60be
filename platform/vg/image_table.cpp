/*
 * Keeps the context's image table. Images are decoded from files or memory with stb_image, or
 * taken as raw RGBA, then converted to premultiplied ARGB32 pixels stored in the slots of
 * ctx->images. A handle is the slot index plus one, so 0 means no image; free slots are reused
 * before the table grows, up to NVG_MAX_IMAGES. Each create, update and delete is passed to
 * record. Each fill bumps the image's version, so a back end caching converted copies can tell
 * that the pixels changed.
 */
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/vg/vg_context.h"

using vg::record;

namespace {

// Largest image accepted, in pixels: far above any texture the program uses.
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;

// Frees stb's buffer on every path out of the loaders, including when addImage refuses the image.
struct StbImage {
    unsigned char* data = nullptr;
    int width = 0, height = 0;
    ~StbImage() { stbi_image_free(data); }
};

// Premultiplies straight input with rounding: red 200 at alpha 128 gives (25600 + 127) / 255 =
// 100. Premultiplied input is packed as given, alpha in the top byte.
std::uint32_t packPixel(const unsigned char* p, bool premultiplied) {
    std::uint32_t r = p[0], g = p[1], b = p[2];
    const std::uint32_t a = p[3];
    if (!premultiplied) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void fillPixels(vg::Image& image, const unsigned char* data) {
    const std::size_t w = image.width, h = image.height;
    // Zero-filled first, so null data gives a fully transparent image.
    image.pixels.assign(w * h, 0);
    if (data) {
        const bool premultiplied = (image.flags & NVG_IMAGE_PREMULTIPLIED) != 0;
        const bool flip = (image.flags & NVG_IMAGE_FLIPY) != 0;
        for (std::size_t y = 0; y < h; ++y) {
            // Flipping reads the source rows bottom-up; rows are tightly packed, 4 bytes a pixel.
            const unsigned char* row = data + (flip ? h - 1 - y : y) * w * 4;
            std::uint32_t* out = image.pixels.data() + y * w;
            for (std::size_t x = 0; x < w; ++x) out[x] = packPixel(row + x * 4, premultiplied);
        }
    }
    ++image.version;
}

int addImage(NVGcontext* ctx, int w, int h, int flags, const unsigned char* data) {
    // The pixel cap bounds w × h, and so the allocation, before anything is made.
    if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > kMaxPixels)
        return 0;
    int index = -1;
    for (int i = 0; i < static_cast<int>(ctx->images.size()); ++i) {
        if (!ctx->images[i]) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // The table is full and has no free slot: 0, as for a failed decode.
        if (static_cast<int>(ctx->images.size()) >= NVG_MAX_IMAGES) return 0;
        index = static_cast<int>(ctx->images.size());
        ctx->images.emplace_back();
    }
    auto image = std::make_unique<vg::Image>();
    image->width = w;
    image->height = h;
    image->flags = flags;
    fillPixels(*image, data);
    ctx->images[index] = std::move(image);
    return index + 1;
}

// Valid handles are 1 to images.size(); a deleted slot yields null.
vg::Image* mutableImage(NVGcontext* ctx, int handle) {
    if (!ctx || handle < 1 || handle > static_cast<int>(ctx->images.size())) return nullptr;
    return ctx->images[handle - 1].get();
}

// stb keeps these as global settings, so they are set again before every decode.
void prepareStb() {
    // Colours stay straight, as in every ordinary PNG.
    stbi_set_unpremultiply_on_load(1);
    stbi_convert_iphone_png_to_rgb(1);
}

}  // namespace

const vg::Image* vg::findImage(const NVGcontext* ctx, int handle) {
    return mutableImage(const_cast<NVGcontext*>(ctx), handle);
}

int nvgCreateImage(NVGcontext* ctx, const char* filename, int imageFlags) {
    if (!ctx) return 0;
    int handle = 0;
    if (filename) {
        prepareStb();
        StbImage decoded;
        int channels = 0;
        decoded.data = stbi_load(filename, &decoded.width, &decoded.height, &channels, 4);
        if (decoded.data)
            handle = addImage(ctx, decoded.width, decoded.height, imageFlags, decoded.data);
    }
    // Recorded whether or not the load worked, with the handle it got (0 on failure).
    record(ctx, "nvgCreateImage", {static_cast<float>(imageFlags), static_cast<float>(handle)},
           filename ? filename : "");
    return handle;
}

int nvgCreateImageMem(NVGcontext* ctx, int imageFlags, unsigned char* data, int ndata) {
    if (!ctx) return 0;
    int handle = 0;
    if (data && ndata > 0) {
        prepareStb();
        StbImage decoded;
        int channels = 0;
        decoded.data =
            stbi_load_from_memory(data, ndata, &decoded.width, &decoded.height, &channels, 4);
        if (decoded.data)
            handle = addImage(ctx, decoded.width, decoded.height, imageFlags, decoded.data);
    }
    record(ctx, "nvgCreateImageMem",
           {static_cast<float>(imageFlags), static_cast<float>(ndata), static_cast<float>(handle)});
    return handle;
}

int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data) {
    if (!ctx) return 0;
    const int handle = addImage(ctx, w, h, imageFlags, data);
    record(ctx, "nvgCreateImageRGBA",
           {static_cast<float>(w), static_cast<float>(h), static_cast<float>(imageFlags),
            static_cast<float>(handle)});
    return handle;
}

void nvgUpdateImage(NVGcontext* ctx, int image, const unsigned char* data) {
    if (!ctx) return;
    record(ctx, "nvgUpdateImage", {static_cast<float>(image)});
    // Unknown handles are ignored after recording; null data leaves the pixels and version
    // unchanged.
    if (vg::Image* found = mutableImage(ctx, image)) {
        if (data) fillPixels(*found, data);
    }
}

void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h) {
    const vg::Image* found = vg::findImage(ctx, image);
    if (w) *w = found ? found->width : 0;
    if (h) *h = found ? found->height : 0;
}

void nvgDeleteImage(NVGcontext* ctx, int image) {
    if (!ctx) return;
    record(ctx, "nvgDeleteImage", {static_cast<float>(image)});
    if (!mutableImage(ctx, image)) return;
    // The back end hears of the deletion while the handle still names the image; the emptied slot
    // can then be reused by the next create.
    ctx->backend->imageDeleted(image);
    ctx->images[image - 1].reset();
}
