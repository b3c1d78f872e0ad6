// Native windows on Qt widgets: the registry, window classes, creation and destruction, the window
// data accessors, styles and the wrappers of standard dialogs.

#include "platform/window.h"

#include <QApplication>
#include <QMenuBar>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

#include <cstring>

#include "platform/window_internal.h"
#include "platform/ui_text.h"

namespace {

constexpr uint32_t LBS_OWNERDRAWFIXED_STYLE = 0x10;

// Outer widget of a registered-class window: it holds the client widget and both scroll bars,
// draws the sunken edge itself and lays them out again on every resize.
class FrameWidget : public QWidget {
public:
    FrameWidget(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f) {}
    NativeWindow* nw = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The widget can outlive its window, since destruction only schedules it with deleteLater,
        // so a late paint must find the window in the registry before reading it.
        if (!nw || !::isWindow(nw)) return;
        int e = frameEdge(nw);
        if (e <= 0) return;
        // Sunken edge around the client area.
        QPainter p(this);
        QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // The light lines are drawn second, so the bottom-left and top-right corner pixels, shared
        // with the dark lines, end up light.
        p.setPen(QColor(0xff, 0xff, 0xff));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // An edge of 2 or more adds a second ring one pixel further in; an edge of 1 stops at the
        // outer ring.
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

    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (nw && ::isWindow(nw)) layoutFrame(nw);
    }
};

// Widget for the area a window procedure paints and receives mouse input on; its size and position
// are left to the frame's layout.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(QWidget* parent) : QWidget(parent)
    {
        // Without tracking, Qt reports mouse moves only while a button is held.
        setMouseTracking(true);
        // With these two attributes Qt does not clear the area before a paint event, which avoids
        // flicker but leaves any pixel the painting skips undefined.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        // Like the classic system, a click does not move the focus into a child window; the
        // top-level window keeps it unless the program sets it.
        setFocusPolicy(Qt::NoFocus);
    }
};

// Translates window styles into Qt flags. The tool-window style gives Qt::Tool with or without an
// owner, an owner alone gives Qt::Dialog, and neither gives Qt::Window.
Qt::WindowFlags topLevelFlags(uint32_t style, uint32_t exStyle, bool owned)
{
    Qt::WindowFlags f = Qt::Window;
    if (owned || (exStyle & WS_EX_TOOLWINDOW)) f = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
    if (!owned && (exStyle & WS_EX_TOOLWINDOW)) f = Qt::Tool;
    // Turns off Qt's default title-bar hints, so that just the ones added below appear.
    f |= Qt::CustomizeWindowHint;
    // Compared with the whole mask because WS_CAPTION covers more than one bit; a plain & test
    // would also accept a window that has only a border.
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

}  // namespace

Registry& registry()
{
    // Allocated once and never deleted, so widgets or statics torn down late in process exit can
    // still look windows up.
    static Registry* r = new Registry;
    return *r;
}

// ---------------------------------------------------------------------------------------------------
// Shared helpers

PlatformState& platformState()
{
    static PlatformState* s = new PlatformState;
    return *s;
}

// Several widgets (frame, client, viewport) can map to the same window; an unbound widget gives
// null.
NativeWindow* windowOfWidget(const QObject* widget)
{
    auto& m = registry().byWidget;
    auto it = m.find(widget);
    return it == m.end() ? nullptr : it->second;
}

void bindWidget(QWidget* widget, NativeWindow* window)
{
    registry().byWidget[widget] = window;
    // The filter is what brings the widget's events to the bridge; a widget bound while g_bridge
    // is null gets none here.
    if (g_bridge) widget->installEventFilter(g_bridge);
}

void unbindWidget(QWidget* widget)
{
    registry().byWidget.erase(widget);
}

