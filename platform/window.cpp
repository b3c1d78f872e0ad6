// Native windows on Qt widgets: creation, the message bridge from Qt events, send and post, geometry,
// painting, timers, capture and window scroll bars.

#include "platform/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointingDevice>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/native_p.h"

namespace {

constexpr uint32_t LBS_OWNERDRAWFIXED_STYLE = 0x10;

struct Registry {
    std::unordered_map<std::string, ClassRecord> classes;
    std::unordered_set<NativeWindow*> live;
    std::unordered_map<const QObject*, NativeWindow*> byWidget;
    std::vector<NativeWindow*> graveyard;
    std::vector<NativeWindow*> topLevels;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

struct EventFrame {
    NativeWindow* window;
    unsigned message;
    bool reached;
};
std::vector<EventFrame>& eventStack() {
    static std::vector<EventFrame>* s = new std::vector<EventFrame>;
    return *s;
}

// The paint in progress (WM_PAINT from a paint event).
struct PaintContext {
    NativeWindow* window = nullptr;
    QRect rect;
    Surface* surface = nullptr;
    bool painted = false;
};
std::vector<PaintContext>& paintStack() {
    static std::vector<PaintContext>* s = new std::vector<PaintContext>;
    return *s;
}

constexpr QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 71);
constexpr QEvent::Type kFreeGraveyard = static_cast<QEvent::Type>(QEvent::User + 72);

struct PostedMessage : QEvent {
    PostedMessage(NativeWindow* w, unsigned m, WParam wp, LParam lp)
        : QEvent(kPostedMessage), window(w), message(m), wParam(wp), lParam(lp) {}
    NativeWindow* window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};

class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == kPostedMessage) {
            auto* pm = static_cast<PostedMessage*>(e);
            if (!pm->window) {
                if (pm->message == WM_QUIT) QCoreApplication::exit(static_cast<int>(pm->wParam));
                return true;
            }
            if (::isWindow(pm->window)) deliver(pm->window, pm->message, pm->wParam, pm->lParam);
            return true;
        }
        if (e->type() == kFreeGraveyard) {
            auto& g = registry().graveyard;
            std::vector<NativeWindow*> dead;
            dead.swap(g);
            for (NativeWindow* nw : dead) {
                delete nw->control;
                delete nw;
            }
            return true;
        }
        return QObject::event(e);
    }
};

Dispatcher* g_dispatcher = nullptr;
QApplication* g_app = nullptr;

unsigned mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    unsigned k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

unsigned buttonMessage(QEvent::Type type, Qt::MouseButton button, bool dblclks) {
    int base;
    switch (button) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: return 0;
    }
    if (type == QEvent::MouseButtonPress) return base;
    if (type == QEvent::MouseButtonRelease) return base + 1;
    if (type == QEvent::MouseButtonDblClick) return dblclks ? base + 2 : base;
    return 0;
}

bool wantsDoubleClicks(NativeWindow* nw) {
    if (nw->cls) return (nw->cls->style & CS_DBLCLKS) != 0;
    return true;  // dialogs and standard controls
}

void layoutFrame(NativeWindow* nw);

int frameEdge(NativeWindow* nw);

class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}
    NativeWindow* nw = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!nw || !::isWindow(nw)) return;
        int e = frameEdge(nw);
        if (e <= 0) return;
        // Sunken edge around the client area.
        QPainter p(this);
        QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QColor(0xff, 0xff, 0xff));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        if (e > 1) {
            QRect q = r.adjusted(1, 1, -1, -1);
            p.setPen(QColor(0x69, 0x69, 0x69));
            p.drawLine(q.topLeft(), q.topRight());
            p.drawLine(q.topLeft(), q.bottomLeft());
            p.setPen(QColor(0xe3, 0xe3, 0xe3));
            p.drawLine(q.bottomLeft(), q.bottomRight());
            p.drawLine(q.topRight(), q.bottomRight());
        }
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (nw && ::isWindow(nw)) layoutFrame(nw);
    }
};

class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* parent) : QWidget(parent) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Like the classic system, a click does not move the focus into a child window; the
        // top-level window keeps it unless the program sets it.
        setFocusPolicy(Qt::NoFocus);
    }
};

int frameEdge(NativeWindow* nw) {
    if (nw->exStyle & WS_EX_CLIENTEDGE) return 2;
    if (nw->exStyle & WS_EX_STATICEDGE) return 1;
    if ((nw->style & WS_CHILD) && (nw->style & WS_BORDER)) return 1;
    return 0;
}

int scrollBarExtent() {
    static int e = 0;
    if (!e) {
        QScrollBar probe(Qt::Vertical);
        e = probe.sizeHint().width();
        if (e <= 0) e = 16;
    }
    return e;
}

