#pragma once
// The display composite of the layers below the current one, kept while one free-hand stroke runs.
// The display blend rounds once per layer, so the picture after paper and the lower layers is an
// exact intermediate: a rectangle can start from it and blend only the current layer and those
// above, giving the same bytes as composeDisplay. It is made tile by tile (the 64 x 64 grid of
// TileOccupancy) the first time a rectangle reaches a tile, so starting costs nothing on any size.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/compose.h"
#include "core/rect.h"

class Document;
class Layer;

class LowerComposite {
public:
    // Rebuilds rect of doc.composite exactly as composeDisplay(doc, rect, params) does. The kept
    // tiles are dropped first when the lower passes, the paper, the current layer or the document
    // differ from those they were made with. Pass sources (animation edit mode), the grid and a
    // tile that cannot be allocated go through composeDisplay, and nothing is kept.
    void compose(Document& doc, const Rect& rect, const DisplayParams& params);
    // Forgets every tile: the lower layers' pixels may have changed.
    void drop();
    int tilesHeld() const { return held_; }

private:
    bool sameSource(const Document& doc, uint32_t background, const BlendPass* below, int count) const;
    const uint32_t* tile(int32_t column, int32_t row);

    const Document* doc_ = nullptr;
    const Layer* current_ = nullptr;
    uint32_t background_ = 0;
    std::vector<BlendPass> below_;  // valid passes only: planes of the document's size
    int32_t width_ = 0, height_ = 0, columns_ = 0;
    std::vector<std::unique_ptr<uint32_t[]>> tiles_;  // row by row, TileSize pixels a row
    int held_ = 0;
};