QColor colourFromRgb(uint32_t rgb)
{
    // Red is in bits 16 to 23 and the top byte is ignored: 0x102030 gives red 16, green 32, blue
    // 48.
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}
uint32_t rgbFromColour(const QColor& c)
{
    return (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
           static_cast<uint32_t>(c.blue());
}
QString fromUtf8(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

int copyUtf8Out(const QString& text, char* buffer, int capacity)
{
    QByteArray u = text.toUtf8();
    // A null buffer or no capacity makes this a length query: the full UTF-8 size is returned and
    // nothing is written. Otherwise the result is the number of bytes copied, without the
    // terminator.
    if (!buffer || capacity <= 0) return static_cast<int>(u.size());
    // One byte is kept for the terminator, then the loop steps back to a character start. For "aé"
    // (61 C3 A9) and capacity 3, n starts at 2, u[2] is the continuation byte A9, so n becomes 1
    // and only "a" is copied.
    int n = static_cast<int>(std::min<qsizetype>(u.size(), capacity - 1));
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && n < u.size() && (static_cast<unsigned char>(u[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, u.constData(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// ---------------------------------------------------------------------------------------------------
// Classes and creation

bool registerWindowClass(const WindowClass& cls)
{
    if (!cls.name || !cls.proc) return false;
    platformInitialise();
    ClassRecord r;
    r.name = cls.name;
    r.proc = cls.proc;
    r.style = cls.style;
    r.cursor = cls.cursor;
    r.background = cls.background;
    r.menu = cls.menu;
    // Registering a name again overwrites its record. Existing windows keep the procedure they
    // copied at creation.
    registry().classes[r.name] = r;
    return true;
}

// Builds the window in a fixed order: validate, enter it in the registry, create and bind the
// widgets, link it to its parent or the top-level list, set the geometry, send the creation
// messages, then apply the disabled state and show it. Handlers run in the middle and may destroy
// the window, hence the repeated isWindow checks.
WindowHandle createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x,
                            int y, int width, int height, WindowHandle parentOrOwner, MenuHandle menuOrId,
                            void* createParam)
{
    if (!platformInitialise() || !className) return nullptr;
    if (parentOrOwner && !::isWindow(parentOrOwner)) return nullptr;
    // Titles and labels are the program's texts; an edit field's starting text is data.
    if (QString::fromLatin1(className).compare("EDIT", Qt::CaseInsensitive) != 0)
        title = localisedText(title);
    // Only x decides: a default x also zeroes y and later skips the move, leaving placement to the
    // system. Likewise a default width replaces the height too, giving 640 by 480.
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
        // For a child the menu argument is a control identifier cast to a pointer, so it must
        // never be dereferenced on this path.
        nw->id = static_cast<int>(reinterpret_cast<intptr_t>(menuOrId));
    } else {
        nw->owner = parentOrOwner;
    }
    auto& reg = registry();
    auto cit = reg.classes.find(className);
    // A child's widget goes inside the parent's client widget. An owned window hangs on the
    // top-level widget around its owner, even when the owner is itself a child, while nw->owner
    // keeps the exact handle passed in.
    QWidget* parentWidget =
        child ? parentOrOwner->client.data() : (parentOrOwner ? parentOrOwner->frame->window() : nullptr);
    // Entered before any widget exists, because event handlers and messages that fire during
    // creation test isWindow first.
    reg.live.insert(nw);
    if (cit != reg.classes.end()) {
        // The window keeps a pointer to the class record but its own copy of the procedure, so
        // setWindowProc changes one window and not its class.
        nw->cls = &cit->second;
        nw->proc = cit->second.proc;
        nw->kind = WindowKind::Custom;
        auto* frame = new FrameWidget(
            parentWidget, child ? Qt::Widget : topLevelFlags(style, exStyle, parentOrOwner != nullptr));
        frame->nw = nw;
        nw->frame = frame;
        auto* client = new ClientWidget(frame);
        nw->client = client;
        if (nw->cls->cursor && nw->cls->cursor->cursor) client->setCursor(*nw->cls->cursor->cursor);
        // Both bars are created whatever the style says, and start hidden; barVisible records
        // which are wanted. setWindowStyle can therefore turn a bar on later by changing
        // barVisible and running the layout.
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
        if (!child && menuOrId)
            attachMenuBar(nw, menuOrId);
        else if (!child && nw->cls->menu)
            attachMenuBar(nw, nw->cls->menu);
    } else {
        nw->proc = standardControlProc;
        // On failure nothing else refers to the window yet: it has no bound widgets, parent link
        // or messages sent, so it is removed and deleted directly instead of through
        // destroyWindow.
        if (!createStandardControl(nw, className, title, parentWidget)) {
            reg.live.erase(nw);
            delete nw;
            return nullptr;
        }
        // A control may use one widget as both frame and client; the test avoids binding it twice.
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
    // Lives on the stack, so the pointer handed to the procedure is valid only during WM_NCCREATE
    // and WM_CREATE. It carries the size before negative values are clamped: a width of -5 arrives
    // as cx -5, although the widget gets 0.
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
        // A top-level window is at least 1 by 1, whereas a child may have zero size.
        sizeFrame(nw, std::max(1, width), std::max(1, height));
        if (!defaultPos) f->move(x, y);
    }
    layoutFrame(nw);
    // A refusal here still goes through destroyWindow, so the procedure receives WM_DESTROY and
    // WM_NCDESTROY and can release what it set up.
    if (!deliver(nw, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs))) {
        destroyWindow(nw);
        return nullptr;
    }
    // The procedure may have destroyed the window while handling the message and still returned
    // success.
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
        // Preset height, which stays in force when the parent does not answer WM_MEASUREITEM.
        mis.itemHeight = 16;
        deliver(nw->parent, WM_MEASUREITEM, static_cast<WParam>(nw->id), reinterpret_cast<LParam>(&mis));
        if (!::isWindow(nw)) return nullptr;
        deliver(nw, 0x01A0 /* LB_SETITEMHEIGHT */, 0, static_cast<LParam>(mis.itemHeight));
    }
    applyMinMax(nw);
    if (style & WS_VISIBLE) showWindow(nw, SW_SHOW);
    return nw;
}

bool isWindow(WindowHandle window)
{
    if (!window) return false;
    // The set lookup compares only the pointer value and comes first, so a handle whose memory is
    // already gone is rejected without being read.
    return registry().live.count(window) != 0 && !window->destroying;
}

namespace {
// Tears down a window and everything below it. For a frame F with child C the order is WM_DESTROY
// to F, WM_DESTROY and WM_NCDESTROY to C, then WM_NCDESTROY to F. Owned pop-ups go after the
// children and before F's last message.
void destroyRecursive(NativeWindow* nw, bool sendDestroy)
{
    // destroyStarted stops re-entry from a handler, while destroying is set only after
    // WM_NCDESTROY. In between isWindow still answers true, so handlers can read the window's
    // data.
    if (nw->destroyStarted) return;
    nw->destroyStarted = true;
    if (platformState().capture == nw) {
        platformState().capture = nullptr;
        if (nw->client) nw->client->releaseMouse();
    }
    if (platformState().cursorTarget == nw) platformState().cursorTarget = nullptr;
    for (auto& t : nw->timers) {
        t.second->stop();
        // Deferred deletion, because the destruction may have been started from this timer's own
        // callback.
        t.second->deleteLater();
    }
    nw->timers.clear();
    if (sendDestroy && nw->proc) nw->proc(nw, WM_DESTROY, 0, 0);
    // Iterates over a copy, since each child removes itself from nw->children. The live test skips
    // a child that an earlier sibling's handler has already destroyed.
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
    // Scans the whole map because several widgets can point at this window, and an entry left
    // behind would lead events to a dead one.
    for (auto it = reg.byWidget.begin(); it != reg.byWidget.end();) {
        if (it->second == nw)
            it = reg.byWidget.erase(it);
        else
            ++it;
    }
    if (nw->frame) {
        nw->frame->hide();
        // When the parent is being destroyed too, this widget is deleted with the parent's widget,
        // its Qt parent; only otherwise is it scheduled on its own.
        if (!nw->parent || !nw->parent->destroyStarted) nw->frame->deleteLater();
    }
    // Parked instead of deleted, because callers further up the stack, including the recursion
    // itself, may still read the object.
    reg.graveyard.push_back(nw);
}
}  // namespace

bool destroyWindow(WindowHandle window)
{
    // A second call from inside the window's own WM_DESTROY handler returns false and changes
    // nothing.
    if (!::isWindow(window) || window->destroyStarted) return false;
    destroyRecursive(window, true);
    freeLater();
    return true;
}

intptr_t getWindowUserData(WindowHandle window)
{
    return ::isWindow(window) ? window->userData : 0;
}
intptr_t setWindowUserData(WindowHandle window, intptr_t value)
{
    if (!::isWindow(window)) return 0;
    intptr_t old = window->userData;
    window->userData = value;
    return old;
}
WindowProc getWindowProc(WindowHandle window)
{
    return ::isWindow(window) ? window->proc : nullptr;
}
// Used for subclassing: the caller keeps the returned procedure and passes on the messages it does
// not handle. Null is rejected, so a window cannot lose its procedure this way.
WindowProc setWindowProc(WindowHandle window, WindowProc proc)
{
    if (!::isWindow(window) || !proc) return nullptr;
    WindowProc old = window->proc;
    window->proc = proc;
    return old;
}
int getDlgCtrlId(WindowHandle window)
{
    return ::isWindow(window) ? window->id : 0;
}
uint32_t getWindowStyle(WindowHandle window)
{
    return ::isWindow(window) ? window->style : 0;
}
uint32_t getWindowExStyle(WindowHandle window)
{
    return ::isWindow(window) ? window->exStyle : 0;
}
const char* getClassName(WindowHandle window)
{
    // The pointer refers to the window's own string, so it must not be kept beyond the window's
    // life.
    return ::isWindow(window) ? window->className.c_str() : "";
}

WindowHandle getParent(WindowHandle window)
{
    if (!::isWindow(window)) return nullptr;
    return window->parent ? window->parent : window->owner;
}
WindowHandle getOwner(WindowHandle window)
{
    return ::isWindow(window) ? window->owner : nullptr;
}
// Searches direct children only; with duplicate identifiers the one created first wins.
WindowHandle getDlgItem(WindowHandle dialog, int id)
{
    if (!::isWindow(dialog)) return nullptr;
    for (NativeWindow* c : dialog->children)
        if (c->id == id && !c->destroying) return c;
    return nullptr;
}
// Climbs parents but not owners, so an owned pop-up is its own top level.
WindowHandle getTopLevel(WindowHandle window)
{
    if (!::isWindow(window)) return nullptr;
    NativeWindow* w = window;
    while (w->parent) w = w->parent;
    return w;
}
int getChildCount(WindowHandle window)
{
    return ::isWindow(window) ? static_cast<int>(window->children.size()) : 0;
}
WindowHandle getChildAt(WindowHandle window, int index)
{
    if (!::isWindow(window) || index < 0 || index >= static_cast<int>(window->children.size()))
        return nullptr;
    // Indexes shift when a child is destroyed: after the first of three goes, the second is at 0.
    // A loop that destroys while enumerating should run from the last index down.
    return window->children[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------------
// Wrappers of standard dialogs (message boxes, file, colour and folder dialogs)

namespace {
// Lets a Qt dialog answer window messages: WM_CLOSE closes the widget, text messages take the
// default handling, and everything else returns 0.
LResult commonWrapperProc(WindowHandle window, unsigned message, WParam w, LParam l)
{
    switch (message) {
        case WM_CLOSE:
            if (window->frame) window->frame->close();
            return 0;
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return defWindowProc(window, message, w, l);
        default:
            return 0;
    }
}
}  // namespace

// Gives a dialog widget a handle without taking over the widget. The wrapper is live but not in
// topLevels, so destroying its owner does not reach it; it must be ended with releaseCommonDialog.
NativeWindow* wrapCommonDialog(QWidget* dialog, NativeWindow* owner)
{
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

// Destroys windows added as children of the dialog, then retires the wrapper. The wrapper gets no
// destroy messages and the dialog widget is left to its creator; a repeated call finds it no
// longer live and returns.
void releaseCommonDialog(NativeWindow* wrapper)
{
    if (!wrapper || !registry().live.count(wrapper)) return;
    std::vector<NativeWindow*> kids = wrapper->children;
    for (NativeWindow* c : kids)
        if (registry().live.count(c)) destroyRecursive(c, true);
    registry().live.erase(wrapper);
    registry().graveyard.push_back(wrapper);
    freeLater();
}

bool grabClientPixels(WindowHandle window, std::vector<uint32_t>* pixels, int* width, int* height)
{
    if (!isWindow(window) || !window->client || !pixels) return false;
    // The image is in device pixels, so on a scaled display its size can exceed the client size in
    // logical units.
    QImage img = window->client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return false;
    pixels->resize(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        // Rows are stored without gaps: with width 4, pixel (1, 2) lands at index 9. The mask
        // drops the unused top byte, turning 0xFF102030 into 0x102030.
        for (int x = 0; x < img.width(); ++x)
            (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(img.width()) + static_cast<size_t>(x)] =
                src[x] & 0xffffff;
    }
    if (width) *width = img.width();
    if (height) *height = img.height();
    return true;
}

bool setWindowStyle(WindowHandle window, uint32_t style)
{
    if (!::isWindow(window) || window->kind == WindowKind::Common) return false;
    uint32_t old = window->style;
    window->style = style;
    QWidget* f = window->frame;
    if (f && !window->parent && f->isWindow()) {
        Qt::WindowFlags flags = topLevelFlags(style, window->exStyle, window->owner != nullptr);
        if (window->exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        // setWindowFlags hides the widget, so it runs only on a real change, and position and
        // visibility are saved and put back around it.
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
        // The XOR picks out changed bits, so a bar whose style bit stays the same keeps its
        // current barVisible value, even where that differs from the style.
        if ((old ^ style) & bit) window->barVisible[b] = (style & bit) != 0;
    }
    if ((old ^ style) & WS_DISABLED && f) f->setEnabled(!(style & WS_DISABLED));
    layoutFrame(window);
    return true;
}