void layoutFrame(NativeWindow* nw) {
    QWidget* f = nw->frame;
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

void sendWindowPosChanged(NativeWindow* nw) {
    WinRect r;
    getWindowRect(nw, &r);
    WindowPos wp;
    wp.window = nw;
    wp.x = r.left;
    wp.y = r.top;
    wp.cx = r.width();
    wp.cy = r.height();
    if (nw->parent) {
        QPoint p = nw->frame->pos();
        wp.x = p.x();
        wp.y = p.y();
    }
    deliver(nw, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
}

// Qt defers the resize and move events of hidden widgets until they are shown; windows get their
// WM_SIZE and WM_MOVE at once, as the classic system sends them.
void deliverPendingGeometry(NativeWindow* nw, QSize oldSize, QPoint oldPos) {
    QWidget* f = nw->frame;
    if (!f) return;
    if (f->size() != oldSize) {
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
    if (::isWindow(nw) && f->pos() != oldPos) {
        QMoveEvent me(f->pos(), oldPos);
        QApplication::sendEvent(f, &me);
    }
}

// Dispatches a message that stands for a Qt event; answers whether the event must continue to the
// widget's own behaviour (the procedure chain reached the default).
bool dispatchEventMessage(NativeWindow* nw, unsigned message, WParam w, LParam l, LResult* result = nullptr) {
    eventStack().push_back({nw, message, false});
    LResult r = deliver(nw, message, w, l);
    bool reached = eventStack().back().reached;
    eventStack().pop_back();
    if (result) *result = r;
    return reached;
}

void applyMinMax(NativeWindow* nw) {
    if (nw->parent || !nw->frame) return;
    MinMaxInfo mmi;
    mmi.minTrackSize = {0, 0};
    mmi.maxTrackSize = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    deliver(nw, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
    if (!::isWindow(nw)) return;
    nw->frame->setMinimumSize(std::max(0, mmi.minTrackSize.x), std::max(0, mmi.minTrackSize.y));
    nw->frame->setMaximumSize(std::min(QWIDGETSIZE_MAX, std::max(1, mmi.maxTrackSize.x)),
                              std::min(QWIDGETSIZE_MAX, std::max(1, mmi.maxTrackSize.y)));
}

NativeWindow* mouseTarget(NativeWindow* nw, QPointF globalPos, QPoint* local) {
    NativeWindow* cap = platformState().capture;
    NativeWindow* t = (cap && ::isWindow(cap) && cap->client) ? cap : nw;
    QPoint g = globalPos.toPoint();
    *local = t->client ? t->client->mapFromGlobal(g) : g;
    return t;
}

struct DropData {
    std::vector<std::string> files;
    QPoint point;
};

bool isPenDevice(const QInputDevice* d) {
    if (!d) return false;
    auto t = d->type();
    return t == QInputDevice::DeviceType::Stylus || t == QInputDevice::DeviceType::Airbrush ||
           t == QInputDevice::DeviceType::Puck;
}

bool handleMouse(NativeWindow* nw, QMouseEvent* me) {
    // Over the window of the tablet context the pen arrives as packets, never as mouse messages;
    // elsewhere the pen works as a mouse (buttons, lists and menus of the palettes).
    if (isPenDevice(me->pointingDevice()) && nw == tabletContextWindow()) return true;
    QPoint local;
    NativeWindow* t = mouseTarget(nw, me->globalPosition(), &local);
    unsigned msg;
    if (me->type() == QEvent::MouseMove) {
        msg = WM_MOUSEMOVE;
    } else {
        msg = buttonMessage(me->type(), me->button(), wantsDoubleClicks(t));
        if (!msg) return false;
    }
    Qt::MouseButtons buttons = me->buttons();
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
        dispatchEventMessage(t, WM_MOUSEACTIVATE, reinterpret_cast<WParam>(top), makeLParam(HTCLIENT, msg), &ma);
        if (!::isWindow(t)) return true;
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return true;
    }
    return dispatchEventMessage(t, msg, keys, makeLParam(local.x(), local.y()));
}

bool handleKey(NativeWindow* nw, QKeyEvent* ke) {
    unsigned vk = virtualKeyFromQt(ke->key(), ke->modifiers(), ke->nativeScanCode());
    bool down = ke->type() == QEvent::KeyPress;
    noteKeyState(vk, down);
    if (down && vk && platformState().modalDepth == 0 && acceleratorTranslate(vk, ke->modifiers()))
        return true;
    if (down && dialogHandleKey(nw, ke->key())) return true;
    bool alt = (ke->modifiers() & Qt::AltModifier) != 0;
    LParam data = 1 | (static_cast<LParam>(ke->nativeScanCode() & 0xff) << 16);
    if (alt) data |= (1L << 29);
    if (ke->isAutoRepeat()) data |= (1L << 30);
    if (!down) data |= (1L << 30) | (1L << 31);
    bool sys = alt || vk == VK_F1 + 9;
    unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    if (!vk) return false;
    bool reached = dispatchEventMessage(nw, msg, vk, data);
    if (!::isWindow(nw)) return true;
    if (!down) return !reached;
    QString text = ke->text();
    if (!reached) return true;
    bool anyCharHandled = false;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u == 0) continue;
        // Control characters come only from the editing keys and Ctrl combinations.
        bool editing = u == 8 || u == 9 || u == 10 || u == 13 || u == 27;
        if ((u < 0x20 || u == 0x7f) && !editing && !(ke->modifiers() & Qt::ControlModifier)) continue;
        bool r = dispatchEventMessage(nw, sys ? WM_SYSCHAR : WM_CHAR, u, data);
        if (!::isWindow(nw)) return true;
        if (!r) anyCharHandled = true;
    }
    return anyCharHandled;
}

class EventBridge : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override {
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
            if (custom) return true;
            return !reached;
        }
        case QEvent::Wheel: {
            if (!isClient) return false;
            auto* we = static_cast<QWheelEvent*>(e);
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
            bool reached = dispatchEventMessage(target, WM_MOUSEWHEEL, makeWParam(keys, delta), makeLParam(g.x(), g.y()));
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
            nw->dirty -= pe->region();
            bool reached = dispatchEventMessage(nw, WM_PAINT, 0, 0);
            PaintContext done = paintStack().back();
            paintStack().pop_back();
            if (done.surface) {
                // beginPaint without endPaint: finish the painter here.
                PaintStruct ps;
                ps.surface = done.surface;
                endPaint(nw, &ps);
            }
            if (custom) return true;
            if (done.painted) return true;
            return !reached;
        }
        case QEvent::Resize: {
            if (!isClient) return false;
            QSize s = static_cast<QResizeEvent*>(e)->size();
            unsigned type = SIZE_RESTORED;
            QWidget* top = nw->frame ? nw->frame->window() : nullptr;
            if (top && top->isMinimized()) type = SIZE_MINIMIZED;
            else if (top && top->isMaximized() && !nw->parent) type = SIZE_MAXIMIZED;
            if (e->spontaneous() && !nw->parent && !nw->inSizing) {
                // The user resized the frame: the window may change the rectangle, as with WM_SIZING.
                WinRect r, before;
                getWindowRect(nw, &r);
                before = r;
                deliver(nw, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LParam>(&r));
                if (::isWindow(nw) && (r.left != before.left || r.top != before.top || r.right != before.right ||
                                       r.bottom != before.bottom)) {
                    nw->inSizing = true;
                    setWindowPos(nw, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
                    nw->inSizing = false;
                }
            }
            dispatchEventMessage(nw, WM_SIZE, type, makeLParam(s.width(), s.height()));
            if (::isWindow(nw)) sendWindowPosChanged(nw);
            return false;
        }
        case QEvent::Move: {
            if (!isFrame) return false;
            Point p;
            clientToScreen(nw, &p);
            if (nw->parent) screenToClient(nw->parent, &p);
            dispatchEventMessage(nw, WM_MOVE, 0, makeLParam(p.x, p.y));
            if (::isWindow(nw)) sendWindowPosChanged(nw);
            return false;
        }
        case QEvent::WindowStateChange: {
            if (!isFrame || nw->parent) return false;
            // Owned pop-ups hide while their owner is minimised and come back with it.
            bool minimised = nw->frame->isMinimized();
            std::vector<NativeWindow*> tops = registry().topLevels;
            for (NativeWindow* t : tops) {
                if (t->owner != nw || !::isWindow(t) || !t->frame) continue;
                if (minimised && t->frame->isVisible()) {
                    deliver(t, WM_SHOWWINDOW, 0, 1);
                    if (::isWindow(t)) {
                        t->frame->hide();
                        t->hiddenByOwner = true;
                    }
                } else if (!minimised && t->hiddenByOwner) {
                    t->hiddenByOwner = false;
                    deliver(t, WM_SHOWWINDOW, 1, 3);
                    if (::isWindow(t)) {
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
                other = ::isWindow(lastActive) && lastActive != nw ? lastActive : nullptr;
                lastActive = nw;
            } else {
                NativeWindow* gaining = windowOfWidget(QApplication::activeWindow());
                other = (gaining && ::isWindow(gaining) && gaining != nw) ? gaining : nullptr;
            }
            deliver(nw, WM_NCACTIVATE, on ? 1 : 0, 0);
            if (::isWindow(nw))
                deliver(nw, WM_ACTIVATE, makeWParam(on ? WA_ACTIVE : WA_INACTIVE, nw->frame->isMinimized() ? 1 : 0),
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
            bool reached = dispatchEventMessage(nw, WM_CONTEXTMENU, reinterpret_cast<WParam>(nw), makeLParam(g.x(), g.y()));
            return custom || !reached;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            if (!isClient && !isFrame) return false;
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
            DropData dd;
            for (const QUrl& u : de->mimeData()->urls())
                if (u.isLocalFile()) dd.files.push_back(u.toLocalFile().toStdString());
            dd.point = nw->client->mapFrom(static_cast<QWidget*>(obj), de->position().toPoint());
            de->acceptProposedAction();
            if (!dd.files.empty()) deliver(nw, WM_DROPFILES, reinterpret_cast<WParam>(&dd), 0);
            return true;
        }
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return false;
        default:
            return false;
        }
    }
};

EventBridge* g_bridge = nullptr;

void freeLater() {
    if (g_dispatcher) QCoreApplication::postEvent(g_dispatcher, new QEvent(kFreeGraveyard));
}

Qt::WindowFlags topLevelFlags(uint32_t style, uint32_t exStyle, bool owned) {
    Qt::WindowFlags f = Qt::Window;
    if (owned || (exStyle & WS_EX_TOOLWINDOW)) f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
    if (!owned && (exStyle & WS_EX_TOOLWINDOW)) f = Qt::Tool;
    f |= Qt::CustomizeWindowHint;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        f |= Qt::WindowTitleHint;
        if (style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((style & WS_MINIMIZEBOX) && !(exStyle & WS_EX_TOOLWINDOW)) f |= Qt::WindowMinimizeButtonHint;
        if ((style & WS_MAXIMIZEBOX) && !(exStyle & WS_EX_TOOLWINDOW)) f |= Qt::WindowMaximizeButtonHint;
    } else {
        f |= Qt::FramelessWindowHint;
    }
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return f;
}

void connectScrollBar(NativeWindow* nw, int bar);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Shared helpers

PlatformState& platformState() {
    static PlatformState* s = new PlatformState;
    return *s;
}

NativeWindow* windowOfWidget(const QObject* widget) {
    auto& m = registry().byWidget;
    auto it = m.find(widget);
    return it == m.end() ? nullptr : it->second;
}

void bindWidget(QWidget* widget, NativeWindow* window) {
    registry().byWidget[widget] = window;
    if (g_bridge) widget->installEventFilter(g_bridge);
}

void unbindWidget(QWidget* widget) { registry().byWidget.erase(widget); }

void markDefaultReached(WindowHandle window, unsigned message) {
    auto& s = eventStack();
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (it->window == window && it->message == message) {
            it->reached = true;
            return;
        }
    }
}

QColor colourFromRgb(uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }
uint32_t rgbFromColour(const QColor& c) {
    return (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
           static_cast<uint32_t>(c.blue());
}
QString fromUtf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

int copyUtf8Out(const QString& text, char* buffer, int capacity) {
    QByteArray u = text.toUtf8();
    if (!buffer || capacity <= 0) return static_cast<int>(u.size());
    int n = static_cast<int>(std::min<qsizetype>(u.size(), capacity - 1));
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < u.size() && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, u.constData(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

LResult deliver(NativeWindow* nw, unsigned message, WParam w, LParam l) {
    if (!nw || !::isWindow(nw) || !nw->proc) return 0;
    return nw->proc(nw, message, w, l);
}

void notifyParent(NativeWindow* control, int code) {
    if (!control || control->silent || !control->parent) return;
    deliver(control->parent, WM_COMMAND, makeWParam(control->id, code), reinterpret_cast<LParam>(control));
}

LResult notifyParentRecord(NativeWindow* control, NotifyHeader* header, int code) {
    if (!control || control->silent || !control->parent) return 0;
    header->from = control;
    header->idFrom = static_cast<uintptr_t>(control->id);
    header->code = code;
    return deliver(control->parent, WM_NOTIFY, static_cast<WParam>(control->id), reinterpret_cast<LParam>(header));
}

// ---------------------------------------------------------------------------------------------------
// Start-up and loop

bool platformInitialise() {
    if (g_app) return true;
    if (QCoreApplication::instance()) {
        g_app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!g_app) return false;
    } else {
        // One image pixel is one device pixel: the layer works in device pixels, whatever scaling
        // the desktop asks for.
        setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
        unsetenv("QT_SCALE_FACTOR");
        unsetenv("QT_SCREEN_SCALE_FACTORS");
        static int argc = 1;
        static char name[] = "linetta";
        static char* argv[] = {name, nullptr};
        g_app = new QApplication(argc, argv);
    }
    QApplication::setQuitOnLastWindowClosed(false);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The headless platform reports every raise and grab it cannot perform; those notes say nothing.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
            if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
            if (previous) previous(type, ctx, msg);
        });
    }
    g_dispatcher = new Dispatcher;
    g_bridge = new EventBridge;
    QObject::connect(g_app, &QGuiApplication::applicationStateChanged, g_dispatcher, [](Qt::ApplicationState st) {
        static bool active = false;
        bool now = st == Qt::ApplicationActive;
        if (now == active) return;
        active = now;
        // Keys released while another program had the keyboard must not stay down here.
        if (!now) resetKeyStates();
        std::vector<NativeWindow*> tops = registry().topLevels;
        for (NativeWindow* t : tops)
            if (::isWindow(t)) deliver(t, WM_ACTIVATEAPP, now ? 1 : 0, 0);
    });
    return true;
}

