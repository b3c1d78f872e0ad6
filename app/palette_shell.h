#pragma once
// The program's side of the palettes: the main window's commands, the floating selection, the
// keyboard and the other windows' state, as the palette windows ask for them.
#include <string>

#include "ui/palette_context.h"

class AppPaletteShell : public PaletteShell {
public:
    WindowHandle mainWindow() override;
    void runCommand(int id) override;
    bool selectionFloating() override;
    void releaseKeyboard(WindowHandle palette) override;
    void forwardKey(unsigned message, unsigned vk, LParam keyData) override;
    void brushChanged() override;
    // The brush list dialog comes with the brush management dialogs.
    void openBrushListDialog(int entry) override;
    std::string documentPath() override;
    bool placementDone() override;
    WindowHandle shownTextDialog() override;
};
