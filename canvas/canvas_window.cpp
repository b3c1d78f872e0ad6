#include "canvas/canvas_window.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/canvas_view.h"
#include "canvas/tablet_input.h"
#include "canvas/window_services.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/tablet.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "toolkit/dialog_helpers.h"

namespace {

const char* const kClassName = "Client";

// A 32 x 32 arrow cursor with an extra mark drawn by `mark` (0xAARRGGBB, rows top-down).
CursorHandle makeArrowCursor(void (*mark)(std::vector<uint32_t>&))
{
    std::vector<uint32_t> px(32 * 32, 0);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) px[y * 32 + x] = c;
    };
    // The classic arrow: a white body with a black outline, 12 rows high.
    for (int y = 0; y < 17; ++y) {
        const int w = y < 12 ? y : 0;
        for (int x = 0; x <= w; ++x) put(x, y, (x == 0 || x == w || y == 11) ? 0xff000000u : 0xffffffffu);
    }
    for (int y = 11; y < 17; ++y) {
        put(4 + (y - 11) / 2, y, 0xff000000u);
        put(6 + (y - 11) / 2, y, 0xff000000u);
        put(5 + (y - 11) / 2, y, 0xffffffffu);
    }
    mark(px);
    return createCursorFromPixels(px.data(), 32, 32, 0, 0);
}

void markRectangle(std::vector<uint32_t>& px)
{
    for (int x = 14; x <= 26; ++x) {
        px[18 * 32 + x] = 0xff000000u;
        px[28 * 32 + x] = 0xff000000u;
    }
    for (int y = 18; y <= 28; ++y) {
        px[y * 32 + 14] = 0xff000000u;
        px[y * 32 + 26] = 0xff000000u;
    }
}

void markTurn(std::vector<uint32_t>& px)
{
    // Three quarters of a circle with an arrow head at its end.
    const double cx = 21, cy = 22, r = 6;
    for (int a = 0; a < 270; a += 3) {
        const double t = a * 3.14159265358979 / 180.0;
        const int x = static_cast<int>(cx + r * std::cos(t) + 0.5);
        const int y = static_cast<int>(cy - r * std::sin(t) + 0.5);
        px[y * 32 + x] = 0xff000000u;
    }
    const int hx = static_cast<int>(cx), hy = static_cast<int>(cy + r);
    for (int i = 0; i < 4; ++i) {
        px[(hy - i) * 32 + hx - 1 - i] = 0xff000000u;
        px[(hy + i) * 32 + hx - 1 - i] = 0xff000000u;
    }
}

}  // namespace

void CanvasWindow::loadCursors(const std::string& programDir)
{
    const std::string cur = programDir.empty() ? std::string("draw.cur") : programDir + "/draw.cur";
    drawCursor_ = loadCursorFile(cur.c_str());
    if (!drawCursor_) drawCursor_ = loadStandardCursor(IDC_ARROW);
    moveCursor_ = loadStandardCursor(IDC_SIZEALL);
    rotateCursor_ = makeArrowCursor(markTurn);
    if (!rotateCursor_) rotateCursor_ = loadStandardCursor(IDC_ARROW);
    textCursor_ = loadStandardCursor(IDC_IBEAM);
    areaCursor_ = makeArrowCursor(markRectangle);
    if (!areaCursor_) areaCursor_ = loadStandardCursor(IDC_ARROW);
    current_ = drawCursor_;
}

