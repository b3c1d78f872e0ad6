#pragma once
// Internal records of the windowing layer (Qt side). Only platform/*.cpp include this.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "platform/window.h"

class QTimer;
class QEventLoop;
class QMenuBar;
class QMenu;
class QScrollBar;
class QPaintEvent;

enum class WindowKind {
    Custom,
    Dialog,
    Button,
    Static,
    Edit,
    ComboBox,
    ListBox,
    ScrollBar,
    UpDown,
    Progress,
    ListView,
    Tab,
    Toolbar,
    Tooltip,
    Common,  // wrapper of a standard dialog (message box, file dialog, colour, folder)
};

struct ClassRecord {
    std::string name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    CursorHandle cursor = nullptr;
    int32_t background = -1;
    MenuHandle menu = nullptr;
};

struct ControlData {
    virtual ~ControlData() = default;
};

struct NativeWindow {
    QPointer<QWidget> frame;     // the outer widget (top-level window or child)
    QPointer<QWidget> client;    // receives input and paint; equal to frame for controls
    QPointer<QWidget> viewport;  // the scrolled area of list and multi-line controls (mouse input)
    WindowKind kind = WindowKind::Custom;
    std::string className;
    const ClassRecord* cls = nullptr;
    WindowProc proc = nullptr;
    intptr_t userData = 0;
    uint32_t style = 0, exStyle = 0;
    int id = 0;
    NativeWindow* parent = nullptr;  // parent of a child window
    NativeWindow* owner = nullptr;   // owner of a top-level pop-up
    std::vector<NativeWindow*> children;
    MenuHandle menu = nullptr;
    QMenuBar* menuBar = nullptr;
    QScrollBar* bars[2] = {nullptr, nullptr};
    ScrollInfo scroll[2];
    bool barVisible[2] = {false, false};
    std::map<uintptr_t, QTimer*> timers;
    QRegion dirty;
    bool destroying = false;      // past WM_DESTROY: no longer a window
    bool destroyStarted = false;  // destroyWindow has begun
    bool acceptFiles = false;
    bool inSizing = false;
    bool hiddenByOwner = false;  // an owned pop-up hidden while its owner is minimised
    bool minMaxBoxes = true;
    // An outer rectangle asked for while the frame's margins were still unknown (before the window
    // was first on the screen); empty when none is waiting.
    QRect pendingOuter;
    // The window manager's frame around the window in its normal state, kept while it is maximised
    // or full screen (the frame then differs) so that its restored rectangle is told unchanged.
    QMargins normalMargins;
    // What full screen took away, given back when it ends.
    // Full screen as the program asked for it: the frame's own state follows the window manager,
    // which may never report it (or report it late) where none honours the request.
    bool fullScreen = false;
    uint32_t stylesBeforeFullScreen = 0;
    bool maximisedBeforeFullScreen = false;
    QRect clientBeforeFullScreen;
    FontHandle font = nullptr;
    // dialog state
    DialogProc dlgProc = nullptr;
    intptr_t dlgUser = 0;
    intptr_t dlgMsgResult = 0;
    bool modal = false;
    bool ended = false;
    intptr_t result = 0;
    QEventLoop* loop = nullptr;
    int defaultId = IDOK;
    double baseUnitX = 6, baseUnitY = 13;
    // controls
    ControlData* control = nullptr;
    int silent = 0;           // >0 while the program changes a control (no notifications)
    bool unanswered = false;  // the control's own procedure did not know the last message
    int progressStep = 10;    // what one step of a progress bar adds
    NativeWindow* buddy = nullptr;
};

struct NativeFont {
    QFont font;
};

struct NativeCursor {
    QCursor* cursor = nullptr;
};

struct Surface {
    QPainter* painter = nullptr;
    bool ownsPainter = false;
    QImage* image = nullptr;  // memory surfaces own their image
    NativeWindow* window = nullptr;
    QPointF origin;
    FontHandle font = nullptr;
    QColor textColour = Qt::black;
    QColor bkColour = Qt::white;
    bool transparentText = false;
    QColor penColour = Qt::black;
    Point current;
};

// The Qt widget of a handle, and the handle of a widget.
NativeWindow* windowOfWidget(const QObject* widget);
void bindWidget(QWidget* widget, NativeWindow* window);
void unbindWidget(QWidget* widget);

