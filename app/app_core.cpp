#include "app/app_core.h"

#include <algorithm>

#include "app/app_data.h"
#include "anim/anim_composite.h"
#include "app/document_commands.h"
#include "canvas/canvas_environment.h"
#include "canvas/canvas_renderer.h"
#include "core/clipboard_dib.h"
#include "core/compose.h"
#include "core/document.h"
#include "core/transform_document.h"
#include "formats/document_io.h"
#include "paint/brush_slots.h"
#include "platform/clipboard.h"
#include "settings/app_settings.h"

namespace {

class DocumentRefresher : public DocumentObserver {
public:
    void documentRefresh(unsigned flags, int index) override
    {
        if (flags & RefreshCanvas) {
            recomposeAndRedrawAll();
            if (shellHooks().preview) shellHooks().preview();
        } else if ((flags & RefreshSelection) && (appSettings().ViewFlag & kViewAnimEdit))
            recomposeAndRedrawAll();
        if ((flags & RefreshLayerWindow) && shellHooks().layerWindow)
            shellHooks().layerWindow();
        else if ((flags & RefreshLayerRow) && shellHooks().layerRow)
            shellHooks().layerRow(index);
    }
};

class RendererViewHost : public CanvasViewHost {
public:
    CanvasRenderer* renderer = nullptr;
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 0;
        h = 0;
        if (canvasServices().clientSize) canvasServices().clientSize(w, h);
    }
    void renderAll(SamplerKind s) override { renderer->renderAll(s); }
    void renderImageRect(const ViewRect& i, const ViewRect* w, SamplerKind s) override
    {
        renderer->renderImageRect(i, w, s);
    }
    void setScrollBars(bool shown, const ScrollBarLayout& l, int32_t x, int32_t y) override
    {
        if (canvasServices().setScrollBars) canvasServices().setScrollBars(shown, l, x, y);
    }
    void viewChanged() override
    {
        if (shellHooks().controlWindow) shellHooks().controlWindow();
        if (shellHooks().infoWindow) shellHooks().infoWindow();
    }
};

struct AppCoreState {
    Document document;
    CanvasView view;
    CanvasRenderer renderer;
    RendererViewHost viewHost;
    CanvasEnvironment env;
    TabletInput tablet;
    CanvasInput input{view, env};
    CanvasWindowServices services;
    ShellHooks hooks;
    std::string programDir;
    WindowPlacementRecord placement;
    DocumentRefresher refresher;
    bool wired = false;

    void wire()
    {
        if (wired) return;
        wired = true;
        document.observer = &refresher;
        renderer.document = &document;
        renderer.view = &view;
        renderer.displayParams = [] {
            // The onion-skin parameters must outlive the compositing calls: keep them in static storage.
            static AnimEditParams anim;
            return displayParamsFromSettings(appSettings(), anim);
        };
        renderer.invalidate = [this](const ViewRect& r) {
            if (services.invalidate) services.invalidate(r);
        };
        viewHost.renderer = &renderer;
        view.host = &viewHost;
        env.document = &document;
        env.view = &view;
        env.tablet = &tablet;
        env.drawBrushCircle = [this](int32_t x, int32_t y, int32_t d) { renderer.xorBrushCircle(x, y, d); };
        env.onUndo = [] { commandUndo(false); };
        env.onLayerChangeFinished = [this](const Rect&) {
            if (hooks.layerRow) hooks.layerRow(document.currentIndex);
            if (hooks.preview) hooks.preview();
        };
        env.onBrushChanged = [this] {
            if (hooks.controlWindow) hooks.controlWindow();
        };
        env.onSelectLayerNeighbour = [](bool down) { commandSelectLayer(down); };
        env.onToolChanged = [this](int32_t tool) {
            if (hooks.toolButton) hooks.toolButton(tool);
        };
        env.onAutoSave = [this] {
            if (hooks.waitCursor) hooks.waitCursor(true);
            writeAutoSave(programDir, document);
            if (hooks.waitCursor) hooks.waitCursor(false);
        };
        // The controller reads the window services through the environment.
        env.services.keyHeld = [this](int vk) { return services.keyHeld && services.keyHeld(vk); };
        env.services.cursorScreen = [this] {
            return services.cursorScreen ? services.cursorScreen() : ViewPoint{};
        };
        env.services.clientOriginScreen = [this] {
            return services.clientOriginScreen ? services.clientOriginScreen() : ViewPoint{};
        };
        env.services.cursorOverCanvas = [this] {
            return services.cursorOverCanvas && services.cursorOverCanvas();
        };
        env.services.tickCount = [this] { return services.tickCount ? services.tickCount() : 0u; };
        env.services.capture = [this](bool on) {
            if (services.capture) services.capture(on);
        };
        env.services.setCursorForTool = [this](int32_t t) {
            if (services.setCursorForTool) services.setCursorForTool(t);
        };
        env.services.repaintNow = [this] {
            if (services.repaintNow) services.repaintNow();
        };
    }
};

