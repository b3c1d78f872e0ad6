// Messages: delivery and notifications, send and post, the default procedure, start-up and the
// message loop.

#include "platform/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdlib>

#include "platform/application_look.h"
#include "platform/window_internal.h"

namespace {

// True only while runMessageLoop is inside QApplication::exec. The dispatcher reads it to decide
// whether a queued WM_QUIT may end anything.
bool applicationLoopRunning = false;  // runMessageLoop is running

// A window message on its way through Qt's event queue, which owns the event once it is posted.
// The window pointer is not owned and may be dead by delivery. The parameters are carried as bare
// values, so whatever they point to must stay valid until then.
struct PostedMessage : QEvent {
    PostedMessage(NativeWindow* w, unsigned m, WParam wp, LParam lp)
        : QEvent(kPostedMessage), window(w), message(m), wParam(wp), lParam(lp)
    {
    }
    NativeWindow* window;
    unsigned message;
    WParam wParam;
    LParam lParam;
};

// The one receiver for posted messages and graveyard clean-up. Because all of them go to the same
// object, they arrive in the order they were posted.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == kPostedMessage) {
            auto* pm = static_cast<PostedMessage*>(e);
            // Without a window only WM_QUIT has an effect; other messages are swallowed.
            if (!pm->window) {
                // The quit ends the application's loop (and the modal loops inside it). Without that
                // loop running it is dropped: Qt would keep it and end every later loop at once.
                if (pm->message == WM_QUIT && applicationLoopRunning)
                    QCoreApplication::exit(static_cast<int>(pm->wParam));
                return true;
            }
            // The window may have been destroyed while the message waited, in which case it is
            // dropped here.
            if (::isWindow(pm->window)) deliver(pm->window, pm->message, pm->wParam, pm->lParam);
            return true;
        }
        if (e->type() == kFreeGraveyard) {
            auto& g = registry().graveyard;
            std::vector<NativeWindow*> dead;
            // Emptying the registry's list first means that a window added while these are being
            // deleted waits for another kFreeGraveyard event instead of disturbing the loop.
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

}  // namespace

void freeLater()
{
    // The event queues behind messages already posted, so they reach the dispatcher while the
    // memory still exists. Repeated calls do no harm: the first event takes the whole list and
    // later ones find it empty.
    if (g_dispatcher) QCoreApplication::postEvent(g_dispatcher, new QEvent(kFreeGraveyard));
}

LResult deliver(NativeWindow* nw, unsigned message, WParam w, LParam l)
{
    // The 0 for a missing window looks the same as a handler's own 0, so callers that care must
    // check isWindow themselves.
    if (!nw || !::isWindow(nw) || !nw->proc) return 0;
    // A direct call, not a queued one. The procedure may destroy nw, so a caller that goes on
    // using the window has to check it again, as showWindow does.
    return nw->proc(nw, message, w, l);
}

void notifyParent(NativeWindow* control, int code)
{
    // A silent control reports nothing, here and in notifyParentRecord.
    if (!control || control->silent || !control->parent) return;
    deliver(control->parent, WM_COMMAND, makeWParam(control->id, code), reinterpret_cast<LParam>(control));
}

// Fills the common fields of the caller's record and sends it synchronously, so the record may
// live on the caller's stack and can carry the parent's changes back. The result is the parent's
// answer, or 0 if nobody was asked.
LResult notifyParentRecord(NativeWindow* control, NotifyHeader* header, int code)
{
    if (!control || control->silent || !control->parent) return 0;
    header->from = control;
    header->idFrom = static_cast<uintptr_t>(control->id);
    header->code = code;
    return deliver(control->parent, WM_NOTIFY, static_cast<WParam>(control->id),
                   reinterpret_cast<LParam>(header));
}

// ---------------------------------------------------------------------------------------------------
// Start-up and loop

bool platformInitialise()
{
    if (g_app) return true;
    if (QCoreApplication::instance()) {
        // An application object that already exists is adopted, but widgets need a QApplication.
        // With a plain QCoreApplication the cast gives null and initialisation fails.
        g_app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!g_app) return false;
    } else {
        // The layer works in logical pixels and Qt draws them at the desktop's scale (QT_SCALE_FACTOR,
        // QT_SCREEN_SCALE_FACTORS, the screen's DPI). The factor is kept whole, so that bitmaps grow by
        // whole device pixels and stay crisp.
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
        // QApplication keeps referring to argc and argv for its whole life, hence the static
        // storage.
        static int argc = 1;
        static char name[] = "linetta";
        static char* argv[] = {name, nullptr};
        g_app = new QApplication(argc, argv);
    }
    // Closing windows does not end the loop; that takes postQuitMessage.
    QApplication::setQuitOnLastWindowClosed(false);
    installUiTranslations();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The headless platform reports every raise and grab it cannot perform; those notes say nothing.
        static QtMessageHandler previous = nullptr;
        // A message handler is a plain function pointer, so the lambda cannot capture; it reaches
        // the earlier handler through the static.
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
                if (msg.startsWith(QLatin1String("This plugin does not support"))) return;
                if (previous) previous(type, ctx, msg);
            });
    }
    g_dispatcher = new Dispatcher;
    g_bridge = new EventBridge;
    installKeyStateFilter(g_app);
    QObject::connect(g_app, &QGuiApplication::applicationStateChanged, g_dispatcher,
                     [](Qt::ApplicationState st) {
                         // Only changes between active and not active pass: going from active to
                         // inactive to hidden sends a single WM_ACTIVATEAPP with 0.
                         static bool active = false;
                         bool now = st == Qt::ApplicationActive;
                         if (now == active) return;
                         active = now;
                         // Keys released while another program had the keyboard must not stay down here.
                         if (!now) resetKeyStates();
                         // Handlers may create or destroy top-level windows, so the loop walks a
                         // copy and checks each entry before use.
                         std::vector<NativeWindow*> tops = registry().topLevels;
                         for (NativeWindow* t : tops)
                             if (::isWindow(t)) deliver(t, WM_ACTIVATEAPP, now ? 1 : 0, 0);
                     });
    return true;
}

