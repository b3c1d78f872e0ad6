/*
 * Keeps one flag per tile so that backup copying and stroke clearing happen once, on first
 * contact. reset binds the planes and drops all flags; prepare must then run on a rectangle before
 * the layer is changed there, or the backup would take the altered pixels.
 */
#include "paint/stroke_tiles.h"

#include <algorithm>
#include <cstring>

void StrokeTiles::reset(const DensityPlane& layer, DensityPlane* stroke, DensityPlane& backup)
{
    layer_ = &layer;
    stroke_ = stroke;
    backup_ = &backup;
    // Columns span the stride rather than the width, so row padding is covered too. Both counts
    // round up: height 100 gives 2 rows.
    columns_ = (layer.stride + kTileSize - 1) / kTileSize;
    rows_ = (layer.height + kTileSize - 1) / kTileSize;
    ready_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
}

void StrokeTiles::prepare(const Rect& r)
{
    if (!layer_ || r.isEmpty()) return;
    // x = 5, w = 6 widens to 4..12, the end being exclusive.
    const int32_t left = std::max(r.x, 0) & ~3;
    const int32_t right = std::min((r.x + r.w + 3) & ~3, layer_->stride);
    const int32_t top = std::max(r.y, 0);
    const int32_t bottom = std::min(r.y + r.h, layer_->height);
    if (left >= right || top >= bottom) return;
    for (int32_t ty = top / kTileSize; ty <= (bottom - 1) / kTileSize; ++ty)
        for (int32_t tx = left / kTileSize; tx <= (right - 1) / kTileSize; ++tx) prepareTile(tx, ty);
}

void StrokeTiles::prepareTile(int32_t tx, int32_t ty)
{
    uint8_t& flag = ready_[static_cast<size_t>(ty) * static_cast<size_t>(columns_) + static_cast<size_t>(tx)];
    // Copying again would overwrite the saved pixels with ones already drawn on.
    if (flag) return;
    flag = 1;
    const int32_t x = tx * kTileSize;
    // The last column may be narrower: at stride 200, tile 3 starts at 192 and has 8 bytes.
    const size_t bytes = static_cast<size_t>(std::min(kTileSize, layer_->stride - x));
    const int32_t yEnd = std::min((ty + 1) * kTileSize, layer_->height);
    for (int32_t y = ty * kTileSize; y < yEnd; ++y) {
        if (stroke_) std::memset(stroke_->row(y) + x, 0, bytes);
        // Read where the ink lies: a packed layer stays packed until the stroke writes the tile.
        layer_->readSpan(y, x, static_cast<int32_t>(bytes), backup_->row(y) + x);
    }
}

bool StrokeTiles::ready(int32_t x, int32_t y) const
{
    if (!layer_ || x < 0 || y < 0 || x >= layer_->stride || y >= layer_->height) return false;
    return ready_[static_cast<size_t>(y / kTileSize) * static_cast<size_t>(columns_) +
                  static_cast<size_t>(x / kTileSize)] != 0;
}
