/*
 * Turns window messages and tablet samples into calls on the canvas input and the view, and copies
 * the renderer's back buffer to the screen on paint. Creation stores the parts and hooks up the
 * renderer and the input only once the window exists, so handlers that run during it meet null
 * parts and have to check for them. Mouse messages gain the modifier and drag keys held at that
 * moment, while tablet samples travel with a frame that tells where the window lies on the screen.
 * Wheel and key messages go on to the main window.
 */
#include "canvas/canvas_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas_renderer.h"
#include "canvas/canvas_view.h"
#include "canvas/tablet_input.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/tablet.h"
#include "platform/window.h"
#include "settings/alt_substitute.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"

namespace {

const char* const kClassName = "Client";

// Opaque cursor pixels (0xAARRGGBB).
constexpr uint32_t kCursorBlack = 0xff000000u;
constexpr uint32_t kCursorWhite = 0xffffffffu;

// The key's state as the platform keeps it for every window of the program.
bool keyIsDown(unsigned vk)
{
    return (getAsyncKeyState(vk) & kKeyDownBit) != 0;
}

// A 32 x 32 arrow cursor with an extra mark drawn by `mark` (0xAARRGGBB, rows top-down).
CursorHandle makeArrowCursor(void (*mark)(std::vector<uint32_t>&))
{
    std::vector<uint32_t> px(32 * 32, 0);
    // Drops pixels outside the image. The mark functions write to px directly, so their own
    // coordinates must stay within 0 to 31.
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) px[y * 32 + x] = c;
    };
    // The classic arrow: a white body with a black outline, 12 rows high.
    for (int y = 0; y < 17; ++y) {
        // Each row is one pixel wider than the one above: row 5 runs from x 0 to 5, black at both
        // ends and white between, and row 11 is all black to close the body.
        const int w = y < 12 ? y : 0;
        for (int x = 0; x <= w; ++x) put(x, y, (x == 0 || x == w || y == 11) ? kCursorBlack : kCursorWhite);
    }
    // The stem moves right by one pixel every two rows, from x 4 to 6 in row 11 to x 6 to 8 in row
    // 16. It comes after the body so that its white pixel opens the black bottom row.
    for (int y = 11; y < 17; ++y) {
        put(4 + (y - 11) / 2, y, kCursorBlack);
        put(6 + (y - 11) / 2, y, kCursorBlack);
        put(5 + (y - 11) / 2, y, kCursorWhite);
    }
    mark(px);
    return createCursorFromPixels(px.data(), 32, 32, 0, 0);
}

void markRectangle(std::vector<uint32_t>& px)
{
    // The frame spans x 14 to 26 and y 18 to 28, clear of the arrow, which ends at x 11 and y 16.
    for (int x = 14; x <= 26; ++x) {
        px[18 * 32 + x] = kCursorBlack;
        px[28 * 32 + x] = kCursorBlack;
    }
    for (int y = 18; y <= 28; ++y) {
        px[y * 32 + 14] = kCursorBlack;
        px[y * 32 + 26] = kCursorBlack;
    }
}

void markTurn(std::vector<uint32_t>& px)
{
    // Three quarters of a circle with an arrow head at its end.
    const double cx = 21, cy = 22, r = 6;
    // Rows grow downwards, so subtracting the sine makes the arc run counter-clockwise: from (27,
    // 22) at 0 degrees over (21, 16) at 90 to the bottom near 270. Adding 0.5 before the cast
    // rounds, which works because all values are positive.
    for (int a = 0; a < 270; a += 3) {
        const double t = a * 3.14159265358979 / 180.0;
        const int x = static_cast<int>(cx + r * std::cos(t) + 0.5);
        const int y = static_cast<int>(cy - r * std::sin(t) + 0.5);
        px[y * 32 + x] = kCursorBlack;
    }
    const int hx = static_cast<int>(cx), hy = static_cast<int>(cy + r);
    // Two arms run from (20, 28) to (17, 25) and (17, 31). Row 31 is the last of the image, so a
    // longer head would write past the end of px.
    for (int i = 0; i < 4; ++i) {
        px[(hy - i) * 32 + hx - 1 - i] = kCursorBlack;
        px[(hy + i) * 32 + hx - 1 - i] = kCursorBlack;
    }
}

}  // namespace

