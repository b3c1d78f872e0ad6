/*
 * Draws the toolbar images pixel by pixel into horizontal strips held in memory. Tables of small
 * drawing functions, one table per toolbar, give the images in strip order. drawStrip fills a
 * strip with the transparent colour, then hands each function an IconCanvas that maps its local
 * coordinates to one square of the strip. The shape methods all end in dot(), which does the
 * clipping, so a drawing cannot spill into the neighbouring image. Later shapes overwrite earlier
 * ones, so the order of calls within a drawing matters.
 */
#include "ui/toolbar_art.h"

#include <cmath>
#include <iterator>
#include <cstdlib>

namespace {
// None of these equals kArtTransparent; a drawing colour that did would vanish into the button
// face.
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kPaper = 0xffffff;
constexpr uint32_t kRed = 0xd02020;
constexpr uint32_t kBlue = 0x2040c0;
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kPink = 0xf0a0c0;

// The frame goes on after the fill because it covers the outermost pixels of the same rectangle.
void sheet(IconCanvas& c, int x, int y, int w, int h)
{
    c.fill(x, y, w, h, kPaper);
    c.frame(x, y, w, h, kInk);
}
// len is the distance from tip to tail, so the shaft has len + 1 pixels. With cx 6, top 1 and len
// 10 it covers rows 1 to 11, and the barbs end at (3, 4) and (9, 4).
void arrowUp(IconCanvas& c, int cx, int top, int len, uint32_t col)
{
    c.line(cx, top, cx, top + len, col);
    c.line(cx, top, cx - 3, top + 3, col);
    c.line(cx, top, cx + 3, top + 3, col);
}
void arrowDown(IconCanvas& c, int cx, int top, int len, uint32_t col)
{
    c.line(cx, top, cx, top + len, col);
    c.line(cx, top + len, cx - 3, top + len - 3, col);
    c.line(cx, top + len, cx + 3, top + len - 3, col);
}

// Layer toolbar, 13 x 13.
const IconDrawer kLayerIcons[] = {
    [](IconCanvas& c) {  // new
        sheet(c, 1, 2, 9, 10);
        c.line(10, 0, 10, 4, kRed);
        c.line(8, 2, 12, 2, kRed);
    },
    [](IconCanvas& c) {  // duplicate
        sheet(c, 1, 1, 8, 8);
        // Drawn second, so it hides the lower right part of the first sheet and looks as if it
        // lies on top.
        sheet(c, 4, 4, 8, 8);
    },
    [](IconCanvas& c) {  // delete
        sheet(c, 1, 1, 10, 11);
        c.line(3, 3, 9, 9, kRed);
        c.line(9, 3, 3, 9, kRed);
    },
    [](IconCanvas& c) {  // merge into the layer below and keep
        arrowDown(c, 6, 0, 6, kBlue);
        sheet(c, 1, 8, 11, 4);
    },
    [](IconCanvas& c) {  // merge with the layer below
        sheet(c, 1, 1, 11, 4);
        sheet(c, 1, 8, 11, 4);
        c.line(6, 5, 6, 8, kBlue);
    },
    [](IconCanvas& c) { arrowUp(c, 6, 1, 10, kInk); },
    [](IconCanvas& c) { arrowDown(c, 6, 1, 10, kInk); },
    [](IconCanvas& c) {  // settings
        c.ellipse(2, 2, 9, 9, kInk);
        c.fill(5, 5, 3, 3, kInk);
    },
    [](IconCanvas& c) {  // menu
        // Each row starts one pixel further in and ends one earlier: row 4 spans columns 2 to 10
        // and row 7 spans 5 to 7, giving a solid triangle that points down.
        for (int i = 0; i < 4; ++i) c.line(2 + i, 4 + i, 10 - i, 4 + i, kInk);
    },
};

// Command bar, 15 x 15.
const IconDrawer kCommandIcons[] = {
    [](IconCanvas& c) {  // undo
        c.line(3, 6, 11, 6, kBlue);
        c.line(3, 6, 6, 3, kBlue);
        c.line(3, 6, 6, 9, kBlue);
        c.line(11, 6, 12, 7, kBlue);
        c.line(12, 7, 12, 11, kBlue);
    },
    [](IconCanvas& c) {  // redo
        c.line(3, 6, 11, 6, kBlue);
        c.line(11, 6, 8, 3, kBlue);
        c.line(11, 6, 8, 9, kBlue);
        c.line(3, 6, 2, 7, kBlue);
        c.line(2, 7, 2, 11, kBlue);
    },
    [](IconCanvas& c) {  // zoom in
        c.ellipse(1, 1, 10, 10, kInk);
        c.line(9, 9, 13, 13, kInk);
        c.line(4, 6, 8, 6, kRed);
        c.line(6, 4, 6, 8, kRed);
    },
    [](IconCanvas& c) {  // zoom out
        c.ellipse(1, 1, 10, 10, kInk);
        c.line(9, 9, 13, 13, kInk);
        c.line(4, 6, 8, 6, kRed);
    },
    [](IconCanvas& c) {  // layer clear
        sheet(c, 2, 2, 11, 11);
        c.fill(4, 4, 7, 7, kPink);
    },
    [](IconCanvas& c) {  // rotation reset
        c.ellipse(1, 1, 13, 13, kInk);
        c.line(7, 2, 7, 7, kRed);
    },
    [](IconCanvas& c) {  // animation edit mode
        c.frame(1, 3, 13, 9, kInk);
        // Film perforations at columns 2, 5, 8 and 11, one row inside the top and bottom edges.
        for (int x = 2; x < 14; x += 3) {
            c.dot(x, 4, kInk);
            c.dot(x, 10, kInk);
        }
        c.line(5, 5, 5, 9, kInk);
        c.line(9, 5, 9, 9, kInk);
    },
    [](IconCanvas& c) {  // mirror display
        c.line(7, 1, 7, 13, kGrey);
        // Two triangles with their tips towards the grey axis. At i = 0 each is a single pixel in
        // row 7, at columns 5 and 9; at i = 4 they are columns 1 and 13, rows 3 to 11.
        for (int i = 0; i < 5; ++i) {
            c.line(5 - i, 7 - i, 5 - i, 7 + i, kInk);
            c.line(9 + i, 7 - i, 9 + i, 7 + i, kBlue);
        }
    },
};

// Tools, 15 x 15, in button order: pen, eraser, dot line, text, image move, area move/copy, area
// erase, trimming, canvas rotation.
const IconDrawer kToolIcons[] = {
    [](IconCanvas& c) {
        c.line(3, 11, 11, 3, kInk);
        c.line(4, 12, 12, 4, kInk);
        c.line(2, 13, 3, 12, kInk);
    },
    [](IconCanvas& c) {
        // Five parallel diagonals, the first two pink. They begin on the upper left edge of the
        // body, and the first one runs along the lower left edge, so the outline has to be drawn
        // after them.
        for (int i = 0; i < 5; ++i) c.line(3 + i, 10 - i, 7 + i, 14 - i, i < 2 ? kPink : kPaper);
        c.line(3, 10, 8, 5, kInk);
        c.line(8, 5, 12, 9, kInk);
        c.line(12, 9, 7, 14, kInk);
        c.line(7, 14, 3, 10, kInk);
    },
    [](IconCanvas& c) {
        for (int i = 0; i < 6; ++i) c.dot(2 + 2 * i, 12 - 2 * i, kInk);
    },
    [](IconCanvas& c) {
        c.line(3, 2, 11, 2, kInk);
        c.line(7, 2, 7, 12, kInk);
        c.line(5, 12, 9, 12, kInk);
    },
    [](IconCanvas& c) {
        c.line(7, 1, 7, 13, kInk);
        c.line(1, 7, 13, 7, kInk);
        c.line(7, 1, 5, 3, kInk);
        c.line(7, 1, 9, 3, kInk);
        c.line(7, 13, 5, 11, kInk);
        c.line(7, 13, 9, 11, kInk);
        c.line(1, 7, 3, 5, kInk);
        c.line(1, 7, 3, 9, kInk);
        c.line(13, 7, 11, 5, kInk);
        c.line(13, 7, 11, 9, kInk);
    },
    [](IconCanvas& c) {
        // The odd steps from 1 to 9 put a dot on all four corners, so the sides of the dotted
        // square meet.
        for (int i = 1; i < 10; i += 2) {
            c.dot(i, 1, kInk);
            c.dot(i, 9, kInk);
            c.dot(1, i, kInk);
            c.dot(9, i, kInk);
        }
        c.line(8, 8, 13, 13, kBlue);
        c.line(13, 13, 13, 10, kBlue);
        c.line(13, 13, 10, 13, kBlue);
    },
    [](IconCanvas& c) {
        for (int i = 1; i < 14; i += 2) {
            c.dot(i, 1, kInk);
            c.dot(i, 13, kInk);
            c.dot(1, i, kInk);
            c.dot(13, i, kInk);
        }
        c.line(4, 4, 10, 10, kRed);
        c.line(10, 4, 4, 10, kRed);
    },
    [](IconCanvas& c) {
        // Two overlapping corner pieces. Each line runs three pixels past the crossing, which
        // gives the look of a cropping frame.
        c.line(3, 0, 3, 11, kInk);
        c.line(0, 3, 11, 3, kInk);
        c.line(11, 3, 11, 14, kInk);
        c.line(3, 11, 14, 11, kInk);
    },
    [](IconCanvas& c) {
        c.ellipse(2, 2, 11, 11, kInk);
        // Painting with the transparent colour cuts a gap in the circle. It must come after the
        // ellipse and before the red arrowhead, which lies inside the cleared area.
        c.fill(9, 0, 6, 5, kArtTransparent);
        c.line(10, 3, 13, 3, kRed);
        c.line(10, 3, 10, 0, kRed);
    },
};

// Draw types, 12 x 12, in draw type order.
const IconDrawer kDrawTypeIcons[] = {
    [](IconCanvas& c) {
        // One wave around row 6. The rounded offset stays between -3 and 3, so the dots stay in
        // rows 3 to 9; at x = 2 the offset is 3 and the dot lands in row 9.
        for (int x = 1; x < 11; ++x)
            c.dot(x, 6 + static_cast<int>(std::lround(3.0 * std::sin(x * 0.8))), kInk);
    },
    [](IconCanvas& c) { c.line(1, 10, 10, 1, kInk); },
    [](IconCanvas& c) { c.frame(1, 2, 10, 8, kInk); },
    [](IconCanvas& c) { c.ellipse(1, 1, 10, 10, kInk); },
    [](IconCanvas& c) {
        c.line(1, 10, 4, 2, kInk);
        c.line(4, 2, 7, 8, kInk);
        c.line(7, 8, 10, 1, kInk);
    },
    [](IconCanvas& c) {
        // Rays from the centre in point symmetry: the end (i, 0) is matched by (11 - i, 11), for i
        // = 0, 3, 6 and 9.
        for (int i = 0; i < 12; i += 3) {
            c.line(5, 5, i, 0, kInk);
            c.line(6, 6, 11 - i, 11, kInk);
        }
    },
    [](IconCanvas& c) {
        c.line(1, 10, 3, 4, kInk);
        c.line(3, 4, 6, 2, kInk);
        c.line(6, 2, 10, 3, kInk);
        // These two dots stand apart from the curve, whereas the next image has its dots on the
        // corners of the line.
        c.dot(1, 1, kRed);
        c.dot(10, 10, kRed);
    },
    [](IconCanvas& c) {
        c.line(1, 9, 3, 3, kInk);
        c.line(3, 3, 5, 8, kInk);
        c.line(5, 8, 8, 9, kInk);
        c.line(8, 9, 10, 2, kInk);
        c.dot(3, 3, kRed);
        c.dot(8, 9, kRed);
    },
    [](IconCanvas& c) {
        // Fill before frame, since the blue covers the same rectangle as the outline.
        c.fill(2, 4, 8, 7, kBlue);
        c.frame(2, 4, 8, 7, kInk);
        c.line(4, 1, 7, 1, kInk);
    },
    [](IconCanvas& c) {  // enclose and fill: a filled square inside a dotted loop
        c.fill(4, 4, 4, 4, kBlue);
        c.frame(4, 4, 4, 4, kInk);
        for (int i = 0; i < 11; i += 2) {
            c.dot(i, 0, kRed);
            c.dot(i, 11, kRed);
            c.dot(0, i, kRed);
            c.dot(11, i, kRed);
        }
    },
    [](IconCanvas& c) {  // lasso fill: a filled loose loop
        c.ellipse(1, 2, 10, 8, kInk);
        c.fill(3, 4, 6, 5, kBlue);
        c.line(6, 10, 8, 11, kInk);
    },
};
}  // namespace

