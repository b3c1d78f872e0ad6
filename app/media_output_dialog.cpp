/*
 * Lets the user choose format, frame range and quality for an animation file, then writes it
 * behind a progress window. mediaOutputCommand drives it all: dialog, file name, encoding,
 * message. The dialog stores its choices in AppSettings and the frame range in a separate object
 * owned by the command. mediaOutputSettingsFrom turns both into the encoder's settings with
 * clamped values, and serves the dialog's start values as well as the output itself.
 */
#include "app/media_output_dialog.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/dialog_ids.h"
#include "app/output_options_dialog.h"
#include "app/progress_dialog.h"
#include "app/strings.h"
#include "formats/document_io.h"
#include "media/anim_export.h"
#include "settings/text_utils.h"
#include "toolkit/drawn_controls.h"

namespace {

// This list and the next two are indexed by the AnimFormat value, as is quality_ in the dialog. A
// new format needs an entry in each list at the same position and a higher kFormatCount.
const char* const kFormatNames[] = {"APNG", "WebP", "MP4 (H.264)", "WebM (VP9)"};
const char* const kExtensions[] = {"png", "webp", "mp4", "webm"};
const int kFilters[] = {kStrApngFilter, kStrWebPFilter, kStrMp4Filter, kStrWebMFilter};
constexpr int kFormatCount = 4;
// The scales run in opposite directions: a higher WebP quality gives a better picture, while a
// lower CRF does. The notes beside the field say which applies.
constexpr const char* kWebPQualityNote = "[0-100] (大きいほど高画質)";
constexpr const char* kH264QualityNote = "[0-51] (CRF、小さいほど高画質)";
constexpr const char* kVp9QualityNote = "[0-63] (CRF、小さいほど高画質)";
constexpr const char* kLosslessNote = "(劣化なし)";
constexpr auto kAfterOutputPause = std::chrono::milliseconds(100);

bool isVideo(AnimFormat f)
{
    return f == AnimFormat::Mp4 || f == AnimFormat::WebM;
}

// The dialog for the output options. It keeps references to the caller's document, settings and
// range, so these must outlive it. Edits stay in the controls and in quality_ until store writes
// them back.
class MediaOutputDialog : public OutputOptionsDialog {
public:
    MediaOutputDialog(const Document& doc, AppSettings& s, MediaFrameRange& range)
        : OutputOptionsDialog(doc, s, kMediaScaleField, kMediaSizeText),
          range_(range),
          frames_(int(animFrameList(doc).size()))
    {
    }
    int onInitDialog(LResult* result) override
    {
        const AnimOutputSettings a = mediaOutputSettingsFrom(settings_, range_);
        format_ = a.format;
        // Each format with a quality has its own slot, so changing the format does not lose the
        // values of the others. The APNG slot stays 0 and is not shown.
        quality_[int(AnimFormat::WebP)] = settings_.Anim_Quality;
        quality_[int(AnimFormat::Mp4)] = settings_.Anim_CRF264;
        quality_[int(AnimFormat::WebM)] = settings_.Anim_CRFVP9;
        fillCombo(hwnd, kMediaFormatCombo, kFormatNames, int(format_));
        ink_.attachColourButton(hwnd, kMediaInkButton, a.ink);
        paper_.attachColourButton(hwnd, kMediaPaperButton, a.paper);
        setDlgItemInt(hwnd, kMediaFpsField, a.fps, false);
        setSpinRange(hwnd, kMediaFpsSpin, 1, 60);
        setDlgItemInt(hwnd, kMediaScaleField, a.scale, false);
        setSpinRange(hwnd, kMediaScaleSpin, 1, 100);
        // A last frame of 0 or less means up to the end, and one beyond the end is cut. With 24
        // frames, 0 and 30 both become 24, while 10 stays.
        const int last = range_.last <= 0 ? frames_ : std::min(range_.last, frames_);
        // Raising the upper limit to at least 1 keeps the clamp valid for an empty frame list,
        // since std::clamp needs its low bound not above its high one.
        setDlgItemInt(hwnd, kMediaFirstField, std::clamp(range_.first, 1, std::max(frames_, 1)), false);
        setSpinRange(hwnd, kMediaFirstSpin, 1, std::max(frames_, 1));
        setDlgItemInt(hwnd, kMediaLastField, std::max(last, 1), false);
        setSpinRange(hwnd, kMediaLastSpin, 1, std::max(frames_, 1));
        const std::string count = "/ " + std::to_string(frames_) + "ﾌﾚｰﾑ";
        setDlgItemText(hwnd, kMediaFrameCountText, count.c_str());
        checkDlgButton(hwnd, kMediaAlphaCheck, settings_.Anim_Alpha ? 1 : 0);
        checkDlgButton(hwnd, kMediaLosslessCheck, settings_.Anim_Lossless ? 1 : 0);
        checkDlgButton(hwnd, kMediaLoopCheck, settings_.Anim_Loop ? 1 : 0);
        showOutputSize();
        // Must follow the check boxes, because hasQuality reads the lossless box. It also fills in
        // the quality field, which has not been set until now.
        showFormat();
        *result = 1;
        return 1;
    }
    int onDrawItem(DrawItemStruct* item) override
    {
        // Each button is offered the item in turn; the paper button is asked only if the ink
        // button did not draw it.
        return (ink_.drawColourButton(item) || paper_.drawColourButton(item)) ? 1 : 0;
    }

private:
    int onField(int id, int code) override
    {
        if (id == kMediaInkButton || id == kMediaPaperButton) {
            if (code == BN_CLICKED) pickButtonColour(hwnd, id == kMediaInkButton ? ink_ : paper_);
            return 1;
        }
        if (id == kMediaFormatCombo && code == CBN_SELCHANGE) {
            // The field still holds the old format's number, so it is kept before format_ changes.
            // Otherwise a WebP quality of 80 would be read as the value of the newly chosen MP4.
            keepQuality();
            // The clamp also covers a combo box without a selection: -1 becomes 0, the first
            // format.
            format_ = AnimFormat(std::clamp(comboSelection(hwnd, kMediaFormatCombo), 0, kFormatCount - 1));
            showFormat();
            return 1;
        }
        if (id == kMediaLosslessCheck && code == BN_CLICKED) {
            showFormat();
            return 1;
        }
        return 0;
    }