AppCoreState& core()
{
    static AppCoreState* state = new AppCoreState;  // lives until the process ends
    state->wire();
    return *state;
}

void redrawLayerRect(const Rect& r, int layer)
{
    AppCoreState& c = core();
    c.view.redrawImageRect(ViewRect{r.x, r.y, r.w, r.h});
    if (c.hooks.layerRow) c.hooks.layerRow(layer);
    if (c.hooks.preview) c.hooks.preview();
    if (c.services.repaintNow) c.services.repaintNow();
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
TabletInput& appTablet()
{
    return core().tablet;
}
CanvasWindowServices& canvasServices()
{
    return core().services;
}
ShellHooks& shellHooks()
{
    return core().hooks;
}
std::string& appProgramDir()
{
    return core().programDir;
}
WindowPlacementRecord& appPlacement()
{
    return core().placement;
}

bool appLoadData(const std::string& programDir)
{
    AppCoreState& c = core();
    c.programDir = programDir;
    if (!loadApplicationData(programDir, c.placement, c.document)) return false;
    const AppSettings& s = appSettings();
    c.view.setImageSize(c.document.width, c.document.height);
    c.view.resetToImageCentre();
    c.input.drawType = static_cast<DrawType>(s.DrawType);  // loaded within the draw types
    c.input.tool = toolPen;
    c.input.resetAutoSaveClock();
    DocumentSession& session = documentSession();
    session.doc = &c.document;
    session.programDir = programDir;
    session.path.clear();
    (void)s;
    return true;
}

bool appCreateBackBuffer(int32_t width, int32_t height)
{
    AppCoreState& c = core();
    const AppSettings& s = appSettings();
    c.renderer.canvasBackground = s.CanvasBkCol;
    if (!c.renderer.createBackBuffer(std::max(1, width), std::max(1, height))) return false;
    c.view.initialise(s.DefScale, width, height, (s.ViewFlag & kViewScrollBars) != 0);
    c.view.setImageSize(c.document.width, c.document.height);
    c.view.resetToImageCentre();
    return true;
}

const uint32_t* appBackBuffer(int32_t& width, int32_t& height)
{
    const Image32& b = core().renderer.backBuffer;
    width = b.width;
    height = b.height;
    return b.pixels;
}

void appXorBrushCircle(int32_t x, int32_t y, int32_t diameter)
{
    core().renderer.xorBrushCircle(x, y, diameter);
}

void appSaveData()
{
    AppCoreState& c = core();
    appSettings().DrawType = c.input.drawType;
    saveApplicationData(c.programDir, c.placement, c.document, c.input.tool);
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
    AppCoreState& c = core();
    c.renderer.canvasBackground = appSettings().CanvasBkCol;
    c.renderer.composeAll();
    c.view.redrawAll(true);
}

void refreshAllViewsCore(const std::string* path)
{
    AppCoreState& c = core();
    if (path) {
        documentSession().path = *path;
        if (c.hooks.updateTitle) c.hooks.updateTitle();
        c.document.history.clear();
        c.input.resetAutoSaveClock();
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
    AppCoreState& c = core();
    Document& d = c.document;
    const UndoResult r = redo ? d.history.redo(d) : d.history.undo(d);
    if (!r.applied) return;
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
    core().document.clearLayer();
}

void commandFlipLayer(bool vertical)
{
    documentFlipLayer(core().document, vertical);
}

void commandInvertLayer()
{
    documentInvertLayer(core().document);
}

void commandFlipAll(bool vertical)
{
    waitCursor(true);
    documentFlipAll(core().document, vertical);
    waitCursor(false);
}

void commandTurnAll(bool clockwise)
{
    waitCursor(true);
    const bool ok = documentTurnAll(core().document, clockwise);
    waitCursor(false);
    if (ok) refreshAllViewsCore(nullptr);
}

bool commandResizeCanvas(int32_t width, int32_t height, int anchorX, int anchorY)
{
    waitCursor(true);
    const bool ok = documentResizeCanvas(core().document, width, height, anchorX, anchorY);
    waitCursor(false);
    if (ok) refreshAllViewsCore(nullptr);
    return ok;
}

bool commandScaleAll(int32_t width, int32_t height)
{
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
