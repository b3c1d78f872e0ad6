#pragma once
// Dialog helpers shared by the program's windows: colour chooser, folder browser, file dialogs
// (filters from the string table with tab-separated fields), warnings and questions, the scroll
// position rule, system menu trim, client sizing and field getters.

#include <string>
#include <vector>

#include "platform/win_types.h"

// The string table (UTF-8 texts by number), filled by the program at start-up.
struct StringEntry {
    int id;
    const char* text;
};
void registerStrings(const StringEntry* entries, int count);
// The text of a string in the interface language, "" when the table has none.
const char* loadString(int id);
// The numbers of the registered strings, in increasing order.
std::vector<int> registeredStringIds();
// A string of the table split at a separator ("a/b/" gives "a" and "b").
std::vector<std::string> loadStringList(int id, char separator);

// Colour dialog starting at `start` (0xRRGGBB); the custom row holds the start colour first and white
// in the other 15 places.
bool chooseColour(WindowHandle owner, uint32_t start, uint32_t* chosen);
// Folder browser; with stripRootBackslash a three-character drive root ("C:\") loses its backslash.
bool browseFolder(WindowHandle owner, const char* title, bool stripRootBackslash, std::string* path);
// Applies the drive-root rule to a chosen path.
std::string stripDriveRootBackslash(const std::string& path);

// Filter strings with tab-separated fields become the zero-separated list of the file dialogs.
std::string filterFromTabs(const std::string& tabs);
// initialFolderOrFile: a folder starts there; anything else is proposed as the file name.
bool openFileDialog(WindowHandle owner, const std::string& filterTabs, const char* defaultExtension,
                    const std::string& initialFolderOrFile, std::string* path);
bool saveFileDialog(WindowHandle owner, const std::string& filterTabs, const char* defaultExtension,
                    const std::string& initialFolderOrFile, bool confirmOverwrite, std::string* path);

// Message boxes: no caption, warning icon, task-modal and topmost; `ask` with a caption and the given
// buttons and icon (MB_* of platform/common_dialogs.h).
void warn(const char* text);
void warnString(int stringId);
int ask(WindowHandle owner, const char* text, const char* caption, uint32_t buttons);

// A scroll bar: a window's horizontal or vertical bar, or a scroll-bar control (bar = SB_CTL).
struct ScrollBarRef {
    WindowHandle window = nullptr;
    int bar = SB_VERT;
};
// The new position for a scroll message, already set on the bar; −1 when the message is not for it.
int scrollTo(const ScrollBarRef& bar, unsigned code, int thumb, WindowHandle controlWindow);

void trimSystemMenu(WindowHandle window);
// For a window's preFilter: answers WM_GETMINMAXINFO with the smallest size the user can drag the
// window to. Returns 0 so that the message goes on to its default handling.
int limitTrackSize(unsigned message, LParam l, int minWidth, int minHeight);
bool setClientSize(WindowHandle window, int width, int height);

// Field getters. getTextField: UTF-8 text cut to capacity − 1 bytes without splitting a character;
// getTextFieldSjis: the Shift-JIS form cut to capacity − 1 bytes without splitting a double-byte one.
std::string getTextField(WindowHandle dialog, int id, size_t capacity);
std::string getTextFieldSjis(WindowHandle dialog, int id, size_t capacity);
// The field's number clamped to min..max (an unreadable field reads 0 before clamping).
int getIntField(WindowHandle dialog, int id, bool isSigned, int min, int max);
float getNumberField(WindowHandle dialog, int id);
int firstChecked(WindowHandle dialog, int firstId, int count);
void setSpinRange(WindowHandle dialog, int spinId, int low, int high);
