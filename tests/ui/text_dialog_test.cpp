// The text dialog driven through its controls on the offscreen platform, with the real text tool
// on a small document.
#include "ui/text_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/paint/box_font.h"
#include "canvas/area_tools.h"
#include "canvas/canvas_input.h"
#include "core/document.h"
#include "core/text_codec.h"
#include "paint/brush_state.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/quiet_canvas_shell.h"
#include "settings/app_settings.h"

namespace {

// Hands out the box font whatever is requested, so what gets drawn doesn't depend on the fonts
// installed on the machine.
struct BoxSource : GlyphSource {
    std::unique_ptr<GlyphFont> createFont(const FontRequest&) override { return std::make_unique<BoxFont>(); }
};

// The canvas as the text tool sees it; counts the previews that reached the canvas.
struct CountingCanvas : AreaToolHost {
    TextDialog* dialog = nullptr;
    int redraws = 0;
    void xorImageRect(const ViewCorners&) override {}
    void setPersistentOutline(const ViewCorners*) override {}
    void redrawImageRect(const Rect&) override { ++redraws; }
    void redrawWhole(bool) override {}
    void repaintNow() override {}
    void waitCursor(bool) override {}
    void dragCursor(bool) override {}
    void showTextDialog() override { dialog->show(); }
};

struct NoViewHost : CanvasViewHost {
    void clientSize(int32_t& w, int32_t& h) override { w = h = 100; }
    void renderAll(SamplerKind) override {}
    void renderImageRect(const Rect&, const Rect*, SamplerKind) override {}
    void setScrollBars(bool, const ScrollBarLayout&, int32_t, int32_t) override {}
    void viewChanged() override {}
};

struct NoTools : ToolProvider {
    std::unique_ptr<CanvasTool> startTool(ToolOperation, const ToolStart&) override { return nullptr; }
    bool toolAvailable(int32_t) override { return true; }
};

// Connects the real text tool and the dialog. A click goes to the tool, the tool asks the canvas
// to show the dialog, and the dialog's edits go back to the tool, which draws into the document's
// layer.
struct TextDialogFixture : ::testing::Test {
    Document doc;
    CanvasView view;
    NoViewHost viewHost;
    BrushState brushes;
    QuietCanvasShell shell;
    NoTools noTools;
    CanvasInput input{view, doc, brushes, shell, noTools};
    CountingCanvas canvas;
    AppSettings settings;
    BoxSource glyphs;
    std::unique_ptr<AreaTools> tools;
    // Declared after the tools and the input it is built from, so it is destroyed before them.
    std::unique_ptr<TextDialog> dialog;
    // The layer as it was before any text, for layerUnchanged to compare with.
    DensityPlane before;

