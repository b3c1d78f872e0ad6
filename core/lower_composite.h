#pragma once
// The display composite of the layers below the current one, kept while one free-hand stroke runs.
// The display blend rounds once per layer, so the picture after paper and the lower layers is an
// exact intermediate: a rectangle can start from it and blend only the current layer and those
// above, giving the same bytes as composeDisplay. It is made tile by tile (the 64 x 64 grid of
// TileOccupancy) the first time a rectangle reaches a tile, so starting costs nothing on any size.
//
// Beside it each tile remembers the current layer's densities the composite was last made with.
// During a stroke only that layer changes, and only at some pixels of each sample's rectangle (the
// leading edge and the soft rim of the dab), so a rectangle recomposites just the pixels whose
// density differs from the remembered one; the others already show what a full compose would give.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compose.h"
#include "core/rect.h"
#include "core/tile_occupancy.h"

class Document;
class Layer;

class LowerComposite {
public:
    // Rebuilds rect of doc.composite exactly as composeDisplay(doc, rect, params) does, provided
    // that since the previous call only the current layer's pixels changed and nothing else wrote
    // the composite (a pixel whose density is unchanged is left as it is). The kept tiles are
    // dropped first when the lower passes, the paper, the current layer or the document differ from
    // those they were made with; the remembered densities are forgotten when the passes from the
    // current layer up or the composite's memory differ. Pass sources (animation edit mode), the
    // grid and a tile that cannot be allocated go through composeDisplay, and nothing is kept.
    void compose(Document& doc, const Rect& rect, const DisplayParams& params);
    // Forgets every tile: the lower layers' pixels may have changed.
    void drop();
    int tilesHeld() const { return held_; }
    // How many pixels the last compose blended from the current layer up.
    int64_t pixelsBlended() const { return blended_; }

private:
    static constexpr int32_t kTile = TileOccupancy::TileSize;
    struct Tile {
        uint32_t lower[kTile * kTile];  // paper and lower layers, row by row
        uint8_t shown[kTile * kTile];   // the current layer's densities the composite shows
        uint64_t known[kTile];          // bit x of row y: shown and the composite hold that pixel
    };
    // The passes that take part in one tile.
    struct TilePasses;

    bool sameSource(const Document& doc, uint32_t background, const BlendPass* below, int count) const;
    bool sameAbove(const BlendPass* above, int count) const;
    // Starts over for doc with these lower passes: no tiles, nothing remembered.
    void adopt(const Document& doc, uint32_t background, const BlendPass* below, int count);
    void forgetShown();
    Tile* tile(int32_t column, int32_t row);
    void fillLower(Tile& t, int32_t column, int32_t row) const;
    // The passes that may hold ink in the tile; one without ink leaves every pixel as it is.
    static void passesWithInk(const std::vector<BlendPass>& passes, int32_t column, int32_t row,
                              TilePasses& out);
    // The pixels of rect (inside the tile) whose density changed or is not known, recomposited.
    void refreshTile(Image32& target, Tile& t, int32_t column, int32_t row, const Rect& rect);
    // The plain way: rect copied from the tile, then every pass from the current layer up.
    void copyLower(Image32& target, const Tile& t, int32_t column, int32_t row, const Rect& rect) const;

    const Document* doc_ = nullptr;
    const Layer* current_ = nullptr;
    const uint32_t* composite_ = nullptr;  // the pixels the remembered densities were shown in
    uint32_t background_ = 0;
    std::vector<BlendPass> below_;           // valid passes only: planes of the document's size
    std::vector<BlendPass> above_;           // the same from the current layer up
    const DensityPlane* tracked_ = nullptr;  // the current layer's plane, null when it has none
    int32_t width_ = 0, height_ = 0, columns_ = 0;
    std::vector<std::unique_ptr<Tile>> tiles_;  // row by row
    int held_ = 0;
    int64_t blended_ = 0;
};
