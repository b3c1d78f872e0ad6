// Virtual-key codes from Qt keys, key state, key names, accelerator tables and synthetic input.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <array>
#include <vector>

#include "platform/native_p.h"
#include "platform/system.h"

namespace {

// Bits of a key's entry in the state table.
constexpr uint8_t kDown = 0x80;
// Flipped on each change from up to down, so it is set after an odd number of presses.
// resetKeyStates leaves it alone.
constexpr uint8_t kToggled = 0x01;

// Indexed by virtual-key code. Static storage starts zeroed, so a key nobody has pressed reads as
// up and untoggled. The index is unchecked, so callers rule out codes above 255 first.
std::array<uint8_t, 256>& keyStates()
{
    static std::array<uint8_t, 256> s{};
    return s;
}

// One table serves the whole process. Replacing the table leaves the enabled switch as it was.
struct AccelState {
    std::vector<Accelerator> table;
    NativeWindow* target = nullptr;
    bool enabled = true;
};
// Allocated once and not deleted, so it stays usable while other statics are being destroyed at
// exit.
AccelState& accel()
{
    static AccelState* a = new AccelState;
    return *a;
}

// Shifted symbols of the US layout back to the key that produces them.
unsigned unshiftedSymbol(int key)
{
    // Qt names a key by the symbol it produced, so Shift+1 arrives as Key_Exclam. Mapping it back
    // to '1' also keeps the state table consistent: if Shift is let go first, the release arrives
    // as Key_1 and still clears the entry that the press set.
    switch (key) {
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
        case Qt::Key_Plus:
            return VK_OEM_PLUS;
        case Qt::Key_BraceLeft:
            return VK_OEM_4;
        case Qt::Key_BraceRight:
            return VK_OEM_6;
        case Qt::Key_Bar:
            return VK_OEM_5;
        case Qt::Key_Colon:
            return VK_OEM_1;
        case Qt::Key_QuoteDbl:
            return VK_OEM_7;
        case Qt::Key_Less:
            return VK_OEM_COMMA;
        case Qt::Key_Greater:
            return VK_OEM_PERIOD;
        case Qt::Key_Question:
            return VK_OEM_2;
        case Qt::Key_AsciiTilde:
            return VK_OEM_3;
        default:
            return 0;
    }
}

// Searched by qt in one direction and by vk in the other. The first match wins both times, so the
// order of the rows matters.
struct Pair {
    int qt;
    unsigned vk;
};
// Several Qt keys share one virtual key, and the first row decides what the way back gives: VK_TAB
// becomes Key_Tab and not Key_Backtab, VK_RETURN becomes Key_Return, VK_MENU becomes Key_Alt,
// VK_OEM_5 becomes Key_Backslash. Put new aliases after the preferred row.
const Pair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_yen, VK_OEM_5},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Printer, VK_PRINT},
    {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Sleep, VK_SLEEP},
    {Qt::Key_Back, VK_BROWSER_BACK},
    {Qt::Key_Forward, VK_BROWSER_FORWARD},
    {Qt::Key_Refresh, VK_BROWSER_REFRESH},
    {Qt::Key_Stop, VK_BROWSER_STOP},
    {Qt::Key_Search, VK_BROWSER_SEARCH},
    {Qt::Key_Favorites, VK_BROWSER_FAVORITES},
    {Qt::Key_HomePage, VK_BROWSER_HOME},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_MediaNext, VK_MEDIA_NEXT_TRACK},
    {Qt::Key_MediaPrevious, VK_MEDIA_PREV_TRACK},
    {Qt::Key_MediaStop, VK_MEDIA_STOP},
    {Qt::Key_MediaTogglePlayPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaPlay, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_MediaPause, VK_MEDIA_PLAY_PAUSE},
    {Qt::Key_LaunchMail, VK_LAUNCH_MAIL},
    {Qt::Key_LaunchMedia, VK_LAUNCH_MEDIA_SELECT},
    {Qt::Key_Launch0, VK_LAUNCH_APP1},
    {Qt::Key_Calculator, VK_LAUNCH_APP2},
    {Qt::Key_Launch1, VK_LAUNCH_APP2},
};