int runMessageLoop() {
    if (!platformInitialise()) return 0;
    return QApplication::exec();
}

void postQuitMessage(int exitCode) { postMessage(nullptr, WM_QUIT, static_cast<WParam>(exitCode), 0); }

void processPendingMessages() {
    if (!platformInitialise()) return;
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void processMessagesFor(int ms) {
    if (!platformInitialise()) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---------------------------------------------------------------------------------------------------
// Classes and creation

bool registerWindowClass(const WindowClass& cls) {
    if (!cls.name || !cls.proc) return false;
    platformInitialise();
    ClassRecord r;
    r.name = cls.name;
    r.proc = cls.proc;
    r.style = cls.style;
    r.cursor = cls.cursor;
    r.background = cls.background;
    r.menu = cls.menu;
    registry().classes[r.name] = r;
    return true;
}

namespace {

void connectScrollBar(NativeWindow* nw, int bar) {
    QScrollBar* sb = nw->bars[bar];
    unsigned msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    QObject::connect(sb, &QScrollBar::actionTriggered, sb, [nw, sb, msg, bar](int action) {
        if (!::isWindow(nw)) return;
        unsigned code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        int pos = sb->sliderPosition();
        nw->scroll[bar].trackPos = pos;
        if (code != SB_THUMBTRACK) {
            // The owner decides the new position; the bar shows the old one until told.
            QSignalBlocker block(sb);
            sb->setSliderPosition(nw->scroll[bar].pos);
        }
        deliver(nw, msg, makeWParam(code, pos), 0);
    });
    QObject::connect(sb, &QScrollBar::sliderReleased, sb, [nw, sb, msg, bar]() {
        if (!::isWindow(nw)) return;
        int pos = sb->sliderPosition();
        deliver(nw, msg, makeWParam(SB_THUMBPOSITION, pos), 0);
        if (!::isWindow(nw)) return;
        deliver(nw, msg, makeWParam(SB_ENDSCROLL, 0), 0);
        if (!::isWindow(nw)) return;
        QSignalBlocker block(sb);
        sb->setSliderPosition(nw->scroll[bar].pos);
    });
}

}  // namespace

WindowHandle createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style,
                            int x, int y, int width, int height, WindowHandle parentOrOwner,
                            MenuHandle menuOrId, void* createParam) {
    if (!platformInitialise() || !className) return nullptr;
    if (parentOrOwner && !::isWindow(parentOrOwner)) return nullptr;
    bool defaultPos = x == CW_USEDEFAULT;
    if (defaultPos) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentOrOwner) return nullptr;
    auto* nw = new NativeWindow;
    nw->className = className;
    nw->style = style;
    nw->exStyle = exStyle;
    nw->acceptFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
    if (child) {
        nw->parent = parentOrOwner;
        nw->id = static_cast<int>(reinterpret_cast<intptr_t>(menuOrId));
    } else {
        nw->owner = parentOrOwner;
    }
    auto& reg = registry();
    auto cit = reg.classes.find(className);
    QWidget* parentWidget = child ? parentOrOwner->client.data() : (parentOrOwner ? parentOrOwner->frame->window() : nullptr);
    reg.live.insert(nw);
    if (cit != reg.classes.end()) {
        nw->cls = &cit->second;
        nw->proc = cit->second.proc;
        nw->kind = WindowKind::Custom;
        auto* frame = new FrameWidget(parentWidget, child ? Qt::Widget : topLevelFlags(style, exStyle, parentOrOwner != nullptr));
        frame->nw = nw;
        nw->frame = frame;
        auto* client = new ClientWidget(frame);
        nw->client = client;
        if (nw->cls->cursor && nw->cls->cursor->cursor) client->setCursor(*nw->cls->cursor->cursor);
        for (int b = 0; b < 2; ++b) {
            nw->bars[b] = new QScrollBar(b == SB_HORZ ? Qt::Horizontal : Qt::Vertical, frame);
            nw->bars[b]->setRange(0, 0);
            nw->barVisible[b] = (style & (b == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
            nw->bars[b]->setVisible(false);
            connectScrollBar(nw, b);
        }
        bindWidget(frame, nw);
        bindWidget(client, nw);
        if (nw->acceptFiles) frame->setAcceptDrops(true);
        if (!child && menuOrId) attachMenuBar(nw, menuOrId);
        else if (!child && nw->cls->menu) attachMenuBar(nw, nw->cls->menu);
    } else {
        nw->proc = standardControlProc;
        if (!createStandardControl(nw, className, title, parentWidget)) {
            reg.live.erase(nw);
            delete nw;
            return nullptr;
        }
        if (nw->frame != nw->client) {
            if (nw->frame) bindWidget(nw->frame, nw);
        }
        if (nw->client) bindWidget(nw->client, nw);
        if (nw->viewport) bindWidget(nw->viewport, nw);
    }
    QWidget* f = nw->frame;
    if (title && nw->kind == WindowKind::Custom) f->setWindowTitle(QString::fromUtf8(title));
    if (child) {
        parentOrOwner->children.push_back(nw);
    } else {
        reg.topLevels.push_back(nw);
    }
    // A message that arrives before WM_NCCREATE: the size-limit query.
    if (!child) deliver(nw, WM_GETMINMAXINFO, 0, 0);
    CreateStruct cs;
    cs.createParams = createParam;
    cs.parent = parentOrOwner;
    cs.menu = menuOrId;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.name = title;
    cs.className = className;
    cs.exStyle = exStyle;
    // Geometry before creation messages so that WM_CREATE sees the client size.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (child) {
        f->setGeometry(x, y, width, height);
    } else {
        f->resize(std::max(1, width), std::max(1, height));
        if (!defaultPos) f->move(x, y);
    }
    layoutFrame(nw);
    if (!deliver(nw, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs))) {
        destroyWindow(nw);
        return nullptr;
    }
    if (!::isWindow(nw)) return nullptr;
    if (deliver(nw, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        destroyWindow(nw);
        return nullptr;
    }
    if (!::isWindow(nw)) return nullptr;
    if (style & WS_DISABLED) f->setEnabled(false);
    if (nw->kind == WindowKind::ListBox && (style & LBS_OWNERDRAWFIXED_STYLE) && nw->parent) {
        // A fixed owner-drawn list asks its parent for the item height once.
        MeasureItemStruct mis;
        mis.ctlType = ODT_LISTBOX;
        mis.ctlId = static_cast<uint32_t>(nw->id);
        mis.itemWidth = static_cast<uint32_t>(std::max(0, width));
        mis.itemHeight = 16;
        deliver(nw->parent, WM_MEASUREITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&mis));
        if (!::isWindow(nw)) return nullptr;
        deliver(nw, 0x01A0 /* LB_SETITEMHEIGHT */, 0, static_cast<LParam>(mis.itemHeight));
    }
    applyMinMax(nw);
    if (style & WS_VISIBLE) showWindow(nw, SW_SHOW);
    return nw;
}

