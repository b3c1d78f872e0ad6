/*
 * Describes the settings and brush dialogs as static arrays of controls, registers them and runs
 * them. runSettingsDialog registers the templates on first use and then opens the one asked for,
 * so its callers need no setup step. Control numbers such as 1000, 1150 and 1250 recur in several
 * arrays with different meanings, which works because a number is looked up within one dialog
 * window and each page is a dialog of its own. The dialog classes find controls by these numbers,
 * often as a base plus an index, so both sides must change together.
 */
#include "app/settings_dialog_templates.h"

#include "app/dialog_controls.h"
#include "toolkit/window_object.h"

namespace {

using namespace dialog_template;

// Used by the brush list's shortcut field, which displays its text centred and does not let the
// user type into it.
constexpr uint32_t kReadOnlyCentred = ES_READONLY | ES_CENTER;

// Environment settings (120): the tab control and the buttons; the pages are dialogs of their own.
const DialogControl kEnvironment[] = {
    DialogControl{"SysTabControl32", "", 1450, 4, 4, 239, 234, WS_TABSTOP, 0, false},
    button("OK", IDOK, 137, 243, 50, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 193, 243, 50),
};

// Page 1 (133): start-up values, background colours, zoom steps, auto-save and the input options.
const DialogControl kEnvPage1[] = {
    group("起動時の初期値", 4, 2, 226, 44),
    label("[ｲﾒｰｼﾞｻｲｽﾞ]", 10, 15, 58),
    edit(1000, 70, 13, 36),
    label("x", 110, 15, 6),
    edit(1001, 118, 13, 36),
    label("[表示倍率(%)]", 10, 31, 58),
    edit(1006, 70, 29, 36),
    group("背景色", 4, 50, 110, 50),
    label("ｷｬﾝﾊﾞｽ", 10, 65, 36),
    colourButton(1150, 50, 62, 44),
    label("ｲﾒｰｼﾞ", 10, 83, 36),
    colourButton(1151, 50, 80, 44),
    group("1段階の拡大/縮小幅", 120, 50, 110, 50),
    label("100%以下", 126, 65, 40),
    edit(1003, 170, 63, 36),
    label("100%以上", 126, 83, 40),
    edit(1004, 170, 81, 36),
    group("自動保存", 4, 104, 226, 26),
    checkBox("有効", 1250, 10, 116, 40),
    label("間隔(分)", 62, 117, 34),
    edit(1005, 98, 115, 30),
    label("[1-60]", 132, 117, 30),
    label("ｱﾝﾄﾞｩ最大回数", 8, 140, 70),
    edit(1002, 82, 138, 36),
    spin(1050, 118, 138),
    label("[2-400]", 132, 140, 40),
    edit(1008, 174, 138, 36),
    label("MB", 212, 140, 14),
    label("手ぶれ補正ﾃﾞﾌｫﾙﾄ", 8, 156, 70),
    comboList(1200, 82, 154, 46),
    label("右ﾎﾞﾀﾝ動作", 8, 172, 70),
    comboList(1201, 82, 170, 104),
    label("ﾏｳｽﾎｲｰﾙ動作", 8, 188, 70),
    comboList(1202, 82, 186, 104),
    label("+Shiftﾌﾞﾗｼｻｲｽﾞ変更時の増減数", 8, 204, 112),
    textEdit(1007, 122, 202, 36),
};

// Page 2 (134): the option check boxes for OptFlag bits 1 to 7.
const DialogControl kEnvPage2[] = {
    checkBox("上書き保存時、確認する", 1250, 10, 8, 210),
    checkBox("終了時、保存確認する", 1251, 10, 24, 210),
    checkBox("ﾒｲﾝｳｨﾝﾄﾞｳを自動ｱｸﾃｨﾌﾞ", 1252, 10, 40, 210),
    checkBox("ﾀｲﾄﾙﾊﾞｰにはﾌｧｲﾙ名のみ表示", 1253, 10, 56, 210),
    checkBox("ﾌﾞﾗｼｻｲｽﾞを円で表示（描画中）", 1254, 10, 72, 210),
    checkBox("消しｺﾞﾑ時のみ", 1255, 22, 88, 198),
    checkBox("ﾌﾞﾗｼﾃﾞｰﾀは手動保存", 1256, 10, 104, 210),
    group("表示言語", 4, 122, 221, 36),
    comboList(1203, 10, 136, 110),
    label("次回の起動から有効", 126, 138, 94),
};

// Page 3 (135): the onion colours; rows top to bottom as the layers stand.
#define ANIM_ROW(text, button, field, y)                                                            \
    label(text, 12, (y) + 3, 60), colourButton(button, 76, y, 40), label("濃度", 122, (y) + 3, 20), \
        edit(field, 144, (y) + 1, 30), label("[0-100]", 178, (y) + 3, 36)
// Each ANIM_ROW expands to five controls set around y: with y = 16 the colour button sits at 16,
// the field at 17 and the labels at 19. The button and field of a row share an offset from 1150
// and 1000, as in 1154 with 1004, because the page code reaches both through one index. From top
// to bottom the offsets run 4, 0, 1, 2, 5, 3, so the screen order is not the order of the settings
// and a row can move only with its pair of numbers intact.
const DialogControl kEnvPage3[] = {
    group("ｱﾆﾒｰｼｮﾝ編集ﾓｰﾄﾞ時の、ﾚｲﾔの線の色と濃度", 4, 2, 221, 140),
    ANIM_ROW("二つ上のﾚｲﾔ", 1154, 1004, 16),
    ANIM_ROW("一つ上のﾚｲﾔ", 1150, 1000, 36),
    ANIM_ROW("ｶﾚﾝﾄﾚｲﾔ", 1151, 1001, 56),
    ANIM_ROW("一つ下のﾚｲﾔ", 1152, 1002, 76),
    ANIM_ROW("二つ下のﾚｲﾔ", 1155, 1005, 96),
    ANIM_ROW("背景", 1153, 1003, 116),
    checkBox("ｱﾆﾒｰｼｮﾝ編集ﾓｰﾄﾞ時、先頭と終端をつなげてﾙｰﾌﾟさせる", 1250, 8, 150, 217),
};
#undef ANIM_ROW

// Page 4 (137): tablet options, the side switches and the key standing in for Alt.
const DialogControl kEnvPage4[] = {
    checkBox("ﾍﾟﾝ/ﾃｰﾙｽｲｯﾁ切り替え時にﾂｰﾙを変更する", 1250, 8, 8, 217),
    checkBox("ﾏｳｽ座標を使う（描画位置がずれる場合）", 1251, 8, 24, 217),
    group("ｻｲﾄﾞｽｲｯﾁ動作（※ｷｬﾝﾊﾞｽ上での操作時のみ）", 4, 44, 221, 52),
    label("ﾍﾟﾝ側（下）", 12, 60, 52),
    comboList(1200, 66, 58, 110),
    label("ﾃｰﾙ側（上）", 12, 78, 52),
    comboList(1201, 66, 76, 110),
    // For desktops that take Alt+drag for themselves: the key that also plays Alt's part.
    label("Altの代わりに使うｷｰ", 8, 108, 76),
    comboList(1202, 88, 106, 88, 120),
};

// Key settings (122): the list holds both columns (140 and 68 pixels) beside a column of buttons
// wide enough for the explanation's first line.
const DialogControl kKeys[] = {
    DialogControl{"SysListView32", "", 1300, 6, 6, 130, 175,
                  LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP,
                  0, false},
    button("ｸﾘｱ", 1150, 142, 6, 50),
    button("すべてｸﾘｱ", 1151, 142, 24, 50),
    label("項目を選択した状態で、設定\nしたいｷｰを\n押してください", 142, 46, 92, 32),
    button("OK", IDOK, 142, 148, 50, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 142, 167, 50),
};

// Line and Bezier settings (130): a row of taper-in and taper-out fields per case.
#define TAPER_ROW(text, first, y)                                                                  \
    label(text, 12, (y) + 2, 34), label("入り", 46, (y) + 2, 14), edit(first, 60, y, 28),          \
        spin((first) + 50, 88, y), label("抜き", 102, (y) + 2, 14), edit((first) + 1, 116, y, 28), \
        spin((first) + 51, 144, y)
// Each TAPER_ROW expands to seven controls and takes two consecutive field numbers, with the spins
// 50 above them: first = 1004 gives the fields 1004 and 1005 and the spins 1054 and 1055. The rows
// therefore step by two. The dialog walks the fields as 1000 + k in the order of its settings,
// taper-in before taper-out, so a changed order here would show a length in the wrong field.
const DialogControl kLineTaper[] = {
    group("直線/集中線", 6, 4, 151, 52),
    TAPER_ROW("通常時 /", 1000, 18),
    TAPER_ROW("+Alt時 /", 1002, 36),
    group("ベジェ曲線", 6, 62, 151, 52),
    TAPER_ROW("通常時 /", 1004, 76),
    TAPER_ROW("+Alt時 /", 1006, 94),
    label("線の入りと抜きの長さを0～100(%)で指定。\n線全体を100とした割合で指定します。\n"
          "※ﾍﾞｼﾞｪは制御点との距離により指定値より伸びたり縮んだりします。",
          8, 122, 147, 64),
    button("OK", IDOK, 26, 196, 50, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 86, 196, 50),
};
#undef TAPER_ROW

// Brush list management (113).
#define BRUSH_FIELD(text, id, range, y) \
    label(text, 94, (y) + 2, 40), edit(id, 136, y, 40), label(range, 180, (y) + 2, 62)
// BRUSH_FIELD expands to a label, a field and a range text; at y = 42 the field sits at 42 and
// both texts at 44. The rows are 18 units apart. The name and size rows keep the same spacing but
// are written out, since they use textEdit where the macro places an edit. The ranges shown are
// plain text and limit nothing by themselves, so they have to be kept in step with the code that
// reads the fields.
const DialogControl kBrushList[] = {
    DialogControl{"LISTBOX", "", 1300, 6, 6, 82, 222,
                  LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, false},
    button("↑", 1150, 6, 232, 40),
    button("↓", 1151, 48, 232, 40),
    label("名前", 94, 8, 40),
    textEdit(1000, 136, 6, 104),
    label("ｻｲｽﾞ", 94, 26, 40),
    textEdit(1001, 136, 24, 40),
    label("[0.5-100.0]", 180, 26, 62),
    BRUSH_FIELD("濃度", 1002, "[1-255]", 42),
    BRUSH_FIELD("最小ｻｲｽﾞ", 1003, "[0-100] (%)", 60),
    BRUSH_FIELD("最小濃度", 1004, "[0-100] (%)", 78),
    BRUSH_FIELD("間隔", 1005, "[1-100] (%)", 96),
    BRUSH_FIELD("筆圧", 1006, "[0-100]", 114),
    label("手ぶれ補正", 94, 134, 40),
    comboList(1200, 136, 132, 46),
    comboList(1202, 186, 132, 54),
    label("ﾌﾞﾗｼ形状", 94, 152, 40),
    comboList(1201, 136, 150, 104),
    checkBox("ｱﾝﾁｴｲﾘｱｽ", 1250, 94, 170, 52),
    checkBox("重ね塗り", 1251, 148, 170, 46),
    checkBox("曲線", 1252, 196, 170, 44),
    label("ｼｮｰﾄｶｯﾄｷｰ", 94, 190, 40),
    textEdit(1007, 136, 188, 60, kReadOnlyCentred),
    button("ｸﾘｱ", 1154, 200, 187, 40),
    button("ｺﾋﾟｰ", 1152, 94, 210, 50),
    button("貼り付け", 1153, 148, 210, 50),
    button("OK", IDOK, 136, 238, 50, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 190, 238, 50),
};
#undef BRUSH_FIELD

// Brush shape management (112): the picture is sized to 100 x 100 pixels when the dialog opens.
const DialogControl kBrushShapes[] = {
    DialogControl{"LISTBOX", "", 1300, 6, 6, 82, 192,
                  LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, false},
    DialogControl{"STATIC", "", 1100, 96, 6, 60, 56, SS_LEFT | SS_SUNKEN, 0, false},
    label("名前", 96, 72, 24),
    textEdit(1000, 122, 70, 74),
    button("画像から読み込み", 1150, 96, 88, 100),
    button("ペン形状作成", 1151, 96, 106, 100),
    button("ブラシ形状作成", 1152, 96, 124, 100),
    label("中央濃度", 96, 145, 40),
    edit(1001, 138, 143, 30),
    label("外側濃度", 96, 161, 40),
    edit(1002, 138, 159, 30),
    label("[0-255]", 172, 161, 30),
    button("OK", IDOK, 96, 184, 48, true),
    button("ｷｬﾝｾﾙ", IDCANCEL, 148, 184, 48),
};

}  // namespace

