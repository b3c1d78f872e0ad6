#include "app/app_core.h"

#include <algorithm>

#include "anim/anim_composite.h"
#include "anim/onion.h"
#include "app/app_data.h"
#include "app/app_state.h"
#include "app/document_commands.h"
#include "app/strings.h"
#include "app/program_run.h"
#include "canvas/canvas_window.h"
#include "core/clipboard_dib.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/transform_document.h"
#include "formats/document_io.h"
#include "platform/clipboard.h"
#include "platform/freetype_glyph_source.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "settings/data_folder.h"
#include "toolkit/dialog_helpers.h"

AppState::AppState(AppSettings& settingsRef)
    : settings(settingsRef), areaTools(document, view.g, *this, settingsRef, systemGlyphSource())
{
    tools.areaTools = &areaTools;
    session.doc = &document;
    session.settings = &settings;
    document.observer = this;
    renderer.document = &document;
    renderer.view = &view;
    renderer.displayParams = [this] { return displayParamsFromSettings(settings, anim_); };
    renderer.guides = [this] {
        std::vector<GuideLine> lines = tools.symmetryGuideLines();
        for (const GuideLine& l : tools.perspectiveGuideLines(kPerspectiveHandleHalf * view.g.invScale))
            lines.push_back(l);
        return lines;
    };
    view.host = this;
}

void AppState::undoOneStep()
{
    commandUndo(false);
}

void AppState::autoSave()
{
    if (hooks.waitCursor) hooks.waitCursor(true);
    writeAutoSave(programDir, document);
    if (hooks.waitCursor) hooks.waitCursor(false);
}

void AppState::selectLayerNeighbour(bool down)
{
    commandSelectLayer(down);
}

void AppState::toolChanged(int32_t tool)
{
    areaTools.commitSelection();
    if (hooks.toolButton) hooks.toolButton(tool);
}

void AppState::brushChanged()
{
    if (hooks.controlWindow) hooks.controlWindow();
}

void AppState::memoryShort()
{
    warnString(kStrMemoryRefused);
}

void AppState::renderAll(SamplerKind s)
{
    renderer.renderAll(s);
    if (hooks.canvasViewMoved) hooks.canvasViewMoved();
}

void AppState::renderImageRect(const Rect& i, const Rect* w, SamplerKind s)
{
    renderer.renderImageRect(i, w, s);
    if (hooks.previewRect) hooks.previewRect(i);
}

void AppState::clientSize(int32_t& w, int32_t& h)
{
    // Without a window the answer is 0 by 0.
    w = 0;
    h = 0;
    if (window) window->clientSize(w, h);
}

void AppState::setScrollBars(bool shown, const ScrollBarLayout& l, int32_t x, int32_t y)
{
    if (window) window->setScrollBars(shown, l, x, y);
}

void AppState::viewChanged()
{
    if (hooks.controlWindow) hooks.controlWindow();
    if (hooks.infoWindow) hooks.infoWindow();
}

void AppState::documentChanged(const DocumentChange& change)
{
    const unsigned flags = change.flags;
    if (flags & RefreshPicture) dropWhatBelongedToThePicture();
    if (flags & (RefreshPicture | RefreshGeometry)) {
        refreshAllViews();
        if (hooks.updateTitle) hooks.updateTitle();
        return;
    }
    if (flags & RefreshCanvas) {
        recomposeAndRedrawAll();
        if (hooks.preview) hooks.preview();
    } else if ((flags & RefreshSelection) && (settings.ViewFlag & kViewAnimEdit)) {
        recomposeAndRedrawAll();
    } else if (flags & RefreshArea) {
        view.redrawImageRect(change.area);  // the preview follows the rectangle
    }
    if (hooks.layerChange) hooks.layerChange(change);
    if ((flags & RefreshArea) && window) window->repaintNow();
}

