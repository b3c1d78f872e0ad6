// English of the texts that windows, pop-up menus and messages give in code: window titles, the
// windows' own menus, message boxes and their buttons, the system menu, headers and tooltips.
#include "app/english_texts.h"

namespace {
// Short name for the rows below. Texts given in code have no menu, dialog or string number to be
// looked up under, so the Japanese text alone has to tell the rows apart.
constexpr int kAny = kAnyTextScope;

// The Japanese has to repeat the text in the code character for character, because the localiser's
// map is keyed by the string: full-width "フレーム（コマ）" and half-width "ﾌﾚｰﾑ(ｺﾏ)" need a row each
// though both give "Frame". The English keeps what the code relies on: conversions in number and
// order, so "(%dx%d) [%d%%] [%d度]" still takes four integers; the \b in menu items; and the open
// ends of fragments, such as the "[" of the viewer's title or the space before "already exists".
// Buttons and system menu items keep their & letter, hence "Mi&nimize" for N.
const EnglishText kWindowTexts[] = {
    // Window titles.
    {kAny, "Linetta - 新規作成", "Linetta - Untitled"},
    {kAny, "新規作成", "Untitled"},
    {kAny, "レイヤ", "Layers"},
    {kAny, "ﾌﾟﾚﾋﾞｭｰ", "Preview"},
    {kAny, "ｲﾒｰｼﾞﾋﾞｭｰ (右ｸﾘｯｸ:ﾒﾆｭｰ)", "Image Viewer (right-click: menu)"},
    {kAny, "ｲﾒｰｼﾞﾋﾞｭｰ [", "Image Viewer ["},
    {kAny, "ｻｲｽﾞﾘｽﾄ (右ｸﾘｯｸ:ﾒﾆｭｰ)", "Size List (right-click: menu)"},
    {kAny, "(%dx%d) [%d%%] [%d度]", "(%dx%d) [%d%%] [%d°]"},
    {kAny, "出力ﾌｫﾙﾀﾞ", "Output Folder"},

    // The image viewer's menu.
    {kAny, "開く\bO", "Open...\bO"},
    {kAny, "次のファイル\b→", "Next File\b→"},
    {kAny, "前のファイル\b←", "Previous File\b←"},
    {kAny, "クリア\bC", "Clear\bC"},
    {kAny, "拡大\b↑", "Zoom In\b↑"},
    {kAny, "縮小\b↓", "Zoom Out\b↓"},
    {kAny, "ｳｨﾝﾄﾞｳｻｲｽﾞを画像に合わせる", "Fit Window to Image"},
    // The layer window's menus and roles.
    {kAny, "パレット", "Palette"},
    {kAny, "アニメ時の扱い", "In Animation"},
    {kAny, "フレーム（コマ）", "Frame"},
    {kAny, "ﾌﾚｰﾑ(ｺﾏ)", "Frame"},
    {kAny, "表示しない", "Hidden"},
    {kAny, "カレントレイヤのみ表示", "Show Current Layer Only"},
    {kAny, "すべて表示", "Show All"},
    {kAny, "すべて非表示", "Hide All"},
    {kAny, "ファイルから読込", "Load from File..."},
    {kAny, "ファイルに保存", "Save to File..."},
    // The preview's menu.
    {kAny, "左/右ﾎﾞﾀﾝ動作の入れ替え", "Swap Left and Right Buttons"},
    {kAny, "ｳｨﾝﾄﾞｳに合わせて全体表示", "Fit to Window"},
    // The size list's menu.
    {kAny, "サイズ+濃度", "Size + Density"},
    {kAny, "サイズのみ", "Size Only"},
    {kAny, "濃度のみ", "Density Only"},
    {kAny, "追加", "Add"},
    {kAny, "挿入", "Insert"},
    {kAny, "置き換え\b(Shift+左ｸﾘｯｸ)", "Replace\b(Shift+Left Click)"},
    {kAny, "削除\b(Alt+左ｸﾘｯｸ)", "Delete\b(Alt+Left Click)"},
    // The brush controls' fallback smoothing names.
    {kAny, "適用/強", "Strong"},
    {kAny, "適用/中", "Medium"},
    {kAny, "適用/弱", "Weak"},
    // The environment dialog's tab and the key list.
    {kAny, "ﾀﾌﾞﾚｯﾄ", "Tablet"},
    {kAny, "ｺﾏﾝﾄﾞ", "Command"},
    {kAny, "ｷｰ", "Key"},
    {kAny, "■ ﾂｰﾙ", "■ Tools"},
    {kAny, "■ 描画ﾀｲﾌﾟ", "■ Stroke Types"},
    {kAny, "■ 編集", "■ Edit"},
    {kAny, "■ 表示", "■ View"},
    {kAny, "■ ﾚｲﾔ操作", "■ Layers"},
    {kAny, "■ ｷｰ＋ﾄﾞﾗｯｸﾞ動作", "■ Key + Drag"},
    {kAny, "■ その他", "■ Other"},

    // Messages.
    {kAny, "確認", "Confirm"},
    {kAny, "ﾚｲﾔの作成に失敗", "Could not create the layer"},
    {kAny, "現在は実行できません", "Not available right now"},
    {kAny, "画像の読み込みに失敗", "Could not load the image"},
    {kAny, "メモリが不足しています", "Not enough memory for this"},
    {kAny, "ヒントから塗り分け", "Colour from Hints"},
    {kAny, "メモリが不足しているため塗り分けられませんでした", "Not enough memory to colour the regions"},
    {kAny, "線画ﾚｲﾔを選んでください", "Choose the line art layers"},
    {kAny, "ﾋﾝﾄﾚｲﾔを選んでください", "Choose the hint layers"},
    {kAny, "ﾋﾝﾄﾚｲﾔが多すぎます", "Too many hint layers"},
    {kAny, "同じﾚｲﾔを線画とﾋﾝﾄの両方には選べません", "A layer cannot be both line art and a hint"},
    {kAny, "保存に失敗しました", "Could not save the file"},
    {kAny, "そのｷｰはｷｰ設定で使われています", "That key is already used in the keyboard shortcuts"},
    {kAny, "指定したﾌｫﾙﾀﾞが存在しません", "The folder does not exist"},
    {kAny, "ｲﾒｰｼﾞが32BITではありません", "The image is not 32-bit"},
    {kAny, "MMX命令非対応のCPUには対応していません", "Processors without MMX are not supported"},
    {kAny, "\\ / : , ; * ? \" < > |\nはファイル名に使用できません",
     "\\ / : , ; * ? \" < > |\ncannot be used in file names"},
    {kAny, "ファイル名エラー", "File Name Error"},
    {kAny, " は既に存在します。\n上書きしますか?", " already exists.\nDo you want to replace it?"},
    {kAny, "名前を付けて保存の確認", "Confirm Save As"},
    // Message box buttons.
    {kAny, "キャンセル", "Cancel"},
    {kAny, "はい(&Y)", "&Yes"},
    {kAny, "いいえ(&N)", "&No"},
    // The system menu.
    {kAny, "元のサイズに戻す(&R)", "&Restore"},
    {kAny, "移動(&M)", "&Move"},
    {kAny, "サイズ変更(&S)", "&Size"},
    {kAny, "最小化(&N)", "Mi&nimize"},
    {kAny, "最大化(&X)", "Ma&ximize"},
    {kAny, "閉じる(&C)", "&Close"},
};
}  // namespace

// The span refers to the static array, and the rows point to string literals, so both the span and
// the texts found through it stay valid for the whole run. The length comes from the array's type:
// a new row needs no count changed.
std::span<const EnglishText> englishWindowTexts()
{
    return kWindowTexts;
}
