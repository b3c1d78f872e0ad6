// Window geometry: the frame layout, rectangles and coordinates, moving and sizing.

#include "platform/window.h"

#include <QApplication>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

#include "platform/window_internal.h"

// Converts between outer frame rectangles, which the window messages speak of, and Qt's
// client-based sizes, and keeps the two in step. setWindowPos is the central path: it lets the
// procedure adjust the rectangle, subtracts the decorations and sends hidden windows their
// geometry events at once. Before the decorations are known, the requested outer rectangle waits
// in pendingOuter until settlePendingOuter can apply it. Inside the frame, layoutFrame places the
// menu bar, client area and scroll bars within the edge width given here.
int frameEdge(NativeWindow* nw)
{
    if (nw->exStyle & WS_EX_CLIENTEDGE) return 2;
    if (nw->exStyle & WS_EX_STATICEDGE) return 1;
    if ((nw->style & WS_CHILD) && (nw->style & WS_BORDER)) return 1;
    return 0;
}

bool wmFrameCounted(const NativeWindow* nw)
{
    return nw->frame && nw->frame->isWindow() && !nw->owner;
}

namespace {

// The window manager's frame of a top-level window, zero before it is on the screen or without one.
QMargins wmMargins(const QWidget* f)
{
    const QRect fg = f->frameGeometry(), g = f->geometry();
    return {g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(), fg.bottom() - g.bottom()};
}

int scrollBarExtent()
{
    // Measured once from a probe widget and cached, with 16 as the fallback for a style that gives
    // no width. The probe is a widget, so the application object must exist before the first call.
    static int e = 0;
    if (!e) {
        QScrollBar probe(Qt::Vertical);
        e = probe.sizeHint().width();
        if (e <= 0) e = 16;
    }
    return e;
}
}  // namespace

void layoutFrame(NativeWindow* nw)
{
    QWidget* f = nw->frame;
    // A window whose client is the frame itself has nothing to arrange inside it.
    if (!f || !nw->client || nw->client == f) return;
    int top = 0;
    if (nw->menuBar) {
        int h = nw->menuBar->sizeHint().height();
        nw->menuBar->setGeometry(0, 0, f->width(), h);
        top = h;
    }
    int e = frameEdge(nw);
    int sb = scrollBarExtent();
    bool hv = nw->barVisible[SB_HORZ], vv = nw->barVisible[SB_VERT];
    // A 300 by 200 frame with a 20 high menu bar, edge 2 and a vertical bar 16 wide gets a client
    // of 280 by 176 at (2, 22), and the bar stands at x 282. The clamp to zero covers frames
    // smaller than their own fittings.
    int cw = std::max(0, f->width() - 2 * e - (vv ? sb : 0));
    int ch = std::max(0, f->height() - top - 2 * e - (hv ? sb : 0));
    nw->client->setGeometry(e, top + e, cw, ch);
    if (nw->bars[SB_HORZ]) {
        nw->bars[SB_HORZ]->setVisible(hv);
        nw->bars[SB_HORZ]->setGeometry(e, top + e + ch, cw, sb);
    }
    if (nw->bars[SB_VERT]) {
        nw->bars[SB_VERT]->setVisible(vv);
        nw->bars[SB_VERT]->setGeometry(e + cw, top + e, sb, ch);
    }
}