void AppState::dropWhatBelongedToThePicture()
{
    // What the area tools held belongs to the old picture. The text dialog closes only after that,
    // so that it has nothing of the old layer to put back.
    const bool placing = areaTools.placingText();
    areaTools.documentReplaced();
    if (placing && hooks.cancelTextDialog) hooks.cancelTextDialog();
    input.endTextPlacement();
    input.resetAutoSaveClock(getTickCount());
    view.g.setAngleValue(0);
}

void AppState::redrawWhole(bool quality)
{
    renderer.composeAll();
    view.redrawAll(quality);
}

void AppState::repaintNow()
{
    if (window) window->repaintNow();
}

void AppState::dragCursor(bool moving)
{
    if (window) window->setCanvasCursor(moving ? toolImageMove : toolAreaMove);
}

AppState& appState()
{
    return programRun().state;
}

namespace {

AppState& core()
{
    return appState();
}

void refreshWholeDocument()
{
    recomposeAndRedrawAll();
    if (core().hooks.layerWindow) core().hooks.layerWindow();
    if (core().hooks.preview) core().hooks.preview();
}

void waitCursor(bool on)
{
    if (core().hooks.waitCursor) core().hooks.waitCursor(on);
}

}  // namespace

Document& appDocument()
{
    return core().document;
}
CanvasView& appView()
{
    return core().view;
}
CanvasInput& appInput()
{
    return core().input;
}
ShellHooks& shellHooks()
{
    return core().hooks;
}
DocumentSession& documentSession()
{
    return core().session;
}
AreaTools& appAreaTools()
{
    return core().areaTools;
}

// The two pending operations end differently: a selection is committed, a text still being placed
// is given up without drawing it.
void finishAreaOperation()
{
    AppState& c = core();
    c.areaTools.commitSelection();
    if (!c.areaTools.placingText()) return;
    // An open text dialog is left to end the placement itself; the direct way is for a placement
    // that has no dialog hook.
    if (c.hooks.cancelTextDialog)
        c.hooks.cancelTextDialog();
    else
        appFinishText(false);
}

void appFinishText(bool draw)
{
    core().areaTools.finishText(draw);
    // The tools and the input each keep a state for the placement, so both have to be told of its
    // end.
    core().input.endTextPlacement();
}

bool appLoadData(const std::string& programDir)
{
    AppState& c = core();
    c.programDir = programDir;
    if (!loadApplicationData(programDir, c.data())) return false;
    const AppSettings& s = c.settings;
    c.view.setImageSize(c.document.width, c.document.height);
    c.view.resetToImageCentre();
    c.input.drawType = static_cast<DrawType>(s.DrawType);  // loaded within the draw types
    c.input.tool = toolPen;
    c.input.resetAutoSaveClock(getTickCount());
    DocumentSession& session = documentSession();
    session.doc = &c.document;
    session.programDir = programDir;
    session.path.clear();
    (void)s;
    return true;
}

bool appCreateBackBuffer(int32_t width, int32_t height)
{
    AppState& c = core();
    const AppSettings& s = c.settings;
    c.renderer.canvasBackground = s.CanvasBkCol;
    if (!c.renderer.createBackBuffer(std::max(1, width), std::max(1, height))) return false;
    c.view.initialise(s.DefScale, width, height, (s.ViewFlag & kViewScrollBars) != 0);
    c.view.setImageSize(c.document.width, c.document.height);
    c.view.resetToImageCentre();
    return true;
}

void appSaveData()
{
    AppState& c = core();
    c.settings.DrawType = c.input.drawType;
    // A folder that became read-only while the program ran loses nothing: the per-user one takes it.
    saveApplicationData(writableDataFolder(c.programDir), c.data(), c.input.tool);
}

void releaseDocumentLayers()
{
    Document& d = core().document;
    d.history.clear();
    d.layers.clear();
    // The pointer would dangle once the layers are cleared; null is the value that
    // commandCopyToClipboard() tests for.
    d.current = nullptr;
}

