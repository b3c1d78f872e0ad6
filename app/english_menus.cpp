// English of the main menu and the animation test's menu.
#include "app/dialog_ids.h"
#include "app/english_texts.h"

namespace {
// Scope of the main menu's rows, 102. The lookup key is this number followed by the Japanese text,
// so a row is found only when the caller asks with the same scope.
constexpr int M = resMainMenu;
// Scope 126. It keeps 設定(&O) of the animation test's menu a different key from 設定(&O) of the main
// menu; both read &Options now, but either can change without touching the other.
constexpr int kPlayer = resAnimationTestMenu;

// The Japanese column is a key compared byte for byte, including the & mark, the tab with its
// shortcut, half-width kana and any dots: ヒントから塗り分け(&H)... is not found without its three dots.
// The English column is free, but its & letters should differ within one menu: &Paste takes P, so
// the 32-bit row below it uses P&aste. Where the letter does not occur in the English words it is
// added in brackets, as in Invert Colors (&M). Text after a tab is the shortcut and is the same in
// both columns.
const EnglishText kMenuTexts[] = {
    {M, "ファイル(&F)", "&File"},
    {M, "新規作成(&N)\tCtrl+N", "&New...\tCtrl+N"},
    {M, "開く(&O)\tCtrl+O", "&Open...\tCtrl+O"},
    {M, "自動保存ファイルを開く(&R)", "Open Auto-Save File (&R)"},
    {M, "上書き保存(&S)\tCtrl+S", "&Save\tCtrl+S"},
    {M, "別名で保存(&A)\tCtrl+A", "Save &As...\tCtrl+A"},
    {M, "アルファ付きPNGに保存(&P)", "Save as &PNG with Alpha..."},
    {M, "アニメーションGIF出力(&G)", "Export Animated &GIF..."},
    {M, "動画・アニメーション出力...", "Export Video or Animation..."},
    {M, "各レイヤを連番出力(&L)", "Export &Layers as Sequence..."},
    {M, "終了(&X)", "E&xit"},
    {M, "最近使ったファイル", "Recent Files"},

    {M, "編集(&E)", "&Edit"},
    {M, "元に戻す(&Z)\tCtrl+Z", "&Undo\tCtrl+Z"},
    {M, "やり直す(&Y)\tCtrl+Y", "&Redo\tCtrl+Y"},
    {M, "全体のイメージをコピー(&F)", "Copy &Flattened Image"},
    {M, "現在のレイヤをコピー（32BIT）(&C)\tCtrl+C", "&Copy Layer (32-bit)\tCtrl+C"},
    {M, "新規レイヤに貼り付け（RGB）(&P)", "&Paste as New Layer (RGB)"},
    {M, "新規レイヤに貼り付け（32BIT）(&A)\tCtrl+J", "P&aste as New Layer (32-bit)\tCtrl+J"},
    {M, "イメージサイズの変更(&W)\tCtrl+W", "Canvas Size (&W)...\tCtrl+W"},
    {M, "現在のレイヤをクリア(&D)\tDel", "Clear Layer (&D)\tDel"},
    {M, "左右反転(&H)\tCtrl+H", "Flip Layer &Horizontal\tCtrl+H"},
    {M, "上下反転(&V)\tCtrl+V", "Flip Layer &Vertical\tCtrl+V"},
    {M, "色反転(&M)", "Invert Colors (&M)"},
    {M, "全体を左右反転(&R)\tCtrl+R", "Flip Image Ho&rizontal\tCtrl+R"},
    {M, "全体を上下反転(&Q)", "Flip Image Vertical (&Q)"},
    {M, "全体を右に90度回転(&K)", "Rotate Image 90° Clockwise (&K)"},
    {M, "全体を左に90度回転(&J)", "Rotate Image 90° Counterclockwise (&J)"},
    {M, "全体を拡大縮小(&E)\tCtrl+E", "Scal&e Image...\tCtrl+E"},

    {M, "表示(&V)", "&View"},
    {M, "コントロールウィンドウ(&C)\tCtrl+T", "&Control Window\tCtrl+T"},
    {M, "レイヤウィンドウ(&L)\tCtrl+L", "&Layer Window\tCtrl+L"},
    {M, "プレビューウィンドウ(&P)\tCtrl+P", "&Preview Window\tCtrl+P"},
    {M, "イメージビューウィンドウ(&I)\tCtrl+I", "&Image Viewer\tCtrl+I"},
    {M, "インフォメーションウィンドウ(&F)\tCtrl+F", "In&fo Window\tCtrl+F"},
    {M, "サイズリストウィンドウ(&S)", "&Size List Window"},
    {M, "アニメーションテスト(&M)\tCtrl+M", "Ani&mation Test\tCtrl+M"},
    {M, "全ウィンドウの非表示/復元(&Z)\tTab", "Hide/Restore All Windows (&Z)\tTab"},
    {M, "アニメーション編集モード(&A)", "&Animation Edit Mode"},
    {M, "グリッド表示(&G)\tCtrl+G", "Show &Grid\tCtrl+G"},
    {M, "キャンバス左右反転表示(&Q)\tCtrl+Q", "Mirror Canvas (&Q)\tCtrl+Q"},
    {M, "キャンバスのスクロールバー表示(&B)", "Canvas Scroll &Bars"},
    {M, "全画面表示(&N)\tCtrl+Tab", "Full Scree&n\tCtrl+Tab"},
    {M, "キャンバスのスクロールリセット(&R)\tCtrl+Home", "&Reset Canvas Scroll\tCtrl+Home"},
    {M, "表示倍率(&E)", "Zoom L&evel"},

    {M, "設定(&O)", "&Options"},
    {M, "環境設定(&O)", "&Preferences..."},
    {M, "キー設定(&K)\tCtrl+K", "&Keyboard Shortcuts...\tCtrl+K"},
    {M, "直線/ベジェ曲線設定(&Z)\tCtrl+B", "Line/Be&zier Settings...\tCtrl+B"},
    {M, "グリッド設定(&G)", "&Grid Settings..."},
    {M, "ブラシリスト管理(&B)", "&Brush List..."},
    {M, "ブラシ形状管理(&S)", "Brush &Shapes..."},
    {M, "線画補助(&A)", "Line &Art Aids"},
    {M, "塗り潰しで表示ﾚｲﾔを参照(&R)", "Fill &Reads Visible Layers"},
    {M, "塗り潰しの隙間閉じ(&G)", "Fill &Gap Closing"},
    {M, "閉じない(&0)", "Off (&0)"},
    {M, "1ﾋﾟｸｾﾙ(&1)", "&1 px"},
    {M, "2ﾋﾟｸｾﾙ(&2)", "&2 px"},
    {M, "3ﾋﾟｸｾﾙ(&3)", "&3 px"},
    {M, "5ﾋﾟｸｾﾙ(&5)", "&5 px"},
    {M, "8ﾋﾟｸｾﾙ(&8)", "&8 px"},
    {M, "12ﾋﾟｸｾﾙ(&C)", "12 px (&C)"},
    {M, "20ﾋﾟｸｾﾙ(&K)", "20 px (&K)"},
    {M, "ヒントから塗り分け(&H)...", "Colour from &Hints..."},
    {M, "囲って塗る(&E)", "&Enclose and Fill"},
    {M, "投げ縄塗り(&L)", "&Lasso Fill"},
    {M, "対称描画(&S)", "&Symmetry"},
    {M, "対称軸の位置を指定(&P)", "&Place the Symmetry Axes"},
    {M, "2点透視定規(&2)", "&2-Point Perspective Ruler"},
    {M, "3点透視定規(&3)", "&3-Point Perspective Ruler"},
    {M, "なし(&N)", "&None"},
    {M, "左右対称(&V)", "&Vertical Axis"},
    {M, "上下対称(&H)", "&Horizontal Axis"},
    {M, "上下左右対称(&B)", "&Both Axes"},
    {M, "放射対称(&R)", "&Radial"},
    {M, "放射対称の数(&N)", "Radial Copies (&N)"},
    {M, "対称軸を画像の中央へ(&C)", "&Center Symmetry on Image"},

    {M, "ヘルプ(&H)", "&Help"},  // the menu and its first item
    {M, "ホームページへ(&M)", "Ho&me Page"},
    {M, "バージョン情報(&A)", "&About Linetta"},

    {kPlayer, "設定(&O)", "&Options"},
    {kPlayer, "閉じる(&C)", "&Close"},
};
}  // namespace

// The rows go into the localiser's map by scope and text alone, without their place in the menu.
// Equal Japanese within one menu therefore shares one English text, as ヘルプ(&H) does for the menu
// and its first item, and the grouping of the rows here serves only the reader.
std::span<const EnglishText> englishMenuTexts()
{
    // The span takes its length from the array, so an added row needs no count changed. It points
    // at the static table and stays valid while the program runs.
    return kMenuTexts;
}
