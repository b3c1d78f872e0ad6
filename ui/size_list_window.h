#pragma once
// The size list window: a grid of stored brush sizes and densities; a click applies one to the working
// brush, the right-click menu adds, inserts, replaces and deletes entries.
#include "toolkit/window_object.h"
#include "ui/palette_context.h"
#include "ui/palette_window.h"
#include "ui/size_list_cells.h"

enum SizeListCommand : int {
    sizeCmdAppendBoth = 41400,
    sizeCmdAppendSize = 41401,
    sizeCmdAppendDensity = 41402,
    sizeCmdInsertBoth = 41403,
    sizeCmdInsertSize = 41404,
    sizeCmdInsertDensity = 41405,
    sizeCmdReplace = 41406,
    sizeCmdDelete = 41407,
};

class SizeListWindow : public PaletteWindow<WindowObject> {
public:
    enum class Mouse { none, applying, menuOpen, deleting, replacing };

    SizeListWindow(PaletteModel& m, PaletteShell& s) : PaletteWindow(s, shellCmdSizeListWindow), model(m) {}
    ~SizeListWindow() override;

    PaletteModel& model;
    SizeGrid grid;

    bool create(WindowHandle owner);
    // Scroll range and grid after the list changed.
    void rebuild();
    void runCommand(int id, int cell);
    Mouse mouse() const { return mouse_; }

    int preFilter(unsigned message, WParam w, LParam l, LResult* result) override;
    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onVScroll(unsigned code, unsigned position, WindowHandle scrollBar) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onCaptureChanged(WindowHandle gaining) override;

private:
    SurfaceHandle buffer_ = nullptr;
    int bufferW_ = 0, bufferH_ = 0;
    int pressed_ = -1;
    Mouse mouse_ = Mouse::none;
    bool ensureBuffer(int w, int h);
    void redraw();
    void apply(int cell);
};
