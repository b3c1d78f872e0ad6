// Tablet packets from Qt tablet events.

#include "platform/tablet.h"

#include <QApplication>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>

#include <vector>

#include "platform/native_p.h"

namespace {

// Turns Qt tablet events into numbered packets for one window. tabletOpen sets up the single
// shared context and installs an application-wide filter; the filter stores each packet in a ring
// and posts its serial, and the receiver passes that serial to tabletGetPacket before the ring
// comes round again. tabletClose drops the context but leaves the filter installed, where it
// passes events through until the next open.
constexpr int kUnits = 16;  // tablet units per pixel
constexpr int32_t kMaxPressure = 1024;

// ring and serials are parallel arrays of equal length: serials[i] tells which packet ring[i]
// holds, with 0 for an empty slot. That is why next starts at 1.
struct Context {
    NativeWindow* window = nullptr;
    uintptr_t handle = 0;
    std::vector<TabletPacket> ring;
    std::vector<uint32_t> serials;
    uint32_t next = 1;
    bool near = false;
    QRect virt;
};

Context* g_ctx = nullptr;

class TabletFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (!g_ctx) return false;
        switch (e->type()) {
            case QEvent::TabletEnterProximity:
                g_ctx->near = true;
                return false;
            case QEvent::TabletLeaveProximity:
                g_ctx->near = false;
                return false;
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
                break;
            default:
                return false;
        }
        auto* te = static_cast<QTabletEvent*>(e);
        // The filter also sees events sent to objects that are not widgets, such as native
        // windows. They are passed on before being recorded as seen, so the widget delivery still
        // makes the packet.
        if (!obj->isWidgetType()) return false;
        // An ignored event travels up to the parents; it is one packet all the same.
        static const QEvent* last = nullptr;
        static quint64 lastTime = 0;
        if (e == last && te->timestamp() == lastTime) return false;
        last = e;
        lastTime = te->timestamp();
        Context& c = *g_ctx;
        if (!::isWindow(c.window)) return false;
        // Set here too because tabletOpen clears the flag and the pen may already be near, with no
        // new enter event to come.
        c.near = true;
        TabletPacket p;
        p.cursor = te->pointerType() == QPointingDevice::PointerType::Eraser ? 2 : 1;
        Qt::MouseButtons b = te->buttons();
        // The changed button is added on press and removed on release, so the packet shows the
        // state after the event.
        if (e->type() == QEvent::TabletPress) b |= te->button();
        if (e->type() == QEvent::TabletRelease) b &= ~te->button();
        if (b & Qt::LeftButton) p.buttons |= 1;
        if (b & Qt::MiddleButton) p.buttons |= 2;
        if (b & Qt::RightButton) p.buttons |= 4;
        QPointF g = te->globalPosition();
        // Units count from the virtual desktop's corner: with left at -1920, a pen at x = 100.25
        // gives 2020.25 × 16 = 32324, keeping the sub-pixel part.
        p.x = static_cast<int32_t>(std::lround((g.x() - c.virt.left()) * kUnits));
        p.y = static_cast<int32_t>(std::lround((g.y() - c.virt.top()) * kUnits));
        p.pressure = static_cast<int32_t>(std::lround(std::clamp(te->pressure(), 0.0, 1.0) * kMaxPressure));
        uint32_t serial = c.next++;
        // With 128 slots, serial 130 lands in slot 2 and replaces serial 2. tabletOpen keeps the
        // ring at one slot or more, so the modulo is valid.
        size_t slot = serial % c.ring.size();
        c.ring[slot] = p;
        c.serials[slot] = serial;
        // Posted only after the slot is filled, so the receiver can fetch the packet as soon as it
        // learns the serial.
        postMessage(c.window, WT_PACKET, serial, static_cast<LParam>(c.handle));
        // Over the context's window the pen is ours: no mouse events are synthesised from it there.
        auto* w = static_cast<QWidget*>(obj);
        NativeWindow* nw = windowOfWidget(w);
        if (nw == c.window) {
            te->accept();
            return true;
        }
        // Left unaccepted over other windows, so Qt can still make mouse events there and the pen
        // works as a pointer.
        te->ignore();
        return false;
    }
};

TabletFilter* g_filter = nullptr;

}  // namespace

