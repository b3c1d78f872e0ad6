/*
 * Lets the user pick line-art and hint layers, computes the flat colours under a cancellable
 * progress dialog and applies them to the document. A menu command enters through
 * runColourCommand; the dialog edits a choice held by runColorize, which then passes it to
 * prepareColorize and, only if that finishes, to applyColorize. The two draw-type commands take a
 * shorter path: they just set the type and refresh the control window. The templates must be
 * registered before the dialogs are run.
 */
#include "app/colorize_dialog.h"

#include <algorithm>
#include <atomic>

#include "app/app_core.h"
#include "app/app_state.h"
#include "app/command_ids.h"
#include "app/dialog_controls.h"
#include "app/dialog_ids.h"
#include "app/main_window.h"
#include "app/progress_dialog.h"
#include "core/text_codec.h"
#include "formats/document_io.h"
#include "platform/common_dialogs.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/window_object.h"

namespace {

using namespace dialog_template;

enum ColorizeControl : int {
    idcGap = 1000,
    idcGapSpin = 1050,
    idcBorderNone = 1250,
    idcLineLayers = 1300,
    idcHintLayers = 1301,
};

// There is no LBS_SORT here: the lists must keep the order of insertion, because an item's index
// is used as its layer index.
constexpr uint32_t kLayerList = LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int kProgressSteps = 100;
// Progress arrives in thousandths and the bar has 100 steps, so one step is worth 10.
constexpr int kPermillePerStep = 1000 / kProgressSteps;
constexpr const char* kCaption = "ヒントから塗り分け";

const DialogControl kColorize[] = {
    label("線画ﾚｲﾔ", 8, 8, 110),
    DialogControl{"LISTBOX", "", idcLineLayers, 8, 20, 110, 100, kLayerList, 0, false},
    label("ﾋﾝﾄﾚｲﾔ (ﾚｲﾔの色で塗ります)", 126, 8, 120),
    DialogControl{"LISTBOX", "", idcHintLayers, 126, 20, 110, 100, kLayerList, 0, false},
    label("隙間閉じ", 8, 130, 40),
    edit(idcGap, 52, 128, 30),
    spin(idcGapSpin, 82, 128),
    label("[0-20] ﾋﾟｸｾﾙ", 96, 130, 80),
    checkBox("ﾋﾝﾄのない画像の端の領域は塗らない", idcBorderNone, 8, 146, 228),
    button("実行", IDOK, 118, 164, 56, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 180, 164, 56),
};

const DialogControl kColorizeProgress[] = {
    DialogControl{"msctls_progress32", "", idcProgressBar, 8, 8, 170, 12, 0, 0, false},
    button("中止", IDCANCEL, 65, 26, 56),
};

// The options and layers of one run: the dialog shows the defaults and stores the choice on OK.
class ColorizeDialog : public DialogObject {
public:
    // Keeps references only, so the document, layers and options must outlive the dialog;
    // runColorize holds the latter two as locals across the modal call.
    ColorizeDialog(const Document& doc, ColorizeLayers& layers, ColorizeOptions& options)
        : doc_(doc), layers_(layers), options_(options)
    {
    }
    // Both lists receive every layer in document order, then the preset choice is marked; the
    // marking has to follow the filling, since it addresses items by index.
    int onInitDialog(LResult* result) override
    {
        for (int id : {idcLineLayers, idcHintLayers})
            for (int i = 0; i < doc_.layerCount(); ++i) {
                const std::string name = cp932ToUtf8(doc_.layerAt(i)->name);
                sendDlgItemMessage(hwnd, id, LB_ADDSTRING, 0, reinterpret_cast<LParam>(name.c_str()));
            }
        select(idcLineLayers, layers_.lines);
        select(idcHintLayers, layers_.hints);
        setDlgItemInt(hwnd, idcGap, unsigned(options_.gap), false);
        setSpinRange(hwnd, idcGapSpin, 0, kMaxColorizeGap);
        checkDlgButton(hwnd, idcBorderNone, options_.borderIsNone ? BST_CHECKED : BST_UNCHECKED);
        *result = 1;
        return 1;
    }
    // Cancel leaves the caller's layers and options as they were. OK checks the choice first and
    // writes it back only if it is usable.
    int onCommand(int id, int, WindowHandle) override
    {
        if (id == IDCANCEL) {
            endDialog(this, 0);
            return 1;
        }
        if (id != IDOK) return 0;
        const ColorizeLayers chosen{selected(idcLineLayers), selected(idcHintLayers)};
        const std::string problem = colorizeChoiceProblem(chosen);
        if (!problem.empty()) {
            messageBox(hwnd, problem.c_str(), kCaption, MB_OK | MB_ICONWARNING);
            // The dialog stays open after the warning, with the selection intact, so the user can
            // correct it.
            return 1;
        }
        layers_ = chosen;
        options_.gap = getIntField(hwnd, idcGap, false, 0, kMaxColorizeGap);
        options_.borderIsNone = isDlgButtonChecked(hwnd, idcBorderNone) == BST_CHECKED;
        endDialog(this, 1);
        return 1;
    }

private:
    void select(int id, const std::vector<int>& layers)
    {
        for (int i : layers) sendDlgItemMessage(hwnd, id, LB_SETSEL, 1, LParam(i));
    }
    std::vector<int> selected(int id) const
    {
        std::vector<int> out;
        // LB_GETSEL answers with a positive number for a selected item, 0 for an unselected one
        // and a negative one on error, so only values above 0 count. The result is in ascending
        // order.
        for (int i = 0; i < doc_.layerCount(); ++i)
            if (sendDlgItemMessage(hwnd, id, LB_GETSEL, WParam(i), 0) > 0) out.push_back(i);
        return out;
    }