// Called by a control procedure for a message that came from a Qt event of that control: the event
// then continues to the widget's own behaviour.
void markDefaultReached(WindowHandle window, unsigned message);

// Sends WM_COMMAND with a notification code to the parent of a control (unless silent).
void notifyParent(NativeWindow* control, int code);
// Sends WM_NOTIFY to the parent of a control with the record (its header filled here).
LResult notifyParentRecord(NativeWindow* control, NotifyHeader* header, int code);

// Control creation (controls.cpp): returns false when the class is not a standard control class.
bool createStandardControl(NativeWindow* nw, const char* className, const char* title, QWidget* parent);
LResult standardControlProc(WindowHandle, unsigned, WParam, LParam);

// Shared state.
struct PlatformState {
    NativeWindow* capture = nullptr;
    NativeWindow* cursorTarget = nullptr;
    int modalDepth = 0;
    bool acceleratorsOn = true;
    uint64_t inputTime = 0;  // time stamp of the mouse event being delivered, 0 outside one
    // The tick count minus the events' own clock (see tickOfEventTime).
    uint32_t eventClockOffset = 0;
    bool eventClockKnown = false;
};
// An input event's time stamp on the tick count's clock. The events' clock may have another
// origin: the first event fixes the offset, and it is set again whenever an event would lie in the
// future or more than kEventClockSlackMs in the past. Events keep their own spacing.
constexpr uint32_t kEventClockSlackMs = 10000;
uint32_t tickOfEventTime(uint64_t eventTime);
PlatformState& platformState();

// One modal run (template dialog, message box, file, colour or folder dialog, popup menu): counts
// in modalDepth while it lasts, and releases every key of the key state when it ends, since keys may
// have been released where the program could not see them.
class ModalRun {
public:
    ModalRun();
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;
};

QColor colourFromRgb(uint32_t rgb);  // 0x00RRGGBB
uint32_t rgbFromColour(const QColor& c);
QString fromUtf8(const char* s);
int copyUtf8Out(const QString& text, char* buffer, int capacity);

// Dialog keyboard: Enter and Escape in modal dialogs (dialog.cpp).
bool dialogHandleKey(NativeWindow* target, int qtKey);
// Sends the message to the window procedure, applying the dialog manager for dialogs.
LResult deliver(NativeWindow* nw, unsigned message, WParam w, LParam l);
// Registers a wrapper handle for a standard dialog widget (message box, file dialog...).
NativeWindow* wrapCommonDialog(QWidget* dialog, NativeWindow* owner);
void releaseCommonDialog(NativeWindow* wrapper);
// Runs the test hook for a modal window once it is shown.
void announceModal(int kind, NativeWindow* window);
// Virtual-key mapping (keys.cpp).
unsigned virtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode);
int qtKeyFromVirtualKey(unsigned vk);
void noteKeyState(unsigned vk, bool down);
// Releases every key (toggles are kept).
void resetKeyStates();
// Keeps the key state from the key events of every widget of the program, the platform's own
// dialogs included; installed on the application once.
void installKeyStateFilter(QObject* application);
bool acceleratorTranslate(unsigned vk, Qt::KeyboardModifiers mods);
// Menus (menu.cpp)
void attachMenuBar(NativeWindow* nw, MenuHandle menu);
// Alt+letter in an owned window without a menu bar of its own (a palette) opens the owner's menu
// with that letter, as in the owner itself; false when no menu answers it.
bool openOwnerMenuByMnemonic(NativeWindow* top, int qtKey);
// Tablet (tablet.cpp)
NativeWindow* tabletContextWindow();
// Scroll-bar control operations (controls.cpp): op 0 probe, 1 set range, 2 get info, 3 set position.
LResult scrollControlMessage(NativeWindow* nw, int op, ScrollInfo* info, int pos, bool disable);
// Routes a QScrollBar's actions and release as WM_HSCROLL/WM_VSCROLL messages (window_scroll.cpp):
// a scroll-bar control (isControl) reports to its parent with its own handle, a window's bar to the
// window itself; nw->scroll[scrollIndex] holds the position the owner last set.
void connectScrollSignals(QScrollBar* sb, NativeWindow* nw, int scrollIndex, unsigned msg, bool isControl);
