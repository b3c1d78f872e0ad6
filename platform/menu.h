#pragma once
// Menus: menu bars and pop-ups built in code or from menu templates held as data. Item texts are UTF-8;
// "&" marks the mnemonic, "\t" or "\b" separates the right-aligned key text. Choosing an item posts
// WM_COMMAND (identifier in the low half) to the window that owns the bar or tracked the pop-up; before a
// pop-up opens its owner receives WM_INITMENUPOPUP (menu, position, system-menu flag) so that items can
// be checked, enabled or rebuilt.

#include <vector>

#include "platform/win_types.h"

constexpr uint32_t MF_STRING = 0x0, MF_BYCOMMAND = 0x0, MF_ENABLED = 0x0, MF_UNCHECKED = 0x0, MF_GRAYED = 0x1,
                   MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20,
                   MF_MENUBREAK = 0x40, MF_OWNERDRAW = 0x100, MF_RADIOCHECK = 0x200, MF_BYPOSITION = 0x400,
                   MF_SEPARATOR = 0x800;
constexpr uint32_t TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_CENTERALIGN = 0x4, TPM_RIGHTALIGN = 0x8,
                   TPM_TOPALIGN = 0x0, TPM_BOTTOMALIGN = 0x20, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100;

// One item of a menu template; a pop-up item is followed by its items and closed by an item with
// `end` set (the whole template is closed the same way).
struct MenuTemplateItem {
    const char* text = nullptr;  // null with id 0 and no flags: a separator
    int id = 0;
    uint32_t flags = 0;  // MF_POPUP, MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_RADIOCHECK, MF_OWNERDRAW
    bool end = false;
};
// Builds a menu bar (`bar` true) or a pop-up holding the items.
MenuHandle loadMenuTemplate(const MenuTemplateItem* items, int count, bool bar);
void registerMenuTemplate(int number, const MenuTemplateItem* items, int count);
MenuHandle loadMenu(int number);  // a new menu bar built from a registered template
// A registered template's items; false when the number has none.
bool findMenuTemplate(int number, const MenuTemplateItem** items, int* count);
// The numbers of the registered menu templates, in increasing order.
std::vector<int> registeredMenuTemplates();

MenuHandle createMenu();       // a menu bar
MenuHandle createPopupMenu();  // a pop-up
bool destroyMenu(MenuHandle menu);
bool setMenu(WindowHandle window, MenuHandle menu);  // the menu bar of a top-level window
MenuHandle getMenu(WindowHandle window);
bool drawMenuBar(WindowHandle window);

MenuHandle getSubMenu(MenuHandle menu, int position);
int getMenuItemCount(MenuHandle menu);
int getMenuItemId(MenuHandle menu, int position);  // −1 for pop-ups and separators
uint32_t getMenuState(MenuHandle menu, unsigned item,
                      uint32_t flags);  // MF_CHECKED | MF_GRAYED..., or 0xFFFFFFFF
bool appendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubmenu, const char* text);
// Inserts before `item` (a command or, with MF_BYPOSITION, a position; −1 appends).
bool insertMenu(MenuHandle menu, unsigned item, uint32_t flags, uintptr_t idOrSubmenu, const char* text);
bool deleteMenu(MenuHandle menu, unsigned item, uint32_t flags);          // also destroys a pop-up
bool removeMenu(MenuHandle menu, unsigned item, uint32_t flags);          // keeps the pop-up
uint32_t enableMenuItem(MenuHandle menu, unsigned item, uint32_t flags);  // returns the previous state
uint32_t checkMenuItem(MenuHandle menu, unsigned item, uint32_t flags);
bool checkMenuRadioItem(MenuHandle menu, unsigned first, unsigned last, unsigned check, uint32_t flags);
// Item data of owner-drawn items (WM_MEASUREITEM / WM_DRAWITEM with ODT_MENU carry it).
bool setMenuItemData(MenuHandle menu, unsigned item, uint32_t flags, uintptr_t data);

// Shows a pop-up at a screen point; with TPM_RETURNCMD returns the chosen command (0 if none) and posts
// nothing, otherwise posts WM_COMMAND to the owner and returns nonzero when an item was chosen.
int trackPopupMenu(MenuHandle menu, uint32_t flags, int x, int y, WindowHandle owner);

// The window's system menu (restore, move, size, minimise, maximise, close with the SC_* commands).
// Deleting the minimise and maximise items removes those buttons from the frame.
MenuHandle getSystemMenu(WindowHandle window);

// Test support: the command a pop-up shown by trackPopupMenu chooses without showing (0 cancels).
void setMenuAutoChoice(int command);
// Test support for a running pop-up (announced to the modal hook as ModalMenu): chooses a command
// among its items, sub-menus and owner-drawn cells, as a click would; false when it has none such.
bool chooseMenuCommand(WindowHandle runningMenu, int command);
// Test support: clicks a command that stands directly on a window's menu bar (no pop-up); false
// when the bar has no such enabled item.
bool clickMenuBarCommand(WindowHandle window, int command);
// Test support: whether a pop-up of the window's menu bar is open.
bool menuBarPopupShowing(WindowHandle window);
