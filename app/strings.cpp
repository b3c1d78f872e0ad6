/*
 * Keeps the interface's Japanese texts in one constant table and serves them by number.
 * registerAppStrings passes the table to the toolkit, while appString searches it directly and
 * gives the match to localisedText for the chosen language. The position of an item in a list
 * entry is its index, so inserting or reordering items shifts the ones after it. Filter entries
 * pair a label with its patterns, so their tab-separated fields must stay even in number. Texts
 * with %d or %s are printf formats, and an edit must keep those conversions in the same order.
 */
#include "app/strings.h"

#include "platform/ui_text.h"
#include "toolkit/dialog_helpers.h"

namespace {
// The program's string table: lists split at "/" (20064 at ";"), file-dialog filters with their
// fields separated by tabs.
const StringEntry kStrings[] = {
    {20000,
     "新規作成(Ctrl+Shift+N)/複製(Ctrl+Shift+C)/削除(Ctrl+Shift+D)/下のﾚｲﾔに結合移動(Ctrl+Shift+Z)/"
     "下のﾚｲﾔと結合(Ctrl+Shift+B)/上へ移動/下へ移動/設定/メニュー/"},
    {20002, "自由線/直線/四角枠/円/連続直線/集中線/ﾍﾞｼﾞｪ曲線/ｽﾌﾟﾗｲﾝ曲線/塗り潰し/囲って塗る/投げ縄塗り/"},
    {20003, "元に戻す/やり直す/拡大/縮小/ﾚｲﾔｸﾘｱ/回転ﾘｾｯﾄ/ｱﾆﾒｰｼｮﾝ編集ﾓｰﾄﾞ/ｷｬﾝﾊﾞｽ左右反転表示/"},
    {20049, "ﾍﾟﾝ/消しｺﾞﾑ/ｲﾒｰｼﾞ移動/範囲移動・ｺﾋﾟｰ/範囲消去/ﾄﾘﾐﾝｸﾞ/ｷｬﾝﾊﾞｽ回転/ﾃｷｽﾄ/1pxﾄﾞｯﾄ線(自由線のみ)/"},
    {20050, "元に戻す/やり直す/ﾚｲﾔｸﾘｱ/ﾚｲﾔ左右反転/ﾋﾝﾄから塗り分け/"},
    {20051,
     "ｺﾝﾄﾛｰﾙWIN/ﾚｲﾔWIN/ﾌﾟﾚﾋﾞｭｰWIN/ｲﾒｰｼﾞﾋﾞｭｰWIN/ｱﾆﾒｰｼｮﾝﾃｽﾄ/ｸﾞﾘｯﾄﾞ表示/拡大/縮小/表示倍率100%/回転ﾘｾｯﾄ/"
     "ｷｬﾝﾊﾞｽ左右反転表示/"},
    {20052,
     "消しｺﾞﾑ/直線/四角枠/範囲消去/ﾄﾘﾐﾝｸﾞ/ﾍﾞｼﾞｪ曲線/円/ｲﾒｰｼﾞ移動/塗り潰し(ﾍﾟﾝ)/ｷｬﾝﾊﾞｽ回転/"
     "塗り潰し(消しｺﾞﾑ)/"},
    {20053, "ﾌﾞﾗｼﾘｽﾄ←/ﾌﾞﾗｼﾘｽﾄ→/ﾌﾞﾗｼﾘｽﾄ↑/ﾌﾞﾗｼﾘｽﾄ↓/ｶﾚﾝﾄﾚｲﾔ↑/ｶﾚﾝﾄﾚｲﾔ↓/ﾍﾟﾝ・消しｺﾞﾑ切替/"},
    {20054, "新規ﾚｲﾔ作成/ﾚｲﾔ不透明度↑/ﾚｲﾔ不透明度↓/ｶﾚﾝﾄﾚｲﾔ表示・非表示/"},
    {20060, "ﾄﾞﾗｲﾊﾞ設定に従う/消しｺﾞﾑ/ｷｬﾝﾊﾞｽ移動/ｷｬﾝﾊﾞｽ回転/元に戻す/ﾍﾟﾝ・消しｺﾞﾑ切替/"},
    {20061, "OFF/平行線/集中線/正円/楕円/格子線/"},
    {20062, "消しｺﾞﾑ(筆圧無効)/ｷｬﾝﾊﾞｽ移動/元に戻す/"},
    {20063, "ｷｬﾝﾊﾞｽ拡大縮小/ｶﾚﾝﾄﾚｲﾔ上下移動/"},
    {20064, "適用/強;適用/中;適用/弱;"},
    {20065, "すべて/先頭～ｶﾚﾝﾄﾚｲﾔ/ｶﾚﾝﾄﾚｲﾔ～終端/ｶﾚﾝﾄﾚｲﾔの前後指定秒数分/"},
    {20066, "ﾌﾚｰﾑ(ｺﾏ)/背景/表示しない/"},
    {20067, "各ﾚｲﾔすべて/ﾌﾚｰﾑ+背景(合成)/ﾌﾚｰﾑのみ/背景のみ/"},
    {kStrAskSaveChanges, "イメージが変更されています。保存しますか？"},
    {kStrAskOverwrite, "上書き保存します。よろしいですか？"},
    {kStrLanguageChoices, "自動（デスクトップに合わせる）/日本語/English/"},
    {kStrAltSubstituteChoices, "なし/Superｷｰ/Ctrl+Shift/ｷｰ/"},
    {20100, "画像ﾌｧｲﾙ(BMP/PNG/JPEG/GIF)\t*.bmp;*.png;*.jpg;*.jpeg;*.gif\tすべてのﾌｧｲﾙ(*.*)\t*.*"},
    {20101, "32BIT PNGﾌｧｲﾙ(*.png)\t*.png\tすべてのﾌｧｲﾙ(*.*)\t*.*"},
    {20102,
     "Linettaﾌｧｲﾙ(*.lnt)\t*.lnt\tTintoraﾌｧｲﾙ(*.tnr)\t*.tnr\tPhotoShopﾌｧｲﾙ(*.psd)\t*.psd\t"
     "BMPﾌｧｲﾙ(*.bmp)\t*.bmp\tPNGﾌｧｲﾙ(*.png)\t*.png\tJPEGﾌｧｲﾙ(*.jpg)\t*.jpg"},
    {20103,
     "画像ﾌｧｲﾙ(LNT/TNR/PSD/BMP/PNG/JPEG/GIF)\t*.lnt;*.tnr;*.psd;*.bmp;*.png;*.jpg;*.jpeg;*gif\t"
     "Linettaﾌｧｲﾙ(*.lnt)\t*.lnt\tすべてのﾌｧｲﾙ(*.*)\t*.*"},
    {kStrOpenFailed, "画像の読み込みに失敗"},
    {kStrPictureTooLarge, "画像ｻｲｽﾞは%dx%dまでです"},
    {kStrPsdNotRgb8, "PSD: ｶﾗｰが8bitRGBではありません"},
    {kStrPsdFormatError, "PSD: ﾌｫｰﾏｯﾄｴﾗｰ"},
    {kStrPsdSizeOutOfRange, "画像ｻｲｽﾞが小さいか大きすぎます"},
    {kStrSaveFailed, "保存に失敗しました"},
    {kStrNewImageFailed, "新規ｲﾒｰｼﾞの作成に失敗"},
    {kStrFileDamaged, "ﾌｧｲﾙが破損しています。読み込めた部分だけを開きました"},
    {kStrIncompleteLayers, "途中までしか読み込めなかったﾚｲﾔ: %s"},
    {kStrMissingLayers, "読み込めなかったﾚｲﾔ: %d枚"},
    {kStrTnrThumbnailImpossible, "縦横比が極端なため、TNR形式のｻﾑﾈｲﾙを作れません"},
    {kStrMemoryShort, "メモリが足りません"},
    {kStrAskOverwriteColour,
     "このファイルはカラー画像です。上書きすると色の情報は失われます。上書き保存しますか？"},
    {kStrPictureNotRecognised, "画像の形式が正しくありません"},
    {kStrPictureBadHeader, "画像のヘッダーが正しくありません"},
    {kStrPictureUnknownMethod, "画像の圧縮方式に対応していません"},
    {kStrPictureNoPalette, "画像にパレットがありません"},
    {kStrPictureDamaged, "画像のデータが壊れています"},
    {kStrSaveUnknownFormat, "この拡張子の形式では保存できません"},
    {kStrSaveCannotCreate, "そこにファイルを作れません。フォルダーがあり、書き込めるか確かめてください"},
    {kStrSaveReadOnly, "ファイルが読み取り専用です"},
    {kStrSaveWriteFailed, "ディスクの空き容量かメモリが足りません"},
    {kStrMemoryRefused, "メモリが不足しています"},
    {kStrNoFrames, "出力するフレームがありません"},
    {kStrAnimCannotCreate, "ファイルを作成できません"},
    {kStrAnimWriteFailed, "ファイルの書き込みに失敗しました"},
    {kStrAnimEncoderFailed, "エンコーダを使用できません"},
    {kStrApngFilter, "APNG(*.png;*.apng)\t*.png;*.apng"},
    {kStrWebPFilter, "WebP(*.webp)\t*.webp"},
    {kStrMp4Filter, "MP4(*.mp4)\t*.mp4"},
    {kStrWebMFilter, "WebM(*.webm)\t*.webm"},
};
}  // namespace

void registerAppStrings()
{
    // The count is worked out from the array, so a new entry is registered without further change.
    // The table has static storage, so the pointer stays valid until the program ends.
    registerStrings(kStrings, static_cast<int>(sizeof kStrings / sizeof kStrings[0]));
}

// Returns the interface language's text for the entry, using the table's Japanese text as the
// source: 20205 finds the save failure message and passes both number and text to localisedText.
const char* appString(int id)
{
    // The search is linear because the entries are not sorted: 20238 stands before 20230, so a
    // binary search could miss entries. With a repeated number the first entry would win.
    for (const StringEntry& entry : kStrings)
        if (entry.id == id) return localisedText(id, entry.text);
    // A number that is not in the table, such as 20001, gives an empty string rather than null, so
    // the result can be used as a C string without a test.
    return "";
}
