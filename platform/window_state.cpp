// Window state (visibility, enabling, text, activation and focus), timers, capture and cursor.

#include "platform/window.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "platform/window_internal.h"

// ---------------------------------------------------------------------------------------------------
// State

namespace {

// Owned pop-ups stay above their owner. A window manager keeps them there by itself; raising them
// after their owner keeps the order where none runs.
void raiseOwnedAbove(NativeWindow* owner)
{
    // Raises in list order, so the last one ends on top. Only windows owned directly are covered,
    // not those owned by them in turn.
    for (NativeWindow* t : registry().topLevels)
        if (t->owner == owner && ::isWindow(t) && t->frame && t->frame->isVisible()) t->frame->raise();
}

}  // namespace

// Returns whether the window was visible before, not whether the call succeeded.
bool showWindow(WindowHandle window, int command)
{
    if (!::isWindow(window) || !window->frame) return false;
    QWidget* f = window->frame;
    bool was = f->isVisible();
    bool show = command != SW_HIDE;
    window->hiddenByOwner = false;
    // Sent only when visibility changes, and before the widget does. The handler may destroy the
    // window, hence the check that follows.
    if (show != was) deliver(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!::isWindow(window)) return false;
    switch (command) {
        case SW_HIDE:
            f->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            f->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            // A window of one size is not maximised: it would show its controls in a corner.
            if (fixedFrame(window))
                f->showNormal();
            else
                f->showMaximized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            if (f->isWindow())
                f->showNormal();
            else
                f->show();
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            // Set just around show(), so that later shows activate the window as usual.
            f->setAttribute(Qt::WA_ShowWithoutActivating, true);
            f->show();
            f->setAttribute(Qt::WA_ShowWithoutActivating, false);
            break;
        default:
            f->show();
            break;
    }
    // Has to follow the show, since the window system may report the frame's margins only after
    // mapping the window.
    if (show && f->isWindow()) settlePendingOuter(window);
    if (show && f->isWindow() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
        // The order matters: raising the owner covers its pop-ups, which raiseOwnedAbove then
        // lifts over it again.
        f->raise();
        raiseOwnedAbove(window);
        f->activateWindow();
    }
    return was;
}

bool isWindowVisible(WindowHandle window)
{
    return ::isWindow(window) && window->frame && window->frame->isVisible();
}

bool enableWindow(WindowHandle window, bool enable)
{
    if (!::isWindow(window) || !window->frame) return false;
    bool wasDisabled = !window->frame->isEnabled();
    window->frame->setEnabled(enable);
    if (enable)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    // Equal values mean a real change. Disabling an enabled window has wasDisabled false and
    // enable false, so WM_ENABLE is sent; disabling it again has true and false, so it is not.
    if (wasDisabled == enable) deliver(window, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool isWindowEnabled(WindowHandle window)
{
    return ::isWindow(window) && window->frame && window->frame->isEnabled();
}

bool setWindowText(WindowHandle window, const char* utf8)
{
    if (!::isWindow(window)) return false;
    // The text goes through the window's procedure, which can treat it in its own way before the
    // default sets the title. A null text is sent as an empty one.
    return deliver(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(utf8 ? utf8 : "")) != 0;
}

int getWindowText(WindowHandle window, char* buffer, int capacity)
{
    // The buffer is a valid empty string even if the window is gone or its handler writes nothing.
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!::isWindow(window)) return 0;
    return static_cast<int>(
        deliver(window, WM_GETTEXT, static_cast<WParam>(capacity), reinterpret_cast<LParam>(buffer)));
}

int getWindowTextLength(WindowHandle window)
{
    if (!::isWindow(window)) return 0;
    return static_cast<int>(deliver(window, WM_GETTEXTLENGTH, 0, 0));
}

bool setTopmost(WindowHandle window, bool topmost)
{
    if (!::isWindow(window) || !window->frame || !window->frame->isWindow()) return false;
    QWidget* f = window->frame;
    // Qt hides a widget when its window flags change, so the visibility is read first and restored
    // afterwards.
    bool vis = f->isVisible();
    f->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (vis) f->show();
    if (topmost)
        window->exStyle |= WS_EX_TOPMOST;
    else
        window->exStyle &= ~WS_EX_TOPMOST;
    return true;
}

namespace {
// The frame's style bits, taken out for full screen. Those that were set are remembered and put
// back on return.
constexpr uint32_t kFullScreenRemovedStyles =
    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}  // namespace

namespace {

constexpr int kFullScreenPollMs = 20;
// Together with the interval this gives the window manager 25 × 20 = 500 ms before the geometry is
// set by hand.
constexpr int kFullScreenPolls = 25;

// Compares with the whole screen, not the area left free by panels, so a merely maximised window
// beside a panel does not count as covering it.
bool coversItsScreen(const QWidget* f)
{
    const QScreen* screen = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    return screen && f->frameGeometry() == screen->geometry();
}

// A window manager makes the window full screen itself (above panels, with its state set); setting
// the geometry as well would end that state. Where none does it within a moment (no window manager),
// the window is given the screen's rectangle.
void coverScreen(QWidget* f)
{
    const QScreen* screen = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    if (screen) f->setGeometry(screen->geometry());
}

void coverScreenUnlessManaged(NativeWindow* nw, bool framed)
{
    // A window without a frame around it has no window manager to ask.
    if (!framed) {
        coverScreen(nw->frame);
        return;
    }
    // As a child of the frame, the timer cannot outlive the widget it watches.
    auto* timer = new QTimer(nw->frame);
    // Shared, so that the lambda, whose own copies are constant, can still count.
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [nw, timer, polls] {
        // Between two ticks the window may be destroyed or leave full screen. isWindow comes first
        // so that a dead pointer is not read, and the timer then stops without touching the
        // geometry.
        const bool alive = ::isWindow(nw) && nw->fullScreen && nw->frame;
        if (alive && coversItsScreen(nw->frame)) {
            timer->deleteLater();
            timer->stop();
            return;
        }
        if (!alive || ++*polls >= kFullScreenPolls) {
            if (alive) coverScreen(nw->frame);
            timer->deleteLater();
            timer->stop();
        }
    });
    timer->start(kFullScreenPollMs);
}

}  // namespace

