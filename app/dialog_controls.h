#pragma once
// Building blocks of the program's dialog templates (positions and sizes in dialog units).
#include <cstddef>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/surface.h"
#include "platform/window.h"

// Kept in a namespace of their own: the short names are meant for the template tables only.
namespace dialog_template {

constexpr uint32_t kDlgStyle = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// A page shown inside another dialog (the tabbed pages of the environment settings).
constexpr uint32_t kPageStyle = DS_CONTROL | DS_SETFONT | WS_CHILD;
constexpr uint32_t kEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr uint32_t kSpin = UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

inline DialogControl label(const char* text, int x, int y, int cx, int cy = 8)
{
    return DialogControl{"STATIC", text, -1, x, y, cx, cy, SS_LEFT, 0, false};
}
inline DialogControl edit(int id, int x, int y, int cx, uint32_t style = kEdit)
{
    return DialogControl{"EDIT", "", id, x, y, cx, 12, style, 0, false};
}
// A text field (any characters), for names and decimal numbers.
inline DialogControl textEdit(int id, int x, int y, int cx, uint32_t extra = 0)
{
    return edit(id, x, y, cx, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | extra);
}
inline DialogControl spin(int id, int x, int y)
{
    return DialogControl{"msctls_updown32", "", id, x, y, 10, 12, kSpin, 0, false};
}
inline DialogControl button(const char* text, int id, int x, int y, int cx, bool def = false)
{
    return DialogControl{
        "BUTTON", text, id, x, y, cx, 14, (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, 0, false};
}
inline DialogControl group(const char* text, int x, int y, int cx, int cy)
{
    return DialogControl{"BUTTON", text, -1, x, y, cx, cy, BS_GROUPBOX, 0, false};
}
inline DialogControl checkBox(const char* text, int id, int x, int y, int cx)
{
    return DialogControl{"BUTTON", text, id, x, y, cx, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, false};
}
// An owner-drawn button showing a colour.
inline DialogControl colourButton(int id, int x, int y, int cx, int cy = 14)
{
    return DialogControl{"BUTTON", "", id, x, y, cx, cy, BS_OWNERDRAW | WS_TABSTOP, 0, false};
}
// A drop-down list; cy includes the open list.
inline DialogControl comboList(int id, int x, int y, int cx, int cy = 80)
{
    return DialogControl{"COMBOBOX", "",   id, x, y, cx, cy, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                         0,          false};
}

// A template with the dialog font of the program's dialogs, "ＭＳ Ｐゴシック" at 9 points (drawn with its
// installed stand-in; the window layer keeps one font per face and size for the whole run).
constexpr int kDialogFontPoints = 9;
inline DialogTemplate makeTemplate(int number, const char* caption, int cx, int cy,
                                   const DialogControl* controls, int count, uint32_t style = kDlgStyle)
{
    DialogTemplate t;
    t.number = number;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = style;
    t.fontFace = kUiFontFace;
    t.fontPoints = kDialogFontPoints;
    t.controls = controls;
    t.controlCount = count;
    return t;
}

template <size_t N>
int countOf(const DialogControl (&)[N])
{
    return static_cast<int>(N);
}

}  // namespace dialog_template
