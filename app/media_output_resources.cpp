/*
 * Lays out the controls of the video and animation output dialog as one constant table and
 * registers the template built from it under dlgMediaOutput. The control ids come from the
 * dialog's own header, so code that reads or fills a field uses the same numbers as the layout.
 * The texts for size, frame count and quality note start empty and carry ids so that they can be
 * set later.
 */
#include "app/media_output_resources.h"

#include "app/dialog_controls.h"
#include "app/dialog_ids.h"
#include "app/media_output_dialog.h"

namespace {

using namespace dialog_template;

// Video and animation output (138), laid out as the animated GIF output.
const DialogControl kMediaOutput[] = {
    label("形式", 8, 10, 40),
    comboList(kMediaFormatCombo, 52, 8, 80),
    label("fps", 8, 30, 40),
    edit(kMediaFpsField, 52, 28, 40),
    spin(kMediaFpsSpin, 92, 28),
    label("[1-60] (※時間は若干ずれます)", 106, 30, 120),
    label("線の色", 8, 50, 40),
    colourButton(kMediaInkButton, 52, 46, 50, 16),
    label("背景色", 110, 50, 40),
    colourButton(kMediaPaperButton, 150, 46, 50, 16),
    checkBox("背景を透明にする (APNG/WebP)", kMediaAlphaCheck, 52, 68, 160),
    label("縮小", 8, 86, 40),
    edit(kMediaScaleField, 52, 84, 40),
    spin(kMediaScaleSpin, 92, 84),
    label("[1-100] (%)", 106, 86, 50),
    DialogControl{"STATIC", "", kMediaSizeText, 160, 86, 66, 8, SS_LEFT, 0, false},
    label("範囲", 8, 104, 40),
    edit(kMediaFirstField, 52, 102, 34),
    spin(kMediaFirstSpin, 86, 102),
    label("～", 100, 104, 10),
    edit(kMediaLastField, 112, 102, 34),
    spin(kMediaLastSpin, 146, 102),
    DialogControl{"STATIC", "", kMediaFrameCountText, 160, 104, 66, 8, SS_LEFT, 0, false},
    label("品質", 8, 122, 40),
    edit(kMediaQualityField, 52, 120, 40),
    spin(kMediaQualitySpin, 92, 120),
    DialogControl{"STATIC", "", kMediaQualityNote, 106, 122, 124, 8, SS_LEFT, 0, false},
    checkBox("可逆圧縮 (WebP)", kMediaLosslessCheck, 52, 138, 160),
    checkBox("ループ再生 (APNG/WebP)", kMediaLoopCheck, 52, 152, 160),
    button("出力", IDOK, 110, 172, 56, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 172, 172, 56),
};

}  // namespace

void registerMediaOutputResources()
{
    // Only the address is handed to the registration, so static storage keeps the template valid
    // after this function returns; a second call passes the same object again.
    static const DialogTemplate t = makeTemplate(dlgMediaOutput, "動画・アニメーション出力", 236, 192,
                                                 kMediaOutput, countOf(kMediaOutput));
    registerDialogTemplate(&t);
}
