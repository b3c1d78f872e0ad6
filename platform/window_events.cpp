// The message bridge from Qt events: mouse, wheel, keys, paint, size, move, activation, focus and
// dropped files of bound widgets arrive at the window procedures as messages.

#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QUrl>
#include <QWheelEvent>

#include "platform/window_internal.h"

namespace {

// Turns Qt events of bound widgets into window messages and turns the outcome back into the answer
// Qt expects from an event filter. The filter finds the window for a widget, picks the message and
// sends it through dispatchEventMessage, which keeps a frame on a shared stack while the procedure
// runs. markDefaultReached flags that frame when a message falls through to the default, and the
// flag decides whether a standard control still gets the event. Custom windows and dialogs swallow
// mouse, wheel, key and paint events either way. A procedure may destroy its window during a
// message, so code that goes on using the window asks isWindow again first.
struct EventFrame {
    NativeWindow* window;
    unsigned message;
    bool reached;
};
std::vector<EventFrame>& eventStack()
{
    // Allocated once and never freed, so the stack outlives static destruction and events arriving
    // while the program exits can still use it.
    static std::vector<EventFrame>* s = new std::vector<EventFrame>;
    return *s;
}

unsigned mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    unsigned k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// Relies on the down, up and double-click messages of a button being consecutive numbers: a left
// release gives WM_LBUTTONDOWN + 1, which is WM_LBUTTONUP. A result of 0 means there is no
// message, and handleMouse then leaves the event to Qt.
unsigned buttonMessage(QEvent::Type type, Qt::MouseButton button, bool dblclks)
{
    int base;
    switch (button) {
        case Qt::LeftButton:
            base = WM_LBUTTONDOWN;
            break;
        case Qt::RightButton:
            base = WM_RBUTTONDOWN;
            break;
        case Qt::MiddleButton:
            base = WM_MBUTTONDOWN;
            break;
        default:
            return 0;
    }
    if (type == QEvent::MouseButtonPress) return base;
    if (type == QEvent::MouseButtonRelease) return base + 1;
    // Qt sends the double-click event in place of the second press. A class without CS_DBLCLKS
    // must therefore get a plain button-down here, or it would miss every second click of a fast
    // series.
    if (type == QEvent::MouseButtonDblClick) return dblclks ? base + 2 : base;
    return 0;
}

bool wantsDoubleClicks(NativeWindow* nw)
{
    if (nw->cls) return (nw->cls->style & CS_DBLCLKS) != 0;
    return true;  // dialogs and standard controls
}

// Dispatches a message that stands for a Qt event; answers whether the event must continue to the
// widget's own behaviour (the procedure chain reached the default).
bool dispatchEventMessage(NativeWindow* nw, unsigned message, WParam w, LParam l, LResult* result = nullptr)
{
    // A handler may send further messages that come through here again. Each call pops its own
    // frame, so after deliver the top of the stack is once more the frame pushed here. The window
    // is not touched after deliver, as it may be gone by then.
    eventStack().push_back({nw, message, false});
    LResult r = deliver(nw, message, w, l);
    bool reached = eventStack().back().reached;
    eventStack().pop_back();
    if (result) *result = r;
    return reached;
}

NativeWindow* mouseTarget(NativeWindow* nw, QPointF globalPos, QPoint* local)
{
    NativeWindow* cap = platformState().capture;
    // A live capture window with a client area takes all mouse input, and the position is then
    // converted to its coordinates. The position can lie outside its client area and be negative.
    NativeWindow* t = (cap && ::isWindow(cap) && cap->client) ? cap : nw;
    QPoint g = globalPos.toPoint();
    *local = t->client ? t->client->mapFromGlobal(g) : g;
    return t;
}

bool isPenDevice(const QInputDevice* d)
{
    if (!d) return false;
    auto t = d->type();
    return t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush ||
           t == QInputDevice::DeviceType::Puck;
}

bool handleMouse(NativeWindow* nw, QMouseEvent* me)
{
    // Over the window of the tablet context the pen arrives as packets, never as mouse messages;
    // elsewhere the pen works as a mouse (buttons, lists and menus of the palettes).
    if (isPenDevice(me->pointingDevice()) && nw == tabletContextWindow()) return true;
    QPoint local;
    NativeWindow* t = mouseTarget(nw, me->globalPosition(), &local);
    unsigned msg;
    if (me->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
    } else {
        // The target's class decides about double clicks, not the class of the window under the
        // pointer; with a capture the two can differ.
        msg = buttonMessage(me->type(), me->button(), wantsDoubleClicks(t));
        if (!msg) return false;
    }
    Qt::MouseButtons buttons = me->buttons();
    // Qt's button state already reflects the event: a press includes the new button and a release
    // no longer does, so WM_LBUTTONUP arrives without MK_LBUTTON.
    unsigned keys = mouseKeyState(buttons, me->modifiers());
    if (!platformState().capture) {
        // WM_SETCURSOR before every mouse message outside a capture.
        NativeWindow* prev = platformState().cursorTarget;
        platformState().cursorTarget = t;
        dispatchEventMessage(t, WM_SETCURSOR, reinterpret_cast<WParam>(t), makeLParam(HTCLIENT, msg));
        if (::isWindow(t)) platformState().cursorTarget = prev;
        if (!::isWindow(t)) return true;
    }
    if (me->type() == QEvent::MouseButtonPress) {
        NativeWindow* top = static_cast<NativeWindow*>(getTopLevel(t));
        LResult ma = 0;
        dispatchEventMessage(t, WM_MOUSEACTIVATE, reinterpret_cast<WParam>(top), makeLParam(HTCLIENT, msg),
                             &ma);
        if (!::isWindow(t)) return true;
        // The two "eat" answers drop the click before the button message is sent. Any other
        // answer, including the initial 0, lets it through.
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return true;
    }
    // The time is set only while the message runs and then put back. A handler can run a nested
    // event loop whose mouse events set their own time, and the outer handler must find its own
    // again afterwards.
    const uint64_t outer = platformState().inputTime;
    platformState().inputTime = me->timestamp();
    const bool reached = dispatchEventMessage(t, msg, keys, makeLParam(local.x(), local.y()));
    platformState().inputTime = outer;
    return reached;
}

// Offers a key press in a fixed order: accelerators, dialog navigation, menu mnemonics, then the
// key message and at last its characters. The first taker ends the chain. A release skips the
// first three and sends only the key-up. The result is true when the key was consumed or the
// window is gone.
bool handleKey(NativeWindow* nw, QKeyEvent* ke)
{
    unsigned vk = virtualKeyFromQt(ke->key(), ke->modifiers(), ke->nativeScanCode());
    bool down = ke->type() == QEvent::KeyPress;  // the key state filter has noted the key already
    // Accelerators are left out while a modal loop runs, so a main window command cannot start
    // behind an open dialog.
    if (down && vk && platformState().modalDepth == 0 && acceleratorTranslate(vk, ke->modifiers()))
        return true;
    if (down && dialogHandleKey(nw, ke->key())) return true;
    bool alt = (ke->modifiers() & Qt::AltModifier) != 0;
    // Only these three modifiers count, so others such as the keypad flag do not spoil the
    // comparison. Alt+F can open a menu, while Ctrl+Alt+F and Alt+Shift+F go on as ordinary keys.
    const Qt::KeyboardModifiers chordMods =
        ke->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    if (down && chordMods == Qt::AltModifier && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z &&
        openOwnerMenuByMnemonic(static_cast<NativeWindow*>(getTopLevel(nw)), ke->key()))
        return true;
    // Packs the classic key data: repeat count 1, the scan code from bit 16, Alt in bit 29,
    // previously down in bit 30 and release in bit 31. Scan code 0x1E without Alt gives 0x001E0001
    // on the first press and 0xC01E0001 in the low 32 bits on release.
    LParam data = 1 | (static_cast<LParam>(ke->nativeScanCode() & 0xff) << 16);
    if (alt) data |= (1L << 29);
    if (ke->isAutoRepeat()) data |= (1L << 30);
    if (!down) data |= (1L << 30) | (1L << 31);
    // F10 (VK_F1 + 9) counts as a system key even without Alt.
    bool sys = alt || vk == VK_F1 + 9;
    unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // A key without a virtual code sends neither a key nor a character message, but the
    // accelerator, dialog and menu steps above have their own conditions and may have run.
    if (!vk) return false;
    bool reached = dispatchEventMessage(nw, msg, vk, data);
    if (!::isWindow(nw)) return true;
    if (!down) return !reached;
    QString text = ke->text();
    // Characters follow only if the key-down reached the default; a procedure that handles the
    // key-down itself gets no WM_CHAR for it.
    if (!reached) return true;
    bool anyCharHandled = false;
    // Goes by UTF-16 units, so a character outside the basic plane arrives as two messages, high
    // surrogate first.
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u == 0) continue;
        // Control characters come only from the editing keys and Ctrl combinations.
        bool editing = u == 8 || u == 9 || u == 10 || u == 13 || u == 27;
        // Backspace (8) passes as an editing key and Ctrl+A (1) passes because of Ctrl, but the
        // 0x7f that Delete may carry as text is dropped.
        if ((u < 0x20 || u == 0x7f) && !editing && !(ke->modifiers() & Qt::ControlModifier)) continue;
        bool r = dispatchEventMessage(nw, sys ? WM_SYSCHAR : WM_CHAR, u, data);
        if (!::isWindow(nw)) return true;
        // One handled character is enough to consume the whole key, so a standard control does not
        // insert the text a second time.
        if (!r) anyCharHandled = true;
    }
    return anyCharHandled;
}

}  // namespace