bool isWindow(WindowHandle window) {
    if (!window) return false;
    return registry().live.count(window) != 0 && !window->destroying;
}

namespace {
void destroyRecursive(NativeWindow* nw, bool sendDestroy) {
    if (nw->destroyStarted) return;
    nw->destroyStarted = true;
    if (platformState().capture == nw) {
        platformState().capture = nullptr;
        if (nw->client) nw->client->releaseMouse();
    }
    if (platformState().cursorTarget == nw) platformState().cursorTarget = nullptr;
    for (auto& t : nw->timers) {
        t.second->stop();
        t.second->deleteLater();
    }
    nw->timers.clear();
    if (sendDestroy && nw->proc) nw->proc(nw, WM_DESTROY, 0, 0);
    std::vector<NativeWindow*> kids = nw->children;
    for (NativeWindow* c : kids)
        if (registry().live.count(c)) destroyRecursive(c, true);
    // Owned pop-ups go with their owner.
    std::vector<NativeWindow*> owned;
    for (NativeWindow* t : registry().topLevels)
        if (t->owner == nw && !t->destroyStarted) owned.push_back(t);
    for (NativeWindow* o : owned)
        if (registry().live.count(o)) destroyRecursive(o, true);
    if (nw->proc) nw->proc(nw, WM_NCDESTROY, 0, 0);
    nw->destroying = true;
    auto& reg = registry();
    reg.live.erase(nw);
    if (nw->parent) {
        auto& ch = nw->parent->children;
        ch.erase(std::remove(ch.begin(), ch.end(), nw), ch.end());
    }
    auto& tl = reg.topLevels;
    tl.erase(std::remove(tl.begin(), tl.end(), nw), tl.end());
    for (auto it = reg.byWidget.begin(); it != reg.byWidget.end();) {
        if (it->second == nw) it = reg.byWidget.erase(it);
        else ++it;
    }
    if (nw->frame) {
        nw->frame->hide();
        if (!nw->parent || !nw->parent->destroyStarted) nw->frame->deleteLater();
    }
    reg.graveyard.push_back(nw);
}
}  // namespace

