#pragma once
// Native windows and messages.
//
// A window belongs to a registered class whose procedure receives every message; user input, painting,
// sizing, activation, focus, timers and capture arrive as the classic numbered messages with the
// classic parameter packing (mouse positions packed as two 16-bit halves in client coordinates, key
// messages with virtual-key codes, and so on). Windows and their procedures live on the user-interface
// thread; postMessage may be called from any thread.
//
// Top-level windows (no WS_CHILD) are frames; a top-level with an owner is an owned pop-up: it stays
// above its owner, has no task-bar entry and hides while the owner is minimised. Coordinates of child
// windows are relative to the parent's client area; window rectangles of top-level windows are screen
// coordinates of the frame.

#include <vector>

#include "platform/win_types.h"

// Starts the windowing system once per process (idempotent). Called implicitly by every creating call;
// the program calls it first so that start-up errors show as boxes.
bool platformInitialise();

// Runs the message loop until postQuitMessage; returns its exit code.
int runMessageLoop();
// Ends the loop of runMessageLoop (and the modal loops inside it); dropped while that loop is not
// running, so that later modal loops still run.
void postQuitMessage(int exitCode);
// Delivers queued input, posted messages and timers without waiting (tests and busy loops).
void processPendingMessages();
// Runs the loop for about ms milliseconds (tests).
void processMessagesFor(int ms);

struct WindowClass {
    const char* name = nullptr;
    WindowProc proc = nullptr;
    uint32_t style = 0;             // CS_*
    CursorHandle cursor = nullptr;  // null: arrow
    int32_t background = -1;        // 0x00RRGGBB filled by the default erase, −1 none
    MenuHandle menu = nullptr;
};
bool registerWindowClass(const WindowClass& cls);

// Creates a window of a registered class or of a standard control class ("BUTTON", "STATIC", "EDIT",
// "COMBOBOX", "LISTBOX", "SCROLLBAR", "msctls_updown32", "msctls_progress32", "SysListView32",
// "SysTabControl32", "ToolbarWindow32", "tooltips_class32"). For child windows `menu` carries the control
// identifier. The creation parameter arrives in CreateStruct::createParams with WM_NCCREATE and
// WM_CREATE. Returns null on failure (including WM_NCCREATE answered 0 or WM_CREATE answered −1).
WindowHandle createWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x,
                            int y, int width, int height, WindowHandle parentOrOwner, MenuHandle menuOrId,
                            void* createParam);
// Sends WM_DESTROY and WM_NCDESTROY (children first for WM_NCDESTROY) and releases the window.
bool destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);

LResult defWindowProc(WindowHandle window, unsigned message, WParam w, LParam l);
LResult callWindowProc(WindowProc proc, WindowHandle window, unsigned message, WParam w, LParam l);
LResult sendMessage(WindowHandle window, unsigned message, WParam w, LParam l);
// Thread-safe; the message is delivered on the user-interface thread. A null window posts a thread
// message: only WM_QUIT has a meaning there. Returns false when the window does not exist.
bool postMessage(WindowHandle window, unsigned message, WParam w, LParam l);

// Per-window slots.
intptr_t getWindowUserData(WindowHandle window);
intptr_t setWindowUserData(WindowHandle window, intptr_t value);  // returns the previous value
WindowProc getWindowProc(WindowHandle window);
WindowProc setWindowProc(WindowHandle window, WindowProc proc);  // returns the previous procedure
int getDlgCtrlId(WindowHandle window);
uint32_t getWindowStyle(WindowHandle window);
uint32_t getWindowExStyle(WindowHandle window);
// Changes the style of an existing window: caption, frame and system menu of a top-level window,
// window scroll bars, WS_DISABLED.
bool setWindowStyle(WindowHandle window, uint32_t style);
const char* getClassName(WindowHandle window);

// Relations.
WindowHandle getParent(WindowHandle window);  // the parent of a child, the owner of a pop-up
WindowHandle getOwner(WindowHandle window);
WindowHandle getDlgItem(WindowHandle dialog, int id);
WindowHandle getTopLevel(WindowHandle window);
// Child windows in creation order (for enumeration).
int getChildCount(WindowHandle window);
WindowHandle getChildAt(WindowHandle window, int index);