bool setFullScreen(WindowHandle window, bool on)
{
    if (!::isWindow(window) || !window->frame || !window->frame->isWindow()) return false;
    QWidget* f = window->frame;
    // A repeated request must stop here: going on would overwrite the saved styles and rectangle
    // with the full-screen ones.
    if (on == window->fullScreen) return true;
    window->fullScreen = on;
    // The state asks the window manager; the geometry is set as well, so that the result is the
    // same where no window manager honours the request.
    if (on) {
        window->stylesBeforeFullScreen = window->style & kFullScreenRemovedStyles;
        window->maximisedBeforeFullScreen = f->isMaximized();
        window->clientBeforeFullScreen = f->geometry();
        // Read before showFullScreen, which takes the frame away.
        const bool framed = f->frameGeometry() != f->geometry();
        window->style &= ~kFullScreenRemovedStyles;
        window->exStyle |= WS_EX_TOPMOST;
        f->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);  // the sizing limits are the normal frame's
        f->showFullScreen();
        coverScreenUnlessManaged(window, framed);
    } else {
        // Adds back only the saved bits, so other style changes made during full screen survive.
        window->style |= window->stylesBeforeFullScreen;
        window->exStyle &= ~WS_EX_TOPMOST;
        // Reinstates the size limits that were lifted on the way in.
        applyMinMax(window, true);
        if (window->maximisedBeforeFullScreen) {
            f->showMaximized();
        } else {
            f->showNormal();
            // Both the saved rectangle and setGeometry leave out the frame, so the window does not
            // grow or shift by its margins.
            f->setGeometry(window->clientBeforeFullScreen);
        }
    }
    return true;
}

bool bringWindowToTop(WindowHandle window)
{
    if (!::isWindow(window) || !window->frame) return false;
    window->frame->window()->raise();
    return true;
}

bool setForegroundWindow(WindowHandle window)
{
    if (!::isWindow(window) || !window->frame) return false;
    QWidget* top = window->frame->window();
    top->raise();
    raiseOwnedAbove(window);
    top->activateWindow();
    return true;
}

WindowHandle getForegroundWindow()
{
    QWidget* a = QApplication::activeWindow();
    if (!a) return nullptr;
    NativeWindow* nw = windowOfWidget(a);
    // Null while another program is active, and also when the active Qt window is not bound to a
    // live NativeWindow.
    return (nw && ::isWindow(nw)) ? nw : nullptr;
}

WindowHandle getActiveWindow()
{
    return getForegroundWindow();
}

WindowHandle setFocus(WindowHandle window)
{
    // The previous focus is returned even if the window is invalid and nothing moves.
    WindowHandle old = getFocus();
    if (!::isWindow(window) || !window->client) return old;
    window->client->setFocus(Qt::OtherFocusReason);
    return old;
}