bool destroyWindow(WindowHandle window) {
    if (!::isWindow(window) || window->destroyStarted) return false;
    destroyRecursive(window, true);
    freeLater();
    return true;
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!::isWindow(window)) return 0;
    markDefaultReached(window, message);
    switch (message) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: destroyWindow(window); return 0;
    case WM_PAINT: {
        PaintStruct ps;
        if (beginPaint(window, &ps)) endPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        const ClassRecord* c = window->cls;
        SurfaceHandle s = reinterpret_cast<SurfaceHandle>(w);
        if (c && c->background >= 0 && s && s->painter) {
            s->painter->fillRect(window->client->rect(), colourFromRgb(static_cast<uint32_t>(c->background)));
            return 1;
        }
        return 0;
    }
    case WM_SETCURSOR: {
        NativeWindow* p = window->parent;
        if (p && deliver(p, WM_SETCURSOR, w, l)) return 1;
        if (window->client) {
            if (window->cls && window->cls->cursor && window->cls->cursor->cursor)
                window->client->setCursor(*window->cls->cursor->cursor);
        }
        return 0;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_NCACTIVATE: return 1;
    case WM_MOUSEWHEEL:
        if (window->parent) return deliver(window->parent, message, w, l);
        return 0;
    case WM_SETTEXT:
        if (window->frame) window->frame->setWindowTitle(fromUtf8(reinterpret_cast<const char*>(l)));
        return 1;
    case WM_GETTEXT:
        return window->frame ? copyUtf8Out(window->frame->windowTitle(), reinterpret_cast<char*>(l), static_cast<int>(w)) : 0;
    case WM_GETTEXTLENGTH:
        return window->frame ? static_cast<LResult>(window->frame->windowTitle().toUtf8().size()) : 0;
    case WM_SETFONT: window->font = reinterpret_cast<FontHandle>(w); return 0;
    case WM_GETFONT: return reinterpret_cast<LResult>(window->font);
    case WM_SYSCOMMAND: {
        QWidget* top = window->frame ? window->frame->window() : nullptr;
        if (!top) return 0;
        switch (w & 0xFFF0) {
        case SC_CLOSE: deliver(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: top->showMinimized(); break;
        case SC_MAXIMIZE: top->showMaximized(); break;
        case SC_RESTORE: top->showNormal(); break;
        default: break;
        }
        return 0;
    }
    default: return 0;
    }
}

LResult callWindowProc(WindowProc proc, WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!proc) return 0;
    return proc(window, message, w, l);
}

LResult sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!::isWindow(window)) return 0;
    return deliver(window, message, w, l);
}

bool postMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!g_dispatcher) return false;
    bool onUiThread = QThread::currentThread() == g_dispatcher->thread();
    if (window && onUiThread && !::isWindow(window)) return false;
    QCoreApplication::postEvent(g_dispatcher, new PostedMessage(window, message, w, l));
    return true;
}

intptr_t getWindowUserData(WindowHandle window) { return ::isWindow(window) ? window->userData : 0; }
intptr_t setWindowUserData(WindowHandle window, intptr_t value) {
    if (!::isWindow(window)) return 0;
    intptr_t old = window->userData;
    window->userData = value;
    return old;
}
WindowProc getWindowProc(WindowHandle window) { return ::isWindow(window) ? window->proc : nullptr; }
WindowProc setWindowProc(WindowHandle window, WindowProc proc) {
    if (!::isWindow(window) || !proc) return nullptr;
    WindowProc old = window->proc;
    window->proc = proc;
    return old;
}
int getDlgCtrlId(WindowHandle window) { return ::isWindow(window) ? window->id : 0; }
uint32_t getWindowStyle(WindowHandle window) { return ::isWindow(window) ? window->style : 0; }
uint32_t getWindowExStyle(WindowHandle window) { return ::isWindow(window) ? window->exStyle : 0; }
const char* getClassName(WindowHandle window) { return ::isWindow(window) ? window->className.c_str() : ""; }

