/*
 * Drives the area tools against a small real document and checks pixels, undo records and
 * requested redraws. A fake takes the place of the windows and records what it is asked to show.
 * The first fixture calls the tools directly: a press returns an interaction state, which the
 * caller hands back to move and release. The second sends pointer samples through the input
 * controller, whose provider passes them to the same tools. Floating areas and previewed text
 * change the layer at once but reach the undo history only when committed or finished.
 */
#include "canvas/area_tools.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/paint/box_font.h"
#include "tests/support/quiet_canvas_shell.h"
#include "canvas/canvas_input.h"
#include "canvas/drawing_tools.h"
#include "core/document.h"
#include "paint/brush_state.h"
#include "settings/app_settings.h"

namespace {

// Gives a fresh BoxFont for each request and ignores the requested font, so text pixels do not
// depend on the fonts of the machine.
struct BoxSource : GlyphSource {
    int fonts = 0;
    std::unique_ptr<GlyphFont> createFont(const FontRequest&) override
    {
        ++fonts;
        return std::make_unique<BoxFont>();
    }
};

// The windows as the area tools and the document's observer reach them: what they were asked to show.
struct FakeWindows : AreaToolHost, DocumentObserver {
    // Outlines are drawn by inversion: drawing the same corners a second time removes the first
    // drawing.
    std::vector<ViewCorners> xors;
    const ViewCorners* persistent = nullptr;
    bool hasPersistent = false;
    // Filled both by redrawImageRect and by document changes flagged RefreshArea, so back() is the
    // latest of either kind.
    std::vector<Rect> redraws;
    int wholeRedraws = 0, layerFinished = 0, sizeChanged = 0, dialogShown = 0;
    bool moving = false;
    void xorImageRect(const ViewCorners& c) override { xors.push_back(c); }
    void setPersistentOutline(const ViewCorners* c) override { hasPersistent = c != nullptr; }
    void redrawImageRect(const Rect& r) override { redraws.push_back(r); }
    void redrawWhole(bool) override { ++wholeRedraws; }
    void repaintNow() override {}
    // One change can carry several flags, so each is tested on its own and a single call may raise
    // more than one counter.
    void documentChanged(const DocumentChange& c) override
    {
        if (c.flags & RefreshArea) redraws.push_back(c.area);
        if (c.flags & RefreshCanvas) ++wholeRedraws;
        if (c.flags & RefreshLayerRow) ++layerFinished;
        if (c.flags & RefreshGeometry) ++sizeChanged;
    }
    void waitCursor(bool) override {}
    void dragCursor(bool on) override { moving = on; }
    void showTextDialog() override { ++dialogShown; }
};

struct AreaToolsFixture : ::testing::Test {
    Document doc;
    ViewGeometry g;
    FakeWindows windows;
    AppSettings settings;
    BoxSource glyphs;
    std::unique_ptr<AreaTools> tools;
    DensityPlane before;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(40, 30, true));
        doc.observer = &windows;
        // The values run from 1 to 200, for example 1 + (2 + 3 * 40) % 200 = 123 at (2, 3). So 0
        // can only mean an emptied pixel and 255 only drawn text.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) doc.current->plane.setPixel(x, y, uint8_t(1 + (x + y * 40) % 200));
        ASSERT_TRUE(before.create(40, 30));
        before.copyFrom(doc.current->plane);
        g.imageWidth = 40;
        g.imageHeight = 30;
        g.viewWidth = 400;
        g.viewHeight = 300;
        // Must follow direct writes to the geometry's fields; the zoom test calls it again after
        // changing zoomPercent.
        g.recompute();
        g.resetToImageCentre();
        settings.Flag = kTextPreview;
        tools = std::make_unique<AreaTools>(doc, g, windows, settings, glyphs);
    }
    // The window point over an image pixel.
    ViewPoint at(int x, int y) const { return g.imageToWindow(x, y); }
    DensityPlane& layer() { return doc.current->plane; }
    // Compares with the 40 x 30 snapshot taken in SetUp, so it is meaningful only while the
    // document keeps that size.
    bool unchanged() const
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (doc.current->plane.at(x, y) != before.at(x, y)) return false;
        return true;
    }
    // A drag of the area tool from one image pixel to another.
    void drag(InteractionState state, ViewPoint from, ViewPoint to, ToolKeys keys = {})
    {
        // The caller has already made the press. Release takes no position, so this one move
        // decides where the drag ends.
        tools->move(state, at(to.x, to.y), keys);
        tools->release(state);
        (void)from;
    }
    // Both corners belong to the selection: (2, 3) to (7, 6) is 7 - 2 + 1 = 6 wide and 6 - 3 + 1 =
    // 4 high.
    void select(int x0, int y0, int x1, int y1)
    {
        ASSERT_EQ(tools->pressAreaMove(at(x0, y0), {}), InteractionState::areaSelection);
        drag(InteractionState::areaSelection, {x0, y0}, {x1, y1});
    }
    // Presses inside the selection at (x, y) and drags to (x + dx, y + dy).
    void moveSelection(int x, int y, int dx, int dy, ToolKeys keys = {})
    {
        // A press inside the selection answers areaDrag and one outside answers areaSelection, so
        // the returned state also proves that the point was inside.
        ASSERT_EQ(tools->pressAreaMove(at(x, y), keys), InteractionState::areaDrag);
        EXPECT_TRUE(windows.moving);
        drag(InteractionState::areaDrag, {x, y}, {x + dx, y + dy}, keys);
        EXPECT_FALSE(windows.moving);
    }
};

