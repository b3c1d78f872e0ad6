// Control wrappers.

#include "toolkit/control_wrappers.h"

#include <vector>

#include "platform/system.h"

namespace {
// A null text becomes an empty string, so the control gets a readable pointer. The LParam carries
// only the address, so the text must stay alive until sendMessage returns.
LParam str(const char* s)
{
    return reinterpret_cast<LParam>(s ? s : "");
}
}  // namespace

int ComboBox::addString(const char* text)
{
    return static_cast<int>(sendMessage(hwnd, CB_ADDSTRING, 0, str(text)));
}
// Adds the text first, because only the returned index tells where the item landed: a sorted box
// may place it anywhere. A negative result means the add failed; it is passed back and no data is
// attached.
int ComboBox::addWithData(const char* text, intptr_t data)
{
    int i = addString(text);
    if (i >= 0) setItemData(i, data);
    return i;
}
// An index out of range gives CB_ERR (-1), which looks the same as a stored value of -1.
intptr_t ComboBox::itemData(int index) const
{
    return sendMessage(hwnd, CB_GETITEMDATA, static_cast<WParam>(index), 0);
}
bool ComboBox::setItemData(int index, intptr_t data)
{
    return sendMessage(hwnd, CB_SETITEMDATA, static_cast<WParam>(index), data) != CB_ERR;
}
// Index -1 clears the selection, and the control answers CB_ERR for that as well, so a result of
// -1 does not prove a failure.
int ComboBox::select(int index)
{
    return static_cast<int>(sendMessage(hwnd, CB_SETCURSEL, static_cast<WParam>(index), 0));
}
int ComboBox::selection() const
{
    return static_cast<int>(sendMessage(hwnd, CB_GETCURSEL, 0, 0));
}
// The start index -1 makes the search cover the whole list from its first item. The result is
// CB_ERR (-1) when no item matches.
int ComboBox::findExact(const char* text) const
{
    return static_cast<int>(sendMessage(hwnd, CB_FINDSTRINGEXACT, static_cast<WParam>(-1), str(text)));
}
int ComboBox::count() const
{
    return static_cast<int>(sendMessage(hwnd, CB_GETCOUNT, 0, 0));
}
void ComboBox::clear()
{
    sendMessage(hwnd, CB_RESETCONTENT, 0, 0);
}