void sendWindowPosChanged(NativeWindow* nw)
{
    WinRect r;
    getWindowRect(nw, &r);
    WindowPos wp;
    wp.window = nw;
    wp.x = r.left;
    wp.y = r.top;
    wp.cx = r.width();
    wp.cy = r.height();
    // A child reports its position relative to its parent widget instead of the screen; the size
    // is the same either way.
    if (nw->parent) {
        QPoint p = nw->frame->pos();
        wp.x = p.x();
        wp.y = p.y();
    }
    deliver(nw, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
}

namespace {
// Qt defers the resize and move events of hidden widgets until they are shown; windows get their
// WM_SIZE and WM_MOVE at once, as the classic system sends them.
void deliverPendingGeometry(NativeWindow* nw, QSize oldSize, QPoint oldPos)
{
    QWidget* f = nw->frame;
    if (!f) return;
    if (f->size() != oldSize) {
        // Taken before the frame's resize event, which may itself lead to a new layout; compared
        // later to tell whether the client needs an event of its own.
        QSize oldClient = nw->client ? nw->client->size() : QSize();
        QResizeEvent re(f->size(), oldSize);
        QApplication::sendEvent(f, &re);
        if (::isWindow(nw) && nw->client && nw->client != f) {
            layoutFrame(nw);
            if (nw->client->size() != oldClient) {
                QResizeEvent ce(nw->client->size(), oldClient);
                QApplication::sendEvent(nw->client, &ce);
            }
        }
    }
    // Checked again because the resize handlers may have destroyed the window, and the position is
    // read afresh because they may have moved it.
    if (::isWindow(nw) && f->pos() != oldPos) {
        QMoveEvent me(f->pos(), oldPos);
        QApplication::sendEvent(f, &me);
    }
}
}  // namespace

namespace {

// The sizes a window's sizing handler allows, asked with the smallest and the largest rectangle.
void probeSizingLimits(NativeWindow* nw, Point& minOuter, Point& maxOuter)
{
    // A handler that enforces limits changes the extreme rectangles it is offered: one that keeps
    // the width at 200 or more turns 1 into 200, which becomes the minimum. A handler that does
    // nothing leaves the upper limit as it was.
    WinRect small{0, 0, 1, 1};
    deliver(nw, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&small));
    if (!::isWindow(nw)) return;
    WinRect large{0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    deliver(nw, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&large));
    // The stricter of the WM_GETMINMAXINFO and WM_SIZING limits wins on each axis.
    minOuter = {std::max(minOuter.x, small.width()), std::max(minOuter.y, small.height())};
    maxOuter = {std::min(maxOuter.x, large.width()), std::min(maxOuter.y, large.height())};
}

}  // namespace

bool fixedFrame(const NativeWindow* nw)
{
    return nw->frame && nw->frame->isWindow() && nw->owner && !(nw->style & WS_THICKFRAME);
}

void sizeFrame(NativeWindow* nw, int width, int height)
{
    QWidget* f = nw->frame;
    if (!f) return;
    // A window without a sizing border has one size: the window manager then offers no maximise.
    if (fixedFrame(nw))
        f->setFixedSize(std::max(1, width), std::max(1, height));
    else
        f->resize(width, height);
}