bool tabletPenInUse()
{
    return g_ctx && g_ctx->near;
}

NativeWindow* tabletContextWindow()
{
    return (g_ctx && ::isWindow(g_ctx->window)) ? g_ctx->window : nullptr;
}

bool tabletFilter(QObject* target, QEvent* event)
{
    return g_filter && g_filter->eventFilter(target, event);
}

// Opening again reuses the context for the new window and empties the ring, while serials carry on
// counting. The handle is the same value each time.
uintptr_t tabletOpen(WindowHandle window, int queueSize)
{
    if (!::isWindow(window) || !platformInitialise()) return 0;
    if (!g_ctx) g_ctx = new Context;
    Context& c = *g_ctx;
    c.window = window;
    c.handle = 0x7AB1E7;
    c.ring.assign(static_cast<size_t>(std::clamp(queueSize, 1, 1024)), TabletPacket{});
    c.serials.assign(c.ring.size(), 0);
    c.near = false;
    QScreen* s = QGuiApplication::primaryScreen();
    // Captured once so that packet coordinates and the extents from tabletGetInfo share one basis.
    c.virt = s ? s->virtualGeometry() : QRect(0, 0, 1, 1);
    if (!g_filter) {
        g_filter = new TabletFilter;
        qApp->installEventFilter(g_filter);
    }
    return c.handle;
}

void tabletClose(uintptr_t context)
{
    if (!g_ctx || g_ctx->handle != context) return;
    delete g_ctx;
    g_ctx = nullptr;
}

bool tabletGetInfo(uintptr_t context, TabletContextInfo* info)
{
    if (!g_ctx || g_ctx->handle != context || !info) return false;
    const QRect& v = g_ctx->virt;
    info->maxPressure = kMaxPressure;
    info->inOrgX = 0;
    info->inOrgY = 0;
    info->inExtX = v.width() * kUnits;
    info->inExtY = v.height() * kUnits;
    info->outOrgX = 0;
    info->outOrgY = 0;
    info->outExtX = v.width() * kUnits;
    // For a desktop 1080 pixels high, inExtY is 17280 and outExtY is -17280.
    info->outExtY = -v.height() * kUnits;
    info->sysOrgX = v.left();
    info->sysOrgY = v.top();
    info->sysExtX = v.width();
    info->sysExtY = v.height();
    return true;
}

bool tabletGetPacket(uintptr_t context, uint32_t serial, TabletPacket* packet)
{
    if (!g_ctx || g_ctx->handle != context || !packet || serial == 0) return false;
    size_t slot = serial % g_ctx->ring.size();
    // A mismatch means the slot was overwritten or never filled. Fetching does not clear the slot,
    // so a packet can be read again while it lasts.
    if (g_ctx->serials[slot] != serial) return false;
    *packet = g_ctx->ring[slot];
    return true;
}

bool simulateTablet(WindowHandle window, int type, double x, double y, double pressure, uint32_t sideButtons,
                    bool eraser)
{
    if (!::isWindow(window) || !window->client) return false;
    static const QPointingDevice* pen = nullptr;
    static const QPointingDevice* rubber = nullptr;
    if (!pen) {
        pen = new QPointingDevice(
            "test pen", 1001, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        rubber = new QPointingDevice(
            "test eraser", 1002, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Eraser,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    }
    QWidget* w = window->client;
    QPointF local(x, y);
    // Only the widget's origin is mapped in whole pixels; adding local afterwards keeps the
    // fraction of x and y.
    QPointF global = QPointF(w->mapToGlobal(QPoint(0, 0))) + local;
    QEvent::Type t = type == 0 ? QEvent::TabletPress : type == 2 ? QEvent::TabletRelease : QEvent::TabletMove;
    Qt::MouseButtons buttons;
    // A move counts as drawing, with the tip held, only when pressure is above zero; otherwise it
    // is a hover.
    if (type == 0 || (type == 1 && pressure > 0)) buttons |= Qt::LeftButton;
    if (sideButtons & 2) buttons |= Qt::MiddleButton;
    if (sideButtons & 4) buttons |= Qt::RightButton;
    Qt::MouseButton button = (type == 1) ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent ev(t, eraser ? rubber : pen, local, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                    buttons);
    return QApplication::sendEvent(w, &ev);
}
