#pragma once
// Thin wrappers over the standard controls, scroll bars, menus and fonts, so that windows read like
// the operations they perform. Texts are UTF-8.

#include <string>

#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/surface.h"
#include "toolkit/window_object.h"

class ComboBox : public SubclassedControl {
public:
    int addString(const char* text);
    int addWithData(const char* text, intptr_t data);
    intptr_t itemData(int index) const;
    bool setItemData(int index, intptr_t data);
    int select(int index);
    int selection() const;
    int findExact(const char* text) const;
    int count() const;
    void clear();
};

class ListBox : public SubclassedControl {
public:
    int add(const char* text);
    int insert(int index, const char* text);
    intptr_t itemData(int index) const;
    bool setItemData(int index, intptr_t data);
    bool remove(int index);
    int select(int index);
    int selection() const;
    bool isSelected(int index) const;
    std::string text(int index) const;
    int findExact(const char* text) const;
    int count() const;
    // Replaces an item's text, keeping its data and selection.
    bool replaceText(int index, const char* text);
    // Moves an item one place up (−1) or down (+1), keeping its data and selection; false at the ends.
    bool moveItem(int index, int direction);
};

class ListView : public SubclassedControl {
public:
    void setExtendedStyle(uint32_t style);  // LVS_EX_CHECKBOXES, LVS_EX_FULLROWSELECT, LVS_EX_GRIDLINES
    int insertColumn(int index, const char* text, int width, int format = 0);
    int appendItem(const char* text, intptr_t data);
    int insertItem(int index, const char* text, intptr_t data);
    int nextSelected(int after) const;
    bool setSubItemText(int index, int subItem, const char* text);
    intptr_t itemData(int index) const;
    bool isChecked(int index) const;
    bool setChecked(int index, bool checked);
    int count() const;
};

class TabControl : public SubclassedControl {
public:
    int insertTab(int index, const char* text);
    int selection() const;
    int select(int index);
    // Moves a page window (a child of the tab's parent) over the tab's display area.
    bool placePage(WindowHandle page) const;
};

// Toolbar: created with a button-record size of 20; images from strips.
class Toolbar : public WindowObject {
public:
    bool create(WindowHandle parent, int id, uint32_t style, int x, int y, int width, int height);
    bool setBitmapSize(int width, int height);
    int addBitmap(const uint32_t* pixels, int width, int height, int64_t transparentColour);
    bool addButton(const ToolbarButton& button);
    bool checkButton(int command, bool checked);
    bool isChecked(int command) const;
    WinRect itemRect(int index) const;
    WinRect buttonRect(int command) const;
    Point overallSize() const;
};

// Tooltips: the always-tip style with tips up to 500 pixels wide.
class Tooltip : public WindowObject {
public:
    bool create(WindowHandle owner);
};

// Scroll bars of a window or a scroll-bar control.
bool setScrollBarRange(WindowHandle window, int bar, int min, int max, int page, bool disableInsteadOfHide);
int setScrollBarPos(WindowHandle window, int bar, int pos);
int scrollBarPos(WindowHandle window, int bar);

// Fonts: the Japanese character set with fixed or variable pitch.
FontHandle createJapaneseFont(int height, int weight, const char* face, bool fixedPitch);

// Key names for the settings dialogs ("Shift", "A", "F5").
std::string keyName(unsigned vk);
