#include "app/animation_output_dialogs.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "anim/anim_frames.h"
#include "app/dialog_fields.h"
#include "app/dialog_ids.h"
#include "app/output_options_dialog.h"
#include "app/progress_dialog.h"
#include "app/strings.h"
#include "core/document.h"
#include "formats/document_io.h"
#include "platform/common_dialogs.h"
#include "platform/controls.h"
#include "settings/app_settings.h"
#include "settings/text_utils.h"
#include "toolkit/dialog_helpers.h"
#include "toolkit/drawn_controls.h"

namespace {

constexpr const char* kGifFilter = "GIF(*.gif)\t*.gif";
constexpr const char* kFolderTitle = "出力ﾌｫﾙﾀﾞ";
constexpr const char* kNoFolderText = "指定したﾌｫﾙﾀﾞが存在しません";
constexpr int kSequenceTypeString = 20067;
// The position in this table is the value kept in GIF_shift: entry n is 256 >> n, so entry 3 is
// "32". Reordering the entries would change what stored settings mean.
const char* const kColourCounts[] = {"256", "128", "64", "32", "16", "8", "4", "2"};
// The position is the value kept in Succ_Format, whose reader clamps it to 0..2; a further format
// needs a wider clamp there too.
const char* const kSequenceFormats[] = {"BMP(8BIT)", "PNG(8BIT)", "PNG(32BIT)"};
constexpr auto kAfterOutputPause = std::chrono::milliseconds(100);

void fileNameWarning(const char* text, const char* caption)
{
    // There is no owner window here, so MB_TASKMODAL is what blocks the thread's other windows,
    // and MB_TOPMOST keeps the box from opening behind the dialog.
    messageBox(nullptr, text, caption, MB_OK | MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST);
}

class GifOutputDialog : public OutputOptionsDialog {
public:
    GifOutputDialog(const Document& doc, AppSettings& s)
        : OutputOptionsDialog(doc, s, kGifScaleField, kGifSizeText)
    {
    }
    int onInitDialog(LResult* result) override
    {
        // The clamped values are shown, not the raw ones: a stored fps of 0 appears as 1.
        const GifOutputSettings g = gifOutputSettingsFrom(settings_);
        ink_.attachColourButton(hwnd, kGifInkButton, g.ink);
        paper_.attachColourButton(hwnd, kGifPaperButton, g.paper);
        setDlgItemInt(hwnd, kGifFpsField, g.fps, false);
        // 1050 is the spin button beside the fps field in the template, 1051 the one beside the
        // scale field.
        setSpinRange(hwnd, 1050, 1, 60);
        setDlgItemInt(hwnd, kGifScaleField, g.scale, false);
        setSpinRange(hwnd, 1051, 1, 100);
        fillCombo(hwnd, kGifColoursCombo, kColourCounts, g.shift);
        // Must follow the filling of the scale field, since the size is worked out from that field
        // and not from the settings.
        showOutputSize();
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override
    {
        // The item is offered to the ink button first and to the paper button if that one
        // declines; 0 reports it as not drawn.
        return (ink_.drawColourButton(item) || paper_.drawColourButton(item)) ? 1 : 0;
    }

private:
    int onField(int id, int code) override
    {
        if (id != kGifInkButton && id != kGifPaperButton) return 0;
        if (code == BN_CLICKED) pickButtonColour(hwnd, id == kGifInkButton ? ink_ : paper_);
        return 1;
    }
    bool store() override
    {
        settings_.GIF_fps = static_cast<int16_t>(getIntField(hwnd, kGifFpsField, false, 1, 60));
        settings_.GIF_scale = static_cast<int16_t>(getIntField(hwnd, kGifScaleField, false, 1, 100));
        settings_.GIF_shift = static_cast<int16_t>(comboSelection(hwnd, kGifColoursCombo));
        settings_.GIF_color = ink_.colour() & 0xFFFFFF;
        settings_.GIF_bkcol = paper_.colour() & 0xFFFFFF;
        return true;
    }

    ColourButton ink_, paper_;
};

class SequenceOutputDialog : public OutputOptionsDialog {
public:
    SequenceOutputDialog(const Document& doc, AppSettings& s)
        : OutputOptionsDialog(doc, s, kSeqScaleField, kSeqSizeText)
    {
    }
    int onInitDialog(LResult* result) override
    {
        const SequenceOutputSettings q = sequenceOutputSettingsFrom(settings_);
        setDlgItemText(hwnd, kSeqFolderField, q.dir.c_str());
        setDlgItemText(hwnd, kSeqPrefixField, q.prefix.c_str());
        setDlgItemText(hwnd, kSeqFirstField, std::to_string(q.firstNumber).c_str());
        // The arrows stop at 10000000, while store() reads a typed number with the higher limit
        // INT_MAX.
        setSpinRange(hwnd, 1050, 0, 10000000);
        setDlgItemInt(hwnd, kSeqDigitsField, q.digits, false);
        setSpinRange(hwnd, 1051, 0, 8);
        fillCombo(hwnd, kSeqFormatCombo, kSequenceFormats, q.format);
        fillComboList(hwnd, kSeqTypeCombo, loadString(kSequenceTypeString), q.type);
        setDlgItemInt(hwnd, kSeqScaleField, q.scale, false);
        setSpinRange(hwnd, 1052, 1, 100);
        showOutputSize();
        *result = 1;
        return 1;
    }

private:
    int onField(int id, int code) override
    {
        if (id != kSeqBrowseButton) return 0;
        if (code == BN_CLICKED) chooseFolder();
        return 1;
    }

