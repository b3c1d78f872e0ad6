/*
 * Draws the rows of the layer list and maps mouse positions in a row back to its controls. A row
 * is a frame around two cells that do not overlap, the thumbnail on the left and the texts and
 * controls on the right, so either can be repainted alone. Cell coordinates are relative to the
 * row's top and are moved down by its y when drawn. The hit tests repeat the frame positions as
 * plain numbers, so a change to the layout must be made in both places.
 */
#include "ui/layer_rows.h"

#include <algorithm>
#include <string>

#include "core/document.h"
#include "core/layer.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "toolkit/control_wrappers.h"

namespace {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kCurrentFill = 0xffd1c6;
constexpr uint32_t kOtherFill = 0xf8f8f8;
constexpr uint32_t kRoleBackgroundBand = 0xcddfbc;
constexpr uint32_t kRoleHiddenBand = 0xd0d0d0;
constexpr uint32_t kVisibleMark = 0x002080;
constexpr uint32_t kOpacityFill = 0x95baf3;
constexpr int kThumbSide = 29;

// The cells of a row.
constexpr WinRect kThumbCell{1, 1, 33, 34};
constexpr WinRect kTextCell{33, 1, 161, 34};
constexpr WinRect kRoleBand{36, 4, 158, 15};
constexpr WinRect kNameRect{36, 4, 158, 33};
constexpr WinRect kVisibilityFrame{36, 19, 49, 32};
constexpr WinRect kOpacityFrame{55, 23, 136, 31};
constexpr int kOpacityTextX = 140, kOpacityTextY = 20;

// The figure starts at its column; a font wider than the row was drawn for moves it left just
// enough to end inside the text cell.
int opacityTextX(SurfaceHandle s, const std::string& figure)
{
    int w = 0, h = 0;
    if (!surfaceTextExtent(s, figure.c_str(), &w, &h)) return kOpacityTextX;
    // The text cell ends at 161, so a figure up to 20 pixels wide stays at column 140, while one
    // of 26 starts at 134.
    return std::min(kOpacityTextX, kTextCell.right - 1 - w);
}

WinRect shifted(const WinRect& r, int y)
{
    return WinRect{r.left, r.top + y, r.right, r.bottom + y};
}
}  // namespace

bool inVisibilityBox(int x, int yInRow)
{
    // Accepts x 37 to 48 and y 19 to 31, which is the drawn frame without its left column.
    return x > 36 && x <= 48 && yInRow >= 19 && yInRow < 32;
}

bool inOpacityBar(int x, int yInRow)
{
    return x > 54 && x < 136 && yInRow >= 23 && yInRow <= 30;
}

int opacityAtX(int x)
{
    // Column 56 gives 0, column 95 half and column 134 the maximum. The clamp lets a drag run past
    // either end of the bar.
    return std::clamp((x - 56) * LayerOpacityMax / 78, 0, LayerOpacityMax);
}

void thumbnailSize(int32_t w, int32_t h, int32_t& tw, int32_t& th)
{
    if (w <= 0 || h <= 0) {
        tw = th = 0;
        return;
    }
    if (w >= h) {
        tw = kThumbSide;
        // The longer side becomes 29 and the other follows in proportion: 2000 x 1000 gives 29 x
        // 14. A very flat picture such as 1000 x 10 would round to 0, so one pixel is the least.
        // The 64-bit product cannot overflow.
        th = std::max<int32_t>(1, static_cast<int32_t>(int64_t{h} * kThumbSide / w));
    } else {
        th = kThumbSide;
        tw = std::max<int32_t>(1, static_cast<int32_t>(int64_t{w} * kThumbSide / h));
    }
}

LayerRowPainter::~LayerRowPainter()
{
    if (font_) deleteFont(font_);
}

void LayerRowPainter::paintThumbnail(SurfaceHandle s, int y, const Layer& layer, uint32_t fill,
                                     uint32_t imageBackground)
{
    surfaceFillRect(s, shifted(kThumbCell, y), fill);
    int32_t tw = 0, th = 0;
    thumbnailSize(layer.plane.width, layer.plane.height, tw, th);
    // The thumbnail image is kept between rows and made again only when the size changes. For an
    // empty plane or a failed allocation, just the filled cell is left.
    if (tw <= 0 || (thumb_.width != tw || thumb_.height != th)) {
        if (tw <= 0 || !thumb_.create(tw, th)) return;
    }
    thumb_.planeThumbnail(0, 0, tw, th, layer.plane, layer.colour, imageBackground);
    // Centres the image in the 32 x 33 cell: a 29 x 29 thumbnail starts at column 2 and 3 pixels
    // below the row's top. The frame drawn last lies one pixel outside it.
    const int left = kThumbCell.left + (kThumbCell.width() - tw) / 2;
    const int top = y + kThumbCell.top + (kThumbCell.height() - th) / 2;
    for (int j = 0; j < th; ++j) memorySurfacePut(s, left, top + j, tw, 1, thumb_.row(j), tw);
    surfaceFrameRect(s, WinRect{left - 1, top - 1, left + tw + 1, top + th + 1}, kBlack);
}