TEST_F(AreaToolsFixture, SelectionLifeCycleCommitUndoAndTheFloatingQuery)
{
    select(2, 3, 7, 6);
    EXPECT_TRUE(tools->selectionExists());
    EXPECT_FALSE(tools->selectionFloating());  // chosen, not moved: the other windows still work
    EXPECT_EQ(tools->selection().chosen(), (Rect{2, 3, 6, 4}));
    EXPECT_TRUE(windows.hasPersistent);

    moveSelection(4, 4, 10, 5, ToolKeys{true, false, false});  // Ctrl: replaces what lies beneath
    EXPECT_TRUE(tools->selectionFloating());
    // The corner moves by the drag's distance, 2 + 10 and 3 + 5, wherever inside the area the
    // press was.
    EXPECT_EQ(tools->selection().current(), (Rect{12, 8, 6, 4}));
    // The second drag continues from where the first ended.
    moveSelection(13, 9, 1, 2);
    EXPECT_EQ(tools->selection().current(), (Rect{13, 10, 6, 4}));
    // The floating pixels are still those first picked up at (2, 3), even after two drops, and
    // their source stays empty.
    EXPECT_EQ(layer().at(13, 10), before.at(2, 3));
    EXPECT_EQ(layer().at(2, 3), 0);
    // The layer has changed, but a floating area adds no undo record until it is committed.
    EXPECT_EQ(doc.history.undoCount(), 0);

    // A press outside commits (one record) and starts a new selection.
    EXPECT_EQ(tools->pressAreaMove(at(30, 25), {}), InteractionState::areaSelection);
    EXPECT_FALSE(tools->selectionExists());
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_EQ(windows.layerFinished, 1);
    tools->release(InteractionState::areaSelection);  // a single pixel: no selection
    EXPECT_FALSE(tools->selectionExists());
    EXPECT_FALSE(windows.hasPersistent);
    // Every outline drawn was removed again: the inverted drawings pair up.
    EXPECT_EQ(windows.xors.size() % 2, 0u);

    // Both drags were committed as one record, so a single undo restores the source and everything
    // the area covered.
    EXPECT_TRUE(doc.history.undo(doc).applied);
    EXPECT_TRUE(unchanged());
}