// The operator keys of the numeric keypad (with Qt's keypad modifier).
const Pair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},       {Qt::Key_Comma, VK_SEPARATOR},
    {Qt::Key_Minus, VK_SUBTRACT},    {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// Key names as the keys are labelled on a PC keyboard under Linux (US layout for the symbols). The
// dedicated navigation keys and the numeric keypad have names of their own.
struct KeyNameEntry {
    unsigned vk;
    const char* name;
};
// Letters, digits, function keys and keypad digits have no row here because getKeyNameText works
// their names out from the code.
const KeyNameEntry kKeyNames[] = {
    {VK_BACK, "Backspace"},
    {VK_TAB, "Tab"},
    {VK_CLEAR, "Clear"},
    {VK_RETURN, "Enter"},
    {VK_SHIFT, "Shift"},
    {VK_CONTROL, "Ctrl"},
    {VK_MENU, "Alt"},
    {VK_PAUSE, "Pause"},
    {VK_CAPITAL, "Caps Lock"},
    {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},
    {VK_PRIOR, "Page Up"},
    {VK_NEXT, "Page Down"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_SELECT, "Select"},
    {VK_PRINT, "Printer"},
    {VK_EXECUTE, "Execute"},
    {VK_SNAPSHOT, "Print"},
    {VK_INSERT, "Insert"},
    {VK_DELETE, "Delete"},
    {VK_HELP, "Help"},
    {VK_LWIN, "Super"},
    {VK_RWIN, "Right Super"},
    {VK_APPS, "Menu"},
    {VK_SLEEP, "Sleep"},
    {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},
    {VK_SEPARATOR, "Num ,"},
    {VK_SUBTRACT, "Num -"},
    {VK_DECIMAL, "Num ."},
    {VK_DIVIDE, "Num /"},
    {VK_NUMLOCK, "Num Lock"},
    {VK_SCROLL, "Scroll Lock"},
    {VK_BROWSER_BACK, "Back"},
    {VK_BROWSER_FORWARD, "Forward"},
    {VK_BROWSER_REFRESH, "Refresh"},
    {VK_BROWSER_STOP, "Stop"},
    {VK_BROWSER_SEARCH, "Search"},
    {VK_BROWSER_FAVORITES, "Favorites"},
    {VK_BROWSER_HOME, "Home Page"},
    {VK_VOLUME_MUTE, "Mute"},
    {VK_VOLUME_DOWN, "Volume Down"},
    {VK_VOLUME_UP, "Volume Up"},
    {VK_MEDIA_NEXT_TRACK, "Next Track"},
    {VK_MEDIA_PREV_TRACK, "Previous Track"},
    {VK_MEDIA_STOP, "Stop Media"},
    {VK_MEDIA_PLAY_PAUSE, "Play/Pause"},
    {VK_LAUNCH_MAIL, "Mail"},
    {VK_LAUNCH_MEDIA_SELECT, "Media"},
    {VK_LAUNCH_APP1, "My Computer"},
    {VK_LAUNCH_APP2, "Calculator"},
    {VK_OEM_1, ";"},
    {VK_OEM_PLUS, "="},
    {VK_OEM_COMMA, ","},
    {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},
    {VK_OEM_3, "`"},
    {VK_OEM_4, "["},
    {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
    {VK_OEM_102, "<"},
};

}  // namespace

// Returns 0 for a key without a virtual code, which noteKeyState ignores. Ranges are computed, the
// rest is looked up, and shifted symbols are tried last.
unsigned virtualKeyFromQt(int key, Qt::KeyboardModifiers mods, quint32 nativeScanCode)
{
    (void)nativeScanCode;
    // Must come first, since the keypad shares Qt key codes with the main block: Key_5 with the
    // keypad modifier gives VK_NUMPAD0 + 5, without it '5'. Keypad keys not handled here, such as
    // Key_Enter, fall through to the general table.
    if (mods & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<unsigned>(key - Qt::Key_0);
        for (const Pair& p : kKeypadKeys)
            if (p.qt == key) return p.vk;
    }
    // Virtual codes of letters are the upper-case ASCII codes, so Key_C gives 'A' + 2 = 'C'
    // whether or not Shift is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + static_cast<unsigned>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + static_cast<unsigned>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
    for (const Pair& p : kKeys)
        if (p.qt == key) return p.vk;
    if (unsigned u = unshiftedSymbol(key)) return u;
    return 0;
}

// The way back, for synthetic events. It loses the keypad distinction: both '3' and VK_NUMPAD0 + 3
// give Key_3, so simulateKey has to add the keypad modifier itself.
int qtKeyFromVirtualKey(unsigned vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    // Keypad operators have codes of their own: VK_ADD gives Key_Plus here, while VK_OEM_PLUS
    // gives Key_Equal from the table below.
    for (const Pair& p : kKeypadKeys)
        if (p.vk == vk) return p.qt;
    for (const Pair& p : kKeys)
        if (p.vk == vk) return p.qt;
    return 0;
}

namespace {
// Sees the key events of every widget before the widget does (the program's windows and the
// platform's own dialogs alike) and keeps the key state from them.
class KeyStateFilter : public QObject {
public:
    // Observes without consuming: the base class returns false, so the event goes on to its
    // widget. An ignored key press is offered to the parent widget and passes through here again,
    // which noteKeyState tolerates because it toggles on the first press alone.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            const auto* ke = static_cast<const QKeyEvent*>(e);
            noteKeyState(virtualKeyFromQt(ke->key(), ke->modifiers(), ke->nativeScanCode()),
                         e->type() == QEvent::KeyPress);
        }
        return QObject::eventFilter(watched, e);
    }
};
}  // namespace

