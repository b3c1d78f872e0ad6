#pragma once
// The application state: one object that owns the document, the brushes, the canvas view and its
// controller, and the hooks into the palette windows. Windows and dialogs are handed a reference to
// it (or to the member they edit) when they are created; nothing below it reaches back up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "anim/onion.h"
#include "app/app_data.h"
#include "app/document_commands.h"
#include "app/window_table.h"
#include "canvas/area_tools.h"
#include "canvas/canvas_input.h"
#include "canvas/canvas_renderer.h"
#include "canvas/canvas_view.h"
#include "canvas/drawing_tools.h"
#include "canvas/tablet_input.h"
#include "core/document.h"
#include "paint/brush_state.h"
#include "settings/app_settings.h"
#include "settings/ui_language.h"
#include "settings/size_list.h"
#include "settings/window_placement_record.h"

class CanvasWindow;

// Refreshes of windows that other parts of the program own; empty until those windows exist.
struct ShellHooks {
    std::function<void()> layerWindow;
    // The layer window follows a change the document told of.
    std::function<void(const DocumentChange& change)> layerChange;
    std::function<void()> preview;
    // The composite changed over an image rectangle (every partial redraw of the canvas).
    std::function<void(const Rect& image)> previewRect;
    // The canvas view moved, zoomed or turned.
    std::function<void()> canvasViewMoved;
    std::function<void()> controlWindow;
    std::function<void(int tool)> toolButton;
    std::function<void()> infoWindow;
    std::function<void()> updateTitle;
    std::function<void(bool on)> waitCursor;
    std::function<void()> showTextDialog;
    std::function<void()> cancelTextDialog;  // closes it as "ｷｬﾝｾﾙ" does
};

class AppState : public CanvasShell, public CanvasViewHost, public DocumentObserver, public AreaToolHost {
public:
    explicit AppState(AppSettings& settingsRef);
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    AppSettings& settings;
    BrushState brushes;
    Document document;
    CanvasView view;
    CanvasRenderer renderer;
    TabletInput tablet;
    // The area and text tools; areaTools.selectionFloating() is the query the other windows ask
    // before layer commands and layer selection ("現在は実行できません" while it holds).
    AreaTools areaTools;
    DrawingTools tools{document, brushes, settings};
    CanvasInput input{view, document, brushes, *this, tools};
    ShellHooks hooks;
    DocumentSession session;                 // the document with its path, as the file commands see it
    std::unique_ptr<DocumentUi> documentUi;  // the questions and dialogs of session.ui
    SizeList sizes;                          // the size list's entries (slist.dat)
    std::string programDir;
    UiLanguage language = UiLanguage::Japanese;  // chosen once at start-up
    WindowPlacementRecord placement;
    bool placementDone = false;      // start-up has placed every window: size changes redraw from then on
    bool shutDown = false;           // the exit steps ran
    PlacedWindows windows;           // the palette windows and dialogs placed at start-up
    CanvasWindow* window = nullptr;  // the canvas window once it exists

    // The data files' parts of this state.
    ApplicationData data() { return ApplicationData{settings, placement, document, brushes, sizes}; }

    // CanvasShell.
    InputOptions options() override { return inputOptions(settings); }
    void undoOneStep() override;
    void autoSave() override;
    void selectLayerNeighbour(bool down) override;
    void toolChanged(int32_t tool) override;
    void brushChanged() override;
    void memoryShort() override;
    void interactionEnded() override { documentIdle(); }
    // The one place the document's idle hook runs: after an interaction, an undo or redo, and the
    // commands that read many layers.
    void documentIdle() { document.tidyIdleLayers(); }

    // CanvasViewHost: the canvas window's size and scroll bars, the renderer's pixels.
    void clientSize(int32_t& w, int32_t& h) override;
    void renderAll(SamplerKind s) override;
    void renderImageRect(const Rect& i, const Rect* w, SamplerKind s) override;
    void setScrollBars(bool shown, const ScrollBarLayout& l, int32_t x, int32_t y) override;
    void viewChanged() override;

    // DocumentObserver: every view and the composite follow the document's changes from here.
    void documentChanged(const DocumentChange& change) override;
    // Every view laid out anew around the document: its size, the composite, the palettes.
    void refreshAllViews();

    // AreaToolHost: the canvas and the windows as the area and text tools see them.
    void xorImageRect(const ViewCorners& c) override { renderer.xorImageRect(c.x1, c.y1, c.x2, c.y2); }
    void setPersistentOutline(const ViewCorners* c) override
    {
        renderer.selectionOutline = c ? std::optional<ViewCorners>(*c) : std::nullopt;
    }
    void redrawImageRect(const Rect& r) override { view.redrawImageRect(r); }
    void redrawWhole(bool quality) override;
    void repaintNow() override;
    void waitCursor(bool on) override
    {
        if (hooks.waitCursor) hooks.waitCursor(on);
    }
    void dragCursor(bool moving) override;
    void showTextDialog() override
    {
        if (hooks.showTextDialog) hooks.showTextDialog();
    }

private:
    // Another picture: the area tools, the text being placed, the auto-save clock and the view's
    // angle start afresh.
    void dropWhatBelongedToThePicture();

    AnimEditParams anim_;  // the onion-skin parameters outlive the compositing calls
};

// The program's one application state.
AppState& appState();