// Clips against the image, not the strip: an x of side_ would otherwise land in the next image's
// first column. In a strip of nine images of 15, the third has left_ 30, so dot(4, 3) writes index
// 3 * 135 + 34 = 439.
void IconCanvas::dot(int x, int y, uint32_t c)
{
    if (x < 0 || y < 0 || x >= side_ || y >= side_) return;
    strip_[static_cast<size_t>(y) * static_cast<size_t>(stripWidth_) + static_cast<size_t>(left_ + x)] = c;
}

// Bresenham's algorithm for any direction. err tracks the distance from the ideal line, and both
// tests use the same e2, so one pass may step in x, in y or in both. From (0, 0) to (3, 1) it sets
// (0, 0), (1, 0), (2, 1) and (3, 1).
void IconCanvas::line(int x1, int y1, int x2, int y2, uint32_t c)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx - dy;
    for (;;) {
        dot(x1, y1, c);
        // Tested after the dot, so the end point is drawn and a line of zero length gives one
        // pixel.
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x1 += sx;
        }
        if (e2 < dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// The far edges lie at x + w - 1 and y + h - 1 because line() includes its end points. w and h
// must be at least 1, or the far edge would fall outside the near one.
void IconCanvas::frame(int x, int y, int w, int h, uint32_t c)
{
    line(x, y, x + w - 1, y, c);
    line(x, y + h - 1, x + w - 1, y + h - 1, c);
    line(x, y, x, y + h - 1, c);
    line(x + w - 1, y, x + w - 1, y + h - 1, c);
}

// Covers columns x to x + w - 1 and rows y to y + h - 1; a width or height of 0 draws nothing.
void IconCanvas::fill(int x, int y, int w, int h, uint32_t c)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) dot(x + i, y + j, c);
}