    // Video has a quality value at all times, WebP only while its lossless box is clear, and APNG
    // never.
    bool hasQuality() const
    {
        return isVideo(format_) ||
               (format_ == AnimFormat::WebP && !isDlgButtonChecked(hwnd, kMediaLosslessCheck));
    }
    // Meant for formats with a quality scale; both callers leave out APNG before asking.
    int maxQuality() const { return format_ == AnimFormat::WebP ? 100 : animMaxCrf(format_); }

    // The quality field into the value of the format on show.
    void keepQuality()
    {
        if (format_ != AnimFormat::Apng)
            quality_[int(format_)] = getIntField(hwnd, kMediaQualityField, false, 0, maxQuality());
    }

    // The fields that apply to the format are enabled, the quality shows the format's own scale.
    void showFormat()
    {
        // True for APNG and WebP, the two formats here for which transparency and looping can be
        // set.
        const bool still = !isVideo(format_);
        enableWindow(getDlgItem(hwnd, kMediaAlphaCheck), still);
        enableWindow(getDlgItem(hwnd, kMediaLoopCheck), still);
        enableWindow(getDlgItem(hwnd, kMediaLosslessCheck), format_ == AnimFormat::WebP);
        const bool quality = hasQuality();
        enableWindow(getDlgItem(hwnd, kMediaQualityField), quality);
        enableWindow(getDlgItem(hwnd, kMediaQualitySpin), quality);
        if (format_ != AnimFormat::Apng) {
            setDlgItemInt(hwnd, kMediaQualityField, quality_[int(format_)], false);
            // The range follows the format, so the spin button stops at 100 for WebP and at the
            // CRF limit for video.
            setSpinRange(hwnd, kMediaQualitySpin, 0, maxQuality());
        } else {
            setDlgItemText(hwnd, kMediaQualityField, "");
        }
        // Video formats are tested first, so the quality flag only has to separate lossy WebP from
        // the rest. Lossless WebP and APNG share the last note.
        const char* note = format_ == AnimFormat::Mp4    ? kH264QualityNote
                           : format_ == AnimFormat::WebM ? kVp9QualityNote
                           : quality                     ? kWebPQualityNote
                                                         : kLosslessNote;
        setDlgItemText(hwnd, kMediaQualityNote, note);
    }

