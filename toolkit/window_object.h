#pragma once
// Window objects: every window, dialog and owner-controlled control of the program is an object bound
// to a native window. The object's handler table has 77 operations in a fixed order; the common window
// and dialog procedures find the object of a native window and hand each message to its dispatcher,
// which splits the parameters, calls the handler and turns the handled answer into the message result.
//
// Handlers return a handled flag (nonzero = handled). x and y are the low and high 16-bit halves of the
// second parameter taken as unsigned numbers (handlers tracking a captured pointer outside the window
// read them as int16_t). An out-result parameter is preset to 0. Every default returns 0 (not handled)
// except onDestroy, whose default returns 1.

#include "platform/dialog.h"
#include "platform/window.h"

class WindowObject {
public:
    WindowObject() = default;
    // A window that outlives its object no longer reaches it: its messages get the default answers.
    virtual ~WindowObject();
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    WindowHandle hwnd = nullptr;  // empty until bound

    // 0, 1, 2
    virtual LResult dispatchMessage(unsigned message, WParam w, LParam l);
    virtual LResult finishMessage(bool notHandled, LResult result, unsigned message, WParam w, LParam l);
    virtual int preFilter(unsigned message, WParam w, LParam l, LResult* result);
    // 3..13
    virtual int onInitDialog(LResult* result);
    virtual int onNcCreate(CreateStruct* cs);
    virtual int onCreate(CreateStruct* cs);
    virtual int onClose();
    virtual int onNcDestroy();
    virtual int onDestroy();
    virtual int onEndSession(bool ending);
    virtual int onInitMenu(MenuHandle menu);
    virtual int onInitMenuPopup(MenuHandle menu, int position, bool systemMenu);
    virtual int onMenuSelect(unsigned item, unsigned flags, MenuHandle menu);
    virtual int onContextMenu(WindowHandle window, int x, int y);
    // 14..21
    virtual int onSysChar(unsigned character, LParam keyData);
    virtual int onSysKeyUp(unsigned vk, LParam keyData);
    virtual int onSysKeyDown(unsigned vk, LParam keyData);
    virtual int onSysCommand(unsigned command, int x, int y);
    virtual int onWindowPosChanging(WindowPos* pos);
    virtual int onWindowPosChanged(WindowPos* pos);
    virtual int onDropFiles(WParam drop);
    virtual int onTimer(uintptr_t id);
    // 22..31
    virtual int onCommand(int id, int code, WindowHandle control);
    virtual int onNcActivate(bool active, LParam l);
    virtual int onActivate(unsigned state, WindowHandle other, bool minimised);
    virtual int onActivateApp(bool active, uint32_t thread);
    virtual int onChildActivate();
    virtual int onEnterIdle(WParam w, LParam l);
    virtual int onKillFocus(WindowHandle gaining);
    virtual int onSetFocus(WindowHandle losing);
    virtual int onShowWindow(bool shown, int status);
    virtual int onMouseActivate(WindowHandle topLevel, int hitTest, unsigned mouseMessage, LResult* result);
    // 32..41
    virtual int onNcMouseMove(int hitTest, int x, int y);
    virtual int onNcMButtonDblClk(int hitTest, int x, int y);
    virtual int onNcMButtonUp(int hitTest, int x, int y);
    virtual int onNcMButtonDown(int hitTest, int x, int y);
    virtual int onNcLButtonDblClk(int hitTest, int x, int y);
    virtual int onNcLButtonUp(int hitTest, int x, int y);
    virtual int onNcLButtonDown(int hitTest, int x, int y);
    virtual int onNcRButtonDblClk(int hitTest, int x, int y);
    virtual int onNcRButtonUp(int hitTest, int x, int y);
    virtual int onNcRButtonDown(int hitTest, int x, int y);
    // 42..51
    virtual int onMouseMove(unsigned keys, int x, int y);
    virtual int onMButtonDblClk(unsigned keys, int x, int y);
    virtual int onMButtonUp(unsigned keys, int x, int y);
    virtual int onMButtonDown(unsigned keys, int x, int y);
    virtual int onLButtonDblClk(unsigned keys, int x, int y);
    virtual int onLButtonUp(unsigned keys, int x, int y);
    virtual int onLButtonDown(unsigned keys, int x, int y);
    virtual int onRButtonDblClk(unsigned keys, int x, int y);
    virtual int onRButtonUp(unsigned keys, int x, int y);
    virtual int onRButtonDown(unsigned keys, int x, int y);
    // 52..57
    virtual int onSetCursor(WindowHandle window, int hitTest, unsigned mouseMessage);
    virtual int onMouseWheel(unsigned keys, unsigned delta, int x, int y);  // delta as unsigned 16 bits
    virtual int onCaptureChanged(WindowHandle gaining);
    virtual int onMouseLeave();
    virtual int onMouseHover();
    virtual int onNcHitTest(int x, int y, LResult* result);
    // 58..64
    virtual int onKeyUp(unsigned vk, LParam keyData);
    virtual int onKeyDown(unsigned vk, LParam keyData);
    virtual int onChar(unsigned character, LParam keyData);
    virtual int onHotKey(int id, unsigned modifiers, unsigned vk);
    virtual int onNcPaint();
    virtual int onPaint();
    virtual int onEraseBkgnd(SurfaceHandle surface, LResult* result);
    // 65..76
    virtual int onMeasureItem(MeasureItemStruct* item);
    virtual int onDrawItem(DrawItemStruct* item);
    virtual int onVScroll(unsigned code, unsigned position, WindowHandle scrollBar);
    virtual int onHScroll(unsigned code, unsigned position, WindowHandle scrollBar);
    virtual int onSize(unsigned type, int width, int height);
    virtual int onSizing(unsigned edge, WinRect* rect);
    virtual int onMove(int x, int y);
    virtual int onMoving(unsigned edge, WinRect* rect);
    virtual int onNotify(int id, NotifyHeader* header, LResult* result);
    virtual int onParentNotify(unsigned event, unsigned childId, LParam l);
    virtual int onUserMessage(unsigned message, WParam w, LParam l);
    virtual int onGetDlgCode(MessageRecord* record, LResult* result);
};