TEST_F(AreaToolsFixture, EscapeCancelsWithoutARecordAndCommandsCommitFirst)
{
    select(2, 3, 7, 6);
    moveSelection(4, 4, 10, 5, ToolKeys{false, false, true});  // Alt: copy
    // With Alt the source keeps its pixels; without it this pixel would be 0, as in the test
    // above.
    EXPECT_EQ(layer().at(2, 3), before.at(2, 3));
    tools->cancelSelection();
    EXPECT_FALSE(tools->selectionExists());
    // Cancelling also gives back what the dropped copy had covered at (12, 8).
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(doc.history.undoCount(), 0);

    // The edit preamble of a command: the moved area is put down as one step before the command.
    select(2, 3, 7, 6);
    moveSelection(4, 4, 3, 0);
    tools->commitSelection();
    EXPECT_FALSE(tools->selectionFloating());
    EXPECT_EQ(doc.history.undoCount(), 1);
    tools->commitSelection();  // nothing left to commit
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(AreaToolsFixture, ImageMoveFollowsWindowPixelsThroughTheZoomAndLocks)
{
    g.zoomPercent = 200;
    g.recompute();
    struct Case {
        ToolKeys keys;
        int dx, dy;  // image pixels after a drag of (10, 6) window pixels
    };
    for (const Case& c :
         {Case{{}, 5, 3}, Case{{true, false, false}, 0, 3}, Case{{false, true, false}, 5, 0}}) {
        // The pixels are restored by hand for each case, but the history is not, so the three
        // moves add up to three records.
        layer().copyFrom(before);
        const ViewPoint start{100, 100};
        ASSERT_EQ(tools->pressImageMove(start), InteractionState::imageMove);
        // This stop is 2 and 1.5 image pixels from the start. Adding up rounded steps would give 1
        // + 1 or 2 + 2 rows instead of 3, so the distance must be measured from the press.
        tools->move(InteractionState::imageMove, {104, 103}, c.keys);
        tools->move(InteractionState::imageMove, {110, 106}, c.keys);
        tools->release(InteractionState::imageMove);
        EXPECT_EQ(layer().at(20, 20), before.at(20 - c.dx, 20 - c.dy)) << c.dx << "," << c.dy;
        // A move in either direction uncovers the corner, which is filled with 0 rather than with
        // pixels wrapped round from the far side.
        EXPECT_EQ(layer().at(0, 0), (c.dx || c.dy) ? 0 : before.at(0, 0));
    }
    EXPECT_EQ(doc.history.undoCount(), 3);
}

TEST_F(AreaToolsFixture, EraseAndTrimFromTheRubberBand)
{
    ASSERT_EQ(tools->pressAreaSelection(areaErase, at(35, 25)), InteractionState::areaSelection);
    // Dragged past the image's corner: clipped.
    tools->move(InteractionState::areaSelection, at(45, 35), {});
    tools->release(InteractionState::areaSelection);
    EXPECT_EQ(layer().at(35, 25), 0);
    EXPECT_EQ(layer().at(39, 29), 0);
    EXPECT_EQ(layer().at(34, 25), before.at(34, 25));
    // The drag to (45, 35) is cut at the last pixel (39, 29), which leaves 5 x 5 to redraw.
    EXPECT_EQ(windows.redraws.back(), (Rect{35, 25, 5, 5}));

    // Shift makes a square, growing the shorter side toward the cursor (up and left here).
    ASSERT_EQ(tools->pressAreaSelection(areaTrim, at(20, 20)), InteractionState::areaSelection);
    // The drag spans 10 across and 4 up. The shorter side grows to 10, so the square runs from
    // (10, 10) to (20, 20), 11 pixels each way.
    tools->move(InteractionState::areaSelection, at(10, 16), ToolKeys{false, true, false});
    tools->release(InteractionState::areaSelection);
    EXPECT_EQ(windows.sizeChanged, 1);
    EXPECT_EQ(doc.width, 11);
    EXPECT_EQ(doc.height, 11);
    // The square's top left corner becomes the new origin. Without Shift the top row would have
    // been 16.
    EXPECT_EQ(doc.current->plane.at(0, 0), before.at(10, 10));
    EXPECT_EQ(doc.history.undoCount(), 2);
}

// The preview is drawn into the layer itself, so every move, switch-off or cancel has to put the
// covered pixels back first.
TEST_F(AreaToolsFixture, TextPlacementPreviewsMovesAndDrawsOnce)
{
    tools->setText("AB");
    EXPECT_EQ(tools->pressText(at(2, 2)), InteractionState::textPlacement);
    EXPECT_EQ(windows.dialogShown, 1);
    // The glyph's ink starts one pixel right of and two below the clicked point, so a click at
    // (20, 10) is checked at (21, 12).
    EXPECT_EQ(layer().at(3, 4), 255);  // the preview is in the layer
    // A second click moves the text; the dialog is not shown again.
    EXPECT_EQ(tools->pressText(at(20, 10)), InteractionState::textPlacement);
    EXPECT_EQ(windows.dialogShown, 1);
    EXPECT_EQ(layer().at(3, 4), before.at(3, 4));
    EXPECT_EQ(layer().at(21, 12), 255);
    // Preview off removes it at once.
    settings.Flag = 0;
    // The tools read the changed flag on this call. The text is still being placed, which is why
    // finishText can draw it afterwards.
    tools->previewText(true);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(doc.history.undoCount(), 0);
    // "描画" still draws.
    tools->finishText(true);
    EXPECT_FALSE(tools->placingText());
    EXPECT_EQ(layer().at(21, 12), 255);
    EXPECT_EQ(doc.history.undoCount(), 1);
    EXPECT_TRUE(doc.history.undo(doc).applied);
    EXPECT_TRUE(unchanged());

    // Cancel leaves nothing.
    settings.Flag = kTextPreview;
    tools->pressText(at(5, 5));
    tools->finishText(false);
    EXPECT_TRUE(unchanged());
    EXPECT_EQ(doc.history.undoCount(), 0);
}

// The limit is 2047 bytes. The trailing "b" is a separate literal because a hex escape takes every
// hex digit after it and would swallow the letter.
TEST(AreaToolsText, BufferIsCutWithoutSplittingADoubleByteCharacter)
{
    Document doc;
    ViewGeometry g;
    FakeWindows w;
    AppSettings s;
    BoxSource glyphs;
    AreaTools tools(doc, g, w, s, glyphs);
    tools.setText(std::string(3000, 'a'));
    EXPECT_EQ(tools.text().size(), 2047u);
    // 2046 single bytes, then a double-byte character that would straddle the limit.
    tools.setText(std::string(2046, 'a') + "\x82\xa0" + "b");
    // The pair would end at byte 2048, one over the limit, so both of its bytes are dropped along
    // with the "b".
    EXPECT_EQ(tools.text().size(), 2046u);
}

}  // namespace