CanvasWindow::~CanvasWindow()
{
    if (ownedCursors_.empty()) return;
    // The shape shown last must not be one of those about to go: a later caller may put it back.
    const CursorHandle shown = setCursor(nullptr);
    const bool ours = std::find(ownedCursors_.begin(), ownedCursors_.end(), shown) != ownedCursors_.end();
    // A cursor that is not ours goes straight back; one of ours stays unset, so it is no longer in
    // use when it is destroyed.
    if (!ours) setCursor(shown);
    for (CursorHandle c : ownedCursors_) destroyCursor(c);
}

CursorHandle CanvasWindow::own(CursorHandle cursor)
{
    if (cursor) ownedCursors_.push_back(cursor);
    return cursor;
}

void CanvasWindow::loadCursors(const std::string& programDir)
{
    const std::string cur = programDir.empty() ? std::string("draw.cur") : programDir + "/draw.cur";
    // Only cursors loaded from the file or built here pass through own. The standard fallbacks
    // skip it, since shared cursors must not be destroyed with this window.
    drawCursor_ = own(loadCursorFile(cur.c_str()));
    if (!drawCursor_) drawCursor_ = loadStandardCursor(IDC_ARROW);
    moveCursor_ = loadStandardCursor(IDC_SIZEALL);
    rotateCursor_ = own(makeArrowCursor(markTurn));
    if (!rotateCursor_) rotateCursor_ = loadStandardCursor(IDC_ARROW);
    textCursor_ = loadStandardCursor(IDC_IBEAM);
    areaCursor_ = own(makeArrowCursor(markRectangle));
    if (!areaCursor_) areaCursor_ = loadStandardCursor(IDC_ARROW);
    current_ = drawCursor_;
}

bool CanvasWindow::create(WindowHandle parent, const CanvasWindowParts& with, const std::string& programDir)
{
    // Shared by all canvas windows, as the class is registered once per program; a failed attempt
    // leaves it false, so the next call tries again.
    static bool registered = false;
    if (!registered) {
        registered = registerWindowClass(kClassName, nullptr, nullptr, nullptr, -1, nullptr, 0);
        if (!registered) return false;
    }
    loadCursors(programDir);
    // On failure the parts, the renderer and the input stay untouched, and the cursors already
    // loaded are still destroyed with this object.
    if (!createWindowFor(this, WS_EX_CLIENTEDGE, kClassName, "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, 0, 0, 100, 100,
                         parent, nullptr))
        return false;
    mainWindow = parent;
    parts = with;
    if (parts.renderer) {
        // Converts position and size into left, top, right and bottom. The callback holds this, so
        // the renderer may call it only while the window object lives.
        parts.renderer->invalidate = [this](const Rect& r) {
            const WinRect rect{r.x, r.y, r.x + r.w, r.y + r.h};
            invalidateRect(hwnd, &rect, false);
        };
    }
    if (parts.input) parts.input->attachWindow(this);
    return true;
}

void CanvasWindow::clientSize(int32_t& w, int32_t& h) const
{
    WinRect r;
    getClientRect(hwnd, &r);
    w = r.width();
    h = r.height();
}

void CanvasWindow::setScrollBars(bool shown, const ScrollBarLayout& l, int32_t x, int32_t y)
{
    showScrollBar(hwnd, SB_HORZ, shown);
    showScrollBar(hwnd, SB_VERT, shown);
    if (!shown) return;
    // The range includes both ends, so an extent of 1000 becomes 0 to 999. A negative page is
    // raised to 0 first, because the unsigned cast would turn it into a huge number.
    setScrollRange(hwnd, SB_HORZ, 0, l.extentW - 1, static_cast<uint32_t>(std::max(0, l.pageW)), false);
    setScrollRange(hwnd, SB_VERT, 0, l.extentH - 1, static_cast<uint32_t>(std::max(0, l.pageH)), false);
    setScrollPos(hwnd, SB_HORZ, x, true);
    setScrollPos(hwnd, SB_VERT, y, true);
}

