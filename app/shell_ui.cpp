/*
 * Puts the document flow's questions and file choices to the user as dialogs over the main window.
 * makeShellUi hands the implementation out as a DocumentUi, which start-up keeps in the
 * application state and lends to the document session. The path choosers report success only with
 * a non-empty path, so callers need not test for that themselves.
 */
#include "app/shell_ui.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/image_dialogs.h"
#include "app/main_window.h"
#include "app/progress_dialog.h"
#include "platform/common_dialogs.h"
#include "platform/window.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/file_panes.h"

namespace {

class WindowDocumentUi : public DocumentUi {
public:
    explicit WindowDocumentUi(AppSettings& s) : settings(s) {}
    // Held by reference, so the settings must outlive this object.
    AppSettings& settings;
    // Looked up at each call, because start-up makes this object before the main window is
    // created.
    WindowHandle owner() { return mainWindow().hwnd; }

    Answer askYesNoCancel(const std::string& text) override
    {
        const int r = ask(owner(), text.c_str(), "確認", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        // Any result other than Yes or No counts as cancel, which is also the default button.
        return r == IDYES ? Answer::yes : r == IDNO ? Answer::no : Answer::cancel;
    }
    bool askYesNo(const std::string& text) override
    {
        return ask(owner(), text.c_str(), "確認", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    bool askYesNoDefaultNo(const std::string& text) override
    {
        return ask(owner(), text.c_str(), "確認", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    void warn(const std::string& text) override { ::warn(text.c_str()); }
    bool chooseOpenPath(const std::string& folder, std::string& path) override
    {
        return openFileWithPreview(owner(), settings, loadString(20103), "lnt", folder, &path) && !path.empty();
    }
    bool chooseSavePath(const std::string& folder, const std::string& proposedName,
                        std::string& path) override
    {
        return saveFileWithOptions(owner(), settings, loadString(20102), "lnt", folder, proposedName, &path) &&
               !path.empty();
    }
    bool chooseAlphaPngPath(const std::string& folder, std::string& path) override
    {
        return saveFileDialog(owner(), loadString(20101), "png", folder, true, &path) && !path.empty();
    }
    bool runWithProgress(const std::function<bool(SaveProgress&)>& job) override
    {
        return runProgressJob(owner(), job);
    }
    bool askNewImageSize(int& width, int& height) override
    {
        // The size arrives packed with the width in the high 16 bits: 0x03200258 gives 800 by 600,
        // and 0 means no size. The :: is needed because this member hides the global function of
        // the same name.
        const uint32_t v = ::askNewImageSize(owner(), settings);
        if (v == 0) return false;
        width = static_cast<int>(v >> 16);
        height = static_cast<int>(v & 0xFFFF);
        return true;
    }
    void updateTitle() override { mainWindow().updateTitle(); }
    void bringMainToFront() override { setForegroundWindow(owner()); }
    bool fileExists(const std::string& path) override
    {
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing. A folder does not count either.
        return std::filesystem::is_regular_file(path, ec);
    }
};

}  // namespace

std::unique_ptr<DocumentUi> makeShellUi(AppSettings& settings)
{
    return std::make_unique<WindowDocumentUi>(settings);
}
