#pragma once
// The layer window: a floating tool window "レイヤ" with the layer toolbar above the layer list.
// Its commands change the document; it redraws itself, as the canvas does, when the document tells.
#include <string>

#include "toolkit/control_wrappers.h"
#include "ui/layer_stack_commands.h"
#include "ui/layer_rows.h"
#include "ui/palette_context.h"
#include "ui/palette_window.h"

// Toolbar buttons 0..4 use the main window's accelerator commands, so a forwarded accelerator and a
// click are the same command.
enum LayerCommand : int {
    layerCmdNew = 41300,
    layerCmdDuplicate = 41301,
    layerCmdDelete = 41302,
    layerCmdMergeDownMove = 41303,
    layerCmdMergeDown = 41304,
    layerCmdMoveUp = 41305,
    layerCmdMoveDown = 41306,
    layerCmdSettings = 41307,
    layerCmdMenu = 41308,
    // Menu 107.
    layerCmdShowCurrentOnly = 41310,
    layerCmdShowAll = 41311,
    layerCmdHideAll = 41312,
    layerCmdLoadFile = 41313,
    layerCmdSaveFile = 41314,
    // The right-click menu.
    layerCmdPaletteFirst = 41320,  // + palette index 0..15
    layerCmdRoleFirst = 41340,     // + role 0..2
};

class LayerWindow;
struct DocumentChange;

// The list below the toolbar: rows, scroll bar and the mouse rules.
class LayerListView : public WindowObject {
public:
    enum class Drag { none, rowPress, reorder, opacity };

    explicit LayerListView(LayerWindow& owner) : owner_(owner) {}
    ~LayerListView() override;

    bool create(WindowHandle parent);
    int firstRow() const { return first_; }
    int visibleRows() const;
    Drag drag() const { return drag_; }

    // Redraws one row (index from the top) when it is visible.
    void redrawRow(int index, bool thumbnail, bool text);
    void redrawAll();
    // After the layer count changed: scroll range and every row.
    void rebuild();
    // Moves the first row so that `row` is shown (no redraw).
    void showRow(int row);

    int onPaint() override;
    int onSize(unsigned type, int width, int height) override;
    int onVScroll(unsigned code, unsigned position, WindowHandle scrollBar) override;
    int onMouseWheel(unsigned keys, unsigned delta, int x, int y) override;
    int onLButtonDown(unsigned keys, int x, int y) override;
    int onLButtonDblClk(unsigned keys, int x, int y) override;
    int onMouseMove(unsigned keys, int x, int y) override;
    int onLButtonUp(unsigned keys, int x, int y) override;
    int onRButtonDown(unsigned keys, int x, int y) override;
    int onCaptureChanged(WindowHandle gaining) override;
    int onSetCursor(WindowHandle window, int hitTest, unsigned mouseMessage) override;
    int onMeasureItem(MeasureItemStruct* item) override;
    int onDrawItem(DrawItemStruct* item) override;

private:
    LayerWindow& owner_;
    SurfaceHandle buffer_ = nullptr;
    int bufferW_ = 0, bufferH_ = 0;
    int first_ = 0;
    Drag drag_ = Drag::none;
    int dragLayer_ = -1;
    int slot_ = -1;  // insertion slot shown while reordering, −1 none
    CursorHandle dragCursor_ = nullptr;

    bool ensureBuffer();
    void updateScrollRange();
    int rowAt(int y) const { return first_ + y / kLayerRowHeight; }
    int slotFor(int y) const;
    void setInsertionSlot(int slot);
    void endDrag();
    void rowPress(unsigned keys, int row);
    void contextMenu(int row, int x, int y);
};

class LayerWindow : public PaletteWindow<WindowObject> {
public:
    LayerWindow(PaletteModel& m, PaletteShell& s)
        : PaletteWindow(s, shellCmdLayerWindow), model(m), list(*this)
    {
    }

    PaletteModel& model;
    Toolbar toolbar;
    LayerRowPainter painter;
    LayerListView list;

    // Created hidden, owned by the main window.
    bool create(WindowHandle owner);
    // Runs a toolbar or menu command; the accelerators 41300..41304 arrive here too.
    void runCommand(int id);
    // Called by others: one row, all rows, the rebuild after the layer count changed.
    void redrawRow(int index) { list.redrawRow(index, true, true); }
    void redrawAll() { list.redrawAll(); }
    void rebuild() { list.rebuild(); }
    // Follows a change the document told of: one row, every row, or the rebuild around the current
    // layer after a change of the stack.
    void follow(const DocumentChange& change);
    void openSettings();
    // Loads a picture file as a new layer above the current one; false (and a message) on failure.
    bool loadLayerFile(const std::string& path);

    int onCommand(int id, int code, WindowHandle control) override;
    int onSize(unsigned type, int width, int height) override;
    int onSizing(unsigned edge, WinRect* rect) override;
    int onDropFiles(WParam drop) override;
    int onMouseWheel(unsigned keys, unsigned delta, int x, int y) override;

private:
    int toolbarHeight_ = 0;
    int frameWidth_ = 0;
    void showMenu();
    void loadFromFile();
    void saveToFile();
};