// Returning true stops the event, false lets the widget handle it. The frame and the client widget
// belong to the same window, so each case checks which of them the event came to; otherwise one
// event could send its message twice.
bool EventBridge::eventFilter(QObject* obj, QEvent* e)
{
    if (e->type() == kPostedMessage) return false;
    NativeWindow* nw = windowOfWidget(obj);
    if (!nw || !::isWindow(nw) || nw->destroyStarted) return false;
    bool isClient = obj == nw->client.data();
    bool isFrame = obj == nw->frame.data();
    bool custom = nw->kind == WindowKind::Custom || nw->kind == WindowKind::Dialog;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // Mouse input of list and multi-line controls arrives at their scrolled area; positions
            // are the control's client coordinates all the same.
            if (!isClient && obj != nw->viewport.data()) return false;
            bool reached = handleMouse(nw, static_cast<QMouseEvent*>(e));
            // Swallowed even when unhandled: Qt would otherwise offer an ignored mouse event to
            // the parent widget, whose window would get the message as well.
            if (custom) return true;
            return !reached;
        }
        case QEvent::Wheel: {
            if (!isClient) return false;
            auto* we = static_cast<QWheelEvent*>(e);
            // Qt counts 120 per wheel notch, as WM_MOUSEWHEEL does, so the value needs no scaling.
            // A purely sideways turn is sent as a vertical one.
            int delta = we->angleDelta().y();
            if (delta == 0) delta = we->angleDelta().x();
            unsigned keys = mouseKeyState(we->buttons(), we->modifiers());
            QPoint g = we->globalPosition().toPoint();
            // Over the program's own windows the wheel goes to the focus window of the same frame, like
            // the classic system (the canvas's wheel reaches the main window); standard controls under
            // the pointer scroll themselves. Unhandled, it bubbles up to the parents.
            NativeWindow* target = nw;
            NativeWindow* f = static_cast<NativeWindow*>(getFocus());
            if (custom && f && ::isWindow(f) && getTopLevel(f) == getTopLevel(nw)) target = f;
            // The wheel position is in screen coordinates, unlike the client coordinates of the
            // other mouse messages.
            bool reached = dispatchEventMessage(target, WM_MOUSEWHEEL, makeWParam(keys, delta),
                                                makeLParam(g.x(), g.y()));
            if (custom || target != nw) return true;
            return !reached;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!isClient && !isFrame) return false;
            bool consumed = handleKey(nw, static_cast<QKeyEvent*>(e));
            if (custom) return true;
            return consumed;
        }
        case QEvent::Paint: {
            if (!isClient) return false;
            auto* pe = static_cast<QPaintEvent*>(e);
            PaintContext ctx;
            ctx.window = nw;
            ctx.rect = pe->rect();
            paintStack().push_back(ctx);
            // Taken off before the message, so that an area invalidated by the paint handler
            // itself stays marked as dirty.
            nw->dirty -= pe->region();
            bool reached = dispatchEventMessage(nw, WM_PAINT, 0, 0);
            // Copied before the pop, because the handler's results (surface and painted) are
            // recorded in the stack entry.
            PaintContext done = paintStack().back();
            paintStack().pop_back();
            if (done.surface) {
                // beginPaint without endPaint: finish the painter here.
                PaintStruct ps;
                ps.surface = done.surface;
                endPaint(nw, &ps);
            }
            if (custom) return true;
            // A control that was painted during WM_PAINT must not be painted over by Qt, even if
            // the message also reached the default.
            if (done.painted) return true;
            return !reached;
        }
        case QEvent::Resize: {
            if (!isClient) return false;
            QSize s = static_cast<QResizeEvent*>(e)->size();
            unsigned type = SIZE_RESTORED;
            QWidget* top = nw->frame ? nw->frame->window() : nullptr;
            if (top && top->isMinimized())
                type = SIZE_MINIMIZED;
            else if (top && top->isMaximized() && !nw->parent)
                type = SIZE_MAXIMIZED;
            // Spontaneous events come from the window system, so sizes set by the program do not
            // ask WM_SIZING. inSizing keeps the correction below from starting another round.
            if (e->spontaneous() && !nw->parent && !nw->inSizing) {
                // The user resized the frame: the window may change the rectangle, as with WM_SIZING.
                WinRect r, before;
                getWindowRect(nw, &r);
                before = r;
                // The bottom right corner is named whichever edge was dragged. The handler changes
                // r in place, and the comparison with before shows whether it did.
                deliver(nw, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&r));
                if (::isWindow(nw) && (r.left != before.left || r.top != before.top ||
                                       r.right != before.right || r.bottom != before.bottom)) {
                    nw->inSizing = true;
                    setWindowPos(nw, nullptr, r.left, r.top, r.width(), r.height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
                    nw->inSizing = false;
                }
            }
            dispatchEventMessage(nw, WM_SIZE, type, makeLParam(s.width(), s.height()));
            if (::isWindow(nw)) sendWindowPosChanged(nw);
            return false;
        }
        case QEvent::Move: {
            if (!isFrame) return false;
            rememberNormalMargins(nw);
            Point p;
            clientToScreen(nw, &p);
            // A child reports its position in the parent's client coordinates, a top-level window
            // in screen coordinates.
            if (nw->parent) screenToClient(nw->parent, &p);
            dispatchEventMessage(nw, WM_MOVE, 0, makeLParam(p.x, p.y));
            if (::isWindow(nw)) sendWindowPosChanged(nw);
            return false;
        }
        case QEvent::WindowStateChange: {
            if (!isFrame || nw->parent) return false;
            rememberNormalMargins(nw);
            const Qt::WindowStates away = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
            // The requested outer rectangle is applied only once the window is in none of these
            // states. Passing true makes the margins wait until two readings agree.
            if (!nw->pendingOuter.isEmpty() && !(nw->frame->windowState() & away))
                settlePendingOuter(nw, true);
            // Owned pop-ups hide while their owner is minimised and come back with it.
            bool minimised = nw->frame->isMinimized();
            // A copy, because the WM_SHOWWINDOW handlers may open or close windows and change the
            // registry's list during the loop.
            std::vector<NativeWindow*> tops = registry().topLevels;
            for (NativeWindow* t : tops) {
                if (t->owner != nw || !::isWindow(t) || !t->frame) continue;
                if (minimised && t->frame->isVisible()) {
                    deliver(t, WM_SHOWWINDOW, 0, 1);
                    if (::isWindow(t)) {
                        t->frame->hide();
                        // Marks the pop-ups hidden here, so that restoring the owner does not show
                        // one the program had hidden itself.
                        t->hiddenByOwner = true;
                    }
                } else if (!minimised && t->hiddenByOwner) {
                    t->hiddenByOwner = false;
                    deliver(t, WM_SHOWWINDOW, 1, 3);
                    if (::isWindow(t)) {
                        // Keeps the returning pop-up from taking the activation from its owner. It
                        // is reset at once so that a later show activates as usual.
                        t->frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
                        t->frame->show();
                        t->frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
                    }
                }
            }
            return false;
        }
        case QEvent::Close: {
            if (!isFrame) return false;
            // Qt must not close the widget by itself; what happens to the window is left to the
            // handling of WM_CLOSE.
            e->ignore();
            deliver(nw, WM_CLOSE, 0, 0);
            return true;
        }
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            if (!isFrame || nw->parent) return false;
            bool on = e->type() == QEvent::WindowActivate;
            // The other window of the change: the one losing the activation, or the one gaining it.
            static NativeWindow* lastActive = nullptr;
            NativeWindow* other = nullptr;
            if (on) {
                // lastActive stays set on deactivation. Going from A to B names A as the other
                // window, but leaving the program and coming back to B finds B itself and reports
                // none.
                other = ::isWindow(lastActive) && lastActive != nw ? lastActive : nullptr;
                lastActive = nw;
            } else {
                NativeWindow* gaining = windowOfWidget(QApplication::activeWindow());
                other = (gaining && ::isWindow(gaining) && gaining != nw) ? gaining : nullptr;
            }
            deliver(nw, WM_NCACTIVATE, on ? 1 : 0, 0);
            if (::isWindow(nw))
                deliver(nw, WM_ACTIVATE,
                        makeWParam(on ? WA_ACTIVE : WA_INACTIVE, nw->frame->isMinimized() ? 1 : 0),
                        reinterpret_cast<LParam>(other));
            // An activated window takes the focus unless something inside it has it already.
            if (on && ::isWindow(nw) && nw->client) {
                QWidget* top = nw->frame->window();
                QWidget* f = top->focusWidget();  // the widget Qt gives the focus back to
                if (!f) nw->client->setFocus(Qt::ActiveWindowFocusReason);
            }
            return false;
        }
        case QEvent::FocusIn: {
            if (!isClient) return false;
            // The wParam is 0, so the handler is not told which window lost the focus.
            dispatchEventMessage(nw, WM_SETFOCUS, 0, 0);
            return false;
        }
        case QEvent::FocusOut: {
            if (!isClient) return false;
            dispatchEventMessage(nw, WM_KILLFOCUS, 0, 0);
            return false;
        }
        case QEvent::Leave: {
            if (!isClient) return false;
            dispatchEventMessage(nw, WM_MOUSELEAVE, 0, 0);
            return false;
        }
        case QEvent::ContextMenu: {
            if (!isClient) return false;
            auto* ce = static_cast<QContextMenuEvent*>(e);
            QPoint g = ce->globalPos();
            bool reached = dispatchEventMessage(nw, WM_CONTEXTMENU, reinterpret_cast<WParam>(nw),
                                                makeLParam(g.x(), g.y()));
            return custom || !reached;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            if (!isClient && !isFrame) return false;
            // Valid for both cases, as QDragEnterEvent derives from QDragMoveEvent. The enter
            // event must be accepted, or Qt sends no moves and no drop.
            auto* de = static_cast<QDragMoveEvent*>(e);
            if (nw->acceptFiles && de->mimeData()->hasUrls()) {
                de->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            if (!isClient && !isFrame) return false;
            auto* de = static_cast<QDropEvent*>(e);
            if (!nw->acceptFiles || !de->mimeData()->hasUrls()) return false;
            // Lives on the stack and is passed by pointer, so a handler must copy what it wants to
            // keep after WM_DROPFILES.
            DropData dd;
            for (const QUrl& u : de->mimeData()->urls())
                if (u.isLocalFile()) dd.files.push_back(u.toLocalFile().toStdString());
            // The position is relative to the widget that got the drop. With the client at (2, 22)
            // in its frame, a drop on the frame at (100, 50) becomes (98, 28).
            dd.point = nw->client->mapFrom(static_cast<QWidget*>(obj), de->position().toPoint());
            de->acceptProposedAction();
            // URLs that are not local files were left out; if none remain, the drop is accepted
            // but no message is sent.
            if (!dd.files.empty()) deliver(nw, WM_DROPFILES, reinterpret_cast<WParam>(&dd), 0);
            return true;
        }
        // Left unhandled here; Qt can then make mouse events from the pen, and those come to
        // handleMouse.
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return false;
        default:
            return false;
    }
}

EventBridge* g_bridge = nullptr;

void markDefaultReached(WindowHandle window, unsigned message)
{
    auto& s = eventStack();
    // Searches from the innermost frame and needs both window and message to match, so a nested
    // message of another kind cannot flag the outer one. With WM_PAINT for the same window on the
    // stack twice, only the newer frame is marked. A message sent by deliver alone has no frame of
    // its own.
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (it->window == window && it->message == message) {
            it->reached = true;
            return;
        }
    }
}