// Dialog finishing: WM_INITDIALOG gives the handler's result, every other message the handled flag.
class DialogObject : public WindowObject {
public:
    LResult finishMessage(bool notHandled, LResult result, unsigned message, WParam w, LParam l) override;
};

// Control finishing: unhandled messages go to the control's own (saved) procedure.
class SubclassedControl : public WindowObject {
public:
    ~SubclassedControl() override;      // gives the control its own procedure back
    WindowProc previousProc = nullptr;  // empty until attached
    LResult finishMessage(bool notHandled, LResult result, unsigned message, WParam w, LParam l) override;
};

// Reusable handler bodies.
// onNcActivate: handled while deactivating, so a dialog keeps its caption's active look.
int keepCaptionActive(bool active);
// preFilter: answers WM_GETDLGCODE with 0x2084; with refuseKeyboardKeyDown the control reacts to the
// mouse only.
int refuseKeyboardPreFilter(unsigned message, LResult* result);
int refuseKeyboardKeyDown();
// onChar: typed characters never reach the control (no type-ahead selection in a list).
int swallowCharacters();

// A control that can be operated with the mouse only (reset buttons).
class KeyboardRefusingControl : public SubclassedControl {
public:
    int preFilter(unsigned message, WParam w, LParam l, LResult* result) override;
    int onKeyDown(unsigned vk, LParam keyData) override;
};

// The procedures that bind native windows to objects.
LResult commonWindowProc(WindowHandle window, unsigned message, WParam w, LParam l);
intptr_t commonDialogProc(WindowHandle dialog, unsigned message, WParam w, LParam l);

// Binding.
bool registerWindowClass(const char* className, const void* largeIcon, const void* smallIcon,
                         CursorHandle cursor, int32_t background, MenuHandle menu, uint32_t classStyles);
bool createWindowFor(WindowObject* object, uint32_t exStyle, const char* className, const char* title,
                     uint32_t style, int x, int y, int width, int height, WindowHandle parentOrOwner,
                     MenuHandle menu);
intptr_t runModalDialog(DialogObject* object, int templateNumber, WindowHandle owner);
bool createModelessDialog(DialogObject* object, int templateNumber, WindowHandle ownerOrParent);
bool endDialog(WindowObject* object, intptr_t result);
bool attachToControl(SubclassedControl* control, WindowHandle dialog, int controlId);
// Attaches to a control by its handle (controls created without a dialog).
bool attachToWindow(SubclassedControl* control, WindowHandle window);
void detachFromControl(SubclassedControl* control);
bool createPlainChild(WindowHandle* holder, uint32_t exStyle, const char* className, uint32_t style,
                      const WinRect& rect, WindowHandle parent, int id);