void IconCanvas::ellipse(int x, int y, int w, int h, uint32_t c)
{
    // Centre and radii are measured between pixel centres, so the outline touches both edges of
    // the rectangle. For x = 2 and w = 9 the centre is 6 and the radius 4, giving columns 2 to 10;
    // an even width puts the centre on a half.
    const double cx = x + (w - 1) / 2.0, cy = y + (h - 1) / 2.0, rx = (w - 1) / 2.0, ry = (h - 1) / 2.0;
    // Plots 64 separate points without joining them. At the radius of 6 used for the largest icons
    // they are about 0.6 pixels apart; a much larger ellipse would show gaps.
    for (int a = 0; a < 64; ++a) {
        const double t = a * 6.283185307179586 / 64;
        dot(static_cast<int>(std::lround(cx + rx * std::cos(t))),
            static_cast<int>(std::lround(cy + ry * std::sin(t))), c);
    }
}

std::vector<uint32_t> drawStrip(const IconDrawer* drawers, int count, int side)
{
    // Rows run across the whole strip, not image by image. Nine images of 13 give rows of 117
    // pixels and 1521 pixels in all. Whatever a drawer leaves untouched stays transparent.
    std::vector<uint32_t> strip(
        static_cast<size_t>(count) * static_cast<size_t>(side) * static_cast<size_t>(side), kArtTransparent);
    for (int i = 0; i < count; ++i) {
        // The canvas keeps a reference to strip, so the vector must not be replaced while drawers
        // run. Image i starts at column i * side.
        IconCanvas c(strip, count * side, i * side, side);
        drawers[i](c);
    }
    return strip;
}

std::vector<uint32_t> layerToolbarArt()
{
    // The count is written by hand and must match the table: too large reads past its end, too
    // small drops the last images. The same holds for the command and tool strips.
    return drawStrip(kLayerIcons, 9, 13);
}
std::vector<uint32_t> commandToolbarArt()
{
    return drawStrip(kCommandIcons, 8, 15);
}
std::vector<uint32_t> toolToolbarArt()
{
    return drawStrip(kToolIcons, 9, 15);
}
std::vector<uint32_t> drawTypeToolbarArt()
{
    // Here the count comes from the table itself, so a new entry widens the strip without a change
    // on this line.
    return drawStrip(kDrawTypeIcons, static_cast<int>(std::size(kDrawTypeIcons)), 12);
}
