#pragma once
// Standard controls: styles, messages and notification codes with the classic numbering. Controls are
// created with createWindowEx (or from dialog templates) by class name; they notify their parent with
// WM_COMMAND (identifier in the low half, code in the high half, control handle as second parameter),
// WM_NOTIFY records, WM_HSCROLL/WM_VSCROLL and, when owner-drawn, WM_DRAWITEM/WM_MEASUREITEM.
// Texts are UTF-8.

#include "platform/win_types.h"

// Buttons ("BUTTON").
constexpr uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                   BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7,
                   BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_PUSHLIKE = 0x1000;
constexpr unsigned BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                   BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_PUSHED = 4;
constexpr int BN_CLICKED = 0, BN_DOUBLECLICKED = 5;

// Statics ("STATIC").
constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BLACKRECT = 0x4, SS_GRAYRECT = 0x5,
                   SS_WHITERECT = 0x6, SS_BLACKFRAME = 0x7, SS_GRAYFRAME = 0x8, SS_LEFTNOWORDWRAP = 0xC,
                   SS_OWNERDRAW = 0xD, SS_ETCHEDHORZ = 0x10, SS_ETCHEDFRAME = 0x12, SS_TYPEMASK = 0x1F,
                   SS_NOPREFIX = 0x80, SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200, SS_SUNKEN = 0x1000;
constexpr int STN_CLICKED = 0, STN_DBLCLK = 1;

// Edits ("EDIT").
constexpr uint32_t ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_AUTOVSCROLL = 0x40,
                   ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100, ES_READONLY = 0x800, ES_WANTRETURN = 0x1000,
                   ES_NUMBER = 0x2000;
constexpr unsigned EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5,
                   EM_SETREADONLY = 0x00CF;
constexpr int EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400;

// Combo boxes ("COMBOBOX").
constexpr uint32_t CBS_SIMPLE = 0x1, CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10,
                   CBS_AUTOHSCROLL = 0x40, CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
constexpr unsigned CB_ADDSTRING = 0x0143, CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146,
                   CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148, CB_GETLBTEXTLEN = 0x0149,
                   CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B, CB_FINDSTRING = 0x014C,
                   CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E, CB_SHOWDROPDOWN = 0x014F,
                   CB_GETITEMDATA = 0x0150, CB_SETITEMDATA = 0x0151, CB_FINDSTRINGEXACT = 0x0158;
constexpr int CB_ERR = -1;
constexpr int CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
              CBN_DROPDOWN = 7, CBN_CLOSEUP = 8;

// List boxes ("LISTBOX").
constexpr uint32_t LBS_NOTIFY = 0x1, LBS_SORT = 0x2, LBS_MULTIPLESEL = 0x8, LBS_OWNERDRAWFIXED = 0x10,
                   LBS_OWNERDRAWVARIABLE = 0x20, LBS_HASSTRINGS = 0x40, LBS_NOINTEGRALHEIGHT = 0x100,
                   LBS_WANTKEYBOARDINPUT = 0x400, LBS_EXTENDEDSEL = 0x800;
constexpr unsigned LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
                   LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
                   LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
                   LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
                   LB_SETTOPINDEX = 0x0197, LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199,
                   LB_SETITEMDATA = 0x019A, LB_SETITEMHEIGHT = 0x01A0, LB_GETITEMHEIGHT = 0x01A1,
                   LB_FINDSTRINGEXACT = 0x01A2;
constexpr int LB_ERR = -1;
constexpr int LBN_SELCHANGE = 1, LBN_DBLCLK = 2;

// Scroll-bar controls ("SCROLLBAR").
constexpr uint32_t SBS_HORZ = 0x0, SBS_VERT = 0x1;
constexpr unsigned SBM_SETPOS = 0x00E0, SBM_GETPOS = 0x00E1, SBM_SETRANGE = 0x00E2;

// Up-down controls ("msctls_updown32"). The buddy is the control created just before an auto-buddy
// spin; with UDS_SETBUDDYINT the buddy's text follows the position. Each step sends UDN_DELTAPOS,
// then WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the new position.
constexpr uint32_t UDS_WRAP = 0x1, UDS_SETBUDDYINT = 0x2, UDS_ALIGNRIGHT = 0x4, UDS_ALIGNLEFT = 0x8,
                   UDS_AUTOBUDDY = 0x10, UDS_ARROWKEYS = 0x20, UDS_HORZ = 0x40, UDS_NOTHOUSANDS = 0x80;
constexpr unsigned UDM_SETRANGE = WM_USER + 101, UDM_GETRANGE = WM_USER + 102, UDM_SETPOS = WM_USER + 103,
                   UDM_GETPOS = WM_USER + 104, UDM_SETBUDDY = WM_USER + 105, UDM_GETBUDDY = WM_USER + 106,
                   UDM_SETRANGE32 = WM_USER + 111, UDM_GETRANGE32 = WM_USER + 112,
                   UDM_SETPOS32 = WM_USER + 113, UDM_GETPOS32 = WM_USER + 114;
constexpr int UDN_DELTAPOS = -722;
struct NmUpDown {
    NotifyHeader hdr;
    int32_t pos = 0;
    int32_t delta = 0;
};

// Progress bars ("msctls_progress32").
constexpr unsigned PBM_SETRANGE = WM_USER + 1, PBM_SETPOS = WM_USER + 2, PBM_DELTAPOS = WM_USER + 3,
                   PBM_SETSTEP = WM_USER + 4, PBM_STEPIT = WM_USER + 5, PBM_SETRANGE32 = WM_USER + 6,
                   PBM_GETPOS = WM_USER + 8;

