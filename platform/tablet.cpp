// The tablet context: Qt's tablet events become pointer samples for one window's sink.

#include "platform/tablet.h"

#include <QApplication>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/native_p.h"
#include "platform/system.h"

namespace {

constexpr int kUnits = 16;  // tablet units per pixel
constexpr int32_t kMaxPressure = 1024;
constexpr uintptr_t kContextHandle = 0x7AB1E7;

struct Context {
    NativeWindow* window = nullptr;
    TabletSink sink;
    QRect virt;
};

Context* g_ctx = nullptr;

uint32_t buttonsOf(const QTabletEvent& te)
{
    Qt::MouseButtons b = te.buttons();
    if (te.type() == QEvent::TabletPress) b |= te.button();
    if (te.type() == QEvent::TabletRelease) b &= ~te.button();
    return ((b & Qt::LeftButton) ? buttonLeft : 0u) | ((b & Qt::MiddleButton) ? buttonSidePen : 0u) |
           ((b & Qt::RightButton) ? buttonSideTail : 0u);
}

bool keyHeld(unsigned vk)
{
    return (getAsyncKeyState(vk) & kKeyDownBit) != 0;
}

// Shift, Control and Alt as the event carries them; Space and Enter are no modifiers to Qt and come
// from the key state, which is the state at the event because the sample is handled at once.
uint32_t modifiersOf(const QTabletEvent& te)
{
    const Qt::KeyboardModifiers m = te.modifiers();
    return ((m & Qt::ShiftModifier) ? modifierShift : 0u) |
           ((m & Qt::ControlModifier) ? modifierControl : 0u) | ((m & Qt::AltModifier) ? modifierAlt : 0u) |
           (keyHeld(VK_SPACE) ? modifierSpace : 0u) | (keyHeld(VK_RETURN) ? modifierEnter : 0u);
}

PointerSample sampleOf(const QTabletEvent& te, const QRect& virt)
{
    PointerSample s;
    const QPointF g = te.globalPosition();
    s.x = (g.x() - virt.left()) * kUnits;
    s.y = (g.y() - virt.top()) * kUnits;
    s.maxPressure = kMaxPressure;
    s.rawPressure = static_cast<int32_t>(std::lround(std::clamp(te.pressure(), 0.0, 1.0) * kMaxPressure));
    s.pressure = static_cast<float>(s.rawPressure) / static_cast<float>(kMaxPressure);
    s.buttons = buttonsOf(te);
    s.modifiers = modifiersOf(te);
    s.time = tickOfEventTime(te.timestamp());
    s.device = te.pointerType() == QPointingDevice::PointerType::Eraser ? PointerDevice::penEraser
                                                                        : PointerDevice::penTip;
    return s;
}

class TabletFilter : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (!g_ctx || (t != QEvent::TabletPress && t != QEvent::TabletMove && t != QEvent::TabletRelease))
            return false;
        if (!obj->isWidgetType() || !::isWindow(g_ctx->window)) return false;
        auto* te = static_cast<QTabletEvent*>(e);
        // An ignored event travels up to the parents; it is one sample all the same.
        if (e == last_ && te->timestamp() == lastTime_) return false;
        last_ = e;
        lastTime_ = te->timestamp();
        // The sink may close the context; keep what this event still needs.
        NativeWindow* window = g_ctx->window;
        const TabletSink sink = g_ctx->sink;
        if (sink) sink(sampleOf(*te, g_ctx->virt));
        // Over the context's window the pen is ours: no mouse events are synthesised from it there.
        if (windowOfWidget(static_cast<QWidget*>(obj)) == window) {
            te->accept();
            return true;
        }
        te->ignore();
        return false;
    }

private:
    const QEvent* last_ = nullptr;
    quint64 lastTime_ = 0;
};

TabletFilter* g_filter = nullptr;

}  // namespace

NativeWindow* tabletContextWindow()
{
    return (g_ctx && ::isWindow(g_ctx->window)) ? g_ctx->window : nullptr;
}

uintptr_t tabletOpen(WindowHandle window, TabletSink sink)
{
    if (!::isWindow(window) || !platformInitialise()) return 0;
    if (!g_ctx) g_ctx = new Context;
    Context& c = *g_ctx;
    c.window = window;
    c.sink = std::move(sink);
    QScreen* s = QGuiApplication::primaryScreen();
    c.virt = s ? s->virtualGeometry() : QRect(0, 0, 1, 1);
    if (!g_filter) {
        g_filter = new TabletFilter;
        qApp->installEventFilter(g_filter);
    }
    return kContextHandle;
}

void tabletClose(uintptr_t context)
{
    if (!g_ctx || context != kContextHandle) return;
    delete g_ctx;
    g_ctx = nullptr;
}

bool tabletGetInfo(uintptr_t context, TabletContextInfo* info)
{
    if (!g_ctx || context != kContextHandle || !info) return false;
    const QRect& v = g_ctx->virt;
    info->maxPressure = kMaxPressure;
    info->inOrgX = 0;
    info->inOrgY = 0;
    info->inExtX = v.width() * kUnits;
    info->inExtY = v.height() * kUnits;
    info->outOrgX = 0;
    info->outOrgY = 0;
    info->outExtX = v.width() * kUnits;
    info->outExtY = -v.height() * kUnits;
    info->sysOrgX = v.left();
    info->sysOrgY = v.top();
    info->sysExtX = v.width();
    info->sysExtY = v.height();
    return true;
}

bool simulateTablet(WindowHandle window, int type, double x, double y, double pressure, uint32_t sideButtons,
                    bool eraser, uint32_t time)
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
    QPointF global = QPointF(w->mapToGlobal(QPoint(0, 0))) + local;
    QEvent::Type t = type == 0 ? QEvent::TabletPress : type == 2 ? QEvent::TabletRelease : QEvent::TabletMove;
    Qt::MouseButtons buttons;
    if (type == 0 || (type == 1 && pressure > 0)) buttons |= Qt::LeftButton;
    if (sideButtons & buttonSidePen) buttons |= Qt::MiddleButton;
    if (sideButtons & buttonSideTail) buttons |= Qt::RightButton;
    Qt::MouseButton button = (type == 1) ? Qt::NoButton : Qt::LeftButton;
    // A device reports the keys held with its events.
    Qt::KeyboardModifiers keys;
    if (keyHeld(VK_SHIFT)) keys |= Qt::ShiftModifier;
    if (keyHeld(VK_CONTROL)) keys |= Qt::ControlModifier;
    if (keyHeld(VK_MENU)) keys |= Qt::AltModifier;
    QTabletEvent ev(t, eraser ? rubber : pen, local, global, pressure, 0, 0, 0, 0, 0, keys, button, buttons);
    ev.setTimestamp(time ? time : getTickCount());
    return QApplication::sendEvent(w, &ev);
}