WindowHandle getFocus()
{
    QWidget* f = QApplication::focusWidget();
    // The focus may sit on an inner widget with no window of its own, so the search climbs to the
    // nearest bound ancestor.
    while (f) {
        NativeWindow* nw = windowOfWidget(f);
        if (nw && ::isWindow(nw)) return nw;
        f = f->parentWidget();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Timers

bool setTimer(WindowHandle window, uintptr_t id, unsigned ms)
{
    if (!::isWindow(window) || !window->frame) return false;
    // A new id yields a null entry to fill. A known id keeps its timer and only restarts it with
    // the new interval, so an id never has two timers.
    QTimer*& t = window->timers[id];
    if (!t) {
        t = new QTimer(window->frame);
        QObject::connect(t, &QTimer::timeout, t, [window, id]() {
            if (::isWindow(window)) deliver(window, WM_TIMER, id, 0);
        });
    }
    // At least 1 ms, because a QTimer of 0 fires on every pass of the event loop.
    t->start(static_cast<int>(std::max(1u, ms)));
    return true;
}

bool killTimer(WindowHandle window, uintptr_t id)
{
    if (!::isWindow(window)) return false;
    auto it = window->timers.find(id);
    if (it == window->timers.end()) return false;
    it->second->stop();
    // killTimer may be called from the WM_TIMER handler, inside this timer's own signal, so it
    // must not be deleted on the spot.
    it->second->deleteLater();
    window->timers.erase(it);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Capture and cursor

WindowHandle setCapture(WindowHandle window)
{
    PlatformState& s = platformState();
    NativeWindow* prev = s.capture;
    if (!::isWindow(window) || !window->client) return prev;
    if (prev == window) return prev;
    // Recorded before the old window is told, so its handler already sees the new owner through
    // getCapture.
    s.capture = window;
    if (prev && ::isWindow(prev)) {
        if (prev->client) prev->client->releaseMouse();
        deliver(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(window));
    }
    // The WM_CAPTURECHANGED handler may have destroyed or hidden the window. A hidden one keeps
    // the recorded capture, but Qt lets only visible widgets grab the mouse.
    if (::isWindow(window) && window->client && window->client->isVisible()) window->client->grabMouse();
    return prev;
}

bool releaseCapture()
{
    PlatformState& s = platformState();
    NativeWindow* c = s.capture;
    if (!c) return true;
    // Cleared before the message, so a handler that calls releaseCapture again finds nothing to
    // release and does not recurse.
    s.capture = nullptr;
    if (::isWindow(c)) {
        if (c->client) c->client->releaseMouse();
        deliver(c, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

WindowHandle getCapture()
{
    NativeWindow* c = platformState().capture;
    return ::isWindow(c) ? c : nullptr;
}

bool getCursorPos(Point* point)
{
    if (!point) return false;
    platformInitialise();
    QPoint p = QCursor::pos();
    *point = {p.x(), p.y()};
    return true;
}

bool setCursorPos(int x, int y)
{
    platformInitialise();
    QCursor::setPos(x, y);
    return true;
}

WindowHandle windowFromPoint(Point screen)
{
    // The widget hit may be an inner part without a window of its own; the nearest bound ancestor
    // is the answer.
    QWidget* w = QApplication::widgetAt(screen.x, screen.y);
    while (w) {
        NativeWindow* nw = windowOfWidget(w);
        if (nw && ::isWindow(nw)) return nw;
        w = w->parentWidget();
    }
    return nullptr;
}

CursorHandle setCursor(CursorHandle cursor)
{
    // Holds the last cursor passed in, only to return it next time. Class cursors set by the
    // default procedure do not change it.
    static CursorHandle current = nullptr;
    CursorHandle old = current;
    current = cursor;
    PlatformState& s = platformState();
    // Takes the first live window among the current cursor target, the capture and the one under
    // the pointer. A null cursor gives it the arrow.
    NativeWindow* t = s.cursorTarget;
    if (!::isWindow(t)) t = s.capture;
    if (!::isWindow(t)) {
        QPoint p = QCursor::pos();
        t = static_cast<NativeWindow*>(windowFromPoint({p.x(), p.y()}));
    }
    if (::isWindow(t) && t->client) {
        if (cursor && cursor->cursor)
            t->client->setCursor(*cursor->cursor);
        else
            t->client->setCursor(Qt::ArrowCursor);
    }
    return old;
}