void recomposeAndRedrawAll()
{
    AppState& c = core();
    c.renderer.canvasBackground = c.settings.CanvasBkCol;
    c.renderer.composeAll();
    c.view.redrawAll(true);
}

void AppState::refreshAllViews()
{
    if (hooks.controlWindow) hooks.controlWindow();
    if (hooks.infoWindow) hooks.infoWindow();
    view.setImageSize(document.width, document.height);
    view.resetToImageCentre();
    renderer.canvasBackground = settings.CanvasBkCol;
    renderer.composeAll();
    view.onResize();
    if (hooks.preview) hooks.preview();
    if (hooks.layerWindow) hooks.layerWindow();
}

void refreshAllViewsCore()
{
    core().refreshAllViews();
}

// The document tells its observer what each of these changed.
void commandUndo(bool redo)
{
    finishAreaOperation();
    AppState& c = core();
    if (c.document.undoStep(redo)) c.documentIdle();
}

// The layer and transform operations ask for their own refresh through the document's observer.
void commandClearLayer()
{
    finishAreaOperation();
    core().document.clearLayer();
}

void commandFlipLayer(bool vertical)
{
    finishAreaOperation();
    documentFlipLayer(core().document, vertical);
}

void commandInvertLayer()
{
    finishAreaOperation();
    documentInvertLayer(core().document);
}

void commandFlipAll(bool vertical)
{
    finishAreaOperation();
    waitCursor(true);
    documentFlipAll(core().document, vertical);
    waitCursor(false);
}

void commandTurnAll(bool clockwise)
{
    finishAreaOperation();
    waitCursor(true);
    const bool ok = documentTurnAll(core().document, clockwise);
    waitCursor(false);
    if (!ok) warnString(kStrMemoryRefused);
}

bool commandResizeCanvas(int32_t width, int32_t height, int anchorX, int anchorY)
{
    finishAreaOperation();
    waitCursor(true);
    const bool ok = documentResizeCanvas(core().document, width, height, anchorX, anchorY);
    waitCursor(false);
    if (!ok) warnString(kStrMemoryRefused);
    return ok;
}

bool commandScaleAll(int32_t width, int32_t height)
{
    finishAreaOperation();
    waitCursor(true);
    const bool ok = documentScale(core().document, width, height);
    waitCursor(false);
    if (!ok) warnString(kStrMemoryRefused);
    return ok;
}

void commandToggleGrid()
{
    core().settings.ViewFlag ^= kViewGrid;
    refreshWholeDocument();
}

void commandToggleAnimEdit()
{
    core().settings.ViewFlag ^= kViewAnimEdit;
    recomposeAndRedrawAll();
    if (core().hooks.preview) core().hooks.preview();
}

void commandSelectLayer(bool down)
{
    finishAreaOperation();
    core().document.selectNeighbour(down);
}

void commandStepOpacity(bool down)
{
    // Unlike the commands above, this and the visibility switch below leave a pending selection or
    // text in place.
    core().document.stepOpacity(down);
}

void commandToggleCurrentVisible()
{
    Document& d = core().document;
    d.toggleVisible(d.currentIndex);
}

void commandCopyToClipboard(bool whole)
{
    Document& d = core().document;
    std::vector<uint8_t> block;
    bool ok = false;
    if (whole) {
        Image32 image;
        ok = flatten(d, image, core().settings.ImageBkCol) && buildDibBlock(image, false, block);
    } else if (d.current) {
        ok = buildLayerDibBlock(*d.current, block);
    }
    if (ok) clipboardPutDib(block.data(), block.size());
}

void commandPasteAsLayer(bool from32)
{
    finishAreaOperation();
    core().document.pasteAsLayer(from32, systemClipboard());
}

int32_t documentWidth()
{
    return core().document.width;
}
int32_t documentHeight()
{
    return core().document.height;
}
bool documentModified()
{
    // The undo history is the source of this answer; no separate flag has to be kept in step with
    // it.
    return core().document.history.modified();
}
