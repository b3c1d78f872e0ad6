#pragma once
// Glyphs from FreeType, fonts found through fontconfig by the installed family that stands for the
// requested name (installedFontFor). When even that is missing, a Japanese sans-serif font.
#include <memory>

#include "paint/glyph_source.h"

class FreeTypeGlyphSource : public GlyphSource {
public:
    FreeTypeGlyphSource();
    ~FreeTypeGlyphSource() override;
    FreeTypeGlyphSource(const FreeTypeGlyphSource&) = delete;
    FreeTypeGlyphSource& operator=(const FreeTypeGlyphSource&) = delete;

    // Nothing when FreeType cannot start or no font file at all can be found.
    std::unique_ptr<GlyphFont> createFont(const FontRequest& request) override;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The process-wide source.
GlyphSource& systemGlyphSource();
