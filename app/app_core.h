#pragma once
// The commands that work on the document of the application state, and its start-up and exit.
#include <cstdint>
#include <string>

#include "app/app_state.h"

// Shorthands for members of appState().
Document& appDocument();
CanvasView& appView();
CanvasInput& appInput();
ShellHooks& shellHooks();
DocumentSession& documentSession();
AreaTools& appAreaTools();

// The edit preamble of the document commands: a selection of the area tools is put down where it
// stands, as one undo step, and a text being placed is taken away (its dialog closes).
void finishAreaOperation();
// The text dialog closed: draw its text (one undo step) or take the preview away; text placement ends.
void appFinishText(bool draw);

// Start-up steps 2 to 6 (settings, tables, data files, document) and the view's state; false when
// the start-up document cannot be created.
bool appLoadData(const std::string& programDir);
// The back buffer at the largest monitor size; false when it cannot be allocated.
bool appCreateBackBuffer(int32_t width, int32_t height);
// Exit steps: config.ini, history, working brush, data files.
void appSaveData();
// Frees every layer of the document.
void releaseDocumentLayers();

// Full recomposite and redraw of the canvas.
void recomposeAndRedrawAll();
// Every view laid out anew around the document (at start-up; the document's observer does the same
// after a change of size or picture).
void refreshAllViewsCore();

// Document commands of the main menu. The document tells its observer what each changed.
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
