#include "app/shell_ui.h"

#include <filesystem>
#include <string>

#include "app/image_dialogs.h"
#include "app/main_window.h"
#include "app/progress_dialog.h"
#include "platform/common_dialogs.h"
#include "platform/window.h"
#include "toolkit/dialog_helpers.h"

namespace {

// A filter of description and pattern pairs, each ended by a zero byte, the list by a second one.
std::string filterOf(std::initializer_list<const char*> fields)
{
    std::string f;
    for (const char* s : fields) {
        f += s;
        f.push_back('\0');
    }
    f.push_back('\0');
    return f;
}

const std::string& openFilter()
{
    static const std::string f = filterOf({"画像ﾌｧｲﾙ(LNT/TNR/PSD/BMP/PNG/JPEG/GIF)",
                                           "*.lnt;*.tnr;*.psd;*.bmp;*.png;*.jpg;*.jpeg;*gif", "Linettaﾌｧｲﾙ(*.lnt)",
                                           "*.lnt", "すべてのﾌｧｲﾙ(*.*)", "*.*"});
    return f;
}

const std::string& saveFilter()
{
    static const std::string f =
        filterOf({"Linettaﾌｧｲﾙ(*.lnt)", "*.lnt", "Tintoraﾌｧｲﾙ(*.tnr)", "*.tnr", "PhotoShopﾌｧｲﾙ(*.psd)", "*.psd",
                  "BMPﾌｧｲﾙ(*.bmp)", "*.bmp", "PNGﾌｧｲﾙ(*.png)", "*.png", "JPEGﾌｧｲﾙ(*.jpg)", "*.jpg"});
    return f;
}

const std::string& alphaPngFilter()
{
    static const std::string f = filterOf({"32BIT PNGﾌｧｲﾙ(*.png)", "*.png", "すべてのﾌｧｲﾙ(*.*)", "*.*"});
    return f;
}

class WindowDocumentUi : public DocumentUi {
public:
    WindowHandle owner() { return mainWindow().hwnd; }

    Answer askYesNoCancel(const std::string& text) override
    {
        const int r = ask(owner(), text.c_str(), "確認", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        return r == IDYES ? Answer::yes : r == IDNO ? Answer::no : Answer::cancel;
    }
    bool askYesNo(const std::string& text) override
    {
        return ask(owner(), text.c_str(), "確認", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void warn(const std::string& text) override
    {
        ::warn(text.c_str());
    }
    bool chooseOpenPath(const std::string& folder, std::string& path) override
    {
        FileDialogParams p;
        p.owner = owner();
        p.filter = openFilter().c_str();
        p.defaultExtension = "lnt";
        p.initialDir = folder.empty() ? nullptr : folder.c_str();
        p.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING;
        return runFileDialog(p, false, path);
    }
    bool chooseSavePath(const std::string& folder, const std::string& proposedName, std::string& path) override
    {
        FileDialogParams p;
        p.owner = owner();
        p.filter = saveFilter().c_str();
        p.defaultExtension = "lnt";
        p.initialDir = folder.empty() ? nullptr : folder.c_str();
        p.initialFile = proposedName.empty() ? nullptr : proposedName.c_str();
        p.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
        return runFileDialog(p, true, path);
    }
    bool chooseAlphaPngPath(const std::string& folder, std::string& path) override
    {
        FileDialogParams p;
        p.owner = owner();
        p.filter = alphaPngFilter().c_str();
        p.defaultExtension = "png";
        p.initialDir = folder.empty() ? nullptr : folder.c_str();
        p.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER;
        return runFileDialog(p, true, path);
    }
    bool runWithProgress(const std::function<bool(SaveProgress&)>& job) override
    {
        return runProgressJob(owner(), job);
    }
    bool askNewImageSize(int& width, int& height) override
    {
        const uint32_t v = ::askNewImageSize(owner());
        if (v == 0)
            return false;
        width = static_cast<int>(v >> 16);
        height = static_cast<int>(v & 0xFFFF);
        return true;
    }
    void refreshAllViews(const std::string* path) override { mainWindow().refreshAllViews(path); }
    void updateTitle() override { mainWindow().updateTitle(); }
    void bringMainToFront() override { setForegroundWindow(owner()); }
    bool fileExists(const std::string& path) override
    {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }

private:
    static bool runFileDialog(FileDialogParams& p, bool save, std::string& path)
    {
        std::string buffer(4096, '\0');
        const bool ok = save ? getSaveFileName(&p, buffer.data(), static_cast<int>(buffer.size()))
                             : getOpenFileName(&p, buffer.data(), static_cast<int>(buffer.size()));
        if (!ok)
            return false;
        path.assign(buffer.c_str());
        return !path.empty();
    }
};

} // namespace

DocumentUi& shellUi()
{
    static WindowDocumentUi ui;
    return ui;
}
