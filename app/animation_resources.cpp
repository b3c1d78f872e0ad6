/*
 * Describes the animation dialogs and the player's menu as constant tables and registers them
 * under their ids, from which the dialog code later opens them. The control ids are the link
 * between the two sides: the dialog classes fill and read their controls by id, so an id changed
 * in a table must change in its class as well. Registration has to come before the first of these
 * dialogs is opened.
 */
#include "app/animation_resources.h"

#include "app/animation_output_dialogs.h"
#include "app/animation_test_dialog.h"
#include "app/dialog_controls.h"
#include "app/dialog_ids.h"
#include "platform/menu.h"

namespace {

using namespace dialog_template;

// ES_AUTOHSCROLL lets the text run on past the visible width, which a long folder path needs.
constexpr uint32_t kTextEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Animation test (125): the picture, sized when the dialog opens.
const DialogControl kPlayer[] = {
    DialogControl{"STATIC", "", 1100, 0, 0, 100, 60, SS_LEFT | WS_TABSTOP, 0, false},
};

// These ids reach AnimationTestDialog::onCommand() like button ids. The picture posts the same two
// for its keys, so menu and keyboard share one path.
const MenuTemplateItem kPlayerMenu[] = {
    {"設定(&O)", kPlayerMenuSettings, 0, false},
    {"閉じる(&C)", kPlayerMenuClose, 0, false},
    {nullptr, 0, 0, true},
};

// Animation test settings (127).
const DialogControl kPlayerSettings[] = {
    label("fps", 8, 10, 40),
    edit(1000, 52, 8, 40),
    spin(1050, 92, 8),
    label("[1-60]", 106, 10, 40),
    label("表示倍率", 8, 28, 40),
    comboList(1200, 52, 26, 60),
    label("表示範囲", 8, 46, 40),
    comboList(1201, 52, 44, 110),
    label("秒数", 8, 64, 40),
    edit(1001, 52, 62, 40, kTextEdit),
    label("(0.5-10.0)", 96, 64, 60),
    button("OK", IDOK, 40, 84, 56, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 102, 84, 56),
};

// Animated GIF output (128).
const DialogControl kGifOutput[] = {
    label("fps", 8, 10, 40),
    edit(kGifFpsField, 52, 8, 40),
    spin(1050, 92, 8),
    label("[1-60] (※時間は若干ずれます)", 106, 10, 110),
    label("線の色", 8, 30, 40),
    DialogControl{"BUTTON", "", kGifInkButton, 52, 26, 50, 16, BS_OWNERDRAW | WS_TABSTOP, 0, false},
    label("背景色", 110, 30, 40),
    DialogControl{"BUTTON", "", kGifPaperButton, 150, 26, 50, 16, BS_OWNERDRAW | WS_TABSTOP, 0, false},
    label("縮小", 8, 52, 40),
    edit(kGifScaleField, 52, 50, 40),
    spin(1051, 92, 50),
    label("[1-100] (%)", 106, 52, 50),
    DialogControl{"STATIC", "", kGifSizeText, 160, 52, 60, 8, SS_LEFT, 0, false},
    label("色数", 8, 72, 40),
    comboList(kGifColoursCombo, 52, 70, 50, 120),
    button("出力", IDOK, 100, 94, 56, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 162, 94, 56),
};

// Sequential layer output (129).
const DialogControl kSequenceOutput[] = {
    label("出力ﾌｫﾙﾀﾞ", 8, 10, 60),
    edit(kSeqFolderField, 72, 8, 150, kTextEdit),
    button("...", kSeqBrowseButton, 226, 7, 20),
    label("ﾌｧｲﾙ名先頭", 8, 28, 60),
    edit(kSeqPrefixField, 72, 26, 100, kTextEdit),
    label("連番、最初の番号", 8, 46, 64),
    edit(kSeqFirstField, 72, 44, 60),
    spin(1050, 132, 44),
    label("連番桁数", 8, 64, 60),
    edit(kSeqDigitsField, 72, 62, 30),
    spin(1051, 102, 62),
    label("[0-8] (0で桁数を考慮しない)", 116, 64, 130),
    label("出力形式", 8, 82, 60),
    comboList(kSeqFormatCombo, 72, 80, 80),
    label("出力ﾀｲﾌﾟ", 8, 100, 60),
    comboList(kSeqTypeCombo, 72, 98, 100),
    label("縮小", 8, 118, 60),
    edit(kSeqScaleField, 72, 116, 40),
    spin(1052, 112, 116),
    label("[1-100] (%)", 126, 118, 50),
    DialogControl{"STATIC", "", kSeqSizeText, 180, 118, 66, 8, SS_LEFT, 0, false},
    button("出力", IDOK, 128, 138, 56, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 190, 138, 56),
};

}  // namespace

void registerAnimationResources()
{
    // Static, so that the addresses handed to the registration below stay valid after this
    // function returns.
    static const DialogTemplate templates[] = {
        makeTemplate(dlgAnimationTest, "ｱﾆﾒｰｼｮﾝﾃｽﾄ", 100, 60, kPlayer, countOf(kPlayer)),
        makeTemplate(dlgAnimationTestSettings, "設定", 170, 104, kPlayerSettings, countOf(kPlayerSettings)),
        makeTemplate(dlgAnimatedGifOutput, "アニメーションGIF出力", 226, 114, kGifOutput, countOf(kGifOutput)),
        makeTemplate(dlgSequenceOutput, "各レイヤ連番出力", 254, 158, kSequenceOutput, countOf(kSequenceOutput)),
    };
    // The loop variable must be a reference: the address of a copy would be dead after each pass.
    for (const DialogTemplate& t : templates) registerDialogTemplate(&t);
    // The count includes the closing entry without text, so 3 is passed for the two commands.
    registerMenuTemplate(resAnimationTestMenu, kPlayerMenu, static_cast<int>(sizeof kPlayerMenu / sizeof kPlayerMenu[0]));
}