namespace {

struct NullView : CanvasViewHost {
    void clientSize(int32_t& w, int32_t& h) override
    {
        w = 400;
        h = 300;
    }
    void renderAll(SamplerKind) override {}
    void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

// Changing the tool commits a selection, as the application state does.
struct CommittingShell : QuietCanvasShell {
    // toolChanged uses this pointer unchecked, so SetUp fills it before the controller exists.
    AreaTools* tools = nullptr;
    void toolChanged(int32_t) override { tools->commitSelection(); }
};

// The controller with the program's tool provider: the keys and tools reach the area tools.
struct ControllerFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the controller, provider and area tools go before
    // the document, view and settings they were built on.
    Document doc;
    NullView viewHost;
    CanvasView view;
    FakeWindows windows;
    AppSettings settings;
    BoxSource glyphs;
    BrushState brushes;
    CommittingShell shell;
    std::unique_ptr<AreaTools> area;
    std::unique_ptr<DrawingTools> provider;
    std::unique_ptr<CanvasInput> input;

    void SetUp() override
    {
        ASSERT_TRUE(doc.create(40, 30, true));
        doc.observer = &windows;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) doc.current->plane.setPixel(x, y, 100);
        view.host = &viewHost;
        view.initialise(100, 400, 300, false);
        view.setImageSize(40, 30);
        view.g.resetToImageCentre();
        view.onResize();
        area = std::make_unique<AreaTools>(doc, view.g, windows, settings, glyphs);
        shell.tools = area.get();
        provider = std::make_unique<DrawingTools>(doc, brushes, settings);
        // The area tools are not a constructor argument of the provider; they are attached here
        // before the controller gets it.
        provider->areaTools = area.get();
        input = std::make_unique<CanvasInput>(view, doc, brushes, shell, *provider);
    }
    PointerSample at(int x, int y, uint32_t dragKeys = 0, uint32_t modifiers = 0) const
    {
        const ViewPoint w = view.g.imageToWindow(x, y);
        PointerSample s;
        s.x = w.x;
        s.y = w.y;
        s.dragKeys = dragKeys;
        s.modifiers = modifiers;
        return s;
    }
};