// Codes 0 and above 255 are dropped, so an unmapped Qt key leaves the table untouched.
void noteKeyState(unsigned vk, bool down)
{
    if (vk == 0 || vk > 255) return;
    uint8_t& s = keyStates()[vk];
    // Has to run before kDown is set below, because the old bit tells a fresh press from
    // auto-repeat. From 0x00 a press gives 0x81, a repeat keeps 0x81, the release leaves 0x01, and
    // the next press gives 0x80.
    if (down && !(s & kDown)) s ^= kToggled;  // toggle on each press
    s = static_cast<uint8_t>(down ? (s | kDown) : (s & ~kDown));
}

void resetKeyStates()
{
    for (uint8_t& s : keyStates()) s &= kToggled;  // keep the toggles, release every key
}

// A repeated call reuses the same filter object, so key events are not recorded by a second one.
void installKeyStateFilter(QObject* application)
{
    static KeyStateFilter* filter = new KeyStateFilter;  // lives as long as the application
    application->installEventFilter(filter);
}

// Counts nested modal loops. The destructor takes the count back on any way out of the scope, so
// an instance must live exactly as long as its loop.
ModalRun::ModalRun()
{
    ++platformState().modalDepth;
}

// The reset runs at the end of nested runs too, not just the outermost. A key still physically
// held then reads as up until its next press event.
ModalRun::~ModalRun()
{
    --platformState().modalDepth;
    // Shift, Ctrl and Alt still held are reported by the system whenever they are asked for.
    resetKeyStates();
}

// Gives the down bit and the toggle bit from the recorded events. For the modifiers and mouse
// buttons below it hands over to getAsyncKeyState, so those carry no toggle bit.
int16_t getKeyState(unsigned vk)
{
    if (vk == 0 || vk > 255) return 0;
    platformInitialise();
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LBUTTON || vk == VK_RBUTTON ||
        vk == VK_MBUTTON)
        return getAsyncKeyState(vk);
    uint8_t s = keyStates()[vk];
    return static_cast<int16_t>(((s & kDown) ? kKeyDownBit : 0) | ((s & kToggled) ? kKeyToggledBit : 0));
}

