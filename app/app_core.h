#pragma once
// The process-wide program state and the commands that work on the document, behind an interface
// free of raster types so the window code can call it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas_input.h"
#include "canvas/tablet_input.h"
#include "canvas/window_services.h"
#include "settings/window_placement_record.h"

class Document;
struct DocumentSession;

// Refreshes of windows that other parts of the program own; empty until those windows exist.
struct ShellHooks {
    std::function<void(int index)> layerRow;
    std::function<void()> layerWindow;
    std::function<void()> preview;
    std::function<void()> controlWindow;
    std::function<void(int tool)> toolButton;
    std::function<void()> infoWindow;
    std::function<void()> updateTitle;
    std::function<void(bool on)> waitCursor;
};

Document& appDocument();
CanvasView& appView();
CanvasInput& appInput();
TabletInput& appTablet();
CanvasWindowServices& canvasServices();
ShellHooks& shellHooks();
std::string& appProgramDir();
WindowPlacementRecord& appPlacement();

// Start-up steps 2 to 6 (settings, tables, data files, document) and the view's state; false when
// the start-up document cannot be created.
bool appLoadData(const std::string& programDir);
// The back buffer at the largest monitor size; false when it cannot be allocated.
bool appCreateBackBuffer(int32_t width, int32_t height);
// The back buffer's pixels for painting (rows bottom-up, `width` pixels a row).
const uint32_t* appBackBuffer(int32_t& width, int32_t& height);
// Inverted brush circle in the back buffer (window pixels).
void appXorBrushCircle(int32_t x, int32_t y, int32_t diameter);
// Exit steps: config.ini, history, working brush, data files.
void appSaveData();
// Frees every layer of the document.
void releaseDocumentLayers();

// Full recomposite and redraw of the canvas.
void recomposeAndRedrawAll();
// The full refresh after the document changed identity (path given) or size (null).
void refreshAllViewsCore(const std::string* path);

// Document commands of the main menu. Each refreshes what it changed.
void commandUndo(bool redo);
void commandClearLayer();
void commandFlipLayer(bool vertical);
void commandInvertLayer();
void commandFlipAll(bool vertical);
void commandTurnAll(bool clockwise);
bool commandResizeCanvas(int32_t width, int32_t height, int anchorX, int anchorY);
bool commandScaleAll(int32_t width, int32_t height);
void commandToggleGrid();
void commandToggleAnimEdit();
void commandSelectLayer(bool down);
void commandStepOpacity(bool down);
void commandToggleCurrentVisible();
// Copies the whole picture (24-bit) or the current layer (32-bit) to the clipboard.
void commandCopyToClipboard(bool whole);
// Pastes the clipboard's bitmap as a new layer (from its alpha with from32, else its luminance).
void commandPasteAsLayer(bool from32);
int32_t documentWidth();
int32_t documentHeight();
bool documentModified();
