#pragma once
// The work planes of a stroke, made ready tile by tile. A stroke needs the stroke plane cleared and
// the layer copied into the backup plane, but only where it draws: the first time a rectangle
// reaches a 64 x 64 tile, that tile of the stroke plane is cleared and that tile of the layer is
// copied into the backup. Beginning a stroke therefore costs the same on every canvas size, and the
// layer, the stroke plane and the undo record read from the backup are exactly what clearing and
// copying the whole planes up front would give inside every tile the stroke reached.
#include <cstdint>
#include <vector>

#include "core/density_plane.h"
#include "core/rect.h"

class StrokeTiles {
public:
    static constexpr int32_t kTileSize = 64;  // a multiple of 4, so aligned rectangles stay in it

    // Starts over for a stroke on layer; stroke may be null (the one-pixel line needs only the
    // backup). The planes must have the layer's size. Nothing is touched yet.
    void reset(const DensityPlane& layer, DensityPlane* stroke, DensityPlane& backup);
    // Makes every tile under r ready (r in pixels, clipped to the plane, widened to whole 4-byte
    // groups as the aligned operations widen it).
    void prepare(const Rect& r);
    bool ready(int32_t x, int32_t y) const;

private:
    void prepareTile(int32_t tx, int32_t ty);

    const DensityPlane* layer_ = nullptr;
    DensityPlane* stroke_ = nullptr;
    DensityPlane* backup_ = nullptr;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<uint8_t> ready_;  // one flag a tile, row by row
};