    // The folder chooser, starting at the folder in the field.
    void chooseFolder()
    {
        const std::string start = getTextField(hwnd, kSeqFolderField, 4096);
        std::vector<char> chosen(4096);
        if (!browseForFolder(hwnd, kFolderTitle, start.c_str(), chosen.data(),
                             static_cast<int>(chosen.size())))
            return;
        // Changes the field alone; Succ_Dir follows in store(), once the folder has been checked.
        setDlgItemText(hwnd, kSeqFolderField, stripDriveRootBackslash(chosen.data()).c_str());
    }

    // The checks come before the first assignment, so a refused folder or prefix leaves the
    // settings wholly as they were.
    bool store() override
    {
        const std::string folder = getTextField(hwnd, kSeqFolderField, 4096);
        // An empty folder keeps the dialog open without a message; a folder that does not exist
        // gets one below.
        if (folder.empty()) return false;
        std::error_code ec;
        // This form of is_directory() reports a failure as false instead of throwing, so a folder
        // that cannot be examined is treated like a missing one.
        if (!std::filesystem::is_directory(std::filesystem::u8path(folder), ec)) {
            warn(kNoFolderText);
            return false;
        }
        const std::string prefix = getTextField(hwnd, kSeqPrefixField, 256);
        if (!checkFileName(prefix, fileNameWarning)) return false;
        settings_.Succ_Dir = folder;
        settings_.Succ_FileName = prefix;
        settings_.Succ_TopNo = getIntField(hwnd, kSeqFirstField, false, 0, INT_MAX);
        settings_.Succ_Dig = static_cast<int16_t>(getIntField(hwnd, kSeqDigitsField, false, 0, 8));
        settings_.Succ_Format = static_cast<int16_t>(comboSelection(hwnd, kSeqFormatCombo));
        settings_.Succ_Type = static_cast<int16_t>(comboSelection(hwnd, kSeqTypeCombo));
        settings_.Succ_Scale = static_cast<int16_t>(getIntField(hwnd, kSeqScaleField, false, 1, 100));
        return true;
    }
};

// Runs an output under the progress dialog with the range of the layer count, then pauses.
void runOutput(WindowHandle owner, const Document& doc,
               const std::function<bool(const std::function<void()>&, const std::atomic<bool>&)>& output)
{
    // The flag is shared by the progress window and the writer and lives on this stack frame, so
    // runProgressJob() must not return while the job still runs.
    std::atomic<bool> cancel{false};
    runProgressJob(
        owner,
        [&](SaveProgress& progress) {
            progress.setRange(doc.layerCount());
            // The writer's result goes to the progress job and no further: this function returns
            // nothing, so the commands do not learn whether the output succeeded.
            return output([&progress] { progress.step(); }, cancel);
        },
        &cancel);
    // Blocks the calling thread, after a success, a failure and a cancel alike.
    std::this_thread::sleep_for(kAfterOutputPause);
}

}  // namespace

GifOutputSettings gifOutputSettingsFrom(const AppSettings& s)
{
    GifOutputSettings g;
    // The type is spelled out because std::clamp needs one type for the value and both limits, and
    // the settings field need not be an int.
    g.fps = std::clamp<int>(s.GIF_fps, 1, 60);
    g.scale = std::clamp<int>(s.GIF_scale, 1, 100);
    // The upper limit is the last entry of kColourCounts: a stored 9 becomes 7, which is 256 >> 7
    // = 2 colours.
    g.shift = std::clamp<int>(s.GIF_shift, 0, 7);
    g.ink = s.GIF_color & 0xFFFFFF;
    g.paper = s.GIF_bkcol & 0xFFFFFF;
    return g;
}

SequenceOutputSettings sequenceOutputSettingsFrom(const AppSettings& s)
{
    SequenceOutputSettings q;
    // Folder and prefix are passed on as stored. Their checks are in the dialog's store(), so
    // values that came into the settings another way are not checked here.
    q.dir = s.Succ_Dir;
    q.prefix = s.Succ_FileName;
    // A negative start becomes 0; there is no upper limit.
    q.firstNumber = std::max<int32_t>(0, s.Succ_TopNo);
    q.digits = std::clamp<int>(s.Succ_Dig, 0, 8);
    q.format = std::clamp<int>(s.Succ_Format, 0, 2);
    q.type = std::clamp<int>(s.Succ_Type, 0, 3);
    q.scale = std::clamp<int>(s.Succ_Scale, 1, 100);
    // Not a field of the dialog: it is the general image background, which the clipboard copy of
    // the whole picture uses too.
    q.imageBkCol = s.ImageBkCol & 0xFFFFFF;
    return q;
}

bool editGifOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings)
{
    GifOutputDialog d(doc, settings);
    // A result other than 1, such as the 0 of Cancel, counts as not confirmed.
    return runModalDialog(&d, dlgAnimatedGifOutput, owner) == 1;
}

