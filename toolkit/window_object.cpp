// Message dispatch of window objects and the binding of objects to native windows.

#include "toolkit/window_object.h"

namespace {

// The half stays unsigned, so a position of -5, as on a monitor left of the primary one, comes out
// as 65531.
int xOf(LParam l)
{
    return loWord(static_cast<uintptr_t>(l));
}
int yOf(LParam l)
{
    return hiWord(static_cast<uintptr_t>(l));
}
// One overload per parameter type: the unsigned one takes a WParam and the signed one an LParam,
// so the dispatcher can pass either without a cast.
WindowHandle handleOf(uintptr_t v)
{
    return reinterpret_cast<WindowHandle>(v);
}
WindowHandle handleOf(intptr_t v)
{
    return reinterpret_cast<WindowHandle>(v);
}

}  // namespace

// An object may be bound through the window slot or the dialog slot, so both are looked at. A slot
// is emptied only while it still holds this object; one that has since been given to another
// object is left alone.
WindowObject::~WindowObject()
{
    if (!isWindow(hwnd)) return;
    if (getWindowUserData(hwnd) == reinterpret_cast<intptr_t>(this)) setWindowUserData(hwnd, 0);
    if (getDialogUserData(hwnd) == reinterpret_cast<intptr_t>(this)) setDialogUserData(hwnd, 0);
}

// Detaching has to happen here because previousProc belongs to this class and is gone once the
// base destructor runs. After a real detach hwnd is empty, so the base destructor finds no window
// and returns at once.
SubclassedControl::~SubclassedControl()
{
    detachFromControl(this);
}

