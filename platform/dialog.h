#pragma once
// Dialogs built from templates held as data in the program.
//
// A template gives the caption, the size in dialog units, the font and the controls. Dialog units are
// the classic ones: a quarter of the font's average character width horizontally and an eighth of its
// height vertically. The dialog manager sends WM_SETFONT to every control and then WM_INITDIALOG
// (first parameter the first focusable control, second the initialisation parameter); a nonzero answer
// puts the focus on the first control with WS_TABSTOP. In modal dialogs Enter sends WM_COMMAND with the
// default button's identifier (IDOK unless a default push button says otherwise) and Escape sends
// IDCANCEL, unless the focused control claims the key through WM_GETDLGCODE; closing the frame sends
// IDCANCEL. A dialog procedure answers nonzero for a message it processed; for every message except
// WM_INITDIALOG the message's result is then the value set with setDialogMsgResult (0 by default).

#include <vector>

#include "platform/win_types.h"

struct DialogControl {
    const char* className = nullptr;  // "BUTTON", "STATIC", "EDIT", ... (see createWindowEx)
    const char* text = nullptr;       // UTF-8
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;                // WS_CHILD is implied, and WS_VISIBLE unless `hidden`
    uint32_t exStyle = 0;
    bool hidden = false;
};

struct DialogTemplate {
    int number = 0;
    const char* caption = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;                // DS_*, WS_*
    uint32_t exStyle = 0;
    const char* fontFace = nullptr;  // null: the default GUI font
    int fontPoints = 9;
    const DialogControl* controls = nullptr;
    int controlCount = 0;
};

constexpr uint32_t DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_3DLOOK = 0x4, DS_CONTROL = 0x400,
                   DS_CENTER = 0x800, DS_CENTERMOUSE = 0x1000;

// Templates live for the whole run; registering a number again replaces the earlier one.
void registerDialogTemplate(const DialogTemplate* tmpl);
const DialogTemplate* findDialogTemplate(int number);
// The numbers of the registered templates, in increasing order.
std::vector<int> registeredDialogTemplates();

// Runs a modal dialog and returns the value passed to endDialog (−1 when the dialog cannot be made).
intptr_t dialogBoxParam(int number, WindowHandle owner, DialogProc proc, LParam initParam);
// Creates a modeless dialog (a child page when the template has WS_CHILD); null on failure. It is shown
// when the template has WS_VISIBLE.
WindowHandle createDialogParam(int number, WindowHandle ownerOrParent, DialogProc proc, LParam initParam);
// Ends a modal dialog: the loop returns `result` and the dialog is destroyed.
bool endDialog(WindowHandle dialog, intptr_t result);
bool isDialog(WindowHandle window);

intptr_t getDialogUserData(WindowHandle dialog);
intptr_t setDialogUserData(WindowHandle dialog, intptr_t value);
void setDialogMsgResult(WindowHandle dialog, intptr_t result);

// Dialog-unit rectangle to pixels for this dialog's font.
bool mapDialogRect(WindowHandle dialog, WinRect* rect);

// Control helpers.
LResult sendDlgItemMessage(WindowHandle dialog, int id, unsigned message, WParam w, LParam l);
bool setDlgItemText(WindowHandle dialog, int id, const char* utf8);
int getDlgItemText(WindowHandle dialog, int id, char* buffer, int capacity);
bool setDlgItemInt(WindowHandle dialog, int id, int value, bool isSigned);
// Reads the field as a number (leading blanks allowed, then digits, a sign when signed); `ok` false when
// no number could be read, and then 0 is returned.
int getDlgItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned);
bool checkDlgButton(WindowHandle dialog, int id, int state);
int isDlgButtonChecked(WindowHandle dialog, int id);
bool checkRadioButton(WindowHandle dialog, int firstId, int lastId, int checkId);
bool enableDlgItem(WindowHandle dialog, int id, bool enable);

// Test support: every modal window (template dialogs, message boxes, file, colour and folder dialogs)
// is announced to the hook once it runs, so that tests can answer it.
enum ModalKind {
    ModalDialog = 1,
    ModalMessageBox,
    ModalOpenFile,
    ModalSaveFile,
    ModalColour,
    ModalFolder,
    ModalMenu
};
using ModalHook = void (*)(int kind, WindowHandle window, void* ctx);
void setModalHook(ModalHook hook, void* ctx);