    // Writes all controls back to the settings, including those greyed for the current format, so
    // their values are there when another format is chosen later.
    bool store() override
    {
        // The number on show may have been typed since the last format change; without this step
        // the old slot value would be saved.
        keepQuality();
        settings_.Anim_Format = static_cast<int16_t>(format_);
        settings_.GIF_fps = static_cast<int16_t>(getIntField(hwnd, kMediaFpsField, false, 1, 60));
        settings_.GIF_scale = static_cast<int16_t>(getIntField(hwnd, kMediaScaleField, false, 1, 100));
        // Only the low 24 bits, the colour itself, are stored.
        settings_.GIF_color = ink_.colour() & 0xFFFFFF;
        settings_.GIF_bkcol = paper_.colour() & 0xFFFFFF;
        settings_.Anim_Alpha = isDlgButtonChecked(hwnd, kMediaAlphaCheck) ? 1 : 0;
        settings_.Anim_Lossless = isDlgButtonChecked(hwnd, kMediaLosslessCheck) ? 1 : 0;
        settings_.Anim_Loop = isDlgButtonChecked(hwnd, kMediaLoopCheck) ? 1 : 0;
        settings_.Anim_Quality = static_cast<int16_t>(quality_[int(AnimFormat::WebP)]);
        settings_.Anim_CRF264 = static_cast<int16_t>(quality_[int(AnimFormat::Mp4)]);
        settings_.Anim_CRFVP9 = static_cast<int16_t>(quality_[int(AnimFormat::WebM)]);
        const int top = std::max(frames_, 1);
        const int first = getIntField(hwnd, kMediaFirstField, false, 1, top);
        const int last = getIntField(hwnd, kMediaLastField, false, 1, top);
        // A reversed range is put in order instead of refused: first 20 and last 5 are stored as 5
        // to 20.
        range_.first = std::min(first, last);
        range_.last = std::max(first, last);
        return true;
    }

    // Belongs to the caller and is written only by store, so a dialog closed without storing
    // leaves it unchanged.
    MediaFrameRange& range_;
    int frames_;
    AnimFormat format_ = AnimFormat::Apng;
    // Indexed by AnimFormat; holds the WebP quality and the two CRF values side by side.
    int quality_[kFormatCount] = {};
    ColourButton ink_, paper_;
};

}  // namespace

// Clamps every number on the way, so a damaged or hand-edited settings file cannot pass an
// out-of-range value to the encoder: 0 fps becomes 1 and 500 becomes 60. The frame range is passed
// through as it is.
AnimOutputSettings mediaOutputSettingsFrom(const AppSettings& s, const MediaFrameRange& range)
{
    AnimOutputSettings a;
    a.format = AnimFormat(std::clamp<int>(s.Anim_Format, 0, kFormatCount - 1));
    a.fps = std::clamp<int>(s.GIF_fps, 1, 60);
    a.scale = std::clamp<int>(s.GIF_scale, 1, 100);
    a.ink = s.GIF_color & 0xFFFFFF;
    a.paper = s.GIF_bkcol & 0xFFFFFF;
    a.transparent = s.Anim_Alpha != 0;
    a.lossless = s.Anim_Lossless != 0;
    a.quality = std::clamp<int>(s.Anim_Quality, 0, 100);
    // The two codecs have separate stored values and limits. Formats other than WebM get the H.264
    // value.
    a.crf = a.format == AnimFormat::WebM ? std::clamp<int>(s.Anim_CRFVP9, 0, kMaxCrfVp9)
                                         : std::clamp<int>(s.Anim_CRF264, 0, kMaxCrfH264);
    // A count of 0 plays stands for endless looping, 1 for a single run.
    a.plays = s.Anim_Loop ? 0 : 1;
    a.firstFrame = range.first;
    a.lastFrame = range.last;
    return a;
}