bool editSequenceOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings)
{
    SequenceOutputDialog d(doc, settings);
    return runModalDialog(&d, dlgSequenceOutput, owner) == 1;
}

void animatedGifCommand(WindowHandle owner, const Document& doc, AppSettings& settings,
                        const std::string& documentPath)
{
    // A GIF without an image is one no reader opens.
    if (!hasFrameLayer(doc)) {
        warn(appString(kStrNoFrames));
        return;
    }
    if (!editGifOutputSettings(owner, doc, settings)) return;
    std::string path;
    if (!saveFileDialog(owner, kGifFilter, "gif", nameBesideDocument(documentPath, "gif"), true, &path) ||
        path.empty())
        return;
    const GifOutputSettings g = gifOutputSettingsFrom(settings);
    runOutput(owner, doc, [&](const std::function<void()>& step, const std::atomic<bool>& cancel) {
        return writeAnimatedGif(path, doc, g, step, &cancel);
    });
}

void sequenceOutputCommand(WindowHandle owner, const Document& doc, AppSettings& settings)
{
    if (!editSequenceOutputSettings(owner, doc, settings)) return;
    const SequenceOutputSettings q = sequenceOutputSettingsFrom(settings);
    runOutput(owner, doc, [&](const std::function<void()>& step, const std::atomic<bool>& cancel) {
        return writeLayerSequence(doc, q, step, nullptr, &cancel);
    });
}