int ListBox::add(const char* text)
{
    return static_cast<int>(sendMessage(hwnd, LB_ADDSTRING, 0, str(text)));
}
// Unlike add, this puts the item at the given index even in a sorted list; index -1 appends.
// replaceText and moveItem depend on that exact placement.
int ListBox::insert(int index, const char* text)
{
    return static_cast<int>(sendMessage(hwnd, LB_INSERTSTRING, static_cast<WParam>(index), str(text)));
}
intptr_t ListBox::itemData(int index) const
{
    return sendMessage(hwnd, LB_GETITEMDATA, static_cast<WParam>(index), 0);
}
bool ListBox::setItemData(int index, intptr_t data)
{
    return sendMessage(hwnd, LB_SETITEMDATA, static_cast<WParam>(index), data) != LB_ERR;
}
// The items after the removed one move up by one, so indexes held by the caller may need
// adjusting.
bool ListBox::remove(int index)
{
    return sendMessage(hwnd, LB_DELETESTRING, static_cast<WParam>(index), 0) != LB_ERR;
}
int ListBox::select(int index)
{
    return static_cast<int>(sendMessage(hwnd, LB_SETCURSEL, static_cast<WParam>(index), 0));
}
int ListBox::selection() const
{
    return static_cast<int>(sendMessage(hwnd, LB_GETCURSEL, 0, 0));
}
// The control answers a positive value for a selected item, 0 for an unselected one and LB_ERR
// (-1) for a bad index; testing for > 0 turns the error into false.
bool ListBox::isSelected(int index) const
{
    return sendMessage(hwnd, LB_GETSEL, static_cast<WParam>(index), 0) > 0;
}
// Asks for the length first and sizes the buffer from it, with one more byte for the terminating
// zero. A negative length is LB_ERR, for instance from a bad index, and gives an empty string.
std::string ListBox::text(int index) const
{
    LResult n = sendMessage(hwnd, LB_GETTEXTLEN, static_cast<WParam>(index), 0);
    if (n < 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    sendMessage(hwnd, LB_GETTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(buf.data()));
    return buf.data();
}
int ListBox::findExact(const char* text) const
{
    return static_cast<int>(sendMessage(hwnd, LB_FINDSTRINGEXACT, static_cast<WParam>(-1), str(text)));
}
int ListBox::count() const
{
    return static_cast<int>(sendMessage(hwnd, LB_GETCOUNT, 0, 0));
}

// The item is deleted and inserted again under the new text. Its data and selection state
// disappear with the old item, so both are read before the removal and put back afterwards.
bool ListBox::replaceText(int index, const char* newText)
{
    if (index < 0 || index >= count()) return false;
    intptr_t data = itemData(index);
    bool sel = isSelected(index);
    remove(index);
    // The old index is still right after the removal: for the last of 5 items, index 4, the 4
    // remaining items make an insertion at 4 an append.
    insert(index, newText);
    setItemData(index, data);
    if (sel) select(index);
    return true;
}

// Only the sign of direction counts: a negative value moves up, while zero and positive values
// move down, and the distance is one place in either case.
bool ListBox::moveItem(int index, int direction)
{
    int target = index + (direction < 0 ? -1 : 1);
    if (index < 0 || index >= count() || target < 0 || target >= count()) return false;
    // Text, data and selection must be saved before remove, which discards them.
    std::string t = text(index);
    intptr_t data = itemData(index);
    bool sel = isSelected(index);
    remove(index);
    // The target needs no correction for the removed item. With A B C, moving index 0 down leaves
    // B C, and inserting at 1 gives B A C; moving index 2 up leaves A B, and inserting at 1 gives
    // A C B.
    insert(target, t.c_str());
    setItemData(target, data);
    if (sel) select(target);
    return true;
}

// The zero WParam is an empty mask, which makes the control replace its whole set of extended
// styles. Pass every style wanted, not just the one to add.
void ListView::setExtendedStyle(uint32_t style)
{
    sendMessage(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LParam>(style));
}
int ListView::insertColumn(int index, const char* text, int width, int format)
{
    ListViewColumn c;
    c.text = text;
    c.width = width;
    c.format = format;
    return static_cast<int>(
        sendMessage(hwnd, LVM_INSERTCOLUMN, static_cast<WParam>(index), reinterpret_cast<LParam>(&c)));
}
// Text and data travel in one message, and the mask names these two fields as the valid ones. The
// result is the index the item really got, or -1 on failure.
int ListView::insertItem(int index, const char* text, intptr_t data)
{
    ListViewItem it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.item = index;
    it.text = text;
    it.lParam = data;
    return static_cast<int>(sendMessage(hwnd, LVM_INSERTITEM, 0, reinterpret_cast<LParam>(&it)));
}
int ListView::appendItem(const char* text, intptr_t data)
{
    return insertItem(count(), text, data);
}
// The search starts behind the given item, so -1 begins at the top. To visit the whole selection,
// pass each result back in until -1 is returned.
int ListView::nextSelected(int after) const
{
    return static_cast<int>(sendMessage(hwnd, LVM_GETNEXTITEM, static_cast<WParam>(after), LVNI_SELECTED));
}
// The row goes in the WParam and the column in the record; subItem 0 is the item's own text.
bool ListView::setSubItemText(int index, int subItem, const char* text)
{
    ListViewItem it;
    it.subItem = subItem;
    it.text = text;
    return sendMessage(hwnd, LVM_SETITEMTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(&it)) != 0;
}
// A failed lookup gives 0, not -1 as in the list and combo boxes, so stored data of 0 cannot be
// told from a bad index.
intptr_t ListView::itemData(int index) const
{
    ListViewItem it;
    it.mask = LVIF_PARAM;
    it.item = index;
    if (!sendMessage(hwnd, LVM_GETITEM, 0, reinterpret_cast<LParam>(&it))) return 0;
    return it.lParam;
}
bool ListView::isChecked(int index) const
{
    // The check box is a state image whose number sits in bits 12 to 15: 1 is unchecked and 2 is
    // checked. A state of 0x2000 shifted by 12 gives 2, hence true; an item without a box has 0
    // and reads as unchecked.
    return ((sendMessage(hwnd, LVM_GETITEMSTATE, static_cast<WParam>(index), LVIS_STATEIMAGEMASK) >> 12) &
            0xF) == 2;
}
bool ListView::setChecked(int index, bool checked)
{
    ListViewItem it;
    // The mask limits the change to the state image bits, so selection and focus stay as they are.
    // The new value is 0x2000 for checked and 0x1000 for unchecked.
    it.stateMask = LVIS_STATEIMAGEMASK;
    it.state = (checked ? 2u : 1u) << 12;
    return sendMessage(hwnd, LVM_SETITEMSTATE, static_cast<WParam>(index), reinterpret_cast<LParam>(&it)) !=
           0;
}
int ListView::count() const
{
    return static_cast<int>(sendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0));
}