WindowHandle getParent(WindowHandle window) {
    if (!::isWindow(window)) return nullptr;
    return window->parent ? window->parent : window->owner;
}
WindowHandle getOwner(WindowHandle window) { return ::isWindow(window) ? window->owner : nullptr; }
WindowHandle getDlgItem(WindowHandle dialog, int id) {
    if (!::isWindow(dialog)) return nullptr;
    for (NativeWindow* c : dialog->children)
        if (c->id == id && !c->destroying) return c;
    return nullptr;
}
WindowHandle getTopLevel(WindowHandle window) {
    if (!::isWindow(window)) return nullptr;
    NativeWindow* w = window;
    while (w->parent) w = w->parent;
    return w;
}
int getChildCount(WindowHandle window) { return ::isWindow(window) ? static_cast<int>(window->children.size()) : 0; }
WindowHandle getChildAt(WindowHandle window, int index) {
    if (!::isWindow(window) || index < 0 || index >= static_cast<int>(window->children.size())) return nullptr;
    return window->children[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------------
// Geometry

bool getClientRect(WindowHandle window, WinRect* rect) {
    if (!::isWindow(window) || !rect || !window->client) return false;
    *rect = {0, 0, window->client->width(), window->client->height()};
    return true;
}

bool getWindowRect(WindowHandle window, WinRect* rect) {
    if (!::isWindow(window) || !rect || !window->frame) return false;
    QWidget* f = window->frame;
    QRect g;
    if (f->isWindow()) {
        g = f->frameGeometry();
    } else {
        g = QRect(f->mapToGlobal(QPoint(0, 0)), f->size());
    }
    *rect = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

bool clientToScreen(WindowHandle window, Point* point) {
    if (!::isWindow(window) || !point || !window->client) return false;
    QPoint g = window->client->mapToGlobal(QPoint(point->x, point->y));
    *point = {g.x(), g.y()};
    return true;
}

bool screenToClient(WindowHandle window, Point* point) {
    if (!::isWindow(window) || !point || !window->client) return false;
    QPoint c = window->client->mapFromGlobal(QPoint(point->x, point->y));
    *point = {c.x(), c.y()};
    return true;
}

bool getFrameMargins(WindowHandle window, WinRect* margins) {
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

bool adjustWindowRect(WindowHandle window, WinRect* rect) {
    WinRect m;
    if (!rect || !getFrameMargins(window, &m)) return false;
    rect->left -= m.left;
    rect->top -= m.top;
    rect->right += m.right;
    rect->bottom += m.bottom;
    return true;
}

bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    return setWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : 0));
}

bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height, uint32_t flags) {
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
    if (f->isWindow()) {
        QRect fg = f->frameGeometry(), g = f->geometry();
        dl = g.left() - fg.left();
        dt = g.top() - fg.top();
        dr = fg.right() - g.right();
        db = fg.bottom() - g.bottom();
    }
    QSize oldSize = f->size();
    QPoint oldPos = f->pos();
    if (!(flags & SWP_NOSIZE)) f->resize(std::max(0, width - dl - dr), std::max(0, height - dt - db));
    if (!(flags & SWP_NOMOVE)) f->move(x, y);
    if (!f->isVisible()) deliverPendingGeometry(window, oldSize, oldPos);
    if (!(flags & SWP_NOZORDER) && insertAfter == nullptr) f->raise();
    if (flags & SWP_SHOWWINDOW) showWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) showWindow(window, SW_HIDE);
    return true;
}

bool getNormalRect(WindowHandle window, WinRect* rect) {
    if (!::isWindow(window) || !rect || !window->frame) return false;
    QWidget* f = window->frame;
    if (!f->isWindow()) return getWindowRect(window, rect);
    QRect n = f->normalGeometry();
    if (!n.isValid() || n.isEmpty()) n = f->geometry();
    QRect fg = f->frameGeometry(), g = f->geometry();
    *rect = {n.left() - (g.left() - fg.left()), n.top() - (g.top() - fg.top()),
             n.right() + 1 + (fg.right() - g.right()), n.bottom() + 1 + (fg.bottom() - g.bottom())};
    return true;
}

bool isIconic(WindowHandle window) { return ::isWindow(window) && window->frame && window->frame->window()->isMinimized(); }
bool isZoomed(WindowHandle window) { return ::isWindow(window) && window->frame && window->frame->window()->isMaximized(); }

// ---------------------------------------------------------------------------------------------------
// State

bool showWindow(WindowHandle window, int command) {
    if (!::isWindow(window) || !window->frame) return false;
    QWidget* f = window->frame;
    bool was = f->isVisible();
    bool show = command != SW_HIDE;
    window->hiddenByOwner = false;
    if (show != was) deliver(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!::isWindow(window)) return false;
    switch (command) {
    case SW_HIDE: f->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: f->showMinimized(); break;
    case SW_SHOWMAXIMIZED: f->showMaximized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if (f->isWindow()) f->showNormal();
        else f->show();
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        f->setAttribute(Qt::WA_ShowWithoutActivating, true);
        f->show();
        f->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default: f->show(); break;
    }
    if (show && f->isWindow() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
        f->raise();
        f->activateWindow();
    }
    return was;
}

bool isWindowVisible(WindowHandle window) { return ::isWindow(window) && window->frame && window->frame->isVisible(); }