bool CanvasWindow::create(WindowHandle parent, CanvasWindowServices& services, const std::string& programDir)
{
    static bool registered = false;
    if (!registered) {
        registered = registerWindowClass(kClassName, nullptr, nullptr, nullptr, -1, nullptr, 0);
        if (!registered) return false;
    }
    loadCursors(programDir);
    if (!createWindowFor(this, WS_EX_CLIENTEDGE, kClassName, "",
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, 0, 0, 100, 100,
                         parent, nullptr))
        return false;
    mainWindow = parent;

    services.keyHeld = [](int vk) { return (getAsyncKeyState(static_cast<unsigned>(vk)) & 0x8000) != 0; };
    services.cursorScreen = [this] {
        Point p;
        if (haveMousePoint_) {
            p = mousePoint_;
            clientToScreen(hwnd, &p);
        } else if (tablet && tablet->available && havePacket_) {
            // The pen drives the pointer: its packet position is where the cursor is.
            double sx = 0.0, sy = 0.0;
            tablet->currentScreen(sx, sy);
            p = Point{static_cast<int32_t>(std::floor(sx)), static_cast<int32_t>(std::floor(sy))};
        } else {
            getCursorPos(&p);
        }
        return ViewPoint{p.x, p.y};
    };
    services.clientOriginScreen = [this] {
        Point p;
        clientToScreen(hwnd, &p);
        return ViewPoint{p.x, p.y};
    };
    services.cursorOverCanvas = [this, &services] {
        Point p;
        if (haveMousePoint_) {
            // The press arrived at this window (nothing holds the capture while idle).
            return mousePoint_.x >= 0 && mousePoint_.y >= 0;
        }
        if (tablet && tablet->available && havePacket_) {
            const ViewPoint c = services.cursorScreen ? services.cursorScreen() : ViewPoint{};
            p = Point{c.x, c.y};
            const WindowHandle under = windowFromPoint(p);
            if (under) return under == hwnd;
            // Without a window manager's answer, the client rectangle decides.
            Point local = p;
            screenToClient(hwnd, &local);
            WinRect r;
            getClientRect(hwnd, &r);
            return local.x >= 0 && local.y >= 0 && local.x < r.width() && local.y < r.height();
        }
        if (!getCursorPos(&p)) return false;
        return windowFromPoint(p) == hwnd;
    };
    services.tickCount = [] { return getTickCount(); };
    services.capture = [this](bool on) {
        if (on)
            setCapture(hwnd);
        else if (getCapture() == hwnd)
            releaseCapture();
    };
    services.setCursorForTool = [this](int32_t tool) { setToolCursor(tool); };
    services.repaintNow = [this] { updateWindow(hwnd); };
    services.invalidate = [this](const ViewRect& r) {
        const WinRect rect{r.x, r.y, r.x + r.w, r.y + r.h};
        invalidateRect(hwnd, &rect, false);
    };
    services.setScrollBars = [this](bool shown, const ScrollBarLayout& l, int32_t x, int32_t y) {
        showScrollBar(hwnd, SB_HORZ, shown);
        showScrollBar(hwnd, SB_VERT, shown);
        if (!shown) return;
        setScrollRange(hwnd, SB_HORZ, 0, l.extentW - 1, static_cast<uint32_t>(std::max(0, l.pageW)), false);
        setScrollRange(hwnd, SB_VERT, 0, l.extentH - 1, static_cast<uint32_t>(std::max(0, l.pageH)), false);
        setScrollPos(hwnd, SB_HORZ, x, true);
        setScrollPos(hwnd, SB_VERT, y, true);
    };
    services.clientSize = [this](int32_t& w, int32_t& h) {
        WinRect r;
        getClientRect(hwnd, &r);
        w = r.width();
        h = r.height();
    };
    return true;
}

bool CanvasWindow::openTablet()
{
    if (!tablet || !hwnd) return false;
    tabletContext = tabletOpen(hwnd, 32);
    if (!tabletContext) return false;
    TabletContextInfo info;
    if (!tabletGetInfo(tabletContext, &info)) {
        tabletClose(tabletContext);
        tabletContext = 0;
        return false;
    }
    TabletContextGeometry g;
    g.inOrgX = info.inOrgX;
    g.inOrgY = info.inOrgY;
    g.inExtX = info.inExtX;
    g.inExtY = info.inExtY;
    g.outOrgX = info.outOrgX;
    g.outOrgY = info.outOrgY;
    g.outExtX = info.outExtX;
    g.outExtY = info.outExtY;
    g.sysOrgX = info.sysOrgX;
    g.sysOrgY = info.sysOrgY;
    g.sysExtX = info.sysExtX;
    g.sysExtY = info.sysExtY;
    tablet->setGeometry(g);
    tablet->maxPressure = info.maxPressure;
    tablet->available = true;
    return true;
}

void CanvasWindow::closeTablet()
{
    if (tabletContext) tabletClose(tabletContext);
    tabletContext = 0;
}

int CanvasWindow::onPaint()
{
    PaintStruct ps;
    SurfaceHandle s = beginPaint(hwnd, &ps);
    if (s && backBuffer) {
        int32_t bw = 0, bh = 0;
        const uint32_t* px = backBuffer(bw, bh);
        const WinRect& r = ps.rcPaint;
        if (px && r.width() > 0 && r.height() > 0) {
            // The back buffer's rows are bottom-up: window row y is picture row y of the buffer.
            surfaceBlitImage32(s, r.left, r.top, r.width(), r.height(), px, bw, bh, r.left, r.top);
        }
    }
    endPaint(hwnd, &ps);
    return 1;
}

int CanvasWindow::onSize(unsigned, int, int)
{
    if (view && (!placementDone || placementDone())) view->onResize();
    return 1;
}

