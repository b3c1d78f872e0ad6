#pragma once
// Building blocks of the program's dialog templates (positions and sizes in dialog units).
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"

constexpr uint32_t kDlgStyle = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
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
// A drop-down list; cy includes the open list.
inline DialogControl comboList(int id, int x, int y, int cx, int cy = 80)
{
    return DialogControl{"COMBOBOX", "",   id, x, y, cx, cy, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                         0,          false};
}
