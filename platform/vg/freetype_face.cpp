/*
 * Loads a scalable font from memory into a FreeType face paired with a Cairo font face, and
 * measures glyphs in units of the height from descender to ascender. create opens the face under a
 * mutex that guards the one process-wide library. It then hands the face's release to the Cairo
 * face's user data, so the FT_Face is freed only when Cairo drops its last reference to the Cairo
 * face. Glyph lookups go through a cache keyed by code point and filled on demand, which advance,
 * hasGlyph and glyphIndex all share.
 */
#include "platform/vg/freetype_face.h"

#include <cairo-ft.h>
#include FT_ADVANCES_H

#include <mutex>

namespace vg {
namespace {

// Guards library creation, FT_New_Memory_Face and FT_Done_Face, all of which touch the one shared
// library.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// One library for the process: Cairo may keep faces in its caches until exit, so the library is
// never released.
FT_Library library() {
    // Initialised on the first call only; it stays null if FreeType cannot start, and every later
    // create then returns null.
    static FT_Library lib = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return lib;
}

// Only its address is used, as the key of the user-data slot that holds the FT_Face on the Cairo
// face.
const cairo_user_data_key_t kFaceKey = {};

// Destroy callback for that slot; it locks because FT_Done_Face touches the shared library.
void releaseFace(void* face) {
    std::lock_guard<std::mutex> lock(libraryMutex());
    FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

std::unique_ptr<FreeTypeFace> FreeTypeFace::create(const unsigned char* data, std::size_t size) {
    // Rejects null or empty data and sizes above the largest 32-bit signed count passed to
    // FreeType as FT_Long.
    if (!data || size == 0 || size > 0x7fffffff) return nullptr;
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(libraryMutex());
        FT_Library lib = library();
        if (!lib || FT_New_Memory_Face(lib, data, static_cast<FT_Long>(size), 0, &face) != 0)
            return nullptr;
    }
    // Only outline fonts with a nonzero em size pass, since units_per_EM is the fallback height
    // the metrics are divided by.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        releaseFace(face);
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    std::unique_ptr<FreeTypeFace> result(new FreeTypeFace);
    result->face_ = face;
    // The user data attached next makes destroying this Cairo face free the FT_Face too.
    result->cairoFace_ = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    // If attaching fails, Cairo would never free the FT_Face, so both are released here by hand.
    if (cairo_font_face_set_user_data(result->cairoFace_, &kFaceKey, face, releaseFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(result->cairoFace_);
        result->cairoFace_ = nullptr;
        releaseFace(face);
        result->face_ = nullptr;
        return nullptr;
    }
    // Scales metrics so that descender to ascender is 1: ascender 800 and descender -200 give
    // height 1000, unitScale 0.001, ascender 0.8 and descender -0.2; with units_per_EM 1000,
    // emPerSize is 1.
    float height = static_cast<float>(face->ascender - face->descender);
    if (height <= 0) height = face->units_per_EM;
    result->unitScale_ = 1.0f / height;
    result->ascender_ = face->ascender * result->unitScale_;
    result->descender_ = face->descender * result->unitScale_;
    // Degenerate vertical metrics fall back to an 80/20 split of the unit height.
    if (face->ascender - face->descender <= 0) {
        result->ascender_ = 0.8f;
        result->descender_ = -0.2f;
    }
    result->lineHeight_ = face->height > 0 ? face->height * result->unitScale_ : 1.0f;
    result->emPerSize_ = face->units_per_EM * result->unitScale_;
    return result;
}

FreeTypeFace::~FreeTypeFace() {
    // The FreeType face goes with the last reference to the Cairo face.
    if (cairoFace_) cairo_font_face_destroy(cairoFace_);
}

// Every code point asked for is cached, misses included, so FreeType is queried once per code
// point; the returned reference stays valid because unordered_map nodes do not move on rehash.
// Code points below 0x20 get index 0 and advance 0 without a query.
const FreeTypeFace::Glyph& FreeTypeFace::glyph(std::uint32_t codepoint) const {
    auto found = glyphs_.find(codepoint);
    if (found != glyphs_.end()) return found->second;
    Glyph g = {0, 0.0f};
    if (codepoint >= 0x20) {
        g.index = FT_Get_Char_Index(face_, codepoint);
        FT_Fixed units = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, scaled here to a size of 1; on failure
        // the advance stays 0.
        if (FT_Get_Advance(face_, g.index, FT_LOAD_NO_SCALE, &units) == 0)
            g.advance = static_cast<float>(units) * unitScale_;
    }
    return glyphs_.emplace(codepoint, g).first->second;
}

bool FreeTypeFace::hasGlyph(std::uint32_t codepoint) const {
    // Control characters count as present; for the rest, glyph index 0 is FreeType's missing
    // glyph.
    return codepoint < 0x20 || glyph(codepoint).index != 0;
}

float FreeTypeFace::advance(std::uint32_t codepoint) const {
    return glyph(codepoint).advance;
}

unsigned long FreeTypeFace::glyphIndex(std::uint32_t codepoint) const {
    return glyph(codepoint).index;
}

}  // namespace vg