// Generic notification codes.
constexpr int NM_CLICK = -2, NM_DBLCLK = -3, NM_RCLICK = -5;

// List views ("SysListView32"), report view.
constexpr uint32_t LVS_REPORT = 0x1, LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_NOSORTHEADER = 0x8000;
constexpr uint32_t LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4, LVS_EX_FULLROWSELECT = 0x20;
constexpr unsigned LVM_FIRST = 0x1000;
constexpr unsigned LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_DELETEITEM = LVM_FIRST + 8,
                   LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
                   LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SETITEMSTATE = LVM_FIRST + 43,
                   LVM_GETITEMSTATE = LVM_FIRST + 44, LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
                   LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55, LVM_GETITEM = LVM_FIRST + 75,
                   LVM_SETITEM = LVM_FIRST + 76, LVM_INSERTITEM = LVM_FIRST + 77,
                   LVM_INSERTCOLUMN = LVM_FIRST + 97, LVM_SETITEMTEXT = LVM_FIRST + 116;
constexpr uint32_t LVIF_TEXT = 0x1, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
constexpr uint32_t LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_STATEIMAGEMASK = 0xF000;
constexpr uint32_t LVNI_ALL = 0x0, LVNI_SELECTED = 0x2;
constexpr int LVN_ITEMCHANGED = -101;
struct ListViewItem {
    uint32_t mask = 0;
    int32_t item = 0;
    int32_t subItem = 0;
    uint32_t state = 0;  // LVIS_*; the state image index in bits 12..15 (1 unchecked, 2 checked)
    uint32_t stateMask = 0;
    const char* text = nullptr;  // in: text to set
    char* textOut = nullptr;     // out: buffer for LVM_GETITEM
    int32_t textCapacity = 0;
    intptr_t lParam = 0;
};
struct ListViewColumn {
    const char* text = nullptr;
    int32_t width = 0;
    int32_t format = 0;  // 0 left, 1 right, 2 centre
};
struct NmListView {
    NotifyHeader hdr;
    int32_t item = -1;
    int32_t subItem = 0;
    uint32_t newState = 0, oldState = 0, changed = 0;
    intptr_t lParam = 0;
};

// Tab controls ("SysTabControl32").
constexpr unsigned TCM_FIRST = 0x1300;
constexpr unsigned TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_GETCURSEL = TCM_FIRST + 11,
                   TCM_SETCURSEL = TCM_FIRST + 12, TCM_ADJUSTRECT = TCM_FIRST + 40,
                   TCM_INSERTITEM = TCM_FIRST + 62, TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr int TCN_SELCHANGE = -551, TCN_SELCHANGING = -552;
struct TabItem {
    const char* text = nullptr;
    intptr_t lParam = 0;
};

// Toolbars ("ToolbarWindow32"). Button images come from strips of w × h images.
constexpr uint32_t TBSTYLE_TOOLTIPS = 0x100, TBSTYLE_FLAT = 0x800, CCS_NORESIZE = 0x4,
                   CCS_NOPARENTALIGN = 0x8, CCS_NODIVIDER = 0x40;
constexpr unsigned TB_CHECKBUTTON = WM_USER + 2, TB_ISBUTTONCHECKED = WM_USER + 10,
                   TB_ENABLEBUTTON = WM_USER + 1, TB_ADDBUTTONS = WM_USER + 20,
                   TB_BUTTONSTRUCTSIZE = WM_USER + 30, TB_SETBITMAPSIZE = WM_USER + 32,
                   TB_GETITEMRECT = WM_USER + 29, TB_GETRECT = WM_USER + 51, TB_BUTTONCOUNT = WM_USER + 24,
                   TB_GETMAXSIZE = WM_USER + 83, TB_AUTOSIZE = WM_USER + 33;
constexpr uint8_t TBSTATE_CHECKED = 0x1, TBSTATE_ENABLED = 0x4;
constexpr uint8_t TBSTYLE_BUTTON = 0x0, TBSTYLE_SEP = 0x1, TBSTYLE_CHECK = 0x2, TBSTYLE_GROUP = 0x4,
                  TBSTYLE_CHECKGROUP = 0x6;
struct ToolbarButton {
    int32_t bitmap = 0;  // image index
    int32_t command = 0;
    uint8_t state = TBSTATE_ENABLED;
    uint8_t style = TBSTYLE_BUTTON;
    const char* tooltip = nullptr;
};
// Adds a strip of images (0x00RRGGBB pixels, rows top-down, width = count × image width); pixels equal
// to `transparent` (−1: none) show the button face. Returns the index of the first new image.
int toolbarAddBitmap(WindowHandle toolbar, const uint32_t* pixels, int width, int height,
                     int64_t transparent);

// Tooltips ("tooltips_class32"): registers a tip text for a window (or a rectangle of it).
bool tooltipAddTool(WindowHandle tooltip, WindowHandle window, const char* text);
bool tooltipSetMaxWidth(WindowHandle tooltip, int width);

// Test support: click a button, pick an item, type into an edit through real Qt events.
// Whether the control's own procedure knew the last message sent to it (unknown ones do nothing).
bool controlAnsweredLast(WindowHandle control);
bool simulateClick(WindowHandle control);
// Clicks the up (+1) or down (−1) arrow of an up-down control.
bool simulateSpinStep(WindowHandle spin, int direction);
