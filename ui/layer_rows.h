#pragma once
// The rows of the layer list: geometry, hit tests and drawing. One row per layer, 35 pixels high,
// index 0 (the top layer) at the top; positions below are relative to the row's top-left corner.
#include <cstdint>

#include "core/image32.h"
#include "platform/win_types.h"

class Document;
struct Layer;

constexpr int kLayerRowHeight = 35;
constexpr int kLayerRowWidth = 162;
constexpr uint32_t kLayerListBackground = 0x808080;  // below the last row
constexpr const char* kLayerListFace = "ＭＳ Ｐゴシック";
constexpr int kLayerListFontHeight = 12;

bool inVisibilityBox(int x, int yInRow);
bool inOpacityBar(int x, int yInRow);
// The opacity 0..128 an opacity-bar press or drag at x sets.
int opacityAtX(int x);
// Thumbnail size of a w x h plane fitted into 29 x 29 keeping its proportions.
void thumbnailSize(int32_t w, int32_t h, int32_t& tw, int32_t& th);

// Draws rows into a memory surface. Keeps the font and the thumbnail scratch image.
class LayerRowPainter {
public:
    LayerRowPainter() = default;
    ~LayerRowPainter();
    LayerRowPainter(const LayerRowPainter&) = delete;
    LayerRowPainter& operator=(const LayerRowPainter&) = delete;

    // One row with its top at y (thumbnail and/or text part).
    void paintRow(SurfaceHandle s, int y, const Layer& layer, bool current, uint32_t imageBackground,
                  bool thumbnail = true, bool text = true);
    // The rows first..first + visible of the document from y = 0, grey below the last one.
    void paintList(SurfaceHandle s, int width, int height, const Document& doc, int first,
                   uint32_t imageBackground);

private:
    FontHandle font_ = nullptr;
    Image32 thumb_;
    void paintThumbnail(SurfaceHandle s, int y, const Layer& layer, uint32_t fill, uint32_t imageBackground);
    void paintText(SurfaceHandle s, int y, const Layer& layer, bool current, uint32_t fill);
};
