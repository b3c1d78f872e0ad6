// Dialog helpers.

#include "toolkit/dialog_helpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/text_codec.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/ui_text.h"
#include "platform/window.h"
#include "toolkit/file_helpers.h"

namespace {
// The table is created on first use, so it can be filled whatever the order of static
// initialisation. It is never deleted, so it can still be read while other static objects are
// destroyed at exit.
std::map<int, std::string>& strings()
{
    static auto* s = new std::map<int, std::string>;
    return *s;
}
}  // namespace

// The texts are copied into the table. Entries with a null text are skipped, and a later entry
// with the same id replaces the earlier one.
void registerStrings(const StringEntry* entries, int count)
{
    for (int i = 0; i < count; ++i)
        if (entries[i].text) strings()[entries[i].id] = entries[i].text;
}

const char* loadString(int id)
{
    auto it = strings().find(id);
    return it == strings().end() ? "" : localisedText(id, it->second.c_str());
}

std::vector<int> registeredStringIds()
{
    std::vector<int> ids;
    for (const auto& [id, text] : strings()) ids.push_back(id);
    return ids;
}

// Each separator closes an item, even an empty one, while an empty rest at the end is dropped:
// "a//b/" split at '/' gives "a", "" and "b". An empty or unregistered string gives an empty list.
// The comparison is by byte, so the separator must be an ASCII character.
std::vector<std::string> loadStringList(int id, char separator)
{
    std::vector<std::string> out;
    std::string item;
    for (const char* p = loadString(id); *p; ++p) {
        if (*p == separator) {
            out.push_back(item);
            item.clear();
        } else {
            item += *p;
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

bool chooseColour(WindowHandle owner, uint32_t start, uint32_t* chosen)
{
    uint32_t custom[16];
    custom[0] = start & 0xffffff;
    for (int i = 1; i < 16; ++i) custom[i] = 0xffffff;
    // Holds the start colour going in and the choice coming out. On cancel *chosen keeps its old
    // value, and changes to the custom row are dropped with the local array.
    uint32_t c = start & 0xffffff;
    if (!chooseColor(owner, &c, custom)) return false;
    if (chosen) *chosen = c;
    return true;
}

std::string stripDriveRootBackslash(const std::string& path)
{
    // Only a bare root is shortened: "C:\" becomes "C:", while "C:\data" stays as it is.
    if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return path.substr(0, 2);
    return path;
}

bool browseFolder(WindowHandle owner, const char* title, bool stripRootBackslash, std::string* path)
{
    std::vector<char> buf(4096);
    if (!browseForFolder(owner, title, nullptr, buf.data(), static_cast<int>(buf.size()))) return false;
    std::string p = buf.data();
    if (stripRootBackslash) p = stripDriveRootBackslash(p);
    if (path) *path = p;
    return true;
}

// A dialog reads the filter as zero-terminated fields up to an empty one. "Text\t*.txt" becomes
// "Text", zero, "*.txt", zero, zero. The result contains zeros, so building a new std::string from
// its c_str() would keep only the first field.
std::string filterFromTabs(const std::string& tabs)
{
    std::string f = tabs;
    for (char& c : f)
        if (c == '\t') c = '\0';
    f.push_back('\0');
    f.push_back('\0');
    return f;
}

namespace {
bool isFolder(const std::string& p);
bool runFile(bool save, WindowHandle owner, const std::string& filterTabs, const char* defExt,
             const std::string& initial, bool confirm, std::string* path)
{
    // prm stores only a pointer into this string, so it must live until the dialog has returned.
    std::string filter = filterFromTabs(filterTabs);
    FileDialogParams prm;
    prm.owner = owner;
    prm.filter = filter.c_str();
    prm.defaultExtension = defExt;
    // With an empty initial path neither field is set, and the dialog keeps its defaults.
    if (!initial.empty()) {
        if (isFolder(initial))
            prm.initialDir = initial.c_str();
        else
            prm.initialFile = initial.c_str();
    }
    // confirm matters only when saving; opening requires an existing file instead.
    prm.flags =
        OFN_HIDEREADONLY | OFN_EXPLORER | (save ? (confirm ? OFN_OVERWRITEPROMPT : 0) : OFN_FILEMUSTEXIST);
    std::vector<char> buf(4096);
    bool ok = save ? getSaveFileName(&prm, buf.data(), static_cast<int>(buf.size()))
                   : getOpenFileName(&prm, buf.data(), static_cast<int>(buf.size()));
    // On cancel or failure the caller's path is left unchanged.
    if (ok && path) *path = buf.data();
    return ok;
}
}  // namespace

bool openFileDialog(WindowHandle owner, const std::string& filterTabs, const char* defaultExtension,
                    const std::string& initialFolderOrFile, std::string* path)
{
    return runFile(false, owner, filterTabs, defaultExtension, initialFolderOrFile, false, path);
}

bool saveFileDialog(WindowHandle owner, const std::string& filterTabs, const char* defaultExtension,
                    const std::string& initialFolderOrFile, bool confirmOverwrite, std::string* path)
{
    return runFile(true, owner, filterTabs, defaultExtension, initialFolderOrFile, confirmOverwrite, path);
}

void warn(const char* text)
{
    messageBox(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_TOPMOST);
}

void warnString(int stringId)
{
    warn(loadString(stringId));
}

int ask(WindowHandle owner, const char* text, const char* caption, uint32_t buttons)
{
    return messageBox(owner, text, caption, buttons | MB_TASKMODAL | MB_TOPMOST);
}

int scrollTo(const ScrollBarRef& bar, unsigned code, int thumb, WindowHandle controlWindow)
{
    // A message from a scroll-bar control names that control, while one from a window's own bar
    // comes with a null control window. Each kind is matched accordingly, so several bars can be
    // tried in turn until one does not return -1.
    if (bar.bar == SB_CTL) {
        if (controlWindow != bar.window) return -1;
    } else if (controlWindow) {
        return -1;
    }
    ScrollInfo si;
    if (!getScrollInfo(bar.window, bar.bar, &si)) return -1;
    // 64 bits wide, so that a page step near the limits of int cannot overflow before the position
    // is clamped.
    int64_t p = si.pos;
    bool clamp = true;
    switch (code) {
        case SB_LINEUP:
            p = si.pos - 1;
            break;
        case SB_LINEDOWN:
            p = si.pos + 1;
            break;
        case SB_PAGEUP:
            p = static_cast<int64_t>(si.pos) - si.page;
            break;
        case SB_PAGEDOWN:
            p = static_cast<int64_t>(si.pos) + si.page;
            break;
        case SB_TOP:
            p = si.max < si.min ? si.max : si.min;
            clamp = false;
            break;
        case SB_BOTTOM:
            p = si.max;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            p = thumb;
            break;
        default:
            // Other codes, such as the end of scrolling, keep the current position, which is still
            // set and returned below.
            p = si.pos;
            break;
    }
    if (clamp) {
        if (p < si.min) p = si.min;
        if (p > si.max) p = si.max;
    }
    // The last page must end at max, so the highest position is max - page + 1. With max 99 and
    // page 10, a request for 95 gives 100 < 105 and becomes 90, which shows 90 to 99.
    if (static_cast<int64_t>(si.max) + 1 < static_cast<int64_t>(si.page) + p)
        p = static_cast<int64_t>(si.max) - si.page + 1;
    setScrollPos(bar.window, bar.bar, static_cast<int>(p), true);
    return static_cast<int>(p);
}

void trimSystemMenu(WindowHandle window)
{
    MenuHandle m = getSystemMenu(window);
    if (!m) return;
    // Goes from the last item to the first, because a deletion shifts the positions of the items
    // behind it. Separators match none of the three ids kept, so they are removed too.
    for (int i = getMenuItemCount(m) - 1; i >= 0; --i) {
        int id = getMenuItemId(m, i);
        if (id == static_cast<int>(SC_SIZE) || id == static_cast<int>(SC_MOVE) ||
            id == static_cast<int>(SC_CLOSE))
            continue;
        deleteMenu(m, static_cast<unsigned>(i), MF_BYPOSITION);
    }
}

int limitTrackSize(unsigned message, LParam l, int minWidth, int minHeight)
{
    if (message != WM_GETMINMAXINFO) return 0;
    // Only the minimum is changed; the other limits in the record keep what the system put there.
    // The sizes are for the whole window, frame included.
    if (auto* mmi = reinterpret_cast<MinMaxInfo*>(l)) mmi->minTrackSize = {minWidth, minHeight};
    return 0;
}

bool setClientSize(WindowHandle window, int width, int height)
{
    WinRect wr, cr;
    if (!getWindowRect(window, &wr) || !getClientRect(window, &cr)) return false;
    // The frame is the difference between window and client size. If the window is 416 by 339 and
    // its client area 400 by 300, the frame takes 16 by 39, so a client size of 640 by 480 needs a
    // window of 656 by 519.
    int w = width + (wr.width() - cr.width());
    int h = height + (wr.height() - cr.height());
    return setWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string getTextField(WindowHandle dialog, int id, size_t capacity)
{
    WindowHandle c = getDlgItem(dialog, id);
    if (!c || capacity == 0) return std::string();
    int n = getWindowTextLength(c);
    std::vector<char> buf(static_cast<size_t>(std::max(0, n)) + 1);
    getWindowText(c, buf.data(), static_cast<int>(buf.size()));
    std::string s = buf.data();
    // capacity counts a terminating zero, so one byte less is kept. With capacity 6, two 3-byte
    // characters are cut to one, 3 bytes. The test for 0 above keeps the subtraction from wrapping
    // round.
    s.resize(cutUtf8Length(s, capacity - 1));
    return s;
}

std::string getTextFieldSjis(WindowHandle dialog, int id, size_t capacity)
{
    if (capacity == 0) return std::string();
    // Reads with a generous limit and cuts only after conversion, because the lengths differ: two
    // kana take 6 bytes in UTF-8 but 4 in Shift-JIS. With capacity 5 both fit, though a UTF-8 cut
    // at 4 bytes would have lost one.
    std::string utf8 = getTextField(dialog, id, 1 << 20);
    std::string sjis = utf8ToCp932(utf8);
    sjis.resize(cutSjisLength(sjis, capacity - 1));
    return sjis;
}

int getIntField(WindowHandle dialog, int id, bool isSigned, int min, int max)
{
    bool ok = false;
    int64_t v = getDlgItemInt(dialog, id, &ok, isSigned);
    // Takes the value as unsigned 32 bits, so 3000000000 is not read as -1294967296 and clamped to
    // the wrong end.
    if (ok && !isSigned) v = static_cast<uint32_t>(v);
    if (!ok) {
        // A number too long for 32 bits is still a number: it saturates, so that it clamps to the near end
        // of the range like any other out-of-range value. Text without digits reads 0.
        v = 0;
        char buf[64];
        getDlgItemText(dialog, id, buf, sizeof buf);
        const char* p = buf;
        while (*p == ' ' || *p == '\t') ++p;
        bool negative = false;
        // A sign is accepted only for signed fields. In an unsigned one "-5" stops at the minus,
        // has no digit there and reads 0.
        if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
        if (*p >= '0' && *p <= '9') v = negative ? INT64_MIN : INT64_MAX;
    }
    // std::clamp requires min <= max, so an inverted range has to be answered before it.
    if (max < min) return min;
    return static_cast<int>(std::clamp<int64_t>(v, min, max));
}

float getNumberField(WindowHandle dialog, int id)
{
    char buf[64];
    getDlgItemText(dialog, id, buf, sizeof buf);
    // Decimal notation with a point whatever the desktop's locale (the C library takes it over when the
    // UI starts, and it may use a decimal comma); anything unreadable or not finite reads 0.
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    // std::from_chars accepts no leading plus, so it is skipped here. In "+-5" it is left in
    // place, which makes the parse fail and the field read 0 instead of -5.
    if (*p == '+' && p[1] != '-') ++p;
    float v = 0;
    // Parsing stops at the first character that does not fit, and the rest is ignored: "12px"
    // reads 12, and "1e5" reads 1 because the fixed format takes no exponent.
    auto [end, ec] = std::from_chars(p, buf + std::strlen(buf), v, std::chars_format::fixed);
    (void)end;
    // The finite test is needed because from_chars also accepts "inf" and "nan" as numbers.
    if (ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

// The buttons must have consecutive ids. The result is the offset from firstId, not an id, and -1
// means that none is checked.
int firstChecked(WindowHandle dialog, int firstId, int count)
{
    for (int i = 0; i < count; ++i)
        if (isDlgButtonChecked(dialog, firstId + i) == BST_CHECKED) return i;
    return -1;
}

void setSpinRange(WindowHandle dialog, int spinId, int low, int high)
{
    // The 32-bit message is used because the older range message holds only 16-bit limits.
    sendDlgItemMessage(dialog, spinId, UDM_SETRANGE32, static_cast<WParam>(static_cast<intptr_t>(low)), high);
}

namespace {
bool isFolder(const std::string& p)
{
    // A path ending in a separator, or naming an existing directory.
    if (!p.empty() && (p.back() == '/' || p.back() == '\\')) return true;
    // Reached only without a trailing separator. A path that ends in one counts as a folder even
    // if it does not exist.
    return isDirectoryPath(p.c_str());
}
}  // namespace
