/*
 * Shows the preview picture in its own window and turns mouse input into canvas jumps, preview
 * scrolling and zoom changes. The view member renders into its back buffer; onPaint copies that
 * buffer and draws the canvas outline and zoom control over it. A change to the picture therefore
 * needs a render and then an invalidate, while a moved outline needs only the invalidate. A drag
 * runs from press through onMouseMove to release under mouse capture, with drag_ naming the button
 * that started it.
 */
#include "ui/preview_window.h"

#include <string>

#include "canvas/canvas_view.h"
#include "core/document.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"

namespace {

const char* const kPreviewClass = "Preview";
constexpr int kMinTrackW = 80, kMinTrackH = 60;
constexpr uint32_t kControlBack = 0x000000, kControlFrame = 0x909090, kControlText = 0xffffff;
constexpr uint32_t kOutlineColour = 0xff0000;

// The zoom menu: the presets in order, then the two option checks.
constexpr int kPresetZooms[] = {400, 300, 200, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10};

}  // namespace

PreviewWindow::PreviewWindow(PaletteModel& model, PaletteShell& shell)
    : PaletteWindow(shell, shellCmdPreviewWindow), view(model.settings), model_(model)
{
}

PreviewWindow::~PreviewWindow()
{
    if (font_) deleteFont(font_);
}

bool PreviewWindow::create(WindowHandle owner)
{
    // The window class is registered once and shared by later instances; a failed attempt is tried
    // again on the next call.
    static bool registered = false;
    if (!registered)
        registered = registerWindowClass(kPreviewClass, nullptr, nullptr, nullptr, -1, nullptr, 0);
    if (!registered) return false;
    if (!createWindowFor(this, WS_EX_TOOLWINDOW, kPreviewClass, "ﾌﾟﾚﾋﾞｭｰ",
                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 150, 150, owner, nullptr))
        return false;
    // If this fails the window still works, as the zoom control is then drawn in the surface's
    // current font.
    font_ = createFont(13, FW_BOLD, false, false, 1, VARIABLE_PITCH, "Arial");
    return true;
}

int PreviewWindow::preFilter(unsigned message, WParam, LParam l, LResult*)
{
    return limitTrackSize(message, l, kMinTrackW, kMinTrackH);
}

// Picks up the current background setting before rendering. It can run before the window exists,
// as only the invalidate needs a handle.
void PreviewWindow::redrawAll()
{
    view.background = model_.settings.CanvasBkCol;
    view.renderAll(model_.document.composite);
    if (hwnd) invalidateRect(hwnd, nullptr, false);
}

void PreviewWindow::redrawImageRect(const Rect& image)
{
    // Nothing is rendered while the window is hidden, so the buffer falls behind until redrawAll
    // or relayout renders it whole.
    if (!hwnd || !isWindowVisible(hwnd)) return;
    const Rect r = view.renderImageRect(model_.document.composite, image);
    if (r.isEmpty()) return;
    const WinRect w{r.x, r.y, r.right(), r.bottom()};
    invalidateRect(hwnd, &w, false);
}

void PreviewWindow::relayout()
{
    if (!hwnd) return;
    WinRect c;
    getClientRect(hwnd, &c);
    view.background = model_.settings.CanvasBkCol;
    view.relayout(c.width(), c.height(), model_.document.composite);
    invalidateRect(hwnd, nullptr, false);
}

void PreviewWindow::canvasViewChanged()
{
    // The outline isn't part of the back buffer, so repainting is enough and the composite needn't
    // be sampled again.
    if (hwnd && isWindowVisible(hwnd)) invalidateRect(hwnd, nullptr, false);
}

// Gives the canvas corners as image points, in order around the edge. All four are converted
// because a turned canvas covers a tilted area that two opposite corners couldn't describe.
void PreviewWindow::canvasCorners(PreviewPoint corners[4]) const
{
    const ViewGeometry& g = model_.view.g;
    const int32_t xs[4] = {0, g.viewWidth, g.viewWidth, 0};
    const int32_t ys[4] = {0, 0, g.viewHeight, g.viewHeight};
    for (int i = 0; i < 4; ++i) {
        const ViewPoint p = g.windowToImageInt(xs[i], ys[i]);
        corners[i] = PreviewPoint{p.x, p.y};
    }
}