// Keeps two answers apart: the handler's return value says whether the message was handled, while
// result holds the value for the sender. finishMessage, which derived classes override, combines
// them at the end.
LResult WindowObject::dispatchMessage(unsigned m, WParam w, LParam l)
{
    LResult result = 0;
    // A nonzero answer here skips both the handler and finishMessage, so the filter's result goes
    // back exactly as written, even from a dialog, where finishMessage would have turned it into 0
    // or 1.
    if (preFilter(m, w, l, &result)) return result;
    int handled = 0;
    if (m == WM_NOTIFY) {
        handled = onNotify(static_cast<int>(w), reinterpret_cast<NotifyHeader*>(l), &result);
    } else if (m >= WM_USER && m <= 0x7FFF) {
        handled = onUserMessage(m, w, l);
    } else {
        switch (m) {
            case WM_CREATE:
                // onCreate has no way to set the result: a handled WM_CREATE answers 0 in a plain
                // window, which lets the creation go on.
                handled = onCreate(reinterpret_cast<CreateStruct*>(l));
                break;
            case WM_DESTROY:
                handled = onDestroy();
                break;
            case WM_MOVE:
                handled = onMove(xOf(l), yOf(l));
                break;
            case WM_SIZE:
                handled = onSize(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_ACTIVATE:
                handled = onActivate(loWord(w), handleOf(l), hiWord(w) != 0);
                break;
            case WM_SETFOCUS:
                handled = onSetFocus(handleOf(w));
                break;
            case WM_KILLFOCUS:
                handled = onKillFocus(handleOf(w));
                break;
            case WM_PAINT:
                // A handler that returns nonzero must validate the update region itself, normally
                // through BeginPaint and EndPaint, or Windows keeps sending WM_PAINT.
                handled = onPaint();
                break;
            case WM_CLOSE:
                handled = onClose();
                break;
            case WM_ERASEBKGND:
                // A handler that has painted the background should also set the result to nonzero.
                // Left at 0, it tells Windows that the background still needs erasing.
                handled = onEraseBkgnd(reinterpret_cast<SurfaceHandle>(w), &result);
                break;
            case WM_ENDSESSION:
                handled = onEndSession(w != 0);
                break;
            case WM_SHOWWINDOW:
                handled = onShowWindow(w != 0, static_cast<int>(l));
                break;
            case WM_ACTIVATEAPP:
                handled = onActivateApp(w != 0, static_cast<uint32_t>(l));
                break;
            case WM_SETCURSOR:
                handled = onSetCursor(handleOf(w), loWord(static_cast<uintptr_t>(l)),
                                      hiWord(static_cast<uintptr_t>(l)));
                break;
            case WM_MOUSEACTIVATE:
                handled = onMouseActivate(handleOf(w), loWord(static_cast<uintptr_t>(l)),
                                          hiWord(static_cast<uintptr_t>(l)), &result);
                break;
            case WM_CHILDACTIVATE:
                handled = onChildActivate();
                break;
            case WM_DRAWITEM:
                handled = onDrawItem(reinterpret_cast<DrawItemStruct*>(l));
                break;
            case WM_MEASUREITEM:
                handled = onMeasureItem(reinterpret_cast<MeasureItemStruct*>(l));
                break;
            case WM_NCCREATE:
                // In a plain window a handled WM_NCCREATE answers 0, which makes Windows abandon
                // the creation. Returning 0 from the handler instead lets defWindowProc accept the
                // window.
                handled = onNcCreate(reinterpret_cast<CreateStruct*>(l));
                break;
            case WM_NCDESTROY:
                handled = onNcDestroy();
                break;
            case WM_NCHITTEST:
                // A handler that returns nonzero must store a hit code, since the preset 0 is
                // HTNOWHERE.
                handled = onNcHitTest(xOf(l), yOf(l), &result);
                break;
            case WM_NCPAINT:
                handled = onNcPaint();
                break;
            case WM_NCACTIVATE:
                handled = onNcActivate(w != 0, l);
                break;
            case WM_GETDLGCODE:
                handled = onGetDlgCode(reinterpret_cast<MessageRecord*>(l), &result);
                break;
            case WM_NCMOUSEMOVE:
                // The non-client mouse messages carry a hit code in w and screen coordinates in l,
                // whereas the client button and move messages further down carry key flags and
                // client coordinates.
                handled = onNcMouseMove(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCLBUTTONDOWN:
                handled = onNcLButtonDown(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCLBUTTONUP:
                handled = onNcLButtonUp(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCLBUTTONDBLCLK:
                handled = onNcLButtonDblClk(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCRBUTTONDOWN:
                handled = onNcRButtonDown(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCRBUTTONUP:
                handled = onNcRButtonUp(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCRBUTTONDBLCLK:
                handled = onNcRButtonDblClk(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCMBUTTONDOWN:
                handled = onNcMButtonDown(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCMBUTTONUP:
                handled = onNcMButtonUp(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_NCMBUTTONDBLCLK:
                handled = onNcMButtonDblClk(static_cast<int>(w), xOf(l), yOf(l));
                break;
            case WM_KEYDOWN:
                handled = onKeyDown(static_cast<unsigned>(w), l);
                break;
            case WM_KEYUP:
                handled = onKeyUp(static_cast<unsigned>(w), l);
                break;
            case WM_CHAR:
                handled = onChar(static_cast<unsigned>(w), l);
                break;
            case WM_SYSKEYDOWN:
                handled = onSysKeyDown(static_cast<unsigned>(w), l);
                break;
            case WM_SYSKEYUP:
                handled = onSysKeyUp(static_cast<unsigned>(w), l);
                break;
            case WM_SYSCHAR:
                handled = onSysChar(static_cast<unsigned>(w), l);
                break;
            case WM_INITDIALOG:
                handled = onInitDialog(&result);
                break;
            case WM_COMMAND:
                // For a menu or accelerator command l is 0, so the handler gets a null control
                // handle. The code is then 0 for a menu and 1 for an accelerator.
                handled = onCommand(loWord(w), hiWord(w), handleOf(l));
                break;
            case WM_SYSCOMMAND:
                // The command is passed unmasked, and Windows uses its low four bits internally. A
                // handler must compare command & 0xFFF0: 0xF012, for instance, becomes 0xF010,
                // which is SC_MOVE.
                handled = onSysCommand(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_TIMER:
                handled = onTimer(w);
                break;
            case WM_HSCROLL:
                handled = onHScroll(loWord(w), hiWord(w), handleOf(l));
                break;
            case WM_VSCROLL:
                handled = onVScroll(loWord(w), hiWord(w), handleOf(l));
                break;
            case WM_INITMENU:
                handled = onInitMenu(reinterpret_cast<MenuHandle>(w));
                break;
            case WM_INITMENUPOPUP:
                handled = onInitMenuPopup(reinterpret_cast<MenuHandle>(w), loWord(static_cast<uintptr_t>(l)),
                                          hiWord(static_cast<uintptr_t>(l)) != 0);
                break;
            case WM_MENUSELECT:
                handled = onMenuSelect(loWord(w), hiWord(w), reinterpret_cast<MenuHandle>(l));
                break;
            case WM_ENTERIDLE:
                handled = onEnterIdle(w, l);
                break;
            case WM_MOUSEMOVE:
                handled = onMouseMove(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_LBUTTONDOWN:
                handled = onLButtonDown(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_LBUTTONUP:
                handled = onLButtonUp(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_LBUTTONDBLCLK:
                handled = onLButtonDblClk(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_RBUTTONDOWN:
                handled = onRButtonDown(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_RBUTTONUP:
                handled = onRButtonUp(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_RBUTTONDBLCLK:
                handled = onRButtonDblClk(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_MBUTTONDOWN:
                handled = onMButtonDown(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_MBUTTONUP:
                handled = onMButtonUp(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_MBUTTONDBLCLK:
                handled = onMButtonDblClk(static_cast<unsigned>(w), xOf(l), yOf(l));
                break;
            case WM_MOUSEWHEEL:
                // The wheel delta comes through unsigned: one notch towards the user, -120,
                // arrives as 65416 and must be cast to int16_t. Unlike in the button messages, x
                // and y are screen coordinates.
                handled = onMouseWheel(loWord(w), hiWord(w), xOf(l), yOf(l));
                break;
            // Messages outside the ranges above.
            case WM_WINDOWPOSCHANGING:
                // The handler gets the system's own structure, so changes it makes there alter the
                // move or resize that is about to happen.
                handled = onWindowPosChanging(reinterpret_cast<WindowPos*>(l));
                break;
            case WM_WINDOWPOSCHANGED:
                // defWindowProc produces WM_SIZE and WM_MOVE from this message, so a handler that
                // returns nonzero also stops onSize and onMove from being called.
                handled = onWindowPosChanged(reinterpret_cast<WindowPos*>(l));
                break;
            case WM_CONTEXTMENU:
                // When the menu is asked for from the keyboard both coordinates are -1, which
                // arrives here as 65535, 65535.
                handled = onContextMenu(handleOf(w), xOf(l), yOf(l));
                break;
            case WM_PARENTNOTIFY:
                handled = onParentNotify(loWord(w), hiWord(w), l);
                break;
            case WM_SIZING:
                // The rectangle belongs to the system and may be changed by the handler to limit
                // the drag, which is why the pointer is passed on.
                handled = onSizing(static_cast<unsigned>(w), reinterpret_cast<WinRect*>(l));
                break;
            case WM_CAPTURECHANGED:
                handled = onCaptureChanged(handleOf(l));
                break;
            case WM_MOVING:
                handled = onMoving(static_cast<unsigned>(w), reinterpret_cast<WinRect*>(l));
                break;
            case WM_DROPFILES:
                handled = onDropFiles(w);
                break;
            case WM_MOUSEHOVER:
                handled = onMouseHover();
                break;
            case WM_MOUSELEAVE:
                handled = onMouseLeave();
                break;
            case WM_HOTKEY:
                handled = onHotKey(static_cast<int>(w), loWord(static_cast<uintptr_t>(l)),
                                   hiWord(static_cast<uintptr_t>(l)));
                break;
            default:
                handled = 0;
                break;  // no handler slot: not handled
        }
    }
    return finishMessage(handled == 0, result, m, w, l);
}

LResult WindowObject::finishMessage(bool notHandled, LResult result, unsigned m, WParam w, LParam l)
{
    if (notHandled) return defWindowProc(hwnd, m, w, l);
    return result;
}

// Follows the dialog procedure convention, where 0 asks the dialog manager for its default
// processing and 1 stops it. defWindowProc must not be called from here. A value that a handler
// stored in result is dropped: handled with result 5 still gives 1.
LResult DialogObject::finishMessage(bool notHandled, LResult result, unsigned m, WParam, LParam)
{
    // For this message the answer decides the focus: nonzero lets the dialog manager focus the
    // default control, while the preset 0 keeps the focus the handler has set. The handler's own
    // return value plays no part.
    if (m == WM_INITDIALOG) return result;
    return notHandled ? 0 : 1;
}

LResult SubclassedControl::finishMessage(bool notHandled, LResult result, unsigned m, WParam w, LParam l)
{
    // previousProc is empty before attaching, after detaching, and while attachToWindow is still
    // swapping the procedures. In those states messages get the default window processing.
    if (previousProc) {
        if (notHandled) return callWindowProc(previousProc, hwnd, m, w, l);
        return result;
    }
    return defWindowProc(hwnd, m, w, l);
}

int WindowObject::preFilter(unsigned, WParam, LParam, LResult*)
{
    return 0;
}
int WindowObject::onInitDialog(LResult*)
{
    return 0;
}
int WindowObject::onNcCreate(CreateStruct*)
{
    return 0;
}
int WindowObject::onCreate(CreateStruct*)
{
    return 0;
}
// Not handling WM_CLOSE lets defWindowProc destroy a plain window. An override that wants to keep
// the window open returns nonzero.
int WindowObject::onClose()
{
    return 0;
}
// This is the last message a window receives. For a subclassed control 0 passes it on to the
// control's own procedure, which does its final cleanup there.
int WindowObject::onNcDestroy()
{
    return 0;
}
// Counts as handled, so a plain window answers 0 without calling defWindowProc. An override in a
// subclassed control has to return 0 if the control's own procedure is to see the message.
int WindowObject::onDestroy()
{
    return 1;
}
int WindowObject::onEndSession(bool)
{
    return 0;
}
int WindowObject::onInitMenu(MenuHandle)
{
    return 0;
}
int WindowObject::onInitMenuPopup(MenuHandle, int, bool)
{
    return 0;
}
int WindowObject::onMenuSelect(unsigned, unsigned, MenuHandle)
{
    return 0;
}
int WindowObject::onContextMenu(WindowHandle, int, int)
{
    return 0;
}
int WindowObject::onSysChar(unsigned, LParam)
{
    return 0;
}
int WindowObject::onSysKeyUp(unsigned, LParam)
{
    return 0;
}
int WindowObject::onSysKeyDown(unsigned, LParam)
{
    return 0;
}
// 0 keeps moving, sizing and closing through the system menu working. An override should return
// nonzero only for the commands it replaces.
int WindowObject::onSysCommand(unsigned, int, int)
{
    return 0;
}
int WindowObject::onWindowPosChanging(WindowPos*)
{
    return 0;
}
int WindowObject::onWindowPosChanged(WindowPos*)
{
    return 0;
}
int WindowObject::onDropFiles(WParam)
{
    return 0;
}
int WindowObject::onTimer(uintptr_t)
{
    return 0;
}
int WindowObject::onCommand(int, int, WindowHandle)
{
    return 0;
}
int WindowObject::onNcActivate(bool, LParam)
{
    return 0;
}
int WindowObject::onActivate(unsigned, WindowHandle, bool)
{
    return 0;
}
int WindowObject::onActivateApp(bool, uint32_t)
{
    return 0;
}
int WindowObject::onChildActivate()
{
    return 0;
}
int WindowObject::onEnterIdle(WParam, LParam)
{
    return 0;
}
int WindowObject::onKillFocus(WindowHandle)
{
    return 0;
}
int WindowObject::onSetFocus(WindowHandle)
{
    return 0;
}
int WindowObject::onShowWindow(bool, int)
{
    return 0;
}
// An override that returns nonzero must also store one of the MA_ codes in the result, as the
// preset 0 is none of them.
int WindowObject::onMouseActivate(WindowHandle, int, unsigned, LResult*)
{
    return 0;
}
int WindowObject::onNcMouseMove(int, int, int)
{
    return 0;
}
int WindowObject::onNcMButtonDblClk(int, int, int)
{
    return 0;
}
int WindowObject::onNcMButtonUp(int, int, int)
{
    return 0;
}
int WindowObject::onNcMButtonDown(int, int, int)
{
    return 0;
}
int WindowObject::onNcLButtonDblClk(int, int, int)
{
    return 0;
}
int WindowObject::onNcLButtonUp(int, int, int)
{
    return 0;
}
int WindowObject::onNcLButtonDown(int, int, int)
{
    return 0;
}
int WindowObject::onNcRButtonDblClk(int, int, int)
{
    return 0;
}
int WindowObject::onNcRButtonUp(int, int, int)
{
    return 0;
}
int WindowObject::onNcRButtonDown(int, int, int)
{
    return 0;
}
int WindowObject::onMouseMove(unsigned, int, int)
{
    return 0;
}
int WindowObject::onMButtonDblClk(unsigned, int, int)
{
    return 0;
}
int WindowObject::onMButtonUp(unsigned, int, int)
{
    return 0;
}
int WindowObject::onMButtonDown(unsigned, int, int)
{
    return 0;
}
int WindowObject::onLButtonDblClk(unsigned, int, int)
{
    return 0;
}
int WindowObject::onLButtonUp(unsigned, int, int)
{
    return 0;
}
int WindowObject::onLButtonDown(unsigned, int, int)
{
    return 0;
}
int WindowObject::onRButtonDblClk(unsigned, int, int)
{
    return 0;
}
int WindowObject::onRButtonUp(unsigned, int, int)
{
    return 0;
}
int WindowObject::onRButtonDown(unsigned, int, int)
{
    return 0;
}
// With 0, defWindowProc goes on to set the class cursor, so an override that has set its own
// cursor must return nonzero to keep it.
int WindowObject::onSetCursor(WindowHandle, int, unsigned)
{
    return 0;
}
int WindowObject::onMouseWheel(unsigned, unsigned, int, int)
{
    return 0;
}
int WindowObject::onCaptureChanged(WindowHandle)
{
    return 0;
}
int WindowObject::onMouseLeave()
{
    return 0;
}
int WindowObject::onMouseHover()
{
    return 0;
}
int WindowObject::onNcHitTest(int, int, LResult*)
{
    return 0;
}
int WindowObject::onKeyUp(unsigned, LParam)
{
    return 0;
}
int WindowObject::onKeyDown(unsigned, LParam)
{
    return 0;
}
int WindowObject::onChar(unsigned, LParam)
{
    return 0;
}
int WindowObject::onHotKey(int, unsigned, unsigned)
{
    return 0;
}
int WindowObject::onNcPaint()
{
    return 0;
}
int WindowObject::onPaint()
{
    return 0;
}
int WindowObject::onEraseBkgnd(SurfaceHandle, LResult*)
{
    return 0;
}
int WindowObject::onMeasureItem(MeasureItemStruct*)
{
    return 0;
}
int WindowObject::onDrawItem(DrawItemStruct*)
{
    return 0;
}
int WindowObject::onVScroll(unsigned, unsigned, WindowHandle)
{
    return 0;
}
int WindowObject::onHScroll(unsigned, unsigned, WindowHandle)
{
    return 0;
}
int WindowObject::onSize(unsigned, int, int)
{
    return 0;
}
int WindowObject::onSizing(unsigned, WinRect*)
{
    return 0;
}
int WindowObject::onMove(int, int)
{
    return 0;
}
int WindowObject::onMoving(unsigned, WinRect*)
{
    return 0;
}
int WindowObject::onNotify(int, NotifyHeader*, LResult*)
{
    return 0;
}
int WindowObject::onParentNotify(unsigned, unsigned, LParam)
{
    return 0;
}
int WindowObject::onUserMessage(unsigned, WParam, LParam)
{
    return 0;
}
int WindowObject::onGetDlgCode(MessageRecord*, LResult*)
{
    return 0;
}

// Activation is left to the default processing, which paints the caption active. Only the later
// repaint to the inactive look is held back.
int keepCaptionActive(bool active)
{
    return active ? 0 : 1;
}

// The result is written only on a match, so the other messages continue to their handlers with the
// preset 0. On a match the dispatcher returns this code at once and the control's own procedure is
// not asked.
int refuseKeyboardPreFilter(unsigned message, LResult* result)
{
    if (message != WM_GETDLGCODE) return 0;
    *result = 0x2084;  // DLGC_BUTTON | DLGC_WANTCHARS | DLGC_WANTALLKEYS
    return 1;
}

// With DLGC_WANTALLKEYS in force, keys such as Tab and Enter reach the control instead of the
// dialog manager. Reporting them as handled ends them here, so Space cannot press a button either.
int refuseKeyboardKeyDown()
{
    return 1;
}
// Meant as the return value of an onChar override: in an attached control, handled means that the
// saved procedure is not called.
int swallowCharacters()
{
    return 1;
}

int KeyboardRefusingControl::preFilter(unsigned message, WParam, LParam, LResult* result)
{
    return refuseKeyboardPreFilter(message, result);
}
// Works together with preFilter above: that one draws the keys to the control, this one discards
// them.
int KeyboardRefusingControl::onKeyDown(unsigned, LParam)
{
    return refuseKeyboardKeyDown();
}

// ---------------------------------------------------------------------------------------------------

LResult commonWindowProc(WindowHandle window, unsigned message, WParam w, LParam l)
{
    WindowObject* object;
    // Creation messages are the only ones that carry the object pointer, which createWindowFor
    // passed as the creation parameter. Binding at WM_NCCREATE, the earlier of the two, makes the
    // object reachable for the rest of the creation.
    if (message == WM_NCCREATE || message == WM_CREATE) {
        auto* cs = reinterpret_cast<CreateStruct*>(l);
        object = cs ? static_cast<WindowObject*>(cs->createParams) : nullptr;
        if (object) {
            // Both links are made before the dispatch below, so the creation handlers can already
            // use hwnd, and messages they trigger find the object.
            setWindowUserData(window, reinterpret_cast<intptr_t>(object));
            object->hwnd = window;
        }
    } else {
        object = reinterpret_cast<WindowObject*>(getWindowUserData(window));
    }
    if (object) return object->dispatchMessage(message, w, l);
    // Reached by a window created without an object, by messages that come before WM_NCCREATE,
    // such as WM_GETMINMAXINFO, and by a window whose object has cleared its slot.
    return defWindowProc(window, message, w, l);
}

intptr_t commonDialogProc(WindowHandle dialog, unsigned message, WParam w, LParam l)
{
    WindowObject* object;
    // A dialog is bound only here. Earlier messages, such as WM_SETFONT, find an empty slot and
    // return 0, which leaves them to the dialog manager.
    if (message == WM_INITDIALOG) {
        object = reinterpret_cast<WindowObject*>(l);
        if (!object) return 0;
        object->hwnd = dialog;
        // Dialogs keep their object in a slot separate from the window user data, which is why the
        // destructor checks two places. It is filled before onInitDialog runs.
        setDialogUserData(dialog, reinterpret_cast<intptr_t>(object));
    } else {
        object = reinterpret_cast<WindowObject*>(getDialogUserData(dialog));
        if (!object) return 0;
    }
    return object->dispatchMessage(message, w, l);
}

bool registerWindowClass(const char* className, const void*, const void*, CursorHandle cursor,
                         int32_t background, MenuHandle menu, uint32_t classStyles)
{
    WindowClass wc;
    wc.name = className;
    // Classes registered here share one procedure. What a window does depends on the object bound
    // to it, not on its class.
    wc.proc = commonWindowProc;
    wc.style = classStyles;
    wc.cursor = cursor;
    wc.background = background;
    wc.menu = menu;
    // The single argument selects the platform's overload, so this is not a recursive call.
    return registerWindowClass(wc);
}

bool createWindowFor(WindowObject* object, uint32_t exStyle, const char* className, const char* title,
                     uint32_t style, int x, int y, int width, int height, WindowHandle parentOrOwner,
                     MenuHandle menu)
{
    if (!object) return false;
    // The creation handlers run inside this call, before the function returns. The object must
    // therefore be fully constructed and must outlive the window or clear its slot in its
    // destructor.
    WindowHandle h =
        createWindowEx(exStyle, className, title, style, x, y, width, height, parentOrOwner, menu, object);
    if (!h) {
        object->hwnd = nullptr;  // bound during the creation messages to a window that was then refused
        return false;
    }
    // Already set if the class uses commonWindowProc. For another class, such as a system control,
    // this is the only place that fills hwnd, and the object receives no messages.
    object->hwnd = h;
    return true;
}

// Blocks until the dialog ends, so the object may live on the caller's stack. A null object gives
// -1, the value DialogBoxParam also uses for failure, so dialogs should not end with -1
// themselves.
intptr_t runModalDialog(DialogObject* object, int templateNumber, WindowHandle owner)
{
    if (!object) return -1;
    intptr_t r = dialogBoxParam(templateNumber, owner, commonDialogProc, reinterpret_cast<LParam>(object));
    // Needed when the dialog was ended by some way other than endDialog below, which would have
    // emptied hwnd already.
    object->hwnd = nullptr;
    return r;
}

// Returns while the dialog is still open, so unlike with runModalDialog the object must stay alive
// after the call. onInitDialog has already run by then.
bool createModelessDialog(DialogObject* object, int templateNumber, WindowHandle ownerOrParent)
{
    if (!object) return false;
    WindowHandle h =
        createDialogParam(templateNumber, ownerOrParent, commonDialogProc, reinterpret_cast<LParam>(object));
    if (!h) return false;
    object->hwnd = h;
    return true;
}

bool endDialog(WindowObject* object, intptr_t result)
{
    if (!object || !object->hwnd) return false;
    bool ok = endDialog(object->hwnd, result);
    // A second call now returns false instead of ending the dialog twice. A modal dialog is
    // destroyed only later, so its last messages still reach the object through the dialog slot,
    // but with hwnd empty.
    object->hwnd = nullptr;
    return ok;
}

bool attachToWindow(SubclassedControl* control, WindowHandle window)
{
    // An attached object is refused because a second attach would overwrite the saved procedure.
    // On the same window it would save commonWindowProc itself, and unhandled messages would then
    // call it without end.
    if (!control || !isWindow(window) || control->previousProc) return false;
    control->hwnd = window;
    // The object must be in the slot before the procedure is swapped, because commonWindowProc
    // looks it up there from the first message on.
    setWindowUserData(window, reinterpret_cast<intptr_t>(control));
    control->previousProc = setWindowProc(window, commonWindowProc);
    return control->previousProc != nullptr;
}

bool attachToControl(SubclassedControl* control, WindowHandle dialog, int controlId)
{
    if (!control) return false;
    WindowHandle c = getDlgItem(dialog, controlId);
    if (!c) return false;
    return attachToWindow(control, c);
}

// Can be called repeatedly: the first call empties previousProc, and later ones, including the one
// from the destructor, return at once.
void detachFromControl(SubclassedControl* control)
{
    if (!control || !control->previousProc) return;
    // Only a window that still carries this object gets the saved procedure back: the control may have
    // died with its dialog, and another window may have been made at its address since.
    if (isWindow(control->hwnd) && getWindowUserData(control->hwnd) == reinterpret_cast<intptr_t>(control)) {
        // The reverse of attaching: the procedure goes back first and the slot is emptied after
        // it, so commonWindowProc never meets this control with an empty slot.
        setWindowProc(control->hwnd, control->previousProc);
        setWindowUserData(control->hwnd, 0);
    }
    // Done even if the window is gone, so the object can be attached to another control
    // afterwards.
    control->previousProc = nullptr;
    control->hwnd = nullptr;
}

// Makes a child window with no object behind it. With WS_CHILD set, Windows reads the menu
// argument as the control id, hence the cast. The rectangle is turned into a size: left 10 and
// right 110 give a width of 100.
bool createPlainChild(WindowHandle* holder, uint32_t exStyle, const char* className, uint32_t style,
                      const WinRect& rect, WindowHandle parent, int id)
{
    if (!holder) return false;
    WindowHandle h = createWindowEx(exStyle, className, "", style | WS_CHILD, rect.left, rect.top,
                                    rect.right - rect.left, rect.bottom - rect.top, parent,
                                    reinterpret_cast<MenuHandle>(static_cast<intptr_t>(id)), nullptr);
    // On failure the holder keeps its former value, so callers should go by the return value and
    // not by the handle.
    if (!h) return false;
    *holder = h;
    return true;
}
