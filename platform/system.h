#pragma once
// System services: screens, keyboard state and key names, the millisecond clock, cursors, the
// desktop's "open" action, and accelerator tables applied to key presses.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// Largest monitor width and largest monitor height over all screens, each taken separately (the
// primary screen when screens cannot be listed).
bool getLargestMonitorSize(int* width, int* height);
// Work area (screen without panels) of the primary screen.
bool getWorkArea(WinRect* rect);
bool getVirtualScreen(WinRect* rect);

// Key state of a virtual key as the program saw it: kKeyDownBit while down, kKeyToggledBit toggled.
constexpr int16_t kKeyDownBit = static_cast<int16_t>(0x8000);
constexpr int16_t kKeyToggledBit = 0x0001;
int16_t getKeyState(unsigned vk);
// Key state at this moment (modifier keys and mouse buttons are asked from the system).
int16_t getAsyncKeyState(unsigned vk);
// Name of a virtual key for menus and settings ("Shift", "Ctrl", "A", "F1", "Space"...); returns the
// UTF-8 length, copying at most capacity − 1 bytes.
int getKeyNameText(unsigned vk, char* buffer, int capacity);
// Virtual key of a Qt-free key description used by tests: the inverse of the key mapping.
unsigned virtualKeyFromChar(char c);

// Text of documents and data files is Shift-JIS; the windows show UTF-8. Unconvertible bytes or
// characters become '?' so that a name always shows and always stores.
std::string sjisToUi(std::string_view sjis);
std::string uiToSjis(std::string_view utf8);

// Milliseconds since an arbitrary start, wrapping like the classic tick count.
uint32_t getTickCount();
// The time stamp of the mouse event being delivered, on the tick count's clock (the tick count
// outside one, or when the event carries none).
uint32_t getMessageTime();

// Cursors.
constexpr int IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_SIZEALL = 32646,
              IDC_HAND = 32649, IDC_NO = 32648, IDC_SIZEWE = 32644, IDC_SIZENS = 32645;
CursorHandle loadStandardCursor(int id);
// A cursor from a 32 × 32 (or any size) picture of 0xAARRGGBB pixels, rows top-down.
CursorHandle createCursorFromPixels(const uint32_t* argb, int width, int height, int hotX, int hotY);
// A cursor from monochrome AND/XOR masks (one bit per pixel, most significant bit leftmost, rows of
// (width + 15) / 16 × 2 bytes): AND 1 XOR 0 transparent, 0 0 black, 0 1 white, 1 1 inverted (shown black).
CursorHandle createCursorFromMasks(const uint8_t* andMask, const uint8_t* xorMask, int width, int height,
                                   int hotX, int hotY);
// A cursor file (.cur); null when the file is missing or malformed.
CursorHandle loadCursorFile(const char* pathUtf8);
void destroyCursor(CursorHandle cursor);

// Opens a file or an address with the desktop's default application.
bool shellOpen(const char* pathOrUrlUtf8);
// Opens a local file at a place inside it (an HTML page's anchor); no fragment opens its top.
bool shellOpenAt(const char* pathUtf8, const char* fragment);

// Accelerator tables: key presses anywhere in the program (outside modal dialogs) are matched first;
// a match sends WM_COMMAND (command in the low half, 1 in the high half) to the target window and
// consumes the key.
constexpr uint8_t FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10;
struct Accelerator {
    uint8_t flags = FVIRTKEY;
    uint16_t key = 0;
    uint16_t command = 0;
};
void setAcceleratorTable(const Accelerator* table, int count, WindowHandle target);
void enableAccelerators(bool enable);

// Test support: a key press or release through the real Qt event path, delivered to the focus window
// of `window` (or to `window` itself when it has no focused descendant). `text` is the typed text of a
// press (UTF-8, may be null).
bool simulateKey(WindowHandle window, unsigned vk, bool down, bool shift, bool ctrl, bool alt,
                 const char* text);
// A mouse event at a client point: message WM_LBUTTONDOWN ... WM_MOUSEMOVE, key state MK_*.
bool simulateMouse(WindowHandle window, unsigned message, int x, int y, unsigned keyState);
bool simulateWheel(WindowHandle window, int x, int y, int delta, unsigned keyState);