// Returns the code given to postQuitMessage: postQuitMessage(3) becomes exit(3) in the dispatcher,
// and exec returns 3.
int runMessageLoop()
{
    if (!platformInitialise()) return 0;
    applicationLoopRunning = true;
    const int code = QApplication::exec();
    applicationLoopRunning = false;
    return code;
}

// The quit waits its turn behind messages posted earlier. If events are pumped before
// runMessageLoop has started, the dispatcher drops it.
void postQuitMessage(int exitCode)
{
    postMessage(nullptr, WM_QUIT, static_cast<WParam>(exitCode), 0);
}

void processPendingMessages()
{
    if (!platformInitialise()) return;
    // Work that one round leaves behind, such as repaints, gets a chance in the next.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void processMessagesFor(int ms)
{
    if (!platformInitialise()) return;
    // Messages, timers and painting go on during the wait. A quit of the application loop ends
    // this one early too.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

LResult defWindowProc(WindowHandle window, unsigned message, WParam w, LParam l)
{
    if (!::isWindow(window)) return 0;
    markDefaultReached(window, message);
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            // A procedure that wants to stay open must handle WM_CLOSE itself and not pass it on.
            destroyWindow(window);
            return 0;
        case WM_PAINT: {
            PaintStruct ps;
            // Even with nothing to draw, beginPaint has the background erased. A failed call
            // leaves ps unfilled, so endPaint is skipped.
            if (beginPaint(window, &ps)) endPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            const ClassRecord* c = window->cls;
            SurfaceHandle s = reinterpret_cast<SurfaceHandle>(w);
            // A negative background means the class has none. The 0 then leaves ps.erase true in
            // beginPaint.
            if (c && c->background >= 0 && s && s->painter) {
                s->painter->fillRect(window->client->rect(),
                                     colourFromRgb(static_cast<uint32_t>(c->background)));
                return 1;
            }
            return 0;
        }
        case WM_SETCURSOR: {
            NativeWindow* p = window->parent;
            // The parent is asked first and its parent in turn if it uses this default, so the
            // outermost window that answers non-zero wins over the class cursor.
            if (p && deliver(p, WM_SETCURSOR, w, l)) return 1;
            if (window->client) {
                if (window->cls && window->cls->cursor && window->cls->cursor->cursor)
                    window->client->setCursor(*window->cls->cursor->cursor);
            }
            return 0;
        }
        case WM_MOUSEACTIVATE:
            return MA_ACTIVATE;
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_NCACTIVATE:
            return 1;
        case WM_MOUSEWHEEL:
            // An unhandled wheel message climbs parent by parent until some procedure takes it.
            if (window->parent) return deliver(window->parent, message, w, l);
            return 0;
        case WM_SETTEXT:
            if (window->frame) window->frame->setWindowTitle(fromUtf8(reinterpret_cast<const char*>(l)));
            return 1;
        case WM_GETTEXT:
            return window->frame ? copyUtf8Out(window->frame->windowTitle(), reinterpret_cast<char*>(l),
                                               static_cast<int>(w))
                                 : 0;
        case WM_GETTEXTLENGTH:
            // Counts UTF-8 bytes without the terminator: "é" gives 2, and a buffer for it needs 3.
            return window->frame ? static_cast<LResult>(window->frame->windowTitle().toUtf8().size()) : 0;
        case WM_SETFONT:
            // Only stored; beginPaint hands it to the next surface, and no repaint is requested
            // here.
            window->font = reinterpret_cast<FontHandle>(w);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LResult>(window->font);
        case WM_SYSCOMMAND: {
            QWidget* top = window->frame ? window->frame->window() : nullptr;
            if (!top) return 0;
            // The low four bits are not part of the command: 0xF063 is compared as 0xF060.
            switch (w & 0xFFF0) {
                case SC_CLOSE:
                    // Closing goes through the window's own procedure, which may refuse. The other
                    // commands act on the top-level widget, even when a child receives them.
                    deliver(window, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    top->showMinimized();
                    break;
                case SC_MAXIMIZE:
                    top->showMaximized();
                    break;
                case SC_RESTORE:
                    top->showNormal();
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return 0;
    }
}

LResult callWindowProc(WindowProc proc, WindowHandle window, unsigned message, WParam w, LParam l)
{
    if (!proc) return 0;
    return proc(window, message, w, l);
}

// Runs the procedure before returning, ahead of anything still waiting in the queue.
LResult sendMessage(WindowHandle window, unsigned message, WParam w, LParam l)
{
    if (!::isWindow(window)) return 0;
    return deliver(window, message, w, l);
}

bool postMessage(WindowHandle window, unsigned message, WParam w, LParam l)
{
    if (!g_dispatcher) return false;
    bool onUiThread = QThread::currentThread() == g_dispatcher->thread();
    // Other threads skip this check and get true even for a dead window; the dispatcher checks
    // again at delivery. True therefore means queued, not handled.
    if (window && onUiThread && !::isWindow(window)) return false;
    QCoreApplication::postEvent(g_dispatcher, new PostedMessage(window, message, w, l));
    return true;
}