void CanvasWindow::captureMouse(bool on)
{
    // Capture is released only while this window holds it, so one that another window has taken
    // meanwhile is left alone.
    if (on)
        setCapture(hwnd);
    else if (getCapture() == hwnd)
        releaseCapture();
}

void CanvasWindow::repaintNow()
{
    // Paints the invalidated area at once instead of waiting until the message queue is empty;
    // with nothing invalidated it does nothing.
    updateWindow(hwnd);
}

CanvasPreview* CanvasWindow::preview()
{
    return parts.renderer;
}

uint32_t CanvasWindow::modifiersNow() const
{
    struct Key {
        unsigned vk;
        ModifierKey bit;
    } const keys[] = {{kVkShift, modifierShift},
                      {kVkControl, modifierControl},
                      {kVkMenu, modifierAlt},
                      {kVkSpace, modifierSpace},
                      {kVkReturn, modifierEnter}};
    uint32_t m = 0;
    for (const Key& k : keys)
        if (keyIsDown(k.vk)) m |= k.bit;
    // The key chosen to stand in for Alt; Ctrl+Shift held as that key are no Ctrl and no Shift.
    const AltRole alt =
        altRoleNow(parts.settings ? parts.settings->AltSubstitute : altSubstituteNone, keyIsDown);
    // The removal comes before the addition: when the role reports both, Ctrl and Shift held
    // together end up as Alt alone. A real Alt key, already set by the loop, survives either way.
    if (alt.takesCtrlShift) m &= ~(modifierControl | modifierShift);
    if (alt.held) m |= modifierAlt;
    return m;
}

uint32_t CanvasWindow::dragKeysNow() const
{
    if (!parts.settings) return 0;
    const KeyTable& t = parts.settings->keyTable;
    uint32_t held = 0;
    // Action n is read from entry dragBlock + n and sets bit n, so holding only the key of action
    // 2 returns 4. A negative dragBlock or a position beyond the table ends the loop, and an entry
    // with key 0 never counts as held.
    for (int action = 0; action < keyDragCount; ++action) {
        const int pos = t.dragBlock + action;
        if (t.dragBlock < 0 || pos >= KeyTable::kCount) break;
        const int key = KeyTable::keyOf(t.entries[pos]);
        if (key != 0 && keyIsDown(static_cast<unsigned>(key))) held |= 1u << action;
    }
    return held;
}

PointerSample CanvasWindow::mouseSample(unsigned keys, int x, int y) const
{
    PointerSample s;
    // Captured moves outside the window carry negative positions as signed 16-bit halves.
    s.x = static_cast<int16_t>(x);
    // The cast restores the sign: a half of 0xFFFE becomes -2 instead of 65534.
    s.y = static_cast<int16_t>(y);
    s.buttons = ((keys & MK_LBUTTON) ? buttonLeft : 0u) | ((keys & MK_RBUTTON) ? buttonRight : 0u) |
                ((keys & MK_MBUTTON) ? buttonMiddle : 0u);
    s.modifiers = modifiersNow();
    s.dragKeys = dragKeysNow();
    // This is the time of the message rather than of its handling, so samples that waited in the
    // queue keep their real spacing.
    s.time = getMessageTime();
    s.device = PointerDevice::mouse;
    // The press arrived at this window (nothing holds the capture while idle).
    s.overCanvas = s.x >= 0 && s.y >= 0;
    return s;
}

bool CanvasWindow::openTablet()
{
    TabletInput* tablet = parts.tablet;
    // The context is tied to hwnd, so create has to succeed first.
    if (!tablet || !hwnd) return false;
    tabletContext = tabletOpen(hwnd, [this](const PointerSample& s) { onTabletSample(s); });
    if (!tabletContext) return false;
    TabletContextInfo info;
    // A context whose details cannot be read is closed and its handle zeroed, so tabletContext is
    // left nonzero only when the tablet input has received the details.
    if (!tabletGetInfo(tabletContext, &info)) {
        tabletClose(tabletContext);
        tabletContext = 0;
        return false;
    }
    tablet->useContext(info);
    return true;
}

