#include "app/app_core.h"

#include <algorithm>

#include "anim/anim_composite.h"
#include "anim/onion.h"
#include "app/app_data.h"
#include "app/app_state.h"
#include "app/document_commands.h"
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

AppState::AppState(AppSettings& settingsRef)
    : settings(settingsRef), areaTools(document, view.g, *this, settingsRef, systemGlyphSource())
{
    tools.areaTools = &areaTools;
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

void AppState::layerChanged(const Rect&)
{
    // The preview followed every partial redraw of the stroke already.
    if (hooks.layerRow) hooks.layerRow(document.currentIndex);
}

void AppState::renderAll(SamplerKind s)
{
    renderer.renderAll(s);
    if (hooks.canvasViewMoved) hooks.canvasViewMoved();
}

void AppState::renderImageRect(const ViewRect& i, const ViewRect* w, SamplerKind s)
{
    renderer.renderImageRect(i, w, s);
    if (hooks.previewRect) hooks.previewRect(Rect{i.x, i.y, i.w, i.h});
}

void AppState::clientSize(int32_t& w, int32_t& h)
{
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

void AppState::documentRefresh(unsigned flags, int index)
{
    if (flags & RefreshCanvas) {
        recomposeAndRedrawAll();
        if (hooks.preview) hooks.preview();
    } else if ((flags & RefreshSelection) && (settings.ViewFlag & kViewAnimEdit))
        recomposeAndRedrawAll();
    if ((flags & RefreshLayerWindow) && hooks.layerWindow)
        hooks.layerWindow();
    else if ((flags & RefreshLayerRow) && hooks.layerRow)
        hooks.layerRow(index);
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

void AppState::documentSizeChanged()
{
    refreshAllViewsCore(nullptr);
    if (hooks.updateTitle) hooks.updateTitle();
}

void AppState::dragCursor(bool moving)
{
    if (window) window->setCanvasCursor(moving ? toolImageMove : toolAreaMove);
}

AppState& appState()
{
    static AppState* state = new AppState(appSettings());  // lives until the process ends
    return *state;
}

namespace {

AppState& core()
{
    return appState();
}

void redrawLayerRect(const Rect& r, int layer)
{
    AppState& c = core();
    c.view.redrawImageRect(ViewRect{r.x, r.y, r.w, r.h});  // the preview follows the rectangle
    if (c.hooks.layerRow) c.hooks.layerRow(layer);
    if (c.window) c.window->repaintNow();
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
AreaTools& appAreaTools()
{
    return core().areaTools;
}

void finishAreaOperation()
{
    AppState& c = core();
    c.areaTools.commitSelection();
    if (!c.areaTools.placingText()) return;
    if (c.hooks.cancelTextDialog)
        c.hooks.cancelTextDialog();
    else
        appFinishText(false);
}

void appFinishText(bool draw)
{
    core().areaTools.finishText(draw);
    core().input.endTextPlacement();
}

bool appLoadData(const std::string& programDir)
{
    AppState& c = core();
    c.programDir = programDir;
    if (!loadApplicationData(programDir, c.placement, c.document, c.brushes)) return false;
    const AppSettings& s = appSettings();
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
    const AppSettings& s = appSettings();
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
    appSettings().DrawType = c.input.drawType;
    saveApplicationData(c.programDir, c.placement, c.document, c.brushes, c.input.tool);
}

void releaseDocumentLayers()
{
    Document& d = core().document;
    d.history.clear();
    d.layers.clear();
    d.current = nullptr;
}

void recomposeAndRedrawAll()
{
    AppState& c = core();
    c.renderer.canvasBackground = appSettings().CanvasBkCol;
    c.renderer.composeAll();
    c.view.redrawAll(true);
}

void refreshAllViewsCore(const std::string* path)
{
    AppState& c = core();
    if (path) {
        // Another document: what the area tools held belongs to the old one. The text dialog closes
        // only after that, so that it has nothing of the old layer to put back.
        const bool placing = c.areaTools.placingText();
        c.areaTools.documentReplaced();
        if (placing && c.hooks.cancelTextDialog) c.hooks.cancelTextDialog();
        c.input.endTextPlacement();
        documentSession().path = *path;
        if (c.hooks.updateTitle) c.hooks.updateTitle();
        c.document.history.clear();
        c.input.resetAutoSaveClock(getTickCount());
        c.view.g.setAngleValue(0);
    }
    if (c.hooks.controlWindow) c.hooks.controlWindow();
    if (c.hooks.infoWindow) c.hooks.infoWindow();
    c.view.setImageSize(c.document.width, c.document.height);
    c.view.resetToImageCentre();
    c.renderer.canvasBackground = appSettings().CanvasBkCol;
    c.renderer.composeAll();
    c.view.onResize();
    if (c.hooks.preview) c.hooks.preview();
    if (c.hooks.layerWindow) c.hooks.layerWindow();
}

void commandUndo(bool redo)
{
    finishAreaOperation();
    AppState& c = core();
    Document& d = c.document;
    const UndoResult r = redo ? d.history.redo(d) : d.history.undo(d);
    if (!r.applied) return;
    d.packIdleLayers();
    if (r.layer == -1) {
        if (d.width != r.rect.w || d.height != r.rect.h) d.resize(r.rect.w, r.rect.h);
        refreshAllViewsCore(nullptr);
        return;
    }
    if (r.hasRect) {
        redrawLayerRect(r.rect, r.layer);
        return;
    }
    refreshWholeDocument();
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
    if (ok) refreshAllViewsCore(nullptr);
}

bool commandResizeCanvas(int32_t width, int32_t height, int anchorX, int anchorY)
{
    finishAreaOperation();
    waitCursor(true);
    const bool ok = documentResizeCanvas(core().document, width, height, anchorX, anchorY);
    waitCursor(false);
    if (ok) refreshAllViewsCore(nullptr);
    return ok;
}

bool commandScaleAll(int32_t width, int32_t height)
{
    finishAreaOperation();
    waitCursor(true);
    const bool ok = documentScale(core().document, width, height);
    waitCursor(false);
    if (ok) refreshAllViewsCore(nullptr);
    return ok;
}

void commandToggleGrid()
{
    appSettings().ViewFlag ^= kViewGrid;
    refreshWholeDocument();
}

void commandToggleAnimEdit()
{
    appSettings().ViewFlag ^= kViewAnimEdit;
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
        ok = flatten(d, image, appSettings().ImageBkCol) && buildDibBlock(image, false, block);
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
    return core().document.history.modified();
}
