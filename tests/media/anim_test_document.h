#pragma once
// A small line-art animation for the output tests, and the frames it should give, worked out
// here from the densities (the union with the background, then the colour ramp).
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/document.h"
#include "core/union_table.h"

// Bottom to top: a frame below every background (drawn over nothing), a background grid, a layer
// not shown in animation, then `frames - 1` frames with a soft disc that moves and a stroke.
// The canvas has odd sides, so video pads it.
inline void makeAnimation(Document& doc, int frames, int w = 121, int h = 67)
{
    doc.create(w, h, false);
    auto disc = [&](Layer* l, double cx, double cy, double r) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double d = std::hypot(x - cx, y - cy) - r;
                const int v = d <= -1.5 ? 255 : d >= 1.5 ? 0 : int(255 * (1.5 - d) / 3);
                if (v > l->plane.row(y)[x]) l->plane.row(y)[x] = uint8_t(v);
            }
    };
    Layer* first = doc.appendLayer(false);
    disc(first, 20, 20, 8);
    Layer* grid = doc.appendLayer(false);
    grid->setRole(LayerRoleBackground);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grid->plane.row(y)[x] = (x % 30 == 0 || y % 30 == 0) ? 100 : 0;
    Layer* hidden = doc.appendLayer(false);
    hidden->setRole(LayerRoleHidden);
    disc(hidden, 60, 30, 20);
    for (int i = 1; i < frames; ++i) {
        Layer* l = doc.appendLayer(false);
        disc(l, 15 + 12 * i, 35 + 10 * std::sin(i), 9);
        for (int k = 0; k < 40; ++k) disc(l, 70 + k * 0.8, 10 + k * 0.5 + i, 1.2);
    }
}

// Frame n (0 = the bottom frame) of makeAnimation as RGB bytes, padded to padW x padH with the
// paper colour.
inline std::vector<uint8_t> expectedRgb(const Document& doc, int n, uint32_t ink, uint32_t paper, int padW,
                                        int padH)
{
    const Layer* frame = doc.layers[n == 0 ? 0 : size_t(n) + 2].get();
    const Layer* background = n == 0 ? nullptr : doc.layers[1].get();
    std::vector<uint8_t> out(size_t(padW) * size_t(padH) * 3);
    for (int y = 0; y < padH; ++y)
        for (int x = 0; x < padW; ++x) {
            int d = 0;
            if (x < doc.width && y < doc.height)
                d = UnionTable::at(frame->plane.row(y)[x], background ? background->plane.row(y)[x] : 0);
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int p = int(paper >> shift & 0xff), i = int(ink >> shift & 0xff);
                out[(size_t(y) * size_t(padW) + size_t(x)) * 3 + size_t(c)] = uint8_t(p + d * (i - p) / 255);
            }
        }
    return out;
}

// The same frame as the density of the union (for the transparent outputs).
inline uint8_t expectedDensity(const Document& doc, int n, int x, int y)
{
    const Layer* frame = doc.layers[n == 0 ? 0 : size_t(n) + 2].get();
    return UnionTable::at(frame->plane.row(y)[x], n == 0 ? 0 : doc.layers[1]->plane.row(y)[x]);
}

// Peak signal-to-noise ratio of b against a in decibels (infinity when equal).
inline double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 0;
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) se += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    if (se == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}