void CanvasWindow::closeTablet()
{
    if (tabletContext) tabletClose(tabletContext);
    // Zeroed so that a second call closes nothing.
    tabletContext = 0;
}

int CanvasWindow::onPaint()
{
    PaintStruct ps;
    // beginPaint and endPaint run even when there is no buffer to show, because beginPaint clears
    // the update region; without it the paint message would keep coming back.
    SurfaceHandle s = beginPaint(hwnd, &ps);
    const Image32* buffer = parts.renderer ? &parts.renderer->backBuffer : nullptr;
    if (s && buffer && buffer->pixels) {
        // Only the damaged area is copied, and source and target share the same coordinates
        // because the view starts at the top-left corner of the buffer.
        const WinRect& r = ps.rcPaint;
        if (r.width() > 0 && r.height() > 0) {
            // The back buffer's rows are bottom-up: window row y is picture row y of the buffer.
            surfaceBlitImage32(s, r.left, r.top, r.width(), r.height(), buffer->pixels, buffer->width,
                               buffer->height, r.left, r.top);
        }
    }
    endPaint(hwnd, &ps);
    return 1;
}

int CanvasWindow::onSize(unsigned, int, int)
{
    // Size changes during window placement are skipped, while an unset placementDone counts as
    // finished. The size arguments go unused because the view asks its host for the client size.
    if (parts.view && (!placementDone || placementDone())) parts.view->onResize();
    return 1;
}