void CanvasWindow::noteMouse(int x, int y)
{
    // Captured moves outside the window carry negative positions as signed 16-bit halves.
    mousePoint_ = Point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    haveMousePoint_ = true;
}

int CanvasWindow::onLButtonDown(unsigned, int x, int y)
{
    if (!input) return 0;
    noteMouse(x, y);
    // Clicks that move the text of the text dialog leave the dialog active.
    const bool textDialog = textDialogActive && textDialogActive();
    if (mainWindow && !textDialog && getForegroundWindow() != mainWindow) setForegroundWindow(mainWindow);
    input->pointerDown(pointerPrimary, false, true);
    return 1;
}

int CanvasWindow::onLButtonUp(unsigned, int x, int y)
{
    noteMouse(x, y);
    if (input) input->pointerUp(pointerPrimary, true);
    return 1;
}

int CanvasWindow::onRButtonDown(unsigned, int x, int y)
{
    noteMouse(x, y);
    if (input) input->pointerDown(pointerRight, false, true);
    return 1;
}

int CanvasWindow::onRButtonUp(unsigned, int x, int y)
{
    noteMouse(x, y);
    if (input) input->pointerUp(pointerRight, true);
    return 1;
}

int CanvasWindow::onMButtonDown(unsigned, int x, int y)
{
    noteMouse(x, y);
    if (input) input->pointerDown(pointerMiddle, false, true);
    return 1;
}

int CanvasWindow::onMButtonUp(unsigned, int x, int y)
{
    noteMouse(x, y);
    if (input) input->pointerUp(pointerMiddle, true);
    return 1;
}

int CanvasWindow::onHScroll(unsigned code, unsigned position, WindowHandle scrollBar)
{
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

int CanvasWindow::onUserMessage(unsigned message, WParam w, LParam l)
{
    if (message != WT_PACKET) return 0;
    onTabletPacket(static_cast<uint32_t>(w), static_cast<uintptr_t>(l));
    return 1;
}

int CanvasWindow::onMouseMove(unsigned, int x, int y)
{
    if (!input) return 0;
    noteMouse(x, y);
    if ((appSettings().OptFlag & kOptAutoActivate) && mainWindow &&
        !(textDialogActive && textDialogActive())) {
        WindowHandle fg = getForegroundWindow();
        if (fg && fg != mainWindow && getTopLevel(fg) != nullptr && isWindow(fg))
            setForegroundWindow(mainWindow);
    }
    input->pointerMove(true);
    return 1;
}

void CanvasWindow::onScroll(bool horizontal, unsigned code, int32_t thumb)
{
    if (!view) return;
    ScrollBarRef bar;
    bar.window = hwnd;
    bar.bar = horizontal ? SB_HORZ : SB_VERT;
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        // The message carries only 16 bits of the position; the bar knows all of it.
        ScrollInfo info;
        if (getScrollInfo(hwnd, bar.bar, &info)) thumb = info.trackPos;
    }
    const int p = scrollTo(bar, code, thumb, nullptr);
    if (p >= 0) view->onScrollBarPosition(horizontal, p);
}

void CanvasWindow::onTabletPacket(uint32_t serial, uintptr_t context)
{
    if (!tablet || !input) return;
    TabletPacket p;
    if (!tabletGetPacket(context, serial, &p)) return;
    haveMousePoint_ = false;  // the pen moves the system cursor
    havePacket_ = true;
    CanvasTabletPacket c;
    c.cursor = static_cast<uint32_t>(p.cursor);
    c.buttons = p.buttons;
    c.x = p.x;
    c.y = p.y;
    c.pressure = p.pressure;
    const AppSettings& s = appSettings();
    tablet->onPacket(c, *input, s.OptFlag, s.SideType1, s.SideType2, getTickCount());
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
    setCursor(current_);
}

int CanvasWindow::onMouseWheel(unsigned keys, unsigned delta, int x, int y)
{
    if (!mainWindow) return 0;
    sendMessage(mainWindow, WM_MOUSEWHEEL, makeWParam(static_cast<int>(keys), static_cast<int>(delta)),
                makeLParam(x, y));
    return 1;
}

int CanvasWindow::onKeyDown(unsigned vk, LParam keyData)
{
    if (!mainWindow) return 0;
    sendMessage(mainWindow, WM_KEYDOWN, static_cast<WParam>(vk), keyData);
    return 1;
}

int CanvasWindow::onSetCursor(WindowHandle, int hitTest, unsigned)
{
    if (hitTest != HTCLIENT || !current_) return 0;
    setCursor(current_);
    return 1;
}
