// The drawn controls: geometry and colours as the program fixes them.

#include "toolkit/drawn_controls.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "formats/picture_loader.h"
#include "platform/surface.h"

namespace {

// Turns plain dialog controls into custom ones: two sliders, two owner-drawn buttons, a colour
// swatch and a picture box. Once attachToControl has bound an object to its window, mouse handlers
// or setters change the state and repaintNow draws it at once through onPaint. The sliders also
// report user changes to the parent with WM_COMMAND, while the two buttons are drawn when the
// dialog passes them a draw record. In each slider the pointer-to-value and value-to-pixel
// formulas are a pair, so a change of geometry must be made in both.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kLightGrey = 0xC0C0C0;
constexpr uint32_t kValueFill = 0xADAEF9;
constexpr uint32_t kLevelFill = 0x9E9FF9;
constexpr uint32_t kEmpty = 0xEAEDFF;
constexpr uint32_t kGreyBox = 0x808080;

// sendMessage returns only after the parent has handled the command, so callers store and repaint
// the new value before calling this. A control with no parent reports nothing.
void notifyParentOf(WindowHandle control, int code)
{
    WindowHandle parent = getParent(control);
    if (parent)
        sendMessage(parent, WM_COMMAND, makeWParam(getDlgCtrlId(control), code),
                    reinterpret_cast<LParam>(control));
}

void repaintNow(WindowHandle w)
{
    // No erase is asked for, since the sliders' paint handlers cover the whole client area and an
    // erase would flicker. updateWindow paints at once, so a bar keeps up with the pointer during
    // a drag.
    invalidateRect(w, nullptr, false);
    updateWindow(w);
}

// x2 is exclusive: from 3 to 6 the pixels 3, 4 and 5 are coloured. vline treats y2 the same way.
void hline(SurfaceHandle s, int x1, int x2, int y, uint32_t c)
{
    surfaceFillRect(s, {x1, y, x2, y + 1}, c);
}
void vline(SurfaceHandle s, int x, int y1, int y2, uint32_t c)
{
    surfaceFillRect(s, {x, y1, x + 1, y2}, c);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Value bar

bool ValueBar::attachValueBar(WindowHandle dialog, int id, int32_t mn, int32_t mx, int32_t v, bool t)
{
    min = mn;
    max = mx;
    value = v;
    tenths = t ? 1 : 0;
    dragState = 0;
    return attachToControl(this, dialog, id);
}

// Stores v as given, so the caller must keep it within min..max. Nothing is sent to the parent, so
// a dialog can call this from its own command handler without starting a loop.
void ValueBar::setValue(int32_t v, bool repaintIt)
{
    value = v;
    if (repaintIt) repaint();
}

void ValueBar::repaint()
{
    repaintNow(hwnd);
}
void ValueBar::notify(int code)
{
    notifyParentOf(hwnd, code);
}

// Maps a pointer column to a value, the reverse of the fill in onPaint. With a client width of 109
// and a range of 0..100 the span is 100, so x = 1 gives 0, x = 51 gives 50 and x = 101 gives 100.
// With force the parent is told even if the value stays the same.
void ValueBar::setFromPointer(int x, bool snap, int code, bool force)
{
    WinRect c;
    getClientRect(hwnd, &c);
    int64_t span = c.width() - 9;
    int64_t v = min;
    // The range is widened to 64 bits first, because a wide range times a pixel offset can exceed
    // 32 bits.
    if (span != 0) v = min + (static_cast<int64_t>(max) - min) * (x - 1) / span;  // truncates toward zero
    // Snapping drops the last digit toward zero: 57 becomes 50 and -57 becomes -50. It must come
    // before the clamp because it can leave the range: with a minimum of 5, 7 snaps to 0 and is
    // brought back to 5.
    if (snap) v -= v % 10;
    if (v < min) v = min;
    if (v > max) v = max;
    if (v != value || force) {
        value = static_cast<int32_t>(v);
        repaint();
        notify(code);
    }
}

void ValueBar::leftPress(unsigned keys, int x, int y)
{
    // While one button drags, a press of the other is ignored, so the capture and dragState belong
    // to one button until its release.
    if (dragState != 0) return;
    WinRect c;
    getClientRect(hwnd, &c);
    bool shift = keys & MK_SHIFT;
    // The divider of the spin strip stands at column width - 7, so smaller columns belong to the
    // bar. With Shift, a press anywhere steps up by one instead of dragging.
    if (!shift && x < c.width() - 7) {
        setCapture(hwnd);
        dragState = 1;
        // Code 1 marks the press that starts a drag and is sent even if the value does not move;
        // moves, steps and releases send 0.
        setFromPointer(x, (keys & MK_CONTROL) != 0, 1, true);
        return;
    }
    bool changed = false;
    // Half the height is also where onPaint draws the strip's dividing line: for a height of 20
    // both give y = 10. At either limit a step does nothing and sends nothing.
    if (shift || y < c.height() / 2) {
        if (value != max) {
            ++value;
            changed = true;
        }
    } else if (value != min) {
        --value;
        changed = true;
    }
    if (changed) {
        repaint();
        notify(0);
    }
}

// Shift steps down by one, the counterpart of Shift with the left button. Otherwise a drag snapped
// to tens starts anywhere on the control, the spin strip included.
void ValueBar::rightPress(unsigned keys, int x)
{
    if (dragState != 0) return;
    if (keys & MK_SHIFT) {
        if (value != min) {
            --value;
            repaint();
            notify(0);
        }
        return;
    }
    setCapture(hwnd);
    dragState = 2;
    setFromPointer(x, true, 1, true);
}

int ValueBar::onLButtonDown(unsigned keys, int x, int y)
{
    leftPress(keys, static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}
int ValueBar::onLButtonDblClk(unsigned keys, int x, int y)
{
    // The second press of a double-click arrives as this message instead of a button-down, so
    // without this call fast clicks on the spin strip would lose steps.
    leftPress(keys, static_cast<int16_t>(x), static_cast<int16_t>(y));
    return 1;
}
int ValueBar::onRButtonDown(unsigned keys, int x, int)
{
    rightPress(keys, static_cast<int16_t>(x));
    return 1;
}
int ValueBar::onRButtonDblClk(unsigned keys, int x, int)
{
    if (keys & MK_SHIFT) rightPress(keys, static_cast<int16_t>(x));
    return 1;
}

int ValueBar::onMouseMove(unsigned keys, int x, int)
{
    // The pointer may be outside the bar while captured: the position is signed.
    int sx = static_cast<int16_t>(x);
    // Ctrl is read again on each move, so snapping can be switched on or off in the middle of a
    // left drag.
    if (dragState == 1)
        setFromPointer(sx, (keys & MK_CONTROL) != 0, 0, false);
    else if (dragState == 2)
        setFromPointer(sx, true, 0, false);
    return 1;
}

int ValueBar::onLButtonUp(unsigned, int, int)
{
    // Only the button that started the drag ends it. dragState is cleared before notify, so the
    // parent's handler already finds the drag finished.
    if (dragState == 1) {
        releaseCapture();
        dragState = 0;
        notify(0);
    }
    return 1;
}

int ValueBar::onRButtonUp(unsigned, int, int)
{
    if (dragState == 2) {
        releaseCapture();
        dragState = 0;
        notify(0);
    }
    return 1;
}

int ValueBar::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (!s) return 1;
    WinRect c;
    getClientRect(hwnd, &c);
    surfaceFrameRect(s, c, kBlack);
    WinRect R{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    // Spin strip at the right.
    surfaceFillRect(s, {R.right - 5, R.top, R.right, R.bottom}, kLightGrey);
    vline(s, R.right - 6, R.top, R.bottom, kBlack);
    hline(s, R.right - 6, R.right, R.top + (R.bottom - R.top) / 2, kBlack);
    // Each arrow is one pixel and a row of three, with the tip up in the upper half and down in
    // the lower.
    surfaceSetPixel(s, R.right - 3, R.top + 1, kBlack);
    hline(s, R.right - 4, R.right - 1, R.top + 2, kBlack);
    surfaceSetPixel(s, R.right - 3, R.bottom - 2, kBlack);
    hline(s, R.right - 4, R.right - 1, R.bottom - 3, kBlack);
    // Bar area.
    WinRect B{R.left, R.top, R.right - 6, R.bottom};
    // F is the first column after the fill. For a client width of 109, a range of 0..100 and a
    // value of 50 it is 1 + 1 + 50 = 52, so columns 1 to 51 are filled, ending at the column that
    // setFromPointer maps to 50. At the minimum nothing is filled.
    int F = B.left;
    if (value > min && max != min)
        F = B.left + 1 +
            static_cast<int>((static_cast<int64_t>(value) - min) * (R.right - R.left - 7) /
                             (static_cast<int64_t>(max) - min));
    F = std::min(F, B.right);
    if (F > B.left) surfaceFillRect(s, {B.left, B.top, F, B.bottom}, kValueFill);
    if (F < B.right) surfaceFillRect(s, {F, B.top, B.right, B.bottom}, kEmpty);
    char text[32];
    // The stored integer counts tenths here: 125 is shown as 12.5 and -125 as -12.5.
    if (tenths) {
        // The sign goes in front of the whole number (−0.5, not 0.-5).
        int32_t a = value < 0 ? -value : value;
        std::snprintf(text, sizeof text, "%s%d.%d", value < 0 ? "-" : "", a / 10, a % 10);
    } else {
        std::snprintf(text, sizeof text, "%d", value);
    }
    WindowHandle parent = getParent(hwnd);
    // The text takes the dialog's font; a zero answer means that none was set, and the surface's
    // current font stays.
    auto font = parent ? reinterpret_cast<FontHandle>(sendMessage(parent, WM_GETFONT, 0, 0)) : nullptr;
    if (font) surfaceSelectFont(s, font);
    surfaceSetTextColour(s, kBlack);
    surfaceSetTransparentText(s, true);
    WinRect t{B.left, B.top + 1, B.right - 2, B.bottom};
    surfaceDrawText(s, text, &t, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    endPaint(hwnd, &ps);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Level bar

bool LevelBar::attachLevelBar(WindowHandle dialog, int id, int32_t mn, int32_t mx, int32_t v)
{
    min = mn;
    max = mx;
    value = v;
    dragging = false;
    return attachToControl(this, dialog, id);
}

void LevelBar::setValue(int32_t v, bool repaintIt)
{
    value = v;
    if (repaintIt) repaintNow(hwnd);
}

// Works like the value bar without a spin strip: at a client width of 103 the span is 100, so x =
// 26 gives 25 in 0..100. There is no forced report, so a press on the current value sends nothing
// until the release.
void LevelBar::setFromPointer(int x)
{
    WinRect c;
    getClientRect(hwnd, &c);
    int64_t span = c.width() - 3;
    int64_t v = min;
    if (span != 0) v = min + (static_cast<int64_t>(max) - min) * (x - 1) / span;
    v = std::clamp<int64_t>(v, min, max);
    if (v != value) {
        value = static_cast<int32_t>(v);
        repaintNow(hwnd);
        notifyParentOf(hwnd, 0);
    }
}

int LevelBar::onLButtonDown(unsigned, int x, int)
{
    setCapture(hwnd);
    dragging = true;
    setFromPointer(static_cast<int16_t>(x));
    return 1;
}

int LevelBar::onMouseMove(unsigned, int x, int)
{
    if (dragging) setFromPointer(static_cast<int16_t>(x));
    return 1;
}

int LevelBar::onLButtonUp(unsigned, int, int)
{
    if (dragging) {
        releaseCapture();
        dragging = false;
        notifyParentOf(hwnd, 0);
    }
    return 1;
}

int LevelBar::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (!s) return 1;
    WinRect c;
    getClientRect(hwnd, &c);
    surfaceFrameRect(s, c, kBlack);
    WinRect R{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    int F = R.left;
    if (value != min && max != min)
        F = R.left + 1 +
            static_cast<int>(static_cast<int64_t>(R.right - R.left - 1) *
                             (static_cast<int64_t>(value) - min) / (static_cast<int64_t>(max) - min));
    // Keeps the fill inside the frame even if setValue stored a value outside the range.
    F = std::clamp(F, R.left, R.right);
    if (F > R.left) surfaceFillRect(s, {R.left, R.top, F, R.bottom}, kLevelFill);
    if (F < R.right) surfaceFillRect(s, {F, R.top, R.right, R.bottom}, kEmpty);
    endPaint(hwnd, &ps);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Colour button, arrow button, swatch

uint32_t swapRedBlue(uint32_t x)
{
    // The outer bytes change places and the middle one stays: 0x112233 becomes 0x332211. A second
    // swap restores the colour, so one function serves both directions; bits above the low 24 are
    // dropped.
    return ((x & 0xFF) << 16) | (x & 0xFF00) | ((x >> 16) & 0xFF);
}

bool ColourButton::attachColourButton(WindowHandle dialog, int id, uint32_t rgb)
{
    platformColour = swapRedBlue(rgb);
    return attachToControl(this, dialog, id);
}

void ColourButton::setColour(uint32_t rgb)
{
    platformColour = swapRedBlue(rgb);
    if (hwnd) repaintNow(hwnd);
}

uint32_t ColourButton::colour() const
{
    return swapRedBlue(platformColour);
}

bool ColourButton::drawColourButton(const DrawItemStruct* item)
{
    // The window test lets a dialog offer one record to several buttons in turn. Without the hwnd
    // test, an unattached button would match a record whose window is null.
    if (!item || !hwnd || item->item != hwnd) return false;
    SurfaceHandle s = item->surface;
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    surfaceDrawButtonFrame(s, item->rcItem, pressed);
    WinRect r{item->rcItem.left + 5, item->rcItem.top + 5, item->rcItem.right - 5, item->rcItem.bottom - 5};
    if (pressed) {
        r.left += 1;
        r.right += 1;
        r.top += 1;
        r.bottom += 1;
    }
    surfaceFrameRect(s, r, kBlack);
    surfaceFillRect(s, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, colour());
    return true;
}

bool ArrowButton::attachArrowButton(WindowHandle dialog, int id)
{
    return attachToControl(this, dialog, id);
}

bool ArrowButton::drawArrowButton(const DrawItemStruct* item)
{
    if (!item || !hwnd || item->item != hwnd) return false;
    SurfaceHandle s = item->surface;
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    surfaceDrawButtonFrame(s, item->rcItem, pressed);
    int p = pressed ? 1 : 0;
    uint32_t c = getSysColour((item->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    // Centres an arrow five pixels wide: in a button 15 wide it starts at column 5 and leaves 5
    // columns on each side.
    int x = item->rcItem.left + (item->rcItem.right - item->rcItem.left - 5) / 2 + p;
    int y = item->rcItem.bottom - 9 + p;
    // The rows are 5, 3 and 1 pixels wide, which makes a triangle pointing down.
    for (int k = 0; k < 3; ++k) hline(s, x + k, x + k + 5 - 2 * k, y + k, c);
    return true;
}

bool ColourSwatch::attachSwatch(WindowHandle dialog, int id, uint32_t c)
{
    rgb = c;
    return attachToControl(this, dialog, id);
}

void ColourSwatch::setColour(uint32_t c)
{
    rgb = c;
    if (hwnd) repaintNow(hwnd);
}

int ColourSwatch::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (!s) return 1;
    WinRect c;
    getClientRect(hwnd, &c);
    // rgb goes to the surface unswapped, unlike the colour button's field, which holds the
    // platform order.
    surfaceFillRect(s, c, rgb);
    endPaint(hwnd, &ps);
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Image box

FitResult fitPicture(int pw, int ph, int bw, int bh)
{
    FitResult f;
    // The all-zero result tells the caller to draw nothing, and leaving here keeps the divisions
    // below from a zero divisor.
    if (pw <= 0 || ph <= 0) return f;
    // A picture that fits is centred at its own size and not enlarged.
    if (pw <= bw && ph <= bh) {
        f.width = pw;
        f.height = ph;
        f.left = (bw - pw) / 2;
        f.top = (bh - ph) / 2;
    } else if (static_cast<int64_t>(pw) * bh / ph >= bw) {
        // At full box height the picture would be at least as wide as the box, so the width
        // decides: 400 x 100 in a box of 100 x 100 becomes 100 x 25 at top 37.
        f.width = bw;
        f.height = static_cast<int>(static_cast<int64_t>(ph) * bw / pw);
        f.left = 0;
        f.top = (bh - f.height) / 2;
    } else {
        // Here the height decides: 100 x 400 in the same box becomes 25 x 100 at left 37.
        f.width = static_cast<int>(static_cast<int64_t>(pw) * bh / ph);
        f.height = bh;
        f.left = (bw - f.width) / 2;
        f.top = 0;
    }
    return f;
}

bool ImageBox::attachImageBox(WindowHandle dialog, int id)
{
    if (!attachToControl(this, dialog, id)) return false;
    WinRect c;
    getClientRect(hwnd, &c);
    // A control with no area still asks for a 1 x 1 bitmap. If creation fails, the result is false
    // although the control is already attached.
    if (!image.create(std::max(1, c.width()), std::max(1, c.height()))) return false;
    image.fill(kGreyBox);
    return true;
}

void ImageBox::clearImageBox()
{
    if (!image.isEmpty()) image.fill(kGreyBox);
    if (hwnd) repaintNow(hwnd);
}

// Renders into the box's own bitmap, so later paints need only a blit and the caller's picture can
// go away, as the local one in showPictureFile does.
bool ImageBox::showPicture(const Image32& picture)
{
    if (image.isEmpty() || picture.isEmpty()) {
        clearImageBox();
        return false;
    }
    FitResult f = fitPicture(picture.width, picture.height, image.width, image.height);
    // Filling first makes the margins grey and removes the previous picture.
    image.fill(kGreyBox);
    // Scaling can round a side to zero: 1000 x 1 in a box of 100 x 100 gets height 0. The box then
    // stays grey and the result is still true.
    if (f.width > 0 && f.height > 0) {
        // The fitted rectangle always lies inside the box; a picture that fits keeps its pixels.
        if (f.width == picture.width && f.height == picture.height) {
            image.copyRect(f.left, f.top, picture, 0, 0, f.width, f.height);
        } else {
            Image32 scaled;
            if (!scaled.create(f.width, f.height)) {
                clearImageBox();
                return false;
            }
            scaled.stretchFrom(picture);
            image.copyRect(f.left, f.top, scaled, 0, 0, f.width, f.height);
        }
    }
    if (hwnd) repaintNow(hwnd);
    return true;
}

bool ImageBox::showPictureFile(const std::string& path)
{
    Image32 picture;
    bool alpha = false;
    if (!loadPicture(path, picture, alpha)) {
        // Clearing on failure keeps the previous picture from being taken for this file.
        clearImageBox();
        return false;
    }
    return showPicture(picture);
}

int ImageBox::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (!s) return 1;
    if (!image.isEmpty())
        surfaceBlitImage32(s, 0, 0, image.width, image.height, image.pixels, image.width, image.height, 0, 0);
    endPaint(hwnd, &ps);
    return 1;
}
