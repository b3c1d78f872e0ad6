/*
 * Times renderText on one fixed block of vertical antialiased text; both benchmarks run the same
 * helper and differ only in the face name they pass.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/density_plane.h"
#include "core/text_codec.h"
#include "paint/text_render.h"
#include "platform/freetype_glyph_source.h"

// A speech balloon's worth of vertical Japanese, written with a font and with its vertical variant
// (upright glyphs in their vertical forms).

namespace {

void writeVertical(benchmark::State& state, const char* face)
{
    // Declared before font, so it is destroyed after it.
    FreeTypeGlyphSource source;
    TextSettings s;
    // A name too long for faceName is cut, and the result stays terminated.
    std::snprintf(s.faceName, sizeof s.faceName, "%s", face);
    s.size = 24;
    s.flags = kTextVertical | kTextAntialias;
    std::unique_ptr<GlyphFont> font = createFont(s, source);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    std::string text;
    for (int i = 0; i < 10; ++i) text += utf8ToCp932("「ちょっと待って、それは本当？」ーーABC123。\r");
    DensityPlane plane;
    if (!plane.create(800, 800)) return;
    for (auto _ : state) {
        // Clearing is inside the timed loop, so its cost counts in the result.
        plane.clear();
        benchmark::DoNotOptimize(renderText(plane, 760, 10, text, *font, s));
    }
    // Items are CP932 bytes, not characters: 19 two-byte and 7 one-byte characters make 45 per
    // copy, 450 per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}

void turnedGlyphs(benchmark::State& state)
{
    writeVertical(state, "IPAGothic");
}
BENCHMARK(turnedGlyphs);

void uprightVerticalForms(benchmark::State& state)
{
    writeVertical(state, "@IPAGothic");
}
BENCHMARK(uprightVerticalForms);

}  // namespace