bool editMediaOutputSettings(WindowHandle owner, const Document& doc, AppSettings& settings,
                             MediaFrameRange& range)
{
    MediaOutputDialog d(doc, settings, range);
    return runModalDialog(&d, dlgMediaOutput, owner) == 1;
}

// Statuses without a text of their own, Done among them, give an empty string and not null, so the
// caller can test the first character directly.
const char* mediaOutputMessage(AnimStatus status)
{
    switch (status) {
        case AnimStatus::NoFrames:
            return appString(kStrNoFrames);
        case AnimStatus::OutOfMemory:
            return appString(kStrMemoryShort);
        case AnimStatus::CannotCreate:
            return appString(kStrAnimCannotCreate);
        case AnimStatus::WriteFailed:
            return appString(kStrAnimWriteFailed);
        case AnimStatus::EncoderFailed:
            return appString(kStrAnimEncoderFailed);
        default:
            return "";
    }
}

// Runs the whole output. Each early return, for a document without frames, a cancelled dialog or
// an empty file name, comes before anything is written; choices already stored by the dialog stay
// in the settings.
void mediaOutputCommand(WindowHandle owner, const Document& doc, AppSettings& settings,
                        const std::string& documentPath)
{
    if (!hasFrameLayer(doc)) {
        warn(appString(kStrNoFrames));
        return;
    }
    // A new range for each call, so unlike the other options the frames chosen last time are not
    // remembered.
    MediaFrameRange range;
    if (!editMediaOutputSettings(owner, doc, settings, range)) return;
    const int format = int(mediaOutputSettingsFrom(settings, range).format);
    std::string path;
    if (!saveFileDialog(owner, appString(kFilters[format]), kExtensions[format],
                        nameBesideDocument(documentPath, kExtensions[format]), true, &path) ||
        path.empty())
        return;
    // A name typed with the extension of another of the formats gets that format, so that the
    // file is what its name says; the choice in the settings stays.
    AppSettings forFile = settings;
    AnimFormat named;
    // With WebP chosen and clip.mp4 typed, the copy switches to MP4. An unrecognised extension
    // leaves the chosen format in place.
    if (animFormatFromPath(path, named)) forFile.Anim_Format = static_cast<int16_t>(named);
    // Worked out again from the copy, because the CRF depends on the format and has to match the
    // one finally used.
    const AnimOutputSettings a = mediaOutputSettingsFrom(forFile, range);
    // The flag is shared between the progress window and the writer; being atomic, it can be set
    // by one thread while another reads it.
    std::atomic<bool> cancel{false};
    AnimStatus status = AnimStatus::Done;
    // The job captures the locals above by reference, so it relies on runProgressJob returning
    // only after the job has ended. Its status is read afterwards for the message.
    runProgressJob(
        owner,
        [&](SaveProgress& progress) {
            // The total has to be known before the writer reports its first step.
            progress.setRange(animOutputFrameCount(doc, a));
            status = writeAnimationFile(
                path, doc, a, [&progress] { progress.step(); }, &cancel);
            return status == AnimStatus::Done;
        },
        &cancel);
    std::this_thread::sleep_for(kAfterOutputPause);
    const char* message = mediaOutputMessage(status);
    if (*message) warn(message);
}