void applyMinMax(NativeWindow* nw, bool askSizing)
{
    if (nw->parent || !nw->frame || fixedFrame(nw)) return;
    MinMaxInfo mmi;
    mmi.minTrackSize = {0, 0};
    mmi.maxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    deliver(nw, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
    if (askSizing && ::isWindow(nw)) probeSizingLimits(nw, mmi.minTrackSize, mmi.maxTrackSize);
    if (!::isWindow(nw)) return;
    // The limits are outer sizes; the window system keeps them on the client area.
    QWidget* f = nw->frame;
    const QMargins m = wmFrameCounted(nw) ? wmMargins(f) : QMargins();
    const int dw = m.left() + m.right(), dh = m.top() + m.bottom();
    f->setMinimumSize(std::max(0, mmi.minTrackSize.x - dw), std::max(0, mmi.minTrackSize.y - dh));
    f->setMaximumSize(std::min(QWIDGETSIZE_MAX, std::max(1, mmi.maxTrackSize.x - dw)),
                      std::min(QWIDGETSIZE_MAX, std::max(1, mmi.maxTrackSize.y - dh)));
}

// ---------------------------------------------------------------------------------------------------
// Geometry

bool getClientRect(WindowHandle window, WinRect* rect)
{
    if (!::isWindow(window) || !rect || !window->client) return false;
    *rect = {0, 0, window->client->width(), window->client->height()};
    return true;
}

bool getWindowRect(WindowHandle window, WinRect* rect)
{
    if (!::isWindow(window) || !rect || !window->frame) return false;
    QWidget* f = window->frame;
    QRect g;
    if (f->isWindow() && !wmFrameCounted(window)) {
        // An owned window's rectangle leaves out the window manager's frame: its corner is the
        // frame's, its size its own, the same with a window manager or without one.
        g = QRect(f->pos(), f->size());
    } else if (f->isWindow()) {
        g = f->frameGeometry();
    } else {
        g = QRect(f->mapToGlobal(QPoint(0, 0)), f->size());
    }
    *rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

bool clientToScreen(WindowHandle window, Point* point)
{
    if (!::isWindow(window) || !point || !window->client) return false;
    QPoint g = window->client->mapToGlobal(QPoint(point->x, point->y));
    *point = {g.x(), g.y()};
    return true;
}

bool screenToClient(WindowHandle window, Point* point)
{
    if (!::isWindow(window) || !point || !window->client) return false;
    QPoint c = window->client->mapFromGlobal(QPoint(point->x, point->y));
    *point = {c.x(), c.y()};
    return true;
}

// Measures the distance from each outer edge to the client area, so menu bar, edge and scroll bars
// count along with the decorations. A window at x 100 whose client starts at 108 has a left margin
// of 8.
bool getFrameMargins(WindowHandle window, WinRect* margins)
{
    if (!::isWindow(window) || !margins || !window->frame || !window->client) return false;
    WinRect wr, cr;
    getWindowRect(window, &wr);
    Point o{0, 0};
    clientToScreen(window, &o);
    margins->left = o.x - wr.left;
    margins->top = o.y - wr.top;
    margins->right = wr.right - (o.x + window->client->width());
    margins->bottom = wr.bottom - (o.y + window->client->height());
    return true;
}

// Grows a client rectangle to the outer one using the window's margins of this moment, so the
// result changes when a menu bar or scroll bar appears.
bool adjustWindowRect(WindowHandle window, WinRect* rect)
{
    WinRect m;
    if (!rect || !getFrameMargins(window, &m)) return false;
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return true;
}

bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint)
{
    return setWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : 0));
}

bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags)
{
    if (!::isWindow(window) || !window->frame) return false;
    QWidget* f = window->frame;
    if (!(flags & SWP_NOSIZE) && !(flags & SWP_NOMOVE)) {
        WindowPos wp;
        wp.window = window;
        wp.x = x;
        wp.y = y;
        wp.cx = width;
        wp.cy = height;
        wp.flags = flags;
        deliver(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
        if (!::isWindow(window)) return false;
        x = wp.x;
        y = wp.y;
        width = wp.cx;
        height = wp.cy;
    }
    int dl = 0, dt = 0, dr = 0, db = 0;
    if (wmFrameCounted(window)) {
        const QMargins m = wmMargins(f);
        dl = m.left();
        dt = m.top();
        dr = m.right();
        db = m.bottom();
    }
    if (wmFrameCounted(window)) {
        // Before a top-level window is shown its frame has no margins yet: what is asked for is the
        // outer rectangle, so the client area is corrected once the margins are known.
        const bool marginsUnknown = !f->isVisible() && dl == 0 && dt == 0 && dr == 0 && db == 0;
        if (marginsUnknown && !(flags & SWP_NOSIZE))
            window->pendingOuter =
                QRect((flags & SWP_NOMOVE) ? f->pos() : QPoint(x, y), QSize(width, height));
        else if (!marginsUnknown)
            window->pendingOuter = QRect();
    }
    QSize oldSize = f->size();
    QPoint oldPos = f->pos();
    if (!(flags & SWP_NOSIZE)) sizeFrame(window, std::max(0, width - dl - dr), std::max(0, height - dt - db));
    if (!(flags & SWP_NOMOVE)) f->move(x, y);
    if (!f->isVisible()) deliverPendingGeometry(window, oldSize, oldPos);
    if (!(flags & SWP_NOZORDER) && insertAfter == nullptr) f->raise();
    if (flags & SWP_SHOWWINDOW) showWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) showWindow(window, SW_HIDE);
    return true;
}

