#pragma once
// Message boxes and the standard dialogs: open and save with filters and an optional extension pane
// (a child dialog from a template placed below the standard controls), the colour chooser and the
// folder browser. All run modally and are announced to the modal hook (dialog.h) for tests.

#include <cstdint>

#include "platform/win_types.h"

constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_ICONHAND = 0x10,
                   MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                   MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40, MB_DEFBUTTON2 = 0x100,
                   MB_DEFBUTTON3 = 0x200, MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000,
                   MB_TOPMOST = 0x40000;
// Returns IDOK, IDCANCEL, IDYES or IDNO. A null caption shows no caption text.
int messageBox(WindowHandle owner, const char* textUtf8, const char* captionUtf8, uint32_t type);
// Test support: the text of a running message box, and answering it.
int getMessageBoxText(WindowHandle box, char* buffer, int capacity);
bool answerMessageBox(WindowHandle box, int id);

constexpr uint32_t OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                   OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000,
                   OFN_ENABLESIZING = 0x800000;
// Pane notifications (WM_NOTIFY to the pane's procedure; the record is a NotifyHeader).
constexpr int CDN_INITDONE = -601, CDN_SELCHANGE = -602, CDN_FOLDERCHANGE = -603, CDN_FILEOK = -606;

struct FileDialogParams {
    WindowHandle owner = nullptr;
    // Pairs of description and pattern list ("*.bmp;*.png"), each ended by a zero byte, the whole list
    // ended by a second zero byte.
    const char* filter = nullptr;
    int filterIndex = 1;                     // 1-based; in and out
    const char* defaultExtension = nullptr;  // without dot; appended when the name has none
    const char* initialDir = nullptr;
    const char* initialFile = nullptr;  // proposed name or path
    const char* title = nullptr;
    uint32_t flags = 0;
    // Extension pane: a child dialog template (WS_CHILD) created inside the file dialog; its procedure
    // receives WM_INITDIALOG with paneParam, then WM_NOTIFY with CDN_INITDONE, CDN_SELCHANGE and, once
    // the user has confirmed a name (never when cancelled), CDN_FILEOK. getParent(pane) is the file
    // dialog itself, so the pane can move it.
    int paneTemplate = 0;
    DialogProc paneProc = nullptr;
    LParam paneParam = 0;
};
// True when the user confirmed; the chosen path (UTF-8) goes to `path` (capacity bytes).
bool getOpenFileName(FileDialogParams* params, char* path, int capacity);
bool getSaveFileName(FileDialogParams* params, char* path, int capacity);
// The path selected at this moment in the file dialog that holds a pane (or the dialog itself).
int fileDialogCurrentPath(WindowHandle paneOrDialog, char* buffer, int capacity);
// Test support for running file dialogs: type a name and confirm, or cancel.
bool fileDialogAccept(WindowHandle dialog, const char* pathUtf8);
bool fileDialogSelect(WindowHandle dialog, const char* pathUtf8);  // select without confirming
bool cancelCommonDialog(WindowHandle dialog);

// Colour chooser: colour 0x00RRGGBB in and out; custom holds 16 custom colours (in and out, may be null).
bool chooseColor(WindowHandle owner, uint32_t* colour, uint32_t* custom16);
bool colourDialogAccept(WindowHandle dialog, uint32_t colour);
bool colourDialogCustom(WindowHandle dialog, int index, uint32_t* colour);

// Folder browser; true with the chosen folder in `path`.
bool browseForFolder(WindowHandle owner, const char* titleUtf8, const char* startUtf8, char* path,
                     int capacity);