bool enableWindow(WindowHandle window, bool enable) {
    if (!::isWindow(window) || !window->frame) return false;
    bool wasDisabled = !window->frame->isEnabled();
    window->frame->setEnabled(enable);
    if (enable) window->style &= ~WS_DISABLED;
    else window->style |= WS_DISABLED;
    if (wasDisabled == enable) deliver(window, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool isWindowEnabled(WindowHandle window) { return ::isWindow(window) && window->frame && window->frame->isEnabled(); }

bool setWindowText(WindowHandle window, const char* utf8) {
    if (!::isWindow(window)) return false;
    return deliver(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(utf8 ? utf8 : "")) != 0;
}

int getWindowText(WindowHandle window, char* buffer, int capacity) {
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!::isWindow(window)) return 0;
    return static_cast<int>(deliver(window, WM_GETTEXT, static_cast<WParam>(capacity), reinterpret_cast<LParam>(buffer)));
}

int getWindowTextLength(WindowHandle window) {
    if (!::isWindow(window)) return 0;
    return static_cast<int>(deliver(window, WM_GETTEXTLENGTH, 0, 0));
}

bool setTopmost(WindowHandle window, bool topmost) {
    if (!::isWindow(window) || !window->frame || !window->frame->isWindow()) return false;
    QWidget* f = window->frame;
    bool vis = f->isVisible();
    f->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (vis) f->show();
    if (topmost) window->exStyle |= WS_EX_TOPMOST;
    else window->exStyle &= ~WS_EX_TOPMOST;
    return true;
}

bool bringWindowToTop(WindowHandle window) {
    if (!::isWindow(window) || !window->frame) return false;
    window->frame->window()->raise();
    return true;
}

bool setForegroundWindow(WindowHandle window) {
    if (!::isWindow(window) || !window->frame) return false;
    QWidget* top = window->frame->window();
    top->raise();
    top->activateWindow();
    return true;
}

WindowHandle getForegroundWindow() {
    QWidget* a = QApplication::activeWindow();
    if (!a) return nullptr;
    NativeWindow* nw = windowOfWidget(a);
    return (nw && ::isWindow(nw)) ? nw : nullptr;
}

WindowHandle getActiveWindow() { return getForegroundWindow(); }

WindowHandle setFocus(WindowHandle window) {
    WindowHandle old = getFocus();
    if (!::isWindow(window) || !window->client) return old;
    window->client->setFocus(Qt::OtherFocusReason);
    return old;
}

WindowHandle getFocus() {
    QWidget* f = QApplication::focusWidget();
    while (f) {
        NativeWindow* nw = windowOfWidget(f);
        if (nw && ::isWindow(nw)) return nw;
        f = f->parentWidget();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Painting

bool invalidateRect(WindowHandle window, const WinRect* rect, bool erase) {
    if (!::isWindow(window) || !window->client) return false;
    QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
                   : window->client->rect();
    r = r.intersected(window->client->rect());
    if (r.isEmpty()) return true;
    window->dirty += r;
    window->client->update(r);
    return true;
}

bool validateRect(WindowHandle window, const WinRect* rect) {
    if (!::isWindow(window)) return false;
    if (!rect) window->dirty = QRegion();
    else window->dirty -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return true;
}

bool updateWindow(WindowHandle window) {
    if (!::isWindow(window) || !window->client) return false;
    if (!window->dirty.isEmpty() && window->client->isVisible()) {
        QRegion r = window->dirty;
        window->client->repaint(r);
    }
    return true;
}

SurfaceHandle beginPaint(WindowHandle window, PaintStruct* ps) {
    if (!::isWindow(window) || !ps) return nullptr;
    auto& st = paintStack();
    PaintContext* ctx = nullptr;
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if (it->window == window) {
            ctx = &*it;
            break;
        }
    if (!ctx || ctx->surface) return nullptr;
    auto* s = new Surface;
    s->painter = new QPainter(window->client);
    s->ownsPainter = true;
    s->window = window;
    s->font = window->font;
    ctx->surface = s;
    ctx->painted = true;
    ps->surface = s;
    ps->erase = true;
    ps->rcPaint = {ctx->rect.left(), ctx->rect.top(), ctx->rect.left() + ctx->rect.width(),
                   ctx->rect.top() + ctx->rect.height()};
    s->painter->setClipRect(ctx->rect);
    if (window->kind == WindowKind::Custom || window->kind == WindowKind::Dialog) {
        if (deliver(window, WM_ERASEBKGND, reinterpret_cast<WParam>(s), 0)) ps->erase = false;
    }
    return s;
}

void endPaint(WindowHandle window, PaintStruct* ps) {
    if (!ps || !ps->surface) return;
    auto& st = paintStack();
    for (auto it = st.rbegin(); it != st.rend(); ++it)
        if (it->surface == ps->surface) {
            it->surface = nullptr;
            break;
        }
    Surface* s = ps->surface;
    if (s->ownsPainter) {
        s->painter->end();
        delete s->painter;
    }
    delete s;
    ps->surface = nullptr;
    (void)window;
}

// ---------------------------------------------------------------------------------------------------
// Timers

bool setTimer(WindowHandle window, uintptr_t id, unsigned ms) {
    if (!::isWindow(window) || !window->frame) return false;
    QTimer*& t = window->timers[id];
    if (!t) {
        t = new QTimer(window->frame);
        QObject::connect(t, &QTimer::timeout, t, [window, id]() {
            if (::isWindow(window)) deliver(window, WM_TIMER, id, 0);
        });
    }
    t->start(static_cast<int>(std::max(1u, ms)));
    return true;
}

bool killTimer(WindowHandle window, uintptr_t id) {
    if (!::isWindow(window)) return false;
    auto it = window->timers.find(id);
    if (it == window->timers.end()) return false;
    it->second->stop();
    it->second->deleteLater();
    window->timers.erase(it);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Capture and cursor

WindowHandle setCapture(WindowHandle window) {
    PlatformState& s = platformState();
    NativeWindow* prev = s.capture;
    if (!::isWindow(window) || !window->client) return prev;
    if (prev == window) return prev;
    s.capture = window;
    if (prev && ::isWindow(prev)) {
        if (prev->client) prev->client->releaseMouse();
        deliver(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LParam>(window));
    }
    if (::isWindow(window) && window->client && window->client->isVisible()) window->client->grabMouse();
    return prev;
}

bool releaseCapture() {
    PlatformState& s = platformState();
    NativeWindow* c = s.capture;
    if (!c) return true;
    s.capture = nullptr;
    if (::isWindow(c)) {
        if (c->client) c->client->releaseMouse();
        deliver(c, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

WindowHandle getCapture() {
    NativeWindow* c = platformState().capture;
    return ::isWindow(c) ? c : nullptr;
}

bool getCursorPos(Point* point) {
    if (!point) return false;
    platformInitialise();
    QPoint p = QCursor::pos();
    *point = {p.x(), p.y()};
    return true;
}

bool setCursorPos(int x, int y) {
    platformInitialise();
    QCursor::setPos(x, y);
    return true;
}

WindowHandle windowFromPoint(Point screen) {
    QWidget* w = QApplication::widgetAt(screen.x, screen.y);
    while (w) {
        NativeWindow* nw = windowOfWidget(w);
        if (nw && ::isWindow(nw)) return nw;
        w = w->parentWidget();
    }
    return nullptr;
}

bool setWindowCursor(WindowHandle window, CursorHandle cursor) {
    if (!::isWindow(window) || !window->client) return false;
    if (cursor && cursor->cursor) window->client->setCursor(*cursor->cursor);
    else window->client->setCursor(Qt::ArrowCursor);
    return true;
}

CursorHandle setCursor(CursorHandle cursor) {
    static CursorHandle current = nullptr;
    CursorHandle old = current;
    current = cursor;
    PlatformState& s = platformState();
    NativeWindow* t = s.cursorTarget;
    if (!::isWindow(t)) t = s.capture;
    if (!::isWindow(t)) {
        QPoint p = QCursor::pos();
        t = static_cast<NativeWindow*>(windowFromPoint({p.x(), p.y()}));
    }
    if (::isWindow(t) && t->client) {
        if (cursor && cursor->cursor) t->client->setCursor(*cursor->cursor);
        else t->client->setCursor(Qt::ArrowCursor);
    }
    return old;
}

// ---------------------------------------------------------------------------------------------------
// Window scroll bars (controls are handled by the scroll-bar control)

namespace {
void applyBar(QScrollBar* sb, const ScrollInfo& si) {
    QSignalBlocker block(sb);
    int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
    sb->setRange(si.min, maxPos);
    sb->setPageStep(static_cast<int>(std::max(1u, si.page)));
    sb->setSingleStep(1);
    sb->setSliderPosition(si.pos);
    sb->setValue(si.pos);
}
}  // namespace

LResult scrollControlMessage(NativeWindow* nw, int op, ScrollInfo* info, int pos, bool disable);

bool setScrollRange(WindowHandle window, int bar, int min, int max, uint32_t page, bool disableNoScroll) {
    if (!::isWindow(window)) return false;
    if (bar == SB_CTL) {
        ScrollInfo si;
        si.min = min;
        si.max = max;
        si.page = page;
        return scrollControlMessage(window, 1, &si, 0, disableNoScroll) != 0;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    ScrollInfo& si = window->scroll[bar];
    si.min = min;
    si.max = max;
    si.page = page;
    int maxPos = std::max(min, max - static_cast<int>(std::max(1u, page)) + 1);
    si.pos = std::clamp(si.pos, min, maxPos);
    QScrollBar* sb = window->bars[bar];
    if (!sb) return false;
    applyBar(sb, si);
    bool needed = max >= min && static_cast<int64_t>(max) - min + 1 > static_cast<int64_t>(page);
    uint32_t flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    bool visible = (window->style & flag) != 0;
    if (disableNoScroll) {
        sb->setEnabled(needed);
    } else {
        sb->setEnabled(true);
        visible = visible && needed;
    }
    if (visible != window->barVisible[bar]) {
        window->barVisible[bar] = visible;
        layoutFrame(window);
    }
    return true;
}

bool getScrollInfo(WindowHandle window, int bar, ScrollInfo* info) {
    if (!::isWindow(window) || !info) return false;
    if (bar == SB_CTL) return scrollControlMessage(window, 2, info, 0, false) != 0;
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    *info = window->scroll[bar];
    return true;
}

int setScrollPos(WindowHandle window, int bar, int pos, bool redraw) {
    if (!::isWindow(window)) return 0;
    if (bar == SB_CTL) return static_cast<int>(scrollControlMessage(window, 3, nullptr, pos, false));
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    ScrollInfo& si = window->scroll[bar];
    int old = si.pos;
    int maxPos = std::max(si.min, si.max - static_cast<int>(std::max(1u, si.page)) + 1);
    si.pos = std::clamp(pos, si.min, maxPos);
    if (window->bars[bar]) applyBar(window->bars[bar], si);
    (void)redraw;
    return old;
}

int getScrollPos(WindowHandle window, int bar) {
    ScrollInfo si;
    if (!getScrollInfo(window, bar, &si)) return 0;
    return si.pos;
}

bool showScrollBar(WindowHandle window, int bar, bool show) {
    if (!::isWindow(window)) return false;
    if (bar == SB_CTL) {
        if (window->frame) window->frame->setVisible(show);
        return true;
    }
    if (bar != SB_HORZ && bar != SB_VERT) return false;
    uint32_t flag = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    if (show) window->style |= flag;
    else window->style &= ~flag;
    window->barVisible[bar] = show;
    layoutFrame(window);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Dropped files

int dragQueryFileCount(WParam drop) {
    auto* d = reinterpret_cast<DropData*>(drop);
    return d ? static_cast<int>(d->files.size()) : 0;
}

int dragQueryFile(WParam drop, int index, char* buffer, int capacity) {
    auto* d = reinterpret_cast<DropData*>(drop);
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!d || index < 0 || index >= static_cast<int>(d->files.size())) return 0;
    return copyUtf8Out(QString::fromStdString(d->files[static_cast<size_t>(index)]), buffer, capacity);
}

bool dragQueryPoint(WParam drop, Point* clientPoint) {
    auto* d = reinterpret_cast<DropData*>(drop);
    if (!d || !clientPoint) return false;
    *clientPoint = {d->point.x(), d->point.y()};
    return true;
}

void dragAcceptFiles(WindowHandle window, bool accept) {
    if (!::isWindow(window)) return;
    window->acceptFiles = accept;
    if (accept) window->exStyle |= WS_EX_ACCEPTFILES;
    else window->exStyle &= ~WS_EX_ACCEPTFILES;
    if (window->frame) window->frame->setAcceptDrops(accept);
    if (window->client) window->client->setAcceptDrops(accept);
}

bool simulateFileDrop(WindowHandle window, const char* const* paths, int count, Point clientPoint) {
    if (!::isWindow(window) || !window->client) return false;
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(paths[i])));
    mime->setUrls(urls);
    QDropEvent drop(QPointF(clientPoint.x, clientPoint.y), Qt::CopyAction, mime, Qt::NoButton, Qt::NoModifier);
    // Qt delivers drops only during a drag session; the bridge's own drop handling is used directly.
    bool ok = g_bridge && g_bridge->eventFilter(window->client, &drop);
    delete mime;
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Wrappers of standard dialogs (message boxes, file, colour and folder dialogs)

namespace {
LResult commonWrapperProc(WindowHandle window, unsigned message, WParam w, LParam l) {
    switch (message) {
    case WM_CLOSE:
        if (window->frame) window->frame->close();
        return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return defWindowProc(window, message, w, l);
    default: return 0;
    }
}
}  // namespace

NativeWindow* wrapCommonDialog(QWidget* dialog, NativeWindow* owner) {
    auto* nw = new NativeWindow;
    nw->kind = WindowKind::Common;
    nw->frame = dialog;
    nw->client = dialog;
    nw->owner = (owner && ::isWindow(owner)) ? owner : nullptr;
    nw->proc = commonWrapperProc;
    nw->className = "#common";
    registry().live.insert(nw);
    return nw;
}

void releaseCommonDialog(NativeWindow* wrapper) {
    if (!wrapper || !registry().live.count(wrapper)) return;
    std::vector<NativeWindow*> kids = wrapper->children;
    for (NativeWindow* c : kids)
        if (registry().live.count(c)) destroyRecursive(c, true);
    registry().live.erase(wrapper);
    registry().graveyard.push_back(wrapper);
    freeLater();
}

bool grabClientPixels(WindowHandle window, std::vector<uint32_t>* pixels, int* width, int* height) {
    if (!isWindow(window) || !window->client || !pixels) return false;
    QImage img = window->client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return false;
    pixels->resize(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(img.width()) + static_cast<size_t>(x)] = src[x] & 0xffffff;
    }
    if (width) *width = img.width();
    if (height) *height = img.height();
    return true;
}

bool setWindowStyle(WindowHandle window, uint32_t style) {
    if (!::isWindow(window) || window->kind == WindowKind::Common) return false;
    uint32_t old = window->style;
    window->style = style;
    QWidget* f = window->frame;
    if (f && !window->parent && f->isWindow()) {
        Qt::WindowFlags flags = topLevelFlags(style, window->exStyle, window->owner != nullptr);
        if (window->exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        if (flags != f->windowFlags()) {
            bool visible = f->isVisible();
            QRect g = f->geometry();
            f->setWindowFlags(flags);
            f->setGeometry(g);
            if (visible) f->show();
        }
    }
    for (int b = 0; b < 2; ++b) {
        uint32_t bit = b == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        if ((old ^ style) & bit) window->barVisible[b] = (style & bit) != 0;
    }
    if ((old ^ style) & WS_DISABLED && f) f->setEnabled(!(style & WS_DISABLED));
    layoutFrame(window);
    return true;
}
