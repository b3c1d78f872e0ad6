// The steps the area and text tools repeat while the pointer moves: one move of a floating
// selection, one text preview update.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/document.h"
#include "core/text_codec.h"
#include "paint/area_ops.h"
#include "paint/text_placement.h"
#include "platform/freetype_glyph_source.h"

namespace {

void fillPattern(DensityPlane& p)
{
    for (int y = 0; y < p.height; ++y) std::memset(p.row(y), (y * 37) & 0xFF, size_t(p.stride));
}

// One drag step of a 2000 x 2000 floating selection on a 9000 x 9000 layer, blending and opaque.
void BM_FloatingSelectionMoveStep(benchmark::State& state)
{
    static Document doc;
    if (doc.width != 9000 && (!doc.create(9000, 9000, true))) {
        state.SkipWithError("no memory for the document");
        return;
    }
    fillPattern(doc.current->plane);
    AreaSelection sel;
    sel.choose(doc, Rect{1000, 1000, 2000, 2000});
    sel.lift(doc, state.range(0) != 0, false);
    int step = 0;
    for (auto _ : state) {
        ++step;
        const Rect r = sel.moveTo(doc, step % 97, (step * 3) % 89);
        benchmark::DoNotOptimize(r);
    }
    sel.cancel(doc);
    state.SetItemsProcessed(state.iterations() * 2000 * 2000);
}
BENCHMARK(BM_FloatingSelectionMoveStep)->Arg(1)->Arg(0)->ArgName("blend")->Unit(benchmark::kMicrosecond);

// A preview update of 40 characters at size 72: the old preview is removed and the text rendered anew.
void BM_TextPreviewUpdate(benchmark::State& state)
{
    Document doc;
    if (!doc.create(2000, 1000, true)) {
        state.SkipWithError("no memory for the document");
        return;
    }
    TextSettings settings;
    settings.size = 72;
    settings.flags = int(state.range(0)) ? kTextAntialias : 0;
    std::unique_ptr<GlyphFont> font = createFont(settings, systemGlyphSource());
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    // Twenty kana and kanji, then twenty Latin letters and digits.
    const std::string text = utf8ToCp932("あいうえおかきくけこ線画文字表示動画色太字縦書Linetta 2024 text");
    TextPlacement placement;
    placement.begin(doc);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 50;
        const Rect r = placement.preview(doc, 10 + x, 10, text, font.get(), settings);
        benchmark::DoNotOptimize(r);
    }
    placement.finish(doc, 0, 0, text, nullptr, settings);
}
BENCHMARK(BM_TextPreviewUpdate)->Arg(0)->Arg(1)->ArgName("antialias")->Unit(benchmark::kMicrosecond);

}  // namespace