// Gives the down bit alone. Modifiers and mouse buttons come from Qt, other keys from the table
// that the event filter fills.
int16_t getAsyncKeyState(unsigned vk)
{
    if (vk == 0 || vk > 255) return 0;
    platformInitialise();
    // queryKeyboardModifiers asks the window system for the present state, where keyboardModifiers
    // would give the state as of the last event received.
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down;
    switch (vk) {
        case VK_SHIFT:
            // Either source is enough: a press sent by simulateKey shows up in the table though
            // nobody holds the physical key.
            down = (m & Qt::ShiftModifier) || (keyStates()[VK_SHIFT] & kDown);
            break;
        case VK_CONTROL:
            down = (m & Qt::ControlModifier) || (keyStates()[VK_CONTROL] & kDown);
            break;
        case VK_MENU:
            down = (m & Qt::AltModifier) || (keyStates()[VK_MENU] & kDown);
            break;
        case VK_LWIN:
            // Held Super shows in the modifiers even when its press went to another window.
            down = (m & Qt::MetaModifier) || (keyStates()[VK_LWIN] & kDown);
            break;
        case VK_LBUTTON:
            down = (b & Qt::LeftButton) != 0;
            break;
        case VK_RBUTTON:
            down = (b & Qt::RightButton) != 0;
            break;
        case VK_MBUTTON:
            down = (b & Qt::MiddleButton) != 0;
            break;
        default:
            down = (keyStates()[vk] & kDown) != 0;
            break;
    }
    return static_cast<int16_t>(down ? kKeyDownBit : 0);
}

// An unknown code leaves the name empty, and that empty text is what gets copied out. The return
// value is that of copyUtf8Out.
int getKeyNameText(unsigned vk, char* buffer, int capacity)
{
    QString name;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        name = QChar(static_cast<char16_t>(vk));
    } else if (vk >= VK_F1 && vk <= VK_F24) {
        // The first function key is number 1, hence the + 1: VK_F1 + 11 gives "F12". Keypad digits
        // below start at 0 and need no such shift.
        name = QString("F%1").arg(vk - VK_F1 + 1);
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        name = QString("Num %1").arg(vk - VK_NUMPAD0);
    } else {
        // The loop does not stop at a match, so a code entered twice in the table would take the
        // later name.
        for (const KeyNameEntry& k : kKeyNames)
            if (k.vk == vk) name = QString::fromUtf8(k.name);
    }
    return copyUtf8Out(name, buffer, capacity);
}

// Tells which key to press, not whether Shift is needed: 'q' and 'Q' both give 'Q', '=' and '+'
// both give VK_OEM_PLUS.
unsigned virtualKeyFromChar(char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
    if (c == ' ') return VK_SPACE;
    // Qt's key codes for ASCII punctuation equal the character codes, so the character can stand
    // in for the key: '+' is Key_Plus. Anything the tables do not know gives 0.
    return virtualKeyFromQt(c, Qt::NoModifier, 0);
}

// Copies the entries, so the caller's array need not outlive the call. A count of zero or less
// empties the table, which turns translation off. The target is kept as a plain pointer and
// checked with isWindow before it is used.
void setAcceleratorTable(const Accelerator* table, int count, WindowHandle target)
{
    AccelState& a = accel();
    a.table.assign(table, table + std::max(0, count));
    a.target = target;
}

void enableAccelerators(bool enable)
{
    accel().enabled = enable;
}

// Returns true when the key was turned into a command. The first matching entry wins.
bool acceleratorTranslate(unsigned vk, Qt::KeyboardModifiers mods)
{
    AccelState& a = accel();
    if (!a.enabled || !a.target || !::isWindow(a.target) || a.table.empty()) return false;
    // A modifier pressed by itself is no accelerator; it arrives here before the key it is meant
    // to modify.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
    bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    for (const Accelerator& e : a.table) {
        // Entries without FVIRTKEY are passed over, as the comparison below is between virtual-key
        // codes.
        if (!(e.flags & FVIRTKEY)) continue;
        if (e.key != vk) continue;
        // Modifiers must match exactly in both directions: an entry for Ctrl+S does not fire on
        // Ctrl+Shift+S, and one with FSHIFT does not fire without Shift.
        if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != ctrl ||
            ((e.flags & FALT) != 0) != alt)
            continue;
        // The 1 in the high word marks an accelerator; commands from menus carry 0 there. Return
        // straight afterwards without touching the entry again, since a handler that replaces the
        // table would leave the loop's references dangling.
        deliver(a.target, WM_COMMAND, makeWParam(e.command, 1), 0);
        return true;
    }
    return false;
}