    void SetUp() override
    {
        platformInitialise();
        ASSERT_TRUE(doc.create(60, 40, true));
        // One marked pixel keeps the layer from being blank, so clearing it instead of restoring
        // it would be noticed.
        doc.current->plane.setPixel(1, 1, 77);
        ASSERT_TRUE(before.create(60, 40));
        before.copyFrom(doc.current->plane);
        view.host = &viewHost;
        view.initialise(100, 400, 400, false);
        view.setImageSize(60, 40);
        view.g.resetToImageCentre();
        view.onResize();
        // The settings are filled in before the dialog is created, because its controls take their
        // first values from them.
        std::strcpy(settings.FontName, "No Such Font");
        settings.FontSize = 20;
        settings.CharSpace = -3;
        settings.LineSpace = 4;
        settings.Flag = kTextBold | kTextPreview;
        tools = std::make_unique<AreaTools>(doc, view.g, canvas, settings, glyphs);
        dialog = std::make_unique<TextDialog>(settings, *tools, input);
        canvas.dialog = dialog.get();
        ASSERT_TRUE(dialog->create(nullptr));
    }
    void TearDown() override
    {
        // SetUp can stop at a failed assertion before the dialog or its window exists, and
        // TearDown still runs.
        if (dialog && dialog->hwnd) destroyWindow(dialog->hwnd);
    }
    WindowHandle dlg() const { return dialog->hwnd; }
    // Works like a press by the user: a check box toggles and the dialog is notified before the
    // call returns.
    void click(int id) { sendDlgItemMessage(dlg(), id, BM_CLICK, 0, 0); }
    bool layerUnchanged() const
    {
        // Compares the 60 pixels of each of the 40 rows, one byte per pixel, row by row, so
        // nothing beyond the image width counts.
        for (int y = 0; y < 40; ++y)
            if (std::memcmp(doc.current->plane.row(y), before.row(y), 60) != 0) return false;
        return true;
    }
    // The text tool's first click on the canvas at image (x, y).
    void placeText(int x, int y)
    {
        // The tool takes window coordinates, so the image point is converted through the same view
        // geometry the tool was given.
        const ViewPoint c = view.g.imageToWindow(x, y);
        // The state the press leads to is stored in the input, which the dialog shares; after
        // drawing, the input is expected to be idle again.
        input.state = tools->pressText(c);
    }
};

TEST_F(TextDialogFixture, FieldsShowTheSettingsAndWriteThemBack)
{
    EXPECT_FALSE(dialog->showing);
    EXPECT_TRUE(dialog->ready);
    bool ok = false;
    EXPECT_EQ(getDlgItemInt(dlg(), textDlgSize, &ok, false), 20);
    EXPECT_EQ(getDlgItemInt(dlg(), textDlgCharSpace, &ok, true), -3);
    EXPECT_EQ(getDlgItemInt(dlg(), textDlgLineSpace, &ok, true), 4);
    EXPECT_EQ(isDlgButtonChecked(dlg(), textDlgBold), BST_CHECKED);
    EXPECT_EQ(isDlgButtonChecked(dlg(), textDlgItalic), BST_UNCHECKED);
    EXPECT_EQ(isDlgButtonChecked(dlg(), textDlgPreview), BST_CHECKED);

    // A saved name that is not installed: the list shows its first font, the name stays.
    EXPECT_EQ(sendDlgItemMessage(dlg(), textDlgFont, CB_GETCURSEL, 0, 0), 0);
    EXPECT_STREQ(settings.FontName, "No Such Font");
    // The Windows names are offered mapped to the installed fonts.
    EXPECT_GE(sendDlgItemMessage(dlg(), textDlgFont, CB_FINDSTRINGEXACT, WParam(-1), LParam("ＭＳ ゴシック")),
              0);
    // Picks a listed font as the user does; false when it is not listed.
    auto choose = [&](const char* name) {
        const LResult i =
            sendDlgItemMessage(dlg(), textDlgFont, CB_FINDSTRINGEXACT, WParam(-1), LParam(name));
        if (i < 0) return false;
        sendDlgItemMessage(dlg(), textDlgFont, CB_SETCURSEL, WParam(i), 0);
        sendMessage(dlg(), WM_COMMAND, makeWParam(textDlgFont, CBN_SELCHANGE),
                    LParam(getDlgItem(dlg(), textDlgFont)));
        return true;
    };
    // Japanese fonts come with their vertical variant too, whose name keeps its "@".
    EXPECT_FALSE(choose("@Arial"));
    ASSERT_TRUE(choose("@IPAGothic"));
    EXPECT_STREQ(settings.FontName, "@IPAGothic");
    ASSERT_TRUE(choose("Arial"));
    EXPECT_STREQ(settings.FontName, "Arial");
    EXPECT_EQ(settings.CharSet, 1);

    struct Case {
        int id;
        const char* text;
        int32_t AppSettings::*field;
        int32_t want;
    };
    const Case cases[] = {
        {textDlgSize, "0", &AppSettings::FontSize, 0},  // accepted as 0
        {textDlgSize, "", &AppSettings::FontSize, 0},   // unreadable: 0
        {textDlgSize, "72", &AppSettings::FontSize, 72},
        {textDlgCharSpace, "-12", &AppSettings::CharSpace, -12},
        {textDlgLineSpace, "30", &AppSettings::LineSpace, 30},
    };
    for (const Case& c : cases) {
        setDlgItemText(dlg(), c.id, c.text);
        EXPECT_EQ(settings.*c.field, c.want) << c.id << " '" << c.text << "'";
    }
    for (const auto& [id, bit] :
         {std::pair{textDlgBold, kTextBold}, std::pair{textDlgItalic, kTextItalic},
          std::pair{textDlgVertical, kTextVertical}, std::pair{textDlgAntialias, kTextAntialias}}) {
        const int32_t was = settings.Flag & bit;
        click(id);
        EXPECT_NE(settings.Flag & bit, was) << id;
        click(id);
        EXPECT_EQ(settings.Flag & bit, was) << id;
    }
}

TEST_F(TextDialogFixture, TypingPreviewsOnceAfterThePause)
{
    placeText(5, 5);
    ASSERT_TRUE(dialog->showing);
    // Showing the dialog may redraw the canvas itself, so the edits are counted from here.
    const int atShow = canvas.redraws;
    for (const char* t : {"A", "AB", "ABC", "ABCD", "ABCDE"}) setDlgItemText(dlg(), textDlgText, t);
    EXPECT_TRUE(dialog->timerRunning);
    EXPECT_EQ(canvas.redraws, atShow);  // nothing yet while typing
    // The pause is short; a loaded machine may deliver its timer late, so wait until it has run.
    for (int i = 0; i < 500 && dialog->timerRunning; ++i) processMessagesFor(10);
    // The wait gives up after about 500 * 10 ms = 5 seconds, so a timer that never runs fails here
    // instead of hanging the test.
    EXPECT_FALSE(dialog->timerRunning);
    // Five edits, one redraw: the preview runs for the last text only.
    EXPECT_EQ(canvas.redraws, atShow + 1);
    EXPECT_EQ(tools->text(), "ABCDE");
    // The preview is drawn into the layer itself, which is why it has to be taken out again on
    // cancel.
    EXPECT_FALSE(layerUnchanged());
}

TEST_F(TextDialogFixture, PreviewOffRemovesAtOnceDrawStillDrawsCancelLeavesNothing)
{
    setDlgItemText(dlg(), textDlgText, "AB");
    placeText(5, 5);
    // No waiting here: with preview on, placing the text draws at once, without the pause that
    // follows typing.
    EXPECT_FALSE(layerUnchanged());
    click(textDlgPreview);
    EXPECT_EQ(settings.Flag & kTextPreview, 0);
    EXPECT_TRUE(layerUnchanged());
    // Preview is off and the layer is clean at this point, so the text found below comes from Draw
    // alone.
    click(textDlgDraw);
    EXPECT_FALSE(dialog->showing);
    EXPECT_TRUE(input.idle());
    EXPECT_FALSE(layerUnchanged());
    // One step for the finished text; the preview shown and removed earlier left none.
    EXPECT_EQ(doc.history.undoCount(), 1);
    // Takes the layer back to its starting state, which the comparisons below rely on.
    doc.history.undo(doc);

    // The next showing starts with the previous text; cancel leaves the layer as it was.
    click(textDlgPreview);
    placeText(20, 10);
    EXPECT_TRUE(dialog->showing);
    EXPECT_EQ(tools->text(), "AB");
    EXPECT_FALSE(layerUnchanged());
    click(textDlgCancel);
    EXPECT_FALSE(dialog->showing);
    EXPECT_TRUE(layerUnchanged());
    // The undo above emptied the history, and neither the second preview nor the cancel added a
    // step.
    EXPECT_EQ(doc.history.undoCount(), 0);
}

TEST_F(TextDialogFixture, LongTextIsCutWithoutSplittingACharacter)
{
    // 2046 single bytes and then a character of two bytes in Shift-JIS: cut before it.
    setDlgItemText(dlg(), textDlgText, (std::string(2046, 'x') + "あ").c_str());
    // The limit is 2047 bytes. With both bytes of the last character the text would have 2048, and
    // keeping one would leave half a character, so it ends at 2046.
    EXPECT_EQ(tools->text(), std::string(2046, 'x'));
    setDlgItemText(dlg(), textDlgText, std::string(3000, 'y').c_str());
    // With single bytes there is nothing to split, so the text fills the limit exactly.
    EXPECT_EQ(tools->text().size(), 2047u);
    // Lines come as CR LF, which the text renderer breaks on.
    setDlgItemText(dlg(), textDlgText, "a\r\nb");
    EXPECT_EQ(tools->text(), "a\r\nb");
}

}  // namespace
