// Extension panes of the file dialogs.

#include "toolkit/file_panes.h"

#include <vector>

#include "core/image32.h"
#include "formats/format_registry.h"
#include "formats/preview_picture.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/system.h"
#include "settings/app_settings.h"
#include "toolkit/background_preview.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"
#include "toolkit/file_helpers.h"

namespace {

// Runs the system's save and open dialogs with an added pane and moves values between its controls
// and the AppSettings the caller passes. Both entry points build a pane object on the stack and
// hand it to runWithPane, which registers the templates, fills the dialog parameters and blocks
// until the dialog closes; meanwhile commonDialogProc delivers messages to the pane's handlers.
// The save pane stores its settings when a name is confirmed, the preview pane stores its bit at
// each click. Pictures come from a BackgroundPreview, which posts a message to the pane when one
// is ready.
constexpr uint32_t kSpin = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;

// Controls of the save options pane and the preview pane, with the ranges of the save options.
enum SavePaneControl : int {
    idcJpegQuality = 1001,
    idcJpegQualitySpin = 1002,
    idcPngCompression = 1003,
    idcPngCompressionSpin = 1004,
    idcNoPreviewImage = 1005,
};
// These numbers overlap the save pane's; each set is looked up through its own pane's hwnd, so
// they do not clash.
enum PreviewPaneControl : int { idcPreviewImage = 1001, idcPreviewShown = 1002 };
// The limits serve both the spin range and the reading of the fields, so arrows and typed numbers
// obey the same rule: a typed JPEG quality of 250 is stored as 100.
constexpr int kMinJpegQuality = 1, kMaxJpegQuality = 100;
constexpr int kMinPngCompression = 0, kMaxPngCompression = 9;

// Order matters: UDS_AUTOBUDDY pairs a spin control with the window created just before it, so
// each msctls_updown32 must directly follow its EDIT. A control put between them would become the
// buddy instead.
const DialogControl kSaveControls[] = {
    {"STATIC", "JPEG品質", 0, 4, 5, 38, 9, SS_LEFT, 0, false},
    {"EDIT", "", idcJpegQuality, 44, 3, 26, 12, ES_NUMBER | WS_TABSTOP | WS_BORDER, 0, false},
    {"msctls_updown32", "", idcJpegQualitySpin, 70, 3, 9, 12, kSpin, 0, false},
    {"STATIC", "[1-100]", 0, 82, 5, 30, 9, SS_LEFT, 0, false},
    {"STATIC", "PNG圧縮率", 0, 118, 5, 42, 9, SS_LEFT, 0, false},
    {"EDIT", "", idcPngCompression, 162, 3, 20, 12, ES_NUMBER | WS_TABSTOP | WS_BORDER, 0, false},
    {"msctls_updown32", "", idcPngCompressionSpin, 182, 3, 9, 12, kSpin, 0, false},
    {"STATIC", "[0-9]", 0, 194, 5, 24, 9, SS_LEFT, 0, false},
    {"BUTTON", "(LNT) ﾌﾟﾚﾋﾞｭｰ用ｲﾒｰｼﾞを書き込まない", idcNoPreviewImage, 4, 19, 200, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP, 0, false},
};
const DialogTemplate kSavePane{kSaveOptionsPaneTemplate,
                               "",
                               0,
                               0,
                               230,
                               32,
                               WS_CHILD | DS_CONTROL | DS_3DLOOK,
                               0,
                               nullptr,
                               9,
                               kSaveControls,
                               static_cast<int>(std::size(kSaveControls))};

const DialogControl kPreviewControls[] = {
    {"STATIC", "", idcPreviewImage, 4, 2, 65, 68, SS_GRAYRECT, 0, false},
    {"BUTTON", "プレビュー", idcPreviewShown, 74, 2, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, false},
};
const DialogTemplate kPreviewPane{kPreviewPaneTemplate,
                                  "",
                                  0,
                                  0,
                                  130,
                                  72,
                                  WS_CHILD | DS_CONTROL | DS_3DLOOK,
                                  0,
                                  nullptr,
                                  9,
                                  kPreviewControls,
                                  static_cast<int>(std::size(kPreviewControls))};

// Halves the space left over on each axis: a dialog 800 wide in a work area from 0 to 1920 gets
// left = 0 + (1920 - 800) / 2 = 560. One larger than the area sticks out equally on both sides.
// Without a dialog or either rectangle nothing moves.
void centreInWorkArea(WindowHandle dialog)
{
    WinRect work, wr;
    if (!dialog || !getWorkArea(&work) || !getWindowRect(dialog, &wr)) return;
    int left = work.left + (work.width() - wr.width()) / 2;
    int top = work.top + (work.height() - wr.height()) / 2;
    // SWP_NOSIZE makes the two zero sizes ignored, so the dialog keeps its width and height.
    setWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Holds a reference to the caller's settings, which must outlive the pane.
struct SavePane : DialogObject {
    explicit SavePane(AppSettings& s) : settings(s) {}
    AppSettings& settings;
    int onInitDialog(LResult* result) override
    {
        AppSettings& s = settings;
        setSpinRange(hwnd, idcJpegQualitySpin, kMinJpegQuality, kMaxJpegQuality);
        setSpinRange(hwnd, idcPngCompressionSpin, kMinPngCompression, kMaxPngCompression);
        setDlgItemInt(hwnd, idcJpegQuality, s.JPEGQua, false);
        setDlgItemInt(hwnd, idcPngCompression, s.PNGComp, false);
        checkDlgButton(hwnd, idcNoPreviewImage,
                       (s.SaveFlag & kSaveFlagNoPreview) ? BST_CHECKED : BST_UNCHECKED);
        *result = 0;  // the file name keeps the focus
        return 1;
    }
    int onNotify(int, NotifyHeader* h, LResult*) override
    {
        if (!h) return 0;
        // CDN_INITDONE comes after the dialog has rearranged itself to make room for the pane, so
        // the size measured for centring is the final one. The pane is a child of the file dialog,
        // hence getParent.
        if (h->code == CDN_INITDONE) {
            centreInWorkArea(getParent(hwnd));
            return 1;
        }
        // The fields have to be read here, while the pane's controls still exist; once runWithPane
        // gets control back they are gone.
        if (h->code == CDN_FILEOK) {
            AppSettings& s = settings;
            s.PNGComp = static_cast<int16_t>(
                getIntField(hwnd, idcPngCompression, false, kMinPngCompression, kMaxPngCompression));
            s.JPEGQua = static_cast<int16_t>(
                getIntField(hwnd, idcJpegQuality, false, kMinJpegQuality, kMaxJpegQuality));
            // Replaces the whole of SaveFlag, not just one bit, so nothing else stored in that
            // field survives a confirmed save.
            s.SaveFlag = isDlgButtonChecked(hwnd, idcNoPreviewImage) == BST_CHECKED ? kSaveFlagNoPreview : 0;
            return 1;
        }
        return 0;
    }
};

constexpr uint16_t kPreviewBit = kViewOpenPreview;

// Posted by the preview's worker when the picture of the current file is ready.
constexpr unsigned kPreviewReady = WM_USER + 1;

// Follows the selection while the preview bit is set: showCurrent requests a picture, the worker
// posts kPreviewReady, and onUserMessage collects the result and fills the box.
struct PreviewPane : DialogObject {
    explicit PreviewPane(AppSettings& s) : settings(s) {}
    AppSettings& settings;
    ImageBox box;
    BackgroundPreview preview{loadPreviewPicture};
    // Empties the box first, so the former file's picture is not shown under a new name during
    // loading. With no existing file selected, the request is cancelled instead of replaced.
    void showCurrent()
    {
        char buf[4096];
        fileDialogCurrentPath(hwnd, buf, sizeof buf);
        box.clearImageBox();  // until the picture of this file is ready
        if (buf[0] && fileExists(buf))
            preview.request(buf, hwnd, kPreviewReady);
        else
            preview.cancel();
    }
    int onUserMessage(unsigned message, WParam, LParam) override
    {
        if (message != kPreviewReady) return 0;
        Image32 picture;
        bool shown = false;
        // A message may still be queued when the selection has changed; take then refuses and the
        // box is left as it is.
        if (!preview.take(picture, shown)) return 1;  // one the user has moved past
        if (shown)
            box.showPicture(picture);
        else
            box.clearImageBox();
        return 1;
    }
    // Requests no picture yet; the first one waits for a selection change or a click on the box.
    int onInitDialog(LResult* result) override
    {
        box.attachImageBox(hwnd, idcPreviewImage);
        checkDlgButton(hwnd, idcPreviewShown,
                       (settings.ViewFlag & kPreviewBit) ? BST_CHECKED : BST_UNCHECKED);
        *result = 0;
        return 1;
    }
    int onCommand(int id, int code, WindowHandle) override
    {
        if (id != idcPreviewShown || code != BN_CLICKED) return 0;
        AppSettings& s = settings;
        // Flips only the preview bit, leaving the rest of ViewFlag alone, and does so at once:
        // unlike the save options, the choice stays even if the dialog is then cancelled.
        s.ViewFlag ^= kPreviewBit;
        // The automatic check box has already toggled itself; setting it from the bit keeps the
        // setting in charge should the two ever differ.
        checkDlgButton(hwnd, idcPreviewShown, (s.ViewFlag & kPreviewBit) ? BST_CHECKED : BST_UNCHECKED);
        if (s.ViewFlag & kPreviewBit) {
            showCurrent();
        } else {
            // Cancelled before clearing, so that a picture still being loaded does not fill the
            // box after the preview was switched off.
            preview.cancel();
            box.clearImageBox();
        }
        return 1;
    }
    int onNotify(int, NotifyHeader* h, LResult*) override
    {
        if (!h) return 0;
        if (h->code == CDN_INITDONE) {
            centreInWorkArea(getParent(hwnd));
            return 1;
        }
        if (h->code == CDN_SELCHANGE) {
            // With the preview off, selection changes cost no loading.
            if (settings.ViewFlag & kPreviewBit) showCurrent();
            return 1;
        }
        return 0;
    }
};

// Shared body of both dialogs. The result is false when no name was confirmed, and path is then
// left untouched; path may be null.
bool runWithPane(bool save, DialogObject* pane, int paneTemplate, WindowHandle owner,
                 const std::string& filterTabs, const char* defExt, const std::string& initialFolder,
                 const std::string& proposed, std::string* path)
{
    // Must precede the dialog call, which refers to the pane by template number only.
    registerFilePaneTemplates();
    std::string filter = filterFromTabs(filterTabs);
    FileDialogParams prm;
    prm.owner = owner;
    // prm holds bare pointers, so filter and the caller's strings have to stay alive and unchanged
    // until the dialog returns.
    prm.filter = filter.c_str();
    prm.defaultExtension = defExt;
    if (!initialFolder.empty()) prm.initialDir = initialFolder.c_str();
    if (!proposed.empty()) prm.initialFile = proposed.c_str();
    prm.flags =
        OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    prm.paneTemplate = paneTemplate;
    prm.paneProc = commonDialogProc;
    // Passed as a DialogObject pointer, the type through which the common dialog procedure reaches
    // the pane's handlers.
    prm.paneParam = reinterpret_cast<LParam>(pane);
    std::vector<char> buf(4096);
    bool ok = save ? getSaveFileName(&prm, buf.data(), static_cast<int>(buf.size()))
                   : getOpenFileName(&prm, buf.data(), static_cast<int>(buf.size()));
    // The native pane was destroyed with the dialog, so the object must not keep its handle.
    pane->hwnd = nullptr;
    if (ok && path) *path = buf.data();
    return ok;
}

}  // namespace

// Looks each number up first, so repeated calls register nothing twice. The templates are passed
// by address and therefore have to be static data.
void registerFilePaneTemplates()
{
    if (!findDialogTemplate(kSaveOptionsPaneTemplate)) registerDialogTemplate(&kSavePane);
    if (!findDialogTemplate(kPreviewPaneTemplate)) registerDialogTemplate(&kPreviewPane);
}

bool saveFileWithOptions(WindowHandle owner, AppSettings& settings, const std::string& filterTabs,
                         const char* defaultExtension, const std::string& initialFolder,
                         const std::string& proposedPath, std::string* path)
{
    // A local object is enough because runWithPane returns only after the dialog has closed.
    SavePane pane(settings);
    return runWithPane(true, &pane, kSaveOptionsPaneTemplate, owner, filterTabs, defaultExtension,
                       initialFolder, proposedPath, path);
}

bool openFileWithPreview(WindowHandle owner, AppSettings& settings, const std::string& filterTabs,
                         const char* defaultExtension, const std::string& initialFolder, std::string* path)
{
    PreviewPane pane(settings);
    // The empty string stands for no proposed name, so the dialog's initial file is not set.
    return runWithPane(false, &pane, kPreviewPaneTemplate, owner, filterTabs, defaultExtension, initialFolder,
                       std::string(), path);
}