// The event travels through the application's filters, so it also changes the key table. A
// simulated press therefore needs its matching release, or the key stays recorded as down.
bool simulateKey(WindowHandle window, unsigned vk, bool down, bool shift, bool ctrl, bool alt,
                 const char* text)
{
    if (!::isWindow(window) || !window->client) return false;
    QWidget* target = window->client;
    // Keys go to the focused widget when it lies inside the client area or in the same top-level
    // window. Focus elsewhere is ignored and the client widget gets the event.
    if (QWidget* f = QApplication::focusWidget())
        if (target->isAncestorOf(f) || target->window() == f->window()) target = f;
    Qt::KeyboardModifiers m;
    if (shift) m |= Qt::ShiftModifier;
    if (ctrl) m |= Qt::ControlModifier;
    if (alt) m |= Qt::AltModifier;
    int key = qtKeyFromVirtualKey(vk);
    // This range spans the keypad digits and operators. Without the modifier, VK_ADD would go out
    // as a plain Key_Plus and come back from virtualKeyFromQt as VK_OEM_PLUS.
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) m |= Qt::KeypadModifier;
    // The virtual code also travels as the native virtual key, so it is still present in the event
    // when no Qt key was found and key is 0.
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key, m, 0, vk, 0, fromUtf8(text));
    return QApplication::sendEvent(target, &ev);
}

// x and y are relative to the client widget. A message outside the list below sends nothing and
// returns false.
bool simulateMouse(WindowHandle window, unsigned message, int x, int y, unsigned keyState)
{
    if (!::isWindow(window) || !window->client) return false;
    QWidget* w = window->client;
    QEvent::Type type;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
        case WM_MOUSEMOVE:
            type = QEvent::MouseMove;
            break;
        case WM_LBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            button = Qt::RightButton;
            break;
        case WM_MBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::MiddleButton;
            break;
        case WM_MBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::MiddleButton;
            break;
        default:
            return false;
    }
    // The held buttons come from keyState as given, not from the message: a caller simulating a
    // left press passes MK_LBUTTON as well.
    Qt::MouseButtons buttons;
    if (keyState & MK_LBUTTON) buttons |= Qt::LeftButton;
    if (keyState & MK_RBUTTON) buttons |= Qt::RightButton;
    if (keyState & MK_MBUTTON) buttons |= Qt::MiddleButton;
    Qt::KeyboardModifiers m;
    if (keyState & MK_SHIFT) m |= Qt::ShiftModifier;
    if (keyState & MK_CONTROL) m |= Qt::ControlModifier;
    QPointF local(x, y);
    QPointF global = w->mapToGlobal(QPoint(x, y));
    // With a capture, Qt delivers to the grabbing widget; the bridge maps the position there.
    QWidget* grab = QWidget::mouseGrabber();
    QWidget* receiver = grab ? grab : (window->viewport ? window->viewport.data() : w);
    // Going through screen coordinates keeps the same point on screen whichever widget receives
    // it. If the receiver's origin lies 100 pixels right of the client's, x = 10 becomes -90, as a
    // real grab would report it.
    QPointF rl = receiver->mapFromGlobal(global.toPoint());
    QMouseEvent ev(type, rl, global, button, buttons, m);
    (void)local;
    return QApplication::sendEvent(receiver, &ev);
}

bool simulateWheel(WindowHandle window, int x, int y, int delta, unsigned keyState)
{
    if (!::isWindow(window) || !window->client) return false;
    QWidget* w = window->client;
    Qt::KeyboardModifiers m;
    if (keyState & MK_SHIFT) m |= Qt::ShiftModifier;
    if (keyState & MK_CONTROL) m |= Qt::ControlModifier;
    QPointF global = w->mapToGlobal(QPoint(x, y));
    // delta is passed as a vertical angle, where 120 is one notch of a common wheel and positive
    // values turn away from the user. Unlike simulateMouse, this goes to the client widget even
    // while another widget grabs the mouse.
    QWheelEvent ev(QPointF(x, y), global, QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase,
                   false);
    return QApplication::sendEvent(w, &ev);
}
