// English of the string table, number by number.
#include "app/english_texts.h"
#include "app/strings.h"

namespace {
// The scope here is the string's number, and the key is the whole Japanese string, with every
// separator. Adjacent literals join with nothing between them, so a line may be split anywhere. In
// the lists an entry is known by its position, so both columns need equal counts in equal order:
// in 20066, Frame is 0, Background 1 and Hidden 2. An English entry must not contain the
// separator, or all later ones shift by one. 20064 separates with a semicolon because its Japanese
// entries contain a slash themselves.
const EnglishText kStringTexts[] = {
    {20000,
     "新規作成(Ctrl+Shift+N)/複製(Ctrl+Shift+C)/削除(Ctrl+Shift+D)/下のﾚｲﾔに結合移動(Ctrl+Shift+Z)/"
     "下のﾚｲﾔと結合(Ctrl+Shift+B)/上へ移動/下へ移動/設定/メニュー/",
     "New Layer (Ctrl+Shift+N)/Duplicate (Ctrl+Shift+C)/Delete (Ctrl+Shift+D)/Merge Down and Move "
     "(Ctrl+Shift+Z)/Merge Down (Ctrl+Shift+B)/Move Up/Move Down/Layer Settings/Menu/"},
    {20002, "自由線/直線/四角枠/円/連続直線/集中線/ﾍﾞｼﾞｪ曲線/ｽﾌﾟﾗｲﾝ曲線/塗り潰し/囲って塗る/投げ縄塗り/",
     "Freehand/Line/Rectangle/Ellipse/Polyline/Focus Lines/Bezier Curve/Spline Curve/Fill/Enclose and Fill/"
     "Lasso Fill/"},
    {20003, "元に戻す/やり直す/拡大/縮小/ﾚｲﾔｸﾘｱ/回転ﾘｾｯﾄ/ｱﾆﾒｰｼｮﾝ編集ﾓｰﾄﾞ/ｷｬﾝﾊﾞｽ左右反転表示/",
     "Undo/Redo/Zoom In/Zoom Out/Clear Layer/Reset Rotation/Animation Edit Mode/Mirror Canvas/"},
    {20049, "ﾍﾟﾝ/消しｺﾞﾑ/ｲﾒｰｼﾞ移動/範囲移動・ｺﾋﾟｰ/範囲消去/ﾄﾘﾐﾝｸﾞ/ｷｬﾝﾊﾞｽ回転/ﾃｷｽﾄ/1pxﾄﾞｯﾄ線(自由線のみ)/",
     "Pen/Eraser/Move Layer/Move or Copy Area/Erase Area/Crop/Rotate Canvas/Text/1px Line (Freehand)/"},
    {20050, "元に戻す/やり直す/ﾚｲﾔｸﾘｱ/ﾚｲﾔ左右反転/ﾋﾝﾄから塗り分け/",
     "Undo/Redo/Clear Layer/Flip Layer Horizontal/Colour from Hints/"},
    {20051,
     "ｺﾝﾄﾛｰﾙWIN/ﾚｲﾔWIN/ﾌﾟﾚﾋﾞｭｰWIN/ｲﾒｰｼﾞﾋﾞｭｰWIN/ｱﾆﾒｰｼｮﾝﾃｽﾄ/ｸﾞﾘｯﾄﾞ表示/拡大/縮小/表示倍率100%/回転ﾘｾｯﾄ/"
     "ｷｬﾝﾊﾞｽ左右反転表示/",
     "Control Window/Layer Window/Preview Window/Image Viewer/Animation Test/Show Grid/Zoom In/Zoom Out/"
     "Zoom 100%/Reset Rotation/Mirror Canvas/"},
    {20052,
     "消しｺﾞﾑ/直線/四角枠/範囲消去/ﾄﾘﾐﾝｸﾞ/ﾍﾞｼﾞｪ曲線/円/ｲﾒｰｼﾞ移動/塗り潰し(ﾍﾟﾝ)/ｷｬﾝﾊﾞｽ回転/"
     "塗り潰し(消しｺﾞﾑ)/",
     "Eraser/Line/Rectangle/Erase Area/Crop/Bezier Curve/Ellipse/Move Layer/Fill (Pen)/Rotate Canvas/"
     "Fill (Eraser)/"},
    {20053, "ﾌﾞﾗｼﾘｽﾄ←/ﾌﾞﾗｼﾘｽﾄ→/ﾌﾞﾗｼﾘｽﾄ↑/ﾌﾞﾗｼﾘｽﾄ↓/ｶﾚﾝﾄﾚｲﾔ↑/ｶﾚﾝﾄﾚｲﾔ↓/ﾍﾟﾝ・消しｺﾞﾑ切替/",
     "Brush List ←/Brush List →/Brush List ↑/Brush List ↓/Current Layer ↑/Current Layer ↓/Swap Pen and "
     "Eraser/"},
    {20054, "新規ﾚｲﾔ作成/ﾚｲﾔ不透明度↑/ﾚｲﾔ不透明度↓/ｶﾚﾝﾄﾚｲﾔ表示・非表示/",
     "New Layer/Layer Opacity ↑/Layer Opacity ↓/Toggle Current Layer/"},
    {20060, "ﾄﾞﾗｲﾊﾞ設定に従う/消しｺﾞﾑ/ｷｬﾝﾊﾞｽ移動/ｷｬﾝﾊﾞｽ回転/元に戻す/ﾍﾟﾝ・消しｺﾞﾑ切替/",
     "Driver Default/Eraser/Pan Canvas/Rotate Canvas/Undo/Swap Pen and Eraser/"},

    {20062, "消しｺﾞﾑ(筆圧無効)/ｷｬﾝﾊﾞｽ移動/元に戻す/", "Eraser (no pressure)/Pan Canvas/Undo/"},
    {20063, "ｷｬﾝﾊﾞｽ拡大縮小/ｶﾚﾝﾄﾚｲﾔ上下移動/", "Zoom Canvas/Change Current Layer/"},
    {20064, "適用/強;適用/中;適用/弱;", "Strong;Medium;Weak;"},
    {20065, "すべて/先頭～ｶﾚﾝﾄﾚｲﾔ/ｶﾚﾝﾄﾚｲﾔ～終端/ｶﾚﾝﾄﾚｲﾔの前後指定秒数分/",
     "All/First to Current/Current to Last/Seconds Around Current/"},
    {20066, "ﾌﾚｰﾑ(ｺﾏ)/背景/表示しない/", "Frame/Background/Hidden/"},
    {20067, "各ﾚｲﾔすべて/ﾌﾚｰﾑ+背景(合成)/ﾌﾚｰﾑのみ/背景のみ/",
     "Every Layer/Frame + Background/Frames Only/Backgrounds Only/"},
    {kStrAskSaveChanges, "イメージが変更されています。保存しますか？", "The image has changed. Save it?"},
    {kStrAskOverwrite, "上書き保存します。よろしいですか？", "Save over the existing file?"},
    {kStrLanguageChoices, "自動（デスクトップに合わせる）/日本語/English/",
     "Auto (as the desktop)/日本語/English/"},
    {kStrAltSubstituteChoices, "なし/Superｷｰ/Ctrl+Shift/ｷｰ/", "None/Super key/Ctrl+Shift/ key/"},
    {20061, "OFF/平行線/集中線/正円/楕円/格子線/", "OFF/Parallel/Focus Lines/Circle/Ellipse/Grid/"},
    {20100, "画像ﾌｧｲﾙ(BMP/PNG/JPEG/GIF)\t*.bmp;*.png;*.jpg;*.jpeg;*.gif\tすべてのﾌｧｲﾙ(*.*)\t*.*",
     "Image Files (BMP/PNG/JPEG/GIF)\t*.bmp;*.png;*.jpg;*.jpeg;*.gif\tAll Files (*.*)\t*.*"},
    {20101, "32BIT PNGﾌｧｲﾙ(*.png)\t*.png\tすべてのﾌｧｲﾙ(*.*)\t*.*",
     "32-bit PNG Files (*.png)\t*.png\tAll Files (*.*)\t*.*"},
    {20102,
     "Linettaﾌｧｲﾙ(*.lnt)\t*.lnt\tTintoraﾌｧｲﾙ(*.tnr)\t*.tnr\tPhotoShopﾌｧｲﾙ(*.psd)\t*.psd\t"
     "BMPﾌｧｲﾙ(*.bmp)\t*.bmp\tPNGﾌｧｲﾙ(*.png)\t*.png\tJPEGﾌｧｲﾙ(*.jpg)\t*.jpg",
     "Linetta Files (*.lnt)\t*.lnt\tTintora Files (*.tnr)\t*.tnr\tPhotoshop Files (*.psd)\t*.psd\t"
     "BMP Files (*.bmp)\t*.bmp\tPNG Files (*.png)\t*.png\tJPEG Files (*.jpg)\t*.jpg"},
    {20103,
     "画像ﾌｧｲﾙ(LNT/TNR/PSD/BMP/PNG/JPEG/GIF)\t*.lnt;*.tnr;*.psd;*.bmp;*.png;*.jpg;*.jpeg;*gif\t"
     "Linettaﾌｧｲﾙ(*.lnt)\t*.lnt\tすべてのﾌｧｲﾙ(*.*)\t*.*",
     "Image Files (LNT/TNR/PSD/BMP/PNG/JPEG/GIF)\t*.lnt;*.tnr;*.psd;*.bmp;*.png;*.jpg;*.jpeg;*gif\t"
     "Linetta Files (*.lnt)\t*.lnt\tAll Files (*.*)\t*.*"},
    {kStrOpenFailed, "画像の読み込みに失敗", "Could not load the image"},
    {kStrPictureTooLarge, "画像ｻｲｽﾞは%dx%dまでです", "Images can be at most %dx%d"},
    {kStrPsdNotRgb8, "PSD: ｶﾗｰが8bitRGBではありません", "PSD: the colors are not 8-bit RGB"},
    {kStrPsdFormatError, "PSD: ﾌｫｰﾏｯﾄｴﾗｰ", "PSD: format error"},
    {kStrPsdSizeOutOfRange, "画像ｻｲｽﾞが小さいか大きすぎます", "The image is too small or too large"},
    {kStrSaveFailed, "保存に失敗しました", "Could not save the file"},
    {kStrNewImageFailed, "新規ｲﾒｰｼﾞの作成に失敗", "Could not create the new image"},
    {kStrFileDamaged, "ﾌｧｲﾙが破損しています。読み込めた部分だけを開きました",
     "The file is damaged. Only the part that could be read was opened"},
    {kStrIncompleteLayers, "途中までしか読み込めなかったﾚｲﾔ: %s", "Layers read only in part: %s"},
    {kStrMissingLayers, "読み込めなかったﾚｲﾔ: %d枚", "Layers that could not be read: %d"},
    {kStrTnrThumbnailImpossible, "縦横比が極端なため、TNR形式のｻﾑﾈｲﾙを作れません",
     "The aspect ratio is too extreme for a TNR thumbnail"},
    {kStrMemoryShort, "メモリが足りません", "Not enough memory"},
    {kStrAskOverwriteColour, "このファイルはカラー画像です。上書きすると色の情報は失われます。上書き保存しますか？",
     "This file is a colour picture. Saving over it loses its colours. Save over it anyway?"},
    {kStrPictureNotRecognised, "画像の形式が正しくありません", "The picture is not in the format its name says"},
    {kStrPictureBadHeader, "画像のヘッダーが正しくありません", "The picture's header is damaged"},
    {kStrPictureUnknownMethod, "画像の圧縮方式に対応していません", "The picture uses an unknown compression method"},
    {kStrPictureNoPalette, "画像にパレットがありません", "The picture has no palette"},
    {kStrPictureDamaged, "画像のデータが壊れています", "The picture's data is damaged"},
    {kStrSaveUnknownFormat, "この拡張子の形式では保存できません", "Files with this extension cannot be saved"},
    {kStrSaveCannotCreate, "そこにファイルを作れません。フォルダーがあり、書き込めるか確かめてください",
     "No file can be made there. Check that the folder exists and can be written"},
    {kStrSaveReadOnly, "ファイルが読み取り専用です", "The file is read-only"},
    {kStrSaveWriteFailed, "ディスクの空き容量かメモリが足りません", "Not enough disk space or memory"},
    {kStrMemoryRefused, "メモリが不足しています", "Not enough memory for this"},
    {kStrNoFrames, "出力するフレームがありません", "There are no frames to export"},
    {kStrAnimCannotCreate, "ファイルを作成できません", "The file cannot be created"},
    {kStrAnimWriteFailed, "ファイルの書き込みに失敗しました", "The file could not be written"},
    {kStrAnimEncoderFailed, "エンコーダを使用できません", "The encoder cannot be used"},
};
}  // namespace

// Texts with placeholders must keep them in number, type and order. kStrPictureTooLarge goes to
// snprintf with two ints, and kStrMissingLayers with one; a %s there would read an int as a
// pointer. kStrIncompleteLayers has its %s replaced by the quoted layer names, and without it the
// names would silently be left out. Both snprintf buffers hold 96 bytes, so a longer translation
// is cut after 95. In the file filters 20100 to 20103, tabs separate names from patterns in pairs:
// 20100 has four fields, two names and two patterns, and only the names are translated.
std::span<const EnglishText> englishStringTexts()
{
    // Row order does not matter to the lookup, which is why 20061 can stand after 20067. String
    // numbers such as 20066 share one map with the menu scopes 102 and 126, and the number in the
    // key keeps equal Japanese texts apart. When a Japanese string is reworded, its row here must
    // change with it, since the old key no longer matches and the lookup then gives null.
    return kStringTexts;
}