int TabControl::insertTab(int index, const char* text)
{
    TabItem t;
    t.text = text;
    return static_cast<int>(
        sendMessage(hwnd, TCM_INSERTITEM, static_cast<WParam>(index), reinterpret_cast<LParam>(&t)));
}
int TabControl::selection() const
{
    return static_cast<int>(sendMessage(hwnd, TCM_GETCURSEL, 0, 0));
}
// Returns the index of the tab selected before. The control sends no selection-change notification
// for this message, so the caller must switch the pages itself.
int TabControl::select(int index)
{
    return static_cast<int>(sendMessage(hwnd, TCM_SETCURSEL, static_cast<WParam>(index), 0));
}
bool TabControl::placePage(WindowHandle page) const
{
    WinRect r;
    if (!getWindowRect(hwnd, &r)) return false;
    WindowHandle parent = getParent(hwnd);
    // The window rectangle is in screen coordinates, but a child page is positioned relative to
    // its parent's client area, so both corners are converted first.
    Point tl{r.left, r.top}, br{r.right, r.bottom};
    screenToClient(parent, &tl);
    screenToClient(parent, &br);
    WinRect area{tl.x, tl.y, br.x, br.y};
    // With a WParam of 0 the control shrinks its window rectangle, in place, to the display area
    // below or beside the tabs.
    sendMessage(hwnd, TCM_ADJUSTRECT, 0, reinterpret_cast<LParam>(&area));
    return setWindowPos(page, nullptr, area.left, area.top, area.width(), area.height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Toolbar::create(WindowHandle parent, int id, uint32_t style, int x, int y, int width, int height)
{
    // For a child window the menu parameter carries the control id, hence the cast of id to a menu
    // handle.
    hwnd = createWindowEx(0, "ToolbarWindow32", "", WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                          parent, reinterpret_cast<MenuHandle>(static_cast<intptr_t>(id)), nullptr);
    if (!hwnd) return false;
    // The control must know the size of a button record before the first button is added.
    sendMessage(hwnd, TB_BUTTONSTRUCTSIZE, 20, 0);
    return true;
}
// Call this before adding images. Width and height are packed into one LParam, 16 bits each.
bool Toolbar::setBitmapSize(int width, int height)
{
    return sendMessage(hwnd, TB_SETBITMAPSIZE, 0, makeLParam(width, height)) != 0;
}
int Toolbar::addBitmap(const uint32_t* pixels, int width, int height, int64_t transparentColour)
{
    return toolbarAddBitmap(hwnd, pixels, width, height, transparentColour);
}
bool Toolbar::addButton(const ToolbarButton& button)
{
    return sendMessage(hwnd, TB_ADDBUTTONS, 1, reinterpret_cast<LParam>(&button)) != 0;
}
bool Toolbar::checkButton(int command, bool checked)
{
    return sendMessage(hwnd, TB_CHECKBUTTON, static_cast<WParam>(command), checked ? 1 : 0) != 0;
}
bool Toolbar::isChecked(int command) const
{
    return sendMessage(hwnd, TB_ISBUTTONCHECKED, static_cast<WParam>(command), 0) == 1;
}
// Takes the button's position on the bar, whereas buttonRect takes its command id.
WinRect Toolbar::itemRect(int index) const
{
    WinRect r;
    sendMessage(hwnd, TB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&r));
    return r;
}
WinRect Toolbar::buttonRect(int command) const
{
    WinRect r;
    sendMessage(hwnd, TB_GETRECT, static_cast<WParam>(command), reinterpret_cast<LParam>(&r));
    return r;
}
Point Toolbar::overallSize() const
{
    Point p;
    sendMessage(hwnd, TB_GETMAXSIZE, 0, reinterpret_cast<LParam>(&p));
    return p;
}

bool Tooltip::create(WindowHandle owner)
{
    hwnd = createWindowEx(0, "tooltips_class32", "", WS_CHILD, 0, 0, 0, 0, owner, nullptr, nullptr);
    if (!hwnd) return false;
    tooltipSetMaxWidth(hwnd, 500);
    return true;
}

bool setScrollBarRange(WindowHandle window, int bar, int min, int max, int page, bool disableInsteadOfHide)
{
    // A negative page is raised to 0 before the cast; otherwise -1 would turn into the unsigned
    // value 4294967295.
    return setScrollRange(window, bar, min, max, static_cast<uint32_t>(std::max(0, page)),
                          disableInsteadOfHide);
}
int setScrollBarPos(WindowHandle window, int bar, int pos)
{
    return setScrollPos(window, bar, pos, true);
}
int scrollBarPos(WindowHandle window, int bar)
{
    return getScrollPos(window, bar);
}

FontHandle createJapaneseFont(int height, int weight, const char* face, bool fixedPitch)
{
    return createFont(height, weight, false, false, 128, fixedPitch ? FIXED_PITCH : VARIABLE_PITCH, face);
}

std::string keyName(unsigned vk)
{
    char buf[64];
    getKeyNameText(vk, buf, sizeof buf);
    return buf;
}