int CanvasWindow::onLButtonDown(unsigned keys, int x, int y)
{
    if (!parts.input) return 0;
    // Clicks that move the text of the text dialog leave the dialog active.
    const bool textDialog = textDialogActive && textDialogActive();
    if (mainWindow && !textDialog && getForegroundWindow() != mainWindow) setForegroundWindow(mainWindow);
    parts.input->pointerDown(pointerPrimary, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onLButtonUp(unsigned keys, int x, int y)
{
    if (parts.input) parts.input->pointerUp(pointerPrimary, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onRButtonDown(unsigned keys, int x, int y)
{
    if (parts.input) parts.input->pointerDown(pointerRight, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onRButtonUp(unsigned keys, int x, int y)
{
    if (parts.input) parts.input->pointerUp(pointerRight, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onMButtonDown(unsigned keys, int x, int y)
{
    if (parts.input) parts.input->pointerDown(pointerMiddle, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onMButtonUp(unsigned keys, int x, int y)
{
    if (parts.input) parts.input->pointerUp(pointerMiddle, mouseSample(keys, x, y));
    return 1;
}

int CanvasWindow::onHScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
    // The window's own bars send null here; a handle means a separate scroll bar control, whose
    // messages do not move the view.
    if (scrollBar) return 0;
    onScroll(true, code, static_cast<int32_t>(static_cast<int16_t>(position)));
    return 1;
}

int CanvasWindow::onVScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
    if (scrollBar) return 0;
    onScroll(false, code, static_cast<int32_t>(static_cast<int16_t>(position)));
    return 1;
}

int CanvasWindow::onMouseMove(unsigned keys, int x, int y)
{
    if (!parts.input) return 0;
    if (parts.settings && (parts.settings->OptFlag & kOptAutoActivate) && mainWindow &&
        !(textDialogActive && textDialogActive())) {
        // With the option set, a mere move over the canvas brings the main window forward, except
        // while a text dialog is active. There may be no foreground window while activation
        // changes hands, and then nothing is done.
        WindowHandle fg = getForegroundWindow();
        if (fg && fg != mainWindow && getTopLevel(fg) != nullptr && isWindow(fg))
            setForegroundWindow(mainWindow);
    }
    parts.input->pointerMove(mouseSample(keys, x, y));
    return 1;
}

void CanvasWindow::onScroll(bool horizontal, unsigned code, int32_t thumb)
{
    if (!parts.view) return;
    ScrollBarRef bar;
    bar.window = hwnd;
    bar.bar = horizontal ? SB_HORZ : SB_VERT;
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        // The message carries only 16 bits of the position; the bar knows all of it.
        ScrollInfo info;
        // trackPos follows the thumb while it is being dragged. If the query fails, the 16-bit
        // position from the message is used.
        if (getScrollInfo(hwnd, bar.bar, &info)) thumb = info.trackPos;
    }
    const int p = scrollTo(bar, code, thumb, nullptr);
    // A negative result leaves the view as it is, without a redraw.
    if (p >= 0) parts.view->onScrollBarPosition(horizontal, p);
}

void CanvasWindow::onTabletSample(const PointerSample& tablet)
{
    if (!parts.tablet || !parts.input) return;
    TabletFrame f;
    Point origin;
    // Client point (0, 0) becomes its screen position, which then turns the cursor into client
    // coordinates: origin 300 and cursor 340 give cursorX 40.
    clientToScreen(hwnd, &origin);
    f.originX = origin.x;
    f.originY = origin.y;
    Point cursor;
    if (getCursorPos(&cursor)) {
        f.cursorX = cursor.x - origin.x;
        f.cursorY = cursor.y - origin.y;
    }
    f.dragKeys = dragKeysNow();
    // Asks for the window at the screen point, so a dialog lying over the canvas does not count as
    // canvas. The lambda refers to locals of this method and is valid only until onSample returns.
    f.overCanvasAt = [&](double sx, double sy) {
        // Rounding down keeps points just left of or above an edge outside: -0.5 becomes -1, where
        // a plain cast would give 0.
        const Point at{static_cast<int32_t>(std::floor(sx)), static_cast<int32_t>(std::floor(sy))};
        if (const WindowHandle under = windowFromPoint(at)) return under == hwnd;
        // Without a window manager's answer, the client rectangle decides.
        int32_t w = 0, h = 0;
        clientSize(w, h);
        return at.x >= origin.x && at.y >= origin.y && at.x < origin.x + w && at.y < origin.y + h;
    };
    if (parts.settings) {
        f.optFlag = parts.settings->OptFlag;
        f.sideType1 = parts.settings->SideType1;
        f.sideType2 = parts.settings->SideType2;
    }
    parts.tablet->onSample(tablet, f, *parts.input);
}

void CanvasWindow::setToolCursor(int32_t tool)
{
    switch (tool) {
        case toolImageMove:
            current_ = moveCursor_;
            break;
        case toolCanvasRotation:
            current_ = rotateCursor_;
            break;
        case toolText:
            current_ = textCursor_;
            break;
        case toolAreaMove:
        case toolAreaErase:
        case toolTrimming:
            current_ = areaCursor_;
            break;
        default:
            current_ = drawCursor_;
            break;
    }
    // Shown at once and also kept in current_, from which onSetCursor restores it as the pointer
    // moves.
    setCursor(current_);
}

int CanvasWindow::onMouseWheel(unsigned keys, unsigned delta, int x, int y)
{
    if (!mainWindow) return 0;
    // Sent rather than posted, so the main window has dealt with the wheel step before this
    // returns.
    sendMessage(mainWindow, WM_MOUSEWHEEL, makeWParam(static_cast<int>(keys), static_cast<int>(delta)),
                makeLParam(x, y));
    return 1;
}

int CanvasWindow::onKeyDown(unsigned vk, LParam keyData)
{
    if (!mainWindow) return 0;
    // keyData is passed on unchanged, so the main window still sees the repeat count and the key
    // flags.
    sendMessage(mainWindow, WM_KEYDOWN, static_cast<WParam>(vk), keyData);
    return 1;
}

int CanvasWindow::onSetCursor(WindowHandle, int hitTest, unsigned)
{
    // Outside the client area, such as over the scroll bars or the border, the cursor is left to
    // the default handling, as it is before any cursor has been loaded.
    if (hitTest != HTCLIENT || !current_) return 0;
    setCursor(current_);
    return 1;
}
