#pragma once
// What the palette windows read and edit, and the few things they ask of the program shell. Both are
// handed to each window when it is created; the windows reach nothing else.
#include <string>

#include "platform/win_types.h"

class Document;
class CanvasInput;
class CanvasView;
class SizeList;
struct AppSettings;
struct BrushState;

struct PaletteModel {
    Document& document;
    BrushState& brushes;  // the list, the pen and eraser slots with the working copy, the tips
    SizeList& sizes;
    AppSettings& settings;
    CanvasInput& input;
    CanvasView& view;
};

// The main window's commands that the palettes send (its command vocabulary).
enum PaletteShellCommand : int {
    shellCmdUndo = 40050,
    shellCmdRedo = 40051,
    shellCmdClearLayer = 40053,
    shellCmdControlWindow = 40100,
    shellCmdLayerWindow = 40101,
    shellCmdPreviewWindow = 40102,
    shellCmdImageViewWindow = 40103,
    shellCmdAnimEditMode = 40123,
    shellCmdMirror = 40125,
    shellCmdSizeListWindow = 40127,
};

// The shell side of the palettes: main-window commands and the state that belongs to other windows.
// The canvas follows the document's own notifications.
class PaletteShell {
public:
    virtual ~PaletteShell() = default;
    virtual WindowHandle mainWindow() = 0;
    // Runs a main-window command (window toggles, undo, zoom...).
    virtual void runCommand(int id) = 0;
    // A floating selection of the area tools exists: the layer commands are refused meanwhile.
    virtual bool selectionFloating() = 0;
    // After a click in a palette: the palette window itself takes the keyboard from its controls, so
    // that the keys it receives can go on to the main window (forwardKey) and tool keys keep working.
    virtual void releaseKeyboard(WindowHandle palette) = 0;
    // A key message a palette received, handled as if the canvas had it (WM_KEYDOWN or WM_KEYUP).
    virtual void forwardKey(unsigned message, unsigned vk, LParam keyData) = 0;
    // The working brush changed outside the control window (size list picks): its controls follow.
    virtual void brushChanged() = 0;
    // The brush list dialog on an entry (double click in the brush list).
    virtual void openBrushListDialog(int index) = 0;
    // The text dialog while it is shown (it takes the activation from the control window), else null.
    virtual WindowHandle shownTextDialog() = 0;
    // Window placement at start-up has finished: size changes redraw from then on.
    virtual bool placementDone() = 0;
    // The current document's path, empty for a new document.
    virtual std::string documentPath() = 0;
};
