#pragma once
// The text dialog: the text of the text tool with its font, size, spacing and style. Modeless,
// created hidden at start-up and shown by the text tool's first click on the canvas. While it shows,
// the text is previewed on the current layer and follows every change; "描画" stamps it, "ｷｬﾝｾﾙ"
// takes the preview away. It edits the [Text] settings directly and the text tool's text buffer.
#include <cstdint>

#include "toolkit/window_object.h"

class AreaTools;
class CanvasInput;
struct AppSettings;

// Dialog template number and control ids.
constexpr int kTextDialogTemplate = 511;
enum TextDialogControl : int {
    textDlgDraw = 1,  // IDOK
    textDlgCancel = 2,
    textDlgSize = 1000,
    textDlgCharSpace = 1001,
    textDlgLineSpace = 1002,
    textDlgText = 1003,
    textDlgSizeSpin = 1050,
    textDlgCharSpaceSpin = 1051,
    textDlgLineSpaceSpin = 1052,
    textDlgFont = 1200,
    textDlgPreview = 1250,
    textDlgBold = 1251,
    textDlgItalic = 1252,
    textDlgVertical = 1253,
    textDlgAntialias = 1254,
};

class TextDialog : public DialogObject {
public:
    // The preview timer: typing previews once the user pauses.
    static constexpr uintptr_t kPreviewTimer = 5000;
    static constexpr unsigned kPreviewTickMs = 20;
    static constexpr uint32_t kPreviewPauseMs = 40;

    bool showing = false;
    bool ready = false;
    bool timerRunning = false;
    uint32_t lastEdit = 0;

    TextDialog(AppSettings& settings, AreaTools& tools, CanvasInput& input);

    // Creates the dialog hidden, owned by owner, and fills it from the settings.
    bool create(WindowHandle owner);
    // The text tool's first click: focus on the text box with all of it selected, shown; the
    // accelerators are off while it shows.
    void show();
    // "描画" (draw) or "ｷｬﾝｾﾙ": the text is stamped or taken away, the dialog hides, the owner comes
    // to the front.
    void close(bool draw);

    int onCommand(int id, int code, WindowHandle control) override;
    int onTimer(uintptr_t id) override;
    int onClose() override;

private:
    void fill();
    void fillFontList();
    void refreshPreview(bool newFont);
    void textChanged();
    void styleClicked(int id, int32_t bit, bool newFont);

    AppSettings& settings_;
    AreaTools& tools_;
    CanvasInput& input_;
    WindowHandle owner_ = nullptr;
};

// Registers template 511 (once).
void registerTextDialogTemplate();