void LayerRowPainter::paintText(SurfaceHandle s, int y, const Layer& layer, bool current, uint32_t fill)
{
    // The font is made at the first text painted and kept for later rows; the destructor deletes
    // it.
    if (!font_) font_ = createJapaneseFont(kLayerListFontHeight, FW_NORMAL, kLayerListFace, false);
    surfaceFillRect(s, shifted(kTextCell, y), fill);
    const int role = layer.role();
    // The band lies behind the name, so it has to be filled before the text is drawn.
    if (role == LayerRoleBackground || role == LayerRoleHidden)
        surfaceFillRect(s, shifted(kRoleBand, y),
                        role == LayerRoleBackground ? kRoleBackgroundBand : kRoleHiddenBand);

    FontHandle old = surfaceSelectFont(s, font_);
    surfaceSetTextColour(s, kBlack);
    surfaceSetTransparentText(s, true);
    const std::string name = sjisToUi(layer.name);
    WinRect nr = shifted(kNameRect, y);
    surfaceDrawText(s, name.c_str(), &nr, DT_SINGLELINE | DT_NOPREFIX);
    // The current layer's name is thickened by drawing it a second time, one pixel to the right.
    if (current) {
        WinRect bold{nr.left + 1, nr.top, nr.right + 1, nr.bottom};
        surfaceDrawText(s, name.c_str(), &bold, DT_SINGLELINE | DT_NOPREFIX);
    }

    const WinRect box = shifted(kVisibilityFrame, y);
    surfaceFrameRect(s, box, kBlack);
    surfaceFillRect(s, WinRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kWhite);
    if (layer.visible()) {
        // The mark is 9 x 9 inside the 11 x 11 white area, which leaves a white margin of one
        // pixel.
        surfaceFillRect(s, WinRect{box.left + 2, box.top + 2, box.left + 11, box.top + 11}, kVisibleMark);
    } else {
        // Both end points included: the X spans the 11 x 11 inside.
        surfaceLine(s, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, kBlack);
        surfaceLine(s, box.right - 2, box.top + 1, box.left, box.bottom - 1, kBlack);
    }

    const WinRect bar = shifted(kOpacityFrame, y);
    surfaceFrameRect(s, bar, kBlack);
    if (layer.opacity > 1) {
        // The frame is 81 pixels wide, 79 of them inside, so full opacity fills it exactly and
        // half gives 39.
        const int w = layer.opacity * 79 / LayerOpacityMax;
        surfaceFillRect(s, WinRect{bar.left + 1, bar.top + 1, bar.left + 1 + w, bar.top + 7}, kOpacityFill);
    }
    const std::string percent = std::to_string(opacityToPercent(layer.opacity));
    surfaceTextOut(s, opacityTextX(s, percent), y + kOpacityTextY, percent.c_str());
    // The surface gets its former font back, so that it no longer holds font_ when the destructor
    // deletes it.
    surfaceSelectFont(s, old);
}

void LayerRowPainter::paintRow(SurfaceHandle s, int y, const Layer& layer, bool current,
                               uint32_t imageBackground, bool thumbnail, bool text)
{
    const uint32_t fill = current ? kCurrentFill : kOtherFill;
    surfaceFrameRect(s, WinRect{0, y, kLayerRowWidth, y + kLayerRowHeight}, kBlack);
    if (thumbnail) paintThumbnail(s, y, layer, fill, imageBackground);
    if (text) paintText(s, y, layer, current, fill);
}

void LayerRowPainter::paintList(SurfaceHandle s, int width, int height, const Document& doc, int first,
                                uint32_t imageBackground)
{
    int y = 0;
    // Stops at the first row that would start below the area, so a row that is partly visible is
    // still drawn. A negative first starts at layer 0.
    for (int i = std::max(0, first); i < doc.layerCount() && y < height; ++i, y += kLayerRowHeight)
        paintRow(s, y, *doc.layerAt(i), i == doc.currentIndex, imageBackground);
    // The space below the last row is filled over the full width; the strip to the right of the
    // rows then needs to reach only as far down as they do.
    if (y < height) surfaceFillRect(s, WinRect{0, y, width, height}, kLayerListBackground);
    if (width > kLayerRowWidth)
        surfaceFillRect(s, WinRect{kLayerRowWidth, 0, width, std::min(y, height)}, kLayerListBackground);
}
