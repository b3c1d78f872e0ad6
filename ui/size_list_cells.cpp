/*
 * Draws the brush size list as a grid of boxed cells straight into a 32-bit pixel array and finds
 * the item under a point. paintSizeGrid clears the array and walks the visible cells, and
 * paintCell draws each box and its numbers from small bitmap glyphs. Painting and hit testing
 * number items alike, row by row from firstRow, so a change to one must be made in the other.
 */
#include "ui/size_list_cells.h"

#include <algorithm>

#include "settings/size_list.h"

namespace {
constexpr uint32_t kBoxFill = 0xe8e8fc;
constexpr uint32_t kPressedLight = 0xfce1a6;
constexpr uint32_t kSizeColour = 0x000000;
constexpr uint32_t kDensityColour = 0x3c00ff;
constexpr int kGlyphPoint = 10, kGlyphDensity = 11;
// One byte per glyph row, with bit 0x20 as the leftmost of six columns. Entries 0 to 9 are indexed
// directly by digit value.
constexpr uint8_t kGlyphs[12][8] = {
    {14, 17, 17, 17, 17, 17, 17, 14}, {4, 12, 4, 4, 4, 4, 4, 4},    {14, 17, 17, 2, 4, 8, 16, 31},
    {14, 17, 17, 6, 1, 17, 17, 14},   {6, 6, 10, 10, 18, 31, 2, 2}, {30, 16, 16, 30, 17, 1, 17, 14},
    {14, 17, 16, 30, 17, 17, 17, 14}, {31, 17, 2, 2, 4, 4, 4, 4},   {14, 17, 17, 14, 17, 17, 17, 14},
    {14, 17, 17, 17, 15, 1, 17, 14},  {0, 0, 0, 0, 0, 0, 0, 4},     {4, 4, 10, 10, 14, 17, 17, 17},
};

// Every drawing call ends in put, which drops pixels outside the array, so callers may draw partly
// visible cells. The stride counts pixels, not bytes.
struct Target {
    uint32_t* px;
    int stride, w, h;
    void put(int x, int y, uint32_t c) const
    {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<ptrdiff_t>(y) * stride + x] = 0xff000000u | c;
    }
    void fill(int x, int y, int cw, int ch, uint32_t c) const
    {
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) put(x + i, y + j, c);
    }
    void frame(int x, int y, int cw, int ch, uint32_t c) const
    {
        fill(x, y, cw, 1, c);
        fill(x, y + ch - 1, cw, 1, c);
        fill(x, y, 1, ch, c);
        fill(x + cw - 1, y, 1, ch, c);
    }
    void glyph(int g, int x, int y, uint32_t c) const
    {
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 6; ++col)
                if (kGlyphs[g][row] & (0x20 >> col)) put(x + col, y + row, c);
    }
};

// The two-colour box: one colour on the top and left edges, the other inside.
void twoColourBox(const Target& t, int x, int y, int w, int h, uint32_t edge, uint32_t inside)
{
    t.fill(x, y, w, h, inside);
    t.fill(x, y, w, 1, edge);
    t.fill(x, y, 1, h, edge);
}

// The position is where the numbers start; the 40 x 26 frame begins 5 pixels left of it and 4
// above.
void paintCell(const Target& t, SizeListItem item, int a, int top, bool pressed)
{
    t.frame(a - 5, top - 4, 40, 26, 0x000000);
    if (pressed)
        twoColourBox(t, a - 4, top - 3, 38, 24, kBoxFill, kPressedLight);
    else
        t.fill(a - 4, top - 3, 38, 24, kBoxFill);
    if (sizeItemHasDiameter(item)) {
        const int s = sizeItemDiameter(item);
        // Diameters are stored in tenths and drawn from the right: 125 shows as 12.5. The digit
        // before the point is drawn even when zero, so 5 shows as 0.5.
        t.glyph(s % 10, a + 24, top, kSizeColour);
        t.glyph(kGlyphPoint, a + 18, top, kSizeColour);
        t.glyph(s / 10 % 10, a + 12, top, kSizeColour);
        if (s >= 100) t.glyph(s / 100 % 10, a + 6, top, kSizeColour);
        if (s >= 1000) t.glyph(s / 1000 % 10, a, top, kSizeColour);
    }
    if (sizeItemHasDensity(item)) {
        const int d = sizeItemDensity(item);
        const int y = top + 11;
        t.glyph(kGlyphDensity, a, y, kDensityColour);
        // Densities are whole numbers aligned right, with leading zeros left out.
        t.glyph(d % 10, a + 24, y, kDensityColour);
        if (d > 9) t.glyph(d / 10 % 10, a + 18, y, kDensityColour);
        if (d >= 100) t.glyph(d / 100 % 10, a + 12, y, kDensityColour);
    }
}
}  // namespace

// One pixel is set aside before dividing. The minimum of 1 keeps a very narrow window showing a
// column.
int SizeGrid::columnsFor(int clientWidth)
{
    return std::max(1, (clientWidth - 1) / kSizeCellWidth);
}

int SizeGrid::hitTest(int x, int y, int count) const
{
    if (x < 0 || y < 0) return -1;
    const int column = x / kSizeCellWidth;
    // Without this test, a click right of the last column would select an item from the next row.
    if (column >= columns) return -1;
    // With 3 columns and firstRow 2, the second cell of the second visible row is 1 + 3 * (2 + 1)
    // = 10.
    const int index = column + columns * (firstRow + y / kSizeCellHeight);
    return index < count ? index : -1;
}

void paintSizeGrid(uint32_t* pixels, int stride, int w, int h, const SizeList& list, const SizeGrid& grid,
                   int pressed)
{
    const Target t{pixels, stride, w, h};
    t.fill(0, 0, w, h, kSizeListBackground);
    // The extra row covers a partly visible one at the bottom.
    const int rows = h / kSizeCellHeight + 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const int index = (grid.firstRow + row) * grid.columns + column;
            if (index >= list.count()) return;
            // The offsets 5 and 4 cancel those in paintCell, so the first frame starts at (0, 0).
            paintCell(t, list.item(index), 5 + kSizeCellWidth * column, 4 + kSizeCellHeight * row,
                      index == pressed);
        }
    }
}
