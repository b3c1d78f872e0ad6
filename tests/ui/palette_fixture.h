/*
 * Builds the model the palette windows work on and replaces what surrounds it with recorders and
 * scripted answers. Calls a window makes on its shell end up in plain fields that a test compares
 * afterwards. Modal windows go through a hook to a script the test fills in beforehand, so they
 * close without a user. The hook is in place only between SetUp and TearDown, so a derived fixture
 * creates its windows after the base SetUp and destroys them before the base TearDown.
 */
#pragma once
// The palette windows on a model of their own, with a shell that records what they ask of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas_tool.h"
#include "canvas/canvas_input.h"
#include "canvas/canvas_view.h"
#include "core/document.h"
#include "paint/brush_entry.h"
#include "paint/brush_shape.h"
#include "paint/brush_slots.h"
#include "paint/brush_state.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/app_settings.h"
#include "settings/size_list.h"
#include "tests/support/quiet_canvas_shell.h"
#include "ui/palette_context.h"

struct RecordingShell : PaletteShell {
    std::vector<int> commands;
    int focusReturns = 0, brushChanges = 0;
    bool floating = false;
    std::string path;
    WindowHandle mainWindow() override { return nullptr; }
    void runCommand(int id) override { commands.push_back(id); }
    bool selectionFloating() override { return floating; }
    std::vector<unsigned> keys;
    void releaseKeyboard(WindowHandle) override { ++focusReturns; }
    void forwardKey(unsigned message, unsigned vk, LParam) override
    {
        // Other forwarded messages are dropped, so a press and release of 'P' leaves one entry,
        // not two.
        if (message == WM_KEYDOWN) keys.push_back(vk);
    }
    void brushChanged() override { ++brushChanges; }
    std::vector<int> brushListDialogs;  // the entry each was opened on
    void openBrushListDialog(int entry) override { brushListDialogs.push_back(entry); }
    std::string documentPath() override { return path; }
    bool placementDone() override { return true; }
    WindowHandle textDialog = nullptr;
    WindowHandle shownTextDialog() override { return textDialog; }
};

// Stands in for the program's document observer: counts the canvas refreshes the document asked for
// and passes every change on to a window that follows it.
struct FollowingObserver : DocumentObserver {
    int canvasRefreshes = 0;
    std::function<void(const DocumentChange&)> follower;
    void documentChanged(const DocumentChange& change) override
    {
        if (change.flags & RefreshCanvas) ++canvasRefreshes;
        // An unset std::function throws when called, so a test without a follower needs this
        // check.
        if (follower) follower(change);
    }
};

// Answers modal windows: counts message boxes, runs a filler on dialogs and presses a button.
struct ModalScript {
    int messageBoxes = 0;
    std::string lastText;
    std::string filePath;  // the answer of file dialogs
    std::function<void(WindowHandle)> fill;
    int button = IDOK;
};
inline void answerModal(int kind, WindowHandle window, void* ctx)
{
    // The cast is unchecked: the context registered with the hook must be a ModalScript.
    auto* s = static_cast<ModalScript*>(ctx);
    if (kind == ModalMessageBox) {
        char text[512] = {};
        getMessageBoxText(window, text, sizeof text);
        s->lastText = text;
        ++s->messageBoxes;
        answerMessageBox(window, IDOK);
    } else if (kind == ModalOpenFile || kind == ModalSaveFile) {
        fileDialogAccept(window, s->filePath.c_str());
    } else if (kind == ModalDialog) {
        // The filler runs before the button press, so the dialog's command handler already finds
        // the filled controls.
        if (s->fill) s->fill(window);
        sendMessage(window, WM_COMMAND, static_cast<WParam>(s->button), 0);
    }
}

// Every tool can be chosen; no press starts anything (the palettes only pick tools).
struct ChoosingOnlyTools : ToolProvider {
    std::unique_ptr<CanvasTool> startTool(ToolOperation, const ToolStart&) override { return nullptr; }
    // Valid numbers run from 0 to toolCount - 1; toolCount itself is refused.
    bool toolAvailable(int32_t tool) override { return tool >= 0 && tool < toolCount; }
};

// Members are constructed in declaration order, and input and model are built from the ones above
// them, so keep those first.
struct PaletteFixture : ::testing::Test {
    Document doc;
    BrushState brushState;
    // These three are references into brushState, so a change through either name shows in both.
    BrushList& brushes = brushState.list;
    BrushSlots& slots = brushState.slots;
    TipSet& tips = brushState.tips;
    SizeList sizes;
    AppSettings settings;
    CanvasView view;
    QuietCanvasShell canvasShell;
    ChoosingOnlyTools tools;
    CanvasInput input{view, doc, brushState, canvasShell, tools};
    PaletteModel model{doc, brushState, sizes, settings, input, view};
    RecordingShell shell;
    ModalScript modal;

    void SetUp() override
    {
        ASSERT_TRUE(platformInitialise());
        ASSERT_TRUE(doc.create(64, 48, true));
        // Gives each entry a distinct name and size: entry 3 is "b3" with size 13.
        for (int i = 0; i < kBrushCount; ++i) {
            setBrushName(brushes.entries[i], ("b" + std::to_string(i)).c_str());
            brushes.entries[i].size = static_cast<uint16_t>(10 + i);
            brushes.entries[i].density = 200;
            brushes.entries[i].interval = 10;
        }
        initBrushSlots(slots, brushes, 0, 1);
        setModalHook(answerModal, &modal);
    }
    void TearDown() override
    {
        // The hook holds the address of modal, which dies with the fixture. It is cleared before
        // the pending messages run, so none of them reaches the script.
        setModalHook(nullptr, nullptr);
        releaseCapture();
        processPendingMessages();
    }
    static uint32_t pixel(WindowHandle w, int x, int y)
    {
        std::vector<uint32_t> px;
        int width = 0, height = 0;
        // The failure value has its top byte set, which the mask below clears in real pixels, so
        // it never equals a colour.
        if (!grabClientPixels(w, &px, &width, &height) || x >= width || y >= height) return 0xdeadbeef;
        // Rows lie one after another: at width 150, pixel (2, 1) is element 152.
        return px[static_cast<size_t>(y * width + x)] & 0xffffff;
    }
};