TEST_F(ControllerFixture, KeyPlusDragErasesAndTrims)
{
    // Each drag key is one bit at its enumerator's position. The selected tool stays as it is; the
    // key alone chooses the operation.
    const uint32_t eraseKey = 1u << keyDragAreaErase, trimKey = 1u << keyDragTrimming;
    input->pointerDown(pointerPrimary, at(2, 2, eraseKey));
    EXPECT_EQ(input->state, InteractionState::areaSelection);
    input->pointerMove(at(5, 4, eraseKey));
    input->pointerUp(pointerPrimary, at(5, 4, eraseKey));
    EXPECT_TRUE(input->idle());
    EXPECT_EQ(doc.current->plane.at(2, 2), 0);
    EXPECT_EQ(doc.current->plane.at(5, 4), 0);
    EXPECT_EQ(doc.current->plane.at(6, 4), 100);

    input->pointerDown(pointerPrimary, at(10, 10, trimKey));
    input->pointerMove(at(29, 19, trimKey));
    input->pointerUp(pointerPrimary, at(29, 19, trimKey));
    // Columns 10 to 29 and rows 10 to 19 stay, both ends included.
    EXPECT_EQ(doc.width, 20);
    EXPECT_EQ(doc.height, 10);
    EXPECT_EQ(windows.sizeChanged, 1);
    EXPECT_EQ(doc.history.undoCount(), 2);
}

TEST_F(ControllerFixture, EveryToolOfTheAreaFamilyIsSelectableAndTheToolChangeCommits)
{
    for (int32_t t : {toolImageMove, toolAreaMove, toolAreaErase, toolTrimming, toolText}) {
        input->selectTool(t, false);
        EXPECT_EQ(input->tool, t);
    }
    input->selectTool(toolAreaMove, false);
    input->pointerDown(pointerPrimary, at(2, 2));
    input->pointerMove(at(8, 8));
    input->pointerUp(pointerPrimary, at(8, 8));
    // (4, 4) lies inside the selected (2, 2) to (8, 8), so this press picks the area up instead of
    // starting a new selection.
    input->pointerDown(pointerPrimary, at(4, 4));
    input->pointerMove(at(14, 4));
    input->pointerUp(pointerPrimary, at(14, 4));
    EXPECT_TRUE(area->selectionFloating());
    // The controller reports the change to the shell, which commits. Without that the area would
    // stay floating under the pen tool.
    input->selectTool(toolPen, false);
    EXPECT_FALSE(area->selectionExists());
    EXPECT_EQ(doc.history.undoCount(), 1);
}

TEST_F(ControllerFixture, TextClicksMoveTheTextUntilTheDialogCloses)
{
    area->setText("A");
    input->selectTool(toolText, false);
    input->pointerDown(pointerPrimary, at(2, 2));
    input->pointerUp(pointerPrimary, at(2, 2));
    EXPECT_EQ(input->state, InteractionState::textPlacement);
    EXPECT_EQ(windows.dialogShown, 1);
    EXPECT_EQ(area->textPoint(), (ViewPoint{2, 2}));
    input->pointerDown(pointerPrimary, at(20, 10));
    input->pointerUp(pointerPrimary, at(20, 10));
    EXPECT_EQ(area->textPoint(), (ViewPoint{20, 10}));
    EXPECT_EQ(windows.dialogShown, 1);
    area->finishText(true);
    // Closing takes two calls: finishText draws the text and adds the record, and this one returns
    // the controller to idle.
    input->endTextPlacement();
    EXPECT_TRUE(input->idle());
    EXPECT_EQ(doc.history.undoCount(), 1);
}

}  // namespace