    const Document& doc_;
    ColorizeLayers& layers_;
    ColorizeOptions& options_;
};

void runColorize(AppState& app, WindowHandle owner)
{
    // Done before the layers are read, so a floating selection is already part of them. It stays
    // put down even if the dialog is then cancelled.
    finishAreaOperation();
    Document& doc = app.document;
    ColorizeLayers layers = defaultColorizeLayers(doc);
    ColorizeOptions options;
    ColorizeDialog dialog(doc, layers, options);
    if (runModalDialog(&dialog, dlgColorize, owner) != 1) return;
    std::atomic<bool> cancel{false};
    std::vector<DensityPlane> flats;
    // Starting as Cancelled means that nothing is applied unless the job itself reports Done.
    ColorizeStatus status = ColorizeStatus::Cancelled;
    runProgressJob(
        owner,
        [&](SaveProgress& progress) {
            progress.setRange(kProgressSteps);
            int shown = 0;
            status = prepareColorize(doc, layers, options, flats, [&](int permille) {
                // The bar can only be advanced one step at a time, so this catches up with the
                // reported value: with 3 steps shown, 57 permille gives 57 / 10 = 5 and adds two.
                // A repeated or lower value adds none.
                for (; shown < permille / kPermillePerStep; ++shown) progress.step();
                // Cancelling is cooperative: the flag set through the progress dialog is looked at
                // only when progress is reported.
                return !cancel.load();
            });
            return status == ColorizeStatus::Done;
        },
        &cancel, dlgColorizeProgress);
    // Only a memory shortage gets a message; a cancelled run ends silently at the next test.
    if (status == ColorizeStatus::OutOfMemory)
        messageBox(owner, "メモリが不足しているため塗り分けられませんでした", kCaption,
                   MB_OK | MB_ICONWARNING);
    if (status != ColorizeStatus::Done) return;
    applyColorize(doc, layers, flats);  // the document tells the views
    app.documentIdle();
}

// The draw type of the control window's bar, as a click on it sets it.
void chooseDrawType(AppState& app, int32_t drawType)
{
    // The canvas input and the settings each hold the draw type, so both are set together to keep
    // them in agreement. The hook may still be empty, hence the test.
    app.input.drawType = drawType;
    app.settings.DrawType = drawType;
    if (app.hooks.controlWindow) app.hooks.controlWindow();
}

}  // namespace

void registerColorizeResources()
{
    // Static because registration takes the address of each template, which therefore stays valid
    // after this function returns.
    static const DialogTemplate templates[] = {
        makeTemplate(dlgColorize, kCaption, 244, 186, kColorize, countOf(kColorize)),
        makeTemplate(dlgColorizeProgress, "処理中...", 186, 46, kColorizeProgress, countOf(kColorizeProgress),
                     DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION),
    };
    for (const DialogTemplate& t : templates) registerDialogTemplate(&t);
}

// The checks run in order and the first failure is the one reported, so an empty choice is named
// before an overlap.
std::string colorizeChoiceProblem(const ColorizeLayers& layers)
{
    if (layers.lines.empty()) return "線画ﾚｲﾔを選んでください";
    if (layers.hints.empty()) return "ﾋﾝﾄﾚｲﾔを選んでください";
    if (layers.hints.size() > kMaxHints) return "ﾋﾝﾄﾚｲﾔが多すぎます";
    // A layer cannot serve both roles: lines {0, 2} with hints {1, 2} is refused because of layer
    // 2.
    for (int i : layers.hints)
        if (std::find(layers.lines.begin(), layers.lines.end(), i) != layers.lines.end())
            return "同じﾚｲﾔを線画とﾋﾝﾄの両方には選べません";
    return {};
}

bool runColourCommand(AppState& app, int id)
{
    switch (id) {
        case cmdColorize:
            runColorize(app, mainWindow().hwnd);
            return true;
        case cmdDrawEnclose:
            chooseDrawType(app, drawEnclose);
            return true;
        case cmdDrawLasso:
            chooseDrawType(app, drawLasso);
            return true;
        default:
            return false;
    }
}