// Needed before any of these dialogs can be opened by number; runSettingsDialog takes care of it
// for its callers.
void registerSettingsDialogTemplates()
{
    static bool done = false;
    if (done) return;
    // Set before the templates are registered, so each of them is handed over once however often a
    // dialog is opened.
    done = true;
    // Static, because the registration below receives addresses of these elements. The four pages
    // have an empty title and pass kPageStyle, as the environment dialog creates them as windows
    // inside itself. countOf takes the length from the array, macro rows included, so a new row
    // needs no count changed.
    static const DialogTemplate templates[] = {
        makeTemplate(120, "環境設定", 247, 261, kEnvironment, countOf(kEnvironment)),
        makeTemplate(133, "", 242, 209, kEnvPage1, countOf(kEnvPage1), kPageStyle),
        makeTemplate(134, "", 229, 162, kEnvPage2, countOf(kEnvPage2), kPageStyle),
        makeTemplate(135, "", 229, 201, kEnvPage3, countOf(kEnvPage3), kPageStyle),
        makeTemplate(137, "", 229, 169, kEnvPage4, countOf(kEnvPage4), kPageStyle),
        makeTemplate(122, "キー設定", 240, 187, kKeys, countOf(kKeys)),
        makeTemplate(130, "直線/ベジェ曲線設定", 163, 217, kLineTaper, countOf(kLineTaper)),
        makeTemplate(113, "ブラシリスト管理", 247, 259, kBrushList, countOf(kBrushList)),
        makeTemplate(112, "ブラシ形状管理", 203, 205, kBrushShapes, countOf(kBrushShapes)),
    };
    // Binding by reference matters here: a copy in the loop variable would leave the registered
    // address dangling after each pass.
    for (const DialogTemplate& t : templates) registerDialogTemplate(&t);
}

// The dialog object has to live until this returns; a local variable of the caller does, since the
// call is modal. Any result other than 1 counts as not confirmed, so callers can treat false as
// nothing to take up.
bool runSettingsDialog(DialogObject& dialog, int templateNumber, WindowHandle owner)
{
    registerSettingsDialogTemplates();
    return runModalDialog(&dialog, templateNumber, owner) == 1;
}