namespace {

constexpr int kMarginPollMs = 10;
// Together with the interval this waits about one second for the margins to appear.
constexpr int kMarginPollTimes = 100;

// True when there was nothing to do or it is done; false while the margins are still unknown.
// lastSeen: the margins of the poll before. After a change of state they are taken only once two
// polls agree, as a window manager may first report the frame of the state the window is leaving (a
// maximised one has other margins).
bool applyPendingOuter(NativeWindow* nw, QMargins& lastSeen, bool afterStateChange)
{
    QWidget* f = nw->frame;
    if (nw->pendingOuter.isEmpty() || !f) return true;
    // A window shown maximised keeps the rectangle for the moment it is restored.
    if (f->isMaximized() || f->isMinimized() || f->isFullScreen()) return true;
    const QMargins m = wmMargins(f);
    const bool settled = m == lastSeen;
    lastSeen = m;
    if (m.isNull() || (afterStateChange && !settled)) return false;
    const int dw = m.left() + m.right(), dh = m.top() + m.bottom();
    const QRect want = nw->pendingOuter;
    nw->pendingOuter = QRect();
    applyMinMax(nw, true);  // the limits too are outer sizes
    sizeFrame(nw, std::max(0, want.width() - dw), std::max(0, want.height() - dh));
    f->move(want.topLeft());
    return true;
}

}  // namespace

void settlePendingOuter(NativeWindow* nw, bool afterStateChange)
{
    applyMinMax(nw, true);
    auto lastSeen = std::make_shared<QMargins>(-1, -1, -1, -1);
    if (applyPendingOuter(nw, *lastSeen, afterStateChange)) return;
    auto* timer = new QTimer(nw->frame);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [nw, timer, polls, lastSeen, afterStateChange] {
        const bool done = !::isWindow(nw) || applyPendingOuter(nw, *lastSeen, afterStateChange);
        // A window without decorations (no window manager) keeps its margins at zero: the rectangle
        // asked for is then already the outer one.
        const bool givenUp = !done && ++*polls >= kMarginPollTimes;
        if (givenUp) nw->pendingOuter = QRect();
        if (done || givenUp) {
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start(kMarginPollMs);
}

void rememberNormalMargins(NativeWindow* nw)
{
    QWidget* f = nw->frame;
    if (!f || !f->isWindow() || !f->isVisible() || f->isMaximized() || f->isMinimized() ||
        f->isFullScreen() || nw->fullScreen)
        return;
    const QMargins m = wmMargins(f);
    if (!m.isNull()) nw->normalMargins = m;
}

bool getNormalRect(WindowHandle window, WinRect* rect)
{
    if (!::isWindow(window) || !rect || !window->frame) return false;
    QWidget* f = window->frame;
    if (!f->isWindow()) return getWindowRect(window, rect);
    rememberNormalMargins(window);
    if (!window->pendingOuter.isEmpty()) {
        const QRect p = window->pendingOuter;  // not yet restored since it was asked for
        *rect = {p.left(), p.top(), p.left() + p.width(), p.top() + p.height()};
        return true;
    }
    QRect n = f->normalGeometry();
    if (!n.isValid() || n.isEmpty()) n = f->geometry();
    // The margins of the normal frame: a maximised or full-screen frame has others (or none).
    const bool restoredFrame = !f->isMaximized() && !f->isFullScreen() && !window->fullScreen;
    const QMargins m = restoredFrame ? wmMargins(f) : window->normalMargins;
    if (!wmFrameCounted(window)) {
        *rect = {n.left() - m.left(), n.top() - m.top(), n.left() - m.left() + n.width(),
                 n.top() - m.top() + n.height()};
        return true;
    }
    *rect = {n.left() - m.left(), n.top() - m.top(), n.right() + 1 + m.right(), n.bottom() + 1 + m.bottom()};
    return true;
}

// Asks the enclosing top-level widget, so a child reports the state of the window it sits in;
// isZoomed works the same way.
bool isIconic(WindowHandle window)
{
    return ::isWindow(window) && window->frame && window->frame->window()->isMinimized();
}
bool isZoomed(WindowHandle window)
{
    return ::isWindow(window) && window->frame && window->frame->window()->isMaximized();
}