void PreviewWindow::paintCanvasOutline(SurfaceHandle s)
{
    const ViewGeometry& g = model_.view.g;
    if (g.viewWidth <= 0 || g.viewHeight <= 0) return;  // no canvas yet
    PreviewPoint corners[4];
    canvasCorners(corners);
    PreviewPoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = view.imageToWindow(corners[i].x, corners[i].y, model_.document.width, model_.document.height);
    for (int i = 0; i < 4; ++i) {
        const PreviewPoint& a = p[i];
        // The modulo joins the last corner to the first and closes the outline.
        const PreviewPoint& b = p[(i + 1) % 4];
        surfaceLine(s, a.x, a.y, b.x, b.y, kOutlineColour);
    }
}

void PreviewWindow::paintZoomControl(SurfaceHandle s)
{
    // The cells hang from the right edge: with a client width of 150 they start at 92, 118 and
    // 134. clickZoomControl uses the same constants, so drawing and hit areas stay aligned.
    const int x0 = view.clientW - kPreviewZoomControlW;
    const WinRect cells[3] = {{x0, 0, x0 + kPreviewZoomCellEnd, kPreviewZoomControlH},
                              {x0 + kPreviewZoomCellEnd, 0, x0 + kPreviewPlusCellEnd, kPreviewZoomControlH},
                              {x0 + kPreviewPlusCellEnd, 0, x0 + kPreviewZoomControlW, kPreviewZoomControlH}};
    const std::string texts[3] = {std::to_string(view.zoom()), "+", "-"};
    FontHandle old = font_ ? surfaceSelectFont(s, font_) : nullptr;
    surfaceSetTransparentText(s, true);
    surfaceSetTextColour(s, kControlText);
    for (int i = 0; i < 3; ++i) {
        WinRect r = cells[i];
        surfaceFillRect(s, r, kControlBack);
        surfaceFrameRect(s, r, kControlFrame);
        surfaceDrawText(s, texts[i].c_str(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The old font goes back so that font_ isn't left selected in the surface, since the
    // destructor deletes it.
    if (font_) surfaceSelectFont(s, old);
}

int PreviewWindow::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (s) {
        const Image32& b = view.buffer;
        if (b.pixels)
            surfaceBlitImage32(s, 0, 0, std::min(view.clientW, b.width), std::min(view.clientH, b.height),
                               b.pixels, b.width, b.height, 0, 0);
        else
            surfaceFillRect(s, WinRect{0, 0, view.clientW, view.clientH}, view.background);
        // The order matters: the outline goes over the picture and the zoom control over both, so
        // an outline running through that corner can't hide it.
        paintCanvasOutline(s);
        paintZoomControl(s);
    }
    endPaint(hwnd, &ps);
    return 1;
}

int PreviewWindow::onSize(unsigned type, int, int)
{
    // relayout renders everything and in fit mode overwrites the zoom setting and the scroll, so
    // it is skipped for a minimized window and for sizes passed through during start-up.
    if (type != SIZE_MINIMIZED && shell.placementDone()) relayout();
    return 1;
}

// True for the right button normally and for the left one when the swap option is set; the
// remaining button scrolls.
bool PreviewWindow::jumps(Drag button) const
{
    const bool swapped = (model_.settings.PrevFlag & kPreviewSwapButtons) != 0;
    return button == (swapped ? Drag::left : Drag::right);
}

// Moves the canvas view, not the preview's scroll, so only the outline has to be repainted here.
void PreviewWindow::jumpAt(int x, int y)
{
    const PreviewPoint p = view.windowToImage(x, y, model_.document.width, model_.document.height);
    model_.view.centreOn(p.x, p.y);
    invalidateRect(hwnd, nullptr, false);
}

void PreviewWindow::press(Drag button, int x, int y)
{
    // A second button pressed during a drag is ignored, and release ignores its button-up as well.
    if (drag_ != Drag::none) return;
    // Only the left button works the zoom control, whichever button jumps. The click returns
    // without capture or drag_, so it can't turn into a scroll or jump.
    if (button == Drag::left && x >= view.clientW - kPreviewZoomControlW && y < kPreviewZoomControlH) {
        clickZoomControl(x - (view.clientW - kPreviewZoomControlW));
        return;
    }
    setCapture(hwnd);
    drag_ = button;
    lastX_ = x;
    lastY_ = y;
    if (jumps(button)) jumpAt(x, y);
}

void PreviewWindow::release(Drag button)
{
    if (drag_ != button) return;
    // Cleared before the capture is given up, because releaseCapture makes the system report the
    // capture change to this window.
    drag_ = Drag::none;
    releaseCapture();
}

int PreviewWindow::onLButtonDown(unsigned, int x, int y)
{
    // The cast restores the sign of a 16-bit coordinate: 65531 becomes -5. Captured moves need it
    // too, since the pointer may be left of or above the client area.
    press(Drag::left, static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}

int PreviewWindow::onRButtonDown(unsigned, int x, int y)
{
    press(Drag::right, static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}

int PreviewWindow::onLButtonUp(unsigned, int, int)
{
    release(Drag::left);
    return 1;
}

int PreviewWindow::onRButtonUp(unsigned, int, int)
{
    release(Drag::right);
    return 1;
}

int PreviewWindow::onMouseMove(unsigned, int xs, int ys)
{
    if (drag_ == Drag::none) return 1;
    const int x = static_cast<int16_t>(xs), y = static_cast<int16_t>(ys);
    if (jumps(drag_)) {
        jumpAt(x, y);
        return 1;
    }
    // The offset moves against the pointer so that the picture follows it: 10 pixels to the right
    // lower scrollX by 10 and shift the image 10 to the right.
    view.scrollX += lastX_ - x;
    view.scrollY += lastY_ - y;
    view.applyLimits(model_.document.width, model_.document.height);
    // The last point advances even when the limits stopped the scroll, so the picture moves again
    // as soon as the pointer turns back.
    lastX_ = x;
    lastY_ = y;
    redrawAll();
    return 1;
}

int PreviewWindow::onCaptureChanged(WindowHandle gaining)
{
    // Losing the capture to another window ends the drag, as the button-up may then never arrive
    // here.
    if (gaining != hwnd) drag_ = Drag::none;
    return 1;
}

// The scroll limits scale with the zoom, so the offset has to be clamped again before rendering.
void PreviewWindow::zoomChanged()
{
    view.applyLimits(model_.document.width, model_.document.height);
    redrawAll();
}

// x counts from the control's left edge: 0 to 25 opens the menu, 26 to 41 zooms in and the rest
// zooms out. In fit mode stepZoom refuses and nothing is redrawn.
void PreviewWindow::clickZoomControl(int x)
{
    if (x < kPreviewZoomCellEnd) {
        zoomMenu();
        return;
    }
    if (view.stepZoom(x < kPreviewPlusCellEnd)) zoomChanged();
}

void PreviewWindow::zoomMenu()
{
    MenuHandle menu = createPopupMenu();
    if (!menu) return;
    // Item ids are the table position plus 1, so 100 at position 3 has id 4 and is looked up as 4
    // - 1. The table must stay short enough for its ids to remain below previewMenuSwapButtons.
    for (int i = 0; i < static_cast<int>(std::size(kPresetZooms)); ++i)
        appendMenu(menu, MF_STRING, static_cast<uintptr_t>(previewMenuPresetFirst + i),
                   std::to_string(kPresetZooms[i]).c_str());
    appendMenu(menu, MF_SEPARATOR, 0, nullptr);
    const uint16_t f = model_.settings.PrevFlag;
    appendMenu(menu, MF_STRING | ((f & kPreviewSwapButtons) ? MF_CHECKED : 0), previewMenuSwapButtons,
               "左/右ﾎﾞﾀﾝ動作の入れ替え");
    appendMenu(menu, MF_STRING | ((f & kPreviewFit) ? MF_CHECKED : 0), previewMenuFit,
               "ｳｨﾝﾄﾞｳに合わせて全体表示");
    Point at{view.clientW - kPreviewZoomControlW, kPreviewZoomControlH};
    clientToScreen(hwnd, &at);
    // With TPM_RETURNCMD the call returns the chosen id, or 0 if the menu is dismissed, which
    // matches no branch below.
    const int chosen = trackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x, at.y, hwnd);
    destroyMenu(menu);
    if (chosen == previewMenuSwapButtons) {
        model_.settings.PrevFlag ^= kPreviewSwapButtons;
    } else if (chosen == previewMenuFit) {
        model_.settings.PrevFlag ^= kPreviewFit;
        // Switching fit on computes a new zoom at once; switching it off keeps the fitted zoom and
        // scroll, so there is nothing to redraw.
        if (model_.settings.PrevFlag & kPreviewFit) relayout();
    } else if (chosen >= previewMenuPresetFirst &&
               chosen < previewMenuPresetFirst + static_cast<int>(std::size(kPresetZooms))) {
        if (view.setPresetZoom(kPresetZooms[chosen - previewMenuPresetFirst])) zoomChanged();
    }
}