// Geometry.
bool getClientRect(WindowHandle window, WinRect* rect);  // (0, 0, width, height)
bool getWindowRect(WindowHandle window, WinRect* rect);  // screen coordinates of the frame
bool clientToScreen(WindowHandle window, Point* point);
bool screenToClient(WindowHandle window, Point* point);
// Moves/resizes the frame: top-level windows in screen coordinates, children in parent client
// coordinates.
bool moveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
bool setWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags);
// Frame extents around the client area (caption, frame, menu bar, scroll bars, client edge).
bool getFrameMargins(WindowHandle window, WinRect* margins);
// Window rectangle of a given client rectangle for the window's style.
bool adjustWindowRect(WindowHandle window, WinRect* rect);
// The restored (normal) rectangle of a top-level window, also while minimised or maximised.
bool getNormalRect(WindowHandle window, WinRect* rect);
bool isIconic(WindowHandle window);
bool isZoomed(WindowHandle window);

// State.
bool showWindow(WindowHandle window, int command);
bool isWindowVisible(WindowHandle window);
bool enableWindow(WindowHandle window, bool enable);
bool isWindowEnabled(WindowHandle window);
bool setWindowText(WindowHandle window, const char* utf8);
// Copies at most capacity − 1 bytes (not splitting a character) plus a terminator; returns the length.
int getWindowText(WindowHandle window, char* buffer, int capacity);
int getWindowTextLength(WindowHandle window);
bool setTopmost(WindowHandle window, bool topmost);
// Full screen for a top-level window: no caption or frame (WS_CAPTION, WS_SYSMENU, WS_THICKFRAME and
// the two boxes leave its style), the whole monitor that holds it (not the work area), above the
// other windows and panels (WS_EX_TOPMOST), its menu bar kept. Off gives back the styles and the
// exact rectangle and state (normal or maximised) it had. The native window is kept throughout.
bool setFullScreen(WindowHandle window, bool on);
bool bringWindowToTop(WindowHandle window);
bool setForegroundWindow(WindowHandle window);
WindowHandle getForegroundWindow();
WindowHandle getActiveWindow();
WindowHandle setFocus(WindowHandle window);  // returns the window that had the focus
WindowHandle getFocus();

// Painting. invalidateRect with a null rectangle invalidates the whole client area.
bool invalidateRect(WindowHandle window, const WinRect* rect, bool erase);
bool updateWindow(WindowHandle window);  // paints pending invalid areas now
// Valid only while the window handles WM_PAINT. The surface draws on the client area.
SurfaceHandle beginPaint(WindowHandle window, PaintStruct* ps);
void endPaint(WindowHandle window, PaintStruct* ps);

// Timers: WM_TIMER with the identifier every `ms` milliseconds until killed; setting an existing
// identifier restarts it.
bool setTimer(WindowHandle window, uintptr_t id, unsigned ms);
bool killTimer(WindowHandle window, uintptr_t id);

// Mouse capture: every mouse message goes to the capturing window until released; the window losing
// the capture receives WM_CAPTURECHANGED with the new capturing window (or null) as second parameter.
WindowHandle setCapture(WindowHandle window);
bool releaseCapture();
WindowHandle getCapture();
// Position of the system cursor in screen coordinates.
bool getCursorPos(Point* point);
bool setCursorPos(int x, int y);
WindowHandle windowFromPoint(Point screen);
// Sets the cursor shape shown over the window that is handling WM_SETCURSOR (or the capture window,
// or the window under the pointer); returns the previous shape.
CursorHandle setCursor(CursorHandle cursor);

// Window scroll bars (WS_HSCROLL / WS_VSCROLL) and scroll-bar controls (SB_CTL).
struct ScrollInfo {
    int32_t min = 0, max = 0;
    uint32_t page = 0;
    int32_t pos = 0;
    int32_t trackPos = 0;
};
bool setScrollRange(WindowHandle window, int bar, int min, int max, uint32_t page, bool disableNoScroll);
bool getScrollInfo(WindowHandle window, int bar, ScrollInfo* info);
int setScrollPos(WindowHandle window, int bar, int pos, bool redraw);  // returns the previous position
int getScrollPos(WindowHandle window, int bar);
bool showScrollBar(WindowHandle window, int bar, bool show);

// Dropped files: windows with WS_EX_ACCEPTFILES receive WM_DROPFILES with a drop handle as first
// parameter; the handle is valid during the message.
int dragQueryFileCount(WParam drop);
// UTF-8 path of file `index`; returns its length, copying at most capacity − 1 bytes.
int dragQueryFile(WParam drop, int index, char* buffer, int capacity);
bool dragQueryPoint(WParam drop, Point* clientPoint);
void dragAcceptFiles(WindowHandle window, bool accept);

// Test support: synthesise a drop of UTF-8 paths onto a window at a client point.
bool simulateFileDrop(WindowHandle window, const char* const* paths, int count, Point clientPoint);
// Test support: renders the client area now and returns its pixels (0x00RRGGBB, rows top-down).
bool grabClientPixels(WindowHandle window, std::vector<uint32_t>* pixels, int* width, int* height);
