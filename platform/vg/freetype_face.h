#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "platform/vg/vg_context.h"

namespace vg {

// A FreeType face over font data in memory (not copied), with the Cairo font face that draws it.
// Sizes are the height from descender to ascender.
class FreeTypeFace : public FontFace {
public:
    static std::unique_ptr<FreeTypeFace> create(const unsigned char* data, std::size_t size);
    ~FreeTypeFace() override;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool hasGlyph(std::uint32_t codepoint) const override;
    float advance(std::uint32_t codepoint) const override;
    float ascender() const override { return ascender_; }
    float descender() const override { return descender_; }
    float lineHeight() const override { return lineHeight_; }

    unsigned long glyphIndex(std::uint32_t codepoint) const;
    // Cairo's font size (the em size) for a size from descender to ascender.
    double emSize(float size) const { return size * emPerSize_; }
    cairo_font_face_t* cairoFace() const { return cairoFace_; }

private:
    FreeTypeFace() = default;

    struct Glyph {
        unsigned long index;
        float advance;
    };
    const Glyph& glyph(std::uint32_t codepoint) const;

    FT_Face face_ = nullptr;
    cairo_font_face_t* cairoFace_ = nullptr;
    float unitScale_ = 0;  // font units to a size of 1
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    double emPerSize_ = 1;
    mutable std::unordered_map<std::uint32_t, Glyph> glyphs_;
};

}  // namespace vg
